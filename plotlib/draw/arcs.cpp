/*
 * Builds an elliptical arc or pie sector as a point list in page units, rotates it, moves it to
 * the centre, draws it as an outline when outlineOn is 1, and hands it to the polygon filler when
 * a pattern is set. The dash count and colour are saved before any state changes and restored on
 * every exit after that point.
 */
#include "plotlib/draw/arcs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"

namespace plotlib {

namespace {

constexpr double kTurn = 6.283185;

// An angle in radians brought into 0..2pi (a full turn stays a full turn,
// so 0 to 360 degrees is a whole circle).
double normalised(double a, double turn) {
    // Angles already in 0..turn are left as they are, so 360 degrees stays a full turn; -90
    // degrees becomes the angle of 270.
    if (a < 0.0 || a > turn) a -= std::floor(a / turn) * turn;
    return a;
}

}  // namespace

void qqarcpts(LibraryState& state, int cx, int cy, int a, int b, double start, double end,
              double rotation, int keepStyle, int closeSector) {
    if (a < 1) {
        qqwarni(state, 2, a);
        return;
    }
    if (b < 1) {
        qqwarni(state, 2, b);
        return;
    }
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(rotation)) return;
    const double turn = 360.0 * state.degToRad;
    const double a1 = normalised(start * state.degToRad, turn);
    double a2 = normalised(end * state.degToRad, turn);
    // An end not beyond the start wraps once: start 300 and end 60 sweep 120 degrees, and equal
    // angles sweep a whole turn.
    if (a2 <= a1) a2 += kTurn;
    const ColourValue keptColour = state.currentColour;
    const int keptDashes = state.dashCount;
    if (keepStyle == 0) state.dashCount = 1;
    auto restore = [&] {
        state.dashCount = keptDashes;
        if (state.currentColour != keptColour) qqsetclr(state, keptColour);
    };
    const double sweep = a2 - a1;
    // The segment count grows with the sweep and the larger semi-axis over arcStep; for example, a
    // sweep of pi with a 100 and arcStep 2 gives 157. Fewer than one (NaN included) draws nothing,
    // and the count is held to 5..1000.
    const double segments = sweep * std::max(a, b) / state.arcStep;
    if (!(segments >= 1.0)) {
        restore();
        return;
    }
    const int n = segments > 1000.0 ? 1000 : std::max(5, static_cast<int>(segments));
    const double step = sweep / n;
    // n + 1 points of the arc, the end point once more, centre and first
    // point of a sector.
    const int room = n + 4;
    double* xs = static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(room)));
    if (xs == nullptr) {
        qqwarn(state, 53);
        restore();
        return;
    }
    double* ys = xs + room;
    // With unequal axes on a partial arc, t is the true direction from the centre and rho the
    // ellipse radius there; otherwise t is the parametric angle.
    const bool polarForm = a != b && sweep <= 6.28;
    const double ea = a, eb = b;
    int count = 0;
    auto add = [&](double t) {
        if (polarForm) {
            const double c = std::cos(t), s = std::sin(t);
            const double rho = 1.0 / std::sqrt(c * c / (ea * ea) + s * s / (eb * eb));
            xs[count] = rho * c;
            ys[count] = -rho * s;
        } else {
            xs[count] = ea * std::cos(t);
            ys[count] = -eb * std::sin(t);
        }
        ++count;
    };
    // The count bound and the t > a2 test stop rounding from adding points past the end; the exact
    // end point is then added, giving at most n + 2 points.
    for (int i = 0; i <= n && count < n + 1; ++i) {
        const double t = a1 + i * step;
        if (t > a2) break;
        add(t);
    }
    add(a2);
    // A sector closes through the centre back to the first point only on a partial arc, adding two
    // points within the room of n + 4.
    if (sweep < 6.28 && (closeSector != 0 || state.patternType != 0)) {
        xs[count] = 0.0;
        ys[count] = 0.0;
        ++count;
        xs[count] = xs[0];
        ys[count] = ys[0];
        ++count;
    }
    if (std::fabs(rotation) > 0.001)
        qqrotpts(xs, ys, count, -std::sin(rotation * state.degToRad), std::cos(rotation * state.degToRad));
    for (int i = 0; i < count; ++i) {
        xs[i] += cx;
        ys[i] += cy;
    }
    if (state.outlineOn == 1) {
        qqmove(state, xs[0], ys[0]);
        for (int i = 1; i < count; ++i) qqdraw(state, xs[i], ys[i]);
        qqflush(state);
    }
    if (state.patternType != 0) qqfilply(state, xs, ys, count);
    restore();
    std::free(xs);
}

}  // namespace plotlib
