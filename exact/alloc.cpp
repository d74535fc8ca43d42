// The library's allocation hook (see alloc.h).
#include "exact/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exact/errors.h"
#include "exact/poll.h"

static void *c_malloc(size_t bytes) { return malloc(bytes ? bytes : 1); }
static void *c_realloc(void *block, size_t bytes) { return realloc(block, bytes ? bytes : 1); }
static void c_free(void *block) { free(block); }
static void *c_calloc(size_t count, size_t bytes) { return calloc(count ? count : 1, bytes ? bytes : 1); }

static exact_malloc_fn  hook_malloc  = c_malloc;
static exact_realloc_fn hook_realloc = c_realloc;
static exact_free_fn    hook_free    = c_free;
static exact_calloc_fn  hook_calloc  = c_calloc;
static int refused = 0;

void ExactSetAlloc(exact_malloc_fn take, exact_realloc_fn resize, exact_free_fn release,
                   exact_calloc_fn zeroed)
{
    hook_malloc = take ? take : c_malloc;
    hook_realloc = resize ? resize : c_realloc;
    hook_free = release ? release : c_free;
    /* The C library's calloc with another malloc would hand out blocks the new free
     * does not know, and requests the new malloc does not count. */
    hook_calloc = zeroed ? zeroed : (take ? nullptr : c_calloc);
}

/* A refusal is kept for ExactPoll and the glue, and reported once: the computation stops
   at its next poll, and what it asks for on its way out may be refused again. */
static void *kept_if_refused(void *block)
{
    if (block == nullptr && !refused) {
        refused = 1;
        report_error(ERR_NO_MEMORY);
    }
    return block;
}

void *ExactMalloc(size_t bytes) { return kept_if_refused(hook_malloc(bytes)); }

/* The heap's calloc takes a large block fresh from the system, already zero: the quarter
 * gigabyte of a Berlekamp matrix of degree 8191 costs nothing up front, where zeroing it
 * by hand took a second, and a block cut short by an interruption had its untouched pages
 * touched again on release (another second in the sanitized build).  Without one, the
 * block is zeroed a megabyte at a time, looking at the poll in between; stopped, it is
 * given back. */
enum { CALLOC_POLL_BYTES = 1 << 20 };

void *ExactCalloc(size_t count, size_t bytes)
{
    if (bytes != 0 && count > SIZE_MAX / bytes) return kept_if_refused(nullptr);
    if (hook_calloc) return kept_if_refused(hook_calloc(count, bytes));
    const size_t total = count * bytes;
    char *block = (char *)ExactMalloc(total);
    for (size_t done = 0; block != nullptr && done < total; done += CALLOC_POLL_BYTES) {
        if (done > 0 && ExactPoll()) {
            ExactFree(block);
            return nullptr;
        }
        memset(block + done, 0, total - done < (size_t)CALLOC_POLL_BYTES ? total - done : (size_t)CALLOC_POLL_BYTES);
    }
    return block;
}

void *ExactRealloc(void *block, size_t bytes) { return kept_if_refused(hook_realloc(block, bytes)); }

void ExactFree(void *block)
{
    if (block != nullptr) hook_free(block);
}

int ExactRefused(void) { return refused; }
void ExactNoteRefused(void) { kept_if_refused(nullptr); }
void ExactClearRefused(void) { refused = 0; }
