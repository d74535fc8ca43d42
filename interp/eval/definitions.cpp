// Definition commands: functions, packages, aliases, rings in use, sourcing, options and logs.
#include "interp/eval/definitions.h"

#include "interp/builtins/builtins.h"

// Binds the names of the definition commands to their handlers, which all take the call node and
// the ring. The pair of nulls ends the table, so a new binding belongs above it.
const builtin_binding definition_builtins[] = {
    {" PACKAGE",     def_package},
    {" ALIAS_CMD",   def_alias_cmd},
    {" ALIAS_IN",    def_alias_in},
    {" USING",       def_using},
    {"DESTROY",      def_destroy},
    {"CLEAR",        def_clear},
    {" DELETE_VARS", def_delete_vars},
    {"Source",       def_source},
    {"Close",        def_close},
    {"Flush",        def_flush},
    {"OpenLog",      def_open_log},
    {"CloseLog",     def_close_log},
    {" SET",         def_set},
    {"Option",       def_option},
    {"Panel",        def_panel},
    {nullptr, nullptr},
};
