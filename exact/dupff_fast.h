// Products and remainders of dense polynomials over the current prime field at high
// degree, on coefficient arrays (lowest degree first, residues of FF_current).
#pragma once

#include "exact/ff.h"

/* Degrees from which the products and remainders of DUPFF go through the functions
 * below: bench/exact/dupff_bench, BM_dupff_mul_schoolbook_vs_fast (Kronecker wins from
 * degree 16 on) and BM_dupff_rem_schoolbook_vs_fast (the inverse pays from about 80). */
enum { DUPFF_FAST_MUL_DEGREE = 16, DUPFF_FAST_REM_DEGREE = 96 };

/* Their scratch refused, both keep the refusal (ExactRefused) and leave out or r
 * unspecified, as a stop of the poll does; they never throw. */

/* out[0 .. nf+ng-2] := the product of f[0..nf-1] and g[0..ng-1] (nf, ng >= 1); out
 * distinct from both. */
void FFpoly_mul_fast(FFelem *out, const FFelem *f, int nf, const FFelem *g, int ng);
/* r[0 .. dm-1] := a mod m for a of degree da and m of degree dm >= 1 (leading
 * coefficient non-zero); r distinct from a. */
void FFpoly_rem_fast(FFelem *r, const FFelem *a, int da, const FFelem *m, int dm);
