// Memory refused to the exact library: the hook and the answer (see memory_glue.h).
#include "exact/glue/memory_glue.h"

#include <new>

#include "exact/alloc.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

void exact_memory_init(void) { ExactSetAlloc(mem_malloc_or_null, mem_realloc_or_null, mem_free); }

void exact_refusal_clear(void) { ExactClearRefused(); }

int exact_refused(void) { return ExactRefused() && !interrupt_pending(); }

void exact_refusal_check(void)
{
    if (exact_refused()) throw std::bad_alloc();
}
