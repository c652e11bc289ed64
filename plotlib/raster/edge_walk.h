// The walk along a triangle edge shared by the flat and the colour-interpolated
// triangle fills: the first value is x, the others are carried along (depth,
// colours), each advanced by its per-row step.
#pragma once

namespace plotlib {

template <int K>
struct EdgeWalk {
    double v[K];
    double s[K];
    void start(const double* from, const double* to, long long rows) {
        for (int k = 0; k < K; ++k) {
            v[k] = from[k];
            s[k] = rows > 0 ? (to[k] - from[k]) / static_cast<double>(rows) : 0.0;
        }
    }
    void step() {
        for (int k = 0; k < K; ++k) v[k] += s[k];
    }
    // n rows at once: added one by one as the walk does, or multiplied for a
    // jump far beyond the page (only input far outside it needs that).
    void steps(long long n, long long walkLimit) {
        if (n <= walkLimit) {
            for (long long i = 0; i < n; ++i) step();
        } else {
            for (int k = 0; k < K; ++k) v[k] += static_cast<double>(n) * s[k];
        }
    }
};

}  // namespace plotlib
