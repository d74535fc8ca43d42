// Memory refused to the exact library: the allocation hook the glue installs, and the
// answer of a computation that met a refusal.
#pragma once

/* Installs the pool's counted requests as the library's allocation hook (exact/alloc.h):
 * its requests are refused, on purpose too, like every other of the program. */
void exact_memory_init(void);

/* Before a computation in the library: forgets a refusal of an earlier one. */
void exact_refusal_clear(void);
/* After it (and after its values were made): throws std::bad_alloc when the library was
 * refused a request, so that the statement ends with NO_MEMORY like any other refusal;
 * the caller has freed what it held.  A pending interruption comes first: the caller's
 * own test of it answers INTERRUPTED. */
void exact_refusal_check(void);
/* Whether the library was refused a request (and no interruption is pending): for a
 * caller that frees its holdings before exact_refusal_check. */
int exact_refused(void);
