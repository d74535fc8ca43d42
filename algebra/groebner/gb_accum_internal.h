// What the reduction's files share: the kernels, the packed rule, the reducers and the rest of a
// vector under reduction.  They stay static and inline: each reduction loop compiles its own copy
// in place, as hot as when the loops shared one file.
#pragma once

#include "algebra/groebner/gb_accum.h"

#include <cstdint>
#include <new>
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
#include "interp/base/interrupt.h"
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
/* Each family says whether its merges look at the poll: those of the huge integers and
 * rationals of Q (coeffs_zint, coeffs_q in gb_accum_q.cpp), whose one merge can take
 * seconds, do; the word-sized families do not. */
struct coeffs_ring {
    static constexpr bool polled = false;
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
    static constexpr bool polled = false;
    static void add(coeff *c, coeff a, coeff b, ring *r)
    {
        coeff s = a + b;
        *c = s >= r->char_code ? s - r->char_code : s;
    }
    static int  is_zero(coeff c, ring *) { return c == 0; }
    static coeff mul(coeff a, coeff b, ring *r) { return (coeff)((long long)a * b % r->char_code); }
};

/* Ctrl-C inside a loop over the terms of a reduction over Q: the pending error is set and
 * true returned, and the work is given up.  One load while nothing is pending. */
static inline bool gb_q_stopped(void) { return interrupt_pending() && gb_poll_interrupt(); }

/* p + q, both taken.  A polled family's merge stopped by Ctrl-C frees what q has left and
 * returns the rest of the terms unsorted, for the caller to free (gb_failed() tells it).
 * Takes p and q also when a coefficient sum is refused memory (over Z and Q): then the
 * terms merged so far and the rest of both go, so that the caller keeps no pointer into
 * either. */
template <class Cmp, class Coeffs>
static poly *gb_merge(poly *p, poly *q, ring *r)
{
    term head, *tail = &head;
    try {
        while (p && q) {
            if (Coeffs::polled && gb_q_stopped()) {
                poly_free(q, r);
                q = nullptr;
                break;
            }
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
    } catch (const std::bad_alloc &) {
        tail->next = p;
        poly_free(head.next, r);
        poly_free(q, r);
        throw;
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

/* The tail packed as it is (its coefficients borrowed), and over Q as the integer rule of no
 * content with its leading term lt. */
ev_flat *gb_flat_make(const mvec *tail);
ev_flat *gb_flat_make_q(const term *lt, const mvec *tail);

/* m * (component c of the packed tail), each coefficient x becoming times(x), with its
 * length; null and TOO_BIG when an exponent would leave the int range. */
template <class Times>
static poly *gb_mul_flat(const ev_flat *f, int c, const int *m, Times times, ring *r, long *length)
{
    term head, *tail = &head;
    int n = m[-1];
    long from = f->bounds[c], to = f->bounds[c + 1];
    const int *src = f->exps + from * f->width;
    try {   /* handlers rather than guards: the products of a reduction are made by the million */
        for (long k = from; k < to; k++, src += f->width) {
            int *block = (int *)rum_malloc((size_t)(n + 2) * sizeof(int));
            block[0] = n;
            int *pp = block + 1;
            bool overflow = false;
            for (int i = 0; i <= n; i++) overflow |= __builtin_add_overflow(src[i], m[i], &pp[i]);
            coeff x;
            try {
                x = times(f->coeffs[k]);
            } catch (const std::bad_alloc &) {
                pp_free(pp);
                throw;
            }
            tail = tail->next = term_made(x, [pp] { return pp; }, r);
            if (overflow) {
                tail->next = nullptr;
                poly_free(head.next, r);
                math_error_set(error_by_name("TOO_BIG"));
                return nullptr;
            }
        }
    } catch (const std::bad_alloc &) {
        tail->next = nullptr;
        poly_free(head.next, r);
        throw;
    }
    tail->next = nullptr;
    *length = to - from;
    return head.next;
}

/* The merge of a ring's terms with the comparison of its ordering inlined. */
template <class Coeffs>
static poly *(*gb_merge_for(const ring *r))(poly *, poly *, ring *)
{
    if (r->term_cmp == term_cmp_degrevlex) return gb_merge<cmp_degrevlex, Coeffs>;
    if (r->term_cmp == term_cmp_lex) return gb_merge<cmp_lex, Coeffs>;
    if (r->term_cmp == term_cmp_deglex) return gb_merge<cmp_deglex, Coeffs>;
    return gb_merge<cmp_ring, Coeffs>;
}

/* The capacity of level i of an accumulator. */
static inline long gb_accum_capacity(int level) { return 4L << (2 * level); }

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
static inline uint32_t gb_pp_mask(const int *pp)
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

/* The reducers, one list per position of the leading term. */
typedef std::vector<std::vector<gb_reducer>> gb_reducer_lists;

static inline gb_reducer *gb_reducers_find(std::vector<gb_reducer> &rules, const int *pp)
{
    uint32_t mask = gb_pp_mask(pp);
    for (gb_reducer &r : rules)
        if ((r.mask & ~mask) == 0 && pp_divides(r.pp, pp)) return &r;
    return nullptr;
}

/* The first rule in entry order at position pos whose leading power product divides pp. */
static inline gb_reducer *gb_reducers_find(gb_reducer_lists &lists, const int *pp, int pos)
{
    return (size_t)pos < lists.size() ? gb_reducers_find(lists[pos], pp) : nullptr;
}


/* The rule's tail packed, made on its first use and kept with the rule. */
static inline const ev_flat *gb_ev_flat(evector *rule, ring *R)
{
    if (!rule->tail) ev_split(rule, R);
    const mvec *tail = rule->tail;
    const poly *first = tail && tail->ncomps > 0 ? tail->comps[0] : nullptr;
    if (rule->flat && (rule->flat->source != tail || rule->flat->first != first)) ev_drop_flat(rule);
    if (!rule->flat) rule->flat = R->char_code == CHAR_Q ? gb_flat_make_q(rule->lt, tail) : gb_flat_make(tail);
    return rule->flat;
}

static inline const ev_flat *gb_rule_tail(gb_reducer *r, ring *R) { return gb_ev_flat(r->rule, R); }

/* After a step or a set-aside: 1 when the reduction stops here (a single step has set a
 * term aside, or Ctrl-C).  The poll is one load, and a step over Q with a syzygy to follow
 * can take a good part of a second, so every step looks. */
static inline bool gb_reduce_pauses(const evector *e, long)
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
    rest.sums.reserve(n);   /* the three grow together or, refused, not at all */
    rest.held.reserve(n);
    rest.stale.reserve(n);
    rest.sums.resize(n);
    rest.held.resize(n, nullptr);
    rest.stale.resize(n, 0);
    for (int c = had; c < n; c++) rest.sums[c].init(rest.R, rest.Z);
}

/* Takes the components of v into the sums (a sum takes its component also when refused:
 * the components not yet taken stay v's). */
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
 * released.  Refused, the components taken so far are v's and the others the rest's. */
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
            rest.held[c] = nullptr;
        }
        v->comps[c] = p;
        rest.sums[c].clear();
    }
}

/* The rest freed without adding it up, for a reduction cut short by a refused allocation:
 * the held terms and every sum (Sum::discard frees its terms without a request). */
template <class Sum>
static void gb_rest_discard(gb_rest<Sum> &rest)
{
    for (size_t c = 0; c < rest.sums.size(); c++) {
        if (rest.held[c]) term_free(rest.held[c], rest.Z);
        rest.held[c] = nullptr;
        rest.sums[c].discard();
    }
    rest.sums.clear();
}

/* The reduction loops: t is the head taken out of e at position pos, e's value holds the
 * rest; 1 when a step was taken.  A refused allocation frees t and the rest before it
 * passes on: e is left whole, its value holding what had not entered the rest.  Over Z/(p),
 * Z and the machine families: */
int gb_reduce_terms(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules);
/* Over Q, fraction-free, on the head t (not taken); a syzygy to follow (or null) is told
 * every step and finished before the element changes.  -1 when the reduction was given up
 * (Ctrl-C, or an error pending): e is then as it was, and t still the caller's to put back.
 * A refused allocation frees the reduction's work and leaves e whole and t the caller's. */
int gb_reduce_terms_q(module_rec *M, evector *e, const term *t, int pos, gb_reducer_lists &rules,
                      gb_syz_q_follow *syz);
/* Over Z/(p) on packed terms, when the ring's ordering has a packing and every term of t and
 * e's value fits it; else -1 (nothing done). */
int gb_reduce_terms_zp_packed(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules);
