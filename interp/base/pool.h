// Memory pool: stacks of free blocks per exact byte size, and the guarded heap wrappers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

/*
 * The pool serves the many small records of the interpreter (values, nodes, power
 * products, terms, short strings) from one stack of idle blocks per byte size 0..800.
 * Blocks carry no header: every release names the size the block was taken with (or a
 * smaller one).  Every pooled block is a plain heap block of at least its class size, or
 * a slab block (bulk mode, below), so a block may move between the pool and the heap in
 * both directions (mem_realloc may grow a pool block; a heap block of >= s bytes may be
 * released into class s); raw free and realloc are for blocks of the heap alone.
 *
 * A size whose class is not configured, any size above 800, and any size above
 * RUM_MAX_ROUTED go straight to the heap.
 *
 * The pool has no lock: it is the interpreter's, used by the one thread that runs the
 * interpreter (the terminal program's only thread, the graphical program's engine thread
 * of the moment).  Other threads of the process (the windows, the libraries' own) still
 * reach the heap wrappers through the programs' operator new, and never touch a class.
 */
enum {
    RUM_MAX_CLASS     = 800,    /* largest size that can have a class */
    RUM_MAX_ROUTED    = 10000,  /* sizes up to this one have a route flag */
    RUM_MAX_CAPACITY  = 10000,  /* no class stack holds more slots */
    RUM_REFILL_BLOCKS = 1000,   /* a refill brings the stack up to at most this many blocks */
};

/* Route flags of a size: which direction bypasses the class. */
enum {
    RUM_TAKE_FROM_HEAP   = 1,   /* a take of this size is served by the heap */
    RUM_RELEASE_TO_HEAP  = 2,   /* a release of this size goes to the heap */
    RUM_UNCONFIGURED     = 3,   /* both: the size has no class */
    RUM_COUNTED          = 4,   /* beside the route: every take is counted (refusals on purpose) */
};

/* --- the pool ----------------------------------------------------------------- */
/* Once per process; later calls do nothing.  The calling thread is the interpreter's. */
void  rum_init(void);
/* Whether the calling thread runs the interpreter from now on: the graphical program's
   window thread, which initialised the pool, gives it up, and each engine thread takes
   it.  Only the interpreter's thread gives the classes' idle blocks back to the heap
   (mem_trim, and the second asking of a request the heap refused). */
void  rum_own_thread(bool owns);
void  rum_prealloc(size_t size, int count); /* configure or enlarge the class of size */
void *rum_malloc(size_t size);
void  rum_free(size_t size, void *block);   /* null blocks are ignored */
void  rum_free_class(size_t size);          /* back to unconfigured, blocks freed */
void  rum_print_stats(void);

/* The take and the release of a block whose class has blocks and room to spare are
   inline; everything else (refills, routes, the heap) goes through the slow halves. */
/* One size class.  Invariant: -1 <= top < capacity; stack[0..top] are idle blocks of at
   least the class size; capacity 0 means the class is not configured. */
struct rum_class {
    void **stack;     /* owned heap array of capacity block pointers */
    int    top;       /* index of the topmost idle block, -1 when empty */
    int    capacity;  /* slots of the stack, 0 when unconfigured */
};
extern rum_class     rum_classes[RUM_MAX_CLASS + 1];
extern std::uint16_t rum_route[RUM_MAX_ROUTED + 1];
void *rum_malloc_slow(size_t size);
void  rum_free_slow(size_t size, void *block);

inline void *rum_malloc(size_t size)
{
    if (size <= RUM_MAX_CLASS && rum_route[size] == 0 && rum_classes[size].top > 0) {
        rum_class &c = rum_classes[size];
        return c.stack[c.top--];
    }
    return rum_malloc_slow(size);
}

inline void rum_free(size_t size, void *block)
{
    if (block && size <= RUM_MAX_CLASS && rum_route[size] == 0 &&
        rum_classes[size].top < rum_classes[size].capacity - 2) {
        rum_class &c = rum_classes[size];
        c.stack[++c.top] = block;
        return;
    }
    rum_free_slow(size, block);
}

/* --- bulk mode -------------------------------------------------------------------
 * A producer of a very large number of small blocks at once (a product with a large
 * result) turns bulk mode on: while it is on, a class that runs empty is refilled from
 * slabs instead of the heap.  A slab is a 2 MB piece of one reserved address range
 * (backed by huge pages where the system grants them on request), carved into blocks of
 * one size with no header between them: half the bytes of the heap's blocks and far
 * fewer first touches of fresh pages.  A slab block is an ordinary pool block except
 * that it never goes to the heap: released into a full class it joins the class's spare
 * list, which refills the class before the heap does, and mem_free and mem_realloc
 * given a slab block pass it back to the pool (mem_realloc copies it to the heap first).
 * Slab memory is kept for the life of the process.  Calls nest; without slabs (no
 * address range could be reserved) bulk mode changes nothing. */
enum { RUM_BULK_BLOCKS = 16384 };   /* results of more terms than this are worth bulk mode */
void rum_bulk_begin(void);
void rum_bulk_end(void);
/* The nesting of bulk mode, and its return to an earlier one: for a statement whose
   computation was abandoned between a begin and its end. */
extern int rum_bulk_depth;
inline int rum_bulk_level(void) { return rum_bulk_depth; }
void rum_bulk_restore(int level);
int  rum_is_slab_block(const void *block);   /* tests and diagnostics */

/* --- queries (tests and diagnostics) -------------------------------------------- */
int rum_class_blocks(size_t size);    /* idle blocks on the stack of the class, 0 if none */
int rum_class_capacity(size_t size);  /* slots of the class stack, 0 when unconfigured */
int rum_route_flag(size_t size);      /* the route flag, RUM_UNCONFIGURED beyond the table */

/* --- guarded heap wrappers: a refusal of the system allocator throws std::bad_alloc --
 * (the realloc leaves the block as it was).  The statement being run catches it, lets the
 * reserve go (below) and ends with the ERROR NO_MEMORY.  A request the heap refuses is
 * asked a second time after the pool's idle blocks have gone back to it (on the
 * interpreter's thread: rum_own_thread). */
void *mem_malloc(size_t size);
/* The heap's block, or null when even a second asking is refused (no exception): for a
   caller that reports a refusal its own way.  Counted, and refused on purpose, as the others. */
void *mem_malloc_or_null(size_t size);
/* The same for a heap block (never a slab block) grown or shrunk: null leaves it unchanged. */
void *mem_realloc_or_null(void *block, size_t new_size);
/* The same for a zeroed heap block: a large one comes from the system already zero. */
void *mem_calloc_or_null(size_t count, size_t size);
void *mem_calloc(size_t count, size_t size, const char *type_tag);
void *mem_realloc(void *block, size_t old_size, size_t new_size, const char *type_tag);
void *mem_xrealloc(void *block, size_t old_size, size_t new_size);
void  mem_free(void *block);
void  gmp_set_memory_functions_xalloc(void);
/* GNU MP's blocks from the pool; once, before GNU MP allocates (blocks it took from the
   heap before may still be released: a heap block may go into a class). */
void  gmp_set_memory_functions_pool(void);
/* The scratch blocks that GNU MP operations cut short by a refusal left taken are freed:
   only when no GNU MP operation is under way on the calling thread (once the refused
   statement has ended). */
void  gmp_scratch_release_left(void);
int   gmp_scratch_left(void);   /* blocks noted as taken (tests and diagnostics) */

/* --- the reserve of the error path -----------------------------------------------------
 * A statement refused memory has left none: the error, the copy of the statement for its
 * CONTEXT and their printout must still be made.  The reserve is room kept back for them
 * while memory is plentiful (a mapping of its own, outside the heap); the statement that
 * catches a refusal lets it go, and it is taken back after a statement once there is room
 * (never inside a statement: the memory it would hold is the computation's).  It is never
 * written, so it costs address space and no resident memory. */
enum : size_t { MEM_RESERVE_BYTES = size_t(4) << 20 };
void mem_reserve_take(void);      /* no change when held whole; with less room, a smaller one; without room, none */
void mem_reserve_release(void);   /* no change when none is held */
int  mem_reserve_held(void);
/* While on for the calling thread, a refused request lets the reserve go, when it is held,
 * and is asked again before it is refused.  Reading a statement spends the reserve so
 * rather than fail halfway: a reading cut short drops the rest of its line (or of its
 * sourced text).  The statement then runs without a reserve, which is taken back after
 * it.  Returns the setting it replaces. */
bool mem_spend_reserve(bool on);
/* After a refusal, once the statement's work is freed: the idle blocks of the pool go back
   to the heap (on the interpreter's thread), so that the freed room joins into large
   pieces again, and the heap gives its free pages back to the system, so that the
   resident size falls with what the session holds, and the room above its last block
   taken, so that its address space (what a limit such as ulimit -v counts) falls too. */
void mem_trim(void);
/* True when the pool has released at least MEM_TRIM_RELEASED bytes of blocks to the heap
   since the last mem_trim: a statement that dropped a large value, or made and dropped
   much on its way, left the heap's end where its work had pushed it. */
enum : size_t { MEM_TRIM_RELEASED = size_t(4) << 20 };
bool mem_trim_due(void);
/* The releases counted so far are let go without a trim. */
void mem_trim_waive(void);
/* True when a limit is set on the process's address space or data (ulimit -v, ulimit -d):
   room the heap keeps free counts against it. */
bool mem_space_limited(void);

/* --- refusals on purpose (tests) ------------------------------------------------------
 * From the n-th request on (counting pool takes and heap requests, GNU MP's included),
 * every request is refused with std::bad_alloc, as by a system out of memory, until the
 * reserve is let go, which ends the refusals; n = 0 turns them off.  While they are on,
 * the classes are passed by: every take and release goes to the heap, where requests are
 * counted and a memory checker sees each block (a block released twice into a class would
 * go unseen); otherwise they cost nothing.  mem_requests_counted answers the requests
 * counted since they were last turned on (a run that none was refused to made that many). */
void mem_refuse_from(long n);
long mem_requests_counted(void);
/* A request made outside the pool and its wrappers counts with them: throws std::bad_alloc
   when refused. */
void mem_count_request(void);

/* --- the programs' operator new (interp/base/counted_new.cxx) ---------------------------
 * Heap blocks counted and refused as mem_malloc's are, so that the standard containers'
 * requests are refused on purpose with the others; a refusal throws std::bad_alloc.  On
 * the interpreter's thread a request the heap refuses is asked again after the pool's idle
 * blocks go back, as mem_malloc's is; other threads (the graphical program's windows) ask
 * once, and leave the pool alone.  The aligned form takes a power of two; mem_delete
 * frees both. */
void *mem_new(size_t size);
void *mem_new_aligned(size_t size, size_t align);
void  mem_delete(void *block);

/* Runs undo when its scope is left by an exception, that is by a refused allocation on its
 * way to the statement (nothing else is thrown): for a frame that holds references or work
 * of its own while it calls code that may be refused.  The normal path gives its holdings
 * up itself, and clears what undo would read once it has. */
template <class Undo> class on_refusal {
public:
    explicit on_refusal(Undo undo) : undo_(undo), unwinding_(std::uncaught_exceptions()) {}
    on_refusal(const on_refusal &) = delete;
    on_refusal &operator=(const on_refusal &) = delete;
    ~on_refusal()
    {
        if (std::uncaught_exceptions() > unwinding_) undo_();
    }
private:
    Undo undo_;
    int  unwinding_;
};

/* The same undo as a handler, for the paths run by the million (numbers, values, nodes,
 * calls): what work returns, or, when work is refused memory, undo run and the refusal
 * passed on.  A guard asks the runtime for the exceptions under way when it is made and
 * again when it goes; a handler costs nothing until a refusal comes. */
template <class Work, class Undo> inline decltype(auto) undo_if_refused(Work work, Undo undo)
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        undo();
        throw;
    }
}

/* A pointer that an on_refusal guard would free, handed to a receiver that takes it also
   when it is refused (the value constructors do): the guard then frees nothing. */
template <class T> inline T *hand_over(T *&held)
{
    T *given = held;
    held = nullptr;
    return given;
}

/* Typed helpers for fixed-size pool records. */
template <class T> inline T *rum_new(void) { return static_cast<T *>(rum_malloc(sizeof(T))); }
template <class T> inline void rum_delete(T *record) { rum_free(sizeof(T), record); }
