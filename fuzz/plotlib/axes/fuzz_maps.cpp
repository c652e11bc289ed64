// Map axis systems driven by arbitrary bytes: a projection chosen by one of
// the 23 keywords or by any text, per-axis settings of any value (label
// selection 0..6, label types, positions and orientations, tick counts,
// latitude labels, the fitted X axis, frame thickness), grafmp with ranges
// in degrees or of any bit pattern, further map axes, transformed points and
// curves on the map, on the raster page (VIRT). Checks that the level stays
// within 0..3, that grafmp leaves level 1 or 2, and that every point of the
// library's own projections lies within 1,000,000 plot units or is not a
// number.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/map_axes.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

struct Input : FuzzBytes {
    // An angle in degrees: mostly within a map's ranges, sometimes any double.
    double degrees() {
        const uint8_t kind = byte();
        if (kind < 200) return int16() / 64.0;
        if (kind < 230) return int32() / 16.0;
        return bits();
    }
    // A label step: mostly a few degrees, sometimes tiny or any double.
    double step() {
        const uint8_t kind = byte();
        if (kind < 200) return (byte() % 90 + 1) * ((kind & 1u) ? 1.0 : 0.5);
        if (kind < 230) return 1.0e-9 * (byte() + 1);
        return bits();
    }
    std::string text() {
        size_t n = byte() % 8u;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return t.c_str();
    }
};

const char* const kProjections[] = {"CYLI", "MERC", "EXAC", "CORR", "UTM", "OBLI", "EQUA", "MOLL",
                                    "AITO", "HAMM", "WINK", "SANS", "ELLI", "CONF", "ALBE", "POLY",
                                    "CONI", "GNOM", "ORTH", "STER", "AZIM", "LAMB", "MYPR"};

// The program's projection: a plain shift, so that code 100 draws too.
void shift(double* x, double* y) {
    *x = *x * 3.0;
    *y = *y * 3.0;
}

void check_level() {
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state != nullptr && (state->level < 0 || state->level > 3)) std::abort();
}

void check_point(const plotlib::LibraryState& s, double px, double py) {
    if (s.axis.projectionCode == 100) return;
    if (std::fabs(px) > 1.0e6 || std::fabs(py) > 1.0e6) std::abort();
}

void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-maps");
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
    plotlib::setcbk(shift, "MYPR");
    const uint8_t choice = in.byte();
    if (choice < 240) plotlib::projct(kProjections[choice % 23u]);
    else plotlib::projct(in.text().c_str());
    // Fixed settings no public routine changes, within the values they take.
    plotlib::LibraryState::AxisSystem& a = s.axis;
    const uint8_t settings = in.byte();
    if (settings & 1u) {
        for (int k = 0; k < 2; ++k) {
            a.labelSelection[k] = in.byte() % 7;
            a.labelType[k] = in.byte() % 17;
            a.labelPosition[k] = in.byte() % 3;
            a.labelOrientation[k] = in.byte() % 3;
            a.labelJustification[k] = in.byte() % 5;
            a.tickPosition[k] = in.byte() % 3;
            a.ticksPerLabel[k] = in.byte() % 12 - 1;
            a.valueKind[k] = (in.byte() & 1u) ? 2 : 0;
            a.autoDigits[k] = in.byte() % 2;
        }
    }
    if (settings & 2u) a.latitudeLabels = in.byte() % 4;
    if (settings & 4u) a.fitMapWidth = 1;
    if (settings & 8u) a.frameThickness = in.byte() % 7 - 3;
    if (settings & 16u) a.secondaryAxesOff = 1;
    if (settings & 32u) a.angularRadius = (in.byte() % 180 + 1) * s.degToRad;
    if (settings & 64u) a.centring = 1;
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = (i % 4 == 3) ? in.step() : in.degrees();
    plotlib::grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    if (s.level != 1 && s.level != 2) std::abort();
    int steps = 0;
    while (in.more() && steps++ < 60) {
        switch (in.byte() % 8u) {
            case 0:
            case 1: {
                double px = 0.0, py = 0.0;
                const double x = in.degrees(), y = in.degrees();
                if (s.level == 2) {
                    plotlib::qqtrf2d(s, x, y, px, py);
                    check_point(s, px, py);
                }
                break;
            }
            case 2:
                plotlib::xaxmap(in.degrees(), in.degrees(), in.degrees(), in.step(), "X",
                                in.byte() % 2, in.int16());
                break;
            case 3:
                plotlib::yaxmap(in.degrees(), in.degrees(), in.degrees(), in.step(), "Y",
                                in.byte() % 2, in.int16());
                break;
            case 4: {
                double xs[12], ys[12];
                const int n = in.byte() % 13;
                for (int i = 0; i < 12; ++i) {
                    xs[i] = in.degrees();
                    ys[i] = in.degrees();
                }
                plotlib::curvmp(xs, ys, n);
                break;
            }
            case 5: {
                int p = 0;
                if (s.level == 2) {
                    plotlib::qqmapxat(s, in.degrees(), in.int16(), p);
                    plotlib::qqmapyat(s, in.degrees(), in.int16(), p);
                }
                break;
            }
            case 6:
                plotlib::endgrf();
                plotlib::projct(kProjections[in.byte() % 23u]);
                for (int i = 0; i < 8; ++i) v[i] = (i % 4 == 3) ? in.step() : in.degrees();
                plotlib::grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                break;
            default:
                if (s.level == 2) plotlib::qqmapfrm(s);
                break;
        }
        check_level();
    }
    plotlib::grvfin();
    check_level();
    return 0;
}
