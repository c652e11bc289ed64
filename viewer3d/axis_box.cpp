// Ticks of the viewer's own axes and the axis box of the surface picture:
// labelled x and t edges meeting at the lowest corner of the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "plotlib/life/entries.h"
#include "viewer3d/survix_plots.h"
#include "viewer_common/number_texts.h"

namespace survix {

namespace {

constexpr double PI = 3.14159265358979323846;

std::int32_t nint_limited(double p) { return static_cast<std::int32_t>(std::lround(std::clamp(p, -1.0e6, 1.0e6))); }

// A range of no width gets one, as the 2-D viewer widens it: v - 0.1|v| ..
// v + 0.1|v| around its lower end (v - 1 .. v + 1 when v is 0).
void widen(double& lo, double& hi) {
    if (hi > lo) return;
    const double v = lo;
    if (v == 0.0) {
        lo = -1.0;
        hi = 1.0;
    } else {
        lo = v - 0.1 * std::fabs(v);
        hi = v + 0.1 * std::fabs(v);
    }
}

}  // namespace

void AXSCL3(double& A, double& B, Ticks& TICKV, TickLabels& TLAB, std::int32_t& N, std::int32_t& IEXP,
            double& STEP, std::int32_t LOGSW) {
    N = 0;
    IEXP = 0;
    STEP = 1.0;
    double a = std::min(A, B), b = std::max(A, B);
    widen(a, b);
    const double D = b - a;
    if (!std::isfinite(a) || !std::isfinite(b) || !(D > 0.0) || !std::isfinite(D)) return;

    if (LOGSW == 0) {
        double arg = D - 1.0e-16;
        if (!(arg > 0.0)) arg = D;
        const int e = static_cast<int>(std::log10(arg));  // truncates toward zero
        IEXP = e < 0 ? e - 1 : e;
    }
    const double scale = std::pow(10.0, IEXP);
    a /= scale;
    b /= scale;
    A = a;
    B = b;
    if (LOGSW == 0) {
        const double span = b - a;
        STEP = span < 3.0 ? 0.2 : (span < 5.0 ? 0.5 : 1.0);
    } else {
        STEP = std::floor((b - a) / 20.0) + 1.0;
    }
    const double f1 = std::ceil(a / STEP), f2 = std::floor(b / STEP + 0.01);
    if (!(std::fabs(f1) < 1.0e9) || !(std::fabs(f2) < 1.0e9) || f2 < f1) return;
    const std::int64_t I1 = static_cast<std::int64_t>(f1);
    const std::int64_t I2 = std::min<std::int64_t>(static_cast<std::int64_t>(f2), I1 + MAX_TICKS - 1);
    N = static_cast<std::int32_t>(I2 - I1 + 1);
    for (std::int64_t I = I1; I <= I2; ++I) {
        const int j = static_cast<int>(I - I1 + 1);
        const double w = static_cast<double>(I) * STEP;
        TICKV(j) = w * scale;
        if (STEP >= 1.0) {
            const std::int32_t iw = static_cast<std::int32_t>(w);
            viewer::ITOTXT(iw, TLAB(j));
        } else {
            viewer::FTOTXT(w, TLAB(j));
        }
    }
}

namespace {

struct Corner {
    double u, v;
};

Corner corner(int c) {
    const CB3DRecord& s = CB3D;
    switch (c) {
        case 1: return {s.CU1, s.CV1};
        case 2: return {s.CU2, s.CV2};
        case 3: return {s.CU3, s.CV3};
        default: return {s.CU4, s.CV4};
    }
}

// One axis of the box: coordinate ('x' or 't'), the corner at its lowest end,
// the corner at its other end, the base corner of its ticks and their sign.
struct AxisRow {
    char coord;
    int low, end, base;
    double sign;
};

// Axis A (to the lowest corner's right-hand neighbour) and axis B (to its
// left-hand one) by octant.
constexpr AxisRow AXIS_A[8] = {{'t', 1, 2, 1, 1},  {'x', 1, 3, 1, 1},  {'x', 3, 1, 1, -1}, {'t', 3, 4, 3, 1},
                               {'t', 2, 1, 1, -1}, {'x', 2, 4, 2, 1},  {'x', 4, 2, 2, -1}, {'t', 4, 3, 3, -1}};
constexpr AxisRow AXIS_B[8] = {{'x', 1, 3, 1, 1}, {'t', 1, 2, 1, 1},  {'t', 3, 4, 3, 1},  {'x', 3, 1, 1, -1},
                               {'x', 2, 4, 2, 1}, {'t', 2, 1, 1, -1}, {'t', 4, 3, 3, -1}, {'x', 4, 2, 2, -1}};

// The number of characters of a label after its last blank (within its
// non-blank length).
int label_digits(const platform::FText<6>& label) {
    const std::string_view t = label.trimmed();
    const std::size_t blank = t.rfind(' ');
    return static_cast<int>(blank == std::string_view::npos ? t.size() : t.size() - blank - 1);
}

}  // namespace

void AXBOX3(std::int32_t IOCT, std::int32_t H) {
    if (IOCT < 1 || IOCT > 8) return;
    CB3DRecord& s = CB3D;
    const std::int32_t XC = (s.PXLFT + s.PXRGT) / 2, YC = (s.PYTOP + s.PYBOT) / 2;
    const AxisRow rows[2] = {AXIS_A[IOCT - 1], AXIS_B[IOCT - 1]};

    // Direction and length of both edges.
    auto angle = [](double du, double dv) {
        if (std::fabs(du) <= 1.0e-15) return dv >= 0.0 ? PI / 2 : -PI / 2;
        return std::atan(dv / du);
    };
    const Corner lowA = corner(rows[0].low), endA = corner(rows[0].end);
    const Corner lowB = corner(rows[1].low), endB = corner(rows[1].end);
    const double du = endA.u - lowA.u, dv = endA.v - lowA.v;
    const double du2 = endB.u - lowB.u, dv2 = endB.v - lowB.v;
    const double phi = angle(du, dv), psi = angle(du2, dv2);
    const double L = std::sqrt(du * du + dv * dv), L2 = std::sqrt(du2 * du2 + dv2 * dv2);
    if (!std::isfinite(L) || !std::isfinite(L2)) return;  // a corner without picture

    for (int axis = 0; axis < 2; ++axis) {
        const AxisRow& row = rows[axis];
        const bool x_axis = row.coord == 'x';
        // 1.-2. Ticks over the range, as offsets from its minimum.
        double lo = x_axis ? s.XMIN : s.TMIN, hi = x_axis ? s.XMAX : s.TMAX;
        if (lo > hi) std::swap(lo, hi);
        widen(lo, hi);
        const double D = hi - lo;
        double a = lo, b = hi;
        Ticks TICKV{};
        TickLabels TLAB;
        std::int32_t N = 0, IEXP = 0;
        double STEP = 0.0;
        AXSCL3(a, b, TICKV, TLAB, N, IEXP, STEP, 0);
        for (int j = 1; j <= N; ++j) TICKV(j) -= lo;

        // 3.-4. Tick points on the edge.
        const double theta = axis == 0 ? phi : psi + PI;
        const double scale = (axis == 0 ? L : L2) / D;
        const Corner base = corner(row.base);
        Ticks TU{}, TV{};
        for (int j = 1; j <= N; ++j) {
            const double w = TICKV(j);
            TU(j) = base.u + row.sign * scale * w * std::cos(theta);
            TV(j) = base.v + row.sign * scale * w * std::sin(theta);
        }

        // 5. Tick marks and labels.
        const double tau = axis == 0 ? psi : phi - PI;
        const double LBU = (axis == 0 ? 0.01 : 0.1) * L2 * std::cos(tau);
        const double LBV = 0.04 * L2 * std::sin(tau);
        SIMPLX();
        for (int j = 1; j <= N; ++j) {
            DRWSEG(TU(j), TV(j), TU(j) + 0.03 * L2 * std::cos(tau), TV(j) + 0.03 * L2 * std::sin(tau));
            const int nd = label_digits(TLAB(j));
            const std::int32_t left = nint_limited((TU(j) + LBU) * s.SCX);
            s.LNX1 = axis == 0 ? XC + left - (H * (nd + 12)) / 4 + 3 * H : XC + left - (H * (nd + 24)) / 4 + 2 * H;
            s.LNY1 = YC + nint_limited((TV(j) + LBV) * s.SCY);
            plot_colour("BLACK");
            plot_text(TLAB(j).view(), s.LNX1, s.LNY1);
        }

        // 6. Title at the middle of the ticks (of the edge when it has none).
        WINFNT(textDescriptor("Arial"));
        SHDCHA();
        platform::FText<6> exponent;
        viewer::ITOTXT(IEXP, exponent);
        platform::FText<21> title(std::string(x_axis ? "x in cm /1E" : "t in s /1E") + exponent.str());
        const Corner low = corner(row.low), end = corner(row.end);
        const double mu = N > 0 ? 0.5 * (TU(1) + TU(N)) : 0.5 * (low.u + end.u);
        const double mv = N > 0 ? 0.5 * (TV(1) + TV(N)) : 0.5 * (low.v + end.v);
        const double f = axis == 0 ? 5.0 : 7.0;
        s.LNX1 = XC + nint_limited((mu + f * LBU) * s.SCX);
        s.LNY1 = YC + nint_limited((mv + 10.0 * LBV) * s.SCY);
        plot_colour("BLACK");
        plot_text(title.view(), s.LNX1, s.LNY1);
    }
}

}  // namespace survix
