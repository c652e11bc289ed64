/*
 * Draws 2-D curves. curve checks the arrays and picks colour and line style from a 30-slot cycle.
 * It then draws symbols every |symbolStep| points and, for symbolStep >= 0, draws the line in the
 * current curve mode once per stroke of the thickness. Afterwards it restores colour, pattern,
 * style and checks, and may advance the cycle. Every mode reaches the page through curveMoveTo and
 * curveDrawTo. These share axis.penLifted, so a non-finite plot position breaks the line and the
 * next finite one starts with a move. qqsubseg subdivides segments so that curved transformations
 * are followed in short straight pieces.
 */
#include "plotlib/axes/curves.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "plotlib/axes/axis_clipping.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/splines.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

using Axis = LibraryState::AxisSystem;

// A segment of a subdivided line is cut into at most this many pieces; the
// rest goes straight to its end. Near the pole of a Smith chart (impedance
// -1) the plot distance of even the smallest step can stay above the piece
// length, which would otherwise cut the segment almost without end.
constexpr int kMaxSubPieces = 10000;

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A finite plot position rounded to plot units. Polar and Smith-chart
// positions are not limited by the transformation; far ones are held at
// +-1,000,000 like the linear ones, so that the rounding stays in range.
int round_plot(double v) {
    // Clamps, then adds 0.5 and truncates toward zero: 3.6 gives 4, while -2.7 gives -2.
    const double limited = v < -1.0e6 ? -1.0e6 : v > 1.0e6 ? 1.0e6 : v;
    return static_cast<int>(limited + 0.5);
}

// The shading pattern in force, kept while filled bars select the solid one.
struct PatternCopy {
    // Mirrors the state's shading fields. curve saves them and restores them only in mode 7, where
    // qqselpat changes them.
    int fillPattern, hatchAngle, crossHatch, patternType, patternDensity, hatchMode, hatchStep;
    double hatchSpacing;

    void save(const LibraryState& s) {
        fillPattern = s.fillPattern;
        hatchAngle = s.hatchAngle;
        crossHatch = s.crossHatch;
        patternType = s.patternType;
        patternDensity = s.patternDensity;
        hatchMode = s.hatchMode;
        hatchStep = s.hatchStep;
        hatchSpacing = s.hatchSpacing;
    }
    void restore(LibraryState& s) const {
        s.fillPattern = fillPattern;
        s.hatchAngle = hatchAngle;
        s.crossHatch = crossHatch;
        s.patternType = patternType;
        s.patternDensity = patternDensity;
        s.hatchMode = hatchMode;
        s.hatchStep = hatchStep;
        s.hatchSpacing = hatchSpacing;
    }
};

// The plot point of user point (x, y).
struct PlotPoint {
    double x, y;
};
PlotPoint plot_of(const LibraryState& s, double x, double y) {
    PlotPoint p{};
    qqtrfxy(s, x, y, p.x, p.y);
    return p;
}

void move_user(LibraryState& s, double x, double y) {
    const PlotPoint p = plot_of(s, x, y);
    curveMoveTo(s, p.x, p.y);
}
void draw_user(LibraryState& s, double x, double y) {
    const PlotPoint p = plot_of(s, x, y);
    curveDrawTo(s, p.x, p.y);
}

// The data as the curve modes see them.
struct CurveData {
    const double* x;
    const double* y;
    int n;
    // Only the value 1 makes NaN points invalid; any other value treats every point as valid.
    int nanCheck;
    // Valid: neither x nor y is a NaN under nanCheck.
    bool valid(int i) const { return nanCheck != 1 || !(std::isnan(x[i]) || std::isnan(y[i])); }
    bool nanX(int i) const { return nanCheck == 1 && std::isnan(x[i]); }
    bool nanY(int i) const { return nanCheck == 1 && std::isnan(y[i]); }
};

void draw_lines(LibraryState& s, const CurveData& d, bool stairs) {
    // Forces the first plotted point to be a move, whatever the previous curve left.
    s.axis.penLifted = 1;
    bool lifted = true;
    if (d.valid(0)) {
        move_user(s, d.x[0], d.y[0]);
        lifted = false;
    }
    for (int i = 1; i < d.n; ++i) {
        if (!d.valid(i)) {
            // An invalid point breaks the line, and the next valid one starts with a move.
            lifted = true;
            continue;
        }
        if (lifted || qqgapchk(s, d.x[i], d.x[i - 1], d.y[i], d.y[i - 1]) == 1) {
            move_user(s, d.x[i], d.y[i]);
        } else {
            // Stairs go across first, then up: (0, 1) to (2, 3) passes through (2, 1).
            if (stairs) draw_user(s, d.x[i], d.y[i - 1]);
            draw_user(s, d.x[i], d.y[i]);
        }
        lifted = false;
    }
}

// Each point is the middle of a flat step that changes level halfway to the next x. With x = [0,
// 2, 6] and y = [1, 3, 2], the line runs from (-1, 1) to (0, 1), (1, 1), (1, 3), (2, 3), (4, 3),
// (4, 2), (6, 2) and ends at (8, 2).
void draw_centred_steps(LibraryState& s, const CurveData& d) {
    s.axis.penLifted = 1;
    double h = 0.0;
    // The first half width comes from the first spacing; it is 0 for one point or a NaN among the
    // first two x values.
    if (d.n > 1 && !d.nanX(0) && !d.nanX(1)) h = (d.x[1] - d.x[0]) / 2.0;
    bool lifted = true;
    if (d.valid(0)) {
        move_user(s, d.x[0] - h, d.y[0]);
        draw_user(s, d.x[0], d.y[0]);
        lifted = false;
    }
    bool gap = false;
    for (int i = 1; i < d.n; ++i) {
        gap = false;
        if (!d.valid(i)) {
            lifted = true;
            continue;
        }
        gap = qqgapchk(s, d.x[i], d.x[i - 1], d.y[i], d.y[i - 1]) == 1;
        if (lifted || gap) {
            move_user(s, d.x[i], d.y[i]);
        } else {
            h = (d.x[i] - d.x[i - 1]) / 2.0;
            draw_user(s, d.x[i - 1] + h, d.y[i - 1]);
            draw_user(s, d.x[i - 1] + h, d.y[i]);
            draw_user(s, d.x[i], d.y[i]);
        }
        lifted = false;
    }
    // The closing half step reuses the last h, and is skipped when the curve ends lifted or after
    // a gap.
    if (!lifted && !gap) draw_user(s, d.x[d.n - 1] + h, d.y[d.n - 1]);
}

// The path through the plot points.
void bar_path(LibraryState& s, const double* xs, const double* ys, int count) {
    curveMoveTo(s, xs[0], ys[0]);
    for (int j = 1; j < count; ++j) curveDrawTo(s, xs[j], ys[j]);
}

// The polygon filled in the current pattern (not when a corner has no
// finite plot position).
void bar_fill(LibraryState& s, double* xs, double* ys, int count) {
    // A filled polygon needs every corner on the page; the outline is still drawn piecewise by
    // bar_path.
    for (int j = 0; j < count; ++j)
        if (!finite2(xs[j], ys[j])) return;
    qqfilply(s, xs, ys, count);
}

void draw_bars(LibraryState& s, const CurveData& d, bool fill) {
    Axis& a = s.axis;
    s.axis.penLifted = 1;
    // On a polar axis each bar is a triangle from the origin to y ± h at radius x, drawn closed
    // and filled with 3 corners.
    if (a.axisKind == 1) {
        double h;
        if (a.barWidth > 0.0) {
            h = 0.0;
            // A positive width is a fraction of the first y spacing.
            if (d.n > 1 && !d.nanY(0) && !d.nanY(1)) h = (d.y[1] - d.y[0]) * a.barWidth / 2.0;
        } else {
            // A non-positive width is taken as an absolute size scaled by degToRad.
            h = std::fabs(a.barWidth * s.degToRad) / 2.0;
        }
        for (int i = 0; i < d.n; ++i) {
            if (!d.valid(i)) continue;
            const PlotPoint c = plot_of(s, 0.0, 0.0);
            const PlotPoint p1 = plot_of(s, d.x[i], d.y[i] + h);
            const PlotPoint p2 = plot_of(s, d.x[i], d.y[i] - h);
            double xs[4] = {c.x, p1.x, p2.x, c.x};
            double ys[4] = {c.y, p1.y, p2.y, c.y};
            bar_path(s, xs, ys, 4);
            if (fill) bar_fill(s, xs, ys, 3);
        }
        return;
    }
    if (a.barWidth > 0.0) {
        double h = 0.0;
        // A positive width is a fraction of the first x spacing, in user units. barWidth 0.75 with
        // spacing 2 gives h = 0.75, so the bar spans x - 0.75 to x + 0.75 from yBegin.
        if (d.n > 1 && !d.nanX(0) && !d.nanX(1)) h = (d.x[1] - d.x[0]) * a.barWidth / 2.0;
        for (int i = 0; i < d.n; ++i) {
            if (!d.valid(i)) continue;
            const PlotPoint p[4] = {plot_of(s, d.x[i] - h, a.yBegin), plot_of(s, d.x[i] - h, d.y[i]),
                                    plot_of(s, d.x[i] + h, d.y[i]), plot_of(s, d.x[i] + h, a.yBegin)};
            double xs[4], ys[4];
            for (int j = 0; j < 4; ++j) {
                xs[j] = p[j].x;
                ys[j] = p[j].y;
            }
            bar_path(s, xs, ys, 4);
            if (fill) bar_fill(s, xs, ys, 4);
        }
        return;
    }
    // A non-positive width is |barWidth| plot units around the plot point, with the base at
    // axisOriginY in plot units. barWidth -20 gives 10 units each side.
    const double w = std::fabs(a.barWidth) / 2.0;
    for (int i = 0; i < d.n; ++i) {
        if (!d.valid(i)) continue;
        const PlotPoint p = plot_of(s, d.x[i], d.y[i]);
        const double base = a.axisOriginY;
        double xs[4] = {p.x - w, p.x - w, p.x + w, p.x + w};
        double ys[4] = {base, p.y, p.y, base};
        bar_path(s, xs, ys, 4);
        if (fill) bar_fill(s, xs, ys, 4);
    }
}

void draw_stems(LibraryState& s, const CurveData& d) {
    s.axis.penLifted = 1;
    const bool polar = s.axis.axisKind == 1;
    for (int i = 0; i < d.n; ++i) {
        if (!d.valid(i)) continue;
        // Polar stems start at the origin; other stems start on y = 0 below the point.
        if (polar) move_user(s, 0.0, 0.0);
        else move_user(s, d.x[i], 0.0);
        draw_user(s, d.x[i], d.y[i]);
    }
}

// The points of the line in the current curve mode; (u, v) are the inverted
// points of a Smith chart in admittance mode (null otherwise).
void draw_mode(LibraryState& s, const CurveData& d, const double* u, const double* v) {
    const Axis& a = s.axis;
    switch (a.curveMode) {
        case 0:
            draw_lines(s, d, false);
            break;
        case 1:
            draw_centred_steps(s, d);
            break;
        case 2:
        case 7:
            draw_bars(s, d, a.curveMode == 7);
            break;
        case 3:
            qqcrvint(s, d.x, d.y, d.n);
            break;
        case 4:
            // In admittance mode the spline runs through the inverted points.
            if (u != nullptr) qqcrvint(s, u, v, d.n);
            else qqcrvint(s, d.x, d.y, d.n);
            break;
        case 5:
            draw_stems(s, d);
            break;
        case 6:
            draw_lines(s, d, true);
            break;
        case 8:
            // Subdivision applies only to axisKind 4; elsewhere mode 8 draws plain lines. An
            // unknown mode draws nothing.
            if (a.axisKind == 4) {
                if (u != nullptr) qqsubcrv(s, u, v, d.n);
                else qqsubcrv(s, d.x, d.y, d.n);
            } else {
                draw_lines(s, d, false);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void curveMoveTo(LibraryState& state, double px, double py) {
    // A position off the page lifts the pen, so the next drawn point becomes a move.
    if (!finite2(px, py)) {
        state.axis.penLifted = 1;
        return;
    }
    qqmove(state, px, py);
    state.axis.penLifted = 0;
}

void curveDrawTo(LibraryState& state, double px, double py) {
    if (!finite2(px, py)) {
        state.axis.penLifted = 1;
        return;
    }
    if (state.axis.penLifted != 0) qqmove(state, px, py);
    else qqdraw(state, px, py);
    state.axis.penLifted = 0;
}

void qqcrvdefs(LibraryState& state) {
    Axis& a = state.axis;
    a.curveMode = 0;
    a.barWidth = 0.75;
    a.splineDegree = 3;
    a.splinePoints = 200;
    a.symbolStep = 0;
    a.symbolColour = -1;
    a.curveThickness = 1;
    a.cycleMode = 0;
    a.styleCycle[0] = 0;
    // Slots 1 to 30 get line styles 0 to 7 in turn: slot 1 gives 0, slot 8 gives 7, slot 9 gives
    // 0. Slot 0 is never chosen by curveCycleSlot.
    for (int i = 1; i <= 30; ++i) {
        const int m = i % 8 == 0 ? 8 : i % 8;
        a.styleCycle[i] = m - 1;
    }
    a.curvesPerCycle = 1;
    a.curveCount = 1;
    for (int k = 0; k < 3; ++k) {
        a.gapCheck[k] = 0;
        a.gapLimit[k] = 0.0;
    }
    a.strokeFactor = 1.0;
    a.legendFill = 0;
    a.mapLineMode = 1;
    a.penLifted = 1;
}

int qqcrvchk(LibraryState& state, const double* x, const double* y, int n) {
    const Axis& a = state.axis;
    int nans = 0;
    // NaN points are counted and returned only under nanCheck 1.
    if (state.nanCheck == 1) {
        for (int i = 0; i < n; ++i) {
            if (std::isnan(x[i]) || std::isnan(y[i])) {
                ++state.nanCount;
                ++nans;
            }
        }
    }
    // No range report for polar axes.
    if (state.checkMode == 0 || state.warningsOn == 0 || a.axisKind == 1) return nans;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i])) continue;
        // On axisKind 4 only a negative x counts as outside.
        const bool outside = a.axisKind == 4
                                 ? x[i] < 0.0
                                 : x[i] < a.xMinValue || x[i] > a.xMaxValue || y[i] < a.yMinValue ||
                                       y[i] > a.yMaxValue;
        if (!outside) continue;
        char text[64];
        std::snprintf(text, sizeof text, "(%12.4e /%12.4e) out of axis scaling", x[i], y[i]);
        qqwarnt(state, -1, text);
    }
    return nans;
}

int qqlogchk(LibraryState& state, const double* v, int n, int axis) {
    if (axis < 1 || axis > 3) return 0;
    const Axis& a = state.axis;
    // Axes that are not logarithmic, or a state that replaces non-positive values, pass.
    if (a.logScale[axis - 1] == 0 || a.nonPositiveLog != 0) return 0;
    for (int i = 0; i < n; ++i) {
        if (v[i] <= 0.0) {
            // One warning for the first non-positive value; the rest are not examined.
            qqwarn(state, 27);
            return 1;
        }
    }
    return 0;
}

int qqcrvlog(LibraryState& state, const double* x, const double* y, int n) {
    // Both arrays are checked even when x fails, so the sum is 0, 1 or 2.
    return qqlogchk(state, x, n, 1) + qqlogchk(state, y, n, 2);
}

int qqgapchk(const LibraryState& state, double x1, double x0, double y1, double y0) {
    const Axis& a = state.axis;
    // A distance exactly at the limit is not a gap.
    if (a.gapCheck[0] == 1 && std::fabs(x1 - x0) > a.gapLimit[0]) return 1;
    if (a.gapCheck[1] == 1 && std::fabs(y1 - y0) > a.gapLimit[1]) return 1;
    return 0;
}

void qqcrvnxt(LibraryState& state) {
    Axis& a = state.axis;
    // Cycles through slots 1 to 30: 29 goes to 30 and 30 goes to 1.
    state.cycleIndex = (state.cycleIndex + 1) % 30;
    if (state.cycleIndex <= 0) state.cycleIndex = 30;
    ++a.curveCount;
    state.cycleCounter = 1;
    // The symbol number cycles through 1 to 22, but only while symbols are drawn.
    if (a.symbolStep != 0) state.symbolNumber = state.symbolNumber % 22 + 1;
    state.legendPending = 1;
}

void qqsubcrv(LibraryState& state, const double* x, const double* y, int n) {
    state.axis.penLifted = 1;
    // Reads x[0], so n must be at least 1.
    move_user(state, x[0], y[0]);
    for (int i = 1; i < n; ++i) qqsubseg(state, x[i - 1], y[i - 1], x[i], y[i]);
}

// From the current start, halves the step until its plot length is at most 10 units, or after 100
// halvings, then draws there and continues from that point. It ends once the remaining end itself
// was near enough. With a linear transformation a 35-unit rest becomes 17.5 and then 8.75, drawn
// at a quarter of the rest.
void qqsubseg(LibraryState& state, double x0, double y0, double x1, double y1) {
    double ax = x0, ay = y0;
    for (int pieces = 0;; ++pieces) {
        // Caps the pieces of one segment and finishes with a straight draw.
        if (pieces == kMaxSubPieces) {
            draw_user(state, x1, y1);
            return;
        }
        const PlotPoint pa = plot_of(state, ax, ay);
        double t = 1.0, tx = x1, ty = y1;
        PlotPoint pt = plot_of(state, tx, ty);
        int halvings = 0;
        auto far = [&] {
            const double dx = pt.x - pa.x, dy = pt.y - pa.y;
            return dx * dx + dy * dy > 100.0;
        };
        while (far() && halvings < 100) {
            t /= 2.0;
            tx = ax + t * (x1 - ax);
            ty = ay + t * (y1 - ay);
            pt = plot_of(state, tx, ty);
            ++halvings;
        }
        curveDrawTo(state, pt.x, pt.y);
        ax = tx;
        ay = ty;
        if (halvings == 0) return;
    }
}

void curve(const double* x, const double* y, int n) {
    LibraryState* sp = qqlevel(2, 3, "curve");
    if (sp == nullptr) return;
    LibraryState& s = *sp;
    Axis& a = s.axis;
    a.legendFill = 0;
    // One point is accepted only with a negative symbolStep, which draws symbols but no line.
    if (n < 1 || (n == 1 && a.symbolStep >= 0) || x == nullptr || y == nullptr) {
        qqwarn(s, 2);
        return;
    }
    const int mode = a.curveMode;
    // Polar axes allow only lines, bars, stems and filled bars.
    if (a.axisKind == 1 && mode != 0 && mode != 2 && mode != 5 && mode != 7) {
        qqwarnt(s, 160, "Bad interpolation method for polar scaling");
        return;
    }
    // Returns before any state is changed, so nothing needs restoring.
    if (qqcrvlog(s, x, y, n) != 0) return;

    const int savedCheck = s.checkMode;
    const ColourValue savedColour = s.currentColour;
    PatternCopy savedPattern;
    savedPattern.save(s);
    LineStyleCopy savedStyle;
    savedStyle.save(s);
    s.yFlipOff = 1;

    const int slot = curveCycleSlot(s);
    if (a.cycleMode == 1 || a.cycleMode == 3) qqsetclr(s, s.curveColours[slot]);
    if (a.cycleMode == 2 || a.cycleMode == 3) curveLineStyle(s, a.styleCycle[slot]);
    if (s.legendPending == 1) {
        qqlegrec(s, a.curveCount);
        s.legendPending = 0;
    }
    const int nans = qqcrvchk(s, x, y, n);
    if (s.nanCheck == 1 && nans > 0 && (mode == 3 || mode == 4))
        qqwarnt(s, 160, "NaN Values are not handled for spline interpolation");

    // Checks are turned off during drawing and restored afterwards.
    s.checkMode = 0;
    qqclpwin(s, 0);

    if (a.symbolStep != 0) {
        // Widened before negating, so the most negative int and the index step cannot overflow.
        const long long step = a.symbolStep < 0 ? -static_cast<long long>(a.symbolStep) : a.symbolStep;
        const ColourValue before = s.currentColour;
        // Symbol colour -1 keeps the current colour.
        if (a.symbolColour != -1) qqsetclr(s, a.symbolColour);
        for (long long i = 0; i < n; i += step) {
            // Symbols skip NaN points under any nanCheck.
            if (std::isnan(x[i]) || std::isnan(y[i])) continue;
            const PlotPoint p = plot_of(s, x[i], y[i]);
            if (!finite2(p.x, p.y)) continue;
            qqsymb(s, s.symbolNumber, round_plot(p.x), round_plot(p.y));
        }
        if (s.currentColour != before) qqsetclr(s, before);
    }

    const int savedSmith = a.smithInverted;
    std::unique_ptr<double[]> u, v;
    if (a.symbolStep >= 0) {
        const double thick = a.curveThickness * a.strokeFactor + 0.5;
        // The number of strokes is the thickness rounded and held at 1 to 1000: thickness 3 with
        // factor 1 gives 3.5 and then 3 strokes.
        int k = thick < 1.0 ? 1 : thick > 1000.0 ? 1000 : static_cast<int>(thick);
        if (a.axisKind == 4 && a.smithInverted == 1 && (mode == 8 || mode == 4)) {
            u.reset(new (std::nothrow) double[static_cast<size_t>(n)]);
            v.reset(new (std::nothrow) double[static_cast<size_t>(n)]);
            if (u == nullptr || v == nullptr) {
                qqwarn(s, 53);
                u.reset();
                v.reset();
                // With no memory the warning is given and no line is drawn.
                k = 0;
            } else {
                for (int i = 0; i < n; ++i) {
                    // Inverts x + iy to u + iv = 1 / (x + iy): (2, 0) becomes (0.5, 0). A point
                    // too near 0 maps to a far point on the real axis.
                    const double q = x[i] * x[i] + y[i] * y[i];
                    if (q >= 1e-35) {
                        u[i] = x[i] / q;
                        v[i] = -y[i] / q;
                    } else {
                        u[i] = 1e35;
                        v[i] = 0.0;
                    }
                }
                // The points are already inverted, so smithInverted is cleared while drawing and
                // restored afterwards.
                a.smithInverted = 0;
            }
        }
        const CurveData d{x, y, n, s.nanCheck};
        if (mode == 7) qqselpat(s, 16);
        for (int c = 1; c <= k; ++c) {
            // Stroke offsets run 0, 1, -1, 2, -2, and so on, spreading the strokes on both sides
            // of the line.
            const int o = c % 2 == 0 ? c / 2 : -(c / 2);
            s.lineOffset = o / a.strokeFactor;
            // Each stroke starts its dash pattern again.
            qqdshrst(s);
            draw_mode(s, d, u.get(), v.get());
        }
        s.lineOffset = 0.0;
    }

    qqclpwin(s, 1);
    u.reset();
    v.reset();
    a.smithInverted = savedSmith;
    if (mode == 7) savedPattern.restore(s);
    if (s.currentColour != savedColour) qqsetclr(s, savedColour);
    if (a.cycleMode == 2 || a.cycleMode == 3) savedStyle.restore(s);
    s.checkMode = savedCheck;
    s.yFlipOff = 0;

    // The cycle advances after curvesPerCycle curves. qqcrvnxt sets the counter to 1 again, so the
    // count restarts at one.
    if (s.cycleCounter == a.curvesPerCycle) {
        s.cycleCounter = 0;
        qqcrvnxt(s);
    } else {
        ++s.cycleCounter;
    }
}

void barwth(double width) {
    LibraryState& s = qqlvany("barwth");
    // Any value is stored; its sign picks the way draw_bars measures the width.
    s.axis.barWidth = width;
}

void splmod(int degree, int points) {
    LibraryState& s = qqlvany("splmod");
    const int badDegree = qqrange(degree, 2, 10);
    const int badPoints = qqrange(points, 5, 30000);
    // Both values are checked before either is stored, so one bad value leaves both unchanged.
    if (badDegree != 0 || badPoints != 0) return;
    s.axis.splineDegree = degree;
    s.axis.splinePoints = points;
}

void LineStyleCopy::save(const LibraryState& s) {
    lineStyle = s.lineStyle;
    dashCount = s.dashCount;
    dashColourCount = s.dashColourCount;
    std::memcpy(dashLength, s.dashLength, sizeof dashLength);
    std::memcpy(dashColour, s.dashColour, sizeof dashColour);
}

void LineStyleCopy::restore(LibraryState& s) const {
    // qqflush runs before the style fields change, and qqdshrst restarts the dash pattern after
    // them.
    qqflush(s);
    s.lineStyle = lineStyle;
    s.dashCount = dashCount;
    s.dashColourCount = dashColourCount;
    std::memcpy(s.dashLength, dashLength, sizeof dashLength);
    std::memcpy(s.dashColour, dashColour, sizeof dashColour);
    qqdshrst(s);
}

int curveCycleSlot(const LibraryState& s) {
    const int i = s.cycleIndex;
    // An out-of-range index uses slot 1.
    return i >= 1 && i <= 30 ? i : 1;
}

void curveLineStyle(LibraryState& s, int n) {
    char name[sizeof s.routineName];
    // routineName is saved around lintyp and put back, so it still holds the caller's name
    // afterwards.
    std::memcpy(name, s.routineName, sizeof name);
    lintyp(n);
    std::memcpy(s.routineName, name, sizeof name);
}

}  // namespace plotlib
