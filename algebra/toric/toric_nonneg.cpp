// Non-negative solutions of A x = b: the lexicographically first, by a depth-first search.
#include "algebra/toric/toric.h"

#include "interp/base/interrupt.h"

namespace {
// One depth-first search: r holds b minus the columns already taken, x[i] is -1 while column i is
// unassigned; A is only referenced and must outlive it.
struct nns {
    const std::vector<std::vector<int>> &A;
    std::vector<long long> r;
    std::vector<int> x;
    bool stopped = false;

    bool solved() const
    {
        for (long long v : r)
            if (v != 0) return false;
        return true;
    }

    /* Values 0, 1, 2, ... of the first unassigned column, each followed by the search of
     * the rest, until the remaining right-hand side no longer admits one more. */
    bool search()
    {
        // With A = (2 3), b = (7): x1 = 0 leaves 7, 4, 1 and fails, x1 = 1 leaves 5, 2 and fails,
        // x1 = 2 leaves 3, then 0, giving (2, 1).
        size_t i = 0;
        while (i < x.size() && x[i] != -1) ++i;
        if (i == x.size()) return false;
        size_t m = A.size();
        for (int a = 0;; ++a) {
            if (interrupt_pending()) {
                stopped = true;
                return false;
            }
            x[i] = a;
            if (solved()) return true;
            if (search()) return true;
            if (stopped) return false;
            bool fits = true;
            for (size_t j = 0; j < m; ++j)
                if (r[j] < A[j][i]) fits = false;
            if (!fits) {
                // Exactly a copies were subtracted, so this restores r for the caller's next
                // value; an interrupted search skips it because its state is dropped.
                for (size_t j = 0; j < m; ++j) r[j] += (long long)a * A[j][i];
                x[i] = -1;
                return false;
            }
            for (size_t j = 0; j < m; ++j) r[j] -= A[j][i];
        }
    }
};
}

int nonneg_solution(const std::vector<std::vector<int>> &A, const std::vector<int> &b,
                    std::vector<int> *x)
{
    size_t n = A.empty() ? 0 : A[0].size();
    x->clear();
    for (int v : b)
        if (v < 0) return 0;
    nns s{A, std::vector<long long>(b.begin(), b.end()), std::vector<int>(n, -1)};
    for (size_t i = 0; i < n; ++i) {
        bool zero = true;
        for (const auto &row : A)
            if (row[i] != 0) zero = false;
        // A zero column would always fit and never change r, so search() would loop on it forever.
        if (zero) s.x[i] = 0;
    }
    bool found = s.solved() || s.search();
    if (s.stopped) return -1;
    if (!found) return 0;
    // Columns still at -1 when r reached zero become 0, the smallest choice.
    for (size_t i = 0; i < n; ++i) x->push_back(s.x[i] < 0 ? 0 : s.x[i]);
    return 1;
}
