/*
 * Draws the axes of 2-D map plots. grafmp checks the scaling, enters level 2, scales the map
 * through qqmapscl, may refit the X axis to the projected map width, and then draws up to four
 * axes. Each axis goes through map_axis and qqmapaxs, which draw the line, the ticks (qqmaptic),
 * the labels (qqmaplab) and the name. For projection code 0 tick and label positions are linear;
 * otherwise qqmapxat and qqmapyat find where a meridian or parallel meets the axis. With
 * outlineFrame set, the rectangular axes are suppressed and the projected outline (qqmapfrm) and
 * latitude labels are drawn instead. axisCountWarned limits the count warning to one per grafmp;
 * mixMode, texMode, the flipped distances and yFlipOff are changed temporarily and restored.
 */
#include "plotlib/axes/map_axes.h"

#include <cmath>
#include <cstdlib>

#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_labels.h"
#include "plotlib/axes/axis_scaling.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/arcs.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Size of the label text buffer, terminator included, handed to qqlabtxt.
constexpr int kLabelSize = 81;

// Projection codes come in ranges: 0..9 cylindrical, 10..19 world outline, 30..39 azimuthal.
inline bool cylindrical(int code) { return code >= 0 && code <= 9; }
inline bool world(int code) { return code >= 10 && code <= 19; }
inline bool azimuthal(int code) { return code >= 30 && code <= 39; }

// Plot positions come from user values and may lie far off the page; they
// are cut toward zero within a range no page reaches instead of overflowing.
inline int trunc_int(double v) {
    // NaN fails this test too and becomes -1000000000.
    if (!(v > -1.0e9)) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int>(v);
}

// Index range -lo .. hi of ticks (or 0 .. hi of labels) when it is finite
// and holds no more entries than the axis has plot units. Outside these
// bounds an axis gets no ticks and labels (the caller warns).
bool bounded_range(double lo, double hi, int length) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    if (std::fabs(lo) > 1.0e15 || std::fabs(hi) > 1.0e15) return false;
    // Ticks -5..10 make 16 entries: for an axis of 100 units 16 <= 100 passes. An axis length
    // below 1 counts as 1.
    return lo + hi + 1.0 <= static_cast<double>(length < 1 ? 1 : length);
}

// Warning 2 for an axis whose ticks or labels are refused, once per axis
// system.
void count_warning(LibraryState& state) {
    // The flag is cleared only in grafmp.
    if (state.axisCountWarned != 0) return;
    state.axisCountWarned = 1;
    qqwarn(state, 2);
}

// Tick index bounds of qqmaptic: the ticks run from -i0 to i1.
void tick_bounds(double a, double b, double or_, double step, int t, double& i0, double& i1) {
    // u is the spacing of minor ticks. For a 0, b 100, origin 20, step 10 and t 2: u is 5, i0 is 4
    // and i1 is 16, so ticks run from index -4 to 16 and cover 0..100. The 0.0001 keeps a quotient
    // such as 3.9999999 from truncating to 3.
    const double u = step / t;
    i0 = std::trunc((or_ - a) / u + 0.0001);
    i1 = std::trunc((b - or_) / u + 0.0001);
}

// Label count n of qqmaplab (indexes 0..n).
double label_count(const LibraryState& state, double b, double or_, double step, int axis) {
    // With b 100, origin 20 and step 10 the count is 8, giving labels 0..8 for values 20..100.
    // With labels placed between ticks (labelPosition 1) there is one fewer.
    double n = std::trunc((b - or_) / step + 0.0001);
    if (state.axis.labelPosition[axis - 1] == 1) n -= 1.0;
    return n;
}

// Whether the labels of an axis stay within its length.
bool labels_bounded(const LibraryState& state, double b, double or_, double step, int length,
                    int axis) {
    const double n = label_count(state, b, or_, step, axis);
    // A NaN count fails the isfinite test, so the axis gets no labels.
    return std::isfinite(n) && n <= length;
}

// Text width in plot units with the current font and height.
int text_width(LibraryState& state, const char* text) {
    int h = 0, descent = 0, w = 0;
    // qqtxtext also reports height and descent; only the width is used.
    qqtxtext(state, text, h, descent, w);
    return w;
}

void set_part_colour(LibraryState& state, ColourValue colour) {
    // Colour -1 means the part has no colour of its own: the current colour is left alone, and
    // restore_colour does not touch it either.
    if (colour != -1) qqsetclr(state, colour);
}

void restore_colour(LibraryState& state, ColourValue colour, ColourValue kept) {
    if (colour != -1) qqsetclr(state, kept);
}

// The body of xaxmap and yaxmap (axis 1 or 2) once the entry check passed:
// `pos` is the page row of an X axis, the page column of a Y axis.
void map_axis(LibraryState& state, double a, double b, double or_, double step, const char* name,
              int flip, int pos, int axis) {
    LibraryState::AxisSystem& s = state.axis;
    if (axis == 1) {
        // The check gets the other axis's current range together with this axis's range; a
        // non-zero result draws nothing.
        if (qqmapchk(state, a, b, s.yBegin, s.yEnd) != 0) return;
        // An X axis row passes through qqyflip first; a Y axis column is used as given.
        const int y = qqyflip(state, pos);
        if (qqaxschk(state, a, b, or_, step, s.axisLength[0], 1 - state.originX,
                     1 - state.originY) != 0)
            return;
        qqmapaxs(state, a, b, or_, step, s.axisLength[0], name, flip, s.axisOriginX, y, 1);
    } else {
        if (qqmapchk(state, s.xBegin, s.xEnd, a, b) != 0) return;
        if (qqaxschk(state, a, b, or_, step, s.axisLength[1], 1 - state.originX,
                     1 - state.originY) != 0)
            return;
        qqmapaxs(state, a, b, or_, step, s.axisLength[1], name, flip, pos, s.axisOriginY, 2);
    }
}

bool all_finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Latitude labels along a world or hemisphere outline. kind 0 world (the
// outline's edge meridians xa and xe), 1 azimuthal (where each parallel
// leaves the visible hemisphere).
void latitude_labels(LibraryState& state, double xa, double xe, double ye, double yor,
                     double ystep, int kind) {
    LibraryState::AxisSystem& s = state.axis;
    // Same count as label_count, but without the labelPosition adjustment.
    const double n = std::trunc((ye - yor) / ystep + 0.0001);
    if (!std::isfinite(n) || n > s.axisLength[1]) {
        count_warning(state);
        return;
    }
    // A hugely negative count would not fit the int handed to qqlabsel, so nothing is drawn.
    if (n < -1.0e9) return;
    const int keptMix = state.mixMode, keptTex = state.texMode;
    // Labels of valueKind 2 or labelType 2 are drawn with mixMode 1 and texMode 0. The previous
    // modes are restored after the loop.
    if (s.valueKind[1] == 2 || s.labelType[1] == 2) {
        state.mixMode = 1;
        state.texMode = 0;
    }
    int first = 0, last = 0, inc = 1;
    qqlabsel(static_cast<int>(n), s.labelSelection[1], first, last, inc);
    const int code = s.projectionCode;
    const int h = state.charHeight;
    char text[kLabelSize];
    for (int side = 0; side < 2; ++side) {
        // Side 0 puts labels left of the outline and side 1 right of it. latitudeLabels 1 keeps
        // only the left side, 2 only the right side, and other non-zero values both.
        if (side == 0 && s.latitudeLabels == 2) continue;
        if (side == 1 && s.latitudeLabels == 1) continue;
        for (int i = first; i <= last; i += inc) {
            const double v = i * ystep + yor;
            double lon;
            if (kind == 0) {
                lon = side == 0 ? xa : xe;
            } else {
                int k = -1;
                // A pole on a map centred at longitude and latitude 0 gets offset 0, so its label
                // sits at the centre meridian.
                if (std::fabs(std::fabs(v) - 90.0) <= 0.1 && std::fabs(s.centreLongitude) <= 0.1 &&
                    std::fabs(s.centreLatitude) <= 0.1) {
                    k = 0;
                } else {
                    // Walks outward from the centre meridian one degree at a time until the
                    // projected second coordinate exceeds angularRadius. That step becomes the
                    // offset k; if the centre itself is already beyond, k is -1.
                    for (int c = 0; c <= 360; ++c) {
                        double px = side == 0 ? s.centreLongitude - c : s.centreLongitude + c;
                        double py = v;
                        qqprjazi(state, px, py);
                        if (py > s.angularRadius) {
                            k = c == 0 ? -1 : c;
                            break;
                        }
                    }
                }
                // A parallel that stays inside for the whole 360 degrees, or starts outside, gets
                // no label.
                if (k < 0) {
                    if (inc <= 0) break;
                    continue;
                }
                lon = side == 0 ? s.centreLongitude - k : s.centreLongitude + k;
            }
            qqlabtxt(state, v, i, 0, 2, text, kLabelSize);
            double px = 0.0, py = 0.0;
            qqtrf2d(state, lon, v, px, py);
            const int w = text_width(state, text);
            int dx, dy;
            // Here the labels move outward with latitude. With h 30, latitude 90 gives dx 30 and
            // dy -30, and latitude -45 gives dx 15 and dy 15. On other world outlines only
            // latitudes beyond ±30 shift, by half a character height.
            if (kind == 1 || code == 11 || code == 12) {
                dx = std::abs(trunc_int(v * h / 90.0));
                dy = trunc_int(-v * h / 90.0);
            } else {
                dx = 0;
                dy = v >= 30.0 ? -(h / 2) : (v <= -30.0 ? h / 2 : 0);
            }
            int x;
            if (side == 0)
                x = trunc_int(px - w - s.majorTickLength - s.labelDistance[1]) + dx;
            else
                x = trunc_int(px + s.majorTickLength + s.labelDistance[1]) - dx;
            const int y = trunc_int(py - h / 2) + dy;
            qqaxtext(state, text, x, y, 0, h);
            if (inc <= 0) break;
        }
    }
    state.mixMode = keptMix;
    state.texMode = keptTex;
}

}  // namespace

void qqmaptic(LibraryState& state, double a, double b, double or_, double step, int length,
              int minor, int major, int ticksPerLabel, int x, int y, int tickPosition, int axis) {
    const int t = ticksPerLabel;
    // Zero ticks per label means no ticks at all.
    if (t == 0) return;
    double lo = 0.0, hi = 0.0;
    tick_bounds(a, b, or_, step, t, lo, hi);
    if (!bounded_range(lo, hi, length)) {
        count_warning(state);
        return;
    }
    const LibraryState::AxisSystem& s = state.axis;
    const double u = step / t;
    // f is plot units per user unit: an axis of 1001 units over 0..100 gives 10.
    const double f = (length - 1) / (b - a);
    const int base = axis == 1 ? y : x;
    int majorBase = base, minorBase = base;
    // Position 2 centres the ticks on the axis line; other positions start them at the line, in
    // the direction set by qqticdir.
    if (tickPosition == 2) {
        majorBase = base - major / 2;
        minorBase = base - minor / 2;
    }
    // The index runs in long long, so bounds up to the page size cannot overflow the loop.
    const long long i0 = static_cast<long long>(lo), i1 = static_cast<long long>(hi);
    for (long long i = -i0; i <= i1; ++i) {
        const double di = static_cast<double>(i);
        int p;
        if (s.projectionCode == 0) {
            // Linear case. X grows to the right and Y goes up the page by decreasing. With origin
            // 20, a 0, f 10, u 5 and x 100, index 0 gives trunc(300.5) = 300.
            p = axis == 1 ? trunc_int(di * f * u + (or_ - a) * f + x + 0.5)
                          : trunc_int((y + 0.5) - (or_ - a) * f - di * f * u);
        } else if (axis == 1) {
            // A tick whose meridian does not meet the axis is skipped, not drawn at a guessed
            // place.
            if (qqmapxat(state, or_ + di * u, y, p) == 0) continue;
        } else {
            if (qqmapyat(state, or_ + di * u, x, p) == 0) continue;
        }
        // Every t-th tick, counted from the origin value (index 0) in both directions, is a major
        // tick.
        const bool isMajor = i % t == 0;
        const int start = isMajor ? majorBase : minorBase;
        const int len = isMajor ? major : minor;
        if (axis == 1) qqlinei(state, p, start, p, start + len);
        else qqlinei(state, start, p, start + len, p);
    }
}

int qqmaplab(LibraryState& state, double a, double b, double or_, double step, int length,
             int flip, int x, int y, int axis) {
    LibraryState::AxisSystem& s = state.axis;
    const int k = axis - 1;
    // labelType 0 draws no labels and reports an extent of 0.
    if (s.labelType[k] == 0) return 0;
    const double count = label_count(state, b, or_, step, axis);
    if (!std::isfinite(count) || count > length) {
        count_warning(state);
        return 0;
    }
    if (count < -1.0e9) return 0;
    const int keptMix = state.mixMode, keptTex = state.texMode;
    int j = s.labelJustification[k];
    // User labels (type 12) default to justification 1, or 2 when userLabelJustify is 1.
    if (s.labelType[k] == 12) {
        if (j == 0) j = 1;
        if (s.userLabelJustify == 1) j = 2;
    }
    if (s.valueKind[k] == 2 || s.labelType[k] == 2) {
        state.mixMode = 1;
        state.texMode = 0;
    }
    // Base line across the axis.
    int e = (axis == 1 ? y : x) + s.labelDistance[k];
    // Outward ticks (position 0) push the labels out by a full major tick, centred ticks (position
    // 2) by half of one.
    if (s.ticksPerLabel[k] != 0) {
        if (s.tickPosition[k] == 0) e += s.majorTickLength;
        else if (s.tickPosition[k] == 2) e += s.majorTickLength / 2;
    }
    int first = 0, last = 0, inc = 1;
    qqlabsel(static_cast<int>(count), s.labelSelection[k], first, last, inc);
    // With automatic digits and no automatic scaling, the digit count is the larger of those
    // needed for the origin and the step.
    if (s.autoDigits[k] == 1 && s.autoScale[k] == 0) {
        const int d1 = qqdigits(or_), d2 = qqdigits(step);
        s.labelDigits[k] = d1 > d2 ? d1 : d2;
    }
    const int h = state.charHeight;
    int angle = 0, extent = 0, row = 0, column = 0;
    // extent is the room the labels take across the axis. It is returned and handed to qqaxname so
    // that the name clears the labels: h for horizontal X labels, the widest label from qqlabwid
    // for rotated ones.
    if (axis == 1) {
        if (s.labelOrientation[0] == 0) {
            extent = h;
            row = flip == 1 ? e - h : e;
        } else {
            angle = 90;
            extent = qqlabwid(state, b, or_, step, 1);
        }
    } else if (s.labelOrientation[1] == 0) {
        extent = qqlabwid(state, b, or_, step, 2);
    } else {
        // Rotated Y labels read upward (90) when the axis is flipped or yTextUpward is 1, and
        // downward (270) otherwise.
        extent = h;
        angle = 90;
        column = e - h;
        if (flip == 0) {
            if (s.yTextUpward == 1) {
                column = e;
            } else {
                angle = 270;
                column = e + h;
            }
        }
    }
    const double f = (length - 1) / (b - a);
    char text[kLabelSize];
    for (int i = first; i <= last; i += inc) {
        double v = i * step + or_;
        qqlabtxt(state, v, i, 0, axis, text, kLabelSize);
        // The text comes from the tick value, but the label moves half a step when it belongs
        // between ticks.
        if (s.labelPosition[k] == 1) v += step / 2.0;
        int p = 0;
        if (s.projectionCode == 0) {
            p = axis == 1 ? trunc_int((v - a) * f + x + 0.5) : trunc_int(y + 0.5 - (v - a) * f);
        } else if (axis == 1) {
            if (qqmapxat(state, v, y, p) == 0) {
                if (inc <= 0) break;
                continue;
            }
        } else if (qqmapyat(state, v, x, p) == 0) {
            if (inc <= 0) break;
            continue;
        }
        const int w = text_width(state, text);
        int tx, ty, along;
        if (axis == 1) {
            if (angle == 0) {
                tx = p - w / 2;
                ty = row;
                along = w;
            } else {
                tx = p - h / 2;
                // Justification 1..4 decides whether rotated X labels align with the near or the
                // far edge of the label band, depending on flip.
                if (flip == 0) ty = (j == 1 || j == 3) ? e + extent : e + w;
                else ty = (j == 1 || j == 4) ? e : e - extent + w;
                along = h;
            }
            // labelPosition 2 pushes a label that overhangs an axis end back within the axis.
            if (s.labelPosition[k] == 2) {
                if (tx < x) tx = x;
                else if (tx + along > x + length) tx = x + length - along;
            }
        } else {
            if (angle == 0) {
                ty = p - h / 2;
                if (flip == 0) tx = (j == 1 || j == 4) ? e : e + extent - w;
                else tx = (j == 1 || j == 3) ? e - extent : e - w;
                along = h;
                if (s.labelPosition[k] == 2) {
                    if (ty + along > y) ty = y - along;
                    else if (ty < y - length) ty = y - length;
                }
            } else {
                tx = column;
                // Rotated labels centred on their position along the axis.
                if (s.projectionCode == 0)
                    ty = trunc_int(y - 0.5 - (v - a) * f + w / 2);
                else
                    ty = p + w / 2;
                // A label turned to 270 runs down the page, so its anchor moves up by the text
                // width to keep it centred.
                if (angle == 270) ty -= w;
                along = w;
                if (s.labelPosition[k] == 2) {
                    if (angle == 90) {
                        if (ty > y) ty = y;
                        else if (ty - along < y - length) ty = y - length + along;
                    } else if (ty + along > y) {
                        ty = y - along;
                    } else if (ty < y - length) {
                        ty = y - length;
                    }
                }
            }
        }
        qqaxtext(state, text, tx, ty, angle, h);
        // A selection that gives no step draws its one label once.
        if (inc <= 0) break;
    }
    state.mixMode = keptMix;
    state.texMode = keptTex;
    // The label band width; qqmapaxs hands it to qqaxname.
    return extent;
}

void qqmapaxs(LibraryState& state, double a, double b, double or_, double step, int length,
              const char* name, int flip, int x, int y, int axis) {
    LibraryState::AxisSystem& s = state.axis;
    const int k = axis - 1;
    const ColourValue kept = state.currentColour;
    const int keptLabelDistance = s.labelDistance[k];
    const int keptNameDistance = s.nameDistance[k];
    // A flipped axis places labels and name on the other side by negating their distances. They
    // are restored at the end, and no path returns before that.
    if (flip == 1) {
        s.labelDistance[k] = -s.labelDistance[k];
        s.nameDistance[k] = -s.nameDistance[k];
    }
    qqticdir(state, flip, s.tickPosition[k]);
    if (s.axisLineOn[k] != 0 && s.outlineFrame == 0) {
        // partColours[k] holds the colours of the line, ticks, labels and name, in that order.
        set_part_colour(state, s.partColours[k][0]);
        if (axis == 1) qqlinei(state, x, y, x + length - 1, y);
        else qqlinei(state, x, y, x, y - length + 1);
        restore_colour(state, s.partColours[k][0], kept);
    }
    // An axis that would get more ticks or labels than it has plot units
    // keeps its line and name but gets neither, with one warning.
    bool bounded = true;
    if (s.ticksPerLabel[k] != 0) {
        double lo = 0.0, hi = 0.0;
        tick_bounds(a, b, or_, step, s.ticksPerLabel[k], lo, hi);
        bounded = bounded_range(lo, hi, length);
    }
    // Labels are checked only when the ticks passed, so one oversized axis warns once and gets
    // neither.
    if (bounded && s.labelType[k] != 0) bounded = labels_bounded(state, b, or_, step, length, axis);
    int extent = 0;
    if (bounded) {
        set_part_colour(state, s.partColours[k][1]);
        qqmaptic(state, a, b, or_, step, length, s.minorTickLength, s.majorTickLength,
                 s.ticksPerLabel[k], x, y, s.tickPosition[k], axis);
        restore_colour(state, s.partColours[k][1], kept);
        set_part_colour(state, s.partColours[k][2]);
        extent = qqmaplab(state, a, b, or_, step, length, flip, x, y, axis);
        restore_colour(state, s.partColours[k][2], kept);
    } else {
        count_warning(state);
    }
    set_part_colour(state, s.partColours[k][3]);
    qqaxname(state, name, length, flip, x, y, extent, axis);
    restore_colour(state, s.partColours[k][3], kept);
    // Resets the tick direction set at the start for this axis.
    qqticdir(state, 0, 0);
    s.labelDistance[k] = keptLabelDistance;
    s.nameDistance[k] = keptNameDistance;
}

int qqmapxat(LibraryState& state, double longitude, int y, int& x) {
    const LibraryState::AxisSystem& s = state.axis;
    double px = 0.0, py = 0.0;
    // On cylindrical maps a meridian is straight, so one projected point at yBegin decides the
    // position. It must fall within axisOriginX..axisEndX.
    if (cylindrical(s.projectionCode)) {
        qqtrf2d(state, longitude, s.yBegin, px, py);
        if (!std::isfinite(px)) return 0;
        const int xi = qqnint(px);
        if (xi < s.axisOriginX || xi > s.axisEndX) return 0;
        x = xi;
        return 1;
    }
    // Along the meridian from the south pole upward to the first crossing of
    // row y inside the X axis.
    double x0 = 0.0, y0 = 0.0;
    qqtrf2d(state, longitude, -90.0, x0, y0);
    for (int lat = -89; lat <= 90; ++lat) {
        qqtrf2d(state, longitude, lat, px, py);
        // A segment counts only if row y lies between its ends, with the previous point at or
        // below the row on the page and the next at or above it. Non-finite points are passed
        // over.
        if (py > y || y0 < y || !std::isfinite(px) || !std::isfinite(x0)) {
            x0 = px;
            y0 = py;
            continue;
        }
        // qqxaty interpolates the column where the segment meets row y; a crossing outside the X
        // axis does not end the search.
        const double xs = qqxaty(x0, y0, px, py, y);
        if (xs >= s.axisOriginX && xs <= s.axisEndX) {
            x = qqnint(xs);
            return 1;
        }
        x0 = px;
        y0 = py;
    }
    return 0;
}

int qqmapyat(LibraryState& state, double latitude, int x, int& y) {
    const LibraryState::AxisSystem& s = state.axis;
    double px = 0.0, py = 0.0;
    if (cylindrical(s.projectionCode)) {
        qqtrf2d(state, s.xBegin, latitude, px, py);
        if (!std::isfinite(py)) return 0;
        const int yi = qqnint(py);
        // Page rows grow downward, so axisTopY is the lower bound and axisOriginY the upper one.
        if (yi < s.axisTopY || yi > s.axisOriginY) return 0;
        y = yi;
        return 1;
    }
    // Along the parallel from longitude -180 eastward to the first segment
    // that spans column x inside the Y axis.
    double x0 = 0.0, y0 = 0.0;
    qqtrf2d(state, -180.0, latitude, x0, y0);
    for (int lon = -179; lon <= 180; ++lon) {
        qqtrf2d(state, lon, latitude, px, py);
        const double lo = std::fmin(x0, px), hi = std::fmax(x0, px);
        // The segment must span column x, in either direction, and both ends must be finite.
        if (lo <= x && x <= hi && std::isfinite(py) && std::isfinite(y0)) {
            const double ys = qqyatx(x0, y0, px, py, x);
            if (ys >= s.axisTopY && ys <= s.axisOriginY) {
                y = qqnint(ys);
                return 1;
            }
        }
        x0 = px;
        y0 = py;
    }
    return 0;
}

void qqmapfrm(LibraryState& state) {
    LibraryState::AxisSystem& s = state.axis;
    const int t = std::abs(s.frameThickness);
    if (t == 0) return;
    const int code = s.projectionCode;
    // Only azimuthal and world outlines have a frame drawn here.
    if (!azimuthal(code) && !world(code)) return;
    // Circle and outline as lines: the fill switch is off while they are drawn.
    const int keptPattern = state.patternType;
    state.patternType = 0;
    if (azimuthal(code)) {
        const int cx = qqnint(s.plotOriginX), cy = qqnint(s.plotOriginY);
        // The circle's radius is half the shorter axis. A negative thickness draws rings inward, a
        // positive one outward.
        const int q = s.axisLength[0] < s.axisLength[1] ? s.axisLength[0] : s.axisLength[1];
        const int r = q / 2;
        for (int i = 0; i < t; ++i) {
            const int ri = s.frameThickness < 0 ? r - i : r + i;
            qqarcpts(state, cx, cy, ri, ri, 0.0, 360.0, 0.0, 0, 0);
        }
    } else {
        // One sample per degree of latitude: yBegin -90 and yEnd 90 give 181. xs and ys each take
        // 2m values from one block of 4m.
        const double span = std::trunc(s.yEnd - s.yBegin + 1.5);
        const int m = span > 0.0 && span < 1.0e6 ? static_cast<int>(span) : 0;
        double* xs = m > 0 ? static_cast<double*>(std::malloc(sizeof(double) * 4 * static_cast<size_t>(m)))
                           : nullptr;
        if (xs == nullptr) {
            // Warning 53 is given only when a buffer was actually wanted; patternType is restored
            // on this early return too.
            if (m > 0) qqwarn(state, 53);
            state.patternType = keptPattern;
            return;
        }
        double* ys = xs + 2 * m;
        for (int j = 0; j < m; ++j) {
            qqtrf2d(state, s.xBegin, s.yBegin + j, xs[j], ys[j]);
            // The left edge is sampled upward and the right edge downward, so the 2m points trace
            // the outline in one direction.
            qqtrf2d(state, s.xEnd, s.yEnd - j, xs[m + j], ys[m + j]);
        }
        // Each pass parallel to the last, one plot unit further out (in for
        // a negative thickness).
        for (int i = 0; i < t; ++i) {
            // The offset steps by one unit per pass: 0, 1, 2 ... or 0, -1, -2 for a negative
            // thickness.
            state.lineOffset = s.frameThickness < 0 ? -i : i;
            qqdshrst(state);
            qqpolout(state, xs, ys, 2 * m);
            qqflush(state);
        }
        // Reset so that later lines are not drawn offset.
        state.lineOffset = 0.0;
        std::free(xs);
    }
    state.patternType = keptPattern;
}

void qqwldlat(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep) {
    (void)xor_;
    (void)xstep;
    (void)ya;
    const LibraryState::AxisSystem& s = state.axis;
    if (!world(s.projectionCode) || s.latitudeLabels == 0) return;
    latitude_labels(state, xa, xe, ye, yor, ystep, 0);
}

void qqazilat(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep) {
    (void)xa;
    (void)xe;
    (void)xor_;
    (void)xstep;
    (void)ya;
    const LibraryState::AxisSystem& s = state.axis;
    if (!azimuthal(s.projectionCode) || s.latitudeLabels == 0) return;
    latitude_labels(state, 0.0, 0.0, ye, yor, ystep, 1);
}

void grafmp(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep) {
    LibraryState* st = qqlevel(1, 1, "grafmp");
    if (st == nullptr) return;
    LibraryState& state = *st;
    LibraryState::AxisSystem& s = state.axis;
    // Too many ticks or labels are reported once per axis system.
    state.axisCountWarned = 0;
    qqaxscl(state, xa, xe, xor_, xstep, 1);
    qqaxscl(state, ya, ye, yor, ystep, 2);
    // Scaling values that are not numbers would make every factor NaN.
    const double values[8] = {xa, xe, xor_, xstep, ya, ye, yor, ystep};
    if (!all_finite(values, 8)) {
        qqwarn(state, 2);
        return;
    }
    if (qqmapchk(state, xa, xe, ya, ye) != 0) return;
    // Length 2 stands in for the axis length in these checks; the real lengths are not yet fixed.
    const int failX =
        qqaxschk(state, xa, xe, xor_, xstep, 2, 1 - state.originX, 1 - state.originY);
    const int failY =
        qqaxschk(state, ya, ye, yor, ystep, 2, 1 - state.originX, 1 - state.originY);
    if (failX != 0 || failY != 0) return;
    s.axisKind = 2;
    // yFlipOff is 1 for the rest of grafmp and restored at the end; no return lies between.
    const uint8_t keptInternal = state.yFlipOff;
    state.yFlipOff = 1;
    state.level = 2;
    qqmapscl(state, xa, xe, xor_, xstep, ya, ye, yor, ystep);
    if (s.fitMapWidth == 1 && s.projectionCode != 0 && s.outlineFrame == 0) {
        // The X axis fitted to the map's projected width, centred where the
        // axis area was.
        double x1 = 0.0, x2 = 0.0, py = 0.0;
        qqtrf2d(state, xa, ya, x1, py);
        qqtrf2d(state, xe, ya, x2, py);
        const double w = x2 - x1;
        const double length = std::trunc(w + 1.5);
        // Origin 300, length 1000 and projected width 599 give a new length of 600 and an origin
        // of 300 + 200 = 500, centring the map.
        const double origin = s.axisOriginX + std::trunc((s.axisLength[0] - (w + 1.0)) * 0.5 + 0.5);
        // A projected width below two units (or none) cannot carry an axis
        // either.
        if (!(origin >= 0.0) || !(length <= state.pageWidthDev) || length < 2.0) {
            qqwarnt(state, 168, "X-axis does not fit the page");
        } else {
            s.axisOriginX = static_cast<int>(origin);
            s.axisLength[0] = static_cast<int>(length);
        }
    }
    const int suppressed = s.axesSuppressed;
    if (s.outlineFrame == 1) s.axesSuppressed = 1;
    // Centring runs once; state 2 marks it as done.
    if (s.centring == 1 && s.d3.planeActive != 1) {
        qqcenter(state);
        s.centring = 2;
    }
    qqaxwin(state, s.axisLength[0], s.axisLength[1]);
    if (s.axesSuppressed == 0) {
        if (s.backgroundColour != -1) qqaxbgd(state);
        const int top = s.axisOriginY - s.axisLength[1] + 1;
        const int right = s.axisOriginX + s.axisLength[0] - 1;
        // qqaxside brackets each axis with 0 and 1. Sides 1 (bottom), 4 (left), 3 (top) and 2
        // (right) are drawn in that order.
        qqaxside(state, 1, 0);
        map_axis(state, xa, xe, xor_, xstep, s.axisName[0], 0, s.axisOriginY, 1);
        qqaxside(state, 1, 1);
        qqaxside(state, 4, 0);
        map_axis(state, ya, ye, yor, ystep, s.axisName[1], 1, s.axisOriginX, 2);
        qqaxside(state, 4, 1);
        if (s.secondaryAxesOff == 0) {
            qqaxside(state, 3, 0);
            // The top and right copies use the opposite flip, so their labels face outward.
            map_axis(state, xa, xe, xor_, xstep, s.axisName[0], 1, top, 1);
            qqaxside(state, 3, 1);
            qqaxside(state, 2, 0);
            map_axis(state, ya, ye, yor, ystep, s.axisName[1], 0, right, 2);
            qqaxside(state, 2, 1);
        }
        if (s.frameThickness != 0)
            qqframe(state, s.axisOriginX, top, s.axisLength[0], s.axisLength[1], s.frameThickness,
                    0.0);
    }
    if (s.outlineFrame == 1) {
        s.axesSuppressed = suppressed;
        // The outline and latitude labels appear only if the axes were not suppressed before.
        if (suppressed == 0) {
            if (s.backgroundColour != -1) qqaxbgd(state);
            qqmapfrm(state);
            qqwldlat(state, xa, xe, xor_, xstep, ya, ye, yor, ystep);
            qqazilat(state, xa, xe, xor_, xstep, ya, ye, yor, ystep);
        }
    }
    state.yFlipOff = keptInternal;
}

void xaxmap(double a, double b, double or_, double step, const char* name, int flip, int y) {
    // Allowed at levels 2 and 3. It draws one extra map axis at row y against the current scaling.
    LibraryState* state = qqlevel(2, 3, "xaxmap");
    if (state == nullptr) return;
    map_axis(*state, a, b, or_, step, name, flip, y, 1);
}

void yaxmap(double a, double b, double or_, double step, const char* name, int flip, int x) {
    LibraryState* state = qqlevel(2, 3, "yaxmap");
    if (state == nullptr) return;
    map_axis(*state, a, b, or_, step, name, flip, x, 2);
}

}  // namespace plotlib
