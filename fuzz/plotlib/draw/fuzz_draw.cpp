// The drawing driven by arbitrary bytes: a script of calls to the pipeline
// and the style, width and colour routines with numbers of any value (NaN,
// infinities, the int limits), a clipping window or circle of any size, line
// offsets, joins and caps; texts of any bytes and length in the default and
// the two stroke fonts at any height, angle and justification; filled
// polygons with hatch patterns, plot symbols, frames and plot coordinates;
// on the raster page (VIRT) and on HPGL. Checks that the level stays within 0..3 and that every HPGL file
// has lines of at most 80 characters and ends with its end record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "platform/drive_path.h"
#include "plotlib/core/state.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace {

struct Input : FuzzBytes {
    double real() { return bits(); }
    // A coordinate: mostly on and around the page, sometimes any double.
    double coordinate() {
        const uint8_t kind = byte();
        if (kind < 200) return int16() * 0.25 + 1000.0;
        if (kind < 230) return int32();
        return real();
    }
    // A text of 0..7 raw bytes, terminated.
    std::string text() {
        size_t n = byte() % 8u;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return t.c_str();
    }
    // A text of any length up to 320 bytes (cut at a zero byte), for the
    // text routines' 256-character limit.
    std::string longText() {
        size_t n = byte();
        if (byte() & 1u) n += 64;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return t.c_str();
    }
    // A page position as an int: mostly on the page, sometimes any int, now
    // and then the continuation point (999, 999) of a text.
    int position() {
        const uint8_t kind = byte();
        if (kind < 220) return int16() / 8 + 1000;
        if (kind < 250) return int32();
        return 999;
    }
};

const char* const kTables[] = {"SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE", "RGRE", "VGA", "TEMP"};
const char* const kJustifications[] = {"LEFT", "CENT", "RIGH", "TOP", "MIDD", "BOTT"};
const char* const kColours[] = {"WHIT", "RED", "GREE", "YELL", "BLUE", "ORAN", "CYAN",
                                "MAGE", "BLAC", "FORE", "BACK", "GRAY", "HALF"};

void check_level() {
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state != nullptr && (state->level < 0 || state->level > 3)) std::abort();
}

int plotDevice = 0;
std::string plotFile;

void check_and_clean() {
    namespace fs = std::filesystem;
    if (plotDevice >= 401 && plotDevice <= 405) {
        std::ifstream in(plotFile, std::ios::binary);
        if (!in) std::abort();
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end - start > 80) std::abort();
            start = end + 1;
        }
        if (text.size() < 7 || text.compare(text.size() - 7, 7, "PU0,0;\n") != 0) std::abort();
    }
    plotDevice = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzzsupport::drive_root(), ec))
        if (entry.is_regular_file()) fs::remove(entry.path(), ec);
}

void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);  // frees the record with its driver record
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-draw");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    plotlib::metafl((in.byte() & 1u) ? "HPGL" : "VIRT");
    plotlib::filmod("DELE");
    plotlib::setfil("c:\\fz.plt");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level < 1) return 0;
    plotlib::errmod("PROT", "OFF");
    plotDevice = state->deviceCode;
    plotFile = platform::host_path(state->plotFileName);
    plotlib::LibraryState& s = *state;
    int steps = 0;
    while (in.more() && steps++ < 400) {
        switch (in.byte() % 38u) {
            case 0: plotlib::qqmove(s, in.coordinate(), in.coordinate()); break;
            case 1:
            case 2:
            case 3: plotlib::qqdraw(s, in.coordinate(), in.coordinate()); break;
            case 4: plotlib::qqpadd(s, in.coordinate(), in.coordinate()); break;
            case 5: plotlib::qqflush(s); break;
            case 6: plotlib::line(in.int32(), in.int32(), in.int32(), in.int32()); break;
            case 7: plotlib::lintyp(static_cast<int8_t>(in.byte())); break;
            case 8: {
                int lengths[12];
                const int n = in.byte() % 13 - 1;
                for (int i = 0; i < 12; ++i) lengths[i] = in.byte() % 2 ? in.int32() : in.byte() % 40;
                plotlib::myline(lengths, n);
                break;
            }
            case 9: {
                // Widths stay moderate: every ring of a width costs a pass.
                const uint8_t b = in.byte();
                plotlib::linwid(b < 240 ? b % 40 : in.int32());
                break;
            }
            case 10: plotlib::lnmlt(in.real()); break;
            case 11: plotlib::color(kColours[in.byte() % 13u]); break;
            case 12: plotlib::color(in.text().c_str()); break;
            case 13: plotlib::setrgb(in.real(), in.real(), in.real()); break;
            case 14: plotlib::setvlt(kTables[in.byte() % 9u]); break;
            case 15: {
                double r[5], g[5], b[5];
                for (int i = 0; i < 5; ++i) {
                    r[i] = in.byte() / 255.0;
                    g[i] = in.byte() / 255.0;
                    b[i] = (in.byte() & 1u) ? in.real() : 0.5;
                }
                plotlib::myvlt(r, g, b, in.byte() % 6);
                break;
            }
            case 16: plotlib::pagera(); break;
            case 17:
                // The clipping window as the axis routines would set it.
                plotlib::qqflush(s);
                s.clipXMin = in.int16();
                s.clipYMin = in.int16();
                s.clipXMax = in.int16();
                s.clipYMax = in.int16();
                s.circleClip = 0;
                break;
            case 18:
                plotlib::qqflush(s);
                s.circleClip = 1;
                s.clipCentreX = in.coordinate();
                s.clipCentreY = in.coordinate();
                s.clipRadius = in.int16() * 0.25;
                break;
            case 19:
                s.lineOffset = (in.byte() & 1u) ? 0.0 : in.int16() * 0.1;
                break;
            case 20:
                plotlib::qqflush(s);
                s.joinStyle = in.byte() % 3;
                s.capStyle = in.byte() % 3;
                break;
            case 21: plotlib::qqdshrst(s); break;
            case 22: {
                double xs[5], ys[5];
                const int n = in.byte() % 6;
                for (int i = 0; i < 5; ++i) {
                    xs[i] = in.coordinate();
                    ys[i] = in.coordinate();
                }
                plotlib::qqpolout(s, xs, ys, n);
                break;
            }
            case 23: plotlib::solid(); break;
            case 24: {
                // Heights stay moderate mostly: a glyph costs its height in steps.
                const uint8_t b = in.byte();
                plotlib::height(b < 240 ? 1 + b % 150 : in.int32());
                break;
            }
            case 25: plotlib::angle((in.byte() & 1u) ? in.int16() : in.int32()); break;
            case 26:
            case 27: {
                const std::string t = in.longText();
                const int x = in.position(), y = in.position();
                plotlib::messag(t.c_str(), x, y);
                break;
            }
            case 28: plotlib::nlmess(in.longText().c_str()); break;
            case 29:
                switch (in.byte() % 3u) {
                    case 0: plotlib::grvalf(); break;
                    case 1: plotlib::simplx(); break;
                    default: plotlib::complx(); break;
                }
                break;
            case 30: {
                const uint8_t b = in.byte();
                plotlib::txtjus(b < 240 ? kJustifications[b % 6u] : in.text().c_str());
                break;
            }
            case 31: {
                int xs[6], ys[6];
                const int n = in.byte() % 8 - 1;
                for (int i = 0; i < 6; ++i) {
                    xs[i] = in.position();
                    ys[i] = in.position();
                }
                plotlib::areaf(xs, ys, n < 6 ? n : 6);
                break;
            }
            case 32: {
                const uint8_t b = in.byte();
                plotlib::qqselpat(s, b < 200 ? b % 20 - 1 : in.int32());
                break;
            }
            case 33: plotlib::qqpatset(s, in.byte() % 10, in.byte() % 5, in.byte() % 10, in.byte() % 2); break;
            case 34: {
                s.symbolSize = 1 + in.byte() % 120;
                s.symbolAngle = (in.byte() & 1u) ? 0.0 : in.int16();
                const int n = static_cast<int8_t>(in.byte());
                const int x = in.position(), y = in.position();
                plotlib::qqsymb(s, n, x, y);
                break;
            }
            case 35: {
                const int x = in.position(), y = in.position();
                const int w = in.int16(), h = in.int16();
                const int t = static_cast<int8_t>(in.byte()) % 12;
                plotlib::qqframe(s, x, y, w, h, t, (in.byte() & 1u) ? 0.0 : in.int16());
                break;
            }
            case 36: plotlib::xmove(in.coordinate(), in.coordinate()); break;
            case 37: plotlib::xdraw(in.coordinate(), in.coordinate()); break;
        }
        check_level();
    }
    plotlib::grvfin();
    check_level();
    check_and_clean();
    return 0;
}
