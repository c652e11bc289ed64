/*
 * Draws a segment around the active shielded regions by splitting it at every border crossing and
 * then drawing or moving over each piece. qqshdclp fills one crossing list, xs and ys with count
 * c, region by region. Before each region it puts the segment's ends at slots c and c + 1, and the
 * region routine overwrites them from c with its crossings and advances c. Turned rectangles and
 * ellipses are moved into the region's own frame, clipped there as axis-parallel shapes and turned
 * back. qqshdsrt then keeps and orders the crossings, and qqshdin's midpoint test chooses a draw
 * or a move for each piece.
 */
#include "plotlib/draw/region_clipping.h"

#include <cmath>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/draw/shields.h"

namespace plotlib {

namespace {

// Used to bring an angle from atan2 into the a1..a2 range of a sector before it is compared.
constexpr double kTwoPi = 6.2831853;
// Enough turns of the rectangle clipper: each one puts a coordinate on the
// box; the bound only guards against rounding that keeps a point outside.
constexpr int kMaxClipTurns = 8;

// Moves the points from slot `from` up to c back from the frame of a turned
// region: turned by -theta, then shifted by (dx, dy).
void turn_back(double* xs, double* ys, int from, int c, double theta, double dx, double dy) {
    if (c <= from) return;
    // The negated sine undoes the turn made by turn_into; the shift is added only after the turn,
    // the reverse of turn_into's order.
    qqrotpts(xs + from, ys + from, c - from, -std::sin(theta), std::cos(theta));
    for (int i = from; i < c; ++i) {
        xs[i] += dx;
        ys[i] += dy;
    }
}

// The slots c and c + 1 in the frame of a region turned by theta about
// (dx, dy).
void turn_into(double* xs, double* ys, int c, double theta, double dx, double dy) {
    // The shift comes before the turn so that the rotation is about the region's anchor point (dx,
    // dy) rather than the page origin.
    for (int i = c; i < c + 2; ++i) {
        xs[i] -= dx;
        ys[i] -= dy;
    }
    qqrotpts(xs + c, ys + c, 2, std::sin(theta), std::cos(theta));
}

// Angles in a region's values are thousandths of a radian (v[6] / 1000); v[0] / 100 selects the
// kind.
bool inside_region(const int16_t* v, double x, double y) {
    switch (v[0] / 100) {
        case kRegionRectangle:
            return v[2] <= x && x <= v[4] && v[3] <= y && y <= v[5];
        case kRegionRotatedRect: {
            const double theta = v[6] / 1000.0;
            const double s = std::sin(theta), c = std::cos(theta);
            const double dx = x - v[2], dy = y - v[3];
            // (u, w) is the point in the rectangle's frame, anchored at (v[2], v[3]) with size
            // v[4] - v[2] by v[5] - v[3].
            const double u = c * dx - s * dy, w = s * dx + c * dy;
            return u >= 0.0 && u <= v[4] - v[2] && w >= 0.0 && w <= v[5] - v[3];
        }
        case kRegionCircle: {
            const double dx = x - v[2], dy = y - v[3];
            return dx * dx + dy * dy <= static_cast<double>(v[4]) * v[4];
        }
        case kRegionEllipse: {
            const double theta = v[6] / 1000.0;
            const double s = std::sin(theta), c = std::cos(theta);
            const double dx = x - v[2], dy = y - v[3];
            const double u = c * dx - s * dy, w = s * dx + c * dy;
            const double a = v[4], b = v[5];
            return u * u / (a * a) + w * w / (b * b) <= 1.0;
        }
        case kRegionSector: {
            const double dx = x - v[2], dy = y - v[3];
            if (dx * dx + dy * dy > static_cast<double>(v[4]) * v[4]) return false;
            if (std::fabs(dx) < 0.00001 && std::fabs(dy) < 0.00001) return true;
            const double a1 = v[5] / 1000.0, a2 = v[6] / 1000.0;
            // The y difference is negated because page y grows downwards, so angles run
            // counter-clockwise on the page.
            double phi = std::atan2(-dy, dx);
            // With a1 = 0 and a2 = 1.5, phi = -0.5 becomes 5.78 and is outside; with a1 = -1 and
            // a2 = 0.5, phi = 6.0 becomes -0.28 and is inside.
            if (phi < a1) {
                while (phi < a1) phi += kTwoPi;
            } else {
                while (phi > a2) phi -= kTwoPi;
            }
            return a1 <= phi && phi <= a2;
        }
        case kRegionPolygon: {
            const int n = v[2];
            const int16_t* p = v + 3;
            double yt = y;
            // Corners are integers, so a test line within 0.01 of an integer is moved by 0.1 to
            // keep it off the corners.
            if (std::fabs(y - qqnint(y)) <= 0.01) yt = y + 0.1;
            int count = 0;
            // Even-odd rule: counts the crossings of non-horizontal edges at or left of x; an odd
            // count means inside.
            for (int i = 0, prev = n - 1; i < n; prev = i++) {
                const double xa = p[2 * prev], ya = p[2 * prev + 1];
                const double xb = p[2 * i], yb = p[2 * i + 1];
                if (std::fabs(ya - yb) <= 0.001) continue;
                if (!((ya <= yt && yt <= yb) || (yb <= yt && yt <= ya))) continue;
                if (qqxaty(xa, ya, xb, yb, yt) <= x) ++count;
            }
            return count % 2 == 1;
        }
        default:
            return false;
    }
}

}  // namespace

// Returns at the first region that contains the point; entries whose first value is not a multiple
// of ten are passed over.
int qqshdin(const LibraryState& state, double x, double y) {
    const LibraryState::ShieldBuffer& b = state.shields;
    for (int pos = 0; pos < b.shieldValueCount; pos += qqshdlen(b.shieldValues + pos)) {
        const int16_t* v = b.shieldValues + pos;
        if (v[0] % 10 != 0) continue;
        if (inside_region(v, x, y)) return kPathMoveTo;
    }
    return kPathDrawTo;
}

// Cohen-Sutherland style: each turn moves one outside end onto the border line given by its axis
// code, where 1 means min, 3 means max and 2 means within.
int qqclprct(double* xs, double* ys, int& c, int xmin, int ymin, int xmax, int ymax) {
    double ax = xs[c], ay = ys[c], bx = xs[c + 1], by = ys[c + 1];
    bool movedA = false, movedB = false;
    for (int turn = 0; turn <= kMaxClipTurns; ++turn) {
        int xa, ya, xb, yb;
        const int outA = qqregcod(ax, ay, xmin, ymin, xmax, ymax, xa, ya);
        const int outB = qqregcod(bx, by, xmin, ymin, xmax, ymax, xb, yb);
        if (outA == 0 && outB == 0) {
            // Neither end had to move, so the whole segment lies in the box.
            if (!movedA && !movedB) return 3;
            if (movedA) {
                xs[c] = ax;
                ys[c] = ay;
                if (movedB) {
                    xs[c + 1] = bx;
                    ys[c + 1] = by;
                }
            } else {
                xs[c] = bx;
                ys[c] = by;
            }
            c += (movedA ? 1 : 0) + (movedB ? 1 : 0);
            return 2;
        }
        // Both ends beyond the same border: the segment misses the box and adds no crossing.
        if ((xa == xb && xa != 2) || (ya == yb && ya != 2)) return 2;
        const bool takeA = outA != 0;
        const int xc = takeA ? xa : xb;
        const int yc = takeA ? ya : yb;
        double nx, ny;
        // Example: (-5, 5) to (5, 5) with box 0..10. A has x code 1 and moves to (0, 5). In the
        // next turn both ends are in, so (0, 5) is written to slot c and c grows by one.
        if (xc == 1 || xc == 3) {
            nx = xc == 1 ? xmin : xmax;
            ny = qqyatx(ax, ay, bx, by, nx);
        } else {
            ny = yc == 1 ? ymin : ymax;
            nx = qqxaty(ax, ay, bx, by, ny);
        }
        if (takeA) {
            ax = nx;
            ay = ny;
            movedA = true;
        } else {
            bx = nx;
            by = ny;
            movedB = true;
        }
    }
    // The turns ran out with an end still outside: no crossings are added.
    return 2;
}

int qqclpell(double xc, double yc, double a, double b, double* xs, double* ys, int& c) {
    const double dax = xs[c] - xc, day = ys[c] - yc;
    const double dbx = xs[c + 1] - xc, dby = ys[c + 1] - yc;
    if (dax * dax / (a * a) + day * day / (b * b) <= 1.0 &&
        dbx * dbx / (a * a) + dby * dby / (b * b) <= 1.0)
        return 3;
    // Crossings of the whole line, relative to the centre. Those beyond the segment's ends are
    // dropped later by qqshdsrt.
    const int m = qqellint(a, b, dax, day, dbx, dby, xs + c, ys + c);
    for (int i = 0; i < m; ++i) {
        xs[c + i] += xc;
        ys[c + i] += yc;
    }
    c += m;
    return 2;
}

void qqclppie(double xc, double yc, double rad, double a1, double a2, double* xs, double* ys,
              int& c) {
    const double ax = xs[c], ay = ys[c], bx = xs[c + 1], by = ys[c + 1];
    const double dax = ax - xc, day = ay - yc, dbx = bx - xc, dby = by - yc;
    const int r = static_cast<int>(rad);
    int xa, ya, xb, yb;
    const int outA = qqregcod(dax, day, -r, -r, r, r, xa, ya);
    const int outB = qqregcod(dbx, dby, -r, -r, r, r, xb, yb);
    // Both ends lie beyond the same side of the sector's bounding square, so nothing is added.
    if (outA != 0 && outB != 0 && ((xa == xb && xa != 2) || (ya == yb && ya != 2))) return;
    double p1x = 0.0, p1y = 0.0, p2x = 0.0, p2y = 0.0;
    // Each radius is taken as the whole line through the centre and its rim point; y is subtracted
    // because the page's y grows downwards.
    const int found1 = qqlinint(ax, ay, bx, by, xc, yc, xc + rad * std::cos(a1),
                                yc - rad * std::sin(a1), p1x, p1y);
    const int found2 = qqlinint(ax, ay, bx, by, xc, yc, xc + rad * std::cos(a2),
                                yc - rad * std::sin(a2), p2x, p2y);
    const int m = qqellint(rad, rad, dax, day, dbx, dby, xs + c, ys + c);
    int kept = 0;
    for (int i = 0; i < m; ++i) {
        const double x = xs[c + i], y = ys[c + i];
        double phi = std::atan2(-y, x);
        while (phi < a1) phi += kTwoPi;
        // Circle crossings outside the angle range are dropped. The survivors are compacted from
        // slot c and shifted back to page coordinates.
        if (a1 <= phi && phi <= a2) {
            xs[c + kept] = x + xc;
            ys[c + kept] = y + yc;
            ++kept;
        }
    }
    if (found1) {
        xs[c + kept] = p1x;
        ys[c + kept] = p1y;
        ++kept;
    }
    if (found2) {
        xs[c + kept] = p2x;
        ys[c + kept] = p2y;
        ++kept;
    }
    c += kept;
}

void qqclpply(LibraryState& state, const int16_t* corners, int n, double x1, double y1,
              double x2, double y2, double* xs, double* ys, int& c, int capacity) {
    for (int i = 0, prev = n - 1; i < n; prev = i++) {
        // Stops with warning 26 once the list is full, keeping the crossings found so far.
        if (c >= capacity) {
            qqwarn(state, 26);
            return;
        }
        double x, y;
        if (qqlinint(x1, y1, x2, y2, corners[2 * prev], corners[2 * prev + 1], corners[2 * i],
                     corners[2 * i + 1], x, y) == 1) {
            xs[c] = x;
            ys[c] = y;
            ++c;
        }
    }
}

void qqshdsrt(double x1, double y1, double x2, double y2, double* xs, double* ys, int& c) {
    // Sorting by the coordinate that changes more keeps the order well defined for steep or flat
    // segments.
    const bool byX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    double* key = byX ? xs : ys;
    double* other = byX ? ys : xs;
    const double s1 = byX ? x1 : y1;
    const double s2 = byX ? x2 : y2;
    const bool ascending = s1 < s2;
    const double lo = ascending ? s1 : s2;
    const double hi = ascending ? s2 : s1;
    int kept = 0;
    for (int i = 0; i < c; ++i) {
        // Strict bounds: for (0, 0) to (2, 10) the key is y, and crossings at y = 0 or y = 10 are
        // dropped as they coincide with the ends.
        if (lo < key[i] && key[i] < hi) {
            key[kept] = key[i];
            other[kept] = other[i];
            ++kept;
        }
    }
    c = kept;
    if (kept > 1) qqsort2(key, other, kept, ascending);
}

void qqshdclp(LibraryState& state, double x1, double y1, double x2, double y2) {
    // A segment shorter than 0.001 on both axes is not split; only its final draw or move below is
    // made.
    if (std::fabs(x1 - x2) >= 0.001 || std::fabs(y1 - y2) >= 0.001) {
        double xs[kCrossingCapacity], ys[kCrossingCapacity];
        int c = 0;
        const LibraryState::ShieldBuffer& b = state.shields;
        for (int pos = 0; pos < b.shieldValueCount; pos += qqshdlen(b.shieldValues + pos)) {
            const int16_t* v = b.shieldValues + pos;
            if (v[0] % 10 != 0) continue;
            // With c at most 300 there is room in the 304 slots for the two end slots and the
            // sector's up to four crossings.
            if (c > 300) {
                qqwarn(state, 26);
                break;
            }
            xs[c] = x1;
            ys[c] = y1;
            xs[c + 1] = x2;
            ys[c + 1] = y2;
            int r = 2;
            switch (v[0] / 100) {
                case kRegionRectangle:
                    r = qqclprct(xs, ys, c, v[2], v[3], v[4], v[5]);
                    break;
                case kRegionRotatedRect: {
                    const double theta = v[6] / 1000.0;
                    const int from = c;
                    turn_into(xs, ys, c, theta, v[2], v[3]);
                    r = qqclprct(xs, ys, c, 0, 0, v[4] - v[2], v[5] - v[3]);
                    turn_back(xs, ys, from, c, theta, v[2], v[3]);
                    break;
                }
                case kRegionCircle:
                    r = qqclpell(v[2], v[3], v[4], v[4], xs, ys, c);
                    break;
                case kRegionEllipse: {
                    const double theta = v[6] / 1000.0;
                    const int from = c;
                    turn_into(xs, ys, c, theta, v[2], v[3]);
                    r = qqclpell(0.0, 0.0, v[4], v[5], xs, ys, c);
                    turn_back(xs, ys, from, c, theta, v[2], v[3]);
                    break;
                }
                case kRegionSector:
                    qqclppie(v[2], v[3], v[4], v[5] / 1000.0, v[6] / 1000.0, xs, ys, c);
                    break;
                case kRegionPolygon:
                    qqclpply(state, v + 3, v[2], x1, y1, x2, y2, xs, ys, c, kCrossingCapacity);
                    break;
                default:
                    break;
            }
            // The whole segment lies in this region, so nothing of it is drawn and the pen only
            // moves to its end.
            if (r == 3) {
                qqdrwlin(state, x2, y2, kPathMoveTo);
                return;
            }
        }
        if (c > 0) qqshdsrt(x1, y1, x2, y2, xs, ys, c);
        for (int i = 0; i < c; ++i) {
            // Crossings within 0.001 of the previous point are skipped so that no empty piece is
            // tested.
            if (std::fabs(xs[i] - x1) > 0.001 || std::fabs(ys[i] - y1) > 0.001) {
                const int op = qqshdin(state, (xs[i] + x1) * 0.5, (ys[i] + y1) * 0.5);
                qqdrwlin(state, xs[i], ys[i], op);
                x1 = xs[i];
                y1 = ys[i];
            }
        }
    }
    // The last piece, from the last crossing (or the start) to the end, is tested at its midpoint
    // too.
    qqdrwlin(state, x2, y2, qqshdin(state, (x1 + x2) * 0.5, (y1 + y2) * 0.5));
}

void qqshdlin(LibraryState& state, double x, double y, int op) {
    LibraryState::ShieldBuffer& b = state.shields;
    // Moves and drawing without regions pass straight through. The last point is kept either way,
    // because the next draw is clipped from it.
    if (b.shieldRegionCount == 0 || op == kPathMoveTo) qqdrwlin(state, x, y, op);
    else qqshdclp(state, b.shieldLastX, b.shieldLastY, x, y);
    b.shieldLastX = x;
    b.shieldLastY = y;
}

int qqellint(double a, double b, double px, double py, double qx, double qy, double* xs,
             double* ys) {
    if (std::fabs(px - qx) < 0.1) {
        // Vertical line x = px: y² = b²(1 - px²/a²). A negative or NaN value means the line misses
        // the ellipse.
        const double yy = b * b * (1.0 - px * px / (a * a));
        if (!(yy >= 0.0)) return 0;
        const double y = std::sqrt(yy);
        xs[0] = px;
        ys[0] = y;
        xs[1] = px;
        ys[1] = -y;
        return yy == 0.0 ? 1 : 2;
    }
    // Substituting y = mx + k into x²/a² + y²/b² = 1 gives x² + 2px + q = 0. For the unit circle
    // and the line y = 0, p = 0, q = -1 and d = 1, so x = ±1.
    const double m = (qy - py) / (qx - px);
    const double k = py - m * px;
    const double den = a * a * m * m + b * b;
    const double p = a * a * m * k / den;
    const double q = (a * a * k * k - a * a * b * b) / den;
    const double d = p * p - q;
    if (!(d >= 0.0)) return 0;
    const double root = std::sqrt(d);
    xs[0] = root - p;
    xs[1] = -p - root;
    ys[0] = m * xs[0] + k;
    ys[1] = m * xs[1] + k;
    return d == 0.0 ? 1 : 2;
}

int qqlinint(double ax, double ay, double bx, double by, double cx, double cy, double dx,
             double dy, double& x, double& y) {
    const bool abVertical = ax == bx;
    const bool cdVertical = cx == dx;
    if (abVertical && cdVertical) return 0;
    // A vertical line gets slope 0 only as a placeholder; its x is fixed in the branches below.
    const double m1 = abVertical ? 0.0 : (by - ay) / (bx - ax);
    const double m2 = cdVertical ? 0.0 : (dy - cy) / (dx - cx);
    const double k1 = ay - ax * m1;
    const double k2 = cy - cx * m2;
    if (abVertical) {
        x = ax;
        y = m2 * x + k2;
        return 1;
    }
    if (cdVertical) {
        x = cx;
        y = m1 * x + k1;
        return 1;
    }
    // Near-parallel lines are reported as having no intersection.
    if (std::fabs(m1 - m2) < 0.001) return 0;
    // Example: y = x and y = -x + 2 give x = (0 - 2) / (-2) = 1 and y = (0 - 2) / (-2) = 1.
    x = (k1 - k2) / (m2 - m1);
    y = (k1 * m2 - k2 * m1) / (m2 - m1);
    return 1;
}

}  // namespace plotlib
