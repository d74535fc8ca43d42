// IDEAL and MODULE values: payload rules, operator hooks, the fields they show and take.
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "algebra/groebner/module_rec.h"
#include "algebra/hilbert/module_series.h"
#include "interp/base/pool.h"
#include "interp/builtins/bi_args.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/module_compare.h"
#include "interp/eval/eval.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"
#include "interp/base/strings.h"
#include "interp/values/vector_value.h"

void vector_payloads_init(void);

static module_rec *M_of(const object *obj) { return (module_rec *)obj->value; }

/* --- payload rules: the record is counted and shared by every value that holds it -------------- */

static void     free_module(intptr_t v, ring *r) { module_release((module_rec *)v, r); }
static intptr_t share_module(intptr_t v) { return (intptr_t)module_ref((module_rec *)v); }
static intptr_t copy_module(intptr_t v, ring *) { return share_module(v); }
static node    *ideal_node(const object *obj) { return module_gens_list_node(M_of(obj), obj->ring); }
static node    *module_node(const object *obj) { return module_gens_to_node(M_of(obj), obj->ring); }

static const object_payload_ops ideal_payload = {
    .free = free_module, .copy = copy_module, .share = share_module, .to_node = ideal_node,
};
static const object_payload_ops module_payload = {
    .free = free_module, .copy = copy_module, .share = share_module, .to_node = module_node,
};

/* --- arithmetic -------------------------------------------------------------------------------------- */

/* A record result of the operand's type; null from the algebra means its error is pending. */
static object *record_value(module_rec *M, int type, ring *r)
{
    if (!M) return math_error ? math_error_take() : ops_fail("NOT_RANK_HOM");
    return type == OBJ_IDEAL ? object_new_ideal(M, r) : object_new_module(M, r);
}

static object *record_add(object *a, object *b)
{
    return record_value(module_sum(M_of(a), M_of(b), a->ring), a->type, a->ring);
}

static object *ideal_multiply(object *a, object *b)
{
    return record_value(module_mul(M_of(a), M_of(b), a->ring), OBJ_IDEAL, a->ring);
}

/* A MODULE times an IDEAL (the operators hand the MODULE first); no product of modules. */
static object *module_multiply(object *a, object *b)
{
    if (b->type != OBJ_IDEAL) return ops_type_error(OPS_MULTIPLY, a, b);
    return record_value(module_mul(M_of(a), M_of(b), a->ring), OBJ_MODULE, a->ring);
}

static object *ideal_power(object *a, int n)
{
    return record_value(module_power(M_of(a), n, a->ring), OBJ_IDEAL, a->ring);
}

static object *record_scale(object *a, object *f)
{
    return record_value(module_mul_poly_raw(M_of(a), (const poly *)f->value, a->ring), a->type, a->ring);
}

/* A copy of b marked as a quotient's. */
static object *marked_as_quotient(object *b)
{
    char *tag = string_dup("Quotient");   /* made first: a refused one leaves nothing half-marked */
    object *marked;
    try {
        marked = object_duplicate(b);
    } catch (const std::bad_alloc &) {
        string_free(tag);
        throw;
    }
    string_free(marked->tag);
    marked->tag = tag;
    return marked;
}

/* A free module over a submodule of the same rank and shifts: the submodule, marked. */
static object *module_quotient(object *a, object *b)
{
    const module_rec *A = M_of(a), *B = M_of(b);
    if (!module_is_free(A) || A->rank != B->rank || !shift_list_equal(A->shifts, B->shifts))
        return ops_fail("MODULE_QUOTIENT");
    return marked_as_quotient(b);
}

static int record_is_zero(const object *a) { return !M_of(a) || module_is_zero(M_of(a), a->ring); }

static int record_len(const object *a) { return module_gens_count(M_of(a)); }

static const ops_type_hooks ideal_hooks = {
    .add = record_add, .multiply = ideal_multiply, .power = ideal_power, .scale = record_scale,
    .is_zero = record_is_zero, .equal = module_values_equal, .less = module_values_contained, .len = record_len,
};
static const ops_type_hooks module_hooks_of_values = {
    .add = record_add, .multiply = module_multiply, .quotient = module_quotient, .scale = record_scale,
    .is_zero = record_is_zero, .equal = module_values_equal, .less = module_values_contained, .len = record_len,
};

/* --- the RING operations that make modules ---------------------------------------------------------- */

static ring *R_of(const object *obj) { return (ring *)obj->value; }

/* R^n holds n unit vectors of n components each: past the limit of a table's entries it
 * is refused rather than built (R^100000 asked for 80 GB and could not be interrupted). */
static object *ring_power(object *a, int n)
{
    if ((long)n * n > OPS_MAX_TABLE_ENTRIES) return error_with_detail("TOO_BIG", "(rank of a free module)");
    return object_new_module(module_free_of_rank(n, R_of(a)), R_of(a));
}

/* R/I: the ideal, marked as the quotient's. */
static object *ring_quotient(object *a, object *b)
{
    if (b->ring != R_of(a)) return ops_fail("OBJS_OF_DIFF_RINGS");
    return marked_as_quotient(b);
}

static const ops_type_hooks ring_hooks = {.quotient = ring_quotient, .power = ring_power};

/* --- fields ---------------------------------------------------------------------------------------------- */

static object *new_null(void) { return object_new(OBJ_NULL, nullptr, nullptr); }

/* A list of the record: POLYs of the first components for an IDEAL, VECTORs for a
 * MODULE; a new NULL value when the slot is empty. */
static object *list_field(const vlist *list, int type, ring *r)
{
    if (!list) return new_null();
    return object_new_list(type == OBJ_IDEAL ? olist_from_vlist_polys(list, r) : olist_from_vlist(list, r));
}

static object *int_list(const int *values, int n)
{
    olist *list = olist_new(n);
    for (int i = 0; i < n; i++) olist_put(list, i + 1, object_new_int(values[i]));
    return object_new_list(list);
}

static object *shared_record(module_rec *S, ring *r)
{
    return S ? object_new_module(module_ref(S), r) : new_null();
}

/* The basis entries that are not zero, as VECTORs. */
static object *relations(const module_rec *M, int type, ring *r)
{
    olist *list = olist_new(0);
    for (vlist_atom *a = M->gbasis && M->gbasis->count ? M->gbasis->first : nullptr; a; a = a->next) {
        mvec *v = ev_value(a->value, r);
        if (mvec_is_zero(v)) mvec_free(v, r);
        else list = olist_append(list, object_new_vector(v, r));
    }
    if (list->count == 0 && type == OBJ_IDEAL) {
        olist_free(list);
        return new_null();
    }
    return object_new_list(list);
}

static object *current_vector(const module_rec *M, int type, ring *r)
{
    if (!M->cv) return new_null();
    object *v = object_new_vector(ev_value(M->cv, r), r);
    return type == OBJ_IDEAL ? object_cast(v, OBJ_POLY, r) : v;
}

object *module_select_field(object *value, const char *key)
{
    const module_rec *M = M_of(value);
    ring *r = value->ring;
    int type = value->type;
    std::string_view name(key);
    if (name == "SyzOfGens") return shared_record(M->syz_of_gens, r);
    if (name == "Syz") return shared_record(M->syz, r);
    if (name == "Gens") {
        bool empty = !M->gens || M->gens->count == 0;
        return list_field(empty && M->min_gens ? M->min_gens : M->gens, type, r);
    }
    if (name == "MinGens") return list_field(M->min_gens, type, r);
    if (name == "Rels") return relations(M, type, r);
    if (name == "GBasis") return list_field(M->gbasis, type, r);
    if (name == "Rules") return list_field(M->rules, type, r);
    if (name == "IVs") return list_field(M->ivs, type, r);
    if (name == "CV") return current_vector(M, type, r);
    if (name == "CVRel") return M->cv && M->cv->syz ? object_new_vector(mvec_copy(M->cv->syz, r), r) : new_null();
    if (name == "Shifts" && type == OBJ_MODULE)
        return M->shifts ? object_new_list(olist_from_shift_list(M->shifts, r)) : new_null();
    if (name == "DegTrunc") return object_new_int(M->deg_trunc);
    if (name == "SyzCompsNum") return object_new_int(M->syz_comps_num);
    if (name == "ResTrunc") return object_new_int(M->res_trunc);
    if (name == "Discrepancy") return object_new_int(M->discrepancy);
    if (name == "IsHomog") return object_new_bool((M->flags & MODULE_HOMOG) != 0);
    if (name == "SyzAreOfMinGens") return object_new_bool((M->flags & MODULE_SYZ_MIN_GENS) != 0);
    if (name == "KFL") return int_list(M->strategy, MODULE_STRATEGY_SLOTS);
    if (name == "Stats") return int_list(M->stats, MODULE_STATS);
    if (name == "NumComps") return object_new_int(M->rank);
    if (name == "PSeries") {
        object *series = module_pseries_field(M, type == OBJ_IDEAL);
        return series ? series : new_null();
    }
    return error_naming("UNKN_FIELD", key);
}

object *ops_gens(object *x)
{
    if (x->type != OBJ_IDEAL && x->type != OBJ_MODULE) return error_by_name("BAD_PARAMS");
    const module_rec *M = M_of(x);
    const vlist *gens = M->gens && M->gens->count ? M->gens : M->min_gens;
    if (!gens) return object_new_list(olist_new(0));
    return list_field(gens, x->type, x->ring);
}

/* --- assigning fields ------------------------------------------------------------------------------------- */

/* The value as engine vectors of exactly the record's rank; null with the error pending. */
static vlist *vectors_of_rank(object *value, const module_rec *M, ring *r)
{
    vlist *list = object_take_as_vlist(object_ref(value), r);
    if (!list) return nullptr;
    for (vlist_atom *a = list->count ? list->first : nullptr; a; a = a->next)
        if (ev_ncomps(a->value) != M->rank) {
            vlist_free(&list, r);
            math_error_set(error_by_name("NOT_RANK_HOM"));
            return nullptr;
        }
    return list;
}

/* The rules of a basis given from the language: its non-zero entries, split. */
static vlist *rules_of(const vlist *basis, ring *r)
{
    vlist *rules = vlist_new();
    for (vlist_atom *a = basis->count ? basis->first : nullptr; a; a = a->next) {
        if (!a->value->lt) continue;
        evector *e = ev_copy(a->value, r);
        ev_prepare(e, r);
        vlist_append(rules, vlist_atom_new(e));
        ev_release(e, r);
    }
    return rules;
}

static void replace_list(vlist **slot, vlist *list, ring *r)
{
    vlist_free(slot, r);
    *slot = list;
}

static object *set_list_field(module_rec *M, std::string_view name, object *value, ring *r)
{
    vlist *list = vectors_of_rank(value, M, r);
    if (!list) return math_error_take();
    if (name == "GBasis") {
        if (!M->rules) M->rules = rules_of(list, r);
        replace_list(&M->gbasis, list, r);
    } else {
        replace_list(name == "MinGens" ? &M->min_gens : &M->rules, list, r);
    }
    return nullptr;
}

static object *set_current_vector(module_rec *M, object *value, ring *r)
{
    mvec *v = object_take_as_vector(object_ref(value), r);
    if (!v) return math_error_take();
    if (v->ncomps != M->rank) {
        mvec_free(v, r);
        return error_by_name("NOT_RANK_HOM");
    }
    ev_release(hand_over(M->cv), r);   /* M's holder releases it when the new one is refused */
    M->cv = ev_new(v, r);
    return nullptr;
}

/* Bounds pass down the chain of syzygy companions: one step shorter, one degree more. */
static void set_bound(module_rec *M, std::string_view name, int bound)
{
    for (int step = 0; M; M = M->syz, step++) {
        if (name == "DegTrunc") M->deg_trunc = bound;
        else if (name == "ResTrunc") M->res_trunc = bound == MODULE_UNSET ? bound : bound - step;
        else M->reg_trunc = bound == MODULE_UNSET ? bound : bound + step;
    }
}

static object *set_int_field(module_rec *M, std::string_view name, object *value)
{
    int n = object_take_short(object_ref(value));
    if (math_error) return math_error_take();
    /* the engine sizes the syzygy vectors by this count */
    if (name == "SyzCompsNum" && n < 0) return error_with_detail("BAD_PARAMS", "(expected a non-negative integer)");
    if (name == "DegTrunc" || name == "RegTrunc" || name == "ResTrunc") set_bound(M, name, n);
    else if (name == "Discrepancy") M->discrepancy = n;
    else if (name == "ElimIndets") M->elim_indets = n;
    else M->syz_comps_num = n;
    return nullptr;
}

/* Sets one field of a record the caller owns; null on success, else the ERROR. */
static object *set_field(module_rec *M, std::string_view name, object *value, ring *r)
{
    static const char *const int_fields[] = {"DegTrunc", "RegTrunc", "ResTrunc", "Discrepancy",
                                             "ElimIndets", "SyzCompsNum"};
    for (const char *f : int_fields)
        if (name == f) return set_int_field(M, name, value);
    if (name == "KFL") {
        if (value->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
        object *done = module_set_strategies(M, value);
        if (done->type == OBJ_ERROR) return done;
        object_release(done);
        M->started = 0;
        return nullptr;
    }
    if (name == "GBasis" || name == "MinGens" || name == "Rules") return set_list_field(M, name, value, r);
    if (name == "CV") return set_current_vector(M, value, r);
    if (name == "PSeries") return module_set_pseries(M, value);
    if (name == "SyzAreOfMinGens") {
        int flag = object_take_bool(object_ref(value));
        if (math_error) return math_error_take();
        M->flags = flag ? M->flags | MODULE_SYZ_MIN_GENS : M->flags & ~MODULE_SYZ_MIN_GENS;
        return nullptr;
    }
    if (name == "SyzOfGens") {
        if (M->syz_of_gens) return error_by_name("CANNOT_ASSIGN");
        module_rec *S = object_take_as_module(object_ref(value), r);
        if (!S) return math_error_take();
        M->syz_of_gens = S;
        return nullptr;
    }
    return error_naming("UNKN_FIELD", std::string(name).c_str());
}

/* The record is copied first when another value shares it, so that only this value
 * sees the change. */
static object *set_module_field(object *module, const char *field, object *value, ring *)
{
    int type = module->type;
    ring *home = module->ring;
    ring_ref(home);
    module_rec *M = object_take_module(module);
    on_refusal release([&] {
        module_release(M, home);
        ring_release(home);
    });
    if (M->refcount > 1) {
        module_rec *copy = module_copy(M, home);
        module_release(M, home);
        M = copy;
    }
    object *error = set_field(M, field, value, home);
    if (error) {
        module_release(M, home);
        M = nullptr;
        ring_release(home);
        return error;
    }
    object *result = record_value(hand_over(M), type, home);   /* taken also when refused */
    ring_release(home);
    return result;
}

/* --- start-up ------------------------------------------------------------------------------------------------ */

void vector_values_init(void)
{
    vector_payloads_init();
    object_register_payload(OBJ_IDEAL, &ideal_payload);
    object_register_payload(OBJ_MODULE, &module_payload);
    ops_register_type(OBJ_IDEAL, &ideal_hooks);
    ops_register_type(OBJ_MODULE, &module_hooks_of_values);
    ops_register_type(OBJ_RING, &ring_hooks);
    eval_module_field_setter = set_module_field;
}
