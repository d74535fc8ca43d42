// Numbered error reports of the exact arithmetic library: the texts and the reporter.
#include "exact/errors.h"

#include <cstdio>

int report_error_last  = 0;
int report_error_print = 1;

/* ORDER ERRNUM */
static const char *const error_texts[] = {
    "no error has occurred",
    "division by zero",
    "argument to FFctor not an odd prime or greater than 65535",
    "memory space exhausted",
    "maximum deg in destination polynomial too low",
    "unspecified error",
    "zero to power zero",
    "DUPFFdiv4, illegal arg sharing",
    "DUPZfactors_add: not enough space",
    "DUPIsubtract_product: illegal arg sharing",
    "DUPZreverse: polynomial has zero constant coefficient",
    "Hensel error: factors not coprime",
    "DUPFFexpt3mod: power not positive",
    "Illegal argument aliasing",
    "Matrix problem (wrong size)",
    "CRA failed: prime list exhausted",
};
static_assert(sizeof error_texts / sizeof error_texts[0] == ERR_HIGHEST + 1);

void report_error(int number)
{
    report_error_last = number;
    if (!report_error_print) return;
    /* the text of number 0 is never printed: a report of 0 is itself a fault */
    if (number >= 1 && number <= ERR_HIGHEST)
        fprintf(stderr, "ERROR: %s\n", error_texts[number]);
    else
        fprintf(stderr, "ERROR: unknown error number, %d\n", number);
}
