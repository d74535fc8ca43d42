// The library's one allocation hook: every block the library takes comes through it.
#pragma once

#include <cstddef>
#include <exception>

/*
 * The library stands on GNU MP and the C library alone, so it cannot call the interpreter's
 * allocator: the glue installs the functions its blocks come from instead (the C library's
 * malloc, realloc and free by default), so that its requests are counted and refused like
 * every other.  A refused request gives null: the routine takes its failure path, frees
 * what it holds and returns its failure value (a creator null, an operation with a
 * destination leaves it a valid record of unspecified value).  The refusal is kept:
 * from then on ExactPoll() asks every running loop to stop, since a step tried again would
 * be refused again, and the glue discards whatever comes back and answers that memory ran
 * out.  The glue forgets the refusal before each computation.
 */
typedef void *(*exact_malloc_fn)(size_t bytes);
typedef void *(*exact_realloc_fn)(void *block, size_t bytes);
typedef void (*exact_free_fn)(void *block);
typedef void *(*exact_calloc_fn)(size_t count, size_t bytes);

/* Installs the functions (null for any of the first three: the C library's).  The blocks
 * taken before must be blocks the new free can release.  Without a function for zeroed
 * blocks, ExactCalloc takes them from the first and zeroes them itself. */
void ExactSetAlloc(exact_malloc_fn take, exact_realloc_fn resize, exact_free_fn release,
                   exact_calloc_fn zeroed = nullptr);

void *ExactMalloc(size_t bytes);
/* Zeroed; null also when count * bytes does not fit a size_t, and, where the library zeroes
 * the block itself, when ExactPoll asks to stop while a block of megabytes is zeroed. */
void *ExactCalloc(size_t count, size_t bytes);
/* Null leaves the block as it was. */
void *ExactRealloc(void *block, size_t bytes);
void ExactFree(void *block);                 /* null is ignored */

/* Non-zero once a request was refused since the last ExactClearRefused(). */
int ExactRefused(void);
/* A request refused outside the hook, by a throw (a standard container's, or GNU MP's),
 * that a routine catches to take its failure path instead: kept and reported as the
 * hook's own refusals are. */
void ExactNoteRefused(void);
void ExactClearRefused(void);

/*
 * GNU MP's memory functions throw std::bad_alloc when they are refused (the glue installs
 * such functions; GNU MP itself cannot take a null), so a frame that holds records or
 * integers of its own while it calls GNU MP frees them with a guard: undo runs when the
 * scope is left by an exception and never otherwise.  The normal path frees its holdings
 * itself, and clears (nulls) what it hands on, so that undo never frees a record twice.
 *     DUPZ g = DUPZcopy(f);
 *     ExactUnwind guard([&] { DUPZfree(g); });
 */
template <class Undo> class ExactUnwind {
public:
    explicit ExactUnwind(Undo undo) : undo_(undo), unwinding_(std::uncaught_exceptions()) {}
    ExactUnwind(const ExactUnwind &) = delete;
    ExactUnwind &operator=(const ExactUnwind &) = delete;
    ~ExactUnwind()
    {
        if (std::uncaught_exceptions() > unwinding_) undo_();
    }
private:
    Undo undo_;
    int  unwinding_;
};

/* A pointer that a guard would free, handed to a callee that takes it over (and frees it
 * also when it throws): the guard then frees nothing.
 *     P = mvpoly_sort(ExactHandOver(P), cmp);   // P null while the callee runs */
template <class T> inline T *ExactHandOver(T *&held)
{
    T *given = held;
    held = nullptr;
    return given;
}
