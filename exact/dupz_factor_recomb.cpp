// Univariate factorisation over Z: recombination of the lifted factors, subsets by
// size with cheap tests (degree, trace, constant term, value, coefficient bounds)
// before any trial division.
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dupz_factor.h"
#include "exact/poll.h"

struct DUPZrecombStruct {
    DUPZfactor_state st;   /* borrowed; its f shrinks as factors are found */
    int n;                 /* lifted factors */
    int n_rem;             /* lifted factors not used by an accepted factor */
    int n_start;           /* deg f at the start: the size of the degree set */
    DUPZ *lifted;          /* owned array of borrowed tree leaves */
    int *state;            /* per factor: 0 available, 2 chosen or taken, 1 used up */
    mpz_t M;               /* modulus of the lifted factors */
    int all_sizes;         /* 1: sizes up to n_rem - 1, always the subset itself */
    int real_test;         /* 1: the floating-point trace test */
    double tolerance;      /* of the trace test */
    double *weights;       /* per factor */
    double *prefix;        /* weight sums along the current subset, prefix[0] = 0 */
    int real_test2;        /* 1: the same test on the sums of the squared roots */
    double tolerance2;     /* of that test */
    double *weights2;      /* per factor: lc^2 (sum of its squared roots) / M, centred */
    double *prefix2;       /* their sums along the current subset */
    int x0;                /* evaluation point in -10..-1, 1..10 */
    double log_bound_x0;   /* log of a bound on |x0 - root| */
    mpz_t f_x0, f_1, f_m1; /* f at x0, 1 and -1 */
    mpz_t *values;         /* per factor: its value at x0 */
    mpz_t N, D;            /* reconstruction bounds */
    DUPZ cand, quot, rem;  /* owned, capacity deg f */
    int subset_deg;        /* degree of the current subset */
    double log_const;      /* log |constant / lc| of the candidate */
    int k;                 /* size of the subsets searched */
    int *chosen;           /* the subset's indexes, k used */
    int *side;             /* the indexes of the side tested */
    int side_count, side_deg, complement;
    int *memo_index;       /* per position: the index whose constant product is memoised */
    int integers;          /* 1 once values and memo_prod hold initialised integers */
    unsigned visits;       /* search nodes visited: the poll is asked every POLL_VISITS */
    mpz_t *memo_prod;      /* per position: product of the chosen constant terms mod M */
    mpz_t num, den, t1, t2;/* scratch */
};

static mpz_t *lc_of(DUPZrecomb rs) { return &rs->st->f->coeffs[rs->st->f->deg]; }

/* num/den := x mod M reconstructed; 1 on success. */
static int reconstruct(DUPZrecomb rs, const mpz_t x)
{
    return ratrecon(rs->num, rs->den, rs->D, x, rs->M) == 0;
}

static int den_divides_lc(DUPZrecomb rs) { return mpz_divisible_p(*lc_of(rs), rs->den); }

static double log_num_over_den(DUPZrecomb rs) { return ZZlog(rs->num) - ZZlog(rs->den); }

/* ---------------------------------------------------------------------------------- */
/* Set-up                                                                               */

void DUPZrecomb_bounds(DUPZrecomb rs)
{
    double log_lc = ZZlog(*lc_of(rs));
    if (ZZlog(rs->M) > 2 * log_lc + std::log(2.0)) mpz_abs(rs->D, *lc_of(rs));
    else {
        mpz_set_ui(rs->D, 0);
        mpz_setbit(rs->D, mpz_sizeinbase(rs->M, 4) - 1);
    }
    mpz_fdiv_q(rs->N, rs->M, rs->D);
    mpz_fdiv_q_2exp(rs->N, rs->N, 1);
}

/* x mod M, centred, scaled into [-1/2, 1/2] through its top 63 bits (s low bits
 * dropped, m the top of M). */
static double centred_weight(DUPZrecomb rs, mpz_t x, size_t s, double m)
{
    mpz_mod(x, x, rs->M);
    if (mpz_cmp(x, rs->t2) > 0) mpz_sub(x, x, rs->M);
    mpz_tdiv_q_2exp(x, x, s);
    return mpz_get_d(x) / m;
}

/* The weights of the trace tests. A true factor's roots a (of f, whose leading
 * coefficient is lc) give integers lc sum a and lc^2 sum a^2 below deg (lc R) and
 * deg (lc R)^2: modulo M their sums over the subset lie that close to integers. The
 * second test catches what the first cannot: factors whose traces all vanish, as the
 * quadratics x^2 - c into which the Swinnerton-Dyer polynomials split. */
void DUPZrecomb_weights(DUPZrecomb rs)
{
    size_t bits = mpz_sizeinbase(rs->M, 2), s = bits > 63 ? bits - 63 : 0;
    mpz_fdiv_q_2exp(rs->t2, rs->M, 1);
    mpz_tdiv_q_2exp(rs->t1, rs->M, s);
    double m = mpz_get_d(rs->t1);
    mpz_t lc2, sq;
    mpz_inits(lc2, sq, NULL);
    ExactUnwind guard([&] { mpz_clears(lc2, sq, NULL); });
    mpz_mul(lc2, *lc_of(rs), *lc_of(rs));
    for (int i = 0; i < rs->n; i++) {
        if (rs->state[i] != 0) continue;
        DUPZ g = rs->lifted[i];
        mpz_mul(rs->t1, g->coeffs[g->deg - 1], *lc_of(rs));
        rs->weights[i] = centred_weight(rs, rs->t1, s, m);
        /* g monic: the sum of its squared roots is c_(d-1)^2 - 2 c_(d-2) */
        mpz_mul(sq, g->coeffs[g->deg - 1], g->coeffs[g->deg - 1]);
        if (g->deg >= 2) mpz_submul_ui(sq, g->coeffs[g->deg - 2], 2);
        mpz_mul(sq, sq, lc2);
        rs->weights2[i] = centred_weight(rs, sq, s, m);
    }
    rs->prefix[0] = 0;
    rs->prefix2[0] = 0;
    double R = rs->st->bounds->root, log_lc = ZZlog(*lc_of(rs)), log_M = ZZlog(rs->M);
    mpz_clears(lc2, sq, NULL);
    double log_deg = std::log((double)rs->st->f->deg) + std::log(10.0);
    rs->tolerance = std::exp(R + log_lc - log_M) + std::ldexp(1.0, -51);
    rs->real_test = log_deg + R + log_lc <= log_M;
    rs->tolerance2 = std::exp(2 * (R + log_lc) - log_M) + std::ldexp(1.0, -51);
    rs->real_test2 = rs->real_test && log_deg + 2 * (R + log_lc) <= log_M;
}

/* f at x0, 1, -1 and the bound at x0, for the current f and root bound. */
static void recomb_values(DUPZrecomb rs)
{
    double R = rs->st->bounds->root;
    rs->log_bound_x0 = R + std::log(std::exp(std::log((double)std::abs(rs->x0)) - R) + 1);
    DUPZeval_small(rs->f_x0, rs->st->f, rs->x0);
    DUPZeval_small(rs->f_1, rs->st->f, 1);
    DUPZeval_small(rs->f_m1, rs->st->f, -1);
}

DUPZrecomb DUPZrecomb_new(DUPZfactor_state st)
{
    DUPZrecomb rs = (DUPZrecomb)ExactCalloc(1, sizeof *rs);
    if (rs == nullptr) return nullptr;
    int n = DUPFFlist_length(st->list), deg = st->f->deg;
    rs->st = st;
    rs->n = rs->n_rem = n;
    rs->n_start = deg;
    rs->lifted = (DUPZ *)ExactMalloc((size_t)n * sizeof(DUPZ));
    rs->state = (int *)ExactCalloc((size_t)n, sizeof(int));
    rs->weights = (double *)ExactCalloc((size_t)n, sizeof(double));
    rs->prefix = (double *)ExactCalloc((size_t)n + 1, sizeof(double));
    rs->weights2 = (double *)ExactCalloc((size_t)n, sizeof(double));
    rs->prefix2 = (double *)ExactCalloc((size_t)n + 1, sizeof(double));
    rs->chosen = (int *)ExactCalloc((size_t)n, sizeof(int));
    rs->side = (int *)ExactCalloc((size_t)n, sizeof(int));
    rs->memo_index = (int *)ExactMalloc((size_t)n * sizeof(int));
    rs->values = (mpz_t *)ExactMalloc((size_t)n * sizeof(mpz_t));
    rs->memo_prod = (mpz_t *)ExactMalloc((size_t)n * sizeof(mpz_t));
    rs->cand = DUPZnew(deg);
    rs->quot = DUPZnew(deg);
    rs->rem = DUPZnew(deg);
    /* the integers first, so that the record can be freed from here on */
    mpz_inits(rs->M, rs->f_x0, rs->f_1, rs->f_m1, rs->N, rs->D, rs->num, rs->den, rs->t1, rs->t2, NULL);
    if (rs->values != nullptr && rs->memo_prod != nullptr) {
        for (int i = 0; i < n; i++) {
            mpz_init(rs->values[i]);
            mpz_init(rs->memo_prod[i]);
        }
        rs->integers = 1;
    }
    if (!rs->lifted || !rs->state || !rs->weights || !rs->prefix || !rs->weights2 || !rs->prefix2 ||
        !rs->chosen || !rs->side || !rs->memo_index || !rs->integers || !rs->cand || !rs->quot || !rs->rem) {
        DUPZrecomb_free(rs);   /* refused */
        return nullptr;
    }
    ExactUnwind guard([&] { DUPZrecomb_free(rs); });
    DUPZhensel_leaves(rs->lifted, st->tree, 0);
    mpz_set(rs->M, st->modulus);
    DUPZrecomb_weights(rs);
    int r = rand() % 20;
    rs->x0 = r - 10 != 0 ? r - 10 : 10;
    recomb_values(rs);
    for (int i = 0; i < n; i++) {
        DUPZeval_small(rs->values[i], rs->lifted[i], rs->x0);
        rs->memo_index[i] = -1;
    }
    DUPZrecomb_bounds(rs);
    return ExactHandOver(rs);
}

void DUPZrecomb_free(DUPZrecomb rs)
{
    if (rs == nullptr) return;
    for (int i = 0; rs->integers && i < rs->n; i++) {
        mpz_clear(rs->values[i]);
        mpz_clear(rs->memo_prod[i]);
    }
    mpz_clears(rs->M, rs->f_x0, rs->f_1, rs->f_m1, rs->N, rs->D, rs->num, rs->den, rs->t1, rs->t2, NULL);
    for (DUPZ x : {rs->cand, rs->quot, rs->rem}) DUPZfree(x);
    ExactFree(rs->values);
    ExactFree(rs->memo_prod);
    ExactFree(rs->memo_index);
    ExactFree(rs->side);
    ExactFree(rs->chosen);
    ExactFree(rs->prefix);
    ExactFree(rs->prefix2);
    ExactFree(rs->weights2);
    ExactFree(rs->weights);
    ExactFree(rs->state);
    ExactFree(rs->lifted);
    ExactFree(rs);
}

/* ---------------------------------------------------------------------------------- */
/* The tests of a complete subset                                                       */

/* The side to test: the subset, or its complement when that is the smaller. */
static void choose_side(DUPZrecomb rs)
{
    int deg = rs->st->f->deg;
    rs->complement = !rs->all_sizes && rs->subset_deg > deg / 2;
    rs->side_count = 0;
    if (!rs->complement) {
        for (int i = 0; i < rs->k; i++) rs->side[rs->side_count++] = rs->chosen[i];
        rs->side_deg = rs->subset_deg;
    } else {
        for (int i = 0; i < rs->n; i++)
            if (rs->state[i] == 0) rs->side[rs->side_count++] = i;
        rs->side_deg = deg - rs->subset_deg;
    }
}

/* The floating-point trace test on a weight sum x of a subset of degree deg. Every
 * weight lies in [-1/2, 1/2], so x fits a long long; its conversion truncates inline,
 * where std::round is a library call on the path every subset takes. */
static int near_integer(double x, double tolerance)
{
    const double nearest = (double)(long long)(x < 0 ? x - 0.5 : x + 0.5);   /* half away from zero */
    return std::fabs(x - nearest) < tolerance;
}

static int trace_near_integer(DUPZrecomb rs, double x, int deg) { return near_integer(x, rs->tolerance * deg); }

/* Both floating-point trace tests on the weight sums x and x2 of a subset. */
static int traces_near_integers(DUPZrecomb rs, double x, double x2, int deg)
{
    return trace_near_integer(rs, x, deg) && (!rs->real_test2 || near_integer(x2, rs->tolerance2 * deg));
}

static int trace_passes_real(DUPZrecomb rs)
{
    return traces_near_integers(rs, rs->prefix[rs->k], rs->prefix2[rs->k], rs->subset_deg);
}

int DUPZrecomb_test_trace(DUPZrecomb rs)
{
    mpz_set_ui(rs->t1, 0);
    for (int i = 0; i < rs->side_count; i++) {
        DUPZ g = rs->lifted[rs->side[i]];
        mpz_add(rs->t1, rs->t1, g->coeffs[g->deg - 1]);
    }
    mpz_mod(rs->t1, rs->t1, rs->M);
    if (!reconstruct(rs, rs->t1)) return 0;
    if (mpz_sgn(rs->num) == 0) return 1;
    return log_num_over_den(rs) <= std::log((double)rs->side_deg) + rs->st->bounds->root + 0.001 &&
           den_divides_lc(rs);
}

/* Product of the subset's constant terms mod M through the memo of prefixes. */
static void subset_constant(DUPZrecomb rs, mpz_t out)
{
    for (int i = 0; i < rs->k; i++) {
        if (rs->memo_index[i] == rs->chosen[i]) continue;
        const mpz_t &c = rs->lifted[rs->chosen[i]]->coeffs[0];
        if (i == 0) mpz_mod(rs->memo_prod[0], c, rs->M);
        else {
            mpz_mul(rs->memo_prod[i], rs->memo_prod[i - 1], c);
            mpz_mod(rs->memo_prod[i], rs->memo_prod[i], rs->M);
        }
        rs->memo_index[i] = rs->chosen[i];
        if (i + 1 < rs->n) rs->memo_index[i + 1] = -1;
    }
    mpz_set(out, rs->memo_prod[rs->k - 1]);
}

int DUPZrecomb_test_constant(DUPZrecomb rs)
{
    if (!rs->complement) subset_constant(rs, rs->t1);
    else {
        mpz_set_ui(rs->t1, 1);
        for (int i = 0; i < rs->side_count; i++) {
            mpz_mul(rs->t1, rs->t1, rs->lifted[rs->side[i]]->coeffs[0]);
            mpz_mod(rs->t1, rs->t1, rs->M);
        }
    }
    if (!reconstruct(rs, rs->t1)) return 0;
    if (mpz_sgn(rs->num) == 0 || !mpz_divisible_p(rs->st->f->coeffs[0], rs->num) || !den_divides_lc(rs)) return 0;
    rs->log_const = log_num_over_den(rs);
    return 1;
}

int DUPZrecomb_test_value(DUPZrecomb rs)
{
    if (rs->side_deg * rs->log_bound_x0 + 0.001 > ZZlog(rs->N) - ZZlog(rs->D)) return 1;   /* cannot decide */
    mpz_set_ui(rs->t1, 1);
    for (int i = 0; i < rs->side_count; i++) {
        mpz_mul(rs->t1, rs->t1, rs->values[rs->side[i]]);
        mpz_mod(rs->t1, rs->t1, rs->M);
    }
    if (!reconstruct(rs, rs->t1) || mpz_sgn(rs->num) == 0) return 0;
    return mpz_divisible_p(rs->f_x0, rs->num) && den_divides_lc(rs);
}

/* The candidate: the product of the side's factors with coefficients mod M. */
static void side_product(DUPZrecomb rs)
{
    DUPZassign(rs->cand, rs->lifted[rs->side[0]]);
    for (int i = 1; i < rs->side_count; i++) {
        DUPZmul3(rs->rem, rs->cand, rs->lifted[rs->side[i]]);
        DUPZmod_mpz(rs->rem, rs->M);
        DUPZswap(rs->cand, rs->rem);
    }
}

int DUPZrecomb_test_coefficients(DUPZrecomb rs)
{
    side_product(rs);
    DUPZ c = rs->cand, dens = rs->quot;       /* the quotient's room holds the denominators */
    int a = rs->side_deg;
    double R = rs->st->bounds->root, Rr = rs->st->bounds->root_rev;
    double G = 0.001, F = a * Rr + rs->log_const + 0.001;
    mpz_t &L = rs->t2;
    mpz_set_ui(L, 1);
    for (int j = a - 1; j >= 0; j--) {
        double step = std::log((double)(j + 1)) - std::log((double)(a - j));
        G += step + R;
        F += step - Rr;
        if (mpz_sgn(c->coeffs[j]) == 0) continue;
        if (!reconstruct(rs, c->coeffs[j]) || !den_divides_lc(rs)) return 0;
        double size = log_num_over_den(rs);
        if (size > G || size > F) return 0;
        mpz_set(c->coeffs[j], rs->num);
        mpz_set(dens->coeffs[j], rs->den);
        mpz_lcm(L, L, rs->den);
    }
    for (int j = 0; j < a; j++) {
        if (mpz_sgn(c->coeffs[j]) == 0) continue;
        mpz_divexact(rs->t1, L, dens->coeffs[j]);
        mpz_mul(c->coeffs[j], c->coeffs[j], rs->t1);
    }
    mpz_set(c->coeffs[a], L);
    return 1;
}

int DUPZrecomb_test_division(DUPZrecomb rs)
{
    DUPZeval_small(rs->t1, rs->cand, 1);
    if (mpz_sgn(rs->t1) == 0 || !mpz_divisible_p(rs->f_1, rs->t1)) return 0;
    DUPZeval_small(rs->t1, rs->cand, -1);
    if (mpz_sgn(rs->t1) == 0 || !mpz_divisible_p(rs->f_m1, rs->t1)) return 0;
    DUPZdiv4(rs->quot, rs->rem, rs->st->f, rs->cand);
    if (rs->rem->deg >= 0) return 0;
    if (rs->complement) DUPZswap(rs->cand, rs->quot);   /* the candidate is the subset's factor */
    return 1;
}

/* ---------------------------------------------------------------------------------- */
/* Accepting a factor                                                                   */

/* Keeps the factors of one prime's list that divide f mod p and intersects the
 * degree set; 1 when that proves f irreducible. */
static int refilter_prime(DUPZfactor_state st, int j)
{
    FFselect(st->fields[j]);
    DUPFF image = DUPZ_to_DUPFF(st->f);
    if (image == nullptr) return 0;   /* refused: the lists stay, and the search's poll stops */
    DUPFFlist kept = nullptr, node = st->lists[j];
    while (node != nullptr) {
        DUPFFlist next = node->next;
        node->next = nullptr;
        DUPFF r = DUPFFrem(image, node->poly);
        if (r == nullptr || r->deg < 0) kept = DUPFFlist_append(kept, node);   /* kept when refused */
        else DUPFFlist_free_node(node);
        DUPFFfree(r);
        node = next;
    }
    DUPFFfree(image);
    st->lists[j] = kept;
    if (j == st->prime_index) st->list = kept;
    return DUPZfactor_degree_set(st->degset, kept);
}

void DUPZrecomb_accept(DUPZrecomb rs)
{
    DUPZfactor_state st = rs->st;
    DUPZfactors_add(st->result, rs->cand);
    DUPZswap(st->f, rs->quot);
    rs->n_rem -= rs->k;
    for (int i = st->f->deg + 1; i <= rs->n_start; i++) st->degset[i] = 0;
    int irreducible = 0;
    for (int j = 0; j < st->nprimes && !irreducible; j++) irreducible = refilter_prime(st, j);
    FFselect(st->fields[st->prime_index]);
    if (irreducible) {
        DUPZfactors_add(st->result, st->f);
        for (int i = 0; i < rs->n; i++) rs->state[i] = 1;
        rs->n_rem = 0;
        st->f->deg = 0;
        return;
    }
    if (st->d > st->f->deg / 2) st->d = st->f->deg / 2;
    while (st->d > 0 && !st->degset[st->d]) st->d--;
    DUPZbounds_update(st->bounds, st->f, st->d);
    DUPZfactor_precision(st);
    recomb_values(rs);
    DUPZrecomb_bounds(rs);
    DUPZrecomb_weights(rs);
}

/* ---------------------------------------------------------------------------------- */
/* The search                                                                           */

/* All tests of the complete subset, cheapest first; accepts it when they pass. */
static int test_subset(DUPZrecomb rs)
{
    if (!rs->st->degset[rs->subset_deg]) return 0;
    /* the floating-point trace reads only the subset's prefix sum: most subsets end
       here, before the side is listed, which costs a pass over all the factors */
    if (rs->real_test && !trace_passes_real(rs)) return 0;
    choose_side(rs);
    if (!rs->real_test && !DUPZrecomb_test_trace(rs)) return 0;
    if (!DUPZrecomb_test_constant(rs) || !DUPZrecomb_test_value(rs) ||
        !DUPZrecomb_test_coefficients(rs) || !DUPZrecomb_test_division(rs))
        return 0;
    /* a division refused leaves a remainder that proves nothing */
    if (ExactPoll()) { rs->st->failed = 1; return 0; }
    DUPZrecomb_accept(rs);
    return 1;
}

/* The last factor of subsets whose first k - 1 are chosen (k >= 2): the same subsets
 * in the same order as the general search, but the degree and the floating-point trace
 * are tried on the sums before any bookkeeping, since nearly every subset fails them
 * and their number grows exponentially. */
static int search_last(DUPZrecomb rs, int start)
{
    const int last = rs->k - 1;
    const double base = rs->prefix[last], base2 = rs->prefix2[last];
    for (int i = start; i < rs->n; i++) {
        if (rs->state[i] != 0) continue;
        const int deg = rs->lifted[i]->deg, subset_deg = rs->subset_deg + deg;
        if (!rs->st->degset[subset_deg]) continue;
        if (rs->real_test && !traces_near_integers(rs, base + rs->weights[i], base2 + rs->weights2[i], subset_deg))
            continue;
        rs->chosen[last] = i;
        rs->state[i] = 2;
        rs->subset_deg = subset_deg;
        rs->prefix[last + 1] = base + rs->weights[i];
        rs->prefix2[last + 1] = base2 + rs->weights2[i];
        const int found = test_subset(rs);
        rs->subset_deg -= deg;
        if (found) return 1;
        rs->state[i] = 0;
    }
    return 0;
}

/* A search node costs a few word operations: asking the poll at each one cost S6 a tenth
 * of its time. */
enum { POLL_VISITS = 256 };

int DUPZrecomb_search(DUPZrecomb rs, int avail, int depth, int start)
{
    int k = rs->k;
    if (rs->st->failed) return 0;
    if (++rs->visits % POLL_VISITS == 0 && ExactPoll()) { rs->st->failed = 1; return 0; }
    if (depth > 0 && depth == k - 1) return search_last(rs, start);
    for (;;) {
        if (avail < k - depth || rs->st->failed) return 0;
        if (depth == k) return test_subset(rs);
        while (start < rs->n && rs->state[start] != 0) start++;
        if (start >= rs->n) return 0;
        int deg = rs->lifted[start]->deg;
        rs->chosen[depth] = start;
        rs->state[start] = 2;
        rs->subset_deg += deg;
        rs->prefix[depth + 1] = rs->prefix[depth] + rs->weights[start];
        rs->prefix2[depth + 1] = rs->prefix2[depth] + rs->weights2[start];
        int found = DUPZrecomb_search(rs, avail - 1, depth + 1, start + 1);
        rs->subset_deg -= deg;
        if (!found) {
            rs->state[start] = 0;
            /* a subset of half the factors and its complement are the same test */
            if (depth == 0 && !rs->all_sizes && rs->n_rem == 2 * k) return 0;
            start++;
            avail--;
            continue;
        }
        if (depth > 0) return 1;
        if (rs->n_rem <= k || (!rs->all_sizes && rs->n_rem < 2 * k)) return 1;
        start++;
        avail -= k;
    }
}

/* Which sizes to search: up to half when the precision allows reconstructing the
 * larger side too, else every size with the subset itself. Returns the largest. */
static int choose_sizes(DUPZrecomb rs)
{
    DUPZfactor_state st = rs->st;
    int precise = ZZlog(rs->M) > 2 * ZZlog(*lc_of(rs)) + st->bounds->B_min + 0.7;
    rs->all_sizes = !precise;
    return precise ? rs->n_rem / 2 : rs->n_rem - 1;
}

/* Subsets of the search beyond which the lattice recombination is tried first. */
enum { RECOMB_LATTICE_SUBSETS = 1 << 12 };

/* 1 when C(n, k) exceeds the subsets the search is left to try. */
static int too_many_subsets(int n, int k)
{
    double c = 1;
    for (int i = 1; i <= k; i++) c = c * (n - k + i) / i;
    return c > (double)RECOMB_LATTICE_SUBSETS;
}

/* The lattice recombination of the factors still available; 1 when it has found them. */
static int recombine_by_lattice(DUPZrecomb rs)
{
    int *idx = (int *)ExactMalloc((size_t)rs->n * sizeof(int)), r = 0;
    if (!idx) return 0;   /* refused: the caller's poll stops */
    ExactUnwind guard([&] { ExactFree(idx); });
    for (int i = 0; i < rs->n; i++)
        if (rs->state[i] == 0) idx[r++] = i;
    int done = DUPZrecomb_lattice(rs->st, rs->lifted, idx, r, rs->M);
    ExactFree(ExactHandOver(idx));
    if (!done) return 0;
    for (int i = 0; i < rs->n; i++) rs->state[i] = 1;
    rs->n_rem = 0;
    return 1;
}

void DUPZrecomb_run(DUPZrecomb rs)
{
    int n_max = choose_sizes(rs), lattice_tried = 0;
    for (int k = 1; k < rs->n_rem && k <= n_max; k++) {
        if (!lattice_tried && too_many_subsets(rs->n_rem, k)) {
            lattice_tried = 1;
            if (recombine_by_lattice(rs)) return;
            /* A lattice stopped by the poll is no failed lattice: stop, do not search on. */
            if (ExactPoll()) { rs->st->failed = 1; return; }
        }
        rs->k = k;
        rs->memo_index[k - 1] = -1;
        DUPZrecomb_search(rs, rs->n_rem, 0, 0);
        if (rs->st->failed) return;   /* stopped by the poll */
        n_max = choose_sizes(rs);
    }
    if (rs->st->f->deg > 0) {
        DUPZfactors_add(rs->st->result, rs->st->f);
        rs->st->f->deg = 0;
    }
}
