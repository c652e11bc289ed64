// Fuzz target of the 3-D viewer's hidden-line drawing: the input bytes are a
// script of segments handed to HIDLIN (page columns far beyond both ends of
// the page, steep and vertical segments, NaN and infinite coordinates, any
// last column), and of small whole surfaces (up to 12 x 12 points, any z,
// any view angles and perspective) drawn by the hidden-line routine.
//
// Checks: every line drawn lies in the page columns 1..2970 with page rows
// within +-1,000,000; the last column is -1, the one given, or a page column;
// the horizons are only ever written inside the page (the sanitizers see the
// rest).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "viewer3d/survix_plots.h"
#include "viewer3d/survix_state.h"

namespace {

void check_lines(const survix::PlotRecorder& rec) {
    for (const auto& c : rec.calls) {
        if (c.kind != 'L') continue;
        if (c.a < 1 || c.a > survix::PAGE_COLUMNS || c.c < 1 || c.c > survix::PAGE_COLUMNS) std::abort();
        if (std::abs(c.b) > 1000000 || std::abs(c.d) > 1000000) std::abort();
    }
}

double coordinate(FuzzBytes& in) {
    const uint8_t kind = in.byte() % 8;
    if (kind == 0) return in.bits();
    // Page columns from about -32000 to +32000 with a fraction.
    return in.int16() + in.byte() / 256.0;
}

void segments(FuzzBytes& in) {
    survix::Horizon top, bot;
    for (int c = 1; c <= survix::PAGE_COLUMNS; ++c) {
        top(c) = survix::PAGE_COLUMNS;
        bot(c) = -survix::PAGE_COLUMNS;
    }
    std::int32_t lastc = -1, lasty = 0;
    if (in.byte() % 4 == 0) {
        // Any last column; a last row as HIDLIN leaves it (within the page
        // rows it limits its points to).
        lastc = in.int32();
        lasty = in.int32() % 1000001;
    }
    const std::int32_t given = lastc;
    const survix::Text7 col1("BLACK  "), col2("RED    ");
    survix::PlotRecorder rec;
    rec.pass_to_library = false;
    survix::plot_recorder = &rec;
    const int count = 1 + in.byte() % 64;
    for (int k = 0; k < count && in.more(); ++k) {
        const double ua = coordinate(in), va = coordinate(in), ub = coordinate(in), vb = coordinate(in);
        survix::HIDLIN(ua, va, ub, vb, lastc, lasty, top, bot, col1, col2);
        if (lastc != -1 && lastc != given && (lastc < 1 || lastc > survix::PAGE_COLUMNS)) std::abort();
    }
    survix::plot_recorder = nullptr;
    check_lines(rec);
}

void surface(FuzzBytes& in) {
    survix::CB3DRecord& s = survix::CB3D;
    s = survix::CB3DRecord{};
    const int nx = 2 + in.byte() % 11, ny = 2 + in.byte() % 11;
    s.NX = nx;
    s.NY = ny;
    for (int i = 1; i <= nx; ++i) s.X(i) = -1.0 + 2.0 * (i - 1) / (nx - 1) * (1 + in.byte() % 4);
    for (int j = 1; j <= ny; ++j) s.T(j) = -1.0 + 2.0 * (j - 1) / (ny - 1) * (1 + in.byte() % 4);
    for (int k = 0; k < nx * ny; ++k) survix::Z1[k] = in.byte() % 16 == 0 ? in.bits() : in.int16() / 1000.0;
    s.ZMIN = 0.0;
    s.ZMAX = 1.0;
    const double alpha = in.int16() % 361, beta = in.int16() % 361;
    const double per = 1.0 + std::fabs(in.int16()) / 1000.0 + 1e-4;
    survix::view_record(alpha, beta, per, 1.65 * (1 + in.byte() % 4));
    survix::surface_area();
    survix::PROJ3(s.X(1), s.T(1), 0.0, s.CU1, s.CV1);
    survix::PROJ3(s.X(nx), s.T(1), 0.0, s.CU3, s.CV3);
    survix::PROJ3(s.X(1), s.T(ny), 0.0, s.CU2, s.CV2);
    survix::PROJ3(s.X(nx), s.T(ny), 0.0, s.CU4, s.CV4);
    const std::int32_t ioct = survix::octant(survix::lowest_corner());
    if (ioct < 1 || ioct > 8) std::abort();
    survix::PlotRecorder rec;
    rec.pass_to_library = false;
    survix::plot_recorder = &rec;
    survix::hidden_surface(survix::Z1, ioct, 1 + in.byte() % 4, 1 + in.byte() % 4, survix::Text7("BLACK  "),
                           survix::Text7("RED    "));
    survix::plot_recorder = nullptr;
    check_lines(rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    while (in.more()) {
        if (in.byte() % 2 == 0) {
            segments(in);
        } else {
            surface(in);
        }
    }
    return 0;
}
