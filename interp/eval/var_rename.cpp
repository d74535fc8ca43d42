// Loop variables under fresh names: renaming a variable in syntax trees, and back.
#include "interp/eval/var_rename.h"

#include <cstring>
#include <new>

#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/lang/node.h"
#include "interp/values/named_list.h"
#include "interp/base/strings.h"

/* The name nodes of the references to `name` in n. */
static void find_var_refs(node *n, const char *name, std::vector<node *> &found)
{
    if (!n) return;
    if (node_is_var(n)) {
        node *text = n->count >= 1 ? n->children[0] : nullptr;
        if (text && text->text && std::strcmp(text->text, name) == 0) {
            found.push_back(text);
            return;
        }
    }
    /* A field name after "." is never a variable: only the record part is looked at. */
    static int record_comp = builtin_id(" RecordComp");
    int count = n->op == record_comp && n->count == 2 && node_is_var(n->children[1]) ? 1 : n->count;
    for (int i = 0; i < count; i++) find_var_refs(n->children[i], name, found);
}

void var_rename(var_renaming *v, std::initializer_list<node *> trees, const char *from, const char *to)
{
    std::vector<node *> found;
    for (node *tree : trees) find_var_refs(tree, from, found);
    std::vector<char *> texts;
    try {
        v->renamed.reserve(v->renamed.size() + found.size());
        texts.reserve(found.size());
        for (size_t i = 0; i < found.size(); i++) texts.push_back(string_dup(to));
    } catch (const std::bad_alloc &) {
        for (char *text : texts) string_free(text);
        throw;
    }
    for (size_t i = 0; i < found.size(); i++) {
        v->renamed.push_back({found[i], found[i]->text});
        found[i]->text = texts[i];
    }
    if (!found.empty()) env_names_renamed();
}

void var_rename_back(var_renaming *v)
{
    for (auto it = v->renamed.rbegin(); it != v->renamed.rend(); ++it) {
        string_free(it->first->text);
        it->first->text = it->second;
    }
    if (!v->renamed.empty()) env_names_renamed();
    v->renamed.clear();
}
