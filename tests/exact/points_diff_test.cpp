// The point engines against another system: seeded point sets and zero-dimensional ideals
// whose monic reduced Groebner bases Singular computed (data/make_points_data.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exact/ffmat.h"
#include "exact/points/bm.h"
#include "exact/points/gbm.h"
#include "exact/qmat.h"
#include "points_helpers.h"

/* An order by its data name; ctx points to this record. */
struct named_order {
    int n;
    std::string name;
    // Read for every case, but used only when the name is none of lp, Dp and dp.
    std::vector<int> weights;
};

static int order_by_name(const int *a, const int *b, void *opaque)
{
    // The engines pass this pointer back unchanged on each comparison, so the record must outlive
    // the engine call. A positive result means a is the greater power product.
    const named_order *o = (const named_order *)opaque;
    // The shared orders take a pointer to the number of variables as their context, so they get
    // the address of a local copy rather than the record.
    int n = o->n;
    if (o->name == "lp") return order_lex(a, b, &n);
    if (o->name == "Dp") return order_deglex(a, b, &n);
    if (o->name == "dp") return order_degrevlex(a, b, &n);
    long da = 0, db = 0;   /* wp: weighted degree, then reverse lexicographic */
    for (int i = 0; i < n; i++) {
        da += (long)o->weights[i] * a[i];
        db += (long)o->weights[i] * b[i];
    }
    if (da != db) return da > db ? 1 : -1;
    // On equal weighted degree, the smaller exponent in the last differing variable wins. With
    // weights 1, 2 the products x^2 and y both weigh 2, and x^2 is greater because its y exponent
    // is 0 against 1.
    for (int i = n - 1; i >= 0; i--)
        if (a[i] != b[i]) return a[i] < b[i] ? 1 : -1;
    return 0;
}

/* A polynomial as the set of its terms "e1,..,en:coefficient" (coefficients canonical:
 * residues 0..p-1 over F_p, lowest terms over Q). */
typedef std::set<std::string> term_set;

static std::string exps_text(const int *e, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(e[i]);
    return s;
}

static std::string canonical_coeff(const std::string &text, long p)
{
    mpq_t q;
    mpq_init(q);
    mpq_set_str(q, text.c_str(), 10);
    // GMP does not reduce a fraction when it parses one, so 2/4 and 1/2 would otherwise print as
    // different texts.
    mpq_canonicalize(q);
    std::string out;
    if (p != 0) {
        mpz_t r, d;
        mpz_inits(r, d, NULL);
        mpz_set_ui(d, (unsigned long)p);
        // Numerator times inverse denominator gives the residue, so p must not divide the
        // denominator. For -1/2 mod 5 the inverse of 2 is 3, the product is -3, and the final
        // reduction makes it 2, since GMP's mod never returns a negative value.
        mpz_invert(r, mpq_denref(q), d);
        mpz_mul(r, r, mpq_numref(q));
        mpz_mod_ui(r, r, (unsigned long)p);
        out = std::to_string(mpz_get_ui(r));
        mpz_clears(r, d, NULL);
    } else {
        char *s = mpq_get_str(nullptr, 10, q);
        out = s;
        free(s);
    }
    mpq_clear(q);
    return out;
}

/* Reads "gb count" and the basis lines. */
static std::set<term_set> read_basis(std::istream &in, long p)
{
    std::string word;
    int count = 0;
    in >> word >> count;
    std::string line;
    // Reading the count with >> stops before the line end, so the rest of that line is consumed
    // here; otherwise the first basis element would read as empty.
    std::getline(in, line);
    std::set<term_set> basis;
    for (int k = 0; k < count; k++) {
        std::getline(in, line);
        std::istringstream terms(line);
        term_set f;
        for (std::string t; terms >> t;) {
            const size_t colon = t.find(':');
            f.insert(t.substr(0, colon) + ":" + canonical_coeff(t.substr(colon + 1), p));
        }
        if (!f.empty()) basis.insert(f);   /* the zero ideal prints one empty line */
    }
    return basis;
}

/* The leading power products of a basis under the order, for failure messages. */
static std::string leads_text(const std::set<term_set> &basis, named_order *o)
{
    std::set<std::string> leads;
    for (const term_set &f : basis) {
        std::vector<int> best;
        for (const std::string &t : f) {
            std::vector<int> e;
            std::istringstream in(t.substr(0, t.find(':')));
            for (std::string x; std::getline(in, x, ',');) e.push_back(std::stoi(x));
            // An empty best means no term has been seen yet; after that, the greater exponent
            // vector under the case's order is kept.
            if (best.empty() || order_by_name(e.data(), best.data(), o) > 0) best = e;
        }
        leads.insert("[" + exps_text(best.data(), o->n) + "]");
    }
    std::string out;
    for (const std::string &t : leads) out += t;
    return out;
}

static std::string rational_text(const mpq_t q)
{
    char *s = mpq_get_str(nullptr, 10, q);
    std::string out(s);
    free(s);
    return out;
}

/* The basis of a state: over F_p from its rows, over Q from R. */
static std::set<term_set> our_basis(const bm_state *S, const bm_result *R)
{
    // R selects the field: null means residues taken from the state's rows, otherwise the rational
    // coefficients of R. The result is a set, so the order in which the engine finds the basis
    // elements does not matter.
    std::set<term_set> basis;
    for (int g = 0; g < S->nGB; g++) {
        const int t = S->gblist[g];
        // The leading term is not stored among the coefficients: it is the row's own power product
        // with coefficient 1, and the loop adds only the tail.
        term_set f{exps_text(S->pps[t], S->n) + ":1"};
        for (int c = 0; c < S->N; c++) {
            // Over F_p the coefficients sit in the second half of the row, from index N on. Zero
            // entries are dropped because the expected text lists only terms that occur.
            const bool zero = R ? mpq_sgn(R->basis[g][c]) == 0 : S->rows[t][S->N + c] == 0;
            if (zero) continue;
            const std::string k = R ? rational_text(R->basis[g][c]) : std::to_string(S->rows[t][S->N + c]);
            // A column index is not itself a power product: bm_column_row gives the row whose
            // exponents belong to column c of row t.
            f.insert(exps_text(S->pps[bm_column_row(S, t, c)], S->n) + ":" + k);
        }
        basis.insert(f);
    }
    return basis;
}

/* Projective points as primitive integer vectors, the representatives the engine uses. */
static void make_primitive(mpq_t *pt, int n)
{
    mpz_t g;
    mpz_init(g);
    // Works on numerators alone, so the coordinates must be integers. The gcd starts at 0 and is
    // never negative, so signs survive: (4, -6, 2) becomes (2, -3, 1). The guard below skips an
    // all-zero vector, where the division would be by zero.
    for (int v = 0; v < n; v++) mpz_gcd(g, g, mpq_numref(pt[v]));
    for (int v = 0; v < n && mpz_sgn(g) != 0; v++) mpz_divexact(mpq_numref(pt[v]), mpq_numref(pt[v]), g);
    mpz_clear(g);
}

TEST(points_against_peer, bases_equal_and_separators_separate)
{
    std::ifstream in(std::string(EXACT_TEST_DATA) + "/points_cases.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    // The first line of the data is read and dropped before the cases start.
    std::getline(in, line);
    int cases = 0;
    for (std::string word; in >> word;) {
        ASSERT_EQ(word, "case");
        long p;
        int n, affine, N;
        named_order order;
        in >> p >> n >> order.name >> affine >> N;
        order.n = n;
        order.weights.resize(n);
        for (int &w : order.weights) in >> w;
        std::vector<std::vector<std::string>> text(N, std::vector<std::string>(n));
        for (auto &row : text)
            for (auto &c : row) in >> c;
        // The basis follows the coordinates in the stream, so it must be read now, before any
        // engine runs.
        std::set<term_set> expected = read_basis(in, p);
        const std::string label = "case " + std::to_string(cases) + " p " + std::to_string(p) + " n " +
                                  std::to_string(n) + " N " + std::to_string(N) + " " + order.name +
                                  (affine ? " affine" : " projective");
        cases++;
        std::vector<mpq_t *> pts(N);
        for (int i = 0; i < N; i++) {
            // mpq_t is an array type and does not fit in a std::vector, so each point is a plain
            // block whose entries are initialised, cleared and freed by hand.
            pts[i] = (mpq_t *)malloc(sizeof(mpq_t) * n);
            for (int v = 0; v < n; v++) {
                mpq_init(pts[i][v]);
                mpq_set_str(pts[i][v], text[i][v].c_str(), 10);
                mpq_canonicalize(pts[i][v]);
            }
        }
        bm_state *S = nullptr;
        if (p != 0) {
            // The field has to be selected before the coordinates are converted, because the
            // element operations take no field argument. It is destroyed only after the last
            // check, since ff_result_faults still multiplies in it.
            FF F = FFctor((uint32_t)p);
            FFselect(F);
            std::vector<FFelem> store((size_t)N * n);
            std::vector<FFelem *> rows(N);
            for (int i = 0; i < N; i++) {
                rows[i] = store.data() + (size_t)i * n;
                for (int v = 0; v < n; v++) FFfrom_mpq(&rows[i][v], pts[i][v]);
            }
            int st = affine ? bm_affine_FF(&S, n, N, rows.data(), order_by_name, &order)
                            : bm_projective_FF(&S, n, N, rows.data(), order_by_name, &order);
            ASSERT_EQ(st, BM_OK) << label;
            // Comparing the leading terms first gives a short message when the bases differ; the
            // full comparison follows.
            EXPECT_EQ(leads_text(our_basis(S, nullptr), &order), leads_text(expected, &order)) << label;
            EXPECT_EQ(our_basis(S, nullptr), expected) << label;
            // The data holds only bases, so the separators are checked by evaluating them at the
            // points.
            EXPECT_EQ(ff_result_faults(S, rows.data(), order_by_name, &order), 0) << label;
            FFdtor(F);
        } else {
            bm_result *R = nullptr;
            int st = affine ? bm_affine_QQ(&R, &S, n, N, pts.data(), order_by_name, &order)
                            : bm_projective_QQ(&R, &S, n, N, pts.data(), order_by_name, &order);
            ASSERT_EQ(st, BM_OK) << label;
            EXPECT_EQ(leads_text(our_basis(S, R), &order), leads_text(expected, &order)) << label;
            EXPECT_EQ(our_basis(S, R), expected) << label;
            // A separator must be 1 at its own point, and that value depends on how a projective
            // point is scaled. The rescaling comes after the engine has run on the points as
            // given, and before the evaluation.
            if (!affine)
                for (int i = 0; i < N; i++) make_primitive(pts[i], n);
            EXPECT_EQ(q_result_faults(R, S, pts), 0) << label;
            bm_result_free(R);
        }
        bm_state_free(S);
        for (mpq_t *row : pts) {
            for (int v = 0; v < n; v++) mpq_clear(row[v]);
            free(row);
        }
    }
    // The loop simply ends when reading fails, so the count catches data that stops early.
    EXPECT_EQ(cases, 200);
}

/* --- GBM ------------------------------------------------------------------------------------------ */

TEST(gbm_against_peer, bases_of_multiplication_matrices)
{
    std::ifstream in(std::string(EXACT_TEST_DATA) + "/gbm_cases.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    int cases = 0;
    for (std::string word; in >> word;) {
        ASSERT_EQ(word, "case");
        long p;
        int n, ns;
        named_order order;
        in >> p >> n >> order.name;
        order.n = n;
        order.weights.resize(n);
        for (int &w : order.weights) in >> w;
        in >> word >> ns;
        // Each of the ns blocks has its own dimension and holds n square matrices, one per
        // variable, listed row by row.
        std::vector<int> dims(ns);
        std::vector<std::vector<QQmat *>> mats(ns);
        for (int k = 0; k < ns; k++) {
            in >> word >> dims[k];
            for (int v = 0; v < n; v++) {
                QQmat *M = QQmat_new(dims[k], dims[k]);
                for (int i = 0; i < dims[k]; i++)
                    for (int j = 0; j < dims[k]; j++) {
                        std::string e;
                        in >> e;
                        mpq_set_str(M->rows[i][j], e.c_str(), 10);
                        mpq_canonicalize(M->rows[i][j]);
                    }
                mats[k].push_back(M);
            }
        }
        std::set<term_set> expected = read_basis(in, p);
        const std::string label = "gbm case " + std::to_string(cases++) + " " + order.name;
        std::set<term_set> ours;
        gbm_state *S = nullptr;
        if (p != 0) {
            FF F = FFctor((uint32_t)p);
            FFselect(F);
            std::vector<std::vector<FFmat *>> fm(ns);
            std::vector<FFmat **> blocks(ns);
            std::vector<std::vector<FFelem>> init(ns);
            std::vector<FFelem *> inits(ns);
            for (int k = 0; k < ns; k++) {
                for (int v = 0; v < n; v++) {
                    fm[k].push_back(FFmat_new(dims[k], dims[k]));
                    QQmat_reduce_mod_p(fm[k][v], mats[k][v]);
                }
                // Taken only after all matrices of the block are appended, because a growing
                // vector may move its storage and leave the pointer stale.
                blocks[k] = fm[k].data();
                init[k].assign(dims[k], 0);
                // The starting vector of each block is the first unit vector, in both the F_p and
                // the rational branch.
                init[k][0] = 1;
                inits[k] = init[k].data();
            }
            ASSERT_EQ(gbm_FF(&S, n, ns, dims.data(), inits.data(), blocks.data(), order_by_name, &order), BM_OK) << label;
            for (int g = 0; g < S->nGB; g++) {
                const int t = S->gblist[g];
                term_set f{exps_text(S->pps[t], n) + ":1"};
                // A negative pivot marks a column without a standard monomial, so it adds no term.
                // For the others, pivot[c] is the row whose exponents name the monomial, and the
                // coefficients start at index D.
                for (int c = 0; c < S->D; c++)
                    if (S->pivot[c] >= 0 && S->rows[t][S->D + c] != 0)
                        f.insert(exps_text(S->pps[S->pivot[c]], n) + ":" + std::to_string(S->rows[t][S->D + c]));
                ours.insert(f);
            }
            for (auto &block : fm)
                for (FFmat *W : block) FFmat_free(W);
            FFdtor(F);
        } else {
            std::vector<QQmat **> blocks(ns);
            std::vector<mpq_t *> inits(ns);
            for (int k = 0; k < ns; k++) {
                blocks[k] = mats[k].data();
                inits[k] = (mpq_t *)malloc(sizeof(mpq_t) * dims[k]);
                for (int i = 0; i < dims[k]; i++) mpq_init(inits[k][i]);
                // mpq_init sets each entry to 0, so setting the first one completes the unit
                // vector.
                mpq_set_ui(inits[k][0], 1, 1);
            }
            QQmat *X = nullptr;
            ASSERT_EQ(gbm_QQ(&S, &X, n, ns, dims.data(), inits.data(), blocks.data(), order_by_name, &order), BM_OK) << label;
            // Row j of X belongs to the j-th column that has a pivot, so the standard monomials
            // are gathered in column order with the others skipped. Column g of X then holds the
            // tail of basis element g.
            std::vector<int *> stdpp;
            for (int c = 0; c < S->D; c++)
                if (S->pivot[c] >= 0) stdpp.push_back(S->pps[S->pivot[c]]);
            for (int g = 0; g < S->nGB; g++) {
                term_set f{exps_text(S->pps[S->gblist[g]], n) + ":1"};
                for (size_t j = 0; j < stdpp.size(); j++)
                    if (mpq_sgn(X->rows[j][g]) != 0) f.insert(exps_text(stdpp[j], n) + ":" + rational_text(X->rows[j][g]));
                ours.insert(f);
            }
            QQmat_free(X);
            for (int k = 0; k < ns; k++) {
                for (int i = 0; i < dims[k]; i++) mpq_clear(inits[k][i]);
                free(inits[k]);
            }
        }
        EXPECT_EQ(ours, expected) << label;
        gbm_state_free(S);
        for (auto &block : mats)
            for (QQmat *M : block) QQmat_free(M);
    }
    EXPECT_EQ(cases, 100);
}
