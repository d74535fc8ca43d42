// Ring definitions in the language: ring expressions, indeterminate declarations,
// coefficients and modifiers, and references to indeterminates.
#include "algebra/ring_define.h"

#include <climits>
#include <cstring>

#include "algebra/indets.h"
#include "algebra/ordering.h"
#include "algebra/ordering_value.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"
#include "interp/eval/ring_env.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "interp/eval/toplevel.h"

// Turns the parsed form of a ring definition into a ring record and resolves references to its
// indeterminates. ring_define has the expression evaluated in the current ring, which yields
// either an existing ring or a new one with default ordering and weights, then applies the
// modifiers in turn and wraps the ring as a value. Errors travel through the global math_error:
// helpers answer null, -1 or false, or return nothing, and callers test math_error before going
// on. ring_define finally takes the pending error as its result.
static bool is_atom(const node *n, const char *name) { return n->op == builtin_atom(name); }

static void fail(const char *code) { math_error_set(error_by_name(code)); }

static void fail_at(const char *code, const node *detail)
{
    // The error is raised first because the detail is added to the one pending.
    fail(code);
    err_set_detail_node(detail);
}

void ring_warning(const char *text)
{
    msg_print(text, fe_warning);
    printed_flag = 1;
}

/* --- calls ---------------------------------------------------------------------------- */

static bool is_parsed_call(const node *call) { return is_atom(call, " FUN_APPL") && call->count == 2; }

// A call comes in two shapes: " FUN_APPL" with the name in child 0 and an argument list in child
// 1, or a node whose own children are the arguments. Weights(1,2,3) in the first shape has two
// children but counts 3.
int call_arg_count(const node *call)
{
    return is_parsed_call(call) ? call->children[1]->count : call->count;
}

node *call_arg(const node *call, int i)
{
    return is_parsed_call(call) ? call->children[1]->children[i] : call->children[i];
}

const char *call_name(const node *call)
{
    // A " FUN_APPL" whose head is no literal falls through to its operator name, which matches
    // none of the names tested here.
    if (is_parsed_call(call) && call->children[0]->op == atom_nbs) return call->children[0]->text;
    return op_name(call->op);
}

/* --- references to indeterminates ------------------------------------------------------- */

int ring_indet_by_number(node *call, ring *r)
{
    if (call_arg_count(call) != 1) {
        fail("BAD_PARAMS");
        return -1;
    }
    int n = eval_int(call_arg(call, 0), r);
    if (math_error) return -1;
    // The language counts from 1, the result from 0. With three indeterminates Indet(3) gives 2,
    // while Indet(0) and Indet(4) are undefined.
    if (n >= 1 && n <= r->nvars) return n - 1;
    fail("UNDEF_INDET");
    err_set_detailf("#%d", n);
    return -1;
}

/* name[subscripts]: every subscript is evaluated at full width. */
static int ring_indet_lookup(node *ref, ring *r)
{
    // Child 0 is the name, so subs[i] pairs with child i from 1 on: x[4,7] has three children and
    // two subscripts.
    int *subs = ivec_new(ref->count - 1);
    for (int i = 1; i < ref->count; i++) {
        subs[i] = eval_int(ref->children[i], r);
        if (math_error) {
            ivec_free(subs);
            return -1;
        }
    }
    int index = indet_lookup(r->indets, ref->children[0]->text, subs);
    ivec_free(subs);
    return index;
}

int ring_indet_ref_index(node *ref, ring *r)
{
    // Has to precede the test of children[0] further down, which an empty node does not have.
    if (ref->count == 0) {
        fail_at("EXPECTED_INDET", ref);
        return -1;
    }
    if (!ring_is_poly_ring(r)) {
        fail("NON_POLY_RING");
        return -1;
    }
    if (strcmp(call_name(ref), "Indet") == 0) return ring_indet_by_number(ref, r);
    if (is_atom(ref, " INDET") && ref->children[0]->op == atom_nbs) return ring_indet_lookup(ref, r);
    fail_at("EXPECTED_INDET", ref);
    return -1;
}

int ring_indet_index(node *ref, ring *r)
{
    // Raises an error for every negative index, so callers such as ring_elim_range can rely on
    // math_error alone.
    int index = ring_indet_ref_index(ref, r);
    if (index >= 0) return index;
    fail_at("UNDEF_INDET", ref);
    return -1;
}

/* --- coefficient rings -------------------------------------------------------------------- */

/* The modulus of Z/(p); 32003 when the node has no child. */
static int zmod_char(node *zmod, ring *cur)
{
    return zmod->count == 0 ? RING_DEFAULT_CHAR : eval_int(zmod->children[0], cur);
}

static ring *ring_zmod_new(node *zmod, ring *cur)
{
    int p = zmod_char(zmod, cur);
    // Composite moduli are accepted, and Z/(6) is a ring here though not a field. Values below 2
    // must not get through, since as characteristic codes they mean other families: 0 would make
    // this Q.
    if (math_error || p < 2 || p > RING_MAX_CHAR) {
        fail("BAD_CHAR");
        err_set_detailf("%d", p);
        return nullptr;
    }
    return ring_new(nullptr, 1, p, nullptr, nullptr, nullptr, ORD_NONE, 1);
}

/* The name a literal or a Var node gives; null with math_error. */
static char *ring_name_of(node *n, ring *cur)
{
    return n->op == atom_nbs ? string_dup(n->text) : eval_var_name(n, cur);
}

/* The ring a name stands for, with a reference of the caller's: "CoeffRing" is the
 * current ring's coefficient ring (null for Z/(p) coefficients, found is then true). */
static ring *ring_by_name(node *n, ring *cur, bool *found)
{
    *found = false;   /* also when the node names no ring at all */
    char *name = ring_name_of(n, cur);
    // found is still false here, which tells a failure from the null of a valid CoeffRing.
    if (!name) return nullptr;
    ring *r = nullptr;
    *found = true;
    // Matched before the environment is searched, so a ring stored there as "CoeffRing" is not
    // reached by that name. ring_ref passes a null coeff_ring through.
    if (strcmp(name, "CoeffRing") == 0) r = ring_ref(cur->coeff_ring);
    else if (!(r = env_find_ring(name))) {
        *found = false;
        fail("UNDEF_RING");
        err_set_detail(name);
    }
    string_free(name);
    return r;
}

/* The coefficients of a polynomial ring: their family code and ring (null for Z/(p)). */
static bool ring_coeffs_from_node(node *n, ring *cur, int *code, ring **coeffs)
{
    *coeffs = nullptr;
    if (is_atom(n, " ZMod")) {
        *code = zmod_char(n, cur);
        if (math_error) return false;
        // Wider than the test in ring_zmod_new: the codes from -3 to 1 pass too and choose a
        // family instead of a modulus.
        if (*code > RING_MAX_CHAR || *code < CHAR_SHORT_DOUBLE) {
            fail("BAD_CHAR");
            err_set_detailf("%d", *code);
            return false;
        }
        return true;
    }
    bool found;
    // When found is true and r null, the coefficients are those of the current ring over Z/(p),
    // and its char_code is used. Otherwise r carries a reference that goes to the caller through
    // coeffs or is dropped on refusal.
    ring *r = ring_by_name(n, cur, &found);
    if (!found || math_error) return false;
    if (r && ring_is_poly_ring(r)) {
        ring_release(r);
        fail_at("BAD_BASERING", n);
        return false;
    }
    *code = r ? r->char_code : cur->char_code;
    *coeffs = r;
    return true;
}

/* --- declarations -------------------------------------------------------------------------- */

static indet_decl *indet_decl_from_node(node *decl, ring *cur)
{
    // One entry for each range after the name: x[1..3,0..2] gives k = 2, extents 3 and 3, lows 1
    // and 0.
    int k = decl->count - 1;
    int *extents = nullptr, *lows = nullptr;
    char *name = nullptr;
    on_refusal release([&] {
        ivec_free(extents);
        ivec_free(lows);
        string_free(name);
    });
    extents = ivec_new(k);
    lows = ivec_new(k);
    for (int i = 1; i <= k && !math_error; i++) {
        node *range = decl->children[i];
        if (!is_atom(range, " RANGE") || range->count != 2) {
            fail("SYNTAX");
            break;
        }
        // Held in 64 bits so that the width cannot overflow: -2000000000..2000000000 spans
        // 4000000001 values, more than an int holds.
        long long low = eval_int(range->children[0], cur);
        long long high = math_error ? 0 : eval_int(range->children[1], cur);
        if (math_error) break;
        // No break is needed, since the loop condition sees the error before the next range.
        if (high < low) fail_at("BAD_RANGE", range);
        /* A range too wide for a count is numbered as too large by the table. */
        extents[i] = high - low + 1 > INDETS_MAX ? INDETS_MAX + 1 : (int)(high - low + 1);
        lows[i] = (int)low;
    }
    if (math_error) {
        ivec_free(extents);
        ivec_free(lows);
        return nullptr;
    }
    name = string_dup(decl->children[0]->text);
    indet_decl *d = indet_decl_new(name, extents, lows);
    // The declaration now owns the name and both vectors. Clearing the locals keeps the guard from
    // freeing them a second time.
    name = nullptr;
    extents = lows = nullptr;
    return d;
}

static indet_table *ring_indet_decls(node *info, ring *cur)
{
    indet_table *t = indet_table_new();
    on_refusal release([&t] { indet_table_free(t); });
    for (int i = 0; i < info->count; i++) {
        node *decl = info->children[i];
        indet_decl *d = indet_decl_from_node(decl, cur);
        // The search comes before the addition, or the declaration would find itself.
        if (d && indet_table_find(t, d->name) >= 0) {
            fail("ALREADY_DEF_INDET");
            err_set_detail(d->name);
            indet_table_add(t, d);   /* freed with the table */
            break;
        }
        if (!d) break;
        indet_table_add(t, d);
        // Adding sets the count of the declaration, and 0 afterwards means that the table could
        // not number it. The declaration is in the table all the same and goes with it.
        if (d->count == 0) {
            fail("TOO_MANY_INDETS");
            break;
        }
    }
    if (!math_error) return hand_over(t);
    indet_table_free(hand_over(t));
    return nullptr;
}

// Builds a ring with count 1 from two children, the declarations and the coefficients. The
// declarations come first, so an error in them is reported before the coefficients are looked at.
static ring *poly_ring_define(node *expr, ring *cur)
{
    indet_table *t = ring_indet_decls(expr->children[0], cur);
    if (!t) return nullptr;
    int code;
    ring *coeffs = nullptr, *r = nullptr;
    // ring_new leaves the table with its caller when it is refused, and r is then still null. Once
    // r is set, releasing the ring frees the table too, so exactly one of the two branches may
    // run.
    on_refusal release([&] {   /* the table, until the ring holds it */
        ring_release(coeffs);
        if (r) ring_release(r);
        else indet_table_free(t);
    });
    if (!ring_coeffs_from_node(expr->children[1], cur, &code, &coeffs)) {
        indet_table_free(hand_over(t));
        return nullptr;
    }
    /* The record keeps coeff_ring borrowed: a named coefficient ring is a start-up ring
     * or lives in ENV, and CoeffRing is one of those. */
    r = ring_new(nullptr, 2, code, coeffs, t, nullptr, ORD_NONE, 1);
    ring_release(hand_over(coeffs));
    // Defaults that modifiers can replace: DegRevLex without a matrix or an elimination range, and
    // weight 1 throughout.
    ring_set_ordering(r, nullptr, ORD_DEGREVLEX, -1, -1);
    int *weights = pp_new_const(r->nvars, 1);
    ring_set_weights(r, weights);
    return hand_over(r);
}

// The result carries a reference the caller must release. A name yields the existing, shared
// record, the other forms a new one.
ring *ring_eval_expr(node *expr, ring *cur)
{
    if (is_atom(expr, "Var") || expr->op == atom_nbs) {
        bool found;
        ring *r = ring_by_name(expr, cur, &found);
        if (found && !r)   /* CoeffRing of a ring over Z/(p): that coefficient ring */
            r = ring_new(nullptr, 1, cur->char_code, nullptr, nullptr, nullptr, ORD_NONE, 1);
        return r;
    }
    if (is_atom(expr, " ZMod")) return ring_zmod_new(expr, cur);
    if (is_atom(expr, " POLY_RING") && expr->count == 2) return poly_ring_define(expr, cur);
    fail("BAD_RING");
    return nullptr;
}

/* --- modifiers ---------------------------------------------------------------------------- */

/* The context of the error printout becomes the offending modifier. */
static void fail_in_modifier(const char *code, const node *m)
{
    fail(code);
    err_set_statement(m);
}

/* Elim(x..y), Elim(x) for a whole declaration x[...], or Elim of one indeterminate. */
static void ring_elim_range(node *arg, int *start, int *end, ring *r)
{
    // Start and end are 0-based and inclusive. The end is looked up only after the start
    // succeeded, and equal bounds are allowed.
    if (is_atom(arg, " RANGE") && arg->count == 2) {
        *start = ring_indet_index(arg->children[0], r);
        *end = math_error ? -1 : ring_indet_index(arg->children[1], r);
        if (!math_error && *end < *start) fail_at("BAD_RANGE", arg);
        return;
    }
    // A name without subscripts means all its indeterminates: if y has index 0 and x[1..3] the
    // indices 1 to 3, Elim(x) sets start 1 and end 3. This must come before the single lookup
    // below, which would search for a plain x.
    if (is_atom(arg, " INDET") && arg->count == 1 && arg->children[0]->op == atom_nbs) {
        indet_decl_range(r->indets, arg->children[0]->text, start, end);
        if (*start < 0) fail_at("UNDEF_INDET", arg);
        return;
    }
    *start = *end = ring_indet_index(arg, r);
}

static void ring_elim_modifier(node *m, ring *r)
{
    if (call_arg_count(m) != 1) {
        fail("BAD_PARAMS_NUM");
        err_set_detail("for operator Elim");
        return;
    }
    int start, end;
    ring_elim_range(call_arg(m, 0), &start, &end, r);
    if (math_error) return;
    // Made only after the range is known to be good, so no error path has a matrix to free.
    ordmat *matrix = ordmat_new(r->nvars);
    ordmat_build_elim(start, end, matrix);
    ring_set_ordering(r, matrix, ORD_ELIM, start, end);
}

static void ring_matrix_ordering(node *m, ring *r, ring *cur)
{
    if (call_arg_count(m) != 1) {
        fail("BAD_PARAMS_NUM");
        return;
    }
    object *value = eval_pending(call_arg(m, 0), cur);
    if (!value) return;
    // The value is used up here; from now on rows is what must be freed.
    olist *rows = object_take_as_mat(value);
    if (math_error) return;
    int found_rows = rows->count;
    // The width is read from the first row, and an empty matrix counts as 0 columns instead of
    // reading a row that does not exist.
    int found_cols = found_rows > 0 ? ((olist *)olist_get(rows, 1)->value)->count : 0;
    ordmat *matrix = nullptr;
    if (found_rows != r->nvars || found_cols != r->nvars) {
        fail("EXPECTED");
        err_set_detailf("a %d x %d matrix (found %d x %d)", r->nvars, r->nvars, found_rows, found_cols);
    } else {
        matrix = ordmat_from_matrix(rows, r->nvars);
    }
    olist_free(rows);
    // Without a matrix the ring keeps the ordering it had.
    if (matrix) ring_set_ordering(r, matrix, ORD_MATRIX, -1, -1);
}

static void ring_ordering_modifier(node *m, const char *name, ring *r, ring *cur)
{
    static const struct { const char *name; int code; } named[] = {
        {"Lex", ORD_LEX}, {"Xel", ORD_XEL}, {"DegLex", ORD_DEGLEX}, {"DegRevLex", ORD_DEGREVLEX},
    };
    for (auto o : named)
        if (strcmp(name, o.name) == 0) {
            ring_set_ordering(r, nullptr, o.code, -1, -1);
            return;
        }
    if (strcmp(name, "Elim") == 0) ring_elim_modifier(m, r);
    else if (strcmp(name, "Ord") == 0) ring_matrix_ordering(m, r, cur);
    else fail("UNKN_ORDERING");
}

static void ring_weights_from_ints(node *m, ring *r, ring *cur)
{
    if (call_arg_count(m) != r->nvars) {
        fail_in_modifier("BAD_PARAMS_NUM", m);
        return;
    }
    // Word 0 holds the degree and words 1 to nvars the weights: Weights(1,2,3) becomes 6, 1, 2, 3.
    int *weights = pp_new(r->nvars);
    // Summed in 64 bits so that the limit can be tested afterwards: two weights of 2000000000 add
    // up to 4000000000 and give TOO_BIG instead of wrapping.
    long long degree = 0;
    for (int i = 1; i <= r->nvars && !math_error; i++) {
        weights[i] = eval_int(call_arg(m, i - 1), cur);
        if (!math_error && weights[i] < 1) fail("BAD_WEIGHTS");
        degree += weights[i];
    }
    if (!math_error && degree > INT_MAX) fail("TOO_BIG");   /* the degree word of x1*...*xn */
    // The ring has not been touched yet, so a refused modifier leaves its former weights in place.
    if (math_error) {
        pp_free(weights);
        return;
    }
    weights[0] = (int)degree;
    ring_set_weights(r, weights);
}

static void ring_weights_from_matrix(node *m, olist *rows, ring *r)
{
    // Row 1 serves as the weights proper; the whole matrix is converted only when that row was
    // accepted.
    int *weights = rows->count > 0 ? weights_positive_from_list((olist *)olist_get(rows, 1)->value, r) : nullptr;
    ivec_array *matrix = weights && !math_error ? weights_matrix_from_list(rows, r) : nullptr;
    if (rows->count == 0 && !math_error) fail("BAD_PARAMS_NUM");
    if (math_error) {
        pp_free(weights);
        ivec_array_free(matrix);
        err_set_statement(m);
        return;
    }
    // The order matters. ring_set_weights frees the old matrix and installs a one-row matrix of
    // its own, which is then replaced by the full one. Storing the full matrix first would have it
    // freed by that call.
    ring_set_weights(r, weights);
    ivec_array_free(r->weight_matrix);
    r->weight_matrix = matrix;
}

static void ring_weights_modifier(node *m, ring *r, ring *cur)
{
    if (call_arg_count(m) != 1) {
        ring_weights_from_ints(m, r, cur);
        return;
    }
    // A single argument is ambiguous: a list, a matrix, or the one weight of a ring with one
    // indeterminate. Only its value can tell.
    object *value = eval_pending(call_arg(m, 0), cur);
    if (!value) return;
    if (value->type != OBJ_LIST && value->type != OBJ_MAT) {
        // The integer route starts from the node and evaluates the argument itself. Weights(2)
        // works there with one indeterminate; with three, the count 1 is refused.
        object_release(value);
        ring_weights_from_ints(m, r, cur);
        return;
    }
    olist *rows;
    if (value->type == OBJ_MAT) {
        rows = object_take_mat(value);
    } else {
        // A plain list is treated as a matrix of one row. The value moves into rows and is freed
        // along with it.
        rows = olist_new(1);
        olist_put(rows, 1, value);
    }
    ring_weights_from_matrix(m, rows, r);
    olist_free(rows);
}

static void ring_level_modifier(node *m, ring *r, ring *cur)
{
    if (call_arg_count(m) != 1) {
        fail("BAD_PARAMS_NUM");
        return;
    }
    int level = eval_int(call_arg(m, 0), cur);
    if (math_error) return;
    // Both ends are allowed: with 5 indeterminates the level starts at 2 and may be set from 0 to
    // 5.
    if (level < 0 || level > r->nvars) {
        fail_in_modifier("WRONG_LEVEL", m);
        err_set_detailf("%d", level);
        return;
    }
    r->level = level;
}

// Writes straight into r, so r must be a ring that nobody else uses yet. An unmatched name gives
// BAD_PARAMS when it is a parsed call of something not built in, and UNKN_RING_ANN otherwise.
static void ring_modifier(node *m, ring *r, ring *cur)
{
    const char *name = call_name(m);
    if (strcmp(name, "Weights") == 0) ring_weights_modifier(m, r, cur);
    else if (strcmp(name, "PosTo") == 0) r->module_order = 2;
    else if (strcmp(name, "ToPos") == 0) r->module_order = 1;
    else if (strcmp(name, "Level") == 0) ring_level_modifier(m, r, cur);
    else if (strcmp(name, "Lex") == 0 || strcmp(name, "Xel") == 0 || strcmp(name, "DegLex") == 0
             || strcmp(name, "DegRevLex") == 0 || strcmp(name, "Elim") == 0 || strcmp(name, "Ord") == 0)
        ring_ordering_modifier(m, name, r, cur);
    else if (is_parsed_call(m) && builtin_atom(name) == not_found_id) fail("BAD_PARAMS");
    else fail("UNKN_RING_ANN");
}

static void ring_apply_modifiers(node *modifiers, ring *r, ring *cur)
{
    // Applied from left to right up to the first error, with a later modifier overriding an
    // earlier one of its kind: Lex followed by DegLex leaves DegLex. A null list means no
    // modifiers.
    for (int i = 0; modifiers && i < modifiers->count && !math_error; i++)
        ring_modifier(modifiers->children[i], r, cur);
}

/* --- the definition ------------------------------------------------------------------------ */

static object *ring_define_failed(ring *r)
{
    // Drops only this reference: a new ring is freed by it, a named one lives on with its other
    // holders.
    ring_release(r);
    return math_error_take();
}

object *ring_define(node *expr, node *modifiers, ring *cur)
{
    // A name yields a shared record, and modifiers would change it for every holder, so the pair
    // is refused before anything is evaluated.
    if (is_atom(expr, "Var") && modifiers && modifiers->count > 0) return error_by_name("RING_ILLEGAL_MODIFIER");
    ring *r = ring_eval_expr(expr, cur);
    if (!r) return math_error_take();
    // A bare coefficient ring such as Z or Z/(5) evaluates well but cannot be defined here.
    if (!ring_is_poly_ring(r)) {
        fail("RING_NO_INDETS");
        return ring_define_failed(r);
    }
    // From here the guard holds the reference; hand_over takes it away on both ways out, so the
    // ring is released once.
    on_refusal release([&r] { ring_release(r); });
    ring_apply_modifiers(modifiers, r, cur);
    if (math_error) return ring_define_failed(hand_over(r));
    // Only a warning: Z[x] and polynomials over Z/(6) are still returned as rings.
    if (!ring_coeffs_are_field(r) && !option_on(panel_general, opt_suppress_warnings))
        ring_warning("Coeffs are not in a field\n-- GBasis-related computations could fail to terminate or be wrong");
    return object_new_ring(hand_over(r));   /* taken, also when refused */
}
