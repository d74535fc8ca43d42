// The programs' operator new and delete: the standard containers ask the heap through the pool's wrappers.
/*
 * Linked into the programs that run statements (vemra, xvemra, the tests that refuse
 * requests on purpose), not into the interpreter's library: a replacement is the
 * program's choice.  Every request counts with the pool's and is refused with them
 * (mem_new, interp/base/pool.h): a refusal throws std::bad_alloc, which the statement
 * catches.  The forms that do not throw answer null instead.
 */
#include <cstddef>
#include <new>

#include "interp/base/pool.h"

void *operator new(std::size_t size) { return mem_new(size); }
void *operator new[](std::size_t size) { return mem_new(size); }
void *operator new(std::size_t size, std::align_val_t align) { return mem_new_aligned(size, (std::size_t)align); }
void *operator new[](std::size_t size, std::align_val_t align) { return mem_new_aligned(size, (std::size_t)align); }

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return mem_new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return operator new(size, std::nothrow);
}

void *operator new(std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
    try {
        return mem_new_aligned(size, (std::size_t)align);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
    return operator new(size, align, std::nothrow);
}

/* Every form of delete frees the heap's block: sizes and alignments are the heap's to know. */
void operator delete(void *block) noexcept { mem_delete(block); }
void operator delete[](void *block) noexcept { mem_delete(block); }
void operator delete(void *block, std::size_t) noexcept { mem_delete(block); }
void operator delete[](void *block, std::size_t) noexcept { mem_delete(block); }
void operator delete(void *block, std::align_val_t) noexcept { mem_delete(block); }
void operator delete[](void *block, std::align_val_t) noexcept { mem_delete(block); }
void operator delete(void *block, std::size_t, std::align_val_t) noexcept { mem_delete(block); }
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept { mem_delete(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { mem_delete(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { mem_delete(block); }
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept { mem_delete(block); }
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept { mem_delete(block); }
