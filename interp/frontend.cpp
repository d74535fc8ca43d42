// The front-end hooks' shared side: the interrupt flag, the message printer.
#include "interp/frontend.h"

#include "interp/node.h"

std::atomic<int> interrupt_flag{0};
std::atomic<int> interrupt_caught{0};

int msg_print(const char *text, msg_printer printer)
{
    node *message = node_literal(text);
    int result = printer(message);
    node_free(message);
    return result;
}

void interrupt_report_pending(void)
{
    if (interrupt_caught.exchange(0)) msg_print("[ Caught interruption ]\n", fe_print_node);
}
