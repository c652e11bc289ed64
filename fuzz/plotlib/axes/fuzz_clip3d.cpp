// 3-D clipping driven by arbitrary bytes: segments through qqclp3d against
// boxes of any size, homogeneous segments through qqclphom against the view
// volume, and polygons of 0 to 11 vertices (with colours, depth drawing on or
// off) through qqclpply. Checks that every visible result lies in the box or
// the volume (within rounding), that no polygon comes back with more than 8
// vertices, that interpolated colours stay between the input colours, and
// that values which are not numbers end without a hang.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "plotlib/axes/clipping3d.h"
#include "plotlib/axes/polygons3d.h"
#include "plotlib/core/state.h"

namespace {

struct Input : FuzzBytes {
    // Mostly moderate values around the box, sometimes any bit pattern.
    double value() {
        const uint8_t kind = byte();
        if (kind < 200) return int16() / 4096.0;
        if (kind < 240) return int32() / 65536.0;
        return bits();
    }
    double length() {
        const uint8_t kind = byte();
        if (kind < 128) return 2.0;
        return 1.0 / 64.0 + (static_cast<uint16_t>(int16()) / 256.0);
    }
    double component() { return byte() / 255.0; }
};

// Values the checks can trust: finite and small enough that rounding stays
// far below the tolerance.
bool tame(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1.0e6) return false;
    return true;
}

void check_box(const plotlib::LibraryState& s, double x, double y, double z, double scale) {
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        const double h = s.axis.d3.boxLength[k] / 2.0;
        const double tol = 1e-9 * (scale + h);
        if (!(p[k] >= -h - tol && p[k] <= h + tol)) std::abort();
    }
}

void segment(Input& in, plotlib::LibraryState& s) {
    double xs[2], ys[2], zs[2];
    for (int k = 0; k < 2; ++k) {
        xs[k] = in.value();
        ys[k] = in.value();
        zs[k] = in.value();
    }
    const double all[6] = {xs[0], ys[0], zs[0], xs[1], ys[1], zs[1]};
    const bool checked = tame(all, 6);
    double scale = 0.0;
    for (double v : all) scale = std::max(scale, std::fabs(v));
    if (plotlib::qqclp3d(s, xs, ys, zs) == 1 && checked)
        for (int k = 0; k < 2; ++k) check_box(s, xs[k], ys[k], zs[k], scale);
}

void homogeneous(Input& in) {
    double X[2], Y[2], Z[2], W[2];
    for (int k = 0; k < 2; ++k) {
        X[k] = in.value();
        Y[k] = in.value();
        Z[k] = in.value();
        W[k] = in.value();
    }
    const double all[8] = {X[0], Y[0], Z[0], W[0], X[1], Y[1], Z[1], W[1]};
    const bool checked = tame(all, 8);
    double scale = 0.0;
    for (double v : all) scale = std::max(scale, std::fabs(v));
    if (plotlib::qqclphom(X, Y, Z, W) != 1 || !checked) return;
    const double tol = 1e-9 * (scale + 1.0);
    for (int k = 0; k < 2; ++k) {
        const bool inside = X[k] >= -W[k] - tol && X[k] <= W[k] + tol && Y[k] >= -W[k] - tol &&
                            Y[k] <= W[k] + tol && Z[k] >= -tol && Z[k] <= W[k] + tol;
        if (!inside) std::abort();
    }
}

void polygon(Input& in, plotlib::LibraryState& s) {
    constexpr int kRoom = 16;
    const int n = in.byte() % 12;
    const uint8_t flags = in.byte();
    s.zBufferActive = flags & 1;
    s.imageModeActive = (flags >> 1) & 1;
    double x[kRoom] = {}, y[kRoom] = {}, z[kRoom] = {}, r[kRoom] = {}, g[kRoom] = {}, b[kRoom] = {};
    double low = 1.0, high = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = in.value();
        y[i] = in.value();
        z[i] = in.value();
        r[i] = in.component();
        g[i] = in.component();
        b[i] = in.component();
        low = std::min({low, r[i], g[i], b[i]});
        high = std::max({high, r[i], g[i], b[i]});
    }
    bool checked = true;
    double scale = 0.0;
    for (int i = 0; i < n; ++i) {
        const double p[3] = {x[i], y[i], z[i]};
        checked = checked && tame(p, 3);
        for (double v : p) scale = std::max(scale, std::fabs(v));
    }
    const bool colours = s.zBufferActive != 0 || s.imageModeActive != 0;
    const int m = plotlib::qqclpply(s, x, y, z, r, g, b, n);
    if (m < 0 || m > plotlib::kClipPolygonCapacity) std::abort();
    if (!checked) return;
    for (int i = 0; i < m; ++i) {
        check_box(s, x[i], y[i], z[i], scale);
        if (colours)
            for (double c : {r[i], g[i], b[i]})
                if (!(c >= low - 1e-9 && c <= high + 1e-9)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in;
    in.data = data;
    in.size = size;
    plotlib::LibraryState* s = plotlib::qqlevel(0, 3, "fuzz");
    if (s == nullptr) return 0;
    for (double& l : s->axis.d3.boxLength) l = in.length();
    for (int step = 0; step < 64 && in.more(); ++step) {
        switch (in.byte() % 3) {
            case 0: segment(in, *s); break;
            case 1: homogeneous(in); break;
            default: polygon(in, *s); break;
        }
    }
    s->zBufferActive = 0;
    s->imageModeActive = 0;
    return 0;
}
