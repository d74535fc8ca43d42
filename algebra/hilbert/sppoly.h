// Univariate Hilbert-Poincare series: the series record and its values.
#pragma once

#include "algebra/hilbert/unipoly.h"

struct ring;
struct node;
struct object;
struct olist;

/*
 * A series num(t) / prod (1 - t^w_i).  As a value (type PSERIES, or the LIST the builtins
 * return) it is [numerator LIST tagged "SpPoly", den]: the numerator a list of pairs
 * [coefficient, [exponent]] in increasing exponents, den one LIST [w_i] per indeterminate.
 */
struct SpPoly {
    unipoly *num;   /* owned */
    olist   *den;   /* owned: one LIST [w_i] per indeterminate */
};

void    sppoly_value_init(void);               /* the PSERIES value operations; once */

SpPoly *sppoly_alloc(void);                    /* num and den null */
void    sppoly_free(SpPoly *s);                /* null is ignored */
SpPoly *sppoly_copy(const SpPoly *s);          /* deep; null gives null */
olist  *ring_weights_to_lists(const ring *r);  /* [[w_1], ..., [w_n]] */

object *sppoly_to_object(const SpPoly *s);     /* the LIST value; s is kept */
node   *sppoly_to_tree(const SpPoly *s);
/* A new record from the contents of a series value; null with BAD_PARAMS in math_error
 * when the value is not [LIST of [INT, [INT >= 0]] pairs, LIST of one-entry LISTs], or
 * when nvars >= 0 and den does not have one entry per indeterminate.  Pairs may come in
 * any order; pairs of one exponent are added. */
SpPoly *sppoly_from_object(const olist *value, int nvars);
