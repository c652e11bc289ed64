#include "plotlib/draw/polyline.h"

#include <cmath>

#include "plotlib/core/utilities.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/draw/plane_mapping.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

constexpr int kBufferSize = 100;

// Writes the point at the end of the buffer, mapped into the 3-D plane and
// through the user's matrix when those are on; a full buffer goes to the
// device and the next batch continues from its last point.
inline void store(LibraryState& state, double x, double y) {
    if (state.axis.d3.planeActive == 1) qqplane3(state, x, y);
    if (state.userTransform == 1) qqusrtrf(state, x, y);
    const int i = state.pointCount;
    state.pointX[i] = x;
    state.pointY[i] = y;
    state.pointCount = i + 1;
    if (state.pointCount == kBufferSize) {
        const double lastX = state.pointX[kBufferSize - 1];
        const double lastY = state.pointY[kBufferSize - 1];
        qqflush(state);
        state.pointX[0] = lastX;
        state.pointY[0] = lastY;
        state.pointCount = 1;
    }
}

// The colour of the current dash, when the pattern has dash colours.
inline void dash_colour(LibraryState& state) {
    if (state.dashCount != 1 && state.dashColourCount > 0)
        qqsetclr(state, state.dashColour[state.dashColourIndex - 1]);
}

inline bool finite(double v) { return std::isfinite(v); }

// Length of one full turn of the dash stepper, after which element, pen
// state and remaining length are as before: the pattern once when it has an
// even number of elements, twice when odd (drawn and blank swap places).
// Also returns how many gaps begin in one turn (each steps the dash colour).
double dash_period(const LibraryState& state, int& gapsPerTurn) {
    double sum = 0.0;
    for (int i = 0; i < state.dashCount; ++i) sum += state.dashLength[i];
    if (state.dashCount % 2 == 0) {
        gapsPerTurn = state.dashCount / 2;
        return sum;
    }
    gapsPerTurn = state.dashCount;
    return 2.0 * sum;
}

// Distances along the segment from (x, y) in direction (dx, dy), length len,
// between which it may touch the clipping window widened by `margin`.
// Returns false when it never does.
bool visible_span(const LibraryState& state, double x, double y, double dx, double dy,
                  double len, double margin, double& from, double& to) {
    double xmin, xmax, ymin, ymax;
    if (state.circleClip == 1) {
        xmin = state.clipCentreX - state.clipRadius;
        xmax = state.clipCentreX + state.clipRadius;
        ymin = state.clipCentreY - state.clipRadius;
        ymax = state.clipCentreY + state.clipRadius;
    } else {
        xmin = state.clipXMin;
        xmax = state.clipXMax;
        ymin = state.clipYMin;
        ymax = state.clipYMax;
    }
    xmin -= margin;
    ymin -= margin;
    xmax += margin;
    ymax += margin;
    from = 0.0;
    to = len;
    const double starts[2] = {x, y};
    const double dirs[2] = {dx, dy};
    const double lows[2] = {xmin, ymin};
    const double highs[2] = {xmax, ymax};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(dirs[k]) < 1e-12) {
            if (starts[k] < lows[k] || starts[k] > highs[k]) return false;
            continue;
        }
        double t1 = (lows[k] - starts[k]) / dirs[k];
        double t2 = (highs[k] - starts[k]) / dirs[k];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > from) from = t1;
        if (t2 < to) to = t2;
    }
    return from <= to;
}

}  // namespace

double qqatan2(double dy, double dx) {
    if (std::fabs(dx) > 1e-6) return std::atan2(dy, dx);
    return dy < 0.0 ? -1.570796 : 1.570796;
}

void qqusrtrf(const LibraryState& state, double& x, double& y) {
    const double* m = state.userMatrix;
    const double oldX = x;
    x = m[0] * oldX + m[1] * y + m[2];
    y = m[3] * oldX + m[4] * y + m[5];
}

void qqmove(LibraryState& state, double x, double y) {
    x += state.originX;
    y += state.originY;
    state.currentX = x;
    state.currentY = y;
    if (state.lineOffset != 0.0) {
        state.moveDeferred = 1;
        return;
    }
    dash_colour(state);
    qqflush(state);
    store(state, x, y);
}

void qqpadd(LibraryState& state, double x, double y) {
    const int n = state.pointCount;
    if (n == 2 && state.pointX[0] == state.pointX[1] && state.pointY[0] == state.pointY[1]) {
        state.pointCount = 1;
    } else if (n > 2 && x == state.pointX[n - 1] && y == state.pointY[n - 1]) {
        state.pointCount = n - 1;
    }
    store(state, x, y);
}

void qqpline(LibraryState& state, double x, double y) {
    qqflush(state);
    store(state, x, y);
}

void qqpseg(LibraryState& state, const double* xs, const double* ys) {
    qqpline(state, xs[0], ys[0]);
    qqpadd(state, xs[1], ys[1]);
}

void qqdshrst(LibraryState& state) {
    state.penUp = 0;
    state.dashIndex = 1;
    state.dashColourIndex = 1;
    state.dashRemaining = state.dashLength[0];
}

void qqdraw(LibraryState& state, double x, double y) {
    const double px0 = x + state.originX;
    const double py0 = y + state.originY;
    if (state.dashCount == 1 && state.lineOffset == 0.0) {
        state.currentX = px0;
        state.currentY = py0;
        store(state, px0, py0);
        return;
    }
    double cx = state.currentX, cy = state.currentY;
    const double a = qqatan2(cy - py0, px0 - cx);
    const double s = std::sin(a), c = std::cos(a);
    double len = cy != py0 ? std::fabs((cy - py0) / s) : std::fabs(px0 - cx);
    const double h = state.lineOffset;
    double px = px0, py = py0;
    if (h != 0.0) {
        cx -= s * h;
        cy -= c * h;
        px -= s * h;
        py -= c * h;
        state.currentX = cx;
        state.currentY = cy;
    }
    // A segment without a finite length has no dashes to place: it only
    // starts the next piece at its end, keeping the dash position.
    if (!finite(len) || !finite(cx) || !finite(cy) || !finite(px) || !finite(py)) {
        state.moveDeferred = 0;
        if (state.penUp == 0) qqpline(state, px, py);
        state.currentX = px0;
        state.currentY = py0;
        return;
    }
    if (h != 0.0) {
        if (state.moveDeferred == 1) {
            dash_colour(state);
            qqpline(state, cx, cy);
            state.moveDeferred = 0;
        } else if (state.penUp == 0) {
            qqpadd(state, cx, cy);
        } else {
            qqpline(state, cx, cy);
        }
        if (state.dashCount == 1) {
            qqpadd(state, px, py);
            state.currentX = px0;
            state.currentY = py0;
            return;
        }
    }

    // Whole turns of the pattern that lie outside the clipping window are
    // passed over arithmetically, so a segment of any length costs only the
    // dashes near the window; nothing of them would be visible. Not with a
    // transform, which may bring far points into view.
    const double startX = cx, startY = cy;
    double travelled = 0.0;
    int gapsPerTurn = 0;
    const double period = dash_period(state, gapsPerTurn);
    double spanFrom = 0.0, spanTo = -1.0;
    const bool skipping = state.axis.d3.planeActive == 0 && state.userTransform == 0 &&
                          len > 64.0 * period;
    bool inView = false;
    bool lost = false;
    if (skipping) {
        const double margin = std::fabs(static_cast<double>(state.lineWidth)) + 2.0;
        inView = visible_span(state, cx, cy, c, -s, len, margin, spanFrom, spanTo);
    }
    while (len >= state.dashRemaining) {
        if (skipping) {
            // Distance that may be jumped: up to the window, or past it to
            // the end of the segment.
            double room = 0.0;
            if (inView && travelled < spanFrom) room = spanFrom - travelled;
            else if (!inView || travelled > spanTo) room = len;
            if (room > 4.0 * period) {
                const double turns = std::floor((room - 2.0 * period) / period);
                travelled += turns * period;
                len -= turns * period;
                cx = startX + c * travelled;
                cy = startY - s * travelled;
                if (state.dashColourCount > 0) {
                    const double steps = std::fmod(turns * gapsPerTurn, state.dashColourCount);
                    state.dashColourIndex =
                        (state.dashColourIndex - 1 + static_cast<int>(steps)) %
                            state.dashColourCount + 1;
                }
                if (state.penUp == 0) {
                    dash_colour(state);
                    qqpline(state, cx, cy);
                }
                continue;
            }
        }
        const double r = state.dashRemaining;
        if (!(len - r < len)) {
            // Far beyond the page a dash is smaller than the spacing of the
            // doubles there: no dash can be placed, the pen goes to the end.
            lost = true;
            break;
        }
        travelled += r;
        cx += c * r;
        cy -= s * r;
        if (state.penUp == 0) {
            qqpadd(state, cx, cy);
        } else {
            dash_colour(state);
            qqpline(state, cx, cy);
        }
        state.dashIndex = state.dashIndex >= state.dashCount ? 1 : state.dashIndex + 1;
        state.penUp = 1 - state.penUp;
        if (state.penUp == 1 && state.dashColourCount > 0)
            state.dashColourIndex =
                state.dashColourIndex >= state.dashColourCount ? 1 : state.dashColourIndex + 1;
        len -= r;
        state.dashRemaining = state.dashLength[state.dashIndex - 1];
    }
    if (lost) {
        qqpline(state, px, py);
        state.currentX = px0;
        state.currentY = py0;
        return;
    }
    if (state.penUp == 0) qqpadd(state, px, py);
    else qqpline(state, px, py);
    state.dashRemaining -= len;
    state.currentX = px0;
    state.currentY = py0;
}

void qqflush(LibraryState& state) {
    const int n = state.pointCount;
    if (n == 0) return;
    state.noFlushOnColour = 1;
    const double* xs = state.pointX;
    const double* ys = state.pointY;
    int outside = qqoutsid(state, xs[0], ys[0]);
    if (outside == 0) qqdrwlin(state, xs[0], ys[0], kPathMoveTo);
    for (int i = 1; i < n; ++i) {
        if (outside == 0) outside = qqoutsid(state, xs[i], ys[i]);
        if (outside == 1) {
            qqclpseg(state, xs[i - 1], ys[i - 1], xs[i], ys[i]);
        } else {
            // Inside the window: to the hidden-line horizons when they are
            // on, else around the shielded regions when there are any, else
            // straight to the device (the road of every clipped piece too).
            qqclpout(state, xs[i - 1], ys[i - 1], xs[i], ys[i], 0);
        }
    }
    if (state.lineWidth > 1) qqwidlin(state);
    state.pointCount = 0;
    state.noFlushOnColour = 0;
}

void qqlinei(LibraryState& state, int nx1, int ny1, int nx2, int ny2) {
    const ColourValue kept = state.currentColour;
    qqmove(state, nx1, ny1);
    qqdraw(state, nx2, ny2);
    if (state.currentColour != kept) qqsetclr(state, kept);
}

void line(int nx1, int ny1, int nx2, int ny2) {
    LibraryState* state = qqlevel(1, 3, "line");
    if (state == nullptr) return;
    qqlinei(*state, nx1, qqyflip(*state, ny1), nx2, qqyflip(*state, ny2));
}

void qqpolout(LibraryState& state, const double* xs, const double* ys, int n) {
    if (n < 1) return;
    const ColourValue kept = state.currentColour;
    qqmove(state, xs[0], ys[0]);
    for (int i = 1; i < n; ++i) qqdraw(state, xs[i], ys[i]);
    qqdraw(state, xs[0], ys[0]);
    if (state.currentColour != kept) qqsetclr(state, kept);
}

void qqtxspan(LibraryState& state, const double* xs, const double* ys) {
    // The filler scans a glyph turned by the hatch angle; its spans go back
    // to the glyph's own orientation before they are drawn.
    double x[2] = {xs[0], xs[1]};
    double y[2] = {ys[0], ys[1]};
    qqrotpts(x, y, 2, -state.hatchSin, state.hatchCos);
    qqpline(state, x[0], y[0]);
    qqpadd(state, x[1], y[1]);
}

namespace {

// A colour change and sendbf (dispatch/dispatch.h) draw the pending line first.
[[maybe_unused]] const bool pending_line_registered = registerPendingLineFlush(qqflush);

}  // namespace

}  // namespace plotlib
