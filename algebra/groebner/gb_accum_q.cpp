// The fraction-free reduction over Q: the integer accumulator with pending factors, the
// S-vector of a pair from the rules' tails, and the reduction loop.
#include "algebra/groebner/gb_accum_internal.h"

#include <algorithm>
#include <new>
#include <vector>

/* --- fraction-free reduction over Q ----------------------------------------------------------
 * Rational arithmetic takes gcds in every sum and product.  Over Q the element under
 * reduction is held instead as scale * P, a rational scalar times a polynomial P with
 * integer coefficients, and each rule as an integer multiple of itself, so that a step
 * costs integer products and sums only.  A term leaves the reduction (set aside, or in the
 * rest when the reduction stops early) as its canonical rational scale * a: the values,
 * and so everything the record shows, are those of the rational steps.
 *
 * Memory refused anywhere here is refused to a computation that is abandoned: every
 * function frees what it holds alone before the refusal passes on, and a conversion
 * between the two kinds of coefficient changes a term whole or not at all, so that each
 * term is freed as the kind it holds. */

/* Integer coefficients: the word points to a GNU MP integer, as in the ring Z. */
struct coeffs_zint {
    static constexpr bool polled = true;
    static void add(coeff *c, coeff a, coeff b, ring *) { mpz_add((mpz_ptr)*c, (mpz_srcptr)a, (mpz_srcptr)b); }
    static int  is_zero(coeff c, ring *) { return mpz_sgn((mpz_srcptr)c) == 0; }
};

/* R with the coefficient operations of Z, through which the integer terms are combined
 * and freed: a copy living for one reduction, never registered nor released. */
ring gb_integer_view(const ring *R)
{
    ring view = *R;
    view.ops = bigint_ops;
    view.char_code = CHAR_Z;
    return view;
}

/* The rationals of R, whose merges look at the poll (see gb_merge). */
struct coeffs_q : coeffs_ring {
    static constexpr bool polled = true;
};

/* l := the lcm of the denominators, g := the gcd of the numerators of the rational
 * coefficients of t (may be null) and p: their vector is g / l times an integer vector
 * without content. */
bool gb_q_content(const term *t, const mvec *v, mpz_ptr l, mpz_ptr g)
{
    mpz_set_ui(l, 1);
    mpz_set_ui(g, 0);
    auto take = [&](coeff c) {
        mpq_srcptr q = (mpq_srcptr)c;
        if (mpz_cmp_ui(mpq_denref(q), 1) != 0) mpz_lcm(l, l, mpq_denref(q));
        if (mpz_cmp_ui(g, 1) != 0) mpz_gcd(g, g, mpq_numref(q));
    };
    if (t) take(t->c);
    for (int c = 0; v && c < v->ncomps; c++)
        for (const poly *p = v->comps[c]; p; p = p->next) {
            if (gb_q_stopped()) return false;
            take(p->c);
        }
    if (mpz_sgn(g) == 0) mpz_set_ui(g, 1);
    return true;
}

/* The integer (c / g) * l of a coefficient c of a vector whose content is g / l. */
mpz_ptr gb_q_to_integer(coeff c, mpz_srcptr l, mpz_srcptr g)
{
    mpq_srcptr q = (mpq_srcptr)c;
    mpz_ptr z = bigint_new();
    mpz_t m;
    mpz_init(m);   /* takes no memory until it is set */
    on_refusal drop([&] {
        bigint_free(z);
        mpz_clear(m);
    });
    mpz_divexact(z, mpq_numref(q), g);
    if (mpz_cmp(l, mpq_denref(q)) != 0) {
        mpz_divexact(m, l, mpq_denref(q));
        mpz_mul(z, z, m);
    }
    mpz_clear(m);
    return z;
}

/* The canonical rational scale * a (gcd(a / d, den / d) = 1 for d = gcd(a, den)). */
static coeff gb_q_from_integer(mpq_srcptr scale, mpz_srcptr a)
{
    mpq_ptr q = bigrat_new();
    on_refusal drop([&] { bigrat_free(q); });
    mpz_ptr num = mpq_numref(q), den = mpq_denref(q);
    mpz_gcd(den, a, mpq_denref(scale));
    mpz_divexact(num, a, den);
    mpz_mul(num, num, mpq_numref(scale));
    mpz_divexact(den, mpq_denref(scale), den);
    return (coeff)q;
}

poly *gb_q_poly_integers(const poly *p, mpz_srcptr l, mpz_srcptr g, ring *Z)
{
    term head, *tail = &head;
    head.next = nullptr;
    on_refusal drop([&] { poly_free(head.next, Z); });   /* each new term ends the chain */
    for (; p; p = p->next) {
        if (gb_q_stopped()) {
            poly_free(head.next, Z);
            return nullptr;
        }
        tail = tail->next = term_of_copy((coeff)gb_q_to_integer(p->c, l, g), p->pp, Z);
    }
    return head.next;
}

/* The integer coefficient of t made the rational scale * a; refused, t stays as it was. */
static void gb_q_term_to_rational(term *t, mpq_srcptr scale)
{
    coeff q = gb_q_from_integer(scale, (mpz_srcptr)t->c);
    bigint_free((mpz_ptr)t->c);
    t->c = q;
}

poly *gb_q_poly_to_rationals(poly *p, mpq_srcptr scale, ring *R, ring *Z)
{
    term *done = nullptr, *t = p;   /* the last term made rational, the first not yet */
    auto give_up = [&] {
        if (done) {
            done->next = nullptr;
            poly_free(p, R);
        }
        poly_free(t, Z);
    };
    on_refusal drop(give_up);
    for (; t; done = t, t = t->next) {
        if (gb_q_stopped()) {
            give_up();
            return nullptr;
        }
        gb_q_term_to_rational(t, scale);
    }
    return p;
}

/* The rule lt + tail as the integer vector of no content: lead its leading coefficient,
 * the packed coefficients the tail's.  Null when Ctrl-C stopped it. */
ev_flat *gb_flat_make_q(const term *lt, const mvec *tail)
{
    mpz_t l, g;
    mpz_inits(l, g, nullptr);
    ev_flat *f = nullptr;
    long k = 0;
    auto give_up = [&] {   /* the coefficients from k on are still the tail's, borrowed */
        while (k-- > 0) bigint_free((mpz_ptr)f->coeffs[k]);
        gb_flat_free(f);   /* no lead yet: the coefficients are left to the lines above */
        f = nullptr;
    };
    on_refusal drop([&] {
        if (f) give_up();
        mpz_clears(l, g, nullptr);
    });
    if (gb_q_content(lt, tail, l, g)) {
        f = gb_flat_make(tail);
        for (; k < f->count && !gb_q_stopped(); k++) f->coeffs[k] = (coeff)gb_q_to_integer(f->coeffs[k], l, g);
        if (k == f->count) f->lead = gb_q_to_integer(lt->c, l, g);
        else give_up();
    }
    mpz_clears(l, g, nullptr);
    return f;
}

/* The integer sum P of a reduction over Q, in buckets as gb_accum, each with a pending
 * factor: bucket i stands for factor[i] times its terms.  A step multiplies the whole of
 * P by the rule's cofactor b'; multiplying every term at every step costs the length of P
 * times its growing size each time, so the factor of every bucket takes it instead (a
 * product of small numbers against a few buckets), and a term pays it once, in one
 * product, when its bucket is merged, its head is taken or the content is sought. */
struct gb_q_product;
struct gb_q_accum {
    gb_accum sum;
    mpz_t    factor[GB_ACCUM_LEVELS];
    bool     pending[GB_ACCUM_LEVELS];   /* factor[i] is not 1 */
    ring    *Z;
    poly *(*merge_product)(poly *p, mpz_srcptr factor, const gb_q_product &q, ring *Z);
};

static poly *(*gb_q_merge_product_for(const ring *R))(poly *, mpz_srcptr, const gb_q_product &, ring *);

static void gb_q_accum_init(gb_q_accum *a, ring *Z, const ring *R)
{
    gb_accum_init(&a->sum, Z);
    a->sum.merge = gb_merge_for<coeffs_zint>(R);
    a->merge_product = gb_q_merge_product_for(R);
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        mpz_init(a->factor[i]);
        a->pending[i] = false;
    }
    a->Z = Z;
}

static void gb_q_accum_clear(gb_q_accum *a)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) mpz_clear(a->factor[i]);
}

gb_q_accum *gb_q_accum_new(ring *Z, const ring *R)
{
    gb_q_accum *a = new gb_q_accum;
    gb_q_accum_init(a, Z, R);
    return a;
}

/* Frees the terms bucket by bucket: a sum would combine them, and that may be refused. */
void gb_q_accum_free(gb_q_accum *a)
{
    if (!a) return;
    gb_accum_discard(&a->sum, a->Z);
    gb_q_accum_clear(a);
    delete a;
}

/* Bucket i with its factor applied to its terms. */
static void gb_q_accum_settle(gb_q_accum *a, int i)
{
    if (!a->pending[i]) return;
    for (term *t = a->sum.bucket[i]; t && !gb_q_stopped(); t = t->next)
        mpz_mul((mpz_ptr)t->c, (mpz_srcptr)t->c, a->factor[i]);
    a->pending[i] = false;
}

static void gb_q_accum_settle_all(gb_q_accum *a)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) gb_q_accum_settle(a, i);
}

/* P := s * P. */
void gb_q_accum_scale(gb_q_accum *a, mpz_srcptr s)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        if (!a->sum.bucket[i]) continue;
        if (a->pending[i]) mpz_mul(a->factor[i], a->factor[i], s);
        else mpz_set(a->factor[i], s);
        a->pending[i] = true;
    }
}

/* Over Q a bucket's terms pay its pending factor whenever something is merged into it,
 * and terms that cancel each other go on paying while they sit in different buckets: a
 * reduction to zero cancels nearly all it meets.  So the first bucket is made large
 * (4096 terms, 64 times more each level after), and a product usually meets at once the
 * terms it cancels: the reductions of cyclic-6 cost a quarter less than with the buckets
 * of Z/(p). */
static long gb_q_accum_capacity(int level)
{
    int shift = 12 + 6 * level;
    return shift < 62 ? 1L << shift : 1L << 62;
}

/* The level a sum of length terms goes to. */
static int gb_q_accum_level(long length)
{
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_q_accum_capacity(i)) i++;
    return i;
}

/* After bucket i has grown: a bucket over its capacity moves up into the next. */
static void gb_q_accum_carry(gb_q_accum *a, int i)
{
    gb_accum &sum = a->sum;
    while (sum.length[i] > gb_q_accum_capacity(i) && i < GB_ACCUM_LEVELS - 1) {
        gb_q_accum_settle(a, i + 1);   /* before bucket i leaves its place */
        poly *p = sum.bucket[i];
        long length = sum.length[i];
        sum.bucket[i] = nullptr;
        sum.length[i] = 0;
        a->pending[i] = false;
        i++;
        sum.bucket[i] = sum.merge(hand_over(sum.bucket[i]), p, a->Z);   /* takes both, also refused */
        sum.length[i] += length;
    }
}

/* P := P + p (taken; its terms carry no factor). */
void gb_q_accum_add(gb_q_accum *a, poly *p, long length)
{
    if (!p) return;
    gb_accum &sum = a->sum;
    int i = gb_q_accum_level(length);
    try {
        gb_q_accum_settle(a, i);
    } catch (const std::bad_alloc &) {   /* p was to be taken */
        poly_free(p, a->Z);
        throw;
    }
    sum.bucket[i] = sum.merge(hand_over(sum.bucket[i]), p, a->Z);   /* takes both, also refused */
    sum.length[i] += length;
    gb_q_accum_carry(a, i);
}

/* A product m * x * (component c of a rule's packed integer tail), read term by term. */
struct gb_q_product {
    const ev_flat *f;
    int            c;
    const int     *m;
    mpz_srcptr     x;
};

/* factor * p + the product (factor null: 1), merged as gb_merge merges, but a term of the
 * product is made only where p has no term of its power product: where it has one, the
 * product's coefficient is added into that term's (one multiply-add, no new number), and
 * most terms of a reduction meet their equal and cancel.  The factor is applied on the same
 * walk. */
template <class Cmp>
static poly *gb_q_merge_product(poly *p, mpz_srcptr factor, const gb_q_product &q, ring *Z)
{
    const ev_flat *f = q.f;
    int n = q.m[-1], w = f->width;
    term head, *tail = &head;
    head.next = nullptr;
    /* refused memory, the sum goes: the terms merged and made so far, then p's rest (p
       too when the first block below is refused) */
    on_refusal drop([&] {
        tail->next = p;
        poly_free(head.next, Z);
    });
    std::vector<int> block(n + 2);
    block[0] = n;
    int *pp = block.data() + 1;
    long k = f->bounds[q.c], to = f->bounds[q.c + 1];
    const int *src = f->exps + k * w;
    bool ready = false;   /* pp holds the product's term k */
    while (k < to && !gb_q_stopped()) {
        if (!ready) {
            for (int i = 0; i <= n; i++) pp[i] = src[i] + q.m[i];
            ready = true;
        }
        int order = p ? Cmp::cmp(p->pp, pp, Z) : 2;
        if (order != 2 && factor) mpz_mul((mpz_ptr)p->c, (mpz_srcptr)p->c, factor);
        if (order == 1) {
            tail = tail->next = p;
            p = p->next;
            continue;
        }
        mpz_srcptr c = (mpz_srcptr)f->coeffs[k];
        if (order == 0) {
            term *next = p->next;
            mpz_addmul((mpz_ptr)p->c, c, q.x);
            if (mpz_sgn((mpz_srcptr)p->c) == 0) term_free(p, Z);
            else tail = tail->next = p;
            p = next;
        } else {
            mpz_ptr z = bigint_new();
            try {   /* a handler, not a guard: terms are made by the million here */
                mpz_mul(z, c, q.x);
            } catch (const std::bad_alloc &) {
                bigint_free(z);
                throw;
            }
            tail = tail->next = term_made((coeff)z, [&] {   /* z goes too when refused */
                int *copy = (int *)rum_malloc((size_t)(n + 2) * sizeof(int));
                std::copy(block.begin(), block.end(), copy);
                return copy + 1;
            }, Z);
        }
        k++;
        src += w;
        ready = false;
    }
    tail->next = p;
    if (factor)
        for (term *t = p; t && !gb_q_stopped(); t = t->next) mpz_mul((mpz_ptr)t->c, (mpz_srcptr)t->c, factor);
    return head.next;
}

static poly *(*gb_q_merge_product_for(const ring *R))(poly *, mpz_srcptr, const gb_q_product &, ring *)
{
    if (R->term_cmp == term_cmp_degrevlex) return gb_q_merge_product<cmp_degrevlex>;
    if (R->term_cmp == term_cmp_lex) return gb_q_merge_product<cmp_lex>;
    if (R->term_cmp == term_cmp_deglex) return gb_q_merge_product<cmp_deglex>;
    return gb_q_merge_product<cmp_ring>;
}

/* P := P + the product (of length terms), through the merge of its level. */
static void gb_q_accum_add_product(gb_q_accum *a, const gb_q_product &q, long length)
{
    gb_accum &sum = a->sum;
    int i = gb_q_accum_level(length);
    sum.bucket[i] = a->merge_product(hand_over(sum.bucket[i]), a->pending[i] ? a->factor[i] : nullptr, q, a->Z);
    a->pending[i] = false;
    sum.length[i] += length;
    gb_q_accum_carry(a, i);
}

/* The leading term of P, detached, its factor applied; null when P is zero, or when Ctrl-C
 * stopped a long run of cancelling heads. */
static term *gb_q_accum_pop_lead(gb_q_accum *a)
{
    gb_accum &sum = a->sum;
    ring *Z = a->Z;
    while (!gb_q_stopped()) {
        int best = -1;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++)
            if (sum.bucket[i] && (best < 0 || Z->term_cmp(sum.bucket[i]->pp, sum.bucket[best]->pp, Z) == 1)) best = i;
        if (best < 0) return nullptr;
        term *lead = sum.bucket[best];
        sum.bucket[best] = lead->next;
        sum.length[best]--;
        lead->next = nullptr;
        if (a->pending[best]) mpz_mul((mpz_ptr)lead->c, (mpz_srcptr)lead->c, a->factor[best]);
        if (!sum.bucket[best]) a->pending[best] = false;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            term *h = sum.bucket[i];
            if (!h || Z->term_cmp(h->pp, lead->pp, Z) != 0) continue;
            if (a->pending[i]) mpz_addmul((mpz_ptr)lead->c, (mpz_srcptr)h->c, a->factor[i]);
            else mpz_add((mpz_ptr)lead->c, (mpz_srcptr)lead->c, (mpz_srcptr)h->c);
            sum.bucket[i] = h->next;
            sum.length[i]--;
            if (!sum.bucket[i]) a->pending[i] = false;
            term_free(h, Z);
        }
        if (mpz_sgn((mpz_srcptr)lead->c) != 0) return lead;
        term_free(lead, Z);
    }
    return nullptr;
}

poly *gb_q_accum_take(gb_q_accum *a)
{
    gb_q_accum_settle_all(a);
    return gb_accum_take(&a->sum, a->Z);
}

/* The scaling steps pile the leading coefficients of the rules into P and the denominator
 * of the scale, though much of that product divides every coefficient of P: taken out
 * whenever the denominator's size has grown fourfold, d = gcd(den, P's coefficients) moves
 * back into the scale (scale * d stays canonical, d dividing den), and P stays about the
 * size of its true coefficients.  The pending factors are left pending: with g =
 * gcd(d, factor) and r = d / g (prime to factor / g), a term c of the bucket stands for a
 * multiple of d exactly when r divides c, so a first pass shrinks the candidate by the
 * remainders of the stored terms, and a second divides the factor by g and the terms by r,
 * exactly. */
void gb_q_accums_take_content(gb_q_accum *const *sums, size_t count, mpq_ptr scale, mpz_ptr d)
{
    /* The candidate: den's gcd with the true coefficient of the smallest term. */
    term *smallest = nullptr;
    const gb_q_accum *in = nullptr;
    int at = -1;
    size_t least = 0;
    for (size_t s = 0; s < count; s++) {
        const gb_q_accum *q = sums[s];
        for (int i = 0; i < GB_ACCUM_LEVELS; i++)
            for (term *t = q->sum.bucket[i]; t; t = t->next) {
                if (gb_q_stopped()) return;
                size_t size = mpz_size((mpz_srcptr)t->c) + (q->pending[i] ? mpz_size(q->factor[i]) : 0);
                if (!smallest || size < least) {
                    smallest = t;
                    in = q;
                    at = i;
                    least = size;
                }
            }
    }
    if (!smallest) return;
    mpz_t g, r, rem;
    mpz_inits(g, r, rem, nullptr);
    on_refusal clear([&] { mpz_clears(g, r, rem, nullptr); });   /* the sums are given up then */
    if (in->pending[at]) mpz_mul(g, (mpz_srcptr)smallest->c, in->factor[at]);
    else mpz_set(g, (mpz_srcptr)smallest->c);
    mpz_gcd(d, mpq_denref(scale), g);
    auto split = [&](const gb_q_accum *q, int i) {   /* g := gcd(d, factor), r := d / g */
        if (q->pending[i]) mpz_gcd(g, d, q->factor[i]);
        else mpz_set_ui(g, 1);
        mpz_divexact(r, d, g);
    };
    for (size_t s = 0; s < count; s++) {
        const gb_q_accum *q = sums[s];
        for (int i = 0; i < GB_ACCUM_LEVELS && mpz_cmp_ui(d, 1) != 0; i++) {
            if (!q->sum.bucket[i]) continue;
            split(q, i);
            for (term *t = q->sum.bucket[i]; t && mpz_cmp_ui(r, 1) != 0; t = t->next) {
                if (gb_q_stopped()) break;
                if (mpz_divisible_p((mpz_srcptr)t->c, r)) continue;
                mpz_tdiv_r(rem, (mpz_srcptr)t->c, r);
                mpz_gcd(r, r, rem);
                mpz_mul(d, g, r);
            }
        }
    }
    if (mpz_cmp_ui(d, 1) != 0 && !gb_failed()) {
        for (size_t s = 0; s < count; s++) {
            gb_q_accum *q = sums[s];
            for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
                if (!q->sum.bucket[i]) continue;
                split(q, i);
                if (q->pending[i]) {
                    mpz_divexact(q->factor[i], q->factor[i], g);
                    if (mpz_cmp_ui(q->factor[i], 1) == 0) q->pending[i] = false;
                }
                if (mpz_cmp_ui(r, 1) != 0)
                    for (term *t = q->sum.bucket[i]; t && !gb_q_stopped(); t = t->next)
                        mpz_divexact((mpz_ptr)t->c, (mpz_srcptr)t->c, r);
            }
        }
        mpz_divexact(mpq_denref(scale), mpq_denref(scale), d);
    }
    mpz_clears(g, r, rem, nullptr);
}

/* scale := scale / s for an integer s > 0. */
static void gb_q_divide_scale(mpq_ptr scale, mpz_srcptr s, mpz_ptr work)
{
    mpz_gcd(work, mpq_numref(scale), s);
    mpz_divexact(mpq_numref(scale), mpq_numref(scale), work);
    mpz_divexact(work, s, work);
    mpz_mul(mpq_denref(scale), mpq_denref(scale), work);
}

/* The rule's tail made monic, on first use; null when Ctrl-C stopped it (nothing kept).  It
 * is kept with the rule only once it is whole (a refused allocation frees the part made). */
static mpq_ptr *gb_flat_monic(ev_flat *f)
{
    if (f->monic) return f->monic;
    mpq_ptr *monic = (mpq_ptr *)mem_malloc((size_t)(f->count ? f->count : 1) * sizeof(mpq_ptr));
    long k = 0;
    auto give_up = [&] {
        while (k-- > 0) bigrat_free(monic[k]);
        mem_free(monic);
    };
    on_refusal drop(give_up);
    for (; k < f->count; k++) {
        if (gb_q_stopped()) {
            give_up();
            return nullptr;
        }
        monic[k] = bigrat_from_two((mpz_srcptr)f->coeffs[k], f->lead);
    }
    return f->monic = monic;
}

/* The S-vector over Q from the two tails: with the integer forms La * lt + Ta and
 * Lb * lt + Tb of the rules (their leading terms cancel), s = cof_a (Ta / La) - cof_b
 * (Tb / Lb).  A term from one tail alone is a coefficient of that rule made monic, kept
 * with the rule, so its gcd is taken once per rule rather than once per pair; where both
 * tails meet, the difference of two canonical rationals needs only the gcd of their
 * denominators.  The vector is the one the rational products give. */
int gb_svector_q(const gb_pair *p, ring *R, mvec **out)
{
    evector *a = p->a, *b = p->b;
    auto fits = [R](evector *e) {
        if (e->pending || !e->lt) return false;
        if (!e->tail) ev_split(e, R);
        return e->tail && !e->pending;
    };
    if (R->char_code != CHAR_Q || !fits(a) || !fits(b) || !shift_list_equal(a->tail->shifts, b->tail->shifts)) return 0;
    *out = nullptr;
    ev_flat *fa = (ev_flat *)gb_ev_flat(a, R);
    ev_flat *fb = fa ? (ev_flat *)gb_ev_flat(b, R) : nullptr;
    mpq_ptr *ma = fb ? gb_flat_monic(fa) : nullptr;
    mpq_ptr *mb = ma ? gb_flat_monic(fb) : nullptr;
    if (!mb) return 1;   /* Ctrl-C */
    mvec *v = mvec_zero(std::max(fa->ncomps, fb->ncomps));
    poly *A = nullptr, *B = nullptr;   /* the two products of a component */
    on_refusal drop([&] {
        poly_free(A, R);
        poly_free(B, R);
        mvec_free(v, R);
    });
    v->shifts = shift_list_ref(a->tail->shifts);
    for (int c = 0; c < v->ncomps; c++) {
        long length;
        A = B = nullptr;
        if (c < fa->ncomps) {
            long k = fa->bounds[c];
            A = gb_mul_flat(fa, c, p->cof_a, [&](coeff) { return (coeff)bigrat_copy(ma[k++]); }, R, &length);
        }
        if (!gb_failed() && c < fb->ncomps) {
            long k = fb->bounds[c];
            B = gb_mul_flat(fb, c, p->cof_b, [&](coeff) {
                mpq_ptr q = bigrat_copy(mb[k++]);
                mpq_neg(q, q);
                return (coeff)q;
            }, R, &length);
        }
        if (gb_failed()) {   /* TOO_BIG */
            poly_free(A, R);
            poly_free(B, R);
            mvec_free(v, R);
            return 1;
        }
        v->comps[c] = gb_merge<cmp_ring, coeffs_q>(hand_over(A), hand_over(B), R);   /* takes both, also refused */
        if (gb_failed()) {   /* Ctrl-C */
            mvec_free(v, R);
            return 1;
        }
    }
    *out = v;
    return 1;
}

/* The integer sums of the rest of a vector under reduction over Q (see gb_rest). */
struct gb_int_sum {     /* the integer sum of a reduction over Q */
    gb_q_accum a;
    bool  live = false;  /* a's factors are initialised */
    void  init(ring *R, ring *Z)
    {
        gb_q_accum_init(&a, Z, R);
        live = true;
    }
    void  add(poly *p, long length) { gb_q_accum_add(&a, p, length); }
    term *pop() { return gb_q_accum_pop_lead(&a); }
    poly *take() { return gb_q_accum_take(&a); }
    void  clear()
    {
        if (live) gb_q_accum_clear(&a);
        live = false;
    }
    void  discard()
    {
        if (live) gb_accum_discard(&a.sum, a.Z);
        clear();
    }
};

/* 1 when m times every power product of component c of the packed tail keeps its
 * exponents in the int range; else 0 with TOO_BIG pending. */
static bool gb_flat_product_fits(const ev_flat *f, int c, const int *m)
{
    int n = m[-1], sum;
    const int *src = f->exps + f->bounds[c] * f->width;
    for (long k = f->bounds[c]; k < f->bounds[c + 1]; k++, src += f->width)
        for (int i = 0; i <= n; i++)
            if (__builtin_add_overflow(src[i], m[i], &sum)) {
                math_error_set(error_by_name("TOO_BIG"));
                return false;
            }
    return true;
}

/* Adds the product q (component q.c of a rule's tail, not empty, length terms) to that
 * component of the integer rest, as gb_rest_add adds a polynomial. */
static void gb_rest_add_product(gb_rest<gb_int_sum> &rest, const gb_q_product &q, long length)
{
    term *&held = rest.held[q.c];
    if (held) {
        int n = q.m[-1];
        std::vector<int> block(n + 2);
        block[0] = n;
        const int *src = q.f->exps + q.f->bounds[q.c] * q.f->width;
        for (int i = 0; i <= n; i++) block[i + 1] = src[i] + q.m[i];
        if (rest.R->term_cmp(block.data() + 1, held->pp, rest.R) != 2) {
            rest.sums[q.c].add(held, 1);
            held = nullptr;
        }
    }
    gb_q_accum_add_product(&rest.sums[q.c].a, q, length);
    if (!held) rest.stale[q.c] = 1;
}

/* The terms a reduction over Q sets aside after the leading one, kept as integers of the
 * sum's scale until the scale changes otherwise than by the step divisions, or the
 * reduction ends: each made a canonical rational at once costs a gcd with the scale's
 * denominator, as large as the sum's numbers, while together they share most of that as
 * their content.  A term set aside when `at` step cofactors had been noted stands for
 * itself times the cofactors noted after it. */
struct gb_q_aside {
    term *t;     /* integer coefficient */
    int   pos;
    size_t at;
};
struct gb_q_asides {
    std::vector<gb_q_aside> terms;
    std::vector<mpz_ptr>    cofactors;   /* owned: the b' of the steps since the first term */
};

/* The terms a reduction over Q has set aside, made rational, in the order they came: they
 * go to the element when the reduction is done. */
typedef std::vector<std::pair<term *, int>> gb_q_done;   /* owned terms of R, positions */

/* Empties a, its terms (of the integer view Z) freed; a term moved on left null. */
static void gb_q_asides_free(gb_q_asides &a, ring *Z)
{
    for (gb_q_aside &x : a.terms)
        if (x.t) term_free(x.t, Z);
    for (mpz_ptr c : a.cofactors) bigint_free(c);
    a.terms.clear();
    a.cofactors.clear();
}

/* common := scale * content, canonical, for the terms set aside; content := their content,
 * each first multiplied by the cofactors noted after it.  False when Ctrl-C stopped it. */
static bool gb_q_asides_common(gb_q_asides &a, mpq_srcptr scale, mpz_ptr content, mpq_ptr common)
{
    mpz_t times;
    mpz_init_set_ui(times, 1);
    on_refusal drop([&] { mpz_clear(times); });
    size_t k = a.cofactors.size();
    bool done = true;
    for (size_t i = a.terms.size(); i-- > 0;) {
        if (gb_q_stopped()) {
            done = false;
            break;
        }
        while (k > a.terms[i].at) mpz_mul(times, times, a.cofactors[--k]);
        mpz_ptr c = (mpz_ptr)a.terms[i].t->c;
        mpz_mul(c, c, times);
        if (mpz_cmp_ui(content, 1) != 0) mpz_gcd(content, content, c);
    }
    if (done) {
        mpz_gcd(times, content, mpq_denref(scale));
        mpz_divexact(mpq_denref(common), mpq_denref(scale), times);
        mpz_divexact(times, content, times);
        mpz_mul(mpq_numref(common), mpq_numref(scale), times);
    }
    mpz_clear(times);
    return done;
}

/* Room in done for count more terms, so that a push never fails: a term moved is in one
 * list or the other. */
static void gb_q_done_reserve(gb_q_done &done, size_t count)
{
    if (done.capacity() - done.size() < count) done.reserve(std::max(done.size() + count, 2 * done.capacity()));
}

/* Every term set aside in a, as the canonical rational of the current scale, appended to
 * done in the order they came; a is empty after.  False when Ctrl-C stopped it: the terms
 * not yet moved are then freed. */
static bool gb_q_asides_flush(gb_q_asides &a, gb_q_done &done, mpq_srcptr scale, ring *Z)
{
    size_t moved = 0;
    if (!a.terms.empty()) {
        gb_q_done_reserve(done, a.terms.size());
        mpz_t content;
        mpq_t common;
        mpz_init(content);
        mpq_init(common);
        on_refusal drop([&] {   /* the terms moved are done's, the others a's */
            mpz_clear(content);
            mpq_clear(common);
        });
        if (gb_q_asides_common(a, scale, content, common))
            for (; moved < a.terms.size() && !gb_q_stopped(); moved++) {
                gb_q_aside &x = a.terms[moved];
                mpz_divexact((mpz_ptr)x.t->c, (mpz_srcptr)x.t->c, content);
                gb_q_term_to_rational(x.t, common);
                done.push_back({x.t, x.pos});   /* refused, the term stays a's */
                x.t = nullptr;
            }
        mpz_clear(content);
        mpq_clear(common);
    }
    bool complete = moved == a.terms.size();
    gb_q_asides_free(a, Z);
    return complete;
}

/* Frees what a reduction over Q given up (or refused memory) has made: the integer rest
 * and the terms set aside, integer (of Z) or rational (of R).  Asks for no memory. */
static void gb_q_reduction_drop(gb_rest<gb_int_sum> &rest, gb_q_asides &asides, gb_q_done &done, ring *R, ring *Z)
{
    gb_rest_discard(rest);
    gb_q_asides_free(asides, Z);
    for (auto &[t, pos] : done)
        if (t) term_free(t, R);
    done.clear();
}

/* Frees a vector whose components before `rational` are rational (of R), the others
 * integer (of Z): R's frees must not see the integers. */
static void gb_q_vector_free(mvec *v, int rational, ring *R, ring *Z)
{
    for (int c = rational; c < v->ncomps; c++) {
        poly_free(v->comps[c], Z);
        v->comps[c] = nullptr;
    }
    mvec_free(v, R);
}

/* The rest of a finished reduction as the rational vector scale * rest, shaped as v (its
 * component count and shift list), widened as gb_rest_take widens; the sums are released.
 * Null when Ctrl-C stopped it, with every term freed. */
static mvec *gb_q_rest_take(gb_rest<gb_int_sum> &rest, const mvec *v, mpq_srcptr scale, ring *R, ring *Z)
{
    mvec *result = mvec_zero(v->ncomps);
    int c = 0;   /* the components before c are rational */
    on_refusal drop([&] { gb_q_vector_free(result, c, R, Z); });
    result->shifts = shift_list_ref(v->shifts);
    gb_rest_take(rest, result);
    rest.sums.clear();   /* released: nothing is left to drop */
    rest.held.clear();
    rest.stale.clear();
    for (; c < result->ncomps && !gb_failed(); c++)   /* takes each, also refused */
        result->comps[c] = gb_q_poly_to_rationals(hand_over(result->comps[c]), scale, R, Z);
    if (!gb_failed()) return result;
    gb_q_vector_free(result, c, R, Z);
    return nullptr;
}

/* The element takes the result of its finished reduction: the rest, then the terms set
 * aside in the order they came (the first of them the new leading one when nothing was
 * set aside before).  Each term leaves done as e takes it, also when that is refused. */
static void gb_q_reduction_commit(evector *e, mvec *rest, gb_q_done &done, ring *R)
{
    mvec *v = e->value;
    std::swap(v->ncomps, rest->ncomps);
    std::swap(v->comps, rest->comps);
    std::swap(v->shifts, rest->shifts);
    mvec_free(rest, R);   /* the rational components the reduction started from */
    for (auto &[t, pos] : done) ev_set_aside(e, hand_over(t), pos, R);
    done.clear();
}

/* The same over Q, fraction-free.  A step by a rule whose integer form has leading
 * coefficient b, on a head a * m: with d = gcd(a, b), a' = a / d, b' = b / d (b' > 0),
 * P := b' * (P - a * m) - a' * (m / lt) * (integer tail), scale := scale / b'.  A syzygy
 * to follow (syz, or null) is told every step before it is taken.
 *
 * The element stays as it was until the reduction is done: the work is on integer copies
 * of its terms, and the terms set aside wait in `done`.  A step over Q cannot be left
 * halfway the way a step over Z/(p) is: a consistent element needs every term made
 * rational again, which costs as much as the reduction's longest passes (tens of seconds
 * with the coefficients of a Lex basis).  So Ctrl-C, seen by every loop over terms, drops
 * the copies, and a resumed computation starts the reduction again from the same element. */
int gb_reduce_terms_q(module_rec *M, evector *e, const term *head, int pos, gb_reducer_lists &rules,
                      gb_syz_q_follow *syz)
{
    ring *R = M->ring;
    ring Z = gb_integer_view(R);
    mpq_t scale;
    mpz_t l, g, b;
    mpq_init(scale);
    mpz_inits(l, g, b, nullptr);
    gb_rest<gb_int_sum> rest;
    gb_q_asides asides;
    gb_q_done done;
    term *t = nullptr;
    mvec *work = nullptr, *result = nullptr;   /* the integer copies on their way to the rest; the rational rest */
    on_refusal drop([&] {   /* e is as it was, or holds whole what it has taken */
        if (t) term_free(t, &Z);
        if (work) mvec_free(work, &Z);
        if (result) mvec_free(result, R);
        gb_q_reduction_drop(rest, asides, done, R, &Z);
        mpq_clear(scale);
        mpz_clears(l, g, b, nullptr);
    });
    if (gb_q_content(head, e->value, l, g)) {
        mpz_set(mpq_numref(scale), g);
        mpz_set(mpq_denref(scale), l);
        mpq_canonicalize(scale);
        t = term_of_copy((coeff)gb_q_to_integer(head->c, l, g), head->pp, &Z);
        work = mvec_zero(e->value->ncomps);
        for (int c = 0; c < work->ncomps && !gb_failed(); c++)
            work->comps[c] = gb_q_poly_integers(e->value->comps[c], l, g, &Z);
        gb_rest_init(rest, work, R, &Z);
        mvec_free(work, &Z);
        work = nullptr;
    }
    int reduced = 0;
    bool has_lead = e->pending != nullptr;   /* something was set aside before */
    size_t content_bits = 64;
    for (long steps = 1; t; steps++) {
        if (gb_failed()) {   /* Ctrl-C while the terms were copied, or the rest popped */
            term_free(t, &Z);
            t = nullptr;
            break;
        }
        gb_reducer *r = gb_reducers_find(rules, t->pp, pos);
        if (r) {
            const ev_flat *f = gb_rule_tail(r, R);
            if (!f) {   /* Ctrl-C while the rule was packed */
                term_free(t, &Z);
                t = nullptr;
                break;
            }
            gb_rest_fit(rest, f, r->rule);
            if (syz) gb_syz_q_follow_step(syz, r->rule, t, scale);
            mpz_ptr a = (mpz_ptr)t->c;
            mpz_gcd(g, a, f->lead);
            mpz_divexact(a, a, g);
            mpz_divexact(b, f->lead, g);
            if (mpz_sgn(b) < 0) mpz_neg(b, b);   /* the multiplier is -a' * sign(b') */
            else mpz_neg(a, a);
            pp_div_to(t->pp, t->pp, r->rule->lt->pp);
            if (mpz_cmp_ui(b, 1) != 0) {
                for (size_t c = 0; c < rest.sums.size(); c++) {
                    gb_q_accum_scale(&rest.sums[c].a, b);
                    if (rest.held[c]) mpz_mul((mpz_ptr)rest.held[c]->c, (mpz_srcptr)rest.held[c]->c, b);
                }
                gb_q_divide_scale(scale, b, l);
                if (!asides.terms.empty()) {
                    mpz_ptr copy = bigint_copy(b);
                    try {
                        asides.cofactors.push_back(copy);
                    } catch (const std::bad_alloc &) {
                        bigint_free(copy);
                        throw;
                    }
                }
            }
            for (int c = 0; c < f->ncomps && !gb_failed(); c++) {
                if (f->bounds[c] == f->bounds[c + 1]) continue;
                if (!gb_flat_product_fits(f, c, t->pp)) break;
                gb_rest_add_product(rest, {f, c, t->pp, a}, f->bounds[c + 1] - f->bounds[c]);
            }
            term_free(t, &Z);
            t = nullptr;
            if (gb_failed()) break;
            if (mpz_sizeinbase(mpq_denref(scale), 2) > content_bits) {
                if (!gb_q_asides_flush(asides, done, scale, &Z)) break;
                gb_rest_flush(rest);
                std::vector<gb_q_accum *> sums;
                for (gb_int_sum &sum : rest.sums) sums.push_back(&sum.a);
                gb_q_accums_take_content(sums.data(), sums.size(), scale, l);
                content_bits = 4 * mpz_sizeinbase(mpq_denref(scale), 2) + 256;
            }
            reduced = 1;
        } else if (has_lead) {
            asides.terms.push_back({t, pos, asides.cofactors.size()});
        } else {   /* the leading term, read by the pauses: done makes room before t turns rational */
            done.push_back({nullptr, pos});
            gb_q_term_to_rational(t, scale);
            done.back().first = t;
            has_lead = true;
        }
        t = nullptr;
        if ((gb_single_step && has_lead) || gb_poll_interrupt()) break;
        t = gb_rest_pop(rest, &pos);
    }
    if (!gb_failed() && gb_q_asides_flush(asides, done, scale, &Z))
        result = gb_q_rest_take(rest, e->value, scale, R, &Z);
    if (result && syz && !gb_syz_q_follow_finish(syz)) {
        mvec_free(result, R);
        result = nullptr;
    }
    bool committed = result != nullptr;
    if (committed) gb_q_reduction_commit(e, hand_over(result), done, R);
    gb_q_reduction_drop(rest, asides, done, R, &Z);   /* what a reduction given up has left */
    mpq_clear(scale);
    mpz_clears(l, g, b, nullptr);
    return committed ? reduced : -1;
}
