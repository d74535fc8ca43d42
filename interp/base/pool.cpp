// Memory pool: stacks of free blocks per exact byte size, and the guarded heap wrappers.
#include "interp/base/pool.h"

#include <dlfcn.h>
#include <gmp.h>
#include <link.h>
#include <malloc.h>
#include <algorithm>
#include <functional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

rum_class     rum_classes[RUM_MAX_CLASS + 1];
std::uint16_t rum_route[RUM_MAX_ROUTED + 1];
static bool   rum_ready = false;
/* Whether the calling thread runs the interpreter: the pool has no lock, and a thread that
   does not (a window's, a library's) must leave its classes alone.  Each thread reads and
   writes its own. */
static thread_local bool rum_thread_owns = false;

static void *heap_malloc(size_t size);
static bool heap_reclaim(void);
static bool reserve_spent(void);

/* --- slabs (bulk mode) ------------------------------------------------------------ */

enum : size_t {
    SLAB_PIECE  = size_t(1) << 21,   /* one slab: a huge page where granted */
    SLAB_PIECES = 32768,             /* pieces of the largest reservation (64 GB) */
};

static std::uintptr_t slab_base = 0, slab_top = 0, slab_limit = 0;   /* [base, top) carved */
static std::uint16_t  slab_stride[SLAB_PIECES];                      /* block size per piece */
static char          *slab_next[RUM_MAX_CLASS + 1], *slab_end[RUM_MAX_CLASS + 1];   /* per class */
static void          *rum_spare[RUM_MAX_CLASS + 1];   /* per class: slab blocks linked by their first word */
int                   rum_bulk_depth = 0;

static bool in_slab(const void *block)
{
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(block);
    return a >= slab_base && a < slab_top;
}

int rum_is_slab_block(const void *block) { return in_slab(block); }

/* The distance between blocks of a class: room for the spare list's link, and every
 * block aligned as the heap would align an object of that size. */
static size_t slab_stride_of(size_t size)
{
    if (size <= 8) return 8;
    return size % 16 == 0 ? size : (size + 7) & ~size_t(7);
}

static size_t slab_block_size(const void *block)
{
    return slab_stride[(reinterpret_cast<std::uintptr_t>(block) - slab_base) / SLAB_PIECE];
}

/* Reserves the address range once (no memory is committed yet); false when none.  A
 * reservation counts against a limit on the address space, and the pages a slab has used
 * against a limit on data, and the heap must not lose them: under such a limit there are
 * no slabs. */
static bool slab_reserve(void)
{
    static bool tried = false;
    if (tried) return slab_base != 0;
    tried = true;
    if (mem_space_limited()) return false;
    for (size_t pieces = SLAB_PIECES; pieces >= 512; pieces /= 8) {
        size_t bytes = pieces * SLAB_PIECE;
        void *range = mmap(nullptr, bytes + SLAB_PIECE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) continue;
        slab_base = (reinterpret_cast<std::uintptr_t>(range) + SLAB_PIECE - 1) & ~(SLAB_PIECE - 1);
        slab_top = slab_base;
        slab_limit = slab_base + bytes;
        return true;
    }
    return false;
}

/* A fresh piece for the blocks of class size; false when the range is used up or the
 * system refuses the memory. */
static bool slab_new_piece(size_t size)
{
    if (!slab_reserve() || slab_top == slab_limit) return false;
    void *piece = reinterpret_cast<void *>(slab_top);
    if (mprotect(piece, SLAB_PIECE, PROT_READ | PROT_WRITE) != 0) return false;
    madvise(piece, SLAB_PIECE, MADV_HUGEPAGE);   /* a hint: ignored where not granted */
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(piece, SLAB_PIECE);   /* heap blocks held by slab blocks */
#endif
    slab_stride[(slab_top - slab_base) / SLAB_PIECE] = (std::uint16_t)slab_stride_of(size);
    slab_next[size] = static_cast<char *>(piece);
    slab_end[size] = slab_next[size] + SLAB_PIECE;
    slab_top += SLAB_PIECE;
    return true;
}

/* A block carved from the class's slab; null when no slab can be had. */
static void *slab_carve(size_t size)
{
    size_t stride = slab_stride_of(size);
    if (slab_end[size] - slab_next[size] < (std::ptrdiff_t)stride && !slab_new_piece(size)) return nullptr;
    void *block = slab_next[size];
    slab_next[size] += stride;
    return block;
}

static void spare_push(size_t size, void *block)
{
    std::memcpy(block, &rum_spare[size], sizeof(void *));
    rum_spare[size] = block;
}

static void *spare_pop(size_t size)
{
    void *block = rum_spare[size];
    if (block) std::memcpy(&rum_spare[size], block, sizeof(void *));
    return block;
}

/* A spare slab block of the size, else a heap block: for a size the pool does not serve
 * from its class stack. */
static void *spare_or_heap(size_t size)
{
    void *spare = size <= RUM_MAX_CLASS ? spare_pop(size) : nullptr;
    return spare ? spare : heap_malloc(size);
}

void rum_bulk_begin(void) { rum_bulk_depth++; }
void rum_bulk_end(void) { rum_bulk_depth--; }
void rum_bulk_restore(int level) { rum_bulk_depth = level; }

/* Bytes of the blocks the pool has released to the heap since the last trim: a hint of how
   far the heap's end may lie above what it holds (blocks freed by others are not counted). */
static size_t released_since_trim = 0;

/* --- refusals on purpose ------------------------------------------------------------- */

static long refuse_from = 0;       /* 0: off; else the request number refused first */
static long requests_counted = 0;

static void route_count_all(bool on)
{
    for (auto &flag : rum_route) flag = on ? (flag | RUM_COUNTED) : (flag & ~RUM_COUNTED);
}

void mem_refuse_from(long n)
{
    refuse_from = n > 0 ? n : 0;
    if (refuse_from) requests_counted = 0;
    route_count_all(refuse_from != 0);
}

long mem_requests_counted(void) { return requests_counted; }

/* Counts a request; true when it is to be refused. */
static bool request_refused(void)
{
    return refuse_from && ++requests_counted >= refuse_from;
}

void mem_count_request(void)
{
    if (request_refused() && !reserve_spent()) throw std::bad_alloc();
}

/* The route of a size without the counting bit, and a change of route that keeps it. */
static inline int route_of(size_t size) { return rum_route[size] & RUM_UNCONFIGURED; }
static inline void route_set(size_t size, int flag)
{
    rum_route[size] = (std::uint16_t)(flag | (rum_route[size] & RUM_COUNTED));
}

/* --- guarded heap wrappers ------------------------------------------------------ */

/* A refusal unwinds to the statement being run, which ends with an ERROR value: the
 * session goes on (GNU MP's frames, which call these, unwind as well). */
/* A request the heap refuses is asked once more after the pool's idle blocks have gone back
 * to it: they stand scattered where the session freed its values (a class keeps up to ten
 * thousand), and the room between them may be what a large request needs. */
static void *heap_malloc_or_null(size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block && heap_reclaim()) block = std::malloc(size ? size : 1);
    return block;
}

static void *heap_malloc(size_t size)
{
    void *block = heap_malloc_or_null(size);
    if (!block && reserve_spent()) block = heap_malloc_or_null(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void *mem_malloc_or_null(size_t size)
{
    return request_refused() ? nullptr : heap_malloc_or_null(size);
}

void *mem_calloc_or_null(size_t count, size_t size)
{
    if (request_refused()) return nullptr;
    void *block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block && heap_reclaim()) block = std::calloc(count ? count : 1, size ? size : 1);
    return block;
}

void *mem_realloc_or_null(void *block, size_t new_size)
{
    if (request_refused()) return nullptr;
    void *grown = std::realloc(block, new_size ? new_size : 1);
    if (!grown && heap_reclaim()) grown = std::realloc(block, new_size ? new_size : 1);
    return grown;
}

void *mem_malloc(size_t size)
{
    mem_count_request();
    return heap_malloc(size);
}

void *mem_calloc(size_t count, size_t size, const char *)
{
    mem_count_request();
    void *block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block && (heap_reclaim() || reserve_spent())) block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void *mem_realloc(void *block, size_t old_size, size_t new_size, const char *)
{
    mem_count_request();
    if (in_slab(block)) {
        void *moved = heap_malloc(new_size);
        size_t held = slab_block_size(block);
        std::memcpy(moved, block, held < new_size ? held : new_size);
        rum_free(old_size, block);
        return moved;
    }
    void *grown = std::realloc(block, new_size ? new_size : 1);
    if (!grown && heap_reclaim()) grown = std::realloc(block, new_size ? new_size : 1);
    if (!grown && reserve_spent()) grown = std::realloc(block, new_size ? new_size : 1);
    if (!grown) throw std::bad_alloc();   /* the block is still the caller's, unchanged */
    return grown;
}

/* GNU MP's multiplication sets the size of its destination's block before it asks for
 * the block: refused there, a fresh integer is left naming a dummy limb of the library
 * (which integers hold before their first block; mpz_init and mpz_inits have one each) as
 * a block of that size.  Its release and its growth must not reach the heap or the pool:
 * the limb is no block, and the integer's value (its limb count was not changed) is zero. */
static const void *gmp_dummy_limbs[2] = {nullptr, nullptr};

static bool gmp_is_dummy_limb(const void *block)
{
    return block && (block == gmp_dummy_limbs[0] || block == gmp_dummy_limbs[1]);
}

static void gmp_learn_dummy_limbs(void)
{
    mpz_t one, other;
    mpz_init(one);
    mpz_inits(other, NULL);
    if (one->_mp_alloc == 0) gmp_dummy_limbs[0] = one->_mp_d;   /* versions that allocate have none */
    if (other->_mp_alloc == 0) gmp_dummy_limbs[1] = other->_mp_d;
    mpz_clears(one, other, NULL);
}

void *mem_xrealloc(void *block, size_t old_size, size_t new_size)
{
    if (gmp_is_dummy_limb(block)) return mem_malloc(new_size);
    return mem_realloc(block, old_size, new_size, "gmp");
}

void mem_free(void *block)
{
    if (in_slab(block)) rum_free(slab_block_size(block), block);
    else std::free(block);
}

/* Requests through operator new (the parser's nodes, the containers) are asked again after
   the pool's idle blocks have gone back to the heap, as the pool's own are: after a
   refusal the session's last free room may stand in those blocks, and a statement read
   then would fail for want of it. */
void *mem_new(size_t size)
{
    mem_count_request();
    return heap_malloc(size);
}

void *mem_new_aligned(size_t size, size_t align)
{
    mem_count_request();
    if (align < sizeof(void *)) align = sizeof(void *);
    void *block = nullptr;
    auto ask = [&] { return posix_memalign(&block, align, size ? size : 1) == 0; };
    if (!ask() && !(heap_reclaim() && ask()) && !(reserve_spent() && ask())) throw std::bad_alloc();
    return block;
}

void mem_delete(void *block) { std::free(block); }

static void mem_free_sized(void *block, size_t)
{
    if (!gmp_is_dummy_limb(block)) mem_free(block);
}

void gmp_set_memory_functions_xalloc(void)
{
    gmp_learn_dummy_limbs();
    mp_set_memory_functions(mem_malloc, mem_xrealloc, mem_free_sized);
}

/* --- GNU MP's scratch -------------------------------------------------------------------
 * GNU MP takes the scratch space of an operation from the stack up to 0x7f00 bytes, and
 * above that (and for some operations at any size) from the allocation functions, through
 * one function of its own; it gives the blocks back when the operation returns.  A refusal
 * that unwinds through the operation leaves them taken, wherever the heap stood then (late
 * in a large computation, near its end, which they then keep up).  So the scratch blocks,
 * told by the caller of the allocation function, are noted while they are taken: once
 * the refused statement has ended, no operation is under way and those still noted are
 * freed. */
enum { GMP_SCRATCH_NOTED = 256 };   /* blocks of the operations under way; more go unnoted */

extern "C" void *__gmp_tmp_reentrant_alloc(void *marker, size_t size);   /* exported by GNU MP */

struct gmp_scratch {
    void  *block;   /* taken by GNU MP for an operation under way, or left by a refusal */
    size_t size;
};
/* Like the pool that GNU MP's blocks come from, these serve the interpreter's one thread. */
static gmp_scratch    scratch_noted[GMP_SCRATCH_NOTED];
static int            scratch_count = 0;
static std::uintptr_t scratch_caller = 0, scratch_caller_span = 0;   /* its code */

/* Where GNU MP's scratch function lies, from the dynamic symbol table; none (its blocks go
   unnoted, as before) when it cannot be found. */
static void gmp_learn_scratch_caller(void)
{
    void *start = reinterpret_cast<void *>(&__gmp_tmp_reentrant_alloc);
    Dl_info info;
    void *entry = nullptr;
    if (!dladdr1(start, &info, &entry, RTLD_DL_SYMENT)) return;
    const ElfW(Sym) *symbol = static_cast<const ElfW(Sym) *>(entry);
    if (!symbol || info.dli_saddr != start || symbol->st_size == 0) return;
    scratch_caller = reinterpret_cast<std::uintptr_t>(start);
    scratch_caller_span = symbol->st_size;
}

static void *gmp_pool_alloc(size_t size);
static void  gmp_pool_free(void *block, size_t size);
static void  gmp_scratch_free(void *block, size_t size);

/* While blocks are noted, GNU MP frees through gmp_scratch_free, which forgets them; at
   other times through gmp_pool_free, which has nothing to look for. */
static void gmp_scratch_watch(bool on)
{
    mp_set_memory_functions(gmp_pool_alloc, mem_xrealloc, on ? gmp_scratch_free : gmp_pool_free);
}

/* A block for GNU MP's scratch function, noted. */
[[gnu::noinline]] static void *gmp_scratch_alloc(size_t size)
{
    void *block = rum_malloc(size);
    if (scratch_count == GMP_SCRATCH_NOTED) return block;
    if (scratch_count == 0) gmp_scratch_watch(true);
    scratch_noted[scratch_count++] = {block, size};
    return block;
}

/* The operations give their blocks back last taken first: the search starts at the end. */
static void gmp_scratch_forget(void *block)
{
    for (int i = scratch_count - 1; i >= 0; i--) {
        if (scratch_noted[i].block != block) continue;
        scratch_noted[i] = scratch_noted[--scratch_count];
        if (scratch_count == 0) gmp_scratch_watch(false);
        return;
    }
}

int gmp_scratch_left(void) { return scratch_count; }

void gmp_scratch_release_left(void)
{
    if (scratch_count == 0) return;
    while (scratch_count > 0) {
        gmp_scratch left = scratch_noted[--scratch_count];
        rum_free(left.size, left.block);
    }
    gmp_scratch_watch(false);
}

/* GNU MP names the size of every block it releases or resizes, so its limbs can come
   from the pool: the integers of a running program are mostly a limb or two, and the
   heap would be asked for each of them. */
static void *gmp_pool_alloc(size_t size)
{
    /* One comparison on the path of every integer made: the caller is GNU MP's scratch
       function when it lies in that function's code (never when the span is 0). */
    std::uintptr_t from = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    if (__builtin_expect(from - scratch_caller < scratch_caller_span, 0)) return gmp_scratch_alloc(size);
    return rum_malloc(size);
}

static void gmp_pool_free(void *block, size_t size)
{
    if (!gmp_is_dummy_limb(block)) rum_free(size, block);
}

static void gmp_scratch_free(void *block, size_t size)
{
    if (gmp_is_dummy_limb(block)) return;
    gmp_scratch_forget(block);
    rum_free(size, block);
}

void gmp_set_memory_functions_pool(void)
{
    rum_init();
    gmp_learn_dummy_limbs();
    gmp_learn_scratch_caller();
    mp_set_memory_functions(gmp_pool_alloc, mem_xrealloc, gmp_pool_free);
}

/* --- the pool ------------------------------------------------------------------- */

void rum_init(void)
{
    if (rum_ready) return;
    rum_ready = true;
    rum_thread_owns = true;
    for (auto &c : rum_classes) c = rum_class{nullptr, -1, 0};
    for (auto &flag : rum_route) flag = RUM_UNCONFIGURED;
    if (refuse_from) route_count_all(true);
}

/* Pushes up to count fresh heap blocks of size into its class (through rum_free, which
   keeps the route flag right).  Memory that runs short ends it early, without failing:
   a take from an empty class asks the heap itself, and that one may fail. */
static void rum_preload(size_t size, int count)
{
    for (int i = 0; i < count; i++) {
        void *block = std::malloc(size ? size : 1);
        if (!block) return;
        rum_free(size, block);
    }
}

/* Brings an empty class up to count blocks: its spare slab blocks first, then new slab
 * blocks in bulk mode, then the heap. */
static void rum_refill(size_t size, int count)
{
    int i = 0;
    for (void *block; i < count && (block = spare_pop(size)); i++) rum_free(size, block);
    for (void *block; i < count && rum_bulk_depth > 0 && (block = slab_carve(size)); i++) rum_free(size, block);
    rum_preload(size, count - i);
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
        route_set(size, RUM_TAKE_FROM_HEAP);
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
    if (size > RUM_MAX_ROUTED || !rum_ready || refuse_from) return mem_malloc(size);
    if (route_of(size) & RUM_TAKE_FROM_HEAP) return spare_or_heap(size);
    rum_class &c = rum_classes[size];
    if (c.top == 0) rum_refill(size, rum_preload_count(c));
    if (c.top < 0) return spare_or_heap(size);   /* a one-slot class that was emptied */
    route_set(size, 0);
    return c.stack[c.top--];
}

void rum_free_slow(size_t size, void *block)
{
    if (!block) return;
    if (size > RUM_MAX_ROUTED || (route_of(size) & RUM_RELEASE_TO_HEAP) || !rum_ready || refuse_from) {
        if (in_slab(block)) {
            spare_push(size <= RUM_MAX_CLASS ? size : slab_block_size(block), block);
        } else {
            released_since_trim += size;
            mem_free(block);
        }
        return;
    }
    rum_class &c = rum_classes[size];
    c.stack[++c.top] = block;
    route_set(size, c.top == c.capacity - 1 ? RUM_RELEASE_TO_HEAP : 0);
}

void rum_own_thread(bool owns) { rum_thread_owns = owns; }

void rum_free_class(size_t size)
{
    if (size > RUM_MAX_CLASS || route_of(size) == RUM_UNCONFIGURED) return;
    rum_class &c = rum_classes[size];
    for (int i = 0; i <= c.top; i++) {
        if (in_slab(c.stack[i])) spare_push(size, c.stack[i]);
        else mem_free(c.stack[i]);
    }
    mem_free(c.stack);
    c = rum_class{nullptr, -1, 0};
    route_set(size, RUM_UNCONFIGURED);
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
    return route_of(size);
}

/* --- the reserve of the error path -------------------------------------------------- */

/* A mapping of its own rather than a heap block: the heap would place it among the
   statement's blocks, and once they are freed it would split their room in two. */
static void *reserve_block = nullptr;   /* owned mapping, never written; or null */
static size_t reserve_bytes = 0;         /* its size */

/* Where the session's variables leave less than the whole reserve, a quarter or a
   sixteenth of it is taken instead: the reading of a statement and the context of its
   error need a few KB, and without any reserve they would fail. */
void mem_reserve_take(void)
{
    if (reserve_block && reserve_bytes == MEM_RESERVE_BYTES) return;
    for (size_t bytes = MEM_RESERVE_BYTES; bytes > reserve_bytes && bytes >= MEM_RESERVE_BYTES / 16; bytes /= 4) {
        void *range = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (range == MAP_FAILED) continue;
        if (reserve_block) munmap(reserve_block, reserve_bytes);   /* a smaller one held */
        reserve_block = range;
        reserve_bytes = bytes;
        return;
    }
}

void mem_reserve_release(void)
{
    if (reserve_block) munmap(reserve_block, reserve_bytes);
    reserve_block = nullptr;
    reserve_bytes = 0;
    if (refuse_from) mem_refuse_from(0);   /* memory is back: the refusals on purpose end */
}

int mem_reserve_held(void) { return reserve_block != nullptr; }

/* Per thread: in the graphical program the windows' thread asks the heap too, and its
   refusals are no reading's. */
static thread_local bool spend_reserve = false;

bool mem_spend_reserve(bool on)
{
    bool was = spend_reserve;
    spend_reserve = on;
    return was;
}

/* For a refused request: true when the reserve was there to spend and has been let go
 * (which also ends the refusals on purpose), so that the request may be asked again. */
static bool reserve_spent(void)
{
    if (!spend_reserve || !reserve_block) return false;
    mem_reserve_release();
    mem_trim();
    return true;
}

/* The idle blocks of the classes go back to the heap: refilled during the computation,
 * they stand scattered among its freed blocks and would keep the heap from joining them
 * into the large pieces a later statement may ask for.  A class then serves from the heap
 * until blocks are released into it again. */
static void rum_trim(void)
{
    if (!rum_ready || !rum_thread_owns) return;
    for (size_t size = 0; size <= RUM_MAX_CLASS; size++) {
        rum_class &c = rum_classes[size];
        if (c.capacity == 0) continue;
        for (int i = 0; i <= c.top; i++) {
            if (in_slab(c.stack[i])) spare_push(size, c.stack[i]);
            else std::free(c.stack[i]);
        }
        c.top = -1;
        route_set(size, route_of(size) & RUM_TAKE_FROM_HEAP);
    }
}

/* --- the heap's end ------------------------------------------------------------------
 * The heap gives the system back the room above its last block taken, and none below it:
 * one small block left near its end keeps the address space of all that was freed beneath
 * it, and a limit on the address space (ulimit -v) counts that room as the session's. */

/* The C library keeps the last few blocks freed of each small size (24 to 1032 bytes, 16
 * apart) in a cache of the thread, and counts them as taken: freed late in a computation,
 * they lie near the heap's end and keep it there.  They are taken out with others of their
 * size (which come from the free room, lower down) and freed again lowest address first:
 * the cache then keeps the lowest blocks of each size, and the others join the free room.
 * More of the size are taken than the cache holds, so that it is empty before the first is
 * freed: a request may be given a block a little larger, whole (one that would leave too
 * little to split), which goes to another size's cache, so such blocks are not counted. */
enum { CACHE_SMALLEST = 24, CACHE_LARGEST = 1032, CACHE_SPACING = 16, CACHE_TAKES = 16, CACHE_TRIES = 48 };

static void heap_cache_settle(void)
{
    void *taken[((CACHE_LARGEST - CACHE_SMALLEST) / CACHE_SPACING + 1) * CACHE_TRIES];
    int count = 0;
    for (size_t size = CACHE_SMALLEST; size <= CACHE_LARGEST; size += CACHE_SPACING) {
        for (int exact = 0, tries = 0; exact < CACHE_TAKES && tries < CACHE_TRIES; tries++) {
            void *block = std::malloc(size);
            if (!block) break;
            exact += malloc_usable_size(block) == size;
            taken[count++] = block;
        }
    }
    std::sort(taken, taken + count, std::less<void *>());
    for (int i = 0; i < count; i++) std::free(taken[i]);
}

/* The first trim also joins the small freed blocks the library keeps apart, so that the
 * blocks taken out of the cache come from the free room and not from among them.  The
 * free room the library hands out first lies in the gaps between the blocks still taken,
 * cached ones among them, so one settling may leave the cache as high as it found it:
 * each round gives back what the last one freed, until the heap's end stays. */
enum { TRIM_ROUNDS = 8 };

void mem_trim(void)
{
    rum_trim();
    malloc_trim(0);
    for (int round = 0; round < TRIM_ROUNDS; round++) {
        void *end = sbrk(0);
        heap_cache_settle();
        malloc_trim(0);
        if (sbrk(0) == end) break;
    }
    released_since_trim = 0;
}

bool mem_trim_due(void) { return released_since_trim >= MEM_TRIM_RELEASED; }

void mem_trim_waive(void) { released_since_trim = 0; }

bool mem_space_limited(void)
{
    struct rlimit limit;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA})
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
    return false;
}

/* True when there were idle blocks to give back (a retry may then succeed); never on a
   thread that does not run the interpreter. */
static bool heap_reclaim(void)
{
    if (!rum_ready || !rum_thread_owns) return false;
    bool idle = false;
    for (const rum_class &c : rum_classes) idle = idle || c.top >= 0;
    if (idle) mem_trim();
    return idle;
}
