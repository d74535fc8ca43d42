// Checks of toric results against stored Markov bases, shared by the toric tests and benchmark.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

typedef std::vector<std::vector<int>> int_rows;

struct toric_instance {
    std::string name;
    int_rows matrix;
    int_rows markov;   /* a generating set of the toric ideal, by another system */
};

/* A matrix in the rows-columns-entries format. */
inline int_rows read_toric_mat(const std::string &path)
{
    std::ifstream in(path);
    int rows = 0, cols = 0;
    in >> rows >> cols;
    int_rows m(rows, std::vector<int>(cols));
    for (auto &row : m)
        for (int &x : row) in >> x;
    return in ? m : int_rows();
}

inline std::vector<toric_instance> read_toric_instances(const std::string &path)
{
    std::vector<toric_instance> all;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word != "instance") break;
        toric_instance t;
        int rows, cols, count;
        in >> t.name >> rows >> cols;
        t.matrix.assign(rows, std::vector<int>(cols));
        for (auto &row : t.matrix)
            for (int &x : row) in >> x;
        in >> word >> count;
        t.markov.assign(count, std::vector<int>(cols));
        for (auto &row : t.markov)
            for (int &x : row) in >> x;
        all.push_back(t);
    }
    return all;
}

/* The normal form of the monomial m under the oriented vectors g (lead x^(g+), trailing
 * x^(g-)): while some lead divides it, replace that lead by the trailing term. */
inline std::vector<int> toric_normal_form(std::vector<int> m, const int_rows &g)
{
    for (bool again = true; again;) {
        again = false;
        for (const auto &v : g) {
            bool divides = true;
            for (size_t i = 0; i < m.size() && divides; ++i)
                if (v[i] > 0 && m[i] < v[i]) divides = false;
            if (!divides) continue;
            for (size_t i = 0; i < m.size(); ++i) m[i] -= v[i];
            again = true;
        }
    }
    return m;
}

/* Empty when the result (scaled entry-wise by scale) lies in the kernel of A and every
 * Markov move reduces to zero by it: both its terms have one normal form. Otherwise the
 * first fault found. */
inline std::string toric_result_fault(const int_rows &A, const int_rows &result,
                                      const std::vector<int> &scale, const int_rows &markov)
{
    int_rows unscaled;
    for (const auto &v : result) {
        std::vector<int> u(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] % scale[i] != 0) return "entry not a multiple of the grading";
            u[i] = v[i] / scale[i];
        }
        for (const auto &row : A) {
            long long s = 0;
            for (size_t i = 0; i < u.size(); ++i) s += (long long)row[i] * u[i];
            if (s != 0) return "a result vector is not in the kernel";
        }
        unscaled.push_back(u);
    }
    for (const auto &v : markov) {
        std::vector<int> plus(v.size()), minus(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            plus[i] = v[i] > 0 ? v[i] : 0;
            minus[i] = v[i] < 0 ? -v[i] : 0;
        }
        if (toric_normal_form(plus, unscaled) != toric_normal_form(minus, unscaled))
            return "a Markov move does not reduce to zero";
    }
    return "";
}
