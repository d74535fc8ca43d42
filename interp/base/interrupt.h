// The interrupt flag and its one cheap poll, for every long loop of the interpreter and engines.
#pragma once
#include <atomic>

/* Set to 1 by the front end (the terminal's SIGINT handler, the GUI thread) to ask the
   running computation to stop; cleared by the top level before the next statement. */
extern std::atomic<int> interrupt_flag;

/* The poll every long loop calls: a relaxed load, cheap enough for an inner loop.  A loop
   that sees it true frees its work, sets the pending error INTERRUPTED and returns. */
inline bool interrupt_pending(void) {
    return interrupt_flag.load(std::memory_order_relaxed) != 0;
}
