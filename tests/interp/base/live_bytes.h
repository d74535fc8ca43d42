// Test support for refusals of memory: the bytes the program holds, to compare before and
// after a statement.
#pragma once

#include <malloc.h>

#include "interp/base/pool.h"

#if defined(__SANITIZE_ADDRESS__)
/* the sanitizer's count of the bytes in use (its allocator interface, which gcc does not ship) */
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

/* Bytes the program holds: the heap's blocks in use, less the idle blocks of the pool. */
inline long live_bytes(void)
{
#if defined(__SANITIZE_ADDRESS__)
    long in_use = (long)__sanitizer_get_current_allocated_bytes();
    const long overhead = 0;
#else
    struct mallinfo2 info = mallinfo2();
    long in_use = (long)(info.uordblks + info.hblkhd);
    const long overhead = sizeof(size_t);   /* the heap's word before a block in use */
#endif
    for (const rum_class &c : rum_classes)
        for (int i = 0; i <= c.top; i++)   /* a slab's blocks are no heap blocks of their own */
            if (!rum_is_slab_block(c.stack[i])) in_use -= (long)malloc_usable_size(c.stack[i]) + overhead;
    return in_use;
}
