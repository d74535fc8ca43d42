// The interrupt flag and its one cheap poll, for every long loop of the interpreter and engines.
#pragma once
#include <atomic>

/* Set to 1 by the front end (the terminal's SIGINT handler, the GUI thread) to ask the
   running computation to stop; cleared by the top level before the next statement. */
extern std::atomic<int> interrupt_flag;

#if defined(VEMRA_POLL_SWEEP)
/*
 * The poll sweep's switch (built with the CMake option VEMRA_POLL_SWEEP only, so that the
 * other builds' poll stays one load): every poll is counted, and the k-th raises the flag
 * as the signal handler would, so that a test interrupts a statement at each of its polls
 * in turn.  interrupt_at_poll(k) starts the count at 0 (k = 0 stops counting, LONG_MAX only
 * counts); interrupt_polls_counted() answers the polls since.  One thread at a time.
 */
extern long interrupt_poll_raise_at;   /* 0: off */
void interrupt_poll_counted(void);
void interrupt_at_poll(long k);
long interrupt_polls_counted(void);
/* While the polls are counted and the gaps are on, the processor time of the thread between
 * two polls is measured: interrupt_poll_gaps(true) starts from now, and
 * interrupt_poll_longest_gap() answers the longest stretch without a poll since, the one
 * up to now included (a loop that never polls shows, whenever a signal would come). */
void   interrupt_poll_gaps(bool on);
double interrupt_poll_longest_gap(void);
#endif

/* The poll every long loop calls: a relaxed load, cheap enough for an inner loop.  A loop
   that sees it true frees its work, sets the pending error INTERRUPTED and returns. */
inline bool interrupt_pending(void) {
#if defined(VEMRA_POLL_SWEEP)
    if (interrupt_poll_raise_at) interrupt_poll_counted();
#endif
    return interrupt_flag.load(std::memory_order_relaxed) != 0;
}
