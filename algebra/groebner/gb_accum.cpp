// The reduction accumulator and the full reduction of engine vectors that uses it.
#include "algebra/groebner/gb_accum.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/ordering.h"
#include "algebra/pp.h"
#include "algebra/pp_packed.h"
#include "algebra/ring.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

/* --- kernels ---------------------------------------------------------------------------------
 * The merge and the product by a term of the accumulator, specialised twice: the term
 * comparison inlined for DegRevLex, Lex and DegLex (any other ordering goes through the
 * ring's comparison), and the coefficient arithmetic inlined for Z/(p), whose words are
 * the residues 0..p-1. They compute exactly what poly_add_inplace and poly_mul_term do. */

struct cmp_ring {
    static int cmp(const int *a, const int *b, ring *r) { return r->term_cmp(a, b, r); }
};
struct cmp_degrevlex {
    static int cmp(const int *a, const int *b, ring *)
    {
        if (a[0] != b[0]) return a[0] > b[0] ? 1 : 2;
        for (int i = a[-1]; i >= 2; i--)
            if (a[i] != b[i]) return a[i] < b[i] ? 1 : 2;
        return 0;
    }
};
struct cmp_lex {
    static int cmp(const int *a, const int *b, ring *)
    {
        for (int i = 1, n = a[-1]; i <= n; i++)
            if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
        return 0;
    }
};
struct cmp_deglex {
    static int cmp(const int *a, const int *b, ring *)
    {
        if (a[0] != b[0]) return a[0] > b[0] ? 1 : 2;
        for (int i = 1, n = a[-1]; i < n; i++)
            if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
        return 0;
    }
};
struct coeffs_ring {
    static void add(coeff *c, coeff a, coeff b, ring *r) { r->ops.add(c, a, b, r); }
    static int  is_zero(coeff c, ring *r) { return r->ops.is_zero(c); }
    static coeff mul(coeff a, coeff b, ring *r)
    {
        coeff c;
        r->ops.init(&c);
        r->ops.mul(&c, a, b, r);
        return c;
    }
};
/* Over Z/(p) one factor w stays fixed along a product by a term: with w' = floor(w 2^32 / p)
 * (Shoup), a w mod p is a w - floor(a w' / 2^32) p, corrected once, without a division. */
struct zp_fixed_factor {
    uint64_t w, w_shoup, p;
    zp_fixed_factor(coeff factor, const ring *r)
        : w((uint64_t)factor), w_shoup(0), p(r->char_code >= 2 ? (uint64_t)r->char_code : 0)
    {
        if (p) w_shoup = ((uint64_t)factor << 32) / p;
    }
    coeff times(coeff a) const
    {
        uint64_t q = ((uint64_t)a * w_shoup) >> 32;
        uint64_t t = (uint64_t)a * w - q * p;
        return (coeff)(t >= p ? t - p : t);
    }
};

struct coeffs_zp {
    static void add(coeff *c, coeff a, coeff b, ring *r)
    {
        coeff s = a + b;
        *c = s >= r->char_code ? s - r->char_code : s;
    }
    static int  is_zero(coeff c, ring *) { return c == 0; }
    static coeff mul(coeff a, coeff b, ring *r) { return (coeff)((long long)a * b % r->char_code); }
};

template <class Cmp, class Coeffs>
static poly *gb_merge(poly *p, poly *q, ring *r)
{
    term head, *tail = &head;
    while (p && q) {
        int order = Cmp::cmp(p->pp, q->pp, r);
        if (order == 1) {
            tail = tail->next = p;
            p = p->next;
        } else if (order == 2) {
            tail = tail->next = q;
            q = q->next;
        } else {
            term *p_next = p->next, *q_next = q->next;
            Coeffs::add(&p->c, p->c, q->c, r);
            if (Coeffs::is_zero(p->c, r)) term_free(p, r);
            else tail = tail->next = p;
            term_free(q, r);
            p = p_next;
            q = q_next;
        }
    }
    tail->next = p ? p : q;
    return head.next;
}

/* A rule's tail packed for the products of the reduction: the power products one after
 * another (width = n + 1 words each, degree word first) and the coefficients beside them,
 * component after component (component c holds the entries bounds[c] to bounds[c + 1]).
 * Reading it is a linear scan instead of a walk over scattered terms; it lives as long as
 * the tail is unchanged.  Over Q the packed rule is an integer
 * multiple of the rule instead (see gb_flat_make_q): lead is then its leading coefficient
 * and the coefficients are owned integers; otherwise lead is null and the coefficients are
 * borrowed from the tail's terms. */
struct ev_flat {
    const mvec *source;   /* the tail it was made from */
    const poly *first;    /* and that tail's component 0 then */
    int         ncomps;
    long       *bounds;   /* ncomps + 1 entries */
    long        count;
    int         width;
    mpz_ptr     lead;     /* owned, or null */
    coeff      *coeffs;   /* count words */
    int        *exps;     /* count * width words */
    uint64_t   *packed;   /* owned, or null: over Z/(p) the leading power product, then the
                             tail's, in the packing of gb_packed_layout */
    coeff       lead_inverse;   /* with packed: the inverse of the leading coefficient */
    bool        unpackable;     /* a power product of the rule does not fit the packing */
    mpq_ptr    *monic;    /* owned, or null: over Q the canonical rationals coeffs[k] / lead,
                             the tail of the rule made monic, made for its first S-vector */
};

static ev_flat *gb_flat_make(const mvec *tail)
{
    int ncomps = tail ? tail->ncomps : 0;
    long count = 0;
    int width = 1;
    for (int c = 0; c < ncomps; c++) {
        const poly *p = tail->comps[c];
        count += poly_len(p);
        if (p) width = p->pp[-1] + 1;
    }
    size_t bytes = sizeof(ev_flat) + (size_t)(ncomps + 1) * sizeof(long) + (size_t)count * sizeof(coeff) +
                   (size_t)count * width * sizeof(int);
    ev_flat *f = (ev_flat *)mem_malloc(bytes);
    f->source = tail;
    f->first = ncomps ? tail->comps[0] : nullptr;
    f->ncomps = ncomps;
    f->bounds = (long *)(f + 1);
    f->count = count;
    f->width = width;
    f->lead = nullptr;
    f->packed = nullptr;
    f->unpackable = false;
    f->lead_inverse = 0;
    f->monic = nullptr;
    f->coeffs = (coeff *)(f->bounds + ncomps + 1);
    f->exps = (int *)(f->coeffs + count);
    int *out = f->exps;
    long k = 0;
    f->bounds[0] = 0;
    for (int c = 0; c < ncomps; c++) {
        for (const poly *p = tail->comps[c]; p; p = p->next, k++, out += width) {
            f->coeffs[k] = p->c;
            for (int i = 0; i < width; i++) out[i] = p->pp[i];
        }
        f->bounds[c + 1] = k;
    }
    return f;
}

void gb_flat_free(ev_flat *f)
{
    if (!f) return;
    if (f->lead) {
        bigint_free(f->lead);
        for (long k = 0; k < f->count; k++) bigint_free((mpz_ptr)f->coeffs[k]);
    }
    if (f->monic) {
        for (long k = 0; k < f->count; k++) bigrat_free(f->monic[k]);
        mem_free(f->monic);
    }
    mem_free(f->packed);
    mem_free(f);
}

/* m * (component c of the packed tail), each coefficient x becoming times(x), with its
 * length; null and TOO_BIG when an exponent would leave the int range. */
template <class Times>
static poly *gb_mul_flat(const ev_flat *f, int c, const int *m, Times times, ring *r, long *length)
{
    term head, *tail = &head;
    int n = m[-1];
    long from = f->bounds[c], to = f->bounds[c + 1];
    const int *src = f->exps + from * f->width;
    for (long k = from; k < to; k++, src += f->width) {
        int *block = (int *)rum_malloc((size_t)(n + 2) * sizeof(int));
        block[0] = n;
        int *pp = block + 1;
        bool overflow = false;
        for (int i = 0; i <= n; i++) overflow |= __builtin_add_overflow(src[i], m[i], &pp[i]);
        tail = tail->next = term_new(times(f->coeffs[k]), pp);
        if (overflow) {
            tail->next = nullptr;
            poly_free(head.next, r);
            math_error_set(error_by_name("TOO_BIG"));
            return nullptr;
        }
    }
    tail->next = nullptr;
    *length = to - from;
    return head.next;
}

/* t * (component c of the packed tail). */
template <class Coeffs>
static poly *gb_mul_term(const ev_flat *f, int c, const term *t, ring *r, long *length)
{
    if constexpr (std::is_same_v<Coeffs, coeffs_zp>) {
        zp_fixed_factor factor(t->c, r);
        return gb_mul_flat(f, c, t->pp, [&](coeff x) { return factor.times(x); }, r, length);
    } else {
        return gb_mul_flat(f, c, t->pp, [&](coeff x) { return Coeffs::mul(x, t->c, r); }, r, length);
    }
}

/* The kernels a ring uses, chosen once per reduction. */
struct gb_kernels {
    poly *(*merge)(poly *p, poly *q, ring *r);
    poly *(*mul_term)(const ev_flat *f, int c, const term *t, ring *r, long *length);
};

/* The merge of a ring's terms with the comparison of its ordering inlined. */
template <class Coeffs>
static poly *(*gb_merge_for(const ring *r))(poly *, poly *, ring *)
{
    if (r->term_cmp == term_cmp_degrevlex) return gb_merge<cmp_degrevlex, Coeffs>;
    if (r->term_cmp == term_cmp_lex) return gb_merge<cmp_lex, Coeffs>;
    if (r->term_cmp == term_cmp_deglex) return gb_merge<cmp_deglex, Coeffs>;
    return gb_merge<cmp_ring, Coeffs>;
}

static gb_kernels gb_kernels_for(const ring *r)
{
    if (r->char_code >= 2) return {gb_merge_for<coeffs_zp>(r), gb_mul_term<coeffs_zp>};
    return {gb_merge_for<coeffs_ring>(r), gb_mul_term<coeffs_ring>};
}

/* --- the accumulator ------------------------------------------------------------------------ */

static long gb_accum_capacity(int level) { return 4L << (2 * level); }

void gb_accum_init(gb_accum *a, ring *r)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
    a->merge = gb_kernels_for(r).merge;
}

void gb_accum_add(gb_accum *a, poly *p, long length, ring *r)
{
    if (!p) return;
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_accum_capacity(i)) i++;
    for (;;) {
        a->bucket[i] = a->merge(a->bucket[i], p, r);
        a->length[i] += length;
        if (a->length[i] <= gb_accum_capacity(i) || i == GB_ACCUM_LEVELS - 1) return;
        p = a->bucket[i];
        length = a->length[i];
        a->bucket[i] = nullptr;
        a->length[i] = 0;
        i++;
    }
}

term *gb_accum_pop_lead(gb_accum *a, ring *r)
{
    for (;;) {
        int best = -1;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++)
            if (a->bucket[i] &&
                (best < 0 || r->term_cmp(a->bucket[i]->pp, a->bucket[best]->pp, r) == 1))
                best = i;
        if (best < 0) return nullptr;
        term *lead = a->bucket[best];
        a->bucket[best] = lead->next;
        a->length[best]--;
        lead->next = nullptr;
        /* Each bucket is strictly decreasing: only its head can equal the lead. */
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            term *h = a->bucket[i];
            if (!h || r->term_cmp(h->pp, lead->pp, r) != 0) continue;
            r->ops.add(&lead->c, lead->c, h->c, r);
            a->bucket[i] = h->next;
            a->length[i]--;
            term_free(h, r);
        }
        if (!r->ops.is_zero(lead->c)) return lead;
        term_free(lead, r);
    }
}

poly *gb_accum_take(gb_accum *a, ring *r)
{
    poly *sum = nullptr;
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        if (a->bucket[i]) sum = a->merge(sum, a->bucket[i], r);
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
    return sum;
}

/* --- the reducers ------------------------------------------------------------------------------ */

/* A rule as the reduction reads it: the mask of its leading power product, the power
 * product, and the rule.  Kept in entry order, so the first hit is the rule slot 9 would
 * find. */
struct gb_reducer {
    uint32_t  mask;
    const int *pp;
    evector  *rule;
};

/* The 32 bits shared out among the indeterminates (the first 32 when there are more):
 * indeterminate i owns `per` bits, of which the lowest min(e_i, per) are set.  A divisor's
 * mask is then a subset of the multiple's, so a bit outside rules the rule out. */
static uint32_t gb_pp_mask(const int *pp)
{
    int n = pp[-1] < 32 ? pp[-1] : 32;
    if (n <= 0) return 0;
    int per = 32 / n;
    uint64_t mask = 0;
    for (int i = 1; i <= n; i++) {
        int e = pp[i] < per ? pp[i] : per;
        if (e > 0) mask |= ((uint64_t(1) << e) - 1) << ((i - 1) * per);
    }
    return (uint32_t)mask;
}

/* The reducers of the rules list last collected, one list per position of the leading
 * term: collecting them for every reduction would walk the scattered atoms of the whole
 * list each time.  Valid while the list keeps its stamp (it has only grown at the end:
 * the new atoms follow last) and no leading term of a vector a list may hold has changed
 * (ev_lt_stamp). */
typedef std::vector<std::vector<gb_reducer>> gb_reducer_lists;
struct gb_reducer_cache {
    const vlist   *rules = nullptr;   /* borrowed; compared, never read unless valid */
    unsigned long  stamp = 0;
    unsigned long  lt_stamp = 0;
    int            count = 0;
    vlist_atom    *last = nullptr;    /* the last atom collected */
    gb_reducer_lists items;
};
static gb_reducer_cache gb_reducers;

void gb_reducers_forget(void)
{
    gb_reducers.rules = nullptr;
    gb_reducers.count = 0;
    gb_reducers.last = nullptr;
    for (std::vector<gb_reducer> &list : gb_reducers.items) list.clear();
}

static void gb_reducers_append(gb_reducer_cache &cache, vlist_atom *from)
{
    for (vlist_atom *a = from; a; a = a->next) {
        evector *r = a->value;
        cache.last = a;
        cache.count++;
        if (!r->lt || r->lt_pos < 0) continue;
        if ((size_t)r->lt_pos >= cache.items.size()) cache.items.resize(r->lt_pos + 1);
        cache.items[r->lt_pos].push_back({gb_pp_mask(r->lt->pp), r->lt->pp, r});
    }
}

static gb_reducer_cache &gb_reducers_collect(const module_rec *M)
{
    gb_reducer_cache &cache = gb_reducers;
    const vlist *rules = M->rules;
    bool valid = rules && cache.rules == rules && cache.stamp == rules->stamp &&
                 cache.lt_stamp == ev_lt_stamp && cache.count <= rules->count;
    if (!valid) {
        cache.rules = rules;
        cache.stamp = rules ? rules->stamp : 0;
        cache.lt_stamp = ev_lt_stamp;
        cache.count = 0;
        cache.last = nullptr;
        for (std::vector<gb_reducer> &list : cache.items) list.clear();
        if (rules && rules->count) gb_reducers_append(cache, rules->first);
    } else if (cache.count < rules->count) {
        gb_reducers_append(cache, cache.count ? cache.last->next : rules->first);
    }
    return cache;
}

static gb_reducer *gb_reducers_find(std::vector<gb_reducer> &rules, const int *pp)
{
    uint32_t mask = gb_pp_mask(pp);
    for (gb_reducer &r : rules)
        if ((r.mask & ~mask) == 0 && pp_divides(r.pp, pp)) return &r;
    return nullptr;
}

/* The first rule in entry order at position pos whose leading power product divides pp. */
static gb_reducer *gb_reducers_find(gb_reducer_lists &lists, const int *pp, int pos)
{
    return (size_t)pos < lists.size() ? gb_reducers_find(lists[pos], pp) : nullptr;
}

/* --- the reduction ------------------------------------------------------------------------------ */

int gb_step_multiplier(term *t, const evector *rule, ring *R, int field)
{
    if (!field) {
        coeff rem = coeff_rem_new(t->c, rule->lt->c, R);
        int exact = coeff_is_zero(rem, R);
        coeff_free(&rem, R);
        if (!exact) {
            math_error_set(error_by_name("CANNOT_DIV"));
            return 0;
        }
    }
    pp_div_to(t->pp, t->pp, rule->lt->pp);
    coeff q;
    R->ops.init(&q);
    R->ops.div(&q, t->c, rule->lt->c, R);
    R->ops.neg_in_place(&q, R);
    R->ops.clear(&t->c);
    t->c = q;
    return !gb_failed();
}

int gb_reduce_value(evector *cv, term *t, evector *rule, ring *R)
{
    if (!rule->tail) ev_split(rule, R);
    if (!rule->tail || !gb_step_multiplier(t, rule, R, ring_coeffs_are_field(R))) return 0;
    mvec *product = mvec_mul_term(rule->tail, t, R);
    if (!cv->value) cv->value = mvec_zero(product->ncomps);
    cv->value = mvec_add_take(cv->value, product, R);
    return 1;
}

/* --- fraction-free reduction over Q ----------------------------------------------------------
 * Rational arithmetic takes gcds in every sum and product.  Over Q the element under
 * reduction is held instead as scale * P, a rational scalar times a polynomial P with
 * integer coefficients, and each rule as an integer multiple of itself, so that a step
 * costs integer products and sums only.  A term leaves the reduction (set aside, or in the
 * rest when the reduction stops early) as its canonical rational scale * a: the values,
 * and so everything the record shows, are those of the rational steps. */

/* Integer coefficients: the word points to a GNU MP integer, as in the ring Z. */
struct coeffs_zint {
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

/* l := the lcm of the denominators, g := the gcd of the numerators of the rational
 * coefficients of t (may be null) and p: their vector is g / l times an integer vector
 * without content. */
void gb_q_content(const term *t, const mvec *v, mpz_ptr l, mpz_ptr g)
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
        for (const poly *p = v->comps[c]; p; p = p->next) take(p->c);
    if (mpz_sgn(g) == 0) mpz_set_ui(g, 1);
}

/* The integer (c / g) * l of a coefficient c of a vector whose content is g / l. */
mpz_ptr gb_q_to_integer(coeff c, mpz_srcptr l, mpz_srcptr g)
{
    mpq_srcptr q = (mpq_srcptr)c;
    mpz_ptr z = bigint_new();
    mpz_divexact(z, mpq_numref(q), g);
    if (mpz_cmp(l, mpq_denref(q)) != 0) {
        mpz_t m;
        mpz_init(m);
        mpz_divexact(m, l, mpq_denref(q));
        mpz_mul(z, z, m);
        mpz_clear(m);
    }
    return z;
}

/* The canonical rational scale * a (gcd(a / d, den / d) = 1 for d = gcd(a, den)). */
static coeff gb_q_from_integer(mpq_srcptr scale, mpz_srcptr a)
{
    mpq_ptr q = bigrat_new();
    mpz_ptr num = mpq_numref(q), den = mpq_denref(q);
    mpz_gcd(den, a, mpq_denref(scale));
    mpz_divexact(num, a, den);
    mpz_mul(num, num, mpq_numref(scale));
    mpz_divexact(den, mpq_denref(scale), den);
    return (coeff)q;
}

/* The coefficients of p, rational to integer (content g / l) or back (times scale), in
 * place. */
static void gb_q_poly_to_integers(poly *p, mpz_srcptr l, mpz_srcptr g)
{
    for (; p; p = p->next) {
        mpz_ptr z = gb_q_to_integer(p->c, l, g);
        bigrat_free((mpq_ptr)p->c);
        p->c = (coeff)z;
    }
}

void gb_q_poly_to_rationals(poly *p, mpq_srcptr scale)
{
    for (; p; p = p->next) {
        coeff q = gb_q_from_integer(scale, (mpz_srcptr)p->c);
        bigint_free((mpz_ptr)p->c);
        p->c = q;
    }
}

/* The rule lt + tail as the integer vector of no content: lead its leading coefficient,
 * the packed coefficients the tail's. */
static ev_flat *gb_flat_make_q(const term *lt, const mvec *tail)
{
    mpz_t l, g;
    mpz_inits(l, g, nullptr);
    gb_q_content(lt, tail, l, g);
    ev_flat *f = gb_flat_make(tail);
    f->lead = gb_q_to_integer(lt->c, l, g);
    for (long k = 0; k < f->count; k++) f->coeffs[k] = (coeff)gb_q_to_integer(f->coeffs[k], l, g);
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

void gb_q_accum_free(gb_q_accum *a)
{
    if (!a) return;
    poly_free(gb_accum_take(&a->sum, a->Z), a->Z);
    gb_q_accum_clear(a);
    delete a;
}

/* Bucket i with its factor applied to its terms. */
static void gb_q_accum_settle(gb_q_accum *a, int i)
{
    if (!a->pending[i]) return;
    for (term *t = a->sum.bucket[i]; t; t = t->next) mpz_mul((mpz_ptr)t->c, (mpz_srcptr)t->c, a->factor[i]);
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
        poly *p = sum.bucket[i];
        long length = sum.length[i];
        sum.bucket[i] = nullptr;
        sum.length[i] = 0;
        a->pending[i] = false;
        i++;
        gb_q_accum_settle(a, i);
        sum.bucket[i] = sum.merge(sum.bucket[i], p, a->Z);
        sum.length[i] += length;
    }
}

/* P := P + p (taken; its terms carry no factor). */
void gb_q_accum_add(gb_q_accum *a, poly *p, long length)
{
    if (!p) return;
    gb_accum &sum = a->sum;
    int i = gb_q_accum_level(length);
    gb_q_accum_settle(a, i);
    sum.bucket[i] = sum.merge(sum.bucket[i], p, a->Z);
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
    std::vector<int> block(n + 2);
    block[0] = n;
    int *pp = block.data() + 1;
    term head, *tail = &head;
    long k = f->bounds[q.c], to = f->bounds[q.c + 1];
    const int *src = f->exps + k * w;
    bool ready = false;   /* pp holds the product's term k */
    while (k < to) {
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
            mpz_mul(z, c, q.x);
            int *copy = (int *)rum_malloc((size_t)(n + 2) * sizeof(int));
            std::copy(block.begin(), block.end(), copy);
            tail = tail->next = term_new((coeff)z, copy + 1);
        }
        k++;
        src += w;
        ready = false;
    }
    tail->next = p;
    if (factor)
        for (; p; p = p->next) mpz_mul((mpz_ptr)p->c, (mpz_srcptr)p->c, factor);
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
    sum.bucket[i] = a->merge_product(sum.bucket[i], a->pending[i] ? a->factor[i] : nullptr, q, a->Z);
    a->pending[i] = false;
    sum.length[i] += length;
    gb_q_accum_carry(a, i);
}

/* The leading term of P, detached, its factor applied; null when P is zero. */
static term *gb_q_accum_pop_lead(gb_q_accum *a)
{
    gb_accum &sum = a->sum;
    ring *Z = a->Z;
    for (;;) {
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
                if (mpz_divisible_p((mpz_srcptr)t->c, r)) continue;
                mpz_tdiv_r(rem, (mpz_srcptr)t->c, r);
                mpz_gcd(r, r, rem);
                mpz_mul(d, g, r);
            }
        }
    }
    if (mpz_cmp_ui(d, 1) != 0) {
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
                    for (term *t = q->sum.bucket[i]; t; t = t->next) mpz_divexact((mpz_ptr)t->c, (mpz_srcptr)t->c, r);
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

/* The rule's tail packed, made on its first use and kept with the rule. */
static const ev_flat *gb_ev_flat(evector *rule, ring *R)
{
    if (!rule->tail) ev_split(rule, R);
    const mvec *tail = rule->tail;
    const poly *first = tail && tail->ncomps > 0 ? tail->comps[0] : nullptr;
    if (rule->flat && (rule->flat->source != tail || rule->flat->first != first)) ev_drop_flat(rule);
    if (!rule->flat) rule->flat = R->char_code == CHAR_Q ? gb_flat_make_q(rule->lt, tail) : gb_flat_make(tail);
    return rule->flat;
}

static const ev_flat *gb_rule_tail(gb_reducer *r, ring *R) { return gb_ev_flat(r->rule, R); }

/* The rule's tail made monic, on first use. */
static mpq_ptr *gb_flat_monic(ev_flat *f)
{
    if (!f->monic) {
        f->monic = (mpq_ptr *)mem_malloc((size_t)(f->count ? f->count : 1) * sizeof(mpq_ptr));
        for (long k = 0; k < f->count; k++) f->monic[k] = bigrat_from_two((mpz_srcptr)f->coeffs[k], f->lead);
    }
    return f->monic;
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
    ev_flat *fa = (ev_flat *)gb_ev_flat(a, R), *fb = (ev_flat *)gb_ev_flat(b, R);
    mpq_ptr *ma = gb_flat_monic(fa), *mb = gb_flat_monic(fb);
    mvec *v = mvec_zero(std::max(fa->ncomps, fb->ncomps));
    v->shifts = shift_list_ref(a->tail->shifts);
    for (int c = 0; c < v->ncomps; c++) {
        long length;
        poly *A = nullptr, *B = nullptr;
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
        v->comps[c] = gb_merge<cmp_ring, coeffs_ring>(A, B, R);
    }
    *out = v;
    return 1;
}

/* After a step or a set-aside: 1 when the reduction stops here (a single step has set a
 * term aside, or Ctrl-C).  The poll is one load, and a step over Q with a syzygy to follow
 * can take a good part of a second, so every step looks. */
static bool gb_reduce_pauses(const evector *e, long)
{
    if (gb_single_step && e->pending) return true;
    return gb_poll_interrupt();
}

/* --- the rest of a vector under reduction -----------------------------------------------------
 * One sum per component, and each component's leading term held apart (detached, equal
 * terms combined, non-zero), so that the vector's leading term under the module order is
 * found by comparing one term per component.  A product added to a component whose held
 * term it reaches (its head is not smaller) takes that term back first.  With one
 * component this is the sum itself: the held term is the one just popped. */

struct gb_plain_sum {   /* Z/(p), Z and the machine families */
    gb_accum a;
    ring    *r;
    void  init(ring *R, ring *) { r = R, gb_accum_init(&a, R); }
    void  add(poly *p, long length) { gb_accum_add(&a, p, length, r); }
    term *pop() { return gb_accum_pop_lead(&a, r); }
    poly *take() { return gb_accum_take(&a, r); }
    void  clear() {}
};
struct gb_int_sum {     /* the integer sum of a reduction over Q */
    gb_q_accum a;
    void  init(ring *R, ring *Z) { gb_q_accum_init(&a, Z, R); }
    void  add(poly *p, long length) { gb_q_accum_add(&a, p, length); }
    term *pop() { return gb_q_accum_pop_lead(&a); }
    poly *take() { return gb_q_accum_take(&a); }
    void  clear() { gb_q_accum_clear(&a); }
};

template <class Sum>
struct gb_rest {
    ring *R, *Z;                  /* the ring of the order, and of the sums' terms */
    std::vector<Sum>    sums;
    std::vector<term *> held;     /* owned, or null */
    std::vector<char>   stale;    /* held is null and the sum may not be zero */
    shift_list         *shifts = nullptr;   /* borrowed: of the widest rule used, when wider */
};

template <class Sum>
static void gb_rest_grow(gb_rest<Sum> &rest, int n)
{
    int had = (int)rest.sums.size();
    if (n <= had) return;
    rest.sums.resize(n);
    rest.held.resize(n, nullptr);
    rest.stale.resize(n, 0);
    for (int c = had; c < n; c++) rest.sums[c].init(rest.R, rest.Z);
}

/* Takes the components of v into the sums. */
template <class Sum>
static void gb_rest_init(gb_rest<Sum> &rest, mvec *v, ring *R, ring *Z)
{
    rest.R = R;
    rest.Z = Z;
    gb_rest_grow(rest, v->ncomps);
    for (int c = 0; c < v->ncomps; c++) {
        poly *p = v->comps[c];
        v->comps[c] = nullptr;
        rest.sums[c].add(p, poly_len(p));
        rest.stale[c] = p != nullptr;
    }
}

/* Room for the products of a rule: a tail with more components than the vector widens it,
 * as the sum of the two vectors would. */
template <class Sum>
static void gb_rest_fit(gb_rest<Sum> &rest, const ev_flat *f, const evector *rule)
{
    if (f->ncomps <= (int)rest.sums.size()) return;
    gb_rest_grow(rest, f->ncomps);
    rest.shifts = rule->tail->shifts;
}

/* Adds p (taken, sorted, of the sums' ring) to component c. */
template <class Sum>
static void gb_rest_add(gb_rest<Sum> &rest, int c, poly *p, long length)
{
    if (!p) return;
    term *&held = rest.held[c];
    if (held && rest.R->term_cmp(p->pp, held->pp, rest.R) != 2) {
        rest.sums[c].add(held, 1);
        held = nullptr;
    }
    rest.sums[c].add(p, length);
    if (!held) rest.stale[c] = 1;
}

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

/* Puts the held terms back into their sums. */
template <class Sum>
static void gb_rest_flush(gb_rest<Sum> &rest)
{
    for (size_t c = 0; c < rest.sums.size(); c++)
        if (rest.held[c]) {
            rest.sums[c].add(rest.held[c], 1);
            rest.held[c] = nullptr;
            rest.stale[c] = 1;
        }
}

/* Detaches the leading term under the module order (ToPos: the largest term, the lowest
 * position on ties; PosTo: the first term of the first non-zero component); null when the
 * rest is zero. */
template <class Sum>
static term *gb_rest_pop(gb_rest<Sum> &rest, int *pos)
{
    ring *R = rest.R;
    int best = -1;
    for (size_t c = 0; c < rest.sums.size(); c++) {
        if (rest.stale[c]) {
            rest.held[c] = rest.sums[c].pop();
            rest.stale[c] = 0;
        }
        if (!rest.held[c]) continue;
        if (best < 0) {
            best = (int)c;
            if (R->module_order != 1) break;
        } else if (R->term_cmp(rest.held[best]->pp, rest.held[c]->pp, R) == 2) {
            best = (int)c;
        }
    }
    if (best < 0) return nullptr;
    term *t = rest.held[best];
    rest.held[best] = nullptr;
    rest.stale[best] = 1;
    *pos = best;
    return t;
}

/* The rest back into v's components (v widened when a wider rule was used); the sums are
 * released. */
template <class Sum>
static void gb_rest_take(gb_rest<Sum> &rest, mvec *v)
{
    int n = (int)rest.sums.size();
    if (n > v->ncomps) mvec_grow(v, n, rest.shifts);
    for (int c = 0; c < n; c++) {
        poly *p = rest.sums[c].take();
        if (term *h = rest.held[c]) {
            h->next = p;
            p = h;
        }
        v->comps[c] = p;
        rest.sums[c].clear();
    }
}

/* The syzygy vector of an element reduced by slot 11 (made from a pair): every step by a
 * rule carrying a syzygy vector adds the step's multiplier times that vector.  The
 * products are summed per component and added to the element's vector at the end, which
 * gives the same sum; the vector that results has the components and the shift list the
 * additions one by one would give it (the first of the widest vectors). */
struct gb_syz_follow {
    bool                  on = false;
    bool                  used = false;
    int                   width = 0;
    shift_list           *shifts = nullptr;   /* borrowed */
    gb_rest<gb_plain_sum> rest;
};

static void gb_syz_follow_init(gb_syz_follow &z, const module_rec *M, const evector *e)
{
    z.on = M->strategy[GB_ROLE_REDUCE_STEP] == 11 && e->flag == 1;
    if (!z.on) return;
    z.rest.R = z.rest.Z = M->ring;
    if (e->syz) {
        z.used = true;
        z.width = e->syz->ncomps;
        z.shifts = e->syz->shifts;
    }
}

/* + t * (the rule's syzygy vector), t the step's multiplier in the ring's coefficients. */
static void gb_syz_follow_add(gb_syz_follow &z, const evector *rule, const term *t)
{
    const mvec *v = rule->syz;
    if (!z.on || !v) return;
    if (!z.used || v->ncomps > z.width) {
        z.width = v->ncomps;
        z.shifts = v->shifts;
    }
    z.used = true;
    gb_rest_grow(z.rest, v->ncomps);
    for (int c = 0; c < v->ncomps; c++) {
        if (!v->comps[c]) continue;
        /* counted on the product, just made and so mostly in cache, not on the rule's vector */
        poly *product = poly_mul_term(v->comps[c], t, z.rest.R);
        z.rest.sums[c].add(product, poly_len(product));
    }
}

mvec *gb_syz_widen(evector *e, int width, shift_list *shifts)
{
    if (!e->syz) {
        e->syz = mvec_zero(width);
        e->syz->shifts = shift_list_ref(shifts);
    }
    mvec *v = e->syz;
    if (v->ncomps < width) {   /* a wider vector was added: the sum is that vector */
        mvec_grow(v, width, nullptr);
        shift_list_release(v->shifts);
        v->shifts = shift_list_ref(shifts);
    }
    return v;
}

static void gb_syz_follow_take(gb_syz_follow &z, evector *e)
{
    if (!z.used) return;
    ring *R = z.rest.R;
    mvec *v = gb_syz_widen(e, z.width, z.shifts);
    for (size_t c = 0; c < z.rest.sums.size(); c++) {
        v->comps[c] = poly_add_inplace(v->comps[c], z.rest.sums[c].take(), R);
        z.rest.sums[c].clear();
    }
}

/* The reduction loop over Z/(p), Z and the machine families: t is the head taken out of e
 * at position pos, e's value holds the rest. */
static int gb_reduce_terms(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules)
{
    ring *R = M->ring;
    gb_kernels kernels = gb_kernels_for(R);
    int field = ring_coeffs_are_field(R);
    gb_rest<gb_plain_sum> rest;
    gb_rest_init(rest, e->value, R, R);
    gb_syz_follow syz;
    gb_syz_follow_init(syz, M, e);
    int reduced = 0;
    for (long steps = 1; t; steps++) {
        gb_reducer *r = gb_reducers_find(rules, t->pp, pos);
        if (r) {
            if (!gb_step_multiplier(t, r->rule, R, field)) {
                term_free(t, R);
                break;
            }
            const ev_flat *f = gb_rule_tail(r, R);
            gb_rest_fit(rest, f, r->rule);
            for (int c = 0; c < f->ncomps && !gb_failed(); c++) {
                if (f->bounds[c] == f->bounds[c + 1]) continue;
                long length = 0;
                poly *product = kernels.mul_term(f, c, t, R, &length);
                gb_rest_add(rest, c, product, length);
            }
            if (!gb_failed()) gb_syz_follow_add(syz, r->rule, t);
            term_free(t, R);
            if (gb_failed()) break;
            reduced = 1;
        } else {
            ev_set_aside(e, t, pos, R);
        }
        t = nullptr;
        if (gb_reduce_pauses(e, steps)) break;
        t = gb_rest_pop(rest, &pos);
    }
    gb_rest_take(rest, e->value);
    gb_syz_follow_take(syz, e);
    return reduced;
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

/* Every term set aside into e, in the order they came, as the canonical rationals of the
 * current scale. */
static void gb_q_asides_flush(gb_q_asides &a, evector *e, mpq_srcptr scale, ring *R)
{
    if (!a.terms.empty()) {
        mpz_t times, content;
        mpq_t common;
        mpz_init_set_ui(times, 1);
        mpz_init(content);
        mpq_init(common);
        size_t k = a.cofactors.size();
        for (size_t i = a.terms.size(); i-- > 0;) {
            while (k > a.terms[i].at) mpz_mul(times, times, a.cofactors[--k]);
            mpz_ptr c = (mpz_ptr)a.terms[i].t->c;
            mpz_mul(c, c, times);
            if (mpz_cmp_ui(content, 1) != 0) mpz_gcd(content, content, c);
        }
        /* common := scale * content, canonical */
        mpz_gcd(times, content, mpq_denref(scale));
        mpz_divexact(mpq_denref(common), mpq_denref(scale), times);
        mpz_divexact(times, content, times);
        mpz_mul(mpq_numref(common), mpq_numref(scale), times);
        for (gb_q_aside &x : a.terms) {
            mpz_divexact((mpz_ptr)x.t->c, (mpz_srcptr)x.t->c, content);
            gb_q_poly_to_rationals(x.t, common);
            ev_set_aside(e, x.t, x.pos, R);
        }
        mpz_clears(times, content, nullptr);
        mpq_clear(common);
    }
    for (mpz_ptr c : a.cofactors) bigint_free(c);
    a.terms.clear();
    a.cofactors.clear();
}

/* The same over Q, fraction-free.  A step by a rule whose integer form has leading
 * coefficient b, on a head a * m: with d = gcd(a, b), a' = a / d, b' = b / d (b' > 0),
 * P := b' * (P - a * m) - a' * (m / lt) * (integer tail), scale := scale / b'.  A syzygy
 * to follow (syz, or null) is told every step before it is taken. */
static int gb_reduce_terms_q(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules,
                             gb_syz_q_follow *syz)
{
    ring *R = M->ring;
    ring Z = gb_integer_view(R);
    mpq_t scale;
    mpz_t l, g, b;
    mpq_init(scale);
    mpz_inits(l, g, b, nullptr);
    gb_q_content(t, e->value, l, g);
    mpz_set(mpq_numref(scale), g);
    mpz_set(mpq_denref(scale), l);
    mpq_canonicalize(scale);
    gb_q_poly_to_integers(t, l, g);
    for (int c = 0; c < e->value->ncomps; c++) gb_q_poly_to_integers(e->value->comps[c], l, g);
    gb_rest<gb_int_sum> rest;
    gb_rest_init(rest, e->value, R, &Z);
    gb_q_asides asides;
    int reduced = 0;
    size_t content_bits = 64;
    for (long steps = 1; t; steps++) {
        gb_reducer *r = gb_reducers_find(rules, t->pp, pos);
        if (r) {
            const ev_flat *f = gb_rule_tail(r, R);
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
                if (!asides.terms.empty()) asides.cofactors.push_back(bigint_copy(b));
            }
            for (int c = 0; c < f->ncomps; c++) {
                if (f->bounds[c] == f->bounds[c + 1]) continue;
                if (!gb_flat_product_fits(f, c, t->pp)) break;
                gb_rest_add_product(rest, {f, c, t->pp, a}, f->bounds[c + 1] - f->bounds[c]);
            }
            term_free(t, &Z);
            if (gb_failed()) break;
            if (mpz_sizeinbase(mpq_denref(scale), 2) > content_bits) {
                gb_q_asides_flush(asides, e, scale, R);
                gb_rest_flush(rest);
                std::vector<gb_q_accum *> sums;
                for (gb_int_sum &sum : rest.sums) sums.push_back(&sum.a);
                gb_q_accums_take_content(sums.data(), sums.size(), scale, l);
                content_bits = 4 * mpz_sizeinbase(mpq_denref(scale), 2) + 256;
            }
            reduced = 1;
        } else if (e->pending) {
            asides.terms.push_back({t, pos, asides.cofactors.size()});
        } else {   /* the leading term, read by the pauses */
            gb_q_poly_to_rationals(t, scale);
            ev_set_aside(e, t, pos, R);
        }
        t = nullptr;
        if (gb_reduce_pauses(e, steps)) break;
        t = gb_rest_pop(rest, &pos);
    }
    gb_q_asides_flush(asides, e, scale, R);
    gb_rest_take(rest, e->value);
    for (int c = 0; c < e->value->ncomps; c++) gb_q_poly_to_rationals(e->value->comps[c], scale);
    mpq_clear(scale);
    mpz_clears(l, g, b, nullptr);
    return reduced;
}

/* --- packed reduction over Z/(p) -------------------------------------------------------------
 * Under DegRevLex and DegLex every term met while reducing an element has at most the
 * degree of its head, and so do the rules that reduce it: with the head's degree below 128
 * every power product fits one packing of 8-bit fields, the same for every reduction of
 * the ring, in which the rules' tails are kept.  Under Lex the degrees are not bounded so
 * (the bases are long and their exponents large: past 500 on cyclic-6), and the fields
 * are as wide as the words that fields of 16 bits need allow; a product that leaves the
 * packing sets a guard bit and the reduction goes on unpacked from that step.  The
 * rest of the element then lives in sorted arrays
 * of packed power products and residues (the buckets of an accumulator as above), compared
 * and multiplied by word operations, without a term record or a power-product block per
 * term; a term becomes a term record again only when it is set aside or left over. */

enum { GB_PACKED_BOUND = 127 };

/* The largest field value of the ring's packing. */
static long long gb_packed_bound(const ring *R)
{
    if (R->ord_code != ORD_LEX) return GB_PACKED_BOUND;
    /* Fields of at least 16 bits, as wide as the words they take allow (at most 31). */
    int n = std::max((int)R->nvars, 1), words = (n + 3) / 4, per_word = (n + words - 1) / words;
    int bits = std::min(64 / per_word, 31);
    return (1LL << (bits - 1)) - 1;
}

static int gb_packed_layout(pp_packing *layout, const ring *R)
{
    bool plain = (R->ord_code == ORD_DEGREVLEX && R->term_cmp == term_cmp_degrevlex) ||
                 (R->ord_code == ORD_LEX && R->term_cmp == term_cmp_lex) ||
                 (R->ord_code == ORD_DEGLEX && R->term_cmp == term_cmp_deglex);
    return plain && pp_packing_init(layout, R, gb_packed_bound(R));
}

/* The coefficient words of the packed reduction, two ways.  zp_reduced keeps residues
 * 0..p-1 and reduces every product at once.  zp_lazy, for p < 2^15, keeps the sums of
 * the products as they come: a product of two residues is below 2^30, so a 64-bit word
 * takes 2^33 of them, and a word is reduced only when its term is read.  Its merges do
 * not look for sums that vanish mod p either: such a term rides along until it is read,
 * as a zero residue, and is skipped there, which costs less than testing every sum.  Both
 * read the same residues, and the terms that are read as zero are the ones zp_reduced
 * drops on the way. */
struct zp_reduced {
    typedef uint32_t word;
    uint32_t p;
    explicit zp_reduced(uint32_t prime) : p(prime) {}
    word add(word a, word b) const
    {
        word c = a + b;
        return c >= p ? c - p : c;
    }
    bool is_zero(word c) const { return c == 0; }   /* dropped in the merges */
    uint32_t residue(word c) const { return c; }
    /* The products by a fixed multiplier. */
    struct scaler {
        zp_fixed_factor factor;
        word operator()(coeff c) const { return (word)factor.times(c); }
    };
    scaler times(uint32_t m, const ring *R) const { return {zp_fixed_factor((coeff)m, R)}; }
    /* Steps after which every word is reduced; never for reduced words. */
    static constexpr long reduce_every = 0;
};

struct zp_lazy {
    typedef uint64_t word;
    uint64_t p;
    explicit zp_lazy(uint32_t prime) : p(prime) {}
    static bool fits(int64_t p) { return p < (1 << 15); }
    word add(word a, word b) const { return a + b; }
    bool is_zero(word) const { return false; }
    uint32_t residue(word c) const { return (uint32_t)(c % p); }
    struct scaler {
        uint64_t m;
        word operator()(coeff c) const { return m * (uint64_t)c; }
    };
    scaler times(uint32_t m, const ring *) const { return {m}; }
    /* A word gains at most one product (below 2^30) a step: reduced every 2^32 steps, it
     * stays below 2^62 + p. */
    static constexpr long reduce_every = 1L << 32;
};

/* Terms first..size-1 in decreasing order; the arrays grow and are reused, never shrink. */
template <class Word>
struct gb_packed_poly {
    uint64_t *exps = nullptr;     /* owned: words per term */
    Word     *coeffs = nullptr;   /* owned: coefficients, as the arithmetic keeps them */
    size_t    size = 0;
    size_t    first = 0;
    size_t    capacity = 0;       /* terms coeffs has room for */
    size_t    room = 0;           /* words exps has room for */
    gb_packed_poly() = default;
    gb_packed_poly(const gb_packed_poly &) = delete;
    gb_packed_poly &operator=(const gb_packed_poly &) = delete;
    ~gb_packed_poly()
    {
        std::free(exps);
        std::free(coeffs);
    }
    bool live() const { return first < size; }
    void clear() { size = first = 0; }
    /* Room for n terms of w words, the content kept. */
    void reserve(size_t n, int w)
    {
        if (n > capacity) {
            capacity = std::max(n, 2 * capacity);
            coeffs = (Word *)std::realloc(coeffs, capacity * sizeof(Word));
        }
        if (n * w > room) {
            room = std::max(n * w, 2 * room);
            exps = (uint64_t *)std::realloc(exps, room * sizeof(uint64_t));
        }
    }
};

template <class Word>
static void gb_packed_swap(gb_packed_poly<Word> &a, gb_packed_poly<Word> &b)
{
    std::swap(a.exps, b.exps);
    std::swap(a.coeffs, b.coeffs);
    std::swap(a.size, b.size);
    std::swap(a.first, b.first);
    std::swap(a.capacity, b.capacity);
    std::swap(a.room, b.room);
}

template <class C>
struct gb_packed_accum {
    typedef gb_packed_poly<typename C::word> poly_t;
    const pp_packing *layout;
    C arith;
    poly_t bucket[GB_ACCUM_LEVELS];
    poly_t scratch;
    poly_t step;   /* the product of a step, or the rest of the element at the start */
    poly_t one;    /* a single term going back */
    gb_packed_accum(const pp_packing *L, uint32_t p) : layout(L), arith(p) {}
    /* The k-th empty accumulator, whose arrays keep their room from one reduction to the
     * next: arrays made and given back for every reduction cost more than the work of a
     * short one (one engine thread: one accumulator of each kind per component). */
    static gb_packed_accum &reused(const pp_packing *L, uint32_t p, size_t k)
    {
        static std::vector<std::unique_ptr<gb_packed_accum>> pool;
        while (pool.size() <= k) pool.push_back(std::make_unique<gb_packed_accum>(L, p));
        gb_packed_accum &A = *pool[k];
        A.layout = L;
        A.arith = C(p);
        for (poly_t &b : A.bucket) b.clear();
        A.scratch.clear();
        A.step.clear();
        A.one.clear();
        return A;
    }
};

static inline bool gb_packed_greater(const uint64_t *a, const uint64_t *b, int words, const pp_packing *L)
{
    for (int k = 0; k < words; k++)
        if (a[k] != b[k]) return pp_packed_ordered(a, k, L) > pp_packed_ordered(b, k, L);
    return false;
}

static inline bool gb_packed_equal(const uint64_t *a, const uint64_t *b, int words)
{
    for (int k = 0; k < words; k++)
        if (a[k] != b[k]) return false;
    return true;
}

/* out := a + b (from their first terms on); out is neither.  W is the number of words
 * when known at compile time, else 0 and L->words. */
template <int W, class C>
static void gb_packed_merge_w(gb_packed_poly<typename C::word> &out, const gb_packed_poly<typename C::word> &a,
                              const gb_packed_poly<typename C::word> &b, const pp_packing *L, const C &arith)
{
    typedef typename C::word word;
    const int w = W ? W : L->words;
    size_t i = a.first, j = b.first, na = a.size, nb = b.size, n = 0;
    out.clear();
    out.reserve(na - i + nb - j, w);
    uint64_t *oe = out.exps;
    word *oc = out.coeffs;
    auto put = [&](const uint64_t *e, word c) {
        for (int k = 0; k < w; k++) oe[n * w + k] = e[k];
        oc[n++] = c;
    };
    while (i < na && j < nb) {
        const uint64_t *x = a.exps + i * w, *y = b.exps + j * w;
        if (gb_packed_equal(x, y, w)) {
            word c = arith.add(a.coeffs[i], b.coeffs[j]);
            if (!arith.is_zero(c)) put(x, c);
            i++;
            j++;
        } else if (gb_packed_greater(x, y, w, L)) {
            put(x, a.coeffs[i++]);
        } else {
            put(y, b.coeffs[j++]);
        }
    }
    for (; i < na; i++) put(a.exps + i * w, a.coeffs[i]);
    for (; j < nb; j++) put(b.exps + j * w, b.coeffs[j]);
    out.size = n;
}

template <class C>
static void gb_packed_merge(gb_packed_poly<typename C::word> &out, const gb_packed_poly<typename C::word> &a,
                            const gb_packed_poly<typename C::word> &b, const pp_packing *L, const C &arith)
{
    switch (L->words) {
    case 1:  gb_packed_merge_w<1>(out, a, b, L, arith); break;
    case 2:  gb_packed_merge_w<2>(out, a, b, L, arith); break;
    default: gb_packed_merge_w<0>(out, a, b, L, arith); break;
    }
}

/* Adds q (taken: left empty or swapped away). */
template <class C>
static void gb_packed_add(gb_packed_accum<C> &A, typename gb_packed_accum<C>::poly_t &q)
{
    long length = (long)(q.size - q.first);
    if (length == 0) return;
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_accum_capacity(i)) i++;
    for (;;) {
        auto &b = A.bucket[i];
        if (!b.live()) {
            gb_packed_swap(b, q);
        } else {
            gb_packed_merge(A.scratch, b, q, A.layout, A.arith);
            gb_packed_swap(b, A.scratch);
        }
        q.clear();
        length = (long)(b.size - b.first);
        if (length <= gb_accum_capacity(i) || i == GB_ACCUM_LEVELS - 1) return;
        gb_packed_swap(q, b);
        b.clear();
        i++;
    }
}

/* Every word of the sum reduced (lazy words that have taken many products). */
template <class C>
static void gb_packed_reduce_words(gb_packed_accum<C> &A)
{
    for (auto &b : A.bucket)
        for (size_t k = b.first; k < b.size; k++) b.coeffs[k] = A.arith.residue(b.coeffs[k]);
}

/* Takes out the leading term of the sum into exps and *c (a residue); false when the sum
 * is zero. */
template <class C>
static bool gb_packed_pop_lead(gb_packed_accum<C> &A, uint64_t *exps, uint32_t *c)
{
    int w = A.layout->words;
    for (;;) {
        int best = -1;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            const auto &b = A.bucket[i];
            if (b.live() && (best < 0 || gb_packed_greater(b.exps + b.first * w,
                                                           A.bucket[best].exps + A.bucket[best].first * w, w, A.layout)))
                best = i;
        }
        if (best < 0) return false;
        auto &lead = A.bucket[best];
        for (int k = 0; k < w; k++) exps[k] = lead.exps[lead.first * w + k];
        typename C::word sum = lead.coeffs[lead.first++];
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            auto &b = A.bucket[i];
            if (i == best || !b.live() || !gb_packed_equal(b.exps + b.first * w, exps, w)) continue;
            sum = A.arith.add(sum, b.coeffs[b.first++]);
        }
        if (uint32_t residue = A.arith.residue(sum)) {
            *c = residue;
            return true;
        }
    }
}

/* A term record of a packed term. */
static term *gb_packed_term(const uint64_t *exps, uint32_t c, const pp_packing *L)
{
    int *pp = pp_new(L->n);
    pp_unpack(pp, exps, L);
    return term_new((coeff)c, pp);
}

/* The whole sum as a polynomial of term records; the accumulator is emptied. */
template <class C>
static poly *gb_packed_take(gb_packed_accum<C> &A)
{
    std::vector<uint64_t> exps(A.layout->words);
    uint32_t c;
    term head, *tail = &head;
    while (gb_packed_pop_lead(A, exps.data(), &c)) tail = tail->next = gb_packed_term(exps.data(), c, A.layout);
    tail->next = nullptr;
    return head.next;
}

static bool gb_packed_pp_fits(const int *pp, const ring *R)
{
    long long largest = pp_packed_field_max(pp, R);
    return largest >= 0 && largest <= gb_packed_bound(R);
}

/* The rule's packed leading power product and tail (every component, in the order of the
 * flat copy), made on first use; null when a power product of the rule does not fit the
 * packing (a component after the leading one under PosTo may have any degree). */
static const ev_flat *gb_rule_packed(gb_reducer *r, const pp_packing *L, ring *R)
{
    ev_flat *f = (ev_flat *)gb_rule_tail(r, R);
    if (f->packed) return f;
    if (f->unpackable) return nullptr;
    int w = L->words;
    int *pp = pp_new(L->n);
    bool fits = gb_packed_pp_fits(r->rule->lt->pp, R);
    for (long k = 0; k < f->count && fits; k++) {
        for (int i = 0; i <= L->n; i++) pp[i] = f->exps[k * f->width + i];
        fits = gb_packed_pp_fits(pp, R);
    }
    if (!fits) {
        pp_free(pp);
        f->unpackable = true;
        return nullptr;
    }
    f->packed = (uint64_t *)mem_malloc((size_t)(f->count + 1) * w * sizeof(uint64_t));
    pp_pack(f->packed, r->rule->lt->pp, L);
    for (long k = 0; k < f->count; k++) {
        for (int i = 0; i <= L->n; i++) pp[i] = f->exps[k * f->width + i];
        pp_pack(f->packed + (k + 1) * w, pp, L);
    }
    pp_free(pp);
    int inverse = 0;
    int_mod_inverse((int)r->rule->lt->c, R->char_code, &inverse);
    f->lead_inverse = inverse;
    return f;
}

/* 1 when every term of t and v fits the packing (no entry negative, the degree within the
 * bound). */
static bool gb_packed_fits(const term *t, const mvec *v, const ring *R)
{
    if (!gb_packed_pp_fits(t->pp, R)) return false;
    for (int c = 0; c < v->ncomps; c++)
        for (const poly *p = v->comps[c]; p; p = p->next)
            if (!gb_packed_pp_fits(p->pp, R)) return false;
    return true;
}

/* The rest of a vector under packed reduction, as gb_rest: a packed sum per component and
 * its leading term held apart (a zero coefficient: none). */
template <class C>
struct gb_packed_rest {
    const pp_packing *L;
    uint32_t p;
    std::vector<gb_packed_accum<C> *> sums;   /* borrowed from the reused ones */
    std::vector<uint64_t> held;                /* words per component */
    std::vector<uint32_t> held_c;
    std::vector<char>     stale;
    shift_list           *shifts = nullptr;    /* as in gb_rest */
};

template <class C>
static void gb_packed_rest_grow(gb_packed_rest<C> &rest, int n)
{
    for (size_t k = rest.sums.size(); k < (size_t)n; k++)
        rest.sums.push_back(&gb_packed_accum<C>::reused(rest.L, rest.p, k));
    if ((size_t)n > rest.held_c.size()) {
        rest.held.resize((size_t)n * rest.L->words);
        rest.held_c.resize(n, 0);
        rest.stale.resize(n, 0);
    }
}

/* Adds component c's step product (left empty). */
template <class C>
static void gb_packed_rest_add(gb_packed_rest<C> &rest, int c)
{
    gb_packed_accum<C> &A = *rest.sums[c];
    auto &q = A.step;
    if (q.size == q.first) return;
    int w = rest.L->words;
    uint64_t *held = rest.held.data() + (size_t)c * w;
    if (rest.held_c[c] && !gb_packed_greater(held, q.exps + q.first * w, w, rest.L)) {
        auto &one = A.one;
        one.clear();
        one.reserve(1, w);
        for (int k = 0; k < w; k++) one.exps[k] = held[k];
        one.coeffs[0] = (typename C::word)rest.held_c[c];
        one.size = 1;
        gb_packed_add(A, one);
        rest.held_c[c] = 0;
    }
    gb_packed_add(A, q);
    if (!rest.held_c[c]) rest.stale[c] = 1;
}

/* The leading term under the module order into lead, *c and *pos; false when the rest is
 * zero. */
template <class C>
static bool gb_packed_rest_pop(gb_packed_rest<C> &rest, uint64_t *lead, uint32_t *c, int *pos, const ring *R)
{
    int w = rest.L->words, best = -1;
    for (size_t k = 0; k < rest.sums.size(); k++) {
        uint64_t *held = rest.held.data() + k * w;
        if (rest.stale[k]) {
            if (!gb_packed_pop_lead(*rest.sums[k], held, &rest.held_c[k])) rest.held_c[k] = 0;
            rest.stale[k] = 0;
        }
        if (!rest.held_c[k]) continue;
        if (best < 0) {
            best = (int)k;
            if (R->module_order != 1) break;
        } else if (gb_packed_greater(held, rest.held.data() + (size_t)best * w, w, rest.L)) {
            best = (int)k;
        }
    }
    if (best < 0) return false;
    for (int k = 0; k < w; k++) lead[k] = rest.held[(size_t)best * w + k];
    *c = rest.held_c[best];
    *pos = best;
    rest.held_c[best] = 0;
    rest.stale[best] = 1;
    return true;
}

template <class C>
static void gb_packed_rest_take(gb_packed_rest<C> &rest, mvec *v)
{
    int n = (int)rest.sums.size(), w = rest.L->words;
    if (n > v->ncomps) mvec_grow(v, n, rest.shifts);
    for (int c = 0; c < n; c++) {
        poly *p = gb_packed_take(*rest.sums[c]);
        if (rest.held_c[c]) {
            term *h = gb_packed_term(rest.held.data() + (size_t)c * w, rest.held_c[c], rest.L);
            h->next = p;
            p = h;
            rest.held_c[c] = 0;
        }
        v->comps[c] = p;
    }
}

/* The loop of gb_reduce_terms over Z/(p) on packed terms: the same steps, set-asides and
 * stops.  Under ToPos every term met has at most the degree of the head; under PosTo a
 * later component may grow past the packing, and where a product or a rule would, the
 * reduction goes on from that step by the unpacked loop. */
template <class C>
static int gb_reduce_terms_packed(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules,
                                  const pp_packing *L)
{
    ring *R = M->ring;
    int w = L->words;
    uint32_t p = (uint32_t)R->char_code;
    gb_packed_rest<C> rest;
    rest.L = L;
    rest.p = p;
    gb_packed_rest_grow(rest, e->value->ncomps);
    for (int c = 0; c < e->value->ncomps; c++) {
        poly *part = e->value->comps[c];
        e->value->comps[c] = nullptr;
        auto &q = rest.sums[c]->step;
        q.reserve(poly_len(part), w);
        for (poly *x = part; x; x = x->next, q.size++) {
            pp_pack(q.exps + q.size * w, x->pp, L);
            q.coeffs[q.size] = (typename C::word)x->c;
        }
        poly_free(part, R);
        gb_packed_add(*rest.sums[c], q);
        rest.stale[c] = 1;
    }
    std::vector<uint64_t> lead(w), m(w);
    std::vector<int> block(L->n + 2);
    block[0] = L->n;
    int *pp = block.data() + 1;
    pp_pack(lead.data(), t->pp, L);
    uint32_t c = (uint32_t)t->c;
    term_free(t, R);
    int reduced = 0;
    for (long steps = 1;; steps++) {
        pp_unpack(pp, lead.data(), L);
        gb_reducer *r = gb_reducers_find(rules, pp, pos);
        if (r) {
            const ev_flat *f = gb_rule_packed(r, L, R);
            uint64_t over = f ? 0 : 1;
            if (f) {
                if (f->ncomps > (int)rest.sums.size()) {   /* widened as in gb_rest_fit */
                    gb_packed_rest_grow(rest, f->ncomps);
                    rest.shifts = r->rule->tail->shifts;
                }
                for (int k = 0; k < w; k++) m[k] = lead[k] - f->packed[k];
                uint32_t multiplier = (uint32_t)(((uint64_t)c * (uint64_t)f->lead_inverse) % p);
                multiplier = multiplier ? p - multiplier : 0;
                auto times = rest.sums[0]->arith.times(multiplier, R);
                for (int k = 0; k < f->ncomps; k++) {
                    auto &q = rest.sums[k]->step;
                    long from = f->bounds[k], count = f->bounds[k + 1] - from;
                    q.clear();
                    q.reserve(count, w);
                    q.size = count;
                    const uint64_t *src = f->packed + (from + 1) * w;
                    for (long j = 0; j < count; j++, src += w) {
                        for (int i = 0; i < w; i++) over |= (q.exps[j * w + i] = src[i] + m[i]) & L->guards;
                        q.coeffs[j] = times(f->coeffs[from + j]);
                    }
                }
            }
            if (over) {   /* past the packing: this step and the rest unpacked */
                for (gb_packed_accum<C> *A : rest.sums) A->step.clear();
                term *head = gb_packed_term(lead.data(), c, L);
                gb_packed_rest_take(rest, e->value);
                return gb_reduce_terms(M, e, head, pos, rules) | reduced;
            }
            for (int k = 0; k < f->ncomps; k++) gb_packed_rest_add(rest, k);
            reduced = 1;
        } else {
            ev_set_aside(e, gb_packed_term(lead.data(), c, L), pos, R);
        }
        if (gb_reduce_pauses(e, steps)) break;
        if (C::reduce_every && steps % C::reduce_every == 0)
            for (gb_packed_accum<C> *A : rest.sums) gb_packed_reduce_words(*A);
        if (!gb_packed_rest_pop(rest, lead.data(), &c, &pos, R)) break;
    }
    gb_packed_rest_take(rest, e->value);
    return reduced;
}

int gb_reduce_loop_fast(module_rec *M, evector **ref)
{
    evector *e = *ref;
    ring *R = M->ring;
    const mvec *v = e->value ? e->value : e->tail;
    int step = M->strategy[GB_ROLE_REDUCE_STEP];
    if (M->strategy[GB_ROLE_FIND_REDUCER] != 9 || (step != 10 && step != 11) || !v) return -1;
    if (gb_single_step && e->pending) return 0;
    int pos = 0;
    term *t = ev_pop_lt(e, &pos, R);
    if (!t) return 0;
    gb_reducer_cache &rules = gb_reducers_collect(M);
    if (R->char_code == CHAR_Q) {
        gb_syz_q_follow *syz = step == 11 && e->flag == 1 ? gb_syz_q_follow_new(R) : nullptr;
        int reduced = gb_reduce_terms_q(M, e, t, pos, rules.items, syz);
        gb_syz_q_follow_end(syz, e);
        return reduced;
    }
    pp_packing layout;
    if (step == 10 && R->char_code >= 2 && R->char_code < (1 << 30) && ring_coeffs_are_field(R) &&
        gb_packed_layout(&layout, R) && gb_packed_fits(t, e->value, R))
        return zp_lazy::fits(R->char_code) ? gb_reduce_terms_packed<zp_lazy>(M, e, t, pos, rules.items, &layout)
                                           : gb_reduce_terms_packed<zp_reduced>(M, e, t, pos, rules.items, &layout);
    return gb_reduce_terms(M, e, t, pos, rules.items);
}
