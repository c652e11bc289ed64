// The simulator's live plot, headless: bytes give the axis ranges (any bit
// pattern: NaN, infinities, 1e308 and denormals included) for AXSCAL, RTOTXT
// and ITOTXT, then for LIVPLT, and up to 1000 time points for COLTAB, whose
// times and curve values are either steps along the axis or any bit pattern.
// The window must open and close again, AXSCAL never claims more ticks than
// the lists hold, each COLTAB call draws at most eight segments and ends with
// SENDBF, and every label text has the shape of its edit format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "platform/fortran_types.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/life/entries.h"
#include "plotlib/life/entry_seam.h"
#include "simulator/results/live_plot.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_live_plot: %s\n", what);
    std::abort();
}

// Entry calls since the last look.
struct Seen {
    int lines = 0, colours = 0, sendbf = 0, other = 0;
    const char* last = "";
};
Seen seen;

void record(void*, const plotlib::EntryCall& call) {
    if (std::strcmp(call.name, "LINE") == 0) ++seen.lines;
    else if (std::strcmp(call.name, "COLOR") == 0) ++seen.colours;
    else if (std::strcmp(call.name, "SENDBF") == 0) ++seen.sendbf;
    else ++seen.other;
    seen.last = call.name;
}

// A value: either a small multiple of `unit` or any bit pattern.
double value(FuzzBytes& in, double unit) {
    const uint8_t how = in.byte();
    if (how % 4 == 0) return in.bits();
    return in.int16() * unit / 256.0;
}

void check_exponent_text(const platform::FText<6>& t) {
    if (t(1) != '+' && t(1) != '-') fail("ITOTXT text without a sign");
    for (std::size_t i = 2; i <= 6; ++i) {
        const char c = t(i);
        if (!(c == ' ' || c == '*' || (c >= '0' && c <= '9'))) fail("ITOTXT text with a stray character");
    }
}

void axis(FuzzBytes& in) {
    double a = value(in, 1.0e-6), b = value(in, 1.0e-6);
    if (in.byte() % 2 == 0) b = a + value(in, 1.0);
    sim::TickValues ticks{};
    sim::TickTexts texts;
    int count = -1, n = 0;
    double step = 0;
    sim::AXSCAL(a, b, ticks, texts, count, n, step);
    if (count < 0 || count > 11) fail("AXSCAL tick count outside 0..11");
    if (step != 0.2 && step != 0.5 && step != 1.0) fail("AXSCAL step not 0.2, 0.5 or 1.0");
    for (int j = 1; j <= count; ++j)
        if (step == 1.0) check_exponent_text(texts(j));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-live-plot");
    ::setenv("KAVRO_HEADLESS", "1", 1);
    // A small screen keeps the window and its copies cheap.
    ::setenv("KAVRO_SCREEN", "480x320x32", 1);
    ::unsetenv("KAVRO_WINDOW_DUMP");
    // Warnings of far-away coordinates go to standard output: not to the log.
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    plotlib::qqentrec(record, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh library record for every input.
    int slots = 0;
    plotlib::qqstslot(1, slots);
    FuzzBytes in{data, size};

    for (int k = in.byte() % 4; k > 0; --k) axis(in);
    {
        platform::FText<10> r;
        sim::RTOTXT(in.bits(), r);
        platform::FText<6> i;
        sim::ITOTXT(in.int32(), i);
        check_exponent_text(i);
    }

    // The ranges as the main program makes them, or any values.
    double ta = 0.0, te = value(in, 1.0e-7), i0 = value(in, 1.0), ud = value(in, 10.0);
    if (in.byte() % 4 == 0) ta = value(in, 1.0e-7);
    const double imin = -1.5 * i0, imax = i0;
    double umin = -1.5 * ud, umax = 1.01 * ud;
    const double pmin = 0.0;
    double pmax = (ud < 0 ? -ud : ud) * 1.5 * (i0 < 0 ? -i0 : i0) * 1.5;
    if (in.byte() % 8 == 0) pmax = in.bits();
    double xfac = 0, yfac = 0, ufac = 0, pfac = 0;
    int nyp = 1, nxp = 1, ixoff = 0, iyoff = 0;
    const platform::FText<72> c1(std::string_view(reinterpret_cast<const char*>(data), 72 < size ? 72 : size));
    const platform::FText<72> c2("second comment line");
    seen = Seen{};
    sim::LIVPLT(ta, te, imin, imax, umin, umax, pmin, pmax, xfac, yfac, ufac, pfac, c1, c2, nyp, nxp, ixoff, iyoff);
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) fail("LIVPLT left no open plot");
    if (std::strcmp(seen.last, "SENDBF") != 0) fail("LIVPLT did not end with SENDBF");
    if (nyp != 2100 || nxp != 2970) fail("LIVPLT page size");

    double t = ta;
    const double dt = (te - ta) / 64.0;
    for (int npt = 1; npt <= 1000 && in.more(); ++npt) {
        const uint8_t how = in.byte();
        // Any time, the same time again (1) or a step along the axis.
        if (how % 8 == 0) t = in.bits();
        else if (how % 8 != 1) t = t + dt * (how % 5);
        platform::Arr1<double, 8> yv;
        for (int k = 1; k <= 8; ++k) yv(k) = value(in, i0 == 0.0 ? 1.0 : i0);
        seen = Seen{};
        sim::COLTAB(npt, t, te, ta, yv, xfac, yfac, imax, imin, ixoff, iyoff);
        if (seen.sendbf != 1 || std::strcmp(seen.last, "SENDBF") != 0) fail("COLTAB did not end with one SENDBF");
        if (seen.lines > 8 || seen.colours != seen.lines || seen.other != 0) fail("COLTAB drew more than its curves");
        if (npt == 1 && seen.lines != 0) fail("COLTAB drew at the first point");
    }

    GRVFIN();
    if (plotlib::qqthrst()->level != 0) fail("GRVFIN left the plot open");
    return 0;
}
