// Marks a node loop of the Newton pass that is worth compiling twice: for
// the processors with 256-bit vectors and for every other one, chosen when
// the program starts. Only the vector width differs; without FMA the two
// compute every element with the same operations and give the same bits.
#pragma once

#define KAVRO_NODE_LOOP __attribute__((target_clones("avx2", "default")))

namespace sim {

// The larger of a running maximum r and v; a NaN v leaves r as it is.
inline double larger(double r, double v) { return r < v ? v : r; }

// The identity, the default view of a value.
struct AsIs {
    double operator()(double v) const { return v; }
};

// The largest of start and the values f(a[0..n-1]) that are not NaN, where
// none of them is negative: what a running maximum gives, in four
// independent runs, since the order of a maximum does not matter.
template <class F = AsIs>
inline double largest_of(const double* a, int n, double start, F f = {}) {
    double m0 = start, m1 = start, m2 = start, m3 = start;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        m0 = larger(m0, f(a[i]));
        m1 = larger(m1, f(a[i + 1]));
        m2 = larger(m2, f(a[i + 2]));
        m3 = larger(m3, f(a[i + 3]));
    }
    for (; i < n; ++i) m0 = larger(m0, f(a[i]));
    return larger(larger(larger(m0, m1), m2), m3);
}

}  // namespace sim
