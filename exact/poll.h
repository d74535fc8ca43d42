// The library's one interruption hook: long loops ask it whether to stop.
#pragma once

/*
 * The library stands on GNU MP and the C library alone, so it cannot read the
 * interpreter's interrupt flag: the glue installs a poll function instead (none by
 * default).  Long loops (lifting, recombination, multi-modular and p-adic solvers,
 * kernels, factorisers, enumerations) call ExactPoll(); on a non-zero answer they take
 * their existing failure path without writing an error report, and the glue answers
 * INTERRUPTED.  A request refused by the allocation hook (alloc.h) stops them the same way:
 * ExactPoll() answers 1 from then on, and the glue answers that memory ran out.
 */
typedef int (*exact_poll_fn)(void);

/* Installs f (null removes it); returns the previous one. */
exact_poll_fn ExactSetPoll(exact_poll_fn f);
/* Non-zero when the installed poll asks the running computation to stop. */
int ExactPoll(void);

/* The poll for a pass over a dense record whose steps are cheap (a coefficient each):
 * asks at every EXACT_POLL_SPAN-th index, so a pass over ten million coefficients answers
 * within a millisecond and a short one costs a single call.  A plain copy is best done in
 * spans, with the poll between them: one inside would keep it from being vectorised. */
enum { EXACT_POLL_SPAN = 1 << 14 };
inline int ExactPollAt(long i) { return (i & (EXACT_POLL_SPAN - 1)) == 0 && ExactPoll(); }
