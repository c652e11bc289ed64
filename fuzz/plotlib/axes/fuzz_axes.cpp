// 2-D axis systems driven by arbitrary bytes on the raster page (VIRT):
// per-axis settings of any value (label selection 0..6, label types,
// positions, orientations, tick counts, side levels, margins), linear,
// logarithmic, time-of-day and date axes, automatic scaling from data
// limits of any bit pattern, crossed axes, centring and background, then
// graf with values in a plain range or of any bit pattern, transformed
// points, the clipping window, curves and further axis systems. Checks that
// the level stays within 0..3, that graf leaves level 1 or 2, that an open
// cartesian system has finite factors and an axis window on the page, that
// transformed points lie within 1,000,000 plot units or are not numbers,
// and that the clipping rectangle comes back after the reset call.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "plotlib/axes/axis_clipping.h"
#include "plotlib/axes/axis_scaling.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

struct Input : FuzzBytes {
    // A scaling value: mostly small numbers, sometimes wide or any double.
    double value() {
        const uint8_t kind = byte();
        if (kind < 180) return int16() / 16.0;
        if (kind < 220) return int32() * 1.0e3;
        return bits();
    }
    // A label step: mostly a plain fraction of a range, sometimes tiny,
    // negative or any double.
    double step() {
        const uint8_t kind = byte();
        if (kind < 180) return (byte() % 50 + 1) / 4.0;
        if (kind < 200) return -(byte() % 50 + 1) / 4.0;
        if (kind < 230) return 1.0e-12 * (byte() + 1);
        return bits();
    }
};

void check_level(const plotlib::LibraryState& s) {
    if (s.level < 0 || s.level > 3) std::abort();
}

// An open cartesian axis system: finite factors, the window on the page.
void check_open(const plotlib::LibraryState& s) {
    if (s.level != 2 || s.axis.axisKind != 0) return;
    if (!std::isfinite(s.axis.xFactor) || !std::isfinite(s.axis.yFactor)) std::abort();
    const int* w = s.axisWindow;
    if (w[0] < 0 || w[1] < 0 || w[2] > s.pageWidthDev || w[3] > s.pageHeightDev) std::abort();
}

void settings(Input& in, plotlib::LibraryState& s) {
    plotlib::LibraryState::AxisSystem& a = s.axis;
    const uint8_t which = in.byte();
    if (which & 1u) {
        for (int k = 0; k < 3; ++k) {
            a.labelSelection[k] = in.byte() % 7;
            a.labelType[k] = in.byte() % 18 - 1;
            a.labelPosition[k] = in.byte() % 3;
            a.labelOrientation[k] = in.byte() % 3;
            a.labelJustification[k] = in.byte() % 5;
            a.tickPosition[k] = in.byte() % 3;
            a.ticksPerLabel[k] = in.byte() % 12 - 1;
            a.labelDigits[k] = in.byte() % 8 - 1;
            a.autoDigits[k] = in.byte() % 2;
            a.logLabelForm[k] = in.byte() % 4;
            a.dateMinorClass[k] = in.byte() % 9;
            a.dateMajorClass[k] = in.byte() % 8;
        }
    }
    if (which & 2u) {
        // Logarithmic, time-of-day and date axes.
        for (int k = 0; k < 2; ++k) {
            const uint8_t kind = in.byte();
            a.logScale[k] = kind % 4 == 1 ? 1 : 0;
            a.valueKind[k] = kind % 4 == 2 ? 1 : (kind % 4 == 3 ? 3 : 0);
        }
    }
    if (which & 4u) {
        for (int k = 0; k < 3; ++k) {
            a.autoScale[k] = in.byte() % 2;
            a.dataMin[k] = in.value();
            a.dataMax[k] = in.value();
        }
    }
    if (which & 8u) {
        for (int i = 0; i < 4; ++i) a.sideLevel[i] = in.byte() % 6 - 1;
        a.secondaryAxesOff = in.byte() % 2;
        a.frameThickness = in.byte() % 7 - 3;
    }
    if (which & 16u) {
        a.clipMargin = in.int16() % 3000;
        a.axisLength[0] = in.int16() % 4000;
        a.axisLength[1] = in.int16() % 4000;
        a.axisOriginX = in.int16() % 4000;
        a.axisOriginY = in.int16() % 4000;
    }
    if (which & 32u) {
        a.crossedAxes = 1;
        a.crossingGiven = in.byte() % 2;
        a.crossingX = in.int16();
        a.crossingY = in.int16();
    }
    if (which & 64u) {
        a.centring = 1;
        a.colourBarPending = in.byte() % 2;
        a.colourBarPosition = in.byte() % 6;
        a.titleBelow = in.byte() % 2;
        a.titleLines[in.byte() % 4][0] = 'T';
    }
    if (which & 128u) {
        a.backgroundColour = in.byte();
        a.nonPositiveLog = in.byte() % 2;
        a.nonPositiveLogValue = in.value();
    }
}

void graf_from(Input& in) {
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = (i % 4 == 3) ? in.step() : in.value();
    plotlib::graf(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-axes");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    plotlib::metafl("VIRT");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level < 1) return 0;
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *state;
    if (in.byte() & 1u) {
        s.baseDay = 1;
        s.baseMonth = 1;
        s.baseYear = 2000;
        s.baseDayOfYear = 1;
        s.baseDateSet = 1;
    }
    settings(in, s);
    graf_from(in);
    if (s.level != 1 && s.level != 2) std::abort();
    check_open(s);
    int steps = 0;
    while (in.more() && steps++ < 60) {
        switch (in.byte() % 7u) {
            case 0:
            case 1: {
                double px = 0.0, py = 0.0;
                plotlib::qqtrfxy(s, in.value(), in.value(), px, py);
                if (s.axis.axisKind == 0 && (std::fabs(px) > 1.0e6 || std::fabs(py) > 1.0e6))
                    std::abort();
                break;
            }
            case 2: {
                const int before[4] = {s.clipXMin, s.clipYMin, s.clipXMax, s.clipYMax};
                plotlib::qqclpwin(s, 0);
                if (s.circleClip == 0 && s.clipShape != 1 && s.clipHold != 2 &&
                    (s.clipXMin < before[0] || s.clipXMax > before[2]))
                    std::abort();
                plotlib::qqclpwin(s, 1);
                if (s.clipShape != 1 &&
                    (s.clipXMin != before[0] || s.clipYMin != before[1] ||
                     s.clipXMax != before[2] || s.clipYMax != before[3]))
                    std::abort();
                break;
            }
            case 3: {
                double xs[16], ys[16];
                const int n = in.byte() % 17;
                for (int i = 0; i < 16; ++i) {
                    xs[i] = in.value();
                    ys[i] = in.value();
                }
                plotlib::curve(xs, ys, n);
                break;
            }
            case 4: {
                double a = 0, e = 0, f = 0, st = 0;
                const int axis = in.byte() % 4;
                plotlib::qqaxscl(s, a, e, f, st, axis);
                break;
            }
            case 5:
                plotlib::endgrf();
                settings(in, s);
                graf_from(in);
                if (s.level != 1 && s.level != 2) std::abort();
                check_open(s);
                break;
            default:
                s.axis.clipMargin = in.int16() % 3000;
                if (s.level == 2) plotlib::qqaxwin(s, s.axis.axisLength[0], s.axis.axisLength[1]);
                break;
        }
        check_level(s);
    }
    plotlib::grvfin();
    check_level(s);
    return 0;
}
