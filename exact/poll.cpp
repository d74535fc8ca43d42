// The library's interruption hook (see poll.h).
#include "exact/poll.h"

#include "exact/alloc.h"

static exact_poll_fn installed_poll = nullptr;

exact_poll_fn ExactSetPoll(exact_poll_fn f) {
    exact_poll_fn previous = installed_poll;
    installed_poll = f;
    return previous;
}

int ExactPoll(void) {
    /* after a refused request every loop stops: its next step would be refused again */
    if (ExactRefused()) return 1;
    return installed_poll ? installed_poll() : 0;
}
