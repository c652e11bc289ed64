/*
 * Draws the three axes of a 3-D axis system at their projected places on the page: the line,
 * ticks, labels and name of each. qqaxprj3 uses the quadrant of the view point to pick the box
 * edges that carry the axes and the direction each is drawn in. It measures each axis' page angle
 * and calls qqaxis3d once per axis. qqaxis3d sets the part colours and refuses ticks and labels
 * too dense for the axis length. It then calls qqtick3d, qqlab3d and qqname3d in that order,
 * because the label extent from qqlab3d places the name. Ticks and text are offset along another
 * axis' page direction, passed in as otherAngle.
 */
#include "plotlib/axes/projected_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_labels.h"
#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/calendar.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Plot point of the axis at scaling value v (10^v on a logarithmic axis),
// completed with the positions a and b.
void axis_point(const LibraryState& state, int axis, double v, int log, double a, double b,
                double& px, double& py) {
    // Only the moving coordinate is converted from a scaling value. a and b arrive as user values
    // and fill the slots of the two other axes.
    const double u = log == 1 ? std::pow(10.0, v) : v;
    if (axis == 1) qqpos3d(state, u, a, b, px, py);
    else if (axis == 2) qqpos3d(state, a, u, b, px, py);
    else qqpos3d(state, a, b, u, px, py);
}

// Page angle of p0 -> p1.
double page_angle(double x0, double y0, double x1, double y1) {
    // The y difference is negated, so an edge rising on the page gets a positive angle. Example:
    // p0=(0,10) and p1=(10,0) give atan2(10,10), which is 45 degrees.
    return std::atan2(y0 - y1, x1 - x0);
}


// Most ticks or labels an axis may carry: one per plot unit of the larger
// axis length. More are refused, so that a tiny step cannot stall the
// drawing.
bool too_many(const LibraryState& state, double minimum, double maximum, double first, double d) {
    // Counts the steps from first to each end. Example: minimum 0, maximum 100, first 0 and d 0.01
    // give n=10000, which is refused when both axis lengths are below that. A zero d makes n NaN
    // or infinite, and the negated test refuses NaN as well.
    const double n = std::fabs((first - minimum) / d) + std::fabs((maximum - first) / d);
    const int limit = std::max(state.axis.axisLength[0], state.axis.axisLength[1]);
    return !(n <= limit);
}

int trunc_count(double v) { return static_cast<int>(v); }

// A plot position truncated to whole units, saturated at the ends of the int
// range (NaN 0), so that a point far off the page cannot overflow.
int to_plot(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    // The NaN test comes after the comparisons because NaN fails both of them.
    if (v != v) return 0;
    return static_cast<int>(v);
}

// Whole degrees of an angle, truncated (0 for an angle that is not a
// number, as from a point projected from behind the view point).
int degrees(const LibraryState& state, double angle) { return to_plot(angle / state.degToRad); }

// Sets the colour of a part when it has one; the former colour is given
// back by restore_colour.
void part_colour(LibraryState& state, ColourValue colour) {
    if (colour != -1) qqsetclr(state, colour);
}
void restore_colour(LibraryState& state, ColourValue colour, ColourValue kept) {
    // Restores only when a part colour was set and the current colour differs from the kept one.
    if (colour != -1 && state.currentColour != kept) qqsetclr(state, kept);
}

// One tick at the axis point (px, py) of signed length len along the other
// axis' direction.
void tick(LibraryState& state, double px, double py, double len, double sigma, double cO,
          double sO) {
    qqmove(state, px, py);
    // The y component carries the opposite sign to the x one because plot y grows downward. sigma
    // -1 (side 1) puts the tick on the other side.
    qqdraw(state, px - cO * len * sigma, py + sO * len * sigma);
}

bool is_date_labels(const LibraryState& state, int k) {
    return state.axis.labelType[k] == 14 && state.axis.dateMajorClass[k] != 0;
}

bool is_power_labels(const LibraryState& state, int k, int log) {
    return log == 1 && state.axis.logLabelForm[k] == 1;
}

}  // namespace

void qqaxprj3(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep, double za, double ze, double zor,
              double zstep) {
    LibraryState::AxisSystem& axis = state.axis;
    const LibraryState::AxisSystem::AxisSystem3d& d3 = axis.d3;
    // Positions are user values: 10^v on a logarithmic axis.
    auto user = [&](int k, double v) { return axis.logScale[k] == 1 ? std::pow(10.0, v) : v; };
    const uint8_t keptInternal = state.yFlipOff;
    // yFlipOff is forced to 1 while the axes are drawn; the kept value is put back at the end.
    state.yFlipOff = 1;

    const bool xPositive = d3.viewPoint[0] >= 0.0;
    const bool yPositive = d3.viewPoint[1] >= 0.0;
    // Where the axes lie and which way x and y run, by the quadrant of the
    // view point.
    double xAtY, yAtX, zAtX, zAtY;
    bool xForward, yForward, zOtherIsX;
    int xSide, ySide;
    // Example: a view point with x >= 0 and y < 0 puts the x axis at y=ya, drawn from xa to xe.
    // The y axis goes at x=xe, drawn from ya to ye, and the z axis stands at the corner (xa, ya).
    // The x and y axes always lie at z=za.
    if (xPositive && !yPositive) {
        xAtY = ya, xForward = true, xSide = 0;
        yAtX = xe, yForward = true, ySide = 1;
        zAtX = xa, zAtY = ya, zOtherIsX = true;
    } else if (xPositive && yPositive) {
        xAtY = ye, xForward = false, xSide = 1;
        yAtX = xe, yForward = true, ySide = 0;
        zAtX = xe, zAtY = ya, zOtherIsX = false;
    } else if (!xPositive && yPositive) {
        xAtY = ye, xForward = false, xSide = 0;
        yAtX = xa, yForward = false, ySide = 1;
        zAtX = xe, zAtY = ye, zOtherIsX = true;
    } else {
        xAtY = ya, xForward = true, xSide = 1;
        yAtX = xa, yForward = false, ySide = 0;
        zAtX = xa, zAtY = ye, zOtherIsX = false;
    }
    // These are the fixed positions as user values. For the x axis, a is its y and b is its z,
    // each converted with the log flag of its own axis.
    const double xa_ = user(1, xAtY), xb_ = user(2, za);
    const double ya_ = user(0, yAtX), yb_ = user(2, za);
    const double za_ = user(0, zAtX), zb_ = user(1, zAtY);

    double p0x, p0y, p1x, p1y;
    // Each angle runs from the start to the end of the drawing direction, so an axis drawn
    // backward gets its angle turned by half a turn.
    axis_point(state, 1, xForward ? xa : xe, axis.logScale[0], xa_, xb_, p0x, p0y);
    axis_point(state, 1, xForward ? xe : xa, axis.logScale[0], xa_, xb_, p1x, p1y);
    const double xAngle = page_angle(p0x, p0y, p1x, p1y);
    axis_point(state, 2, yForward ? ya : ye, axis.logScale[1], ya_, yb_, p0x, p0y);
    axis_point(state, 2, yForward ? ye : ya, axis.logScale[1], ya_, yb_, p1x, p1y);
    const double yAngle = page_angle(p0x, p0y, p1x, p1y);
    axis_point(state, 3, za, axis.logScale[2], za_, zb_, p0x, p0y);
    axis_point(state, 3, ze, axis.logScale[2], za_, zb_, p1x, p1y);
    const double zAngle = page_angle(p0x, p0y, p1x, p1y);

    qqaxis3d(state, xa, xe, xor_, xstep, axis.axisName[0], xSide, axis.logScale[0], xa_, xb_,
             xAngle, yAngle, 1);
    qqaxis3d(state, ya, ye, yor, ystep, axis.axisName[1], ySide, axis.logScale[1], ya_, yb_,
             yAngle, xAngle, 2);
    // The z axis always takes side 1. Its other angle is the x or y angle, as the quadrant chose.
    qqaxis3d(state, za, ze, zor, zstep, axis.axisName[2], 1, axis.logScale[2], za_, zb_, zAngle,
             zOtherIsX ? xAngle : yAngle, 3);
    state.yFlipOff = keptInternal;
}

void qqaxis3d(LibraryState& state, double minimum, double maximum, double first, double step,
              const char* name, int side, int log, double a, double b, double ownAngle,
              double otherAngle, int axis) {
    LibraryState::AxisSystem& ax = state.axis;
    const int k = axis - 1;
    const ColourValue* colours = ax.partColours[k];
    const ColourValue kept = state.currentColour;
    const int keptLabelDistance = ax.labelDistance[k];
    const int keptNameDistance = ax.nameDistance[k];
    // The z axis uses negated label and name distances. The kept values are restored at the end,
    // so the state is unchanged on return.
    if (axis == 3) {
        ax.labelDistance[k] = -ax.labelDistance[k];
        ax.nameDistance[k] = -ax.nameDistance[k];
    }
    qqticdir(state, axis == 3 ? 1 : 0, ax.tickPosition[k]);

    if (ax.axisLineOn[k] != 0) {
        part_colour(state, colours[0]);
        double px, py;
        axis_point(state, axis, minimum, log, a, b, px, py);
        qqmove(state, px, py);
        axis_point(state, axis, maximum, log, a, b, px, py);
        qqdraw(state, px, py);
        restore_colour(state, colours[0], kept);
    }
    // Ticks and labels of an axis whose step is too small for its length
    // are left out (warning 2 once per axis system); line and name stay.
    // Date labels and date ticks of a date class are counted by the
    // calendar and stay bounded.
    const bool dateTicks = ax.valueKind[k] == 3 && ax.dateMajorClass[k] != 0;
    // Labels are tested with the label step and ticks with the minor step, step / ticksPerLabel.
    // Example: a step of 0.01 on a 0..100 axis refuses both.
    const bool tooMany =
        (!is_date_labels(state, k) && too_many(state, minimum, maximum, first, step)) ||
        (!dateTicks && ax.ticksPerLabel[k] > 0 &&
         too_many(state, minimum, maximum, first, step / ax.ticksPerLabel[k]));
    if (tooMany && state.axisCountWarned == 0) {
        state.axisCountWarned = 1;
        qqwarn(state, 2);
    }
    const bool drawable = !tooMany;
    if (drawable && ax.ticksPerLabel[k] > 0) {
        part_colour(state, colours[1]);
        qqtick3d(state, minimum, maximum, first, step, ax.minorTickLength, ax.majorTickLength,
                 ax.ticksPerLabel[k], side, log, ax.tickPosition[k], a, b, ownAngle, otherAngle,
                 axis);
        restore_colour(state, colours[1], kept);
    }
    int extent = 0;
    // Labels come before the name because their extent pushes the name away from the axis. extent
    // stays 0 when no labels are drawn.
    if (drawable && ax.labelType[k] > 0) {
        part_colour(state, colours[2]);
        extent = qqlab3d(state, minimum, maximum, first, step, side, log, a, b, ownAngle,
                         otherAngle, axis);
        restore_colour(state, colours[2], kept);
    }
    if (name != nullptr && qqtrmlen(name) > 0) {
        part_colour(state, colours[3]);
        qqname3d(state, name, minimum, maximum, side, log, extent, a, b, ownAngle, otherAngle,
                 axis);
        restore_colour(state, colours[3], kept);
    }
    // Resets the tick direction set at the start.
    qqticdir(state, 0, 0);
    ax.labelDistance[k] = keptLabelDistance;
    ax.nameDistance[k] = keptNameDistance;
}

void qqtick3d(LibraryState& state, double minimum, double maximum, double first, double step,
              int minorLength, int majorLength, int ticksPerLabel, int side, int log, int tickPos,
              double a, double b, double ownAngle, double otherAngle, int axis) {
    (void)tickPos;  // enters only through the signs of the lengths
    (void)ownAngle;
    const LibraryState::AxisSystem& ax = state.axis;
    const int k = axis - 1;
    const double sigma = side == 1 ? -1.0 : 1.0;
    const double cO = std::cos(otherAngle), sO = std::sin(otherAngle);
    // sign carries the direction of a negative step into the unit steps below.
    const double sign = step < 0.0 ? -1.0 : 1.0;
    int np = ticksPerLabel;
    bool decades = false;
    // For whole-decade log steps the step must be a whole number of decades when logStepDecades is
    // 1, otherwise exactly ±1, and first must be whole. Ticks then go every decade (d = ±1), with
    // minor ticks at 2..9 times each power of ten instead of np subdivisions.
    if (log == 1 && np > 1) {
        const double n = ax.logStepDecades == 1 ? qqnint(step) : 1.0;
        if ((std::fabs(step - n) < 0.0001 || std::fabs(step + n) < 0.0001) &&
            std::fabs(qqnint(first) - first) < 0.0001) {
            decades = true;
            np = 1;
        }
    }
    const bool dates = ax.valueKind[k] == 3;
    // Dates without a major class are not subdivided. Minor class 1 gives a tick per unit, d = ±1.
    if (dates && ax.dateMajorClass[k] == 0) np = 1;
    if (np < 1) return;
    double d = decades ? sign : step / np;
    if (dates && ax.dateMinorClass[k] == 1) {
        d = sign;
        np = 1;
    }
    double px, py;
    auto tick_at = [&](double v, int len) {
        axis_point(state, axis, v, log, a, b, px, py);
        tick(state, px, py, len, sigma, cO, sO);
    };

    if (dates && ax.dateMajorClass[k] != 0) {
        const int cls = ax.dateMajorClass[k];
        double period;
        const int count = qqdatcnt(state, first, maximum, cls);
        // Major date ticks come from the calendar: count + 1 ticks, i from 0 to count inclusive.
        for (int i = 0; i <= count; ++i) tick_at(qqdattic(state, first, maximum, i, cls, period), majorLength);
        const int mc = ax.dateMinorClass[k];
        if (mc == 0) return;
        if (mc == 1) {
            if (too_many(state, minimum, maximum, first, d)) return;
            const int i0 = trunc_count((first - minimum) / d + 0.0001);
            const int i1 = trunc_count((maximum - first) / d + 0.0001);
            for (int i = -i0; i <= i1; ++i) tick_at(first + i * d, minorLength);
        } else {
            // Calendar minor ticks of class mc-1 are counted from first toward minimum for
            // negative i and toward maximum for positive i.
            const int i0 = qqdatcnt(state, first, minimum, mc - 1);
            const int i1 = qqdatcnt(state, first, maximum, mc - 1);
            for (int i = -i0; i <= i1; ++i) {
                const double t = i < 0 ? qqdattic(state, first, minimum, -i, mc - 1, period)
                                       : qqdattic(state, first, maximum, i, mc - 1, period);
                tick_at(t, minorLength);
            }
        }
        return;
    }

    if (too_many(state, minimum, maximum, first, d)) return;
    // The 0.0001 keeps an end that lies on a tick despite rounding. Example: first 0, minimum 0,
    // maximum 10, step 5, np 5 give d=1 and i from 0 to 10; i % 5 == 0 marks major ticks at 0, 5
    // and 10.
    const int i0 = trunc_count((first - minimum) / d + 0.0001);
    const int i1 = trunc_count((maximum - first) / d + 0.0001);
    for (int i = -i0; i <= i1; ++i) {
        tick_at(first + i * d, i % np == 0 ? majorLength : minorLength);
    }
    if (!decades) return;
    // One extra decade at each end reaches minor ticks in the partial decades beyond the outer
    // ticks. Example: minimum -0.5, first 0, d 1: j starts at -1, so log10(0.5) = -0.301 is drawn
    // while log10(0.2) = -0.699 falls below lo.
    const int j0 = trunc_count((first - minimum) / d + 0.0001 + 1);
    const int j1 = trunc_count((maximum - first) / d + 0.0001 + 1);
    const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    for (int j = -j0; j <= j1; ++j) {
        for (int m = 2; m <= 9; ++m) {
            const double z = std::log10(m * std::pow(10.0, first + j * d));
            if (z >= lo && z <= hi) tick_at(z, minorLength);
        }
    }
}

int qqlab3d(LibraryState& state, double minimum, double maximum, double first, double step,
            int side, int log, double a, double b, double ownAngle, double otherAngle, int axis) {
    LibraryState::AxisSystem& ax = state.axis;
    const int k = axis - 1;
    const int projected = ax.d3.projectedAxes;
    const bool power = is_power_labels(state, k, log);
    const bool dateLabels = is_date_labels(state, k);
    const int h = state.charHeight;
    const double raise = state.indexShift + state.indexSize;

    LabelTextKept keptText;
    qqlabtxon(state, axis, log, keptText);
    int w10 = 0;
    if (power) {
        int th, td;
        qqtxtext(state, "10", th, td, w10);
    }

    double D = ax.labelDistance[k];
    if (ax.ticksPerLabel[k] != 0) {
        // The label distance grows by the major tick length when tickPosition is 0, and by half of
        // it when tickPosition is 2.
        if (ax.tickPosition[k] == 0) D += ax.majorTickLength;
        else if (ax.tickPosition[k] == 2) D += ax.majorTickLength / 2;
    }

    int n;
    if (dateLabels) {
        n = qqdatcnt(state, first, maximum, ax.dateMajorClass[k]);
    } else {
        // Counting starts at first, so first is also the lower end for the test. When there are
        // too many labels, the text state is restored and the extent is 0.
        if (too_many(state, first, maximum, first, step)) {
            qqlabtxof(state, keptText);
            return 0;
        }
        n = trunc_count((maximum - first) / step + 0.0001);
    }
    // labelPosition 1 puts labels between ticks: one label fewer, each moved half a step further
    // on below.
    if (ax.labelPosition[k] == 1) --n;
    int from, to, inc;
    qqlabsel(n, ax.labelSelection[k], from, to, inc);
    if (ax.autoDigits[k] == 1 && ax.autoScale[k] == 0 && !dateLabels) {
        ax.labelDigits[k] = std::max(qqdigits(step), qqdigits(first));
    }

    int extent;
    // The z axis and the layouts with horizontal labels need the widest label as extent. The
    // others need its height, raised for power labels and types 2 and 16. Example: raise 1.5 and h
    // 30 add 15 to D and set extent to 45.
    if ((side == 0 && projected == 1) || axis == 3 || (side == 1 && projected != 2)) {
        extent = qqlabwid(state, maximum, first, step, axis);
    } else {
        extent = h;
        if (power || ax.labelType[k] == 2 || ax.labelType[k] == 16) {
            D += static_cast<int>((raise - 1.0) * h);
            extent = static_cast<int>(raise * h + 0.5);
        }
    }

    const double cA = std::cos(ownAngle), sA = std::sin(ownAngle);
    const double cO = std::cos(otherAngle), sO = std::sin(otherAngle);
    const int ownDegrees = degrees(state, ownAngle);
    const int otherDegrees = degrees(state, otherAngle);
    const int type = ax.labelType[k];
    char text[81];
    for (int i = from; i <= to; i += inc) {
        double period = step;
        double v = dateLabels ? qqdattic(state, first, maximum, i, ax.dateMajorClass[k], period)
                              : first + i * step;
        // Near-zero values of these types become exactly 0, so rounding residue prints as zero.
        if ((type == 2 || type == 13 || type == 16) && std::fabs(v) < 1e-7 &&
            std::fabs(step / 2.0) > std::fabs(v)) {
            v = 0.0;
        }
        // With crossed axes, the label at zero is left out.
        if (ax.crossedAxes == 1 && std::fabs(v) < state.epsilon) {
            if (inc == 0) break;
            continue;
        }
        // Type 12 with a negative userLabelCount takes the user labels in reverse order.
        const int index = type == 12 && ax.userLabelCount[k] < 0 ? n - i : i;
        qqlabtxt(state, v, index, log, axis, text, 81);
        if (ax.labelPosition[k] == 1) v += step / 2.0;
        double px, py;
        axis_point(state, axis, v, log, a, b, px, py);
        int th, td, w;
        qqtxtext(state, text, th, td, w);
        double x, y;
        int theta = 0;
        // The z axis right-aligns each label and centres it vertically. projected 1 keeps text
        // level, right-aligned on side 0 and left-aligned on side 1. Otherwise text turns by the
        // own angle and is centred along the axis, except projected 3 on side 1, which turns by
        // the other angle.
        if (axis == 3) {
            x = px + cO * D - w;
            y = py - sO * D - h / 2.0;
        } else if (projected == 1) {
            if (side == 0) {
                x = px - cO * D - w;
                y = py + sO * D;
            } else {
                x = px + cO * D;
                y = py - sO * D - h / 2.0;
            }
        } else if (side == 0) {
            // Power labels with powerLabelCentring 0 centre on the width of the base "10" instead
            // of the whole label.
            const int wc = power && ax.powerLabelCentring[k] == 0 ? w10 : w;
            theta = ownDegrees;
            x = px - cO * D - cA * wc / 2.0;
            y = py + sO * D + sA * wc / 2.0;
        } else if (projected == 3) {
            theta = otherDegrees;
            x = px + cO * D + cA * h / 2.0;
            y = py - sO * D - sA * h / 2.0;
        } else {
            theta = ownDegrees;
            x = px + cO * D - cA * w / 2.0;
            y = py - sO * D + sA * w / 2.0;
        }
        qqaxtext(state, text, to_plot(x), to_plot(y), theta, h);
        // Selection code 4 with a single label steps by 0: that label once.
        if (inc == 0) break;
    }
    qqlabtxof(state, keptText);
    return extent;
}

void qqname3d(LibraryState& state, const char* name, double minimum, double maximum, int side,
              int log, int extent, double a, double b, double ownAngle, double otherAngle,
              int axis) {
    const LibraryState::AxisSystem& ax = state.axis;
    const int k = axis - 1;
    const int h = state.charHeight;
    double N = ax.nameDistance[k];
    if (ax.ticksPerLabel[k] != 0) {
        if (ax.tickPosition[k] == 0) N += ax.majorTickLength;
        else if (ax.tickPosition[k] == 2) N += ax.majorTickLength / 2;
    }
    if (ax.labelType[k] != 0) N += ax.labelDistance[k];

    int t, descent, w;
    // The name is measured at its own height, then the character height is set back.
    qqsethgt(state, ax.nameHeight);
    qqtxtext(state, name, t, descent, w);
    qqsethgt(state, h);

    double R;
    if (axis == 3) {
        R = N;
    } else if (ax.d3.projectedAxes == 1) {
        const double q = is_power_labels(state, k, log) ? (state.indexShift + state.indexSize) * h : h;
        // The label extent is weighted by |sin(ownAngle)|, so a level axis adds none of it.
        R = N + t - ax.nameHeight + q + std::fabs(std::sin(ownAngle)) * extent;
    } else {
        R = extent + N + t - ax.nameHeight;
    }
    if (side == 1) R = -R;

    double px, py;
    // The centre is taken in scaling values: a logarithmic axis from 0 to 2 puts the name at 10^1,
    // user value 10.
    axis_point(state, axis, (minimum + maximum) / 2.0, log, a, b, px, py);
    const double cA = std::cos(ownAngle), sA = std::sin(ownAngle);
    const double cO = std::cos(otherAngle), sO = std::sin(otherAngle);
    int x = to_plot(px - cO * R - cA * w / 2.0);
    const int y = to_plot(py + sO * R + sA * w / 2.0);
    // For the z axis, R holds only the distance; the label extent and t are taken off x instead.
    if (axis == 3) x -= extent + t;
    qqaxtext(state, name, x, y, degrees(state, ownAngle), ax.nameHeight);
}

}  // namespace plotlib
