// Tests of the time and date services.
#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "interp/base/timeutil.h"

#include <gtest/gtest.h>
#include <ctime>
#include <string>

// Checks the date, CPU time and wall clock helpers against the C library's local time, fixed
// roundings and loose lower bounds, since clock readings differ from run to run.
TEST(timeutil, date_formats)
{
    rum_init();
    char *year = sys_date("%Y");
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    EXPECT_EQ(std::stoi(year), local.tm_year + 1900);
    EXPECT_EQ(std::string(year).size(), 4u);
    string_free(year);
    char *full = sys_date("");
    EXPECT_GT(std::string(full).size(), 10u);
    string_free(full);
    std::string too_long(300, 'x');
    char *cut = sys_date(too_long.c_str());   /* does not fit: empty, never overflowed */
    EXPECT_STREQ(cut, "");
    string_free(cut);
}

TEST(timeutil, cpu_time_rounds_to_hundredths)
{
    // 1 s and 234000 microseconds are 123.4 hundredths, rounded down to 123; 236000 gives 123.6,
    // rounded up to 124.
    EXPECT_EQ(sys_hundredths(1, 234000), 123);
    EXPECT_EQ(sys_hundredths(1, 236000), 124);
    EXPECT_EQ(sys_hundredths(0, 0), 0);
    long cpu = -1;
    // The time is both returned and stored; cpu starts at -1, so a call that stored nothing would
    // show.
    EXPECT_EQ(sys_cpu_time(&cpu), cpu);
    EXPECT_GE(cpu, 0);
    long wall = 0;
    EXPECT_GT(sys_time(&wall), 1600000000L);
    EXPECT_EQ(sys_time_diff(10, 4), 6);
}
