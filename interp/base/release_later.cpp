// What an interrupted statement lets go of, released once its error has been printed.
#include "interp/base/release_later.h"

#include "interp/base/interrupt.h"

/* A statement hands over a few pieces at most: one partial sum, its pending parts. */
enum { RELEASE_LATER_SLOTS = 64 };

struct pending_release {
    release_fn release;
    void      *what;      /* owned until released */
    void      *context;   /* passed back as it came */
};

static pending_release pending[RELEASE_LATER_SLOTS];
static int pending_count = 0;

void release_later(release_fn release, void *what, void *context)
{
    if (pending_count == RELEASE_LATER_SLOTS) {
        release(what, context);
        return;
    }
    pending[pending_count++] = {release, what, context};
}

void release_later_run(void)
{
    if (pending_count == 0) return;
    /* With the flag down, whoever raised it: an interrupted release hands its rest to the
       next slot, or, with none left, to a release run at once, a call deeper for each
       4,096 records freed.  The flag stays for the caller (a sourced text's reader stops
       at it). */
    int raised = interrupt_flag.exchange(0);
    /* a release may hand over more (a value holding others): those run too */
    for (int i = 0; i < pending_count; i++) pending[i].release(pending[i].what, pending[i].context);
    pending_count = 0;
    if (raised) interrupt_flag = 1;
}
