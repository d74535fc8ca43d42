// Builtins of devices, the system and the environment: the handler table of this area.
#include "interp/builtins/bi_system.h"

#include "interp/builtins/builtins.h"
#include "interp/eval/definitions.h"

const builtin_binding system_builtins[] = {
    {"OpenDevice",       bi_open_device},
    {"Get",              bi_get},
    {"Put",              bi_put},
    {"EOD",              bi_eod},
    {"AddDevice",        bi_nothing},        /* kept for old texts */
    {"RemoveDevice",     bi_nothing},
    {"GetEnv",           bi_get_env},
    {"VemraPackagePath", bi_package_path},
    {"System",           bi_system},         /* always refused */
    {"Date",             bi_date},
    {" TIME",            bi_time},
    {"VemraInfos",       bi_infos},
    {"Seed",             bi_seed},
    {"Memory",           bi_memory},
    {"GlobalMemory",     bi_global_memory},
    {"Aliases",          bi_aliases},
    {"Panels",           bi_panels},
    {"GetErrMesg",       bi_get_err_mesg},
    {"Error",            bi_error},
    {"Tao",              bi_tao},
    {"DebugVersion",     bi_debug_version},
    {nullptr, nullptr},
};
