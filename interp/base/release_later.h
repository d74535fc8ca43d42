// What an interrupted statement lets go of, released once its error has been printed.
#pragma once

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
