// Time, date and stream services: the only users of the system clock, calendar and stdio calls.
#pragma once
#include <cstdio>

enum { SYS_DATE_MAX = 100 };   /* characters of a formatted date, the NUL included */

char *sys_date(const char *format);   /* new string; "" means "%c" */
long  sys_time(long *out);            /* seconds since the epoch */
long  sys_cpu_time(long *out);        /* user CPU time of the process, in hundredths */
long  sys_time_diff(long a, long b);  /* a - b */
char *sys_strdup(const char *text);
void  sys_fputs(const char *text, FILE *stream);
void  sys_fflush(FILE *stream);

/* Hundredths of a second for seconds and microseconds, rounded to the nearest. */
long  sys_hundredths(long seconds, long microseconds);
