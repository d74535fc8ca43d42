// The poll sweep's switch: the interrupt flag raised at a chosen call of the poll.
#include "interp/base/interrupt.h"

#if defined(VEMRA_POLL_SWEEP)
#include <time.h>

// Counts polls and times the thread's processor seconds between them; interrupt_pending() calls in
// only while this is nonzero, so gaps need interrupt_at_poll() armed too.
long interrupt_poll_raise_at = 0;
static long polls = 0;

static bool   gaps_on = false;
static double gap_begun = 0, gap_longest = 0;   /* processor seconds of the thread */

static double thread_seconds(void)
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

static void gap_end(void)
{
    double now = thread_seconds();
    if (now - gap_begun > gap_longest) gap_longest = now - gap_begun;
    gap_begun = now;
}

void interrupt_poll_counted(void)
{
    // Runs before interrupt_pending() loads the flag, so with k = 3 the third poll itself answers
    // true; later polls don't raise it again.
    if (++polls == interrupt_poll_raise_at) interrupt_flag = 1;
    if (gaps_on) gap_end();
}

void interrupt_poll_gaps(bool on)
{
    gaps_on = on;
    gap_begun = thread_seconds();
    gap_longest = 0;
}

double interrupt_poll_longest_gap(void)
{
    // Counts the stretch still open, and so also starts a new one.
    if (gaps_on) gap_end();
    return gap_longest;
}

void interrupt_at_poll(long k)
{
    polls = 0;
    // A negative k switches off, like 0.
    interrupt_poll_raise_at = k > 0 ? k : 0;
}

long interrupt_polls_counted(void) { return polls; }
#endif
