// Tests of the memory pool: size classes, refills, the caps and the heap route.
#include "interp/base/pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gmp.h>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

/* Each test uses a size of its own: classes are process-wide. */

TEST(pool, second_init_changes_nothing)
{
    rum_init();
    rum_prealloc(44, 200);
    int blocks = rum_class_blocks(44);
    rum_init();
    EXPECT_EQ(rum_class_blocks(44), blocks);
    EXPECT_EQ(rum_class_capacity(44), 200);
}

TEST(pool, sizes_above_800_use_the_heap)
{
    rum_init();
    rum_prealloc(900, 10);
    EXPECT_EQ(rum_class_capacity(900), 0);
    EXPECT_EQ(rum_route_flag(900), RUM_UNCONFIGURED);
    void *block = rum_malloc(900);
    ASSERT_NE(block, nullptr);
    rum_free(900, block);
    EXPECT_EQ(rum_route_flag(20000), RUM_UNCONFIGURED);
    rum_free(20000, rum_malloc(20000));
}

TEST(pool, large_class_refills_at_its_last_block)
{
    rum_init();
    rum_prealloc(52, 6000);
    EXPECT_EQ(rum_class_blocks(52), 999);
    std::vector<void *> taken;
    for (int i = 0; i < 998; i++) taken.push_back(rum_malloc(52));
    EXPECT_EQ(rum_class_blocks(52), 1);
    taken.push_back(rum_malloc(52));     /* refills 999 (1000 on the stack), hands one out */
    EXPECT_EQ(rum_class_blocks(52), 999);
    for (void *block : taken) rum_free(52, block);
    EXPECT_EQ(rum_class_blocks(52), 999 + 999);
}

TEST(pool, small_class_fills_up_and_releases_to_the_heap)
{
    rum_init();
    rum_prealloc(56, 500);
    EXPECT_EQ(rum_class_blocks(56), 499);
    std::vector<void *> taken;
    for (int i = 0; i < 498; i++) taken.push_back(rum_malloc(56));
    taken.push_back(rum_malloc(56));     /* refill of 499 fills all 500 slots, then one out */
    EXPECT_EQ(rum_class_blocks(56), 499);
    EXPECT_EQ(rum_route_flag(56), 0);
    rum_free(56, taken.back());          /* onto the stack: now full */
    taken.pop_back();
    EXPECT_EQ(rum_class_blocks(56), 500);
    EXPECT_EQ(rum_route_flag(56), RUM_RELEASE_TO_HEAP);
    rum_free(56, taken.back());          /* full: to the heap */
    taken.pop_back();
    EXPECT_EQ(rum_class_blocks(56), 500);
    void *again = rum_malloc(56);        /* one take makes room again */
    rum_free(56, again);
    EXPECT_EQ(rum_class_blocks(56), 500);
    for (void *block : taken) rum_free(56, block);
}

TEST(pool, configurations_add_up_to_the_cap)
{
    rum_init();
    rum_prealloc(60, 6000);
    rum_prealloc(60, 2000);
    EXPECT_EQ(rum_class_capacity(60), 8000);
    EXPECT_EQ(rum_class_blocks(60), 999);     /* no blocks added */
    rum_prealloc(60, 6000);
    EXPECT_EQ(rum_class_capacity(60), RUM_MAX_CAPACITY);
}

TEST(pool, unconfigured_size_uses_the_heap_both_ways)
{
    rum_init();
    rum_free_class(7);   /* a test run before it in the same process may have configured it */
    EXPECT_EQ(rum_route_flag(7), RUM_UNCONFIGURED);
    void *block = rum_malloc(7);
    rum_free(7, block);
    EXPECT_EQ(rum_class_blocks(7), 0);
}

TEST(pool, one_slot_class_falls_back_to_the_heap)
{
    rum_init();
    rum_prealloc(64, 1);
    EXPECT_EQ(rum_class_blocks(64), 0);
    void *a = rum_malloc(64);
    rum_free(64, a);                     /* fills the one slot */
    EXPECT_EQ(rum_class_blocks(64), 1);
    void *b = rum_malloc(64);
    void *c = rum_malloc(64);            /* the stack is empty: served by the heap */
    ASSERT_NE(c, nullptr);
    rum_free(64, b);
    rum_free(64, c);
    rum_free_class(64);
    EXPECT_EQ(rum_route_flag(64), RUM_UNCONFIGURED);
}

/* Bulk mode: refills come from slabs; slab blocks released into a full class are kept on
 * its spare list and come back before the heap's; the heap wrappers given a slab block
 * hand it back to the pool (mem_free) or move its bytes to the heap (mem_realloc). */
TEST(pool, bulk_mode_blocks_come_from_slabs_and_stay_in_the_pool)
{
    rum_init();
    rum_prealloc(72, 300);
    std::vector<unsigned char *> taken;
    rum_bulk_begin();
    for (int i = 0; i < 2000; i++) taken.push_back(static_cast<unsigned char *>(rum_malloc(72)));
    rum_bulk_end();
    int slab = 0;
    for (unsigned char *block : taken) slab += rum_is_slab_block(block);
    if (slab == 0) GTEST_SKIP() << "no address range for slabs";
    EXPECT_GE(slab, 2000 - 300);
    for (size_t i = 0; i < taken.size(); i++) std::fill(taken[i], taken[i] + 72, (unsigned char)i);
    for (size_t i = 0; i < taken.size(); i++)
        ASSERT_TRUE(std::all_of(taken[i], taken[i] + 72, [&](unsigned char b) { return b == (unsigned char)i; }));

    /* a slab block through the heap wrappers */
    unsigned char *moved = static_cast<unsigned char *>(mem_realloc(taken.back(), 72, 1000, "test"));
    taken.pop_back();
    EXPECT_FALSE(rum_is_slab_block(moved));
    EXPECT_TRUE(std::all_of(moved, moved + 72, [&](unsigned char b) { return b == (unsigned char)taken.size(); }));
    mem_free(moved);
    mem_free(taken.back());
    taken.pop_back();

    /* released: 300 fit the class, the other slab blocks wait on the spare list */
    for (unsigned char *block : taken) rum_free(72, block);
    EXPECT_EQ(rum_class_blocks(72), 300);
    std::vector<void *> again;
    for (int i = 0; i < 1500; i++) again.push_back(rum_malloc(72));
    int reused = 0;
    for (void *block : again) reused += rum_is_slab_block(block);
    EXPECT_GE(reused, 1500 - 300);
    for (void *block : again) rum_free(72, block);
}

/* A request the system refuses throws std::bad_alloc, whichever way it comes: the heap
 * wrappers (a refused realloc leaves the block as it was), a take too large for any class,
 * and GNU MP through the pool's functions, whose frames unwind and leave the integer as it
 * was.  Disabled here: its own ctest entry runs it, under the address sanitizer with
 * allocator_may_return_null and a cap on one request, which the sanitizer's heap needs to
 * refuse instead of reporting; elsewhere a limit on the address space makes GNU MP's
 * request fail. */
TEST(pool, DISABLED_refused_requests_throw)
{
    const size_t huge = SIZE_MAX / 2;
    EXPECT_THROW(mem_malloc(huge), std::bad_alloc);
    EXPECT_THROW(mem_calloc(huge, 2, "test"), std::bad_alloc);
    EXPECT_THROW(rum_malloc(huge), std::bad_alloc);
    char *block = static_cast<char *>(mem_malloc(16));
    std::memcpy(block, "kept", 5);
    EXPECT_THROW(mem_realloc(block, 16, huge, "test"), std::bad_alloc);
    EXPECT_STREQ(block, "kept");
    mem_free(block);

    gmp_set_memory_functions_pool();
#if !defined(__SANITIZE_ADDRESS__)
    struct rlimit saved, limited;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    long pages = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    limited = saved;
    limited.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)256 << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
#endif
    mpz_t z;
    mpz_init_set_ui(z, 12345);
    bool thrown = false;
    try {
        mpz_realloc2(z, (mp_bitcnt_t)1 << 33);   /* 1 GB of limbs */
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
#if !defined(__SANITIZE_ADDRESS__)
    setrlimit(RLIMIT_AS, &saved);
#endif
    EXPECT_TRUE(thrown);
    EXPECT_EQ(mpz_get_ui(z), 12345u);
    mpz_mul_2exp(z, z, 1000);   /* the integer still works */
    EXPECT_EQ(mpz_sizeinbase(z, 2), 1014u);
    mpz_clear(z);
}

/* The pool has no lock.  A request the heap refuses on a thread that does not run the
 * interpreter (the graphical program's windows ask through the same operator new) is
 * refused without touching the classes; the interpreter's own gives their idle blocks back
 * first.  Disabled here, run by its own ctest entry as the test above. */
TEST(pool, DISABLED_only_the_interpreters_thread_trims)
{
    rum_init();   /* the first in the process: this thread is the interpreter's */
    rum_prealloc(333, 200);
    const int idle = rum_class_blocks(333);
    ASSERT_GT(idle, 0);
    volatile size_t huge = SIZE_MAX / 2;
    auto refused = [&] {
        try {
            ::operator delete(::operator new(huge));
        } catch (const std::bad_alloc &) {
            return true;
        }
        return false;
    };
    bool window_refused = false;
    std::thread window([&] { window_refused = refused(); });
    window.join();
    EXPECT_TRUE(window_refused);
    EXPECT_EQ(rum_class_blocks(333), idle) << "a window's request emptied the interpreter's classes";
    rum_own_thread(false);   /* as the window thread is once it has started the interpreter */
    EXPECT_TRUE(refused());
    EXPECT_EQ(rum_class_blocks(333), idle);
    rum_own_thread(true);
    EXPECT_TRUE(refused());
    EXPECT_EQ(rum_class_blocks(333), 0) << "the interpreter's refused request gives the idle blocks back";
}

/* The requests that report a refusal by null are counted and refused on purpose like the
 * others, without an exception: a refused reallocation leaves the block as it was. */
TEST(pool, refused_on_purpose_without_throwing)
{
    char *block = static_cast<char *>(mem_malloc_or_null(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "kept", 5);
    mem_refuse_from(3);
    void *first = mem_malloc_or_null(8);
    void *grown = mem_realloc_or_null(block, 64);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(grown, nullptr);
    block = static_cast<char *>(grown);
    EXPECT_EQ(mem_malloc_or_null(8), nullptr);
    EXPECT_EQ(mem_realloc_or_null(block, 128), nullptr);
    EXPECT_EQ(mem_requests_counted(), 4);
    mem_refuse_from(0);
    EXPECT_STREQ(block, "kept");
    mem_free(first);
    mem_free(block);
}
