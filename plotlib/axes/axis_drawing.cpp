// Drawing of one axis: line, ticks, labels and name.
#include "plotlib/axes/axis_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plotlib/axes/axis_labels.h"
#include "plotlib/axes/calendar.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

// Flips between 0 and 1 on each qqtline call and is shared by every axis, so the direction of the
// next tick depends on how many ticks were drawn before.
int tickLineDirection = 0;

namespace {

// One sink for the whole program: qqaxtsnk replaces it, and every axis text reaches it before
// qqmessah draws the text.
AxisTextSink textSink = nullptr;
void* textSinkContext = nullptr;

// A plot position as an int, saturated at the ends of the int range (NaN 0).
int to_int(double v) {
    // The first test catches +infinity and the second -infinity; NaN fails both comparisons and is
    // caught by v != v.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    if (v != v) return 0;
    return static_cast<int>(v);
}

// A position worked out in 64 bits as an int, saturated likewise.
int sat(long long v) {
    // The lower bound is -2147483647, as in to_int, so negating a result never overflows.
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return static_cast<int>(v);
}

// The label texts are at most 80 characters.
constexpr int kLabelSize = 81;

// An axis with more ticks or labels than plot units gets none of them: the
// loops would run for ever and their counts overflow. Warning 2 once per axis
// system. True when `count` is too many (or not a number).
bool too_many(LibraryState& state, double count, double length) {
    // The once-only warning flag is reset by qqaxddefs.
    if (count <= length) return false;
    if (state.axisCountWarned == 0) {
        state.axisCountWarned = 1;
        qqwarn(state, 2);
    }
    return true;
}

// Width of a text in plot units with the current font and height.
int text_width(LibraryState& state, const char* text) {
    int h = 0, d = 0, w = 0;
    qqtxtext(state, text, h, d, w);
    return w;
}

// Copies exactly the text settings that qqlabtxon and qqlabwid change, so qqlabtxof can put all of
// them back.
void keep_text(const LibraryState& s, LabelTextKept& kept) {
    kept.mixMode = s.mixMode;
    kept.texMode = s.texMode;
    kept.ctrlSeqOn = s.ctrlSeqOn;
    std::memcpy(kept.seqKind, s.seqKind, sizeof kept.seqKind);
    std::memcpy(kept.seqStart, s.seqStart, sizeof kept.seqStart);
    std::memcpy(kept.seqEnd, s.seqEnd, sizeof kept.seqEnd);
    kept.eushftOn = s.eushftOn;
    std::memcpy(kept.eushftChars, s.eushftChars, sizeof kept.eushftChars);
}

// Draws `part` in colour c (-1: the current colour), then sets the kept
// current colour again.
template <typename Part>
void in_colour(LibraryState& state, ColourValue c, ColourValue kept, Part part) {
    if (c != -1) qqsetclr(state, c);
    part();
    if (c != -1) qqsetclr(state, kept);
}

// Iterates the label indices first..last by inc; an increment below 1 (a
// single label selected by first and last only) visits `first` once.
template <typename Body>
void for_labels(int first, int last, int inc, Body body) {
    if (inc < 1) {
        if (first <= last) body(first);
        return;
    }
    // A long long counter, so i += inc cannot overflow when last is near the int maximum.
    for (long long i = first; i <= last; i += inc) body(static_cast<int>(i));
}

}  // namespace

void qqaxtext(LibraryState& state, const char* text, int x, int y, int angleDeg, int h) {
    if (textSink != nullptr) textSink(textSinkContext, text, x, y, angleDeg, h);
    qqmessah(state, text, x, y, angleDeg, h);
}

// A null sink turns the copying off, because qqaxtext tests for null.
void qqaxtsnk(AxisTextSink sink, void* context) {
    textSink = sink;
    textSinkContext = context;
}

// Resets the map label form and the once-per-axis-system count warning of too_many.
void qqaxddefs(LibraryState& state) {
    state.mapLabelForm = 0;
    state.axisCountWarned = 0;
}

void qqlabtxon(LibraryState& state, int axis, int log, LabelTextKept& kept) {
    // The settings are kept before the axis check, so qqlabtxof restores correctly even after an
    // axis outside 1..3.
    keep_text(state, kept);
    if (axis < 1 || axis > 3) return;
    const auto& a = state.axis;
    const int k = axis - 1;
    const int type = a.labelType[k];
    if ((log == 1 && a.logLabelForm[k] == 1) || a.valueKind[k] == 2 || type == 2 || type == 16) {
        state.mixMode = 1;
        state.texMode = 0;
    }
    if (type == 16) {
        // Instruction codes between braces, in the first sequence slot.
        state.ctrlSeqOn = 1;
        state.seqKind[0] = 7;
        state.seqStart[0] = '{';
        state.seqEnd[0] = '}';
    }
    if (type == 14 && a.dateLanguage[k] != 0) {
        // "!" escapes the umlauts (German) or the accented vowels (Spanish).
        state.eushftOn = 1;
        // dateLanguage 1 sets slot 0 of eushftChars; any other non-zero value sets slot 4.
        state.eushftChars[a.dateLanguage[k] == 1 ? 0 : 4] = '!';
    }
}

void qqlabtxof(LibraryState& state, const LabelTextKept& kept) {
    state.mixMode = kept.mixMode;
    state.texMode = kept.texMode;
    state.ctrlSeqOn = kept.ctrlSeqOn;
    std::memcpy(state.seqKind, kept.seqKind, sizeof kept.seqKind);
    std::memcpy(state.seqStart, kept.seqStart, sizeof kept.seqStart);
    std::memcpy(state.seqEnd, kept.seqEnd, sizeof kept.seqEnd);
    state.eushftOn = kept.eushftOn;
    std::memcpy(state.eushftChars, kept.eushftChars, sizeof kept.eushftChars);
}

// Turns a selection code into a label index range within 0..n. E.g. n 5 with code 3 gives 1..4 by
// 1, code 4 gives 0 and 5 only, and code 6 gives label 5 alone; unknown codes keep all labels. n 0
// with code 4 gives inc 0, which for_labels treats as the single label 0.
void qqlabsel(int n, int code, int& first, int& last, int& inc) {
    first = 0;
    last = n;
    inc = 1;
    switch (code) {
        case 1: first = 1; break;
        case 2: last = n - 1; break;
        case 3: first = 1, last = n - 1; break;
        case 4: inc = n; break;
        case 5: last = 0; break;
        case 6: first = n; break;
        default: break;
    }
}

// Sets the sign of both tick lengths and keeps their size. They become negative when exactly one
// of flip and tickPos 1 holds, e.g. flip 1 with tickPos 1 stays positive. qqaxdraw calls this with
// 0, 0 at the end, which leaves both positive.
void qqticdir(LibraryState& state, int flip, int tickPos) {
    int sign = flip != 0 ? -1 : 1;
    if (tickPos == 1) sign = -sign;
    auto& a = state.axis;
    // The absolute value is taken in 64 bits so the int minimum cannot overflow; sat brings it
    // back into range.
    a.minorTickLength = sat(sign * std::llabs(static_cast<long long>(a.minorTickLength)));
    a.majorTickLength = sat(sign * std::llabs(static_cast<long long>(a.majorTickLength)));
}

// Consecutive ticks are drawn in opposite directions: one from (x1, y1), the next from its own
// (x2, y2).
void qqtline(LibraryState& state, int x1, int y1, int x2, int y2) {
    if (tickLineDirection == 0) {
        qqlinei(state, x1, y1, x2, y2);
    } else {
        qqlinei(state, x2, y2, x1, y1);
    }
    tickLineDirection = 1 - tickLineDirection;
}

// Number of decimals needed to show v. The mantissa c is v scaled by 10^-e; it is multiplied by 10
// up to four times until it lies within a growing tolerance of a whole number, and the result is
// that count minus e, or -1 when no decimals are needed. E.g. 0.25 gives 2, 0.0025 gives e -2, c
// 0.25 and 4, and 1500 gives 1 - 3 = -2, returned as -1. Zero and non-finite values give -1.
int qqdigits(double v) {
    static const float kTolerances[5] = {1e-5f, 1e-4f, 1e-3f, 0.01f, 0.1f};
    v = std::fabs(v);
    if (!std::isfinite(v)) return -1;
    const int e = v > 0.0 ? static_cast<int>(std::log10(v)) : 0;
    double scale = 1.0;
    for (int k = 0; k < std::abs(e); ++k) scale *= 10.0;
    const double c = e >= 0 ? v / scale : v * scale;
    int j = 0;
    double factor = 1.0;
    for (; j < 5; ++j) {
        const double d = factor * c;
        if (std::fabs(d - std::trunc(d + 0.5)) < static_cast<double>(kTolerances[j])) break;
        factor *= 10.0;
    }
    return j - e > 0 ? j - e : -1;
}

void hname(int h) {
    LibraryState& state = qqlvany("hname");
    // A height outside 1..10000 that qqrange reports leaves the name height unchanged.
    if (qqrange(h, 1, 10000) != 0) return;
    state.axis.nameHeight = h;
}

// Exchanges all per-axis settings of axes a and b, where each is 1..3 and they differ. Any other
// pair, including a == b, does nothing, and calling it twice with the same pair restores the
// settings.
void qqswpxy(LibraryState& state, int a, int b) {
    const bool pair = (a == 1 && b == 2) || (a == 2 && b == 1) || (a == 1 && b == 3) || (a == 3 && b == 1) ||
                      (a == 2 && b == 3) || (a == 3 && b == 2);
    if (!pair) return;
    auto& s = state.axis;
    const int i = a - 1, j = b - 1;
    int* const fields[] = {s.valueKind,         s.axisLineOn,        s.labelType,        s.labelDistance,
                           s.nameDistance,      s.labelDigits,       s.autoDigits,       s.ticksPerLabel,
                           s.logScale,          s.logLabelForm,      s.powerLabelCentring, s.userLabelCount,
                           s.tickPosition,      s.labelPosition,     s.labelOrientation, s.labelSelection,
                           s.nameJustification, s.labelJustification};
    for (int* f : fields) std::swap(f[i], f[j]);
    auto strings = [](int n) { return n < 0 ? 0 : n > 50 ? 50 : n; };
    // Strings are swapped up to the larger of the two counts, each clamped to 0..50. The counts
    // were already exchanged above, but the larger one is the same either way.
    const int n = std::max(strings(s.userLabelCount[i]), strings(s.userLabelCount[j]));
    for (int k = 0; k < n; ++k) std::swap(s.userLabels[i][k], s.userLabels[j][k]);
    // The four part colours are those qqaxdraw uses for line, ticks, labels and name.
    for (int k = 0; k < 4; ++k) std::swap(s.partColours[i][k], s.partColours[j][k]);
}

// Draws ticks along one axis starting at x0, y0. Tick indices run back from first to begin and
// forward to end, and every n-th index is a major tick. Axis 1 runs right along x; the others run
// up the page, with y decreasing.
void qqaxtics(LibraryState& state, double begin, double end, double first, double step, int length, int minor,
              int major, int ticks, int x0, int y0, int log, int tickPos, int axis) {
    int n = ticks;
    if (n <= 0 || axis < 1 || axis > 3) return;
    const auto& a = state.axis;
    const int k = axis - 1;
    double J = step;
    bool decades = false;
    // On a log axis whose step is a whole number of decades (1, or qqnint(step) with
    // logStepDecades 1) and whose first value is a whole exponent, each decade gets a major tick.
    // Minor ticks then go at 2..9 times each power of ten further down.
    if (log == 1 && n > 1) {
        const int N = a.logStepDecades == 1 ? qqnint(step) : 1;
        if ((std::fabs(step - N) < 1.0e-4 || std::fabs(step + N) < 1.0e-4) &&
            std::fabs(qqnint(first) - first) < 1.0e-4) {
            decades = true;
            J = step < 0.0 ? -1.0 : 1.0;
            n = 1;
        }
    }
    const bool dates = a.valueKind[k] == 3;
    const int c = dates ? a.dateMajorClass[k] : 0;
    const int b = dates ? a.dateMinorClass[k] : 0;
    // Date axes with major class 0 get one tick per step. Minor class 1 sets the step to plus or
    // minus 1 with one tick per step.
    if (dates) {
        if (c == 0) n = 1;
        if (b == 1) {
            J = step < 0.0 ? -1.0 : 1.0;
            n = 1;
        }
    }
    // O is the tick spacing in axis units and W is plot units per axis unit. E.g. begin 0, end 10,
    // length 101, step 2 and n 4 give O 0.5 and W 10, so a tick every 5 plot units.
    const double O = J / n;
    const double W = (static_cast<double>(length) - 1.0) / (end - begin);
    // Steps from first back to begin and forward to end; the 1e-4 keeps a tick lying exactly on an
    // end despite rounding.
    const double Ud = std::trunc((first - begin) / O + 1.0e-4);
    const double Rd = std::trunc((end - first) / O + 1.0e-4);
    // Tick count of an index range; beyond 10^15 either way counts as too
    // many (the indices would not fit the loop counter).
    auto span = [](double from, double to) {
        return std::fabs(from) > 1e15 || std::fabs(to) > 1e15 ? HUGE_VAL : to - from + 1.0;
    };

    const long long V = axis == 1 ? y0 : x0;
    long long minorStart = V, majorStart = V;
    // tickPos 2 centres ticks on the axis line by starting half a tick length back.
    if (tickPos == 2) {
        minorStart = V - minor / 2;
        majorStart = V - major / 2;
    }
    // A tick of length L from S at the axis value t (position P along it).
    auto tick_at = [&](int P, long long S, long long L) {
        if (axis == 1) {
            qqtline(state, P, sat(S), P, sat(S + L));
        } else {
            qqtline(state, sat(S), P, sat(S + L), P);
        }
    };
    // On axis 1 the position grows right from x0, on the others upward from y0 on a page with y
    // downwards; the 0.5 rounds.
    auto position = [&](double t) {
        return axis == 1 ? to_int((t - begin) * W + x0 + 0.5) : to_int(y0 + 0.5 - (t - begin) * W);
    };

    if (dates && c != 0) {
        const int count = qqdatcnt(state, first, end, c);
        if (too_many(state, static_cast<double>(count) + 1.0, length)) return;
        double period = 0.0;
        for (int i = 0; i <= count; ++i) tick_at(position(qqdattic(state, first, end, i, c, period)), majorStart, major);
        if (b == 0) return;
        double U = Ud, R = Rd;
        // Minor class b above 1 counts date steps of class b - 1 back to begin and forward to end.
        if (b > 1) {
            U = qqdatcnt(state, first, begin, b - 1);
            R = qqdatcnt(state, first, end, b - 1);
        }
        if (too_many(state, span(-U, R), length)) return;
        for (long long j = -static_cast<long long>(U); j <= static_cast<long long>(R); ++j) {
            double t;
            if (b == 1) {
                t = first + static_cast<double>(j) * J;
            } else if (j < 0) {
                t = qqdattic(state, first, begin, static_cast<int>(-j), b - 1, period);
            } else {
                t = qqdattic(state, first, end, static_cast<int>(j), b - 1, period);
            }
            tick_at(position(t), majorStart, minor);
        }
        return;
    }

    if (too_many(state, span(-Ud, Rd), length)) return;
    const long long U = static_cast<long long>(Ud), R = static_cast<long long>(Rd);
    for (long long j = -U; j <= R; ++j) {
        const double jd = static_cast<double>(j);
        const int P = axis == 1 ? to_int(jd * W * O + (first - begin) * W + x0 + 0.5)
                                : to_int((y0 + 0.5 - (first - begin) * W) - jd * W * O);
        // For negative j the C++ remainder is 0 or negative, so e.g. index -4 with n 4 is still a
        // major tick.
        if (j % n == 0) {
            tick_at(P, majorStart, major);
        } else {
            tick_at(P, minorStart, minor);
        }
    }

    if (!decades) return;
    // One extra decade on each side lets the 2..9 ticks below the first and above the last whole
    // decade be reached, and ticks off the axis are skipped. E.g. first 0, begin -0.5, end 2 and J
    // 1 give j -1..3; at j -1 only factors whose log10 is at least -0.5, 4 to 9, are drawn.
    const double jFrom = -std::trunc((first - begin) / J + 1.0e-4 + 1.0);
    const double jTo = std::trunc((end - first) / J + 1.0e-4 + 1.0);
    if (too_many(state, span(jFrom, jTo), length)) return;
    const double lo = std::min(begin, end), hi = std::max(begin, end);
    for (long long j = static_cast<long long>(jFrom); j <= static_cast<long long>(jTo); ++j) {
        for (int i = 2; i <= 9; ++i) {
            const double z = std::log10(i * std::pow(10.0, first + static_cast<double>(j) * J));
            if (z < lo || z > hi) continue;
            const int d = qqnint((z - begin) * W);
            tick_at(sat(axis == 1 ? static_cast<long long>(x0) + d : static_cast<long long>(y0) - d), minorStart, minor);
        }
    }
}

// Widest label of an axis in plot units, using the same count, selection and text mode as
// qqaxlabs. qqaxlabs uses it as the extent of labels that stand across the axis.
int qqlabwid(LibraryState& state, double end, double first, double step, int axis) {
    if (axis < 1 || axis > 3) return 0;
    auto& a = state.axis;
    const int k = axis - 1;
    double countD = std::trunc((end - first) / step + 1.0e-4);
    if (too_many(state, countD + 1.0, a.axisLength[k])) return 0;
    // With count -1 the default selection gives first 0 and last -1, so no label is measured.
    if (countD < -1.0) countD = -1.0;  // no labels (first beyond the end)
    const int count = static_cast<int>(countD);
    LabelTextKept kept;
    keep_text(state, kept);
    if ((a.logScale[k] == 1 && a.logLabelForm[k] == 1) || a.valueKind[k] == 2) {
        state.mixMode = 1;
        state.texMode = 0;
    }
    int first_i = 0, last_i = 0, inc = 1;
    qqlabsel(count, a.labelSelection[k], first_i, last_i, inc);
    int widest = 0;
    char text[kLabelSize];
    for_labels(first_i, last_i, inc, [&](int i) {
        const double v = first + i * step;
        // With crossedAxes 1, negative values are left out of the width.
        if (a.crossedAxes == 1 && v < 0.0) return;
        qqlabtxt(state, v, i, a.logScale[k], axis, text, kLabelSize);
        widest = std::max(widest, text_width(state, text));
    });
    qqlabtxof(state, kept);
    return widest;
}

// Draws the selected labels of an axis. It returns their extent away from the axis line: text
// height for labels along it, widest width for labels across it. qqaxdraw passes that extent to
// qqaxname to place the name beyond them.
int qqaxlabs(LibraryState& state, double begin, double end, double first, double step, int length, int flip,
             int x0, int y0, int log, int axis) {
    if (axis < 1 || axis > 3) return 0;
    auto& a = state.axis;
    const int k = axis - 1;
    const int type = a.labelType[k];
    if (type == 0) return 0;
    const int h = state.charHeight;
    bool power = false;

    LabelTextKept kept;
    qqlabtxon(state, axis, log, kept);
    int j = a.labelJustification[k];
    int w10 = 0;
    // Power labels are centred by the width of "10", and justification 0 becomes 1.
    if (log == 1 && a.logLabelForm[k] == 1) {
        power = true;
        w10 = text_width(state, "10");
        if (j == 0) j = 1;
    }
    if (type == 12) {
        if (j == 0) j = 1;
        if (a.userLabelJustify == 1) j = 2;
    }

    // Distance of the labels from the axis: labelDistance, plus the full major tick for
    // tickPosition 0 or half of it for 2. The tick part is added only when ticks are drawn
    // (ticksPerLabel non-zero).
    long long base = static_cast<long long>(axis == 1 ? y0 : x0) + a.labelDistance[k];
    if (a.ticksPerLabel[k] != 0) {
        if (a.tickPosition[k] == 0) base += a.majorTickLength;
        if (a.tickPosition[k] == 2) base += a.majorTickLength / 2;
    }

    const bool dated = type == 14 && a.dateMajorClass[k] != 0;
    const int c = a.dateMajorClass[k];
    double countD = dated ? static_cast<double>(qqdatcnt(state, first, end, c))
                          : std::trunc((end - first) / step + 1.0e-4);
    // labelPosition 1 labels the intervals: one label fewer, each moved on by half a period once
    // its text is made.
    if (a.labelPosition[k] == 1) countD -= 1.0;
    if (too_many(state, countD + 1.0, length)) {
        qqlabtxof(state, kept);
        return 0;
    }
    if (countD < -1.0) countD = -1.0;  // no labels (first beyond the end)
    const int count = static_cast<int>(countD);
    const double W = (static_cast<double>(length) - 1.0) / (end - begin);
    int first_i = 0, last_i = 0, inc = 1;
    qqlabsel(count, a.labelSelection[k], first_i, last_i, inc);

    // Enough decimals for both the first label and the step; e.g. first 0.5 and step 0.25 give
    // max(1, 2) = 2.
    if (a.autoDigits[k] == 1 && a.autoScale[k] == 0 && !dated)
        a.labelDigits[k] = std::max(qqdigits(first), qqdigits(step));

    // Height of a raised exponent as a share of h, used to make room for power labels.
    const double raise = state.indexShift + state.indexSize;
    const int orient = a.labelOrientation[k];
    int angleDeg = 0;
    int extent = 0;
    double shift = 0.5 * h;
    if (power && a.powerLabelCentring[k] == 1) shift = h - raise * 0.5 * h;
    long long x = 0, y = 0;
    if (axis == 1 && orient == 0) {
        extent = power ? to_int(raise * h + 0.5) : h;
        if (flip == 0) {
            y = power ? to_int(static_cast<double>(base) + (raise - 1.0) * h) : base;
        } else {
            y = base - h;
        }
    } else if (axis == 1) {
        angleDeg = 90;
        if (orient == 2) {
            angleDeg = 270;
            shift = -shift;
        }
        extent = qqlabwid(state, end, first, step, 1);
    } else if (orient == 0) {
        extent = qqlabwid(state, end, first, step, axis);
    } else {
        extent = power ? to_int(raise * h + 0.5) : h;
        if (flip == 1) {
            angleDeg = 90;
            x = base - h;
        } else if (a.yTextUpward == 0) {
            angleDeg = 270;
            x = base + h;
        } else {
            angleDeg = 90;
            x = power ? to_int(static_cast<double>(base) + (raise - 1.0) * h) : base;
        }
    }

    const bool userStrings = type == 12;
    const bool exponent = type == 2 || type == 13 || type == 16;
    char text[kLabelSize];
    for_labels(first_i, last_i, inc, [&](int i) {
        double v = first + i * step;
        double p = step;
        if (dated) v = qqdattic(state, first, end, i, c, p);
        // Exponent-style values within 1e-7 of zero and smaller than half a step become exactly 0.
        if (exponent && std::fabs(v) < 1.0e-7 && std::fabs(0.5 * step) > std::fabs(v)) v = 0.0;
        if (a.crossedAxes == 1 && std::fabs(v) < state.epsilon) return;
        // A negative user label count reverses the string order; e.g. with count 4, label 0 takes
        // string 4.
        const int idx = userStrings && a.userLabelCount[k] < 0 ? count - i : i;
        qqlabtxt(state, v, idx, log, axis, text, kLabelSize);
        if (a.labelPosition[k] == 1) v += 0.5 * p;

        const long long w = text_width(state, text);
        const long long m = extent;
        long long wq = w;  // the width kept within the axis by labelPosition 2
        const double along = (v - begin) * W;
        if (axis == 1 && orient == 0) {
            // The label is centred on its tick by half its width; with powerLabelCentring 0, power
            // labels centre only the "10".
            wq = power && a.powerLabelCentring[k] == 0 ? w10 : w;
            x = to_int(along + x0 + 0.5 - 0.5 * wq);
        } else if (axis == 1) {
            x = to_int(along + x0 + 0.5 - shift);
            if (flip == 0) {
                y = (j == 1 || j == 3) ? base + m : base + w;
                if (angleDeg == 270) y -= w;
            } else if (j == 1 || j == 4) {
                y = angleDeg == 270 ? base - m : base;
            } else {
                y = angleDeg == 270 ? base - w : base - m + w;
            }
            wq = h;
        } else if (orient == 0) {
            y = to_int(y0 - 0.5 - along - shift);
            if (flip == 0) {
                x = (j == 1 || j == 4) ? base : base + m - w;
            } else {
                x = (j == 1 || j == 3) ? base - m : base - w;
            }
            wq = h;
        } else {
            wq = power && a.powerLabelCentring[k] == 1 ? w10 : w;
            y = to_int(y0 - 0.5 - along + static_cast<double>(wq / 2));
            if (angleDeg == 270) y -= wq;
        }

        // labelPosition 2 pulls any label that would stick out past either end back inside
        // 0..length along the axis.
        if (a.labelPosition[k] == 2) {
            const long long q = wq, L = length, X0 = x0, Y0 = y0;
            if (axis == 1) {
                if (angleDeg == 270) {
                    if (x - h < X0) x = X0 + h;
                    if (x > X0 + L) x = X0 + L;
                } else {
                    if (x < X0) x = X0;
                    if (x + q > X0 + L) x = X0 + L - q;
                }
            } else if (angleDeg == 90) {
                if (y > Y0) y = Y0;
                if (y - q < Y0 - L) y = Y0 - L + q;
            } else {
                if (y + q > Y0) y = Y0 - q;
                if (y < Y0 - L) y = Y0 - L;
            }
        }
        qqaxtext(state, text, sat(x), sat(y), angleDeg, h);
    });
    qqlabtxof(state, kept);
    return extent;
}

// Places the axis name beyond ticks and labels. Its distance is nameDistance, plus the tick length
// as in qqaxlabs, plus labelDistance when labels are shown, plus extent. nameJustification 0
// centres it along the axis, 2 ends it at the far end, and other values start it at the origin.
void qqaxname(LibraryState& state, const char* name, int length, int flip, int x0, int y0, int extent, int axis) {
    if (name == nullptr || qqtrmlen(name) == 0 || axis < 1 || axis > 3) return;
    const auto& a = state.axis;
    const int k = axis - 1;
    long long sum = a.nameDistance[k];
    if (a.ticksPerLabel[k] != 0) {
        if (a.tickPosition[k] == 0) sum += a.majorTickLength;
        if (a.tickPosition[k] == 2) sum += a.majorTickLength / 2;
    }
    if (a.labelType[k] != 0) sum += a.labelDistance[k];

    const int nh = a.nameHeight;
    const int kept = state.charHeight;
    // The name is measured at its own height and the character height is then set back; qqaxtext
    // still draws it at nh.
    if (nh != kept) qqsethgt(state, nh);
    int t = 0, d = 0, w = 0;
    qqtxtext(state, name, t, d, w);
    if (nh != kept) qqsethgt(state, kept);

    long long offset = 0;
    // E.g. length 500 and width 100 give offset 200.
    if (a.nameJustification[k] == 0) offset = to_int((static_cast<double>(length) - w) * 0.5);
    if (a.nameJustification[k] == 2) offset = static_cast<long long>(length) - w;

    long long x = 0, y = 0;
    int angleDeg = 0;
    if (axis == 1) {
        x = x0 + offset;
        y = flip == 0 ? y0 + sum + extent + t - nh : y0 + sum - nh - extent - d;
    } else {
        y = y0 - offset;
        if (flip == 1) {
            angleDeg = 90;
            x = x0 + sum - extent - t;
        } else if (a.yTextUpward != 0) {
            angleDeg = 90;
            x = x0 + sum + extent + d;
        } else {
            angleDeg = 270;
            x = x0 + sum + extent + t;
            // Text at 270 degrees runs down the page, so it starts at the top end of the axis.
            y = static_cast<long long>(y0) - length + 1 + offset;
        }
    }
    qqaxtext(state, name, sat(x), sat(y), angleDeg, nh);
}

// Draws one axis in the order line, ticks, labels, name, each in its own part colour with the
// current colour restored after each. It restores both distances and leaves the tick lengths
// positive at the end.
void qqaxdraw(LibraryState& state, double begin, double end, double first, double step, int length,
              const char* name, int flip, int x0, int y0, int log, int axis) {
    if (axis < 1 || axis > 3) return;
    auto& a = state.axis;
    const int k = axis - 1;
    const int keptLabelDistance = a.labelDistance[k];
    const int keptNameDistance = a.nameDistance[k];
    // flip 1 negates the label and name distances for this call only, putting both on the other
    // side.
    if (flip == 1) {
        a.labelDistance[k] = sat(-static_cast<long long>(a.labelDistance[k]));
        a.nameDistance[k] = sat(-static_cast<long long>(a.nameDistance[k]));
    }
    // Axis 1 uses colour row 0; axes 2 and 3 use row 1.
    const ColourValue* colours = a.partColours[axis == 1 ? 0 : 1];
    const ColourValue kept = state.currentColour;
    qqticdir(state, flip, a.tickPosition[k]);

    if (a.axisLineOn[k] != 0) {
        in_colour(state, colours[0], kept, [&] {
            if (axis == 1) {
                qqlinei(state, x0, y0, sat(static_cast<long long>(x0) + length - 1), y0);
            } else {
                qqlinei(state, x0, y0, x0, sat(static_cast<long long>(y0) - length + 1));
            }
        });
    }
    in_colour(state, colours[1], kept, [&] {
        qqaxtics(state, begin, end, first, step, length, a.minorTickLength, a.majorTickLength, a.ticksPerLabel[k],
                 x0, y0, log, a.tickPosition[k], axis);
    });
    int extent = 0;
    in_colour(state, colours[2], kept,
              [&] { extent = qqaxlabs(state, begin, end, first, step, length, flip, x0, y0, log, axis); });
    in_colour(state, colours[3], kept, [&] {
        int nx = x0, ny = y0;
        long long n = length;
        // With crossed axes or axis kind 1 the name starts at the crossing point, and its length
        // shrinks by the distance from the origin; e.g. originX 100, crossingX 300 and length 800
        // give 600.
        if (a.crossedAxes == 1 || a.axisKind == 1) {
            nx = a.crossingX;
            ny = a.crossingY;
            n -= axis == 1 ? static_cast<long long>(a.crossingX) - a.axisOriginX
                           : static_cast<long long>(a.axisOriginY) - a.crossingY;
        }
        qqaxname(state, name, sat(n), flip, nx, ny, extent, axis);
    });

    qqticdir(state, 0, 0);
    a.labelDistance[k] = keptLabelDistance;
    a.nameDistance[k] = keptNameDistance;
}

}  // namespace plotlib
