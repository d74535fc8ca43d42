// Numbered error reports of the exact arithmetic library.
#pragma once

/* The library never builds interpreter values, so a failure is reported by
 * number on standard error and the failing routine returns its own failure
 * value (null, 0, -1 or an unchanged destination). Callers test that value,
 * never the number. */

/* ORDER ERRNUM: the numbers index the text table in errors.cpp. */
enum {
    ERR_NONE              = 0,   /* never raised */
    ERR_DIV_BY_ZERO       = 1,
    ERR_FF_BAD_PRIME      = 2,
    ERR_NO_MEMORY         = 3,
    ERR_DEST_TOO_SMALL    = 4,
    ERR_UNSPECIFIED       = 5,   /* never raised */
    ERR_ZERO_POWER_ZERO   = 6,
    ERR_DIV4_SHARING      = 7,
    ERR_FACTORS_SPACE     = 8,   /* never raised */
    ERR_SUBPROD_SHARING   = 9,   /* never raised */
    ERR_REVERSE_ZERO_TC   = 10,
    ERR_HENSEL_NOT_COPRIME = 11,
    ERR_EXPTMOD_POWER     = 12,
    ERR_ARG_ALIASING      = 13,
    ERR_MATRIX_SIZE       = 14,
    ERR_PRIMES_EXHAUSTED  = 15,
    ERR_HIGHEST           = 15
};

/* Number of the last report (0 before any); nothing in the system reads it,
 * the tests do. */
extern int report_error_last;
/* 1: reports are written on standard error; 0: only stored. Starts at 1. */
extern int report_error_print;

/* Stores the number and writes "ERROR: <text>\n" for 1..15, or
 * "ERROR: unknown error number, <n>\n" for any other number. Always returns. */
void report_error(int number);
