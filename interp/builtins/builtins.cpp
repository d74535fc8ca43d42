// The builtin table: the registration list of every builtin name, in the order users see.
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"

#include <cstring>

#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"

// Slots start out null and are filled by builtins_init. A null slot is normal for names that are
// plain atoms, so code that calls through this table has to test the slot first.
builtin_handler builtin_handlers[BUILTIN_TABLE_SIZE];

// Joins the two halves of a builtin: the operator map issues the id for the name and arity, and
// the handler is stored under that same id.
int builtin_register(const char *name, int arity, builtin_handler handler)
{
    int id = op_map_add(PKG_BUILTIN, name, arity);
    // Valid slots are 1 to 1023. Id 0 means no id, and 1024 would be one past the end of the
    // array. In both cases the handler is dropped, but the id is still returned, so the caller can
    // tell from it what happened.
    if (id > 0 && id < BUILTIN_TABLE_SIZE) builtin_handlers[id] = handler;
    return id;
}

// Ids of frequently needed names, kept so that other code can compare a node's op with an integer
// instead of looking up a string. They are 0 until the last step of builtins_init.
int atom_skip, atom_commands, atom_sum, atom_subtract, atom_dots;

int builtin_id(const char *name)
{
    // The name must be given as registered, with the leading blank of internal names: " SUM" is in
    // the registration list, "SUM" is not. The result is 0 for an unknown name, which is also the
    // value the atom variables have before start-up.
    return op_map_lookup(PKG_BUILTIN, name);
}

object *builtin_unavailable(node *call, ring *)
{
    // One function can stand in for every unbound name because it reads the name from the call's
    // own op and puts it into the error as detail.
    return error_with_detail("UNAVAILABLE", op_name(call->op));
}

/* The registration list.  Its order gives the ids, and Starting lists the builtins in
   this order: append new names at the end.  handler false: an atom, which has an id
   and an arity but nothing to evaluate. */
struct builtin_name {
    // A leading blank is part of the name and keeps internal names apart from those users write.
    const char *name;
    int         arity;   /* -1: any number of arguments */
    // True with no binding in any table still fills the slot, with builtin_unavailable. False
    // leaves the slot null, even if some table binds the name.
    bool        handler;
};

// Names here differ by case and blank alone: " POLY" is an atom, "POLY" a type name and "Poly" a
// builtin of its own, so copy the spelling exactly when binding one. Inserting or removing a row
// shifts the ids of all rows after it. The array has no end marker, since builtins_init walks it
// by its size.
static const builtin_name registration_list[] = {
    {"TestSet",                  2, true },
    {"TestSetLex",               2, true },
    {"TestSetXel",               2, true },
    {"NonNegSol",                2, true },
    {"EEE",                     -1, false},
    {"EEE_MON",                 -1, false},
    {"EEE_LBL",                 -1, false},
    {"AddDevice",                2, true },
    {"ALIAS",                    2, false},
    {"Shifts",                   1, false},
    {" ALIASES",                -1, false},
    {" ALIAS_CMD",              -1, true },
    {"Ascii",                    1, true },
    {" ALIAS_IN",                2, true },
    {" ALL",                     4, true },
    {"AND",                      2, true },
    {" ASSIGN",                 -1, true },
    {" BUILTIN",                 0, false},
    {" BREAK",                  -1, true },
    {" CARTESIAN",              -1, true },
    {" CATCH",                  -1, true },
    {" USING",                   2, true },
    {" CHANGE_SIGN",             1, true },
    {"Call",                    -1, true },
    {"CLEAR",                   -1, true },
    {"Close",                    1, true },
    {"CloseLog",                 1, true },
    {"VemraPackagePath",         0, true },
    {" COMMANDS",               -1, true },
    {"Comp",                     2, true },
    {"Cond",                    -1, true },
    {"DebugVersion",            -1, true },
    {" DEFINE_AND_USE",          3, true },
    {" DEFINE_RING",             3, true },
    {"DESTROY",                 -1, true },
    {" DELETE_VARS",            -1, true },
    {"DESCRIBE",                 1, true },
    {" DOTS",                    0, false},
    {"Elim",                    -1, false},
    {"EOD",                      1, true },
    {" EOF",                     0, true },
    {"EvalPoly",                 2, true },
    {" EVAL",                   -1, true },
    {" EXPORT",                 -1, false},
    {"Flush",                    1, true },
    {"Fields",                   1, true },
    {"Function",                -1, true },
    {" FOR",                    -1, true },
    {" FOREACH",                 3, true },
    {"Fraction",                 2, true },
    {" FUN_APPL",               -1, true },
    {"Get",                      2, true },
    {"GetErrMesg",               1, true },
    {"GetEnv",                   1, true },
    {"Help",                     1, true },
    {"IsRingIndep",              1, true },
    {"IsHomog",                  1, true },
    {" IF",                     -1, true },
    {" IMPORT",                 -1, false},
    {"OpenDevice",               4, true },
    {" INDET",                  -1, true },
    {" INDET_DECL",             -1, false},
    {" INDET_INFO",             -1, false},
    {"InElim",                   2, true },
    {"IsEQ",                     2, true },
    {"IsGE",                     2, true },
    {"IsGT",                     2, true },
    {"IsIn",                     2, true },
    {"IsLE",                     2, true },
    {"IsLT",                     2, true },
    {"IsZero",                   1, true },
    {" COCOLON",                 2, true },
    {"Map",                      4, true },
    {" MULT",                    2, true },
    {"NewLine",                  0, false},
    {"NOT",                      1, true },
    {"Null",                     0, true },
    {"NewId",                   -1, true },
    {"Option",                   1, true },
    {"OpenLog",                  1, true },
    {"OR",                       2, true },
    {" PACKAGE",                -1, true },
    {" PARENTHESIS",             1, true },
    {" PKG_ID",                  1, true },
    {" POLY_RING",              -1, false},
    {"Packages",                 0, true },
    {" POW",                     2, true },
    {"Print",                   -1, true },
    {" PRINTON",                 2, true },
    {" PRINTON_AND_CR",          2, true },
    {"PrintLn",                 -1, true },
    {"Put",                      2, true },
    {" DEFINE",                  5, true },
    {" QUIT",                    0, true },
    {" RANGE",                   2, true },
    {"Record",                  -1, true },
    {" RecordComp",              2, true },
    {"RemoveDevice",             2, true },
    {"Remove",                   2, true },
    {" REPEAT",                  2, true },
    {"Return",                  -1, true },
    {" RING_MODIFIERS",         -1, false},
    {" ZMod",                   -1, false},
    {"Seed",                     1, true },
    {" SET",                    -1, true },
    {" USE",                     1, true },
    {" SKIP",                    0, true },
    {"Source",                   1, true },
    {" SUBTRACT",                2, true },
    {" SUM",                     2, true },
    {"System",                   1, true },
    {" TERROR",                 -1, true },
    {" TIME",                    1, true },
    {"Untagged",                -1, true },
    {"Var",                     -1, true },
    {" WHILE",                   2, true },
    {" ZPMK",                    2, true },
    {"Panel",                    1, true },
    {" POLY",                   -1, false},
    {"Mat",                      1, true },
    {" FLOAT",                   1, false},
    {" ZPVALUE",                 2, false},
    {" ZP",                      2, false},
    {" SHORT_INT",               1, false},
    {" SHORT_RAT",               2, false},
    {" SHORT_DOUBLE",            1, false},
    {" LONG_INT",                1, false},
    {" LONG_RAT",                2, false},
    {" DASHES",                 -1, false},
    {" MEM_STAT",                2, false},
    {"Panels",                   0, true },
    {"Memory",                  -1, true },
    {" HANDLER",                 3, false},
    {" ERROR",                   3, false},
    {"Error",                   -1, true },
    {" PAIR",                    2, false},
    {"GlobalMemory",             0, true },
    {"AT",                       2, false},
    {"NULL",                    -1, true },
    {"RING",                     0, true },
    {"POLY",                     0, true },
    {"BOOL",                     0, true },
    {"CTERM",                    0, true },
    {"IDEAL",                    0, true },
    {"VECTOR",                   0, true },
    {"STRING",                   0, true },
    {"MODULE",                   0, true },
    {"TYPE",                     0, true },
    {"LIST",                     0, true },
    {"MAT",                      0, true },
    {"RATFUN",                   0, true },
    {"PANEL",                    0, true },
    {"ERROR",                    0, true },
    {"INT",                      0, true },
    {"RAT",                      0, true },
    {"RECORD",                   0, true },
    {"ZMOD",                     0, true },
    {" DOUBLE",                  0, true },
    {"TAGGED",                   1, true },
    {"DEVICE",                   0, true },
    {"FUNCTION",                 0, true },
    {" OLDMAT",                  0, true },
    {"CurrentRing",              0, true },
    {"Defined",                  1, true },
    {"Indet",                    1, true },
    {"Lex",                      0, false},
    {"Xel",                      0, false},
    {"DegLex",                   0, false},
    {"DegRevLex",                0, false},
    {"PosTo",                    0, false},
    {"ToPos",                    0, false},
    {"Level",                    1, false},
    {"Ord",                     -1, true },
    {"Weights",                 -1, false},
    {"RingEnv",                 -1, true },
    {"NoMoreThanOneRing",       -1, true },
    {" ENV_SLOT",                2, false},
    {"Module",                  -1, true },
    {" MONOMIAL",               -1, false},
    {" OBJECT",                  2, false},
    {"Vector",                  -1, true },
    {" RATFUN",                  2, false},
    {" TERM",                   -1, false},
    {"Ring",                     1, true },
    {"VemraLimits",              0, true },
    {"LT",                       1, true },
    {"LC",                       1, true },
    {"Div",                      2, true },
    {"UVPoincareQuotient",       1, true },
    {"IsPureLT",                 1, true },
    {"Deg",                      1, true },
    {"MDeg",                     1, true },
    {"Size",                     1, true },
    {"Mod",                      2, true },
    {"Randomized",               1, true },
    {"DensePoly",               -1, true },
    {"IndetName",                1, true },
    {"IndetInd",                 1, true },
    {"IndetIndex",               1, true },
    {"Aliases",                 -1, true },
    {"GB_Init",                  1, true },
    {"GB_OneMove",               1, true },
    {" NOINDENT",                1, false},
    {"GB_Stat",                  1, true },
    {"GB_DoAll",                 1, true },
    {"Type",                     1, true },
    {"MVPoincare",              -1, true },
    {"Head",                     1, true },
    {"Tail",                     1, true },
    {" Gens",                    1, true },
    {"Len",                      1, true },
    {"Der",                     -1, true },
    {"Homogenized",             -1, true },
    {"Det",                      1, true },
    {"Adjoint",                  1, true },
    {"Minors",                   2, true },
    {"SubstPoly",                2, true },
    {"Date",                    -1, true },
    {"Characteristic",          -1, true },
    {"Tagged",                  -1, true },
    {"Poly",                    -1, true },
    {"Concat",                  -1, true },
    {"Append",                   2, true },
    {"List",                     1, true },
    {"NumIndets",               -1, true },
    {"Cast",                     2, true },
    {"ComputationInProgress",    1, true },
    {"Fact",                     1, true },
    {"BinToric",                 2, true },
    {"MatToric",                 1, true },
    {"MatSequentialToric",       1, true },
    {"BinSequentialToric",       2, true },
    {"MatParallelToric",         1, true },
    {"BinParallelToric",         2, true },
    {"LinSol",                   2, true },
    {"LinKer",                   1, true },
    {"Tao",                      0, true },
    {"Starting",                -1, true },
    {"Factor",                   1, true },
    {"GCD",                      2, true },
    {"NewPPStream",             -1, true },
    {"NextPP",                   1, true },
    {"AvoidLastPP",              1, true },
    {"NextPrime",                1, true },
    {"Mod2Rat",                  3, true },
    {"BuchbergerMoeller",        2, true },
    {"GBM",                      1, true },
    {"Isqrt",                    1, true },
    {"Iroot",                    2, true },
    {"QZP",                      1, true },
    {"ZPQ",                      1, true },
    {"Log",                      1, true },
    {"Tag",                      1, true },
    {"NewList",                 -1, true },
    {"NewVector",               -1, true },
    {"NewMat",                  -1, true },
    {"VemraInfos",               0, true },
    {" Program2",                5, false},
    {"Support",                  1, true },
    {"Monomials",                1, true },
    {"Coefficients",             1, true },
    {"IsPosTo",                  1, true },
    {"IsToPos",                  1, true },
    {"FirstNonZero",             1, true },
    {"FirstNonZeroPos",          1, true },
    {"IsTerm",                   1, true },
    {"LPos",                     1, true },
    {"LPP",                      1, true },
    {"LM",                       1, true },
    {"CoeffOfTerm",              2, true },
    {"NR",                       2, true },
    {"LCM",                      2, true },
};

// Every area's table must be listed here; the names of a table left out would register normally
// and then answer UNAVAILABLE. The order matters only if two tables bind the same name, in which
// case the earlier table wins.
static const builtin_binding *const binding_tables[] = {
    statement_builtins, expression_builtins, definition_builtins, system_builtins,
    list_builtins,      type_builtins,       ring_builtins,       component_builtins,
    groebner_builtins,  poly_builtins,       arith_builtins,      exact_builtins,
};

// Finds a handler by comparing the name with each row of each table in turn. That is slow but runs
// only while the table is filled; later calls go through the id. A null result means unbound, and
// both callers replace it with builtin_unavailable.
static builtin_handler bound_handler(const char *name)
{
    // The inner loop has no length to go by and relies on the null name that ends each table. A
    // table without that last row would be read past its end.
    for (const builtin_binding *table : binding_tables)
        for (const builtin_binding *b = table; b->name; ++b)
            if (std::strcmp(b->name, name) == 0) return b->handler;
    return nullptr;
}

/* A handler of a core atom that already has its id. */
static void bind_existing(int id, const char *name)
{
    // An atom without a valid id is skipped silently, which also keeps the write below inside the
    // array.
    if (id <= 0 || id >= BUILTIN_TABLE_SIZE) return;
    builtin_handler h = bound_handler(name);
    // The slot is written directly rather than through builtin_register, which would add the name
    // to the operator map again and could give it a second id, while nodes carry the first one.
    builtin_handlers[id] = h ? h : builtin_unavailable;
}

// Fills everything in a fixed order: clear the slots, bind the atoms that already have ids,
// register the list, then look up the ids kept in variables. The core atoms must exist before the
// call, because their ids are read at once.
void builtins_init(void)
{
    // Clearing first makes null the default, so the atoms in the list need no write of their own
    // to end up without a handler.
    for (auto &slot : builtin_handlers) slot = nullptr;
    /* Names that exist before the table: the help form and the literal forms. */
    bind_existing(atom_help, " HELP");
    // The blank matters: " STRING" is the literal form, while "STRING" in the registration list is
    // the type name served by bi_type_name. " LIST" and "LIST" are split the same way.
    bind_existing(atom_string, " STRING");
    // FALSE and TRUE are missing from the registration list because they get their handler here.
    // Both are bound to bi_condition, which asks the condition evaluator for the truth value.
    bind_existing(atom_false, "FALSE");
    bind_existing(atom_true, "TRUE");
    bind_existing(atom_list, " LIST");
    // Rows are registered strictly from first to last, as the ids follow from this order.
    for (const builtin_name &entry : registration_list) {
        // Atoms go straight to op_map_add: they need an id and an arity so that nodes can carry
        // them, but no handler, and their slots keep the null from the reset.
        if (!entry.handler) {
            int id = op_map_add(PKG_BUILTIN, entry.name, entry.arity);
            /* " NOINDENT" is entered twice (as a core atom and here): the second id is
               the one that counts from now on. */
            if (std::strcmp(entry.name, " NOINDENT") == 0 && id > 0) atom_noindent = id;
            continue;
        }
        builtin_handler h = bound_handler(entry.name);
        // The fallback is chosen here, so a row marked as having a handler never leaves a null
        // slot within the table's range. Calling a name that is not bound gives an ordinary ERROR
        // value instead of a jump through a null pointer.
        builtin_register(entry.name, entry.arity, h ? h : builtin_unavailable);
    }
    // These lookups must follow the loop, because before it the five names are not registered from
    // the list and the ids would come back as 0. Renaming one of them in the list without changing
    // it here would have the same effect, with no message.
    atom_skip = builtin_id(" SKIP");
    atom_commands = builtin_id(" COMMANDS");
    atom_sum = builtin_id(" SUM");
    atom_subtract = builtin_id(" SUBTRACT");
    // " DOTS" is the one name of the five registered without a handler. Its id is still valid,
    // since the lookup goes to the operator map and not to the handler table.
    atom_dots = builtin_id(" DOTS");
}
