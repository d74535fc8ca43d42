// The series operators on values: univariate and multigraded Hilbert-Poincare series of lists, ideals and modules.
#pragma once

struct object;
struct ring;

/*
 * UVPoincareQuotient and MVPoincare.  A LIST is read as a Groebner basis: its entries
 * (polynomials, numbers, vectors) in the ring of its first entry that has one, else in r;
 * only their leading terms matter.  Both return a new LIST value or an ERROR; x and
 * weights are not consumed.
 */
object *ops_uv_poincare(object *x, ring *r);
/* series: the numerator ring; weights: a LIST or MAT of weight rows. */
object *ops_mv_poincare(object *x, object *weights, ring *series, ring *r);
