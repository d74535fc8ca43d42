// Memory pool: stacks of free blocks per exact byte size, and the guarded heap wrappers.
#include "interp/pool.h"

#include <gmp.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

rum_class     rum_classes[RUM_MAX_CLASS + 1];
std::uint16_t rum_route[RUM_MAX_ROUTED + 1];
static bool   rum_ready = false;

/* --- guarded heap wrappers ------------------------------------------------------ */

void *mem_malloc(size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block) std::abort();
    return block;
}

void *mem_calloc(size_t count, size_t size, const char *)
{
    void *block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block) std::abort();
    return block;
}

void *mem_realloc(void *block, size_t, size_t new_size, const char *)
{
    void *grown = std::realloc(block, new_size ? new_size : 1);
    if (!grown) std::abort();
    return grown;
}

void *mem_xrealloc(void *block, size_t old_size, size_t new_size)
{
    return mem_realloc(block, old_size, new_size, "gmp");
}

void mem_free(void *block) { std::free(block); }

static void mem_free_sized(void *block, size_t) { mem_free(block); }

void gmp_set_memory_functions_xalloc(void)
{
    mp_set_memory_functions(mem_malloc, mem_xrealloc, mem_free_sized);
}

/* GNU MP names the size of every block it releases or resizes, so its limbs can come
   from the pool: the integers of a running program are mostly a limb or two, and the
   heap would be asked for each of them. */
static void *gmp_pool_alloc(size_t size) { return rum_malloc(size); }
static void  gmp_pool_free(void *block, size_t size) { rum_free(size, block); }

void gmp_set_memory_functions_pool(void)
{
    rum_init();
    mp_set_memory_functions(gmp_pool_alloc, mem_xrealloc, gmp_pool_free);
}

/* --- the pool ------------------------------------------------------------------- */

void rum_init(void)
{
    if (rum_ready) return;
    rum_ready = true;
    for (auto &c : rum_classes) c = rum_class{nullptr, -1, 0};
    for (auto &flag : rum_route) flag = RUM_UNCONFIGURED;
}

/* Pushes count fresh heap blocks of size into its class (through rum_free, which keeps
   the route flag right). */
static void rum_preload(size_t size, int count)
{
    for (int i = 0; i < count; i++) rum_free(size, mem_malloc(size));
}

static int rum_preload_count(const rum_class &c)
{
    return (c.capacity < RUM_REFILL_BLOCKS ? c.capacity : RUM_REFILL_BLOCKS) - 1;
}

void rum_prealloc(size_t size, int count)
{
    rum_init();
    if (size > RUM_MAX_CLASS || count <= 0) return;
    rum_class &c = rum_classes[size];
    if (c.capacity == 0) {
        if (count > RUM_MAX_CAPACITY) count = RUM_MAX_CAPACITY;
        c.stack = static_cast<void **>(mem_malloc(sizeof(void *) * count));
        c.capacity = count;
        c.top = -1;
        rum_route[size] = RUM_TAKE_FROM_HEAP;
        rum_preload(size, rum_preload_count(c));
        return;
    }
    /* Later configurations add up, without preloading blocks. */
    long wanted = static_cast<long>(c.capacity) + count;
    int capacity = wanted > RUM_MAX_CAPACITY ? RUM_MAX_CAPACITY : static_cast<int>(wanted);
    if (capacity == c.capacity) return;
    c.stack = static_cast<void **>(mem_realloc(c.stack, sizeof(void *) * c.capacity,
                                               sizeof(void *) * capacity, "rum"));
    c.capacity = capacity;
}

void *rum_malloc_slow(size_t size)
{
    if (size > RUM_MAX_ROUTED || (rum_route[size] & RUM_TAKE_FROM_HEAP) || !rum_ready)
        return mem_malloc(size);
    rum_class &c = rum_classes[size];
    if (c.top == 0) rum_preload(size, rum_preload_count(c));
    if (c.top < 0) return mem_malloc(size);   /* a one-slot class that was emptied */
    rum_route[size] = 0;
    return c.stack[c.top--];
}

void rum_free_slow(size_t size, void *block)
{
    if (!block) return;
    if (size > RUM_MAX_ROUTED || (rum_route[size] & RUM_RELEASE_TO_HEAP) || !rum_ready) {
        mem_free(block);
        return;
    }
    rum_class &c = rum_classes[size];
    c.stack[++c.top] = block;
    rum_route[size] = (c.top == c.capacity - 1) ? RUM_RELEASE_TO_HEAP : 0;
}

void rum_free_class(size_t size)
{
    if (size > RUM_MAX_CLASS || rum_route[size] == RUM_UNCONFIGURED) return;
    rum_class &c = rum_classes[size];
    for (int i = 0; i <= c.top; i++) mem_free(c.stack[i]);
    mem_free(c.stack);
    c = rum_class{nullptr, -1, 0};
    rum_route[size] = RUM_UNCONFIGURED;
}

void rum_print_stats(void)
{
    std::fputs("------ RUM STATISTICS NOT AVAILABLE ------\n", stdout);
}

/* --- queries -------------------------------------------------------------------- */

int rum_class_blocks(size_t size)
{
    return size > RUM_MAX_CLASS ? 0 : rum_classes[size].top + 1;
}

int rum_class_capacity(size_t size)
{
    return size > RUM_MAX_CLASS ? 0 : rum_classes[size].capacity;
}

int rum_route_flag(size_t size)
{
    if (size > RUM_MAX_ROUTED || !rum_ready) return RUM_UNCONFIGURED;
    return rum_route[size];
}
