// Delayed-reduction row elimination over the current prime field.
#include "exact/points/rowelim.h"

/* acc[j] += m * q[j] for j in [from, to): the inner loop of every elimination. */
static inline void addmul_wide(uint64_t *acc, const FFelem *q, uint64_t m, int from, int to)
{
    for (int j = from; j < to; j++) acc[j] += m * q[j];
}

int FFrow_eliminate(FFelem **rows, int *pivot, int D, int i, uint64_t *acc, FFelem *det)
{
    const uint32_t p = FF_current.p;
    const int W = 2 * D;
    FFelem *row = rows[i];
    for (int j = 0; j < W; j++) acc[j] = row[j];
    int piv = D;
    // The scan runs on past the first non-zero column, so that a new pivot row is 0 at every pivot
    // column that exists already. With p = 7, D = 2 and pivot row (1, 4 | 5, 0), the row (2, 1)
    // takes 5 times it: column 1 becomes 1 + 20 = 21, that is 0, and the augmented part 25 mod 7 =
    // 4.
    for (int c = 0; c < D; c++) {
        uint64_t v = acc[c] % p;
        acc[c] = v;
        if (v == 0) continue;
        if (pivot[c] < 0) {
            if (piv == D) piv = c;
            continue;
        }
        addmul_wide(acc, rows[pivot[c]], p - v, c + 1, W);
        acc[c] = 0;
    }
    for (int j = D; j < W; j++) row[j] = (FFelem)(acc[j] % p);
    // No division here: each of these was reduced at its own column, and later steps write only
    // further right.
    for (int j = 0; j < D; j++) row[j] = (FFelem)acc[j];
    if (piv == D) return D;
    row[D + piv] = 1;
    const FFelem lead = row[piv];
    if (det != nullptr) *det = FFmul(*det, lead);
    const uint64_t inv = FFdiv(1, lead);
    for (int j = piv; j < W; j++) row[j] = (FFelem)(row[j] * inv % p);
    pivot[piv] = i;
    return piv;
}

void FFrows_back_substitute(FFelem **rows, const int *pivot, int D, uint64_t *acc)
{
    const uint32_t p = FF_current.p;
    const int W = 2 * D;
    // From the right, so that the rows added are already 0 at each other's pivot columns; adding
    // one leaves the remaining multipliers q[k] valid.
    for (int c = D - 1; c >= 0; c--) {
        if (pivot[c] < 0) continue;
        FFelem *q = rows[pivot[c]];
        int touched = 0;
        for (int j = c; j < W; j++) acc[j] = q[j];
        for (int k = c + 1; k < D; k++) {
            if (pivot[k] < 0 || q[k] == 0) continue;
            addmul_wide(acc, rows[pivot[k]], p - q[k], k + 1, W);
            acc[k] = 0;
            touched = 1;
        }
        if (touched)
            for (int j = c; j < W; j++) q[j] = (FFelem)(acc[j] % p);
    }
}
