// Power-product enumerator: a sorted frontier expanded one power product at a time.
#include "exact/points/ppiter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "exact/alloc.h"
#include "exact/poll.h"

int ppvec_divides(const int *a, const int *b, int n)
{
    for (int i = 0; i < n; i++)
        if (a[i] > b[i]) return 0;
    return 1;
}

static int *vec_copy(const int *v, int n)
{
    int *c = (int *)ExactMalloc(sizeof(int) * (n > 0 ? n : 1));
    if (c != nullptr && n > 0) memcpy(c, v, sizeof(int) * n);
    return c;
}

/* Room for want pointers in *arr of *cap slots; 0 when memory runs out. */
static int ensure_room(int ***arr, int *cap, int want)
{
    if (want < *cap) return 1;
    int bigger = 2 * want;
    int **grown = (int **)ExactRealloc(*arr, sizeof(int *) * bigger);
    if (grown == nullptr) return 0;
    *arr = grown;
    *cap = bigger;
    return 1;
}

ppiter *ppiter_new(int n, pp_order_fn cmp, void *ctx)
{
    ppiter *it = (ppiter *)ExactCalloc(1, sizeof(ppiter));
    if (it == nullptr) return nullptr;
    it->first = 1;
    it->n = n;
    it->cmp = cmp;
    it->ctx = ctx;
    it->capacity = 8;
    it->excluded_cap = 8;
    it->frontier = (int **)ExactMalloc(sizeof(int *) * it->capacity);
    it->excluded = (int **)ExactMalloc(sizeof(int *) * it->excluded_cap);
    int *one = (int *)ExactCalloc(n > 0 ? n : 1, sizeof(int));
    if (it->frontier == nullptr || it->excluded == nullptr || one == nullptr) {
        ExactFree(one);
        ppiter_free(it);
        return nullptr;
    }
    it->frontier[0] = one;
    it->count = 1;
    return it;
}

void ppiter_free(ppiter *it)
{
    if (it == nullptr) return;
    for (int i = 0; i < it->count; i++) ExactFree(it->frontier[i]);
    for (int i = 0; i < it->nexcluded; i++) ExactFree(it->excluded[i]);
    ExactFree(it->frontier);
    ExactFree(it->excluded);
    ExactFree(it);
}

void ppiter_avoid_last(ppiter *it)
{
    if (!it->first && it->count > 0) it->avoid = 1;
}

/* Drops frontier[0] (freed unless kept elsewhere by the caller). */
static void frontier_shift(ppiter *it)
{
    memmove(it->frontier, it->frontier + 1, sizeof(int *) * (it->count - 1));
    it->count--;
}

/* 1 when an excluded power product or a frontier element other than the first
 * divides v: v is a multiple of something left out, or entered already. */
static int is_covered(const ppiter *it, const int *v)
{
    for (int i = 0; i < it->nexcluded; i++)
        if (ppvec_divides(it->excluded[i], v, it->n)) return 1;
    for (int i = 1; i < it->count; i++)
        if (ppvec_divides(it->frontier[i], v, it->n)) return 1;
    return 0;
}

/* Frees the first k candidate vectors and their array (unless it is the local one). */
static void free_candidates(int **cands, int k, int **local)
{
    for (int i = 0; i < k; i++) ExactFree(cands[i]);
    if (cands != local) ExactFree(cands);
}

/* Replaces frontier[0] by its admissible multiples by one variable, merged in order.
 * 0 when memory runs out, -1 when ExactPoll asks to stop (thousands of variables make
 * each candidate's test a pass over the whole frontier): in both cases the enumerator
 * is left as it was. */
static int ppiter_expand(ppiter *it)
{
    const int n = it->n;
    int *f = it->frontier[0];
    int *cand[64];
    int **cands = n <= 64 ? cand : (int **)ExactMalloc(sizeof(int *) * n);
    int k = 0, ok = cands != nullptr;
    for (int v = 0; ok && v < n; v++) {
        if (ExactPoll()) {
            free_candidates(cands, k, cand);
            return -1;
        }
        f[v]++;
        if (!is_covered(it, f)) {
            cands[k] = vec_copy(f, n);
            ok = cands[k++] != nullptr;
        }
        f[v]--;
    }
    ok = ok && ensure_room(&it->frontier, &it->capacity, it->count + k);
    if (!ok) {
        if (cands != nullptr) free_candidates(cands, k, cand);
        return 0;
    }
    void *ctx = it->ctx;
    pp_order_fn cmp = it->cmp;
    std::sort(cands, cands + k, [cmp, ctx](const int *a, const int *b) { return cmp(a, b, ctx) < 0; });
    /* Merge from the back into slots 1 .. count+k-1; an old element wins a tie. */
    int old = it->count - 1, dst = it->count + k - 1, c = k - 1;
    while (c >= 0) {
        if (old >= 1 && cmp(cands[c], it->frontier[old], ctx) <= 0) it->frontier[dst--] = it->frontier[old--];
        else it->frontier[dst--] = cands[c--];
    }
    it->count += k;
    if (cands != cand) ExactFree(cands);
    ExactFree(f);
    frontier_shift(it);
    return 1;
}

int *ppiter_next(ppiter *it)
{
    it->no_memory = 0;
    if (it->count == 0) return nullptr;
    if (!it->first) {
        if (it->avoid) {
            if (!ensure_room(&it->excluded, &it->excluded_cap, it->nexcluded + 1)) {
                it->no_memory = 1;
                return nullptr;
            }
            it->avoid = 0;
            it->excluded[it->nexcluded++] = it->frontier[0];
            frontier_shift(it);
        } else {
            int expanded = ppiter_expand(it);
            if (expanded == 0) it->no_memory = 1;
            if (expanded <= 0) return nullptr;
        }
        if (it->count == 0) return nullptr;
    }
    /* frontier[0] is now the next one to hand out; should its copy be refused, the next
       call hands it out again, as before the first call (nothing to leave out yet). */
    it->first = 1;
    int *copy = vec_copy(it->frontier[0], it->n);
    if (copy == nullptr) {
        it->no_memory = 1;
        return nullptr;
    }
    it->first = 0;
    return copy;
}
