// Loop variables under fresh names: renaming a variable in syntax trees, and back.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

struct node;

/*
 * A loop (For, a list comprehension) runs its trees with the loop variable under a fresh
 * name, so that a variable of the same name outside is neither read nor changed.  The
 * renamed name nodes keep their own texts meanwhile: the way back then needs no memory,
 * and a refused allocation that unwinds through the loop leaves the trees as they were.
 */
struct var_renaming {
    std::vector<std::pair<node *, char *>> renamed;   /* name nodes (borrowed) and their
                                                          own texts (owned), while they
                                                          carry the fresh name */
};

/* Every reference to the variable `from` in the trees (not the field name of a record
 * selection) is renamed `to`: all of them, or none when an allocation is refused
 * (std::bad_alloc passes on).  The bindings of the renamed nodes no longer hold. */
void var_rename(var_renaming *v, std::initializer_list<node *> trees, const char *from, const char *to);
/* The renamed references get their own names back; allocates nothing. */
void var_rename_back(var_renaming *v);
