/*
 * Sets up, checks, stores and draws 2-D axis systems, and turns user values into plot coordinates
 * for them. graf moves the library from level 1 to 2 and lets qqaxscl scale each axis. It refuses
 * bad limits through qqaxschk, stores the factors with qqaxsto, places crossed axes and centres
 * the system through qqcenter and qqsidext. It then sets the clip window with qqaxwin and draws
 * background, axes and frame, each side inside a qqaxside pair; qqtrfxy reads the stored factors
 * afterwards and endgrf returns to level 1.
 */
#include "plotlib/axes/axis_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "plotlib/axes/axis_clipping.h"
#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_scaling.h"
#include "plotlib/axes/smith_chart.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/arcs.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Plot coordinates are held to ±1e6, well inside the int range, so that casting a clamped value to
// int cannot overflow.
constexpr double kPlotLimit = 1.0e6;
// Distance of title lines in character heights; no routine of the library
// changes it.
constexpr double kTitleLineSpacing = 1.5;
// The axis that draws on a side: X for bottom and top, Y for right and left
// (sides 1..4).
constexpr int kSideAxis[5] = {0, 0, 1, 0, 1};

double clamp_plot(double v) {
    if (v < -kPlotLimit) return -kPlotLimit;
    if (v > kPlotLimit) return kPlotLimit;
    return v;
}

// A plot length or position cut toward zero, held to the plot limits.
int plot_int(double v) {
    // NaN has no order for std::clamp and no int value, so it becomes 0.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kPlotLimit, kPlotLimit));
}

double log_value(const LibraryState::AxisSystem& axis, double v) {
    // With nonPositiveLog set to 1, zero and negative values take the fixed nonPositiveLogValue;
    // otherwise they reach log10, which gives -inf for 0 and NaN below it.
    if (v <= 0.0 && axis.nonPositiveLog == 1) return axis.nonPositiveLogValue;
    return std::log10(v);
}

// Axis limits in user values, smaller first.
void store_limits(const LibraryState::AxisSystem& axis, int k, double a, double e, double& lo,
                  double& hi) {
    // An autoscaled log axis keeps user values in dataMin and dataMax, while a manual one gets
    // them back as powers of ten: a -1 and e 2 give 0.1..100.
    if (axis.logScale[k] == 1) {
        if (axis.autoScale[k] == 1) {
            lo = axis.dataMin[k];
            hi = axis.dataMax[k];
        } else {
            lo = std::pow(10.0, a);
            hi = std::pow(10.0, e);
        }
    } else {
        lo = a;
        hi = e;
    }
    if (hi < lo) std::swap(lo, hi);
}

// units * v / (end - begin): the part of an axis of `units` plot units up to
// the user origin v, which lies within begin..end. Where the product or the
// span overflows, the quotient is taken first, of halved values.
double axis_part(int units, double v, double begin, double end) {
    double part = units * v / (end - begin);
    if (!std::isfinite(part)) part = units * ((0.5 * v) / (0.5 * end - 0.5 * begin));
    // NaN or a part past the plot limit counts as 0, keeping the later int cast in range.
    if (!(std::fabs(part) <= kPlotLimit)) part = 0.0;
    return part;
}

// Whether the labels of axis k (0 X, 1 Y, 2 Z) lie along the axis.
bool labels_along(const LibraryState::AxisSystem& axis, int k) {
    return k == 0 ? axis.labelOrientation[0] == 0 : axis.labelOrientation[k] == 1;
}

}  // namespace

void qqtrfrst(LibraryState& state) {
    // Restarts the cycle index and counter at 1, marks a legend as pending and clears the symbol
    // number; endgrf calls it so that the next axis system starts from these values.
    state.cycleIndex = 1;
    state.cycleCounter = 1;
    state.legendPending = 1;
    state.symbolNumber = 0;
}

void qqaxsdefs(LibraryState& state) {
    LibraryState::AxisSystem& a = state.axis;
    a.axisLength[0] = a.defaultAxisLength[0];
    a.axisLength[1] = a.defaultAxisLength[1];
    a.axisLength[2] = a.defaultAxisLength[1];
    for (int k = 0; k < 3; ++k) {
        a.axisLineOn[k] = 1;
        a.ticksPerLabel[k] = 2;
        a.labelType[k] = 1;
        a.logScale[k] = 0;
        a.logLabelForm[k] = 2;
        a.powerLabelCentring[k] = 0;
        a.labelDigits[k] = 1;
        a.autoDigits[k] = 0;
        a.tickPosition[k] = 0;
        a.labelPosition[k] = 0;
        a.labelOrientation[k] = 0;
        a.labelJustification[k] = 0;
        a.labelSelection[k] = 0;
        a.labelDistance[k] = 24;
        a.nameDistance[k] = 30;
        a.nameJustification[k] = 0;
        a.valueKind[k] = 0;
        a.dateOrder[k] = 0;
        a.dateLanguage[k] = 0;
        a.dateMonthForm[k] = 0;
        a.dateDayForm[k] = 1;
        a.dateYearForm[k] = 0;
        a.dateMajorClass[k] = 0;
        a.dateUpperCase[k] = 0;
        a.dateSeparator[k] = '-';
        a.dateMinorClass[k] = 0;
        a.userLabelCount[k] = 0;
        std::memset(a.userLabels[k], 0, sizeof a.userLabels[k]);
        a.axisName[k][0] = '\0';
        a.autoScale[k] = 0;
        for (int p = 0; p < 4; ++p) a.partColours[k][p] = -1;
    }
    a.minorTickLength = 16;
    a.majorTickLength = 24;
    a.userLabelJustify = 0;
    a.yTextUpward = 0;
    a.logStepDecades = 0;
    a.timeColons = 0;
    a.nameHeight = 36;

    a.axisKind = 0;
    a.colourBarPending = 0;
    a.crossedAxes = 0;
    a.smithInverted = 0;
    a.axesSuppressed = 0;
    a.secondaryAxesOff = 0;
    a.frameThickness = 1;
    a.centring = 0;
    a.axisOriginX = a.defaultOriginX;
    a.axisOriginY = a.defaultOriginY;
    a.crossingGiven = 0;
    a.titleBelow = 0;
    a.titleHeight = 0;
    a.timeLabelForm = 0;
    std::memset(a.titleLines, 0, sizeof a.titleLines);
    a.backgroundColour = -1;
    // Side levels are stored in the order bottom, right, top, left. Level 4 keeps line, ticks,
    // labels and name, while 2 keeps only line and ticks (see qqaxside), so secondary axes carry
    // no labels by default.
    static const int sides[4] = {4, 2, 2, 4};
    for (int s = 0; s < 4; ++s) a.sideLevel[s] = sides[s];
    a.titleDistance = 0;
    // A margin of -1 pulls the clip window of qqaxwin one unit inside the axis area on each side.
    a.clipMargin = -1;
    a.activeClipMargin = -1;
    a.flushAtEnd = 1;
    a.colourBarSpace[0] = 85;
    a.colourBarSpace[1] = 85;
    a.colourBarSpace[2] = 0;
    a.colourBarPosition = 0;
    a.polarQuadrant = 0;
    a.polarClockwise = 0;
    a.nonPositiveLog = 0;

    state.colourBarOn = 1;
    state.clipHold = 0;
    state.clipShape = 0;
    state.legendCount = 0;
}

// Returns 1 for non-numeric limits or step, equal limits, a zero step or a length below 2; an
// off-page origin, a first label outside the limits or a step against them only warn. Example:
// 0..10 with step -2 warns 50 yet returns 0.
int qqaxschk(LibraryState& state, double begin, double end, double first, double step, int length,
             int x, int y) {
    // Values that are not numbers would pass every comparison below and
    // make the scaling factors NaN.
    if (!std::isfinite(begin) || !std::isfinite(end) || !std::isfinite(first) ||
        !std::isfinite(step)) {
        qqwarn(state, 2);
        return 1;
    }
    const double tiny = state.epsilon;
    int result = 0;
    if (std::fabs(end - begin) < tiny) {
        qqwarn(state, 10);
        result = 1;
    }
    if (std::fabs(step) < tiny) {
        qqwarn(state, 9);
        result = 1;
    }
    if (length <= 1) {
        qqwarn(state, 11);
        result = 1;
    }
    if (x + state.originX < 0) qqwarni(state, 4, x + state.originX);
    if (y + state.originY < 0) qqwarni(state, 5, y + state.originY);
    if (begin < end) {
        if (first < begin || first > end) qqwarn(state, 12);
        if (step < 0.0) qqwarn(state, 50);
    } else {
        if (first > begin || first < end) qqwarn(state, 12);
        if (step > 0.0) qqwarn(state, 50);
    }
    return result;
}

void qqaxsto(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
             double ye, double yor, double ystep) {
    LibraryState::AxisSystem& a = state.axis;
    a.xBegin = xa;
    a.xEnd = xe;
    // Plot units per user unit over axisLength - 1 steps: length 1000 over 0..10 gives 99.9. For
    // log axes xa and xe are exponents, so the factor is per decade.
    a.xFactor = (a.axisLength[0] - 1) / (xe - xa);
    a.plotOriginX = a.axisOriginX;
    store_limits(a, 0, xa, xe, a.xMinValue, a.xMaxValue);
    a.xFirstLabel = xor_;
    a.xStep = xstep;
    a.yBegin = ya;
    a.yEnd = ye;
    a.yFactor = (a.axisLength[1] - 1) / (ye - ya);
    a.plotOriginY = a.axisOriginY;
    store_limits(a, 1, ya, ye, a.yMinValue, a.yMaxValue);
    a.yFirstLabel = yor;
    a.yStep = ystep;
}

void qqaxwin(LibraryState& state, int nx, int ny) {
    LibraryState::AxisSystem& a = state.axis;
    const int m = a.clipMargin;
    a.activeClipMargin = m;
    int* w = state.axisWindow;
    // The window is in page units with y growing downward. With originY 0, axisOriginY 1500, ny
    // 1000 and margin -1, w[1] is 502 and w[3] is 1499; the edges are held to the page.
    w[0] = std::max(0, state.originX + a.axisOriginX - m);
    w[1] = std::max(0, state.originY + a.axisOriginY - ny + 1 - m);
    w[2] = std::min(state.pageWidthDev, state.originX + a.axisOriginX + nx - 1 + m);
    w[3] = std::min(state.pageHeightDev, state.originY + a.axisOriginY + m);
    a.axisEndX = a.axisOriginX + nx - 1;
    a.axisTopY = a.axisOriginY - ny + 1;
    a.circleX = a.axisOriginX + state.originX + 0.5 * nx;
    a.circleY = a.axisOriginY + state.originY - 0.5 * ny;
    a.circleRadius = m + 0.5 * std::min(nx, ny);
}

void qqaxside(LibraryState& state, int side, int undo) {
    if (side < 1 || side > 4) return;
    LibraryState::AxisSystem& a = state.axis;
    const int k = kSideAxis[side];
    // With undo 0 the side's copy is loaded from the axis and cut by the side's level: 3 drops the
    // name, 2 also the labels, 1 the ticks and 0 the line.
    if (undo == 0) {
        a.sideLine = a.axisLineOn[k];
        a.sideTicks = a.ticksPerLabel[k];
        a.sideLabels = a.labelType[k];
        qqscpy(a.sideName, a.axisName[k], 132);
        const int level = a.sideLevel[side - 1];
        if (level <= 3) a.sideName[0] = '\0';
        if (level <= 2) a.sideLabels = 0;
        if (level <= 1) a.sideTicks = 0;
        if (level <= 0) a.sideLine = 0;
    }
    char buffer[133];
    // The swap puts the cut values into the axis fields; a second call with undo 1 swaps them
    // back, so calls must come in pairs around the drawing, as graf makes them.
    qqswapi(a.sideLine, a.axisLineOn[k]);
    qqswapi(a.sideTicks, a.ticksPerLabel[k]);
    qqswapi(a.sideLabels, a.labelType[k]);
    qqswaps(a.sideName, a.axisName[k], buffer, 132);
}

void qqaxbgd(LibraryState& state) {
    LibraryState::AxisSystem& a = state.axis;
    if (a.backgroundColour == -1) return;
    const ColourValue previous = state.currentColour;
    const int nx = a.axisLength[0], ny = a.axisLength[1];
    auto rectangle = [&] {
        qqfilrct(state, a.axisOriginX, a.axisOriginY - ny + 1, a.axisOriginX + nx - 1,
                 a.axisOriginY, a.backgroundColour);
    };
    auto circle = [&](int cx, int cy, int r) {
        const int pattern = state.fillPattern;
        qqsetclr(state, a.backgroundColour);
        qqselpat(state, 16);
        qqarcpts(state, cx, cy, r, r, 0.0, 360.0, 0.0, 1, 0);
        qqselpat(state, pattern);
    };
    if (a.axisKind == 0) {
        rectangle();
    } else if (a.axisKind == 1 || a.axisKind == 4) {
        circle(a.crossingX, a.crossingY, nx / 2);
    } else if (a.axisKind == 2) {
        const int code = a.projectionCode;
        const double span = a.yEnd - a.yBegin;
        // The projection code picks the outline: a rectangle for codes below 10, for 20..29, and
        // from 30 on when the latitude span is at most 90; an outline along the edges for 10..19;
        // a disc otherwise.
        if (code < 10 || (code >= 20 && code <= 29) || (code >= 30 && span <= 90.0)) {
            rectangle();
        } else if (code <= 19) {
            // Latitudes of a map lie within -90..90: a longer outline can
            // only come from a broken scaling.
            const double count = span + 1.5;
            // Example: a span of 180 gives 181.5, so 181 points per edge; NaN fails both tests.
            if (!(count >= 1.0 && count <= 1000.0)) return;
            const int n = static_cast<int>(count);
            double* xs = new (std::nothrow) double[2 * n];
            double* ys = new (std::nothrow) double[2 * n];
            if (xs == nullptr || ys == nullptr) {
                delete[] xs;
                delete[] ys;
                qqwarn(state, 53);
                return;
            }
            // The left edge is walked upward from yBegin and the right edge downward from yEnd,
            // one unit per step, so the two halves join into one polygon.
            for (int i = 0; i < n; ++i) {
                qqtrf2d(state, a.xBegin, a.yBegin + i, xs[i], ys[i]);
                qqtrf2d(state, a.xEnd, a.yEnd - i, xs[n + i], ys[n + i]);
            }
            const int pattern = state.fillPattern;
            qqsetclr(state, a.backgroundColour);
            qqselpat(state, 16);
            qqfilply(state, xs, ys, 2 * n);
            qqselpat(state, pattern);
            delete[] xs;
            delete[] ys;
        } else {
            circle(qqnint(a.plotOriginX), qqnint(a.plotOriginY), std::min(nx, ny) / 2);
        }
    }
    if (state.currentColour != previous) qqsetclr(state, previous);
}

int qqsidext(LibraryState& state, int side) {
    // Sides 0..3 are bottom, right, top and left; X serves sides 0 and 2, Y serves 1 and 3.
    if (side < 0 || side > 3) return 0;
    const LibraryState::AxisSystem& a = state.axis;
    const int k = (side == 0 || side == 2) ? 0 : 1;
    const int level = a.sideLevel[side];
    int extent = 0;
    // Example: outside ticks of 24, labels along the axis at height 36 and distance 24, and at
    // level 4 a name at distance 30 and height 36 give 24 + 60 + 66 = 150. Tick position 2 counts
    // half a tick, any other position nothing.
    if (a.ticksPerLabel[k] > 0 && level >= 2) {
        const int major = std::abs(a.majorTickLength);
        if (a.tickPosition[k] == 0) extent += major;
        else if (a.tickPosition[k] == 2) extent += major / 2;
    }
    if (a.labelType[k] > 0 && level >= 3) {
        int labels;
        // Labels across the axis need the width of the widest label; labels along it need only the
        // character height.
        if (labels_along(a, k)) {
            labels = state.charHeight;
        } else if (k == 0) {
            labels = qqlabwid(state, a.xEnd, a.xFirstLabel, a.xStep, 1);
        } else {
            labels = qqlabwid(state, a.yEnd, a.yFirstLabel, a.yStep, 2);
        }
        extent += labels + std::abs(a.labelDistance[k]);
    }
    if (level == 4 && a.axisName[k][0] != '\0') extent += std::abs(a.nameDistance[k]) + a.nameHeight;
    return extent;
}

void qqcenter(LibraryState& state) {
    LibraryState::AxisSystem& a = state.axis;
    int bottom = 0, left = 0, top = 0, right = 0, t = 0;
    if (a.axesSuppressed != 2) {
        bottom = qqsidext(state, 0);
        left = qqsidext(state, 3);
        if (a.secondaryAxesOff != 1) {
            top = qqsidext(state, 2);
            right = qqsidext(state, 1);
        }
        int e = 0;
        // Titles above take the first filled line and titles below the last, since e is only
        // replaced again while titleBelow is set.
        for (int i = 1; i <= 4; ++i) {
            if (a.titleLines[i - 1][0] == '\0') continue;
            if (e == 0 || a.titleBelow != 0) e = i;
        }
        if (e != 0) {
            const double h = a.titleHeight != 0 ? a.titleHeight : state.charHeight;
            const double s = kTitleLineSpacing;
            if (a.titleBelow == 0) {
                // Example above the axes: first line filled, height 36 and distance 0 give 3 * 1.5
                // * 36 + 108 - 1 = 269.
                t = plot_int((4 - e) * s * h + a.titleDistance + 3.0 * h - 1.0);
                top = std::max(top, t);
            } else {
                t = plot_int((e - 1) * s * h + a.titleDistance + 5.0 * h - 1.0);
                bottom = std::max(bottom, t);
            }
        }
        if (state.colourBarOn == 1 && a.colourBarPending == 1) {
            // g is the depth of the colour bar: its spaces, then the Z ticks, Z labels and Z name.
            int g = a.colourBarSpace[0] + a.colourBarSpace[1] + a.colourBarSpace[2];
            if (a.ticksPerLabel[2] > 0) {
                if (a.tickPosition[2] == 0) g += a.majorTickLength;
                else if (a.tickPosition[2] == 2) g += a.majorTickLength / 2;
            }
            if (a.labelType[2] == 1) {
                const int o = a.labelOrientation[2], p = a.colourBarPosition;
                // The character height is used when orientation 0 meets positions 3 or 4, or
                // another orientation meets positions up to 2; otherwise the widest Z label is
                // used.
                const bool height = (o == 0 && p > 2) || (o != 0 && p <= 2);
                g += a.labelDistance[2] +
                     (height ? state.charHeight : qqlabwid(state, a.zEnd, a.zFirstLabel, a.zStep, 3));
            }
            if (a.axisName[2][0] != '\0') g += a.nameDistance[2] + a.nameHeight;
            // Position 0 takes the right space without the right axis. Positions 1 and 2 add the
            // extent of the left or right axis, 3 that of the bottom axis, and 4 stacks above a
            // top title, or else above the top axis.
            switch (a.colourBarPosition) {
                case 0: right = std::max(right, g); break;
                case 1: left = std::max(left, g + qqsidext(state, 3)); break;
                case 2: right = std::max(right, g + qqsidext(state, 1)); break;
                case 3: bottom = std::max(bottom, g + qqsidext(state, 0)); break;
                case 4:
                    if (t > 0 && a.titleBelow == 0) top = std::max(top, g + t);
                    else top = std::max(top, g + qqsidext(state, 2));
                    break;
                default: break;
            }
        }
    }
    // Example: page width 2970, axis length 2000, left 150 and right 50 put the axis corner at 150
    // + (2970 - 2000 - 200) / 2 = 535 on the page.
    state.originX = left + (state.pageWidthDev - a.axisLength[0] - left - right) / 2 - a.axisOriginX;
    // With y downward, page height 2100, axis length 1200, bottom 150 and top 50 put the bottom
    // axis line at (2100 + 1200 + 200) / 2 - 150 = 1600, leaving about 350 free above and below.
    state.originY =
        (state.pageHeightDev + a.axisLength[1] + bottom + top) / 2 - bottom - a.axisOriginY;
}

void qqtrfxy(const LibraryState& state, double x, double y, double& px, double& py) {
    const LibraryState::AxisSystem& a = state.axis;
    // Polar: x is a radius scaled by xFactor and y an angle in radians, turned by polarQuadrant
    // quarter turns and mirrored when clockwise. sin is subtracted because page y grows downward;
    // quadrant 0, y pi/2 and a scaled radius of 100 land 100 above the crossing point.
    if (a.axisKind == 1) {
        const double r = x * a.xFactor;
        const double angle = a.polarQuadrant * state.piValue / 2.0 +
                             (a.polarClockwise == 1 ? 2.0 * state.piValue - y : y);
        px = a.crossingX + r * std::cos(angle);
        py = a.crossingY - r * std::sin(angle);
        return;
    }
    // Kind 4: qqgetrco turns the point into gr and gi, which are shifted by 1 and scaled from the
    // plot origin.
    if (a.axisKind == 4) {
        double gr = 0.0, gi = 0.0;
        qqgetrco(state, x, y, gr, gi);
        px = (1.0 + gr) * a.xFactor + a.plotOriginX;
        py = a.plotOriginY - (1.0 + gi) * a.yFactor;
        return;
    }
    // Log axes store exponents in xBegin and yBegin, so the values are converted before scaling.
    if (a.logScale[0] == 1) x = log_value(a, x);
    if (a.logScale[1] == 1) y = log_value(a, y);
    px = clamp_plot((x - a.xBegin) * a.xFactor + a.plotOriginX);
    py = clamp_plot(a.plotOriginY - (y - a.yBegin) * a.yFactor);
}

double qqaxrad(const LibraryState& state, double r) {
    const LibraryState::AxisSystem& a = state.axis;
    if (a.axisKind == 1 || a.axisKind == 4) return r * a.xFactor;
    return 0.0;
}

void qqlegrec(LibraryState& state, int n) {
    if (n < 1) return;
    const LibraryState::AxisSystem& a = state.axis;
    // The first curve with legendShield set shields the legend box; with legendAutoPlace the box
    // sits in the top right corner of the axis area, legendInset character heights inside.
    if (n == 1 && state.legendShield == 1) {
        int x = state.legendX, y = state.legendY;
        if (state.legendAutoPlace != 0) {
            const double inset = state.legendInset * state.charHeight;
            x = plot_int(a.axisEndX - state.legendWidth - inset);
            y = plot_int(a.axisTopY + inset);
        }
        state.shields.shieldAutoKind = 5;
        shlrec(x, y, state.legendWidth, state.legendHeight);
        state.shields.shieldAutoKind = 0;
    }
    if (state.legendRecordOff == 1) return;
    // Above 80 curves nothing is recorded, but legendCount still grows.
    if (n <= 80) {
        LibraryState::LegendEntry& e = state.legendTable[n];
        // A negative symbolStep records no line and a zero one records no symbol; legendFill 0
        // records no shading.
        if (a.symbolStep < 0) {
            e.lineStyle = -1;
        } else {
            e.lineStyle = state.lineStyle;
            e.dashCount = state.dashCount;
            std::memcpy(e.dashLength, state.dashLength, sizeof e.dashLength);
            e.dashColourCount = state.dashColourCount;
            std::memcpy(e.dashColour, state.dashColour, sizeof e.dashColour);
        }
        e.symbolNumber = a.symbolStep == 0 ? -1 : state.symbolNumber;
        e.curveThickness = a.curveThickness;
        e.lineWidth = state.lineWidth;
        e.currentColour = state.currentColour;
        e.symbolColour = a.symbolColour;
        e.shadingPattern = a.legendFill == 0 ? -1 : state.fillPattern;
    }
    state.legendCount = std::max(state.legendCount, n);
}

void qqswapd(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}

void qqswapi(int& a, int& b) {
    const int t = a;
    a = b;
    b = t;
}

void qqswaps(char* a, char* b, char* buffer, int size) {
    qqscpy(buffer, a, size);
    qqscpy(a, b, size);
    qqscpy(b, buffer, size);
}

void graf(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
          double ystep) {
    LibraryState* sp = qqlevel(1, 1, "graf");
    if (sp == nullptr) return;
    LibraryState& state = *sp;
    LibraryState::AxisSystem& a = state.axis;
    state.level = 2;
    a.axisKind = 0;
    // Too many ticks or labels are reported once per axis system.
    state.axisCountWarned = 0;
    qqaxscl(state, xa, xe, xor_, xstep, 1);
    qqaxscl(state, ya, ye, yor, ystep, 2);
    // Both axes are checked, so that the warnings of both appear.
    const int badX = qqaxschk(state, xa, xe, xor_, xstep, 2, 1 - state.originX, 1 - state.originY);
    const int badY = qqaxschk(state, ya, ye, yor, ystep, 2, 1 - state.originX, 1 - state.originY);
    if (badX != 0 || badY != 0) {
        state.level = 1;
        return;
    }
    if (a.crossedAxes == 1 && (a.logScale[0] == 1 || a.logScale[1] == 1)) {
        qqwarnt(state, 150, "Crossed axis systems must have linear scaling");
        state.level = 1;
        return;
    }
    qqaxsto(state, xa, xe, xor_, xstep, ya, ye, yor, ystep);
    if (a.crossedAxes == 1) {
        const double tiny = state.epsilon;
        // The user origin 0 must lie within both ranges, with epsilon to spare.
        if (a.xMinValue - tiny > 0.0 || a.xMaxValue + tiny < 0.0 || a.yMinValue - tiny > 0.0 ||
            a.yMaxValue + tiny < 0.0) {
            qqwarnt(state, 151, "No origin found for crossed axis system");
            state.level = 1;
            return;
        }
        if (a.crossingGiven == 1) {
            const int nx = a.axisLength[0], ny = a.axisLength[1];
            a.axisOriginX =
                a.crossingX + static_cast<int>(axis_part(nx - 1, a.xBegin, a.xBegin, a.xEnd));
            a.plotOriginX = a.axisOriginX;
            a.axisOriginY = a.crossingY - 1 +
                            static_cast<int>(ny - axis_part(ny - 1, a.yEnd, a.yBegin, a.yEnd));
            a.plotOriginY = a.axisOriginY;
        } else {
            // Otherwise the crossing point is where user 0,0 lands, rounded to whole plot units.
            double px = 0.0, py = 0.0;
            qqtrfxy(state, 0.0, 0.0, px, py);
            a.crossingX = static_cast<int>(px + 0.5);
            a.crossingY = static_cast<int>(py + 0.5);
        }
    }
    // Centring runs once per setting, marked afterwards by 2, and not while an axis plane is
    // active.
    if (a.centring == 1 && a.d3.planeActive != 1) {
        qqcenter(state);
        a.centring = 2;
    }
    // The window is set after centring, because it adds the page origin that qqcenter moves.
    qqaxwin(state, a.axisLength[0], a.axisLength[1]);
    if (a.axesSuppressed != 0) return;
    if (a.backgroundColour != -1) qqaxbgd(state);
    const int nx = a.axisLength[0], ny = a.axisLength[1];
    auto axis_x = [&](int side, int flip, int x0, int y0) {
        qqaxside(state, side, 0);
        qqaxdraw(state, a.xBegin, a.xEnd, a.xFirstLabel, a.xStep, nx, a.axisName[0], flip, x0, y0,
                 a.logScale[0], 1);
        qqaxside(state, side, 1);
    };
    auto axis_y = [&](int side, int flip, int x0, int y0) {
        qqaxside(state, side, 0);
        qqaxdraw(state, a.yBegin, a.yEnd, a.yFirstLabel, a.yStep, ny, a.axisName[1], flip, x0, y0,
                 a.logScale[1], 2);
        qqaxside(state, side, 1);
    };
    // Crossed axes draw only X on side 1 and Y on side 4, both through the crossing point.
    if (a.crossedAxes == 1) {
        axis_x(1, 0, a.axisOriginX, a.crossingY);
        axis_y(4, 1, a.crossingX, a.axisOriginY);
        return;
    }
    axis_x(1, 0, a.axisOriginX, a.axisOriginY);
    axis_y(4, 1, a.axisOriginX, a.axisOriginY);
    if (a.secondaryAxesOff == 0) {
        axis_x(3, 1, a.axisOriginX, a.axisOriginY - ny + 1);
        axis_y(2, 0, a.axisOriginX + nx - 1, a.axisOriginY);
    }
    if (a.frameThickness != 0)
        qqframe(state, a.axisOriginX, a.axisOriginY - ny + 1, nx, ny, a.frameThickness, 0.0);
}

void endgrf() {
    LibraryState* sp = qqlevel(1, 3, "endgrf");
    if (sp == nullptr) return;
    LibraryState& state = *sp;
    // A clip held at 2 is released: the window is reset through qqclpwin with clipShape 0 for that
    // call only, and the stored shape is kept.
    if (state.clipHold == 2) {
        state.clipHold = 0;
        const int shape = state.clipShape;
        state.clipShape = 0;
        qqclpwin(state, 1);
        state.clipShape = shape;
    }
    state.legendCount = 0;
    state.axis.colourBarPending = 0;
    state.axis.curveCount = 1;
    state.level = 1;
    qqtrfrst(state);
    if (state.axis.flushAtEnd == 1) sendbf();
}

}  // namespace plotlib
