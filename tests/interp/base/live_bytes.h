// Test support for refusals of memory: the bytes the program holds, to compare before and
// after a statement.
#pragma once

#include <malloc.h>

#include "interp/base/pool.h"

#if defined(__SANITIZE_ADDRESS__)
/* the sanitizer's count of the bytes in use (its allocator interface, which gcc does not ship) */
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
/* The same count without the sanitizer: the heap's entry points of the test program count
   the bytes asked for (tests/interp/base/counted_heap.cpp, which a test program that
   includes this header links in such builds). */
long counted_heap_bytes(void);
#endif

/* Bytes the program holds: the heap's blocks in use, less the idle blocks of the pool, each
 * by the bytes asked for (which both counts report as a block's usable size). */
inline long live_bytes(void)
{
#if defined(__SANITIZE_ADDRESS__)
    long in_use = (long)__sanitizer_get_current_allocated_bytes();
#else
    long in_use = counted_heap_bytes();
#endif
    for (const rum_class &c : rum_classes)
        for (int i = 0; i <= c.top; i++)   /* a slab's blocks are no heap blocks of their own */
            if (!rum_is_slab_block(c.stack[i])) in_use -= (long)malloc_usable_size(c.stack[i]);
    return in_use;
}
