#include "plotlib/axes/axis_scaling.h"

#include <algorithm>
#include <cmath>

#include "plotlib/axes/axis_labels.h"
#include "plotlib/axes/calendar.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

constexpr double kIntMax = 2147483647.0;

// Label types whose numbers are written with a power of ten.
bool exponent_labels(int type) { return type == 2 || type == 13 || type == 16; }

// Half away from zero, kept in double so that no value leaves the range of
// an integer conversion.
double nint_d(double v) { return v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// First label of a number axis: the first multiple of step at or after begin
// (at or before it for negative values, as trunc rounds them up). false when
// begin / step leaves the integer range.
bool first_label(double begin, double step, double& first) {
    const double q = begin / step;
    if (!(q >= -kIntMax && q <= kIntMax)) {
        first = begin;
        return false;
    }
    double i = std::trunc(q);
    if (std::fabs(q - i) < 1.0e-15) {
        first = begin;
        return true;
    }
    if (begin >= 0.0) i += 1.0;
    first = i * step;
    return true;
}

void scale_dates(LibraryState& state, LibraryState::AxisSystem& a, int k, double begin, double end,
                 double& first, double& step) {
    const double span = end - begin;
    step = 1.0;
    a.dateMajorClass[k] = 0;
    a.dateMinorClass[k] = 0;
    const double start = std::trunc(begin + 0.5);
    if (!(start >= -kIntMax && start <= kIntMax)) {
        // Day numbers are 32-bit counts: a begin outside them has no date.
        qqwarn(state, 2);
        first = begin;
        return;
    }
    const int d0 = static_cast<int>(start);
    first = d0;
    if (span < 6.0) return;
    if (span < 11.0) {
        step = 2.0;
        return;
    }
    if (span < 16.0) {
        step = 3.0;
        return;
    }
    if (span < 36.0) {
        step = 7.0;
        return;
    }
    int day = 0, month = 0, year = 0;
    trfdat(state, d0, day, month, year);
    auto next_month = [&] {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    };
    if (day != 1) {
        day = 1;
        next_month();
    }
    int period = 1;
    if (span < 160.0) {
        a.dateMajorClass[k] = 1;
    } else if (span < 500.0) {
        a.dateMajorClass[k] = 2;
        period = 3;
    } else if (span < 1000.0) {
        a.dateMajorClass[k] = 3;
        period = 6;
    } else {
        a.dateMajorClass[k] = 4;
        period = 12;
    }
    while (month % period != 1 % period) next_month();
    first = incdat(state, day, month, year);
}

void scale_times(LibraryState::AxisSystem& a, double begin, double span, double& first,
                 double& step) {
    if (std::trunc(span) < 120.0) {
        const double t = std::trunc(span);
        a.timeLabelForm = 2;
        step = t < 8 ? 1 : t < 15 ? 2 : t < 30 ? 5 : t < 60 ? 10 : 20;
    } else {
        a.timeLabelForm = 0;
        const double m = std::trunc(span / 60.0);
        double minutes;
        if (m < 240.0) {
            minutes = m < 8 ? 1 : m < 15 ? 2 : m < 30 ? 5 : m < 60 ? 10 : m < 120 ? 15 : 30;
        } else {
            const double h = std::trunc(m / 60.0);
            double power = 1.0;
            while (std::trunc(h / power) > 9.0 && power < 1.0e300) power *= 10.0;
            const double q = std::trunc(h / power);
            minutes = 60.0 * power;
            if (q == 1.0) minutes /= 5.0;
            else if (q == 2.0 || q == 3.0) minutes /= 2.5;
            else if (q >= 8.0) minutes *= 2.0;
            if (minutes > 300.0) minutes *= 1.2;
        }
        step = minutes * 60.0;
    }
    const double av = nint_d(begin), n = nint_d(step);
    if (std::fmod(av, n) == 0.0) first = begin;
    else first = (std::trunc(av / n) + 1.0) * n;
}

}  // namespace

void qqaxscl(LibraryState& state, double& begin, double& end, double& first, double& step,
             int axis) {
    if (axis < 1 || axis > 3) return;
    const int k = axis - 1;
    LibraryState::AxisSystem& a = state.axis;
    if (a.autoScale[k] == 0) return;
    begin = a.dataMin[k];
    end = a.dataMax[k];
    const bool along = axis == 1 ? a.labelOrientation[0] == 0 : a.labelOrientation[k] == 1;
    int spacing = along ? 200 : 100;
    const bool log = a.logScale[k] == 1;
    if (log) {
        a.logLabelForm[k] = 1;
        if (begin > 0.0) {
            begin = std::log10(begin);
        } else {
            qqwarn(state, 23);
            begin = -1.0;
            a.dataMin[k] = 0.1;
        }
        if (end > 0.0) {
            end = std::log10(end);
        } else {
            qqwarn(state, 24);
            end = 0.0;
            a.dataMax[k] = 1.0;
        }
    }
    // Limits that are not numbers are left to the scaling check, which
    // refuses them.
    if (!std::isfinite(begin) || !std::isfinite(end)) return;
    const int mode = log ? 1 : (a.valueKind[k] == 1 ? 2 : 0);
    if (a.valueKind[k] == 3) {
        scale_dates(state, a, k, begin, end, first, step);
        return;
    }
    if (mode == 2) {
        scale_times(a, begin, end - begin, first, step);
        return;
    }
    // Decade of the range and its leading digit.
    int x = 0;
    double r = end - begin;
    for (int i = 0; i < 50 && r >= 10.0; ++i) r = (end - begin) / std::pow(10.0, ++x);
    for (int i = 0; i < 50 && r < 1.0; ++i) r = (end - begin) / std::pow(10.0, --x);
    // Beyond the 50 decades r may still be huge (leading digit taken as 9)
    // or, for limits in the wrong order, negative (no digit).
    const int m = r >= 10.0 ? 9 : (r > 0.0 ? static_cast<int>(r) : 0);
    step = std::pow(10.0, x);
    int digits = x < 0 ? -x : -1;
    if (along) {
        double f = 0.0;
        first_label(begin, step, f);
        a.labelDigits[k] = digits;
        char text[81];
        qqlabtxt(state, f, 1, log ? 1 : 0, axis, text, 81);
        // Measured without the public entry, which would leave its own name
        // for the caller's later warnings.
        int height = 0, descent = 0, length = 0;
        qqtxtext(state, text, height, descent, length);
        spacing = std::max(spacing, static_cast<int>(1.25 * length));
    }
    const int n = a.axisLength[k];
    const bool exponent = exponent_labels(a.labelType[k]);
    auto finer_digits = [&] {
        if (x < 0) ++digits;
        else if (x == 0) digits = 1;
    };
    if (m >= 5) {
        if (n / m < spacing || (m >= 7 && exponent)) step *= 2.0;
    } else if (m == 1 && !log) {
        if (n / 2 >= spacing) {
            if (exponent && r > 1.8) step /= 2.0;
            else if (n / 5 >= spacing) step /= 5.0;
            else step /= 2.0;
            finer_digits();
        }
    } else if (m == 1 && log) {
        if (step > 2.0) step = 1.0;
    } else if ((m == 2 || m == 3) && !log) {
        if (n / (2 * m) >= spacing) {
            step /= 2.0;
            finer_digits();
        }
    }
    a.labelDigits[k] = digits;
    if (!first_label(begin, step, first)) {
        step = end - begin;
        a.labelDigits[k] = 3;
        return;
    }
    if (exponent) {
        double g = 0.0;
        // The labels of one axis: about ten at this step.
        int count = 0;
        for (double v = first; v <= end && count < 1000; v = first + step * ++count)
            g = std::max(g, std::fabs(v));
        if (g >= 10.0) {
            while (g >= 10.0) {
                g /= 10.0;
                if (digits >= 1) ++digits;
            }
        } else if (g > 0.0 && g < 1.0) {
            while (g < 1.0) {
                g *= 10.0;
                --digits;
            }
        }
        digits = std::max(digits, 1);
        a.labelDigits[k] = digits;
    }
}

}  // namespace plotlib
