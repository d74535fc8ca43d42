// What an interrupted statement lets go of, released once its error has been printed.
#pragma once

#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

/*
 * An interrupted computation may hold a partial result of millions of terms whose
 * release takes seconds.  It hands that result over here instead of releasing it, so
 * that "ERROR: Interrupted" is printed at once; the top level runs every release handed
 * over before it reads the next statement (and at shutdown), wholly.
 *
 * Nothing here allocates: when the slots are full, the release runs at once.
 */
typedef void (*release_fn)(void *what, void *context);

/* release(what, context) later; the caller gives up what (and any reference in context). */
void release_later(release_fn release, void *what, void *context);

/* Runs every release handed over, oldest first. */
void release_later_run(void);

/* Frees the queue of records waiting to be freed, newest first, linked through a field of
 * each that link(record) names (a pointer field the record no longer needs); free_one
 * frees one record, which may add others to the queue.  Between every 4096 records the
 * poll: an interruption hands the rest of the queue to release_later(later), with freeing
 * (the caller's mark that a queue is being freed, under which a record freed joins the
 * queue) cleared first: a release that runs at once, with no slot left, then frees the
 * queue through calls of its own, where it would otherwise join the queue again, whole,
 * at each 4096 records freed. */
template <class T, class Link, class FreeOne>
void release_queue(T *&waiting, Link link, FreeOne free_one, release_fn later, bool &freeing)
{
    for (unsigned count = 1; waiting; count++) {
        if (count % 4096 == 0 && interrupt_pending()) {
            freeing = false;
            release_later(later, hand_over(waiting), nullptr);
            return;
        }
        T *next = waiting;
        waiting = reinterpret_cast<T *>(link(next));
        link(next) = nullptr;
        free_one(next);
    }
}
