// Series of modules: one monomial ideal per component, read from leading power products.
#pragma once

#include "algebra/hilbert/multigraded.h"
#include "algebra/hilbert/sppoly.h"

struct ring;
struct ivec_array;

/*
 * A submodule of R^k given by (the leading terms of) a Groebner basis has the numerator
 * sum_i t^(a_i) N(I_i), where I_i is the monomial ideal of the leading power products in
 * component i and a_i the degree of the component's shift; a component without leading
 * terms contributes t^(a_i) alone.
 */
struct hilbert_lead {
    int        component;   /* 1-based */
    const int *pp;          /* stored power product of the ring (not owned) */
};

/* Component shifts: for each component a stored power product, or null for none. */
struct hilbert_shifts {
    int         count;      /* number of components */
    int *const *pps;        /* count entries, or null when no component is shifted */
};

/* The univariate numerator (stored exponents: the ring's weighted grading); null with
 * TOO_BIG, BAD_PARAMS (a shift of negative degree) or INTERRUPTED in math_error. */
unipoly *hilbert_numerator_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                                    const ring *r);
SpPoly  *sppoly_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts, const ring *r);

/* The multigraded numerator (true exponents) in the numerator ring; 1 and *result, or 0
 * with the error in math_error. */
int hilbert_numerator_mg_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                                  const ivec_array *weights, const ring *r, ring *series, poly **result);
mvsppoly *mvsppoly_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                            const ivec_array *weights, const ring *r, ring *series);
