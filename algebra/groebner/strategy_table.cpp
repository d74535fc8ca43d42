// The 101 strategy slots with their names and roles; the engine installs the functions.
#include "algebra/groebner/strategy_table.h"

// Ties each strategy function's name to the positions of a strategy array where its slot number
// may stand. An entry's roles word has one bit per permitted position, built by the macro below,
// and the check at the end tests bit s for the number held at position s. The enumerators GB_ROLE_
// are thus both bit numbers and array positions, so renumbering them changes what each position
// accepts. Records hold table indexes, so moving an entry would silently give existing numbers
// another meaning.
#define ROLE(s) (1u << GB_ROLE_##s)
/* The two do-nothing helpers take (record, element) and so may fill any such role. */
#define ANY_ELEMENT (ROLE(DROP_ZERO) | ROLE(ADD_TO_BASIS) | ROLE(APPEND_RULE) | ROLE(QUEUE_INPUT) | ROLE(KEEP_CV))

/* Slots 58..100 stay zero: empty. */
gb_strategy gb_strategy_table[GB_STRATEGY_SLOTS] = {
    /* 0 */ {nullptr, 0, {}},
    /* 1 */ {"gb_step_inputs_first",        ROLE(STEP), {}},
    /* 2 */ {"gb_step_by_degree",           ROLE(STEP), {}},
    /* 3 */ {"gb_step_chain",               ROLE(STEP), {}},
    /* 4 */ {"gb_drop_elem",                ROLE(DROP_ZERO), {}},
    /* 5 */ {"gb_zero_elem_to_syz_shifted", ROLE(DROP_ZERO), {}},
    /* 6 */ {nullptr, 0, {}},
    /* 7 */ {"gb_pair_svector",             ROLE(PAIR_TO_ELEM), {}},
    /* 8 */ {"gb_pair_svector_syz",         ROLE(PAIR_TO_ELEM), {}},
    /* 9 */ {"gb_find_reducer",             ROLE(FIND_REDUCER), {}},
    /* 10 */ {"gb_reduce_step",              ROLE(REDUCE_STEP), {}},
    /* 11 */ {"gb_reduce_step_syz",          ROLE(REDUCE_STEP), {}},
    /* 12 */ {"gb_reduce_lt",                ROLE(REDUCE), {}},
    /* 13 */ {"gb_reduce_lt_repeat",         ROLE(REDUCE), {}},
    /* 14 */ {"gb_reduce_once",              ROLE(REDUCE), {}},
    /* 15 */ {"gb_reduce_loop",              ROLE(REDUCE), {}},
    /* 16 */ {"gb_add_to_basis",             ROLE(ADD_TO_BASIS), {}},
    /* 17 */ {"gb_add_min_gen",              ROLE(ADD_TO_BASIS), {}},
    /* 18 */ {"gb_pair_new_plain",           ROLE(MAKE_PAIR), {}},
    /* 19 */ {"gb_pair_new_sugar",           ROLE(MAKE_PAIR), {}},
    /* 20 */ {"gb_append_elem",              ROLE(APPEND_RULE), {}},
    /* 21 */ {"gb_append_pending",           ROLE(QUEUE_INPUT), {}},
    /* 22 */ {"gb_insert_pending",           ROLE(QUEUE_INPUT), {}},
    /* 23 */ {"gb_pair_order_lcm",           ROLE(PAIR_ORDER), {}},
    /* 24 */ {"gb_pair_order_degree",        ROLE(PAIR_ORDER), {}},
    /* 25 */ {"gb_pair_order_sugar",         ROLE(PAIR_ORDER), {}},
    /* 26 */ {"gb_pair_order_sugar_only",    ROLE(PAIR_ORDER), {}},
    /* 27 */ {"gb_true",                     ROLE(FINISHED), {}},
    /* 28 */ {"gb_elem_is_empty",            ROLE(FINISHED), {}},
    /* 29 */ {"gb_elem_is_empty_b",          ROLE(FINISHED), {}},
    /* 30 */ {"gb_zero_elem_to_syz",         ROLE(DROP_ZERO), {}},
    /* 31 */ {"gb_add_min_gen_syz_shift",    ROLE(ADD_TO_BASIS), {}},
    /* 32 */ {"gb_add_min_gen_syz",          ROLE(ADD_TO_BASIS), {}},
    /* 33 */ {"gb_step_trunc",               ROLE(STEP), {}},
    /* 34 */ {"gb_step_chain_loop",          ROLE(STEP), {}},
    /* 35 */ {"gb_add_min_gen_syz_hd",       ROLE(ADD_TO_BASIS), {}},
    /* 36 */ {"gb_step_pending_by_degree",   ROLE(STEP), {}},
    /* 37 */ {"gb_step_trunc_syz",           ROLE(STEP), {}},
    /* 38 */ {"gb_forward_s8",               ANY_ELEMENT, {}},
    /* 39 */ {"gb_set_cv",                   ROLE(KEEP_CV), {}},
    /* 40 */ {"gb_step_chain2",              ROLE(STEP), {}},
    /* 41 */ {"gb_step_chain2_loop",         ROLE(STEP), {}},
    /* 42 */ {"gb_start_standard",           ROLE(START), {}},
    /* 43 */ {"gb_start_b",                  ROLE(START), {}},
    /* 44 */ {"gb_zero_elem_to_syz_b",       ROLE(DROP_ZERO), {}},
    /* 45 */ {"gb_step_inputs_first_b",      ROLE(STEP), {}},
    /* 46 */ {"gb_step_hilbert_chain",       ROLE(STEP), {}},
    /* 47 */ {"gb_add_min_gen_hd",           ROLE(ADD_TO_BASIS), {}},
    /* 48 */ {"gb_start_syz",                ROLE(START), {}},
    /* 49 */ {"gb_Get_Rule_Product",         ROLE(FIND_REDUCER), {}},
    /* 50 */ {"gb_step_reduce_cv",           ROLE(STEP), {}},
    /* 51 */ {"gb_nop2",                     ANY_ELEMENT, {}},
    /* 52 */ {"gb_step_pass",                ROLE(STEP), {}},
    /* 53 */ {"gb_init_gens",                ROLE(START), {}},
    /* 54 */ {"gb_nop",                      ROLE(START), {}},
    /* 55 */ {"gb_step_hilbert",             ROLE(STEP), {}},
    /* 56 */ {"gb_start_nonzero",            ROLE(START), {}},
    /* 57 */ {"gb_cv_init_syz",              ROLE(START), {}},
};

// Returns 1 when every position holds 0 or a slot with that position's role. The array must have
// at least GB_ROLES readable entries. It is only read, which lets module_set_strategies test a
// local copy and leave the record as it was when the answer is 0.
int gb_strategies_valid(const int *slots)
{
    for (int s = 0; s < GB_ROLES; s++) {
        int k = slots[s];
        // Zero means no strategy chosen and is accepted at each position. It has to be passed over
        // here, because entry 0 has no role bits and the test below would refuse it.
        if (k == 0) continue;
        // The range tests come first so that a negative or too large k never indexes the table. An
        // empty entry such as 6 or 58 has roles 0 and fails at every position. Slot 9 passes only
        // at s == GB_ROLE_FIND_REDUCER, while slot 38 carries five bits and passes at five
        // positions.
        if (k < 0 || k >= GB_STRATEGY_SLOTS || !(gb_strategy_table[k].roles & (1u << s))) return 0;
    }
    // An array of zeros also gets here: each position is judged alone, and no combination of slots
    // is checked.
    return 1;
}
