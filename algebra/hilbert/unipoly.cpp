// Dense univariate polynomials with integer coefficients: the arithmetic of series numerators.
#include "algebra/hilbert/unipoly.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "algebra/bignum.h"
#include "interp/values/convert.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"

/* --- blocks ------------------------------------------------------------------------------
 * Numerators are built by thousands of small shifted sums; blocks of the default capacity
 * are kept on a stack of their own (refilled 100 at a time, at most 150 kept), so they
 * rarely reach the general heap.  Other capacities go to the pool by size. */
enum { STACK_SLOTS = 150, STACK_REFILL = 100 };

// Every block on the stack has exactly this capacity, so the value may change only while the stack
// is empty.
static int       default_capacity = 100;
// One element more than STACK_SLOTS, because position 0 is not used.
static unipoly  *block_stack[STACK_SLOTS + 1];
static int       stack_top;   /* positions 1..stack_top hold free blocks */

static size_t block_size(int capacity)
{
    // The + 1 is the slot for t^0: capacity 100 means 101 slots. The cast makes the sum and the
    // product run in size_t.
    return sizeof(unipoly) + sizeof(unipoly_slot) * ((size_t)capacity + 1);
}

static void release_block(unipoly *p, int capacity)
{
    // The block is stored as raw memory. GNU MP integers in it must have been cleared or moved
    // elsewhere by the caller, since the next user overwrites the slots without clearing them.
    if (capacity == default_capacity && stack_top < STACK_SLOTS) {
        block_stack[++stack_top] = p;
        return;
    }
    rum_free(block_size(capacity), p);
}

static unipoly *take_block(int capacity)
{
    if (capacity != default_capacity) return (unipoly *)rum_malloc(block_size(capacity));
    // Refilling happens only on an empty stack, so the 100 new blocks fit into its 150 positions.
    if (stack_top == 0)
        for (int i = 0; i < STACK_REFILL; i++)
            block_stack[++stack_top] = (unipoly *)mem_malloc(block_size(capacity));
    return block_stack[stack_top--];
}

static void drop_stack(void)
{
    while (stack_top > 0) rum_free(block_size(default_capacity), block_stack[stack_top--]);
}

void unipoly_pool_init(int capacity)
{
    // The stack goes first: drop_stack computes the size of each block from default_capacity,
    // which must still be the old value.
    drop_stack();
    default_capacity = std::max(capacity, 1);
}

void unipoly_pool_reset(int capacity)
{
    capacity = std::max(capacity, 1);
    // With an unchanged capacity the stacked blocks remain usable and are kept.
    if (capacity == default_capacity) return;
    drop_stack();
    default_capacity = capacity;
}

int unipoly_default_capacity(void) { return default_capacity; }
int unipoly_pool_blocks(void) { return stack_top; }

/* --- creation, copy and release ----------------------------------------------------------- */

static unipoly *alloc_small(int n)
{
    // Requests below the default are raised to it, which is what lets most blocks come from the
    // stack. A request for 7 with the default 100 gives capacity 100.
    int capacity = std::max(n, default_capacity);
    unipoly *p = take_block(capacity);
    p->capacity = capacity;
    // The bound is 1 even for the zero polynomial, because 0 would mark GNU MP mode.
    p->bound = 1;
    p->degree = 0;
    // A recycled block still holds old data, so all slots are cleared, not just the first n + 1.
    std::memset((void *)p->c, 0, sizeof(unipoly_slot) * ((size_t)capacity + 1));
    return p;
}

unipoly *unipoly_new_small(int n) { return alloc_small(n); }

unipoly *unipoly_new_mpz(int n)
{
    unipoly *p = alloc_small(n);
    // All slots up to the capacity are initialised, not only those up to n, because unipoly_free
    // clears the same range. The bound is set to 0 only afterwards, when the slots really are GNU
    // MP integers.
    for (int i = 0; i <= p->capacity; i++) mpz_init(&p->c[i].big);
    p->bound = 0;
    return p;
}

unipoly *unipoly_new_one(int n)
{
    unipoly *p = alloc_small(n);
    p->c[0].small = 1;
    return p;
}

unipoly *unipoly_copy_cap(const unipoly *p, int n)
{
    // Including the degree ensures that no coefficient is cut off when n is too small.
    int capacity = std::max(std::max(n, p->degree), default_capacity);
    unipoly *q = alloc_small(capacity);
    q->degree = p->degree;
    q->bound = p->bound;
    if (p->bound > 0) {
        // The slots above the degree are already zero from alloc_small.
        for (int i = 0; i <= p->degree; i++) q->c[i].small = p->c[i].small;
        return q;
    }
    // GNU MP mode needs every slot initialised, so those above the degree get a zero of their own.
    for (int i = 0; i <= q->capacity; i++) {
        if (i <= p->degree) mpz_init_set(&q->c[i].big, &p->c[i].big);
        else mpz_init(&q->c[i].big);
    }
    return q;
}

unipoly *unipoly_copy(const unipoly *p) { return unipoly_copy_cap(p, p->capacity); }

void unipoly_free(unipoly *p)
{
    if (!p) return;
    // Clears up to the capacity, not the degree: the slots above the degree are initialised
    // integers too. This must precede the release, which treats the block as raw memory.
    if (p->bound == 0)
        for (int i = 0; i <= p->capacity; i++) mpz_clear(&p->c[i].big);
    release_block(p, p->capacity);
}

unipoly *UnipolyChangeSize(unipoly *p, int n)
{
    if (n <= p->capacity) return p;
    int old = p->capacity;
    // The result is a different block, so the caller's old pointer is dead after a growth; a p
    // that is already large enough comes back unchanged.
    unipoly *q = (unipoly *)mem_malloc(block_size(n));
    std::memcpy((void *)q, (void *)p, block_size(old));   /* GNU MP records move bitwise */
    // The old integers are deliberately not cleared: their limbs now belong to the records copied
    // into q, and clearing them would free them under q.
    release_block(p, old);
    q->capacity = n;
    std::memset((void *)(q->c + old + 1), 0, sizeof(unipoly_slot) * (size_t)(n - old));
    if (q->bound == 0)
        for (int i = old + 1; i <= n; i++) mpz_init(&q->c[i].big);
    return q;
}

/* --- modes ------------------------------------------------------------------------------------ */

int unipoly_is_mpz(const unipoly *p) { return p->bound == 0; }

void unipoly_to_mpz_mode(unipoly *p)
{
    if (p->bound == 0) return;
    for (int i = 0; i <= p->capacity; i++) {
        // Both members of the union share the same bytes, so the small value has to be read out
        // before mpz_init_set_si overwrites it.
        int32_t v = p->c[i].small;
        mpz_init_set_si(&p->c[i].big, v);
    }
    p->bound = 0;
}

int unipoly_max_abs(const unipoly *p)
{
    // Taken in 64 bits, so that the absolute value of the smallest 32-bit integer does not
    // overflow; the result is cut to INT32_MAX.
    int64_t m = 0;
    for (int i = 0; i <= p->degree; i++) m = std::max<int64_t>(m, std::llabs(p->c[i].small));
    return (int)std::min<int64_t>(m, INT32_MAX);
}

void unipoly_check_small(unipoly *p)
{
    if (p->bound == 0) return;
    // Replaces an estimated bound, which may have grown far above the coefficients, by the exact
    // maximum, but at least 1, as 0 would switch the mode.
    int m = unipoly_max_abs(p);
    if (m > UNIPOLY_MAX_BOUND) unipoly_to_mpz_mode(p);
    else p->bound = std::max(m, 1);
}

/* The mode rule: the new bound is computed in 64 bits, so it is never wrong by wrapping;
 * above the limit the exact maximum decides. */
static void apply_bound(unipoly *p, int64_t bound)
{
    // The coefficients must already be stored and fit 32 bits when this runs. If two polynomials
    // of bound 600000000 are added, the estimate 1200000000 is over the limit; should the largest
    // sum really be 5, the bound becomes 5 and p stays in small-integer mode.
    if (bound > UNIPOLY_MAX_BOUND) {
        p->bound = UNIPOLY_MAX_BOUND;
        unipoly_check_small(p);
    } else {
        p->bound = (int)std::max<int64_t>(bound, 1);
    }
}

static void lower_degree(unipoly *p)
{
    // Restores the invariant that the top coefficient is non-zero after terms have cancelled. It
    // stops at degree 0, which is how the zero polynomial is stored.
    if (p->bound > 0) while (p->degree > 0 && p->c[p->degree].small == 0) p->degree--;
    else while (p->degree > 0 && mpz_sgn(&p->c[p->degree].big) == 0) p->degree--;
}

/* --- arithmetic --------------------------------------------------------------------------------- */

unipoly *MultByOneMinusXExp(unipoly *p, int e)
{
    if (e < 0) return p;
    int d = p->degree;
    // Zero times anything is zero; going on would set the degree to e above nothing but zero
    // slots.
    if (unipoly_is_zero(p)) return p;
    if (d + e > p->capacity) {
        std::printf("Err:MultByOneMinusXExp");
        p = UnipolyChangeSize(p, d + e);
    }
    // Only the slots up to d need clearing, as those above are zero already.
    if (e == 0) {   /* 1 - t^0 = 0 */
        if (p->bound > 0) { for (int j = 0; j <= d; j++) p->c[j].small = 0; p->bound = 1; }
        else for (int j = 0; j <= d; j++) mpz_set_ui(&p->c[j].big, 0);
        p->degree = 0;
        return p;
    }
    if (p->bound > 0) {   /* |c_j - c_(j-e)| <= 2B still fits in 32 bits */
        // Running downwards keeps c_(j-e) unchanged until it has been used, so no copy is needed.
        // For (1 + 2t)(1 - t^2), c_3 becomes 0 - 2 and c_2 becomes 0 - 1, giving 1 + 2t - t^2 -
        // 2t^3.
        for (int j = d + e; j >= e; j--) p->c[j].small -= p->c[j - e].small;
        // No lowering is needed: the new top coefficient is -c_d, which is not zero.
        p->degree = d + e;
        apply_bound(p, 2 * (int64_t)p->bound);
        return p;
    }
    for (int j = d + e; j >= e; j--) mpz_sub(&p->c[j].big, &p->c[j].big, &p->c[j - e].big);
    p->degree = d + e;
    return p;
}

/* p := p + sign * t^k * q for k >= 0; q is kept.  Both in one mode on entry. */
static unipoly *combine_shifted(unipoly *p, int k, const unipoly *q, int sign)
{
    // The degree of p is noted before the sum, because it decides whether the two ranges of powers
    // meet.
    int dq = q->degree, dp = p->degree, top = k + dq;
    int overlap = top >= 0 && k <= dp;
    if (top > p->capacity) p = UnipolyChangeSize(p, top);
    if (p->bound > 0) {
        // If t^k q starts above the degree of p, each slot receives a coefficient from one side
        // only, so the larger bound suffices. For bounds 5 and 7 that gives 7; with an overlap it
        // is 12.
        int64_t bound = overlap ? (int64_t)p->bound + q->bound : std::max(p->bound, q->bound);
        for (int i = 0; i <= dq; i++) p->c[k + i].small += sign * q->c[i].small;
        p->degree = std::max(dp, top);
        // Leading terms may have cancelled, and apply_bound may scan up to the degree, so the
        // degree is corrected first.
        lower_degree(p);
        apply_bound(p, bound);
        return p;
    }
    for (int i = 0; i <= dq; i++) {
        if (sign > 0) mpz_add(&p->c[k + i].big, &p->c[k + i].big, &q->c[i].big);
        else mpz_sub(&p->c[k + i].big, &p->c[k + i].big, &q->c[i].big);
    }
    p->degree = std::max(dp, top);
    lower_degree(p);
    return p;
}

static unipoly *add_or_sub_shifted(unipoly *p, int k, unipoly *q, int sign)
{
    if (!unipoly_is_zero(q)) {
        // combine_shifted works in one mode only, so one operand in GNU MP mode takes the other
        // with it. Changing q is harmless, as it is freed below.
        if (p->bound == 0 || q->bound == 0) {
            unipoly_to_mpz_mode(p);
            unipoly_to_mpz_mode(q);
        }
        /* an empty p must not keep a degree below the shift: treat it as degree 0 */
        p = combine_shifted(p, k, q, sign);
    }
    unipoly_free(q);
    return p;
}

unipoly *unipoly_add_shifted(unipoly *p, int k, unipoly *q) { return add_or_sub_shifted(p, k, q, 1); }
unipoly *unipoly_sub_shifted(unipoly *p, int k, unipoly *q) { return add_or_sub_shifted(p, k, q, -1); }

unipoly *unipoly_add_int_at(unipoly *p, int k, int a)
{
    if (k > p->capacity) p = UnipolyChangeSize(p, k);
    // The degree is raised before the addition, so that slot k counts as part of p; lower_degree
    // takes this back when the coefficient ends up zero.
    if (k > p->degree) p->degree = k;
    if (p->bound > 0) {
        // Summed in 64 bits and tested before the coefficient is touched, so the 32-bit addition
        // below cannot overflow.
        int64_t bound = (int64_t)p->bound + std::llabs(a);
        if (bound <= UNIPOLY_MAX_BOUND) {
            p->c[k].small += a;
            p->bound = (int)bound;
            lower_degree(p);
            return p;
        }
        unipoly_to_mpz_mode(p);
    }
    // GNU MP adds and subtracts unsigned numbers here, hence the two cases. The widening to long
    // comes before the negation, so that the smallest int can be negated where long is wider than
    // int.
    if (a >= 0) mpz_add_ui(&p->c[k].big, &p->c[k].big, (unsigned long)a);
    else mpz_sub_ui(&p->c[k].big, &p->c[k].big, (unsigned long)(-(long)a));
    lower_degree(p);
    return p;
}

unipoly *unipoly_mul(unipoly *p, unipoly *q)
{
    int dp = p->degree, dq = q->degree;
    unipoly *r = unipoly_new_small(dp + dq);
    r->degree = dp + dq;
    // A zero product marks that at least one factor is in GNU MP mode; two small bounds are at
    // least 1 each and cannot give 0.
    double x = (p->bound > 0 && q->bound > 0) ? (double)p->bound * (double)q->bound : 0.0;
    // The largest number of products that can meet in one coefficient of the result.
    double terms = (double)std::min(dp, dq) + 1;
    // Bounds the partial sums as well as the results, so the 32-bit loop cannot overflow. Bounds
    // 1000 and 2000 with degrees 3 and 5 give 2000000 * 4 = 8000000, which stays small and becomes
    // the new bound.
    if (x != 0.0 && x * terms < 2147483647.0) {
        for (int i = dq; i >= 0; i--) {
            int32_t qi = q->c[i].small;
            if (qi == 0) continue;
            for (int j = 0; j <= dp; j++) r->c[i + j].small += p->c[j].small * qi;
        }
        lower_degree(r);
        apply_bound(r, (int64_t)(x * terms));
    } else {
        // r is still zero here, so converting it just initialises its slots for the sums.
        unipoly_to_mpz_mode(r);
        unipoly_to_mpz_mode(p);
        unipoly_to_mpz_mode(q);
        for (int i = dq; i >= 0; i--) {
            if (mpz_sgn(&q->c[i].big) == 0) continue;
            for (int j = 0; j <= dp; j++)
                mpz_addmul(&r->c[i + j].big, &p->c[j].big, &q->c[i].big);
        }
        lower_degree(r);
    }
    // Both factors are consumed, so a caller that still needs one has to pass a copy.
    unipoly_free(p);
    unipoly_free(q);
    return r;
}

unipoly **unipoly_one_minus_x_table(int m)
{
    unipoly **table = new unipoly *[m + 1];
    // With capacity m from the start, none of the multiplications below has to grow the block.
    unipoly *work = unipoly_new_one(m);
    for (int i = 0; i < m; i++) {
        table[i] = unipoly_copy(work);
        work = MultByOneMinusXExp(work, 1);
    }
    // The last power is the work polynomial itself, so nothing is left to free; for m = 0 the
    // table is just the polynomial 1.
    table[m] = work;
    return table;
}

void unipoly_one_minus_x_table_free(unipoly **table, int m)
{
    if (!table) return;
    for (int i = 0; i <= m; i++) unipoly_free(table[i]);
    delete[] table;
}

/* The powers (1 - t)^0 .. (1 - t)^100, made once: pure-power numerators come from here. */
enum { POW_TABLE_TOP = 100 };
// Stays null until the first call of unipoly_one_minus_x_pow and is then kept. The entries up to
// (1 - t)^32 are in small-integer mode; from (1 - t)^33, whose largest coefficient 1166803110
// exceeds UNIPOLY_MAX_BOUND, they are in GNU MP mode.
static unipoly **pow_table;

unipoly *unipoly_one_minus_x_pow(int a, int n)
{
    if (!pow_table) pow_table = unipoly_one_minus_x_table(POW_TABLE_TOP);
    // Callers get a copy, because the arithmetic changes its operands in place and would otherwise
    // spoil the table.
    if (a <= POW_TABLE_TOP) return unipoly_copy_cap(pow_table[a], std::max(n, a));
    // Above the table the remaining factors are multiplied one by one: a = 103 starts at (1 -
    // t)^100 and takes three steps. The capacity is at least a, so the block does not grow on the
    // way.
    unipoly *p = unipoly_copy_cap(pow_table[POW_TABLE_TOP], std::max(n, a));
    for (int i = POW_TABLE_TOP; i < a; i++) p = MultByOneMinusXExp(p, 1);
    return p;
}

/* --- coefficients ------------------------------------------------------------------------------- */

void unipoly_coeff_mpz(mpz_ptr out, const unipoly *p, int i)
{
    // Covers both modes, so callers such as unipoly_equal need not know which one p is in.
    if (i < 0 || i > p->degree) mpz_set_ui(out, 0);
    else if (p->bound > 0) mpz_set_si(out, p->c[i].small);
    else mpz_set(out, &p->c[i].big);
}

static int64_t coeff_combination(const unipoly *p, const unipoly *q, int i, int sign)
{
    // GNU MP integers are used whatever the modes, so p and q may differ in mode and the sum
    // itself cannot overflow.
    mpz_t a, b;
    mpz_init(a);
    mpz_init(b);
    unipoly_coeff_mpz(a, p, i);
    unipoly_coeff_mpz(b, q, i);
    if (sign > 0) mpz_add(a, a, b);
    else mpz_sub(a, a, b);
    /* numerator coefficients of real series stay far below 2^63: saturate rather than wrap */
    int64_t v = mpz_fits_slong_p(a) ? (int64_t)mpz_get_si(a) : (mpz_sgn(a) > 0 ? INT64_MAX : INT64_MIN);
    mpz_clear(a);
    mpz_clear(b);
    return v;
}

int64_t unipoly_coeff_diff_at(const unipoly *p, const unipoly *q, int i) { return coeff_combination(p, q, i, -1); }
int64_t unipoly_coeff_sum_at(const unipoly *p, const unipoly *q, int i) { return coeff_combination(p, q, i, 1); }

coeff unipoly_coeff(const unipoly *p, int i, ring *r)
{
    // The range test comes first because slots above the capacity do not exist.
    if (i < 0 || i > p->degree) return coeff_zero(r);
    if (p->bound > 0) return coeff_from_int(p->c[i].small, r);
    return coeff_from_mpz(&p->c[i].big, r);
}

int unipoly_is_zero(const unipoly *p)
{
    // Relies on the degree having been lowered: a degree above 0 means a non-zero top coefficient,
    // so only slot 0 needs a look.
    if (p->degree != 0) return 0;
    return p->bound > 0 ? p->c[0].small == 0 : mpz_sgn(&p->c[0].big) == 0;
}

int unipoly_equal(const unipoly *p, const unipoly *q)
{
    // Comparing degrees first is valid only because leading zeros are not kept. The modes may
    // differ: the same polynomial is equal to itself in either one.
    if (p->degree != q->degree) return 0;
    mpz_t a, b;
    mpz_init(a);
    mpz_init(b);
    int equal = 1;
    for (int i = 0; i <= p->degree && equal; i++) {
        unipoly_coeff_mpz(a, p, i);
        unipoly_coeff_mpz(b, q, i);
        equal = mpz_cmp(a, b) == 0;
    }
    mpz_clear(a);
    mpz_clear(b);
    return equal;
}

/* --- numerator lists ------------------------------------------------------------------------------ */

object *unipoly_to_sppnum(const unipoly *p)
{
    // The list is created with its final length, so the non-zero coefficients are counted in a
    // pass of their own. For 1 - 2t^3 the count is 2 and the value is [[1, [0]], [-2, [3]]]; the
    // zero polynomial gives an empty list.
    int count = 0;
    mpz_t c;
    mpz_init(c);
    for (int i = 0; i <= p->degree; i++) {
        unipoly_coeff_mpz(c, p, i);
        if (mpz_sgn(c) != 0) count++;
    }
    // All three start as null because the clean-up may run before they are made.
    olist *list = nullptr, *exps = nullptr, *pair = nullptr;
    on_refusal drop([&] {   /* the lists made so far, with what they hold */
        olist_free(exps);
        olist_free(pair);
        olist_free(list);
        mpz_clear(c);
    });
    list = olist_new(count);
    int k = 0;
    for (int i = 0; i <= p->degree; i++) {
        unipoly_coeff_mpz(c, p, i);
        if (mpz_sgn(c) == 0) continue;
        exps = olist_new(1);
        olist_put(exps, 1, object_new_int(i));
        pair = olist_new(2);
        olist_put(pair, 1, object_new_bigint(bigint_copy(c)));
        // Each inner list is handed to the one around it as soon as it is complete, so at any time
        // the clean-up frees it through one owner only.
        olist_put(pair, 2, object_new_list(hand_over(exps)));   /* each taken, also when refused */
        olist_put(list, ++k, object_new_list(hand_over(pair)));
    }
    object *value = object_new_list(hand_over(list));   /* takes list, also when refused */
    mpz_clear(c);
    return value;
}

long sppnum_exp(const olist *list, int i, int k)
{
    // The casts assume the shape [coefficient, [exponents]]; a list from outside must have passed
    // validation first.
    const object *pair = olist_get(list, i);
    const olist *exps = (const olist *)((const olist *)olist_get((const olist *)pair->value, 2)->value);
    const object *e = olist_get(exps, k);
    if (e->type == OBJ_INT) return (long)e->value;
    if (e->type == OBJ_BIGINT) return mpz_get_si((mpz_srcptr)e->value);
    std::printf("INTERNAL ERROR: sppnum_exp");
    return 0;
}

void sppnum_coeff(mpz_ptr out, const olist *list, int i)
{
    const object *pair = olist_get(list, i);
    const object *c = olist_get((const olist *)pair->value, 1);
    if (c->type == OBJ_INT) mpz_set_si(out, (long)c->value);
    else if (c->type == OBJ_BIGINT) mpz_set(out, (mpz_srcptr)c->value);
    else mpz_set_ui(out, 0);
}

unipoly *sppnum_to_unipoly(const olist *list)
{
    // An empty list has no largest exponent; this zero is in small-integer mode, while every other
    // result is in GNU MP mode.
    if (list->count == 0) return unipoly_new_small(0);
    long top = 0;
    // The maximum is taken over all pairs, so the list need not be sorted.
    for (int i = 1; i <= list->count; i++) top = std::max(top, sppnum_exp(list, i, 1));
    unipoly *p = unipoly_new_mpz((int)top);
    mpz_t c;
    mpz_init(c);
    for (int i = 1; i <= list->count; i++) {
        long e = sppnum_exp(list, i, 1);
        sppnum_coeff(c, list, i);
        // Adding instead of assigning merges pairs with the same exponent. The pairs [2, [5]], [3,
        // [1]], [-2, [5]] leave c_5 = 0 and c_1 = 3.
        mpz_add(&p->c[e].big, &p->c[e].big, c);
    }
    mpz_clear(c);
    p->degree = (int)top;
    // Needed when the top coefficients cancel or were given as 0: in the example above the degree
    // falls from 5 to 1.
    lower_degree(p);
    return p;
}
