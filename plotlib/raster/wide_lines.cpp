#include "plotlib/raster/wide_lines.h"

#include <algorithm>
#include <cmath>

namespace plotlib {

namespace {

// Angle of a vertical segment: the value the page has always used, not pi/2.
constexpr double kQuarterTurn = 1.570796;

struct Point {
    double x, y;
};

void fillPolygon(DriverState& ds, const Point* p, int n) {
    double xs[4], ys[4];
    for (int i = 0; i < n; ++i) {
        xs[i] = p[i].x;
        ys[i] = p[i].y;
    }
    int overflow = 0;
    qqvfill(ds, xs, ys, n, overflow);
}

void fillTriangle(DriverState& ds, Point a, Point b, Point c) {
    const Point p[3] = {a, b, c};
    fillPolygon(ds, p, 3);
}

void fillQuad(DriverState& ds, Point a, Point b, Point c, Point d) {
    const Point p[4] = {a, b, c, d};
    fillPolygon(ds, p, 4);
}

// The miter patch at v: when the line a0-a1 meets the line b0-b1 in I, the
// quadrilateral c, I, d, v.
void miterPatch(DriverState& ds, Point a0, Point a1, Point b0, Point b1, Point c, Point d, Point v) {
    double ix = 0, iy = 0;
    if (qqlnisec(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, ix, iy) == 0) return;
    fillQuad(ds, c, {ix, iy}, d, v);
}

// Rows of the crossings. The scan rows are taken in bands; each band first
// gathers the edges that cross any of its rows (in their order), with the
// first and last row each crosses, so that a row looks only at the edges
// that cross it. A row that meets more edges than are kept looks at the
// band's edges in their order, as the plain scan of every edge would, so the
// same crossings are kept and dropped. A band whose edges do not fit the
// stack arrays is halved; a single row that still has too many is scanned
// against all edges.
constexpr int kBandRowsMax = 128;
constexpr int kBandEdges = 512;

struct BandEdge {
    int i, j;    // the edge from vertex i to vertex j
    int r0, r1;  // first and last row of the band that it crosses
};

inline bool crosses(double yi, double yj, double y) {
    return (yi < y && y <= yj) || (yj < y && y <= yi);
}

inline double crossingX(double xi, double yi, double xj, double yj, double y) {
    if (std::fabs(yi - yj) < 0.01) return xi;
    return xi + (xj - xi) * (y - yi) / (yj - yi);
}

void fillCrossings(DriverState& ds, const PixelBox& box, int* cross, int count, int y) {
    if (count <= 8) {
        for (int i = 1; i < count; ++i) {
            const int v = cross[i];
            int j = i - 1;
            while (j >= 0 && cross[j] > v) {
                cross[j + 1] = cross[j];
                --j;
            }
            cross[j + 1] = v;
        }
    } else {
        std::sort(cross, cross + count);
    }
    for (int k = 0; k + 1 < count; k += 2) {
        int a = cross[k], b = cross[k + 1];
        if (b < box.x1 || a > box.x2) continue;
        if (a < box.x1) a = box.x1;
        if (b > box.x2) b = box.x2;
        fillCurrentSpan(ds, a, b, y);
    }
}

}  // namespace

int qqlnisec(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4, double& ix, double& iy) {
    const bool firstVertical = x1 == x2;
    const bool secondVertical = x3 == x4;
    if (firstVertical && secondVertical) return 0;
    const double m1 = firstVertical ? 0.0 : (y2 - y1) / (x2 - x1);
    const double m2 = secondVertical ? 0.0 : (y4 - y3) / (x4 - x3);
    const double b1 = y1 - x1 * m1;
    const double b2 = y3 - x3 * m2;
    if (firstVertical) {
        ix = x1;
        iy = b2 + x1 * m2;
        return 1;
    }
    if (secondVertical) {
        ix = x3;
        iy = x3 * m1 + b1;
        return 1;
    }
    if (std::fabs(m1 - m2) < 0.001) return 0;
    ix = (b1 - b2) / (m2 - m1);
    iy = (m2 * b1 - b2 * m1) / (m2 - m1);
    return 1;
}

void qqvfill(DriverState& ds, const double* xs, const double* ys, int n, int& overflow) {
    overflow = 0;
    if (xs == nullptr || ys == nullptr || n <= 0) return;
    const PixelBox box = drawableBox(ds);
    if (box.empty()) return;

    double ymin = HUGE_VAL, ymax = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
        if (ys[i] < ymin) ymin = ys[i];
        if (ys[i] > ymax) ymax = ys[i];
    }
    if (!(ymin <= ymax)) return;  // every y is NaN
    const int first = std::max(pixelOf(ymin), box.y1);
    const int last = std::min(pixelOf(ymax), box.y2);

    int cross[kFillCrossings + 1];
    BandEdge band[kBandEdges];
    int order[kBandEdges];
    int active[kBandEdges];
    int starts[kBandRowsMax + 1];

    // Crossings of row y with every edge, in edge order (the plain scan).
    auto scanAll = [&](int y) {
        const double yd = y;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const int j = i + 1 < n ? i + 1 : 0;
            if (!crosses(ys[i], ys[j], yd)) continue;
            if (count == kFillCrossings) {
                overflow = 1;
                continue;
            }
            cross[count++] = pixelOf(crossingX(xs[i], ys[i], xs[j], ys[j], yd));
        }
        fillCrossings(ds, box, cross, count, y);
    };

    int bandRows = kBandRowsMax;
    for (int bandTop = first; bandTop <= last;) {
        const int bandBottom = bandTop + std::min(bandRows - 1, last - bandTop);
        const double top = bandTop, bottom = bandBottom;
        int edges = 0;
        bool full = false;
        for (int i = 0; i < n; ++i) {
            const int j = i + 1 < n ? i + 1 : 0;
            const double lo = ys[i] < ys[j] ? ys[i] : ys[j];
            const double hi = ys[i] < ys[j] ? ys[j] : ys[i];
            // Row Y is crossed when lo < Y <= hi (NaN never is).
            if (!(lo < bottom && hi >= top)) continue;
            const int r0 = lo < top ? bandTop : static_cast<int>(std::floor(lo)) + 1;
            const int r1 = hi > bottom ? bandBottom : static_cast<int>(std::floor(hi));
            if (r0 > r1) continue;
            if (edges == kBandEdges) {
                full = true;
                break;
            }
            band[edges++] = {i, j, r0, r1};
        }
        if (full) {
            if (bandRows > 1) {
                bandRows /= 2;
            } else {
                scanAll(bandTop);
                ++bandTop;
            }
            continue;
        }

        // The band's edges by their first row (counting sort).
        const int rows = bandBottom - bandTop + 1;
        std::fill(starts, starts + rows + 1, 0);
        for (int e = 0; e < edges; ++e) ++starts[band[e].r0 - bandTop + 1];
        for (int r = 0; r < rows; ++r) starts[r + 1] += starts[r];
        for (int e = 0; e < edges; ++e) order[starts[band[e].r0 - bandTop]++] = e;

        int activeCount = 0, next = 0;
        for (int y = bandTop; y <= bandBottom; ++y) {
            int kept = 0;
            for (int k = 0; k < activeCount; ++k)
                if (band[active[k]].r1 >= y) active[kept++] = active[k];
            activeCount = kept;
            while (next < edges && band[order[next]].r0 == y) active[activeCount++] = order[next++];

            const double yd = y;
            int count = 0;
            if (activeCount > kFillCrossings) {
                // More crossings than are kept: the first ones in edge order.
                overflow = 1;
                for (int e = 0; e < edges && count < kFillCrossings; ++e)
                    if (band[e].r0 <= y && y <= band[e].r1)
                        cross[count++] = pixelOf(crossingX(xs[band[e].i], ys[band[e].i], xs[band[e].j],
                                                           ys[band[e].j], yd));
            } else {
                for (int k = 0; k < activeCount; ++k) {
                    const BandEdge& e = band[active[k]];
                    cross[count++] = pixelOf(crossingX(xs[e.i], ys[e.i], xs[e.j], ys[e.j], yd));
                }
            }
            fillCrossings(ds, box, cross, count, y);
        }
        bandTop = bandBottom + 1;
        if (bandRows < kBandRowsMax) bandRows *= 2;
    }
}

void qqvdisc(DriverState& ds, int cx, int cy, int r, int half) {
    const PixelBox box = drawableBox(ds);
    if (box.empty() || r < 0) return;
    const long long R = r, CX = cx, CY = cy;
    // Row of step i: upper cy - r + i, lower cy + r - i. Only the steps
    // whose rows can be visible are taken (same pixels, no long walk for a
    // huge disc).
    auto span = [&](long long i, int& xa, int& xb) {
        const double h = i == 0 ? 0.0 : std::sqrt(2.0 * static_cast<double>(R) * static_cast<double>(i) -
                                                  static_cast<double>(i) * static_cast<double>(i));
        xa = pixelOf(static_cast<double>(CX) - h);
        xb = pixelOf(static_cast<double>(CX) + h);
        if (xa < box.x1) xa = box.x1;
        if (xb > box.x2) xb = box.x2;
        return xa <= xb;
    };
    {
        const long long lo = std::max(0LL, box.y1 - CY + R);
        const long long hi = std::min(R, box.y2 - CY + R);
        for (long long i = lo; i <= hi; ++i) {
            int xa, xb;
            if (span(i, xa, xb)) fillCurrentSpan(ds, xa, xb, static_cast<int>(CY - R + i));
        }
    }
    if (half != 0) return;
    {
        const long long lo = std::max(0LL, CY + R - box.y2);
        const long long hi = std::min(R, CY + R - box.y1);
        for (long long i = lo; i <= hi; ++i) {
            int xa, xb;
            if (span(i, xa, xb)) fillCurrentSpan(ds, xa, xb, static_cast<int>(CY + R - i));
        }
    }
}

void qqvwide(DriverState& ds, const int* xs, const int* ys, int n) {
    if (xs == nullptr || ys == nullptr || n < 2 || drawableBox(ds).empty()) return;
    const bool closed = xs[0] == xs[n - 1] && ys[0] == ys[n - 1];
    const double hw = ds.penWidth * 0.5;
    const int r = static_cast<int>(hw);
    const int join = ds.lineJoin;

    Point prev[4] = {};   // the previous segment's quadrilateral P0..P3
    Point first[4] = {};  // the first one, for the closing join
    double firstAngle = 0.0, lastAngle = 0.0;

    for (int i = 1; i < n; ++i) {
        const double x0 = xs[i - 1], y0 = ys[i - 1], x1 = xs[i], y1 = ys[i];
        double a;
        if (xs[i] == xs[i - 1])
            a = y0 >= y1 ? kQuarterTurn : -kQuarterTurn;
        else
            a = std::atan2(y0 - y1, x1 - x0);
        if (i == 1) firstAngle = a;
        lastAngle = a;
        const double s = hw * std::sin(a), c = hw * std::cos(a);
        const Point q[4] = {{x0 - s, y0 - c}, {x1 - s, y1 - c}, {x1 + s, y1 + c}, {x0 + s, y0 + c}};
        const Point vertex{x0, y0};

        if (i >= 2) {
            if (join == 2) {
                fillTriangle(ds, prev[1], q[0], vertex);
                fillTriangle(ds, prev[2], q[3], vertex);
            } else if (join == 0) {
                miterPatch(ds, prev[0], prev[1], q[0], q[1], prev[1], q[0], vertex);
                miterPatch(ds, prev[2], prev[3], q[2], q[3], prev[2], q[3], vertex);
            }
        }
        fillQuad(ds, q[0], q[1], q[2], q[3]);
        if (join == 1 && i < n - 1) qqvdisc(ds, xs[i], ys[i], r, 0);
        if (closed && i == 1 && join != 1) std::copy(q, q + 4, first);
        std::copy(q, q + 4, prev);
    }

    const Point p0{static_cast<double>(xs[0]), static_cast<double>(ys[0])};
    if (closed) {
        if (join == 1) {
            qqvdisc(ds, xs[0], ys[0], r, 0);
        } else if (join == 2) {
            fillTriangle(ds, first[0], prev[1], p0);
            fillTriangle(ds, first[3], prev[2], p0);
        } else if (join == 0) {
            miterPatch(ds, first[0], first[1], prev[0], prev[1], prev[1], first[0], p0);
            miterPatch(ds, first[2], first[3], prev[2], prev[3], prev[2], first[3], p0);
        }
        return;
    }

    switch (ds.lineCap) {
        case 1:
            qqvdisc(ds, xs[0], ys[0], r, 0);
            qqvdisc(ds, xs[n - 1], ys[n - 1], r, 0);
            break;
        case 2: {
            const double x0 = xs[0], y0 = ys[0];
            const double C = hw * std::cos(firstAngle), S = hw * std::sin(firstAngle);
            fillQuad(ds, {x0 - C - S, y0 + S - C}, {x0 - S, y0 - C}, {x0 + S, y0 + C},
                     {x0 - C + S, y0 + S + C});
            const double xn = xs[n - 1], yn = ys[n - 1];
            const double C2 = hw * std::cos(lastAngle), S2 = hw * std::sin(lastAngle);
            fillQuad(ds, {xn - S2, yn - C2}, {xn + C2 - S2, yn - S2 - C2}, {xn + C2 + S2, yn - S2 + C2},
                     {xn + S2, yn + C2});
            break;
        }
        default:
            break;  // butt caps and unknown values: nothing beyond the line
    }
}

}  // namespace plotlib
