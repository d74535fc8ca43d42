// Time, date and stream services: the only users of the system clock, calendar and stdio calls.
#include "interp/base/timeutil.h"

#include "interp/base/strings.h"

#include <ctime>
#include <sys/resource.h>

char *sys_date(const char *format)
{
    char text[SYS_DATE_MAX];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    /* strftime answers 0 when the text does not fit: the result is then empty. */
    if (std::strftime(text, sizeof text, (format && format[0]) ? format : "%c", &local) == 0)
        text[0] = '\0';
    return string_dup(text);
}

long sys_time(long *out)
{
    *out = static_cast<long>(std::time(nullptr));
    return *out;
}

long sys_hundredths(long seconds, long microseconds)
{
    return static_cast<long>((microseconds / 1000000.0 + seconds) * 100 + 0.5);
}

long sys_cpu_time(long *out)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    *out = sys_hundredths(usage.ru_utime.tv_sec, usage.ru_utime.tv_usec);
    return *out;
}

long sys_time_diff(long a, long b) { return a - b; }

char *sys_strdup(const char *text) { return string_dup(text); }

void sys_fputs(const char *text, FILE *stream) { std::fputs(text, stream); }

void sys_fflush(FILE *stream) { std::fflush(stream); }
