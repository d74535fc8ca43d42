// The poll sweep's switch: the interrupt flag raised at a chosen call of the poll.
#include "interp/base/interrupt.h"

#if defined(VEMRA_POLL_SWEEP)
long interrupt_poll_raise_at = 0;
static long polls = 0;

void interrupt_poll_counted(void)
{
    if (++polls == interrupt_poll_raise_at) interrupt_flag = 1;
}

void interrupt_at_poll(long k)
{
    polls = 0;
    interrupt_poll_raise_at = k > 0 ? k : 0;
}

long interrupt_polls_counted(void) { return polls; }
#endif
