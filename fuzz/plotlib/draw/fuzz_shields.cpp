// Shielded regions and hidden-line horizons driven by arbitrary bytes: a
// script of shield, shlrec, shlrct, shlres and sortr2 with any arguments,
// regions of all six kinds stored with any values (polygons of up to 600
// corners), lines through the pipeline and straight into the region
// clipping, texts and symbols with automatic shielding, and the horizons
// with every mode, side and colouring on pages of any width; on the raster
// page (VIRT) and the GRAMET metafile. Checks after every step that the
// region store walks exactly to its value count with its region count.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/horizons.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/region_clipping.h"
#include "plotlib/draw/shields.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace {

// Turns the fuzz bytes into coordinates, page positions and short texts. Each value's first byte
// picks its range, so most values land near the page while a few reach the extremes.
struct Input : FuzzBytes {
    // A coordinate: mostly on and around the page, sometimes any double.
    double coordinate() {
        const uint8_t kind = byte();
        // Bytes 0..199 of the kind give an int16 step of a quarter around 1000, so an int16 of 4
        // gives 1001 and one of -8 gives 998.
        if (kind < 200) return int16() * 0.25 + 1000.0;
        if (kind < 230) return int32();
        return bits();
    }
    int position() {
        const uint8_t kind = byte();
        // Integer division truncates toward zero, so an int16 of -15 gives -1 + 1000 = 999 and one
        // of 7 gives 1000.
        if (kind < 220) return int16() / 8 + 1000;
        return int32();
    }
    std::string text() {
        // The length is 0..11, cut to the bytes that are left, so a text at the end of the input
        // can be shorter or empty.
        size_t n = byte() % 12u;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        // Building the result from c_str() ends the text at its first zero byte, whatever length
        // was read.
        return t.c_str();
    }
};

const char* const kKinds[] = {"MESS", "SYMB", "BARS", "PIE", "LEGE", "NONE"};
const char* const kActions[] = {"ON", "OFF", "VIS", "NOVI", "DELE", "RESE", "BAD"};

// Walks the shield value store from its start, one region header at a time, and aborts on any
// mismatch with the counts kept beside it.
void check_store() {
    const plotlib::LibraryState* s = plotlib::qqthrst();
    if (s == nullptr) return;
    if (s->level < 0 || s->level > 3) std::abort();
    const plotlib::LibraryState::ShieldBuffer& b = s->shields;
    if (b.shieldValueCount < 0 || b.shieldValueCount > plotlib::kShieldCapacity) std::abort();
    int pos = 0, regions = 0, users = 0;
    while (pos < b.shieldValueCount) {
        const int16_t* v = b.shieldValues + pos;
        // Header digits: the hundreds give the kind 1..6, the tens 0 marks a user region and the
        // units must be 0 or 1. For example 201 is kind 2, a user region, units 1, and 310 is kind
        // 3, not a user region.
        const int kind = v[0] / 100;
        if (kind < 1 || kind > 6 || v[0] % 10 > 1) std::abort();
        const int len = plotlib::qqshdlen(v);
        // A region shorter than five values, or one running past the value count, means the walk
        // has lost its place.
        if (len < 5 || pos + len > b.shieldValueCount) std::abort();
        if ((v[0] / 10) % 10 == 0) ++users;
        pos += len;
        ++regions;
    }
    if (pos != b.shieldValueCount || regions != b.shieldRegionCount) std::abort();
    // The user count is compared only when regions are stored, so an empty store may keep any user
    // count.
    if (users != b.shieldUserCount && regions > 0) std::abort();
}

void reset_library() {
    int count = 0;
    // Runs before every input, so each run starts from a fresh library record rather than the last
    // input's state.
    plotlib::qqstslot(1, count);
}

void clean_drive() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors go to ec, so a missing drive or a failed removal does not throw; only regular files
    // are removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzzsupport::drive_root(), ec))
        if (entry.is_regular_file()) fs::remove(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-shields");
    // The drawing routines' console output is discarded. If the redirection fails, the fuzzer
    // stops.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    // The low bit of the first byte chooses the GRAMET metafile or the raster page.
    plotlib::metafl((in.byte() & 1u) ? "GRMT" : "VIRT");
    plotlib::filmod("DELE");
    plotlib::setfil("c:\\fz.met");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    // If initialisation did not reach level 1, nothing can be drawn and the input ends.
    if (state == nullptr || state->level < 1) return 0;
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *state;
    int steps = 0;
    // At most 300 steps per input keeps each run short.
    while (in.more() && steps++ < 300) {
        // Since 256 = 12 × 20 + 16, the cases 0..15 each get 13 byte values and the cases 16..19
        // get 12.
        switch (in.byte() % 20u) {
            case 0: plotlib::shield(kKinds[in.byte() % 6u], kActions[in.byte() % 7u]); break;
            case 1: plotlib::shlrec(in.position(), in.position(), in.int16(), in.int16()); break;
            case 2:
                plotlib::shlrct(in.position(), in.position(), in.int16(), in.int16(),
                                (in.byte() & 1u) ? in.int16() * 0.5 : in.bits());
                break;
            case 3: plotlib::shlres(static_cast<int8_t>(in.byte())); break;
            case 4: {
                const int kind = in.byte() % 7;  // 0: no such kind
                std::vector<double> xs, ys;
                // Polygons get up to 39 corners and the other kinds up to 7; kind 0 still reaches
                // qqshdreg.
                int n = kind == plotlib::kRegionPolygon ? in.byte() % 40 : in.byte() % 8;
                // When the low three bits of the next byte are zero, one time in eight, the
                // polygon is given 600 corners.
                if (kind == plotlib::kRegionPolygon && (in.byte() & 7u) == 0) n = 600;
                for (int i = 0; i < n; ++i) {
                    xs.push_back(in.coordinate());
                    ys.push_back(in.coordinate());
                }
                plotlib::qqshdreg(s, kind, xs.data(), ys.data(), n);
                break;
            }
            case 5: plotlib::qqmove(s, in.coordinate(), in.coordinate()); break;
            case 6:
            case 7: plotlib::qqdraw(s, in.coordinate(), in.coordinate()); break;
            case 8: plotlib::qqflush(s); break;
            case 9: {
                // Straight into the region clipping, as the flush hands it.
                const double x1 = in.coordinate(), y1 = in.coordinate();
                const double x2 = in.coordinate(), y2 = in.coordinate();
                // Only finite endpoints are passed to qqshdclp. The pipeline cases still receive
                // NaN and infinities.
                if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))
                    plotlib::qqshdclp(s, x1, y1, x2, y2);
                break;
            }
            case 10: plotlib::qqshdlin(s, in.coordinate(), in.coordinate(), 2 + in.byte() % 2); break;
            case 11: plotlib::messag(in.text().c_str(), in.position(), in.position()); break;
            case 12: plotlib::angle(in.int16()); break;
            case 13:
                s.symbolSize = in.byte() % 2 ? in.int16() : in.byte();
                plotlib::qqsymb(s, in.byte() % 25 - 1, in.position(), in.position());
                break;
            case 14: {
                std::vector<double> x(in.byte() % 40), y(x.size());
                for (size_t i = 0; i < x.size(); ++i) {
                    // The low bit chooses any bit pattern or a value 0..4; the small values give
                    // many equal keys to sort.
                    x[i] = (in.byte() & 1u) ? in.bits() : in.byte() % 5;
                    // Each y starts as its own index.
                    y[i] = static_cast<double>(i);
                }
                const char* const orders[] = {"A", "d", "x", ""};
                plotlib::sortr2(x.data(), y.data(), static_cast<int>(x.size()),
                                orders[in.byte() % 4u]);
                break;
            }
            case 15: {
                // The horizons on a page of any width, through the pipeline.
                plotlib::qqflush(s);
                // Horizons made for another width than the page's.
                const uint8_t b = in.byte();
                const int pageWidth = s.pageWidthDev;
                // An odd b replaces the width: with bit 1 set, any int16, otherwise byte × 16
                // (0..4080, so 10 gives 160). An even b keeps the page width.
                if (b & 1u) s.pageWidthDev = (b & 2u) ? in.int16() : in.byte() * 16;
                plotlib::qqhorizn(s, 0, 0, 0);
                // The page width is restored at once, so only the horizons set up in this step see
                // the other width.
                s.pageWidthDev = pageWidth;
                s.horizon.horizonMode = in.byte() % 3;
                s.horizon.horizonSides = in.byte() % 3;
                s.horizon.horizonColouring = in.byte() % 2;
                s.horizon.horizonColourBelow = (in.byte() & 1u) ? -1 : 0x010000FF;
                s.horizon.horizonColourAbove = (in.byte() & 1u) ? -1 : 0x01FF0000;
                s.horizon.horizonColourDefault = in.byte();
                // Hidden-line mode is switched on only after the horizon fields above have been
                // set.
                s.hiddenLineMode = 1;
                break;
            }
            case 16:
                plotlib::qqflush(s);
                s.hiddenLineMode = 0;
                break;
            case 17:
                plotlib::qqhorizn(s, in.coordinate(), in.coordinate(),
                                  (in.byte() & 1u) ? plotlib::kPathDrawTo : plotlib::kPathMoveTo);
                break;
            case 18:
                plotlib::qqflush(s);
                plotlib::qqhorizn(s, 0, 0, 999);
                break;
            case 19: plotlib::linwid(in.byte() % 12); break;
        }
        check_store();
    }
    // The end mirrors cases 16 and 18: flush the pending path, switch hidden lines off, then close
    // the horizons before grvfin.
    plotlib::qqflush(s);
    s.hiddenLineMode = 0;
    plotlib::qqhorizn(s, 0, 0, 999);
    plotlib::grvfin();
    check_store();
    // Files are removed after each input, so the next one starts with an empty drive.
    clean_drive();
    return 0;
}
