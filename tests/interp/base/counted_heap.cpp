// Test support for builds without the address sanitizer: the C library's heap, counted.
/*
 * The tests of refused memory compare the bytes a session holds before and after a
 * statement, and must see a leak of a few bytes.  The sanitizer keeps that count itself;
 * elsewhere the heap's own statistics (mallinfo2) count chunks, not requests: the blocks
 * its per-thread caches hold count as in use, a block's chunk depends on its history (a
 * block shrunk in place keeps the larger one) and a large block counts whole pages or its
 * chunk as the heap happened to place it.  So the test programs of such builds replace the
 * heap's entry points with these, which hand every request to the C library's own
 * functions with a header of 16 bytes in front that holds the size asked for: the count is
 * the sum of the sizes asked for of the blocks in use, as the sanitizer's is.  The
 * interpreter itself is untouched; only the tests that count bytes link this file.
 */
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "tests/interp/base/live_bytes.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t align, size_t size);
void  __libc_free(void *block);
}

/* In front of every block handed out.  Its size keeps the block aligned as the heap's are. */
struct heap_header {
    size_t size;     /* bytes asked for */
    size_t offset;   /* from the C library's block to the block handed out */
};
enum : size_t { HEADER = sizeof(heap_header) };
static_assert(HEADER == 16, "the header must keep the heap's 16-byte alignment");

static std::atomic<long> bytes_in_use{0};

long counted_heap_bytes(void) { return bytes_in_use.load(std::memory_order_relaxed); }

static heap_header *header_of(void *block) { return static_cast<heap_header *>(block) - 1; }

/* raw: the C library's block, with room for the header before at + offset. */
static void *hand_out(void *raw, size_t offset, size_t size)
{
    if (!raw) return nullptr;
    char *block = static_cast<char *>(raw) + offset;
    *header_of(block) = heap_header{size, offset};
    bytes_in_use.fetch_add((long)size, std::memory_order_relaxed);
    return block;
}

static bool too_big(size_t size, size_t extra) { return size > SIZE_MAX - extra; }

static void *aligned_block(size_t align, size_t size)
{
    if (align <= HEADER) return malloc(size);
    if (too_big(size, align)) return nullptr;
    /* the header sits in the alignment's room before the block */
    return hand_out(__libc_memalign(align, size + align), align, size);
}

static bool power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

extern "C" {

void *malloc(size_t size) noexcept
{
    if (too_big(size, HEADER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return hand_out(__libc_malloc(size + HEADER), HEADER, size);
}

void free(void *block) noexcept
{
    if (!block) return;
    heap_header *header = header_of(block);
    bytes_in_use.fetch_sub((long)header->size, std::memory_order_relaxed);
    __libc_free(static_cast<char *>(block) - header->offset);
}

/* The C library's calloc: a large block comes from the system already zero. */
void *calloc(size_t count, size_t size) noexcept
{
    if (size != 0 && count > (SIZE_MAX - HEADER) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return hand_out(__libc_calloc(1, count * size + HEADER), HEADER, count * size);
}

void *realloc(void *block, size_t size) noexcept
{
    if (!block) return malloc(size);
    if (size == 0) {   /* as the C library does: the block is freed */
        free(block);
        return nullptr;
    }
    heap_header *header = header_of(block);
    size_t old = header->size;
    if (header->offset != HEADER) {   /* an aligned block: moved, as the C library moves it */
        void *moved = malloc(size);
        if (moved) {
            std::memcpy(moved, block, old < size ? old : size);
            free(block);
        }
        return moved;
    }
    if (too_big(size, HEADER)) {
        errno = ENOMEM;
        return nullptr;
    }
    void *raw = __libc_realloc(header, size + HEADER);
    if (!raw) return nullptr;   /* the block is unchanged, and still counted */
    bytes_in_use.fetch_sub((long)old, std::memory_order_relaxed);
    return hand_out(raw, HEADER, size);
}

void *reallocarray(void *block, size_t count, size_t size) noexcept
{
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void *memalign(size_t align, size_t size) noexcept { return aligned_block(align, size); }

void *aligned_alloc(size_t align, size_t size) noexcept { return aligned_block(align, size); }

int posix_memalign(void **out, size_t align, size_t size) noexcept
{
    if (!power_of_two(align) || align % sizeof(void *) != 0) return EINVAL;
    void *block = aligned_block(align, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void *valloc(size_t size) noexcept { return aligned_block((size_t)sysconf(_SC_PAGESIZE), size); }

void *pvalloc(size_t size) noexcept
{
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    if (too_big(size, page)) return nullptr;
    return aligned_block(page, (size + page - 1) / page * page);
}

/* The bytes asked for: what the pool's idle blocks are subtracted by (live_bytes). */
size_t malloc_usable_size(void *block) noexcept { return block ? header_of(block)->size : 0; }

}   // extern "C"
