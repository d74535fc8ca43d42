// Test support: a maker run with each of its requests refused in turn.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "interp/base/pool.h"
#include "tests/interp/base/live_bytes.h"

/* Runs make() with its k-th request refused, for k = 1, 2, ... until a run meets no
 * refusal, and checks that every refused run kept no byte.  make() answers null only when
 * refused.  Returns what the last run made; *refused is the count of runs refused. */
template <class Make> auto made_after_refusals(Make make, long *refused) -> decltype(make())
{
    for (long k = 1;; k++) {
        long before = live_bytes();
        mem_refuse_from(k);
        decltype(make()) made = nullptr;
        try {
            made = make();
        } catch (const std::bad_alloc &) {
        }
        mem_refuse_from(0);
        mem_reserve_take();
        if (made) {
            *refused = k - 1;
            return made;
        }
        EXPECT_EQ(live_bytes(), before) << "refused at " << k;
    }
}
