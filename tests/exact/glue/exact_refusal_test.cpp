// Each request of an exact computation refused in turn: the computation ends with
// NO_MEMORY, nothing crashes, and everything the library, its glue and the handler took is
// given back (the live bytes return to their count before, exactly, and LeakSanitizer finds
// nothing at the end).  Disabled in the discovered list: their own ctest entries run each in
// a process of its own, since a session's later tests inherit what an earlier one left.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "exact/errors.h"
#include "exact/glue/linalg_glue.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/values/named_list.h"
#include "tests/interp/base/live_bytes.h"
#include "tests/interp/eval/session_fixture.h"
#include "tests/interp/eval/statement_fixture.h"

/* One computation: true when it reported a refusal as NO_MEMORY (the ERROR of a statement,
 * or std::bad_alloc out of the glue), false when it completed. */
using refusable = std::function<bool()>;

class exact_refusal : public session_test {
protected:
    /* Runs compute with the requests from the n-th on refused (none for 0); *made := the
     * requests it made. */
    static bool run_refused(const refusable &compute, long n, long *made)
    {
        srand(1);   /* the library's random points: every attempt takes the same road */
        mem_refuse_from(n ? n : LONG_MAX);
        bool refused = false;
        try {
            refused = compute();
        } catch (const std::bad_alloc &) {
            refused = true;
        }
        *made = mem_requests_counted();
        mem_refuse_from(0);
        mem_reserve_take();   /* let go by a statement that met the refusal */
        object_release(math_error_take());
        err_clear_context();   /* as the top level does once it printed the error */
        return refused;
    }

    /* The requests refused first: every one of a short computation; of a long one the first
     * and last hundred and a thousand spread over the rest. */
    static std::vector<long> requests_to_refuse(long total)
    {
        std::vector<long> ks;
        if (total <= 2000) {
            for (long k = 1; k <= total; k++) ks.push_back(k);
            return ks;
        }
        for (long k = 1; k <= 100; k++) ks.push_back(k);
        for (long i = 0; i < 1000; i++) ks.push_back(101 + i * (total - 200) / 1000);
        for (long k = total - 99; k <= total; k++) ks.push_back(k);
        return ks;
    }

    /* Requests a computation may make after its first refused one (all refused too) on
     * its way out: a retry of the refused step would make thousands. */
    static constexpr long refused_tail = 100;

    /* after, run after each attempt and never refused, frees what a completed one made and
     * prints what it prints where the computation never ran: the session must answer as it
     * did before. */
    static void refuse_each_request(const char *name, const refusable &compute,
                                    const std::function<std::string()> &after = [] { return std::string(); })
    {
        SCOPED_TRACE(name);
        long made = 0;
        std::string fresh;
        for (int warm = 0; warm < 2; warm++) {   /* the first runs fill caches for good */
            ASSERT_FALSE(run_refused(compute, 0, &made)) << "fails unrefused";
            srand(2);
            fresh = after();
        }
        ASSERT_GT(made, 0);
        const int print = report_error_print;
        report_error_print = 0;   /* the library's own report of each refusal */
        for (long n : requests_to_refuse(made)) {
            SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(made));
            long before = live_bytes(), reached = 0;
            bool refused = run_refused(compute, n, &reached);
            srand(2);
            const bool same = after() == fresh;   /* the printout freed before the count */
            long kept = live_bytes() - before;
            if (!refused && reached >= n) {
                ADD_FAILURE() << "a refused request did not end with NO_MEMORY";
                break;
            }
            if (reached - n > refused_tail) {
                ADD_FAILURE() << reached - n << " requests after the refused one";
                break;
            }
            if (!same) {
                ADD_FAILURE() << "the session answers otherwise: " << after();
                break;
            }
            if (kept != 0) {
                ADD_FAILURE() << kept << " bytes kept";
                break;
            }
        }
        report_error_print = print;
    }

    /* A statement assigning H, refused at each request in turn after the setup; after
     * prints what must not change. */
    static void refuse_statement(const char *name, const char *setup, const char *statement,
                                 const char *after = "")
    {
        run(setup);
        node *tree = parse_one_statement(statement);
        ASSERT_NE(tree, nullptr);
        refuse_each_request(
            name,
            [tree] {
                object *result = eval_statement(tree);
                bool refused = error_is(result, "NO_MEMORY");
                object_release(result);
                return refused;
            },
            [after] { return run(std::string("H := 0; ") + after); });
        eval_set_running_statement(nullptr);   /* the tree is no statement of the session's now */
        node_free(tree);
        run("H := 0; F := 0; G := 0; P := 0;");
    }

    /* The rows of the matrix value of a variable (borrowed from the variable). */
    static olist *variable_rows(const char *name)
    {
        object *value = env_get(local_memory, name);
        olist *rows = value != nullptr ? (olist *)value->value : nullptr;
        object_release(value);
        return rows;
    }
};

TEST_F(exact_refusal, DISABLED_factorisation)
{
    refuse_statement("univariate over Q",
                     "Use R ::= Q[x,y,z]; F := (x^4 - 10x^2 + 1)*(x^3 - 2)^2*(2x^2 + 3x - 5)*(x^6 + x + 1/2);",
                     "H := Factor(F);", "Factor(x^2 - 1); F = 0;");
    refuse_statement("univariate over Z/(p)", "Use S ::= Z/(101)[x]; F := (x^5 + x + 1)*(x^3 + 2)^2*(x^7 - 3);",
                     "H := Factor(F);", "Factor(x^2 - 1);");
    refuse_statement("multivariate over Q",
                     "Use R ::= Q[x,y,z]; F := (x^2*y + 3z - 1)*(x*y*z + y^2 - 2)*(x + y + z)^2;",
                     "H := Factor(F);", "Factor(x*y - x);");
}

/* A refused factorisation once retried the next prime for every prime left, the library
 * writing its error 3 each time: it now ends at once and writes it once. */
TEST_F(exact_refusal, DISABLED_factorisation_ends_at_its_refusal)
{
    const char *setup = "Use Q[x]; F := Product([x^(2*K) + K*x + 1 | K In 1..6]);";
    refuse_statement("a product of six factors", setup, "H := Factor(F);", "Len(F);");
    run(setup);
    node *tree = parse_one_statement("H := Factor(F);");
    long made = 0;
    run_refused([tree] { object_release(eval_statement(tree)); return false; }, 0, &made);
    for (long n : {made / 10, made / 2, made - made / 10}) {
        testing::internal::CaptureStderr();
        run_refused([tree] { object_release(eval_statement(tree)); return true; }, n, &made);
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_LE(reported, "ERROR: memory space exhausted\n") << "refused at " << n;
    }
    eval_set_running_statement(nullptr);
    node_free(tree);
    run("H := 0; F := 0;");
}

/* A GCD refused gave back none of what it held (280 MB of a larger one): a power that
 * fitted before must fit after it. */
TEST_F(exact_refusal, DISABLED_gcd_over_q)
{
    refuse_statement("gcd over Q",
                     "Use R ::= Q[x,y,z]; F := (x + y/2 + 1)^3*(x - 2y)*(z^2 + x);"
                     " G := (x + y/2 + 1)^2*(x + 3y - 1)*(z^2 + x);",
                     "H := GCD(F, G);", "Len((x + y + z + 1)^8);");
}

/* The points are a variable, and so is the affine flag: a literal is made anew at every
 * evaluation, by the interpreter rather than the library.  IdealOfPoints over Q (this call
 * in a function of the package library) wrote through the null of a table refused to the
 * library. */
TEST_F(exact_refusal, DISABLED_points)
{
    static const char *const rings[][2] = {{"points over Z/(p)", "Use S ::= Z/(32003)[x,y,z];"},
                                          {"points over Q", "Use R ::= Q[x,y,z];"}};
    for (const auto &ring : rings)
        refuse_statement(ring[0], (std::string(ring[1]) + " G := 1; P := [[K, K^2 + 1, K^3 - 2] | K In 1..6];").c_str(),
                         "H := BuchbergerMoeller(G, P);", "G; Len(P);");
    const char *blocks = " P := [[Mat[[0, 0, 0], [1, 0, 0], [0, 1, 0]], Mat[[0, 0, 0], [0, 0, 0], [1, 0, 0]]],"
                         " [Mat[[2]], Mat[[3]]], [Mat[[1/2]], Mat[[0]]]];";
    refuse_statement("GBM over Q", (std::string("Use R ::= Q[x,y];") + blocks).c_str(), "H := GBM(P);", "Len(P);");
    refuse_statement("GBM over Z/(p)", "Use S ::= Z/(101)[x,y]; P := [[Mat[[0, 0, 0], [1, 0, 0], [0, 1, 0]],"
                     " Mat[[0, 0, 0], [0, 0, 0], [1, 0, 0]]], [Mat[[2]], Mat[[3]]]];",
                     "H := GBM(P);", "Len(P);");
    refuse_statement("values over Q", "Use R ::= Q[x,y,z]; F := (x/2 + 3y - z)^6 - x*y*z; P := [1/2, -2/3, 5];",
                     "H := EvalPoly(F, P);", "F = 0;");
}

/* The glue's functions themselves, on matrices made beforehand: the handlers around them
 * (the matrix power, the routes of Det) are the interpreter's. */
TEST_F(exact_refusal, DISABLED_linear_algebra)
{
    run("M := Mat([[1, 2, 3], [4, 5/2, 6], [7, 8, 10]]); L := [[1, 2, 3], [0, 1/3, 0]];"
        " DZ := Mat([[3, 1, 4, 1, 5], [9, 2, 6, 5, 3], [5, 8, 9, 7, 9], [3, 2, 3, 8, 4], [6, 2, 6, 4, 3]]);"
        " DQ := Mat([[3, 1/2, 4, 1, 5], [9, 2, 6, 5/7, 3], [5, 8, 9, 7, 9], [3, 2, 3, 8, 4], [6, 2, 6, 4, 3]]);"
        " KZ := Mat([[1, 2, 3, 4, 5], [2, 4, 6, 8, 10], [1, 0, 1, 0, 1]]);"
        " KQ := Mat([[1, 2/3, 3, 4, 5], [2, 4/3, 6, 8, 10], [1, 0, 1, 0, 1/2]]);");
    olist *M = variable_rows("M"), *L = variable_rows("L"), *Z = variable_rows("DZ"), *Q = variable_rows("DQ"),
          *K = variable_rows("KZ"), *C = variable_rows("KQ");
    const auto taken = [](olist *result) {   /* a list answer, freed */
        bool failed = result == nullptr;
        olist_free(result);
        return failed;
    };
    const auto value = [](object *result) {   /* a value answer, released */
        bool failed = result == nullptr || result->type == OBJ_ERROR;
        object_release(result);
        return failed;
    };
    refuse_each_request("solutions over Q", [&] { return taken(matrix_lin_sol(M, L)); });
    refuse_each_request("inverse over Q", [&] { return taken(matrix_inverse_QQ(M)); });
    refuse_each_request("determinant over Z", [&] { return value(matrix_det_exact(Z)); });
    refuse_each_request("determinant over Q", [&] { return value(matrix_det_rational(Q)); });
    refuse_each_request("kernel over Z", [&] { return taken(matrix_lin_ker(K)); });
    refuse_each_request("kernel over Q", [&] { return taken(matrix_lin_ker(C)); });
    run("M := 0; L := 0; DZ := 0; DQ := 0; KZ := 0; KQ := 0;");
}
