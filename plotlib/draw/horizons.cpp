#include "plotlib/draw/horizons.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/region_clipping.h"

namespace plotlib {

namespace {

constexpr int16_t kNoMax = -1;
constexpr int16_t kNoMin = 10000;
constexpr long long kMaxColumns = 1LL << 24;

inline int16_t row16(int row) {
    if (row > INT16_MAX) return INT16_MAX;
    if (row < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(row);
}

void release(LibraryState::HorizonBuffer& h) {
    std::free(h.horizonMax);  // horizonMin lives in the same block
    h.horizonMax = nullptr;
    h.horizonMin = nullptr;
    h.horizonAllocated = 0;
    h.horizonColumns = 0;
}

// One segment walked pixel by pixel, from (x0, y0) to (x1, y1).
class Walker {
public:
    explicit Walker(LibraryState& state)
        : state_(state),
          h_(state.horizon),
          draw_(state.horizon.horizonMode != 2),
          update_(state.horizon.horizonMode != 0),
          colouring_(state.horizon.horizonColouring == 1),
          sides_(state.horizon.horizonSides),
          columns_(static_cast<unsigned>(state.horizon.horizonColumns)),
          max_(state.horizon.horizonMax),
          min_(state.horizon.horizonMin) {}

    // penAtStart: the device pen is at (x0, y0) already. Afterwards the pen
    // is at (x1, y1), or moved on to (endX, endY) when that differs (the
    // part of a segment beyond the horizons, which never shows).
    void run(int x0, int y0, int x1, int y1, bool penAtStart, int endX, int endY) {
        const long long dx = std::llabs(static_cast<long long>(x1) - x0);
        const long long dy = std::llabs(static_cast<long long>(y1) - y0);
        const int sx = x1 >= x0 ? 1 : -1;
        const int sy = y1 >= y0 ? 1 : -1;
        const bool xMajor = dx >= dy;
        const long long n = xMajor ? dx : dy;
        // Error term and its two increments, for the major axis.
        long long err = xMajor ? 2 * dy - dx : 2 * dx - dy;
        const long long keep = xMajor ? 2 * dy : 2 * dx;
        const long long turn = xMajor ? 2 * dy - 2 * dx : 2 * dx - 2 * dy;
        // Steps of the pixel along the major and the minor axis.
        const int majorX = xMajor ? sx : 0, majorY = xMajor ? 0 : sy;
        const int minorX = xMajor ? 0 : sx, minorY = xMajor ? sy : 0;
        int cx = x0, cy = y0;
        bool vis = false;
        if (draw_) {
            vis = visible(cx, cy, false, cx, cy);
            if (vis && !penAtStart) qqshdlin(state_, cx, cy, kPathMoveTo);
        }
        for (long long k = 0; k < n; ++k) {
            const bool minor = err >= 0;
            if (update_ && (xMajor || minor)) record(cx, cy);
            const int px = cx, py = cy;
            cx += majorX;
            cy += majorY;
            if (minor) {
                cx += minorX;
                cy += minorY;
                err += turn;
            } else {
                err += keep;
            }
            if (!draw_) continue;
            const bool v = visible(cx, cy, vis, px, py);
            if (v == vis) continue;
            if (vis) qqshdlin(state_, px, py, kPathDrawTo);
            else qqshdlin(state_, cx, cy, kPathMoveTo);
            vis = v;
        }
        if (!draw_) return;
        qqshdlin(state_, x1, y1, vis ? kPathDrawTo : kPathMoveTo);
        if (endX != x1 || endY != y1) qqshdlin(state_, endX, endY, kPathMoveTo);
    }

private:
    void record(int col, int row) {
        if (static_cast<unsigned>(col) >= columns_) return;
        const int16_t r = row16(row);
        if (max_[col] < r) max_[col] = r;
        if (min_[col] > r) min_[col] = r;
    }

    // Visibility of a pixel, with the colour of its side when the sides are
    // coloured. A visible run that changes side is drawn up to the previous
    // pixel (px, py) in its own colour first.
    bool visible(int col, int row, bool runVisible, int px, int py) {
        if (static_cast<unsigned>(col) >= columns_) return false;
        const int16_t r = row16(row);
        const bool below = max_[col] < r && sides_ != 1;
        const bool above = min_[col] > r && sides_ != 2;
        if (colouring_ && (below || above)) side_colour(below ? 2 : 1, runVisible, px, py);
        return below || above;
    }

    void side_colour(int side, bool runVisible, int px, int py) {
        if (h_.horizonSide == side) return;
        if (runVisible) qqshdlin(state_, px, py, kPathDrawTo);
        ColourValue colour = side == 2 ? h_.horizonColourBelow : h_.horizonColourAbove;
        if (colour == -1) colour = h_.horizonColourDefault;
        qqsetclr(state_, colour);
        h_.horizonSide = side;
    }

    LibraryState& state_;
    LibraryState::HorizonBuffer& h_;
    const bool draw_;
    const bool update_;
    const bool colouring_;
    const int sides_;
    const unsigned columns_;
    int16_t* const max_;
    int16_t* const min_;
};

// Parameters t0 <= t1 of the part of P + t (Q - P), 0 <= t <= 1, inside the
// box; false when none.
bool cut_to_box(double px, double py, double qx, double qy, double xmin, double ymin,
                double xmax, double ymax, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-(qx - px), qx - px, -(qy - py), qy - py};
    const double q[4] = {px - xmin, xmax - px, py - ymin, ymax - py};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    return t0 <= t1;
}

}  // namespace

void qqhorizn(LibraryState& state, double x, double y, int op) {
    LibraryState::HorizonBuffer& h = state.horizon;
    if (op == 0) {
        const long long wanted = state.pageWidthDev >= 0 ? state.pageWidthDev + 1LL : 1LL;
        // Horizons of an earlier page of another width are made anew.
        if (h.horizonAllocated == 1 && h.horizonColumns != wanted) release(h);
        if (h.horizonAllocated == 0) {
            // A width beyond any page (and beyond the int column count) is
            // as much memory as there is not.
            void* block = wanted > kMaxColumns
                              ? nullptr
                              : std::malloc(2 * sizeof(int16_t) * static_cast<std::size_t>(wanted));
            if (block == nullptr) {
                qqwarn(state, 53);
                return;
            }
            h.horizonMax = static_cast<int16_t*>(block);
            h.horizonMin = h.horizonMax + wanted;
            h.horizonColumns = static_cast<int>(wanted);
            h.horizonAllocated = 1;
        }
        for (int i = 0; i < h.horizonColumns; ++i) {
            h.horizonMax[i] = kNoMax;
            h.horizonMin[i] = kNoMin;
        }
        return;
    }
    if (op == 999) {
        if (h.horizonAllocated == 1) release(h);
        h.horizonAllocated = 0;
        return;
    }
    const int nx = qqrndint(x), ny = qqrndint(y);
    if (op == 3) {
        h.horizonX = nx;
        h.horizonY = ny;
        return;
    }
    if (op != 2 || h.horizonAllocated != 1) return;
    const int x0 = h.horizonX, y0 = h.horizonY;
    h.horizonX = nx;
    h.horizonY = ny;
    // The device pen is at the start of the segment: the region clipping of
    // the pieces starts there too.
    state.shields.shieldLastX = x0;
    state.shields.shieldLastY = y0;
    Walker walker(state);
    // Segments of ordinary length are walked whole. Only one reaching far
    // beyond the columns and the 16-bit rows is first cut to them, so that
    // no segment takes an endless walk; what lies outside never shows.
    const double cols = h.horizonColumns;
    const double len = std::fmax(std::fabs(static_cast<double>(nx) - x0),
                                 std::fabs(static_cast<double>(ny) - y0));
    if (len <= 4.0 * (cols + 65536.0)) {
        walker.run(x0, y0, nx, ny, true, nx, ny);
        return;
    }
    double t0, t1;
    if (!cut_to_box(x0, y0, nx, ny, -1.0, INT16_MIN - 1.0, cols, INT16_MAX + 1.0, t0, t1)) {
        if (state.horizon.horizonMode != 2) qqshdlin(state, nx, ny, kPathMoveTo);
        return;
    }
    const double dx = static_cast<double>(nx) - x0, dy = static_cast<double>(ny) - y0;
    const int sx = qqrndint(x0 + t0 * dx), sy = qqrndint(y0 + t0 * dy);
    const int ex = qqrndint(x0 + t1 * dx), ey = qqrndint(y0 + t1 * dy);
    walker.run(sx, sy, ex, ey, t0 == 0.0, nx, ny);
}

}  // namespace plotlib
