// Marks a node loop of the Newton pass that is worth compiling twice: for
// the processors with 256-bit vectors and for every other one, chosen when
// the program starts. Only the vector width differs; without FMA the two
// compute every element with the same operations and give the same bits.
#pragma once

#define KAVRO_NODE_LOOP __attribute__((target_clones("avx2", "default")))

// The largest of start and the values a[0..n-1] that are not NaN, where none
// of them is negative: what a running "if (m < a[i]) m = a[i]" gives, in
// four independent runs, since the order of a maximum does not matter.
inline double largest_of(const double* a, int n, double start) {
    double m0 = start, m1 = start, m2 = start, m3 = start;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if (m0 < a[i]) m0 = a[i];
        if (m1 < a[i + 1]) m1 = a[i + 1];
        if (m2 < a[i + 2]) m2 = a[i + 2];
        if (m3 < a[i + 3]) m3 = a[i + 3];
    }
    for (; i < n; ++i)
        if (m0 < a[i]) m0 = a[i];
    if (m0 < m1) m0 = m1;
    if (m0 < m2) m0 = m2;
    if (m0 < m3) m0 = m3;
    return m0;
}
