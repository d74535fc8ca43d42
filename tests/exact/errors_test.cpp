// Tests of the library's numbered error reports.
#include <gtest/gtest.h>

#include <string>

#include "exact/errors.h"

struct report_case { int number; const char *line; };
static const report_case report_cases[] = {
    {1,  "ERROR: division by zero\n"},
    {2,  "ERROR: argument to FFctor not an odd prime or greater than 65535\n"},
    {3,  "ERROR: memory space exhausted\n"},
    {4,  "ERROR: maximum deg in destination polynomial too low\n"},
    {5,  "ERROR: unspecified error\n"},
    {6,  "ERROR: zero to power zero\n"},
    {7,  "ERROR: DUPFFdiv4, illegal arg sharing\n"},
    {8,  "ERROR: DUPZfactors_add: not enough space\n"},
    {9,  "ERROR: DUPIsubtract_product: illegal arg sharing\n"},
    {10, "ERROR: DUPZreverse: polynomial has zero constant coefficient\n"},
    {11, "ERROR: Hensel error: factors not coprime\n"},
    {12, "ERROR: DUPFFexpt3mod: power not positive\n"},
    {13, "ERROR: Illegal argument aliasing\n"},
    {14, "ERROR: Matrix problem (wrong size)\n"},
    {15, "ERROR: CRA failed: prime list exhausted\n"},
    {0,  "ERROR: unknown error number, 0\n"},
    {16, "ERROR: unknown error number, 16\n"},
    {-1, "ERROR: unknown error number, -1\n"},
};

TEST(report_error, writes_one_line_on_stderr_only)
{
    for (const auto &c : report_cases) {
        SCOPED_TRACE(c.number);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        report_error(c.number);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(report_error_last, c.number);
    }
}

TEST(report_error, stores_the_number_while_silent)
{
    report_error_print = 0;
    testing::internal::CaptureStderr();
    report_error(14);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(report_error_last, 14);
    report_error_print = 1;
}
