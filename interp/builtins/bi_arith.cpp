// Builtins of arithmetic, numbers and matrices: the operator forms, integer and matrix builtins.
#include <climits>
#include <vector>

#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/ring.h"
#include "interp/base/pool.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval_atoms.h"
#include "interp/eval/eval.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"

/* --- arguments ------------------------------------------------------------------------- */

/* The failing expression replaces the statement in the error's context. */
static object *with_context(object *error, const node *expression)
{
    err_set_statement(expression);
    return error;
}

/* How a handler evaluates its argument i: as it stands, or with the argument as the
 * context of an ERROR. */
typedef object *(*argument_evaluator)(node *call, int i, ring *r);

static object *eval_plain(node *call, int i, ring *r) { return eval_expr(call->children[i], r); }

/* Evaluates argument i; an ERROR is returned with that argument as context. */
static object *eval_argument(node *call, int i, ring *r)
{
    object *value = eval_expr(call->children[i], r);
    if (value->type == OBJ_ERROR) return with_context(value, call->children[i]);
    return value;
}

/* Evaluates both arguments, left first; 0 with *error set (the left one released) when
 * either is an ERROR. */
static int eval_pair(node *call, ring *r, argument_evaluator evaluate, object **a, object **b,
                     object **error)
{
    *a = evaluate(call, 0, r);
    if ((*a)->type == OBJ_ERROR) {
        *error = *a;
        return 0;
    }
    *b = undo_if_refused([=] { return evaluate(call, 1, r); }, [a] { object_release(*a); });
    if ((*b)->type == OBJ_ERROR) {
        *error = *b;
        object_release(*a);
        return 0;
    }
    return 1;
}

static object *pair_handler(node *call, ring *r, argument_evaluator evaluate,
                            object *(*op)(object *, object *))
{
    object *a, *b, *error;
    if (!eval_pair(call, r, evaluate, &a, &b, &error)) return error;
    object *result = undo_if_refused([=] { return op(a, b); }, [=] {
        object_release(a);
        object_release(b);
    });
    object_release(a);
    object_release(b);
    return result;
}

static object *single_handler(node *call, ring *r, argument_evaluator evaluate,
                              object *(*op)(object *))
{
    object *a = evaluate(call, 0, r);
    if (a->type == OBJ_ERROR) return a;
    object *result = undo_if_refused([=] { return op(a); }, [a] { object_release(a); });
    object_release(a);
    return result;
}

static object *unary_handler(node *call, ring *r, object *(*op)(object *))
{
    return single_handler(call, r, eval_argument, op);
}

/* --- the operator forms -------------------------------------------------------------------- */

/* Values whose sums do not depend on how the terms are grouped (doubles round). */
static bool sums_regroup(const object *value)
{
    switch (value->type) {
    case OBJ_INT: case OBJ_BIGINT: case OBJ_RAT: case OBJ_ZMOD: case OBJ_COEFF: case OBJ_POLY:
        return true;
    default:
        return false;
    }
}

/* A list that keeps its first entries inline: the operands of the usual chain a + b
   cost no allocation. Only what the chain evaluation needs. */
template <class T> class short_list {
    T      inline_items[8];
    std::vector<T> spilled;   /* all entries, once there are more than 8 */
    T     *items = inline_items;
    size_t count = 0;
public:
    short_list() = default;
    short_list(const short_list &) = delete;
    short_list &operator=(const short_list &) = delete;
    void push_back(T item)
    {
        if (items == inline_items && count < 8) {
            items[count++] = item;
            return;
        }
        if (items == inline_items) spilled.assign(inline_items, inline_items + count);
        else spilled.resize(count);
        spilled.push_back(item);
        items = spilled.data();
        count++;
    }
    T     &operator[](size_t i) { return items[i]; }
    T     &back() { return items[count - 1]; }
    size_t size() const { return count; }
    void   shrink(size_t kept) { count = kept; }
    T     *begin() { return items; }
    T     *end() { return items + count; }
};

/* Sums the terms pairwise, neighbours first: a long sum of polynomials then costs
   n log n term steps instead of one pass over the growing sum per term.  Every reference
   stands in one slot of terms at every moment (the others hold null), so that a refused
   sum leaves the caller a list to release. */
static object *sum_regrouped(short_list<object *> &terms)
{
    while (terms.size() > 1) {
        size_t kept = 0;
        size_t i = 0;
        for (; i < terms.size() && !interrupt_pending(); i += 2) {   /* a pass is long too */
            object *sum = terms[i];
            if (i + 1 < terms.size()) {
                sum = object_normalize_coeff(ops_add(terms[i], terms[i + 1]));
                object_release(terms[i]);
                object_release(terms[i + 1]);
                terms[i + 1] = nullptr;
            }
            terms[i] = nullptr;
            terms[kept++] = sum;
        }
        for (; i < terms.size(); i++) terms[kept++] = terms[i];   /* the pairs left when Ctrl-C came */
        terms.shrink(kept);
        for (object *t : terms)
            if (t->type == OBJ_ERROR || interrupt_pending()) {
                object *error = t->type == OBJ_ERROR ? object_ref(t) : error_by_name("INTERRUPTED");
                for (object *u : terms) object_release(u);
                terms.shrink(0);
                return error;
            }
    }
    return terms[0];
}

/* a - b with integers of which at least one is big: the sum with -b is the big INT a - b
   whatever the kinds of the two (two machine INTs may give a machine INT instead). */
static bool is_integer_difference(const node *level, const object *a, const object *b)
{
    bool big_a = a->type == OBJ_BIGINT, big_b = b->type == OBJ_BIGINT;
    return level->op == ATOM_ID(" SUBTRACT") && (big_a || big_b) &&
           (big_a || a->type == OBJ_INT) && (big_b || b->type == OBJ_INT) && !a->tag && !b->tag;
}

/*
 * A chain a + b - c + ... (or a * b * ...) nests once per operand down its first child: it
 * is evaluated in a loop, never a recursion level per operand.  The operands are
 * evaluated left to right; the operations go left to right too, except that a sum of
 * numbers and polynomials is grouped pairwise (the result is the same).
 */
/* The result of an operation of a chain: an ERROR as it is; otherwise the interruption
   that came meanwhile, or the result. */
static object *operation_result(object *result)
{
    if (result->type == OBJ_ERROR || !interrupt_pending()) return result;
    object_release(result);
    return error_by_name("INTERRUPTED");
}

/* single_operation once a is in hand; a and b are null once given up. */
static object *single_operation_of(node *call, ring *r, object *&a, object *&b)
{
    b = eval_expr(call->children[1], r);
    if (b->type == OBJ_ERROR) {
        object_release(a);
        return b;
    }
    bool subtract = call->op == atom_subtract;
    /* Two small integers: the chain's rule for them is the plain operation, except that
       a - b of two machine INTs is a + (-b), whose -b leaves the machine INT for the least
       INT. */
    if (!(subtract && b->type == OBJ_INT && (int)b->value == INT_MIN)) {
        char sign = call->op == atom_sum ? '+' : subtract ? '-' : '*';
        if (object *quick = ops_integer_words(sign, a, b)) {
            object_release(a);
            object_release(b);
            a = b = nullptr;
            return operation_result(quick);
        }
    }
    bool regroup = call->op != ATOM_ID(" MULT") && sums_regroup(a) && sums_regroup(b);
    object *(*op)(object *, object *) = call->op == atom_sum ? ops_add
                                      : subtract                    ? ops_subtract
                                                                    : ops_multiply;
    if (regroup && subtract && !is_integer_difference(call, a, b)) {
        object *negated = ops_negate(b);
        object_release(b);
        b = nullptr;
        if (negated->type == OBJ_ERROR) {
            object_release(a);
            return negated;
        }
        b = negated;
        op = ops_add;
    }
    object *result = object_normalize_coeff(op(a, b));
    object_release(a);
    object_release(b);
    a = b = nullptr;
    return operation_result(result);
}

/* a + b, a - b or a * b alone, the commonest chain, with the chain's rules: a sum of
   numbers and polynomials is the sum with the negated right operand. */
static object *single_operation(node *call, ring *r)
{
    object *a = eval_expr(call->children[0], r), *b = nullptr;
    if (a->type == OBJ_ERROR) return a;
    return undo_if_refused([&] { return single_operation_of(call, r, a, b); }, [&] {
        object_release(a);
        object_release(b);
    });
}

/* The chain's operations once its first operand is the first term; every value in hand
   is in terms or operand (null once given up). */
static object *chain_evaluated(node *call, ring *r, short_list<node *> &chain, short_list<object *> &terms,
                               object *&operand)
{
    bool regroup = call->op != ATOM_ID(" MULT") && sums_regroup(terms[0]);
    object *failure = nullptr;
    for (size_t at = chain.size(); at-- > 0 && !failure;) {
        node **level = &chain[at];
        operand = eval_expr((*level)->children[1], r);
        if (operand->type == OBJ_ERROR) {
            failure = operand;
            break;
        }
        if (regroup && sums_regroup(operand)) {
            if ((*level)->op == ATOM_ID(" SUBTRACT")) {
                object *negated = ops_negate(operand);
                object_release(operand);
                operand = negated;
                if (operand->type == OBJ_ERROR) {
                    failure = operand;
                    operand = nullptr;
                    break;
                }
            }
            terms.push_back(operand);
            operand = nullptr;
            if (interrupt_pending()) failure = error_by_name("INTERRUPTED");
            continue;
        }
        if (regroup) {   /* a value of another kind: the terms so far are one operand */
            regroup = false;
            object *sum = sum_regrouped(terms);
            terms.shrink(0);
            terms.push_back(sum);
            if (sum->type == OBJ_ERROR) {
                object_release(operand);
                failure = object_ref(sum);
                break;
            }
        }
        object *(*op)(object *, object *) = (*level)->op == ATOM_ID(" SUM")      ? ops_add
                                          : (*level)->op == ATOM_ID(" SUBTRACT") ? ops_subtract
                                                                                 : ops_multiply;
        object *result = object_normalize_coeff(op(terms[0], operand));
        object_release(terms[0]);
        object_release(operand);
        operand = nullptr;
        terms[0] = result;
        if (result->type == OBJ_ERROR) {
            failure = object_ref(result);
            break;
        }
        if (interrupt_pending()) failure = error_by_name("INTERRUPTED");
    }
    if (failure) {
        for (object *t : terms) object_release(t);
        terms.shrink(0);
        return failure;
    }
    return sum_regrouped(terms);
}

static object *chain_handler(node *call, ring *r)
{
    if (call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    /* a first operand of another shape than a binary operation continues no chain */
    if (call->children[0]->count != 2 || !node_continues_chain(call, call->children[0]))
        return single_operation(call, r);
    short_list<node *> chain;
    chain.push_back(call);
    while (node_continues_chain(chain.back(), chain.back()->children[0]))
        chain.push_back(chain.back()->children[0]);
    short_list<object *> terms;
    object *first = eval_expr(chain.back()->children[0], r);
    if (first->type == OBJ_ERROR) return first;
    terms.push_back(first);   /* the first of the inline slots: never refused */
    object *operand = nullptr;   /* in hand between its evaluation and its use */
    return undo_if_refused([&] { return chain_evaluated(call, r, chain, terms, operand); }, [&] {
        for (object *t : terms) object_release(t);
        object_release(operand);
    });
}

static object *bi_sum(node *call, ring *r)      { return chain_handler(call, r); }
static object *bi_subtract(node *call, ring *r) { return chain_handler(call, r); }
static object *bi_mult(node *call, ring *r)     { return chain_handler(call, r); }

static object *bi_change_sign(node *call, ring *r) { return single_handler(call, r, eval_plain, ops_negate); }

/* A/B, Div and Mod: a zero divisor is refused before the operation, with the call as
 * the context; ideals, modules and lists are divisors without a zero test. */
static object *division_handler(node *call, ring *r, object *(*op)(object *, object *))
{
    object *a, *b, *error;
    if (!eval_pair(call, r, eval_plain, &a, &b, &error)) return error;
    object *result = undo_if_refused([=] {
        if (b->type != OBJ_IDEAL && b->type != OBJ_MODULE && b->type != OBJ_LIST) {
            int zero = object_is_zero(b);
            if (math_error) return math_error_take();
            if (zero) return with_context(error_by_name("DIV_BY_ZERO"), call);
        }
        return op(a, b);
    }, [=] {
        object_release(a);
        object_release(b);
    });
    object_release(a);
    object_release(b);
    return result;
}

static object *bi_fraction(node *call, ring *r) { return division_handler(call, r, ops_divide); }
static object *bi_div(node *call, ring *r)      { return division_handler(call, r, ops_div); }
static object *bi_mod(node *call, ring *r)      { return division_handler(call, r, ops_mod); }

/* base^|n| for every n, the smallest machine int included, whose negation is not one. */
static object *power_of_magnitude(object *base, int n)
{
    if (n != INT_MIN) return ops_power(base, n < 0 ? -n : n);
    object *most = ops_power(base, INT_MAX);
    if (most->type == OBJ_ERROR) return most;
    object *result = ops_multiply(most, base);
    object_release(most);
    return result;
}

// TODO(polys): an indeterminate base (" INDET") is to become x^N built directly in the
// ring; until then the base is evaluated and raised like any other value.
static object *bi_pow(node *call, ring *r)
{
    int n = eval_int(call->children[1], r);
    if (math_error) return math_error_take();
    object *base = eval_expr(call->children[0], r);
    if (base->type == OBJ_ERROR) return base;
    object *result = undo_if_refused([=] { return power_of_magnitude(base, n); }, [base] { object_release(base); });
    object_release(base);
    if (n < 0 && result->type != OBJ_ERROR)
        undo_if_refused([&result] { ops_inverse(&result); }, [&result] { object_release(result); });
    return result;
}

/* --- integers and residues ------------------------------------------------------------------- */

static object *bi_isqrt(node *call, ring *r)      { return unary_handler(call, r, ops_isqrt); }
static object *bi_fact(node *call, ring *r)       { return unary_handler(call, r, ops_factorial); }
static object *bi_randomized(node *call, ring *r) { return unary_handler(call, r, ops_randomized); }

/* Both arguments evaluated, each ERROR returned with its expression as context. */
static object *argument_pair_handler(node *call, ring *r, object *(*op)(object *, object *))
{
    return pair_handler(call, r, eval_argument, op);
}

static object *bi_iroot(node *call, ring *r) { return argument_pair_handler(call, r, ops_iroot); }
static object *bi_zpmk(node *call, ring *r)  { return argument_pair_handler(call, r, ops_zmod_make); }

/* --- matrices ------------------------------------------------------------------------------------ */

static object *bi_det(node *call, ring *r)     { return unary_handler(call, r, ops_det); }
static object *bi_adjoint(node *call, ring *r) { return unary_handler(call, r, ops_adjoint); }

static object *bi_minors(node *call, ring *r)
{
    int k = eval_int(call->children[0], r);
    if (math_error) return math_error_take();
    object *m = eval_expr(call->children[1], r);
    if (m->type == OBJ_ERROR) return m;
    on_refusal release([m] { object_release(m); });
    object *result = ops_minors(m, k);
    object_release(m);
    return result;
}

static object *bi_mat(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    return object_cast(value, OBJ_MAT, r);
}

static object *bi_new_mat(node *call, ring *r)
{
    if (call->count != 2 && call->count != 3)
        return with_context(error_by_name("BAD_PARAMS_NUM"), call);
    int rows = eval_int(call->children[0], r);
    if (math_error) return math_error_take();
    int cols = eval_int(call->children[1], r);
    if (math_error) return math_error_take();
    if (rows < 1 || cols < 1) return error_with_detail("BAD_PARAMS", "expected positive integer");
    if ((long)rows * cols > OPS_MAX_TABLE_ENTRIES) return error_by_name("TOO_BIG");
    object *fill = call->count == 3 ? eval_expr(call->children[2], r)
                                    : object_new(OBJ_NULL, nullptr, nullptr);
    if (fill->type == OBJ_ERROR) return fill;
    olist *m;
    {
        on_refusal release([fill] { object_release(fill); });
        m = matrix_new_filled(rows, cols, fill);
    }
    object_release(fill);
    return m ? object_new_mat(m) : math_error_take();
}

/* NewVector(N[, E]): N copies of the polynomial E, or the zero vector of length N. */
static object *bi_new_vector(node *call, ring *r)
{
    if (call->count != 1 && call->count != 2)
        return with_context(error_by_name("BAD_PARAMS_NUM"), call);
    int n = eval_int(call->children[0], r);
    if (math_error) return math_error_take();
    if (n < 1) return error_with_detail("BAD_PARAMS", "expected positive integer");
    if (n > OPS_MAX_TABLE_ENTRIES) return error_by_name("TOO_BIG");
    if (!ring_is_poly_ring(r)) return with_context(error_by_name("ONLY_POLY_VECTORS"), call);
    poly *fill = nullptr;
    if (call->count == 2) {
        object *value = eval_expr(call->children[1], r);
        if (value->type == OBJ_ERROR) return value;
        fill = object_take_as_poly(value, r);
        if (math_error) return math_error_take();
    }
    mvec *v;
    {
        on_refusal release([fill, r] { poly_free(fill, r); });
        v = mvec_repeat_poly(fill, n, r);
    }
    poly_free(fill, r);
    return v ? object_new_vector(v, r) : error_interrupted();
}

const builtin_binding arith_builtins[] = {
    {" SUM",         bi_sum},
    {" SUBTRACT",    bi_subtract},
    {" MULT",        bi_mult},
    {" CHANGE_SIGN", bi_change_sign},
    {" POW",         bi_pow},
    {"Fraction",     bi_fraction},
    {"Div",          bi_div},
    {"Mod",          bi_mod},
    {"Isqrt",        bi_isqrt},
    {"Iroot",        bi_iroot},
    {"Fact",         bi_fact},
    {" ZPMK",        bi_zpmk},
    {"Randomized",   bi_randomized},
    {"Det",          bi_det},
    {"Adjoint",      bi_adjoint},
    {"Minors",       bi_minors},
    {"Mat",          bi_mat},
    {"NewMat",       bi_new_mat},
    {"NewVector",    bi_new_vector},
    {nullptr,        nullptr},
};
