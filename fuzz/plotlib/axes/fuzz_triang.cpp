// Delaunay triangulation driven by arbitrary bytes: up to 400 points with
// repeated points, collinear runs, narrow strips, huge and non-finite
// values, and nmax at, below and beyond 2n + 1. The coordinates and the
// triangle arrays are heap blocks of exactly their size. Checks that a
// result is within nmax, that every triangle has three different point
// numbers 1..n and that no triangle is flat, and that the points are only
// read.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

struct Input : FuzzBytes {
    // Mostly small grid values (many repeats and collinear points), some
    // fine values and any bit pattern now and then.
    double coordinate() {
        const uint8_t kind = byte();
        if (kind < 120) return static_cast<int8_t>(byte()) * 0.5;
        if (kind < 220) return int16() * 0.001;
        if (kind < 240) return int32() * 1e3;
        return bits();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{{data, size}};
    const int n = static_cast<int>(((in.byte() << 8) | in.byte()) % 401);
    const uint8_t shape = in.byte();
    int nmax = 2 * n + 1;
    if ((shape & 3u) == 1) nmax = 2 * n;
    if ((shape & 3u) == 2) nmax = 2 * n + 1 + in.byte();
    if ((shape & 3u) == 3) nmax = in.byte();
    std::unique_ptr<double[]> xs(new double[static_cast<size_t>(n)]), ys(new double[static_cast<size_t>(n)]);
    for (int k = 0; k < n; ++k) {
        const uint8_t how = in.byte();
        if (k > 0 && how < 40) {  // a point given before
            const int j = in.byte() % k;
            xs[k] = xs[j];
            ys[k] = ys[j];
        } else if (k > 1 && how < 80) {  // on the line through the last two
            const double t = static_cast<int8_t>(in.byte()) * 0.25;
            xs[k] = xs[k - 1] + t * (xs[k - 1] - xs[k - 2]);
            ys[k] = ys[k - 1] + t * (ys[k - 1] - ys[k - 2]);
        } else {
            xs[k] = in.coordinate();
            ys[k] = in.coordinate();
        }
    }
    const std::vector<double> xCopy(xs.get(), xs.get() + n), yCopy(ys.get(), ys.get() + n);
    const size_t room = static_cast<size_t>(nmax > 0 ? nmax : 0);
    std::unique_ptr<int[]> i1(new int[room]), i2(new int[room]), i3(new int[room]);
    const int count = plotlib::triang(xs.get(), ys.get(), n, i1.get(), i2.get(), i3.get(), nmax);

    if (n > 0 && std::memcmp(xCopy.data(), xs.get(), static_cast<size_t>(n) * sizeof(double)) != 0) std::abort();
    if (n > 0 && std::memcmp(yCopy.data(), ys.get(), static_cast<size_t>(n) * sizeof(double)) != 0) std::abort();
    if (count < 0 || count > nmax || (count > 0 && nmax < 2 * n + 1)) std::abort();
    for (int t = 0; t < count; ++t) {
        const int a = i1[t], b = i2[t], c = i3[t];
        if (a < 1 || a > n || b < 1 || b > n || c < 1 || c > n || a == b || b == c || a == c) std::abort();
        const double det = (xs[b - 1] - xs[a - 1]) * (ys[c - 1] - ys[a - 1]) -
                           (ys[b - 1] - ys[a - 1]) * (xs[c - 1] - xs[a - 1]);
        if (!(std::fabs(det) > 0.0)) std::abort();
    }
    return 0;
}
