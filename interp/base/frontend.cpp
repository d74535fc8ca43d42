// The front-end hooks' shared side: the interrupt flag, the message printer.
#include "interp/base/frontend.h"

#include "interp/io/device.h"
#include "interp/lang/node.h"

std::atomic<int> interrupt_flag{0};
std::atomic<int> interrupt_caught{0};

int msg_print(const char *text, msg_printer printer)
{
    node *message = node_literal(text);
    int result = printer(message);
    node_free(message);
    return result;
}

/* OUT is flushed first, so that on a pipe the notice follows what was printed before the
 * signal, and after, so that it is seen at once. */
void interrupt_report_pending(void)
{
    if (!interrupt_caught.exchange(0)) return;
    dev_flush(dev_out);
    msg_print("[ Caught interruption ]\n", fe_print_node);
    dev_flush(dev_out);
}
