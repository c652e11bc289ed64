// The vector file writers driven by arbitrary bytes: the input picks one of
// the ten vector devices (a device this build cannot open yet is skipped, as
// grvini would refuse it) and a script of public calls: colours by keyword
// and RGB, line widths, plot-coordinate moves and draws of any value, filled
// rectangles and polygons, texts of any bytes at any angle and height. After
// grvfin the file is checked: PostScript lines of at most 80 characters and
// its end; every PDF cross-reference offset at its "n 0 obj"; the CGM
// element walk reaching END METAFILE in whole 80-byte blocks; the SVG and
// IPE document ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "platform/drive_path.h"
#include "plotlib/core/state.h"
#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "plotlib/life/open_plot.h"

namespace {

struct Device {
    const char* keyword;
    int code;
};
const Device kDevices[] = {{"POST", 501}, {"PSCL", 502}, {"EPS", 503}, {"PS", 504}, {"PDF", 511},
                           {"SVG", 801},  {"IPE", 802},  {"CGM", 211}, {"WMF", 221}, {"EMF", 231}};
const char* const kPages[] = {"DA4L", "DA4P", "USAL", "PS4P"};
const char* const kColours[] = {"RED", "GREE", "BLUE", "FORE", "BACK", "WHIT", "BLAC", "CYAN"};

struct Input : FuzzBytes {
    // A text of 0..40 raw bytes (a zero byte ends it early).
    std::string text() {
        size_t n = byte() % 41u;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return std::string(t.c_str());
    }
    // A plot coordinate: mostly on and around the page, sometimes any double.
    double coordinate() {
        const uint8_t kind = byte();
        if (kind < 8) return bits();
        return int16() * 0.1 + 1500.0;
    }
};

bool ends_with(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

void check_postscript(const std::string& text, bool eps) {
    if (text.rfind("%!PS-Adobe-", 0) != 0) std::abort();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start > 80) std::abort();
        start = end + 1;
    }
    // The page end's words may be broken over two lines like any others.
    if (!ends_with(text, eps ? "grestore \n" : "%%EOF \n")) std::abort();
}

// Every in-use entry of the cross-reference table points at its object.
void check_pdf(const std::string& text) {
    const size_t at = text.rfind("startxref");
    if (at == std::string::npos) std::abort();
    const long xref = std::strtol(text.c_str() + at + 9, nullptr, 10);
    if (xref <= 0 || static_cast<size_t>(xref) >= text.size() || text.compare(static_cast<size_t>(xref), 4, "xref") != 0)
        std::abort();
    const char* p = text.c_str() + xref + 4;
    char* next = nullptr;
    const long first = std::strtol(p, &next, 10);
    const long count = std::strtol(next, &next, 10);
    if (first != 0 || count <= 0) std::abort();
    while (*next == ' ' || *next == '\r' || *next == '\n') ++next;
    const size_t table = static_cast<size_t>(next - text.c_str());
    for (long i = 0; i < count; ++i) {
        const size_t entry = table + static_cast<size_t>(i) * 20;
        if (entry + 20 > text.size()) std::abort();
        if (text[entry + 17] != 'n') continue;
        const size_t offset = static_cast<size_t>(std::strtol(text.c_str() + entry, nullptr, 10));
        const std::string head = std::to_string(i) + " 0 obj";
        if (offset >= text.size() || text.compare(offset, head.size(), head) != 0) std::abort();
    }
}

// The element walk: header word class/id/length (long form for 31), the
// parameters padded to an even length; END METAFILE (class 0, id 2) must
// come, followed by nothing but the blanks of the last block.
void check_cgm(const std::string& b) {
    if (b.empty() || b.size() % 80 != 0) std::abort();
    size_t pos = 0;
    while (pos + 2 <= b.size()) {
        const unsigned word = (static_cast<uint8_t>(b[pos]) << 8) | static_cast<uint8_t>(b[pos + 1]);
        pos += 2;
        const unsigned cls = word >> 12, id = (word >> 5) & 0x7Fu;
        size_t length = word & 0x1Fu;
        if (length == 31) {
            // Long form: partitions of up to 32767 bytes, bit 15 says more follow.
            for (;;) {
                if (pos + 2 > b.size()) std::abort();
                const unsigned l = (static_cast<uint8_t>(b[pos]) << 8) | static_cast<uint8_t>(b[pos + 1]);
                pos += 2;
                const size_t part = l & 0x7FFFu;
                if ((l & 0x8000u) == 0) {
                    pos += part + (part & 1u);
                    break;
                }
                pos += part;
            }
        } else {
            pos += length + (length & 1u);
        }
        if (pos > b.size()) std::abort();
        if (cls == 0 && id == 2) {
            for (size_t i = pos; i < b.size(); ++i)
                if (b[i] != ' ') std::abort();
            return;
        }
    }
    std::abort();
}

void check_file(int code, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::abort();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (code >= 501 && code <= 504) check_postscript(text, code == 503);
    if (code == 511) check_pdf(text);
    if (code == 211) check_cgm(text);
    if (code == 801 && !ends_with(text, "</svg>\n")) std::abort();
    if (code == 802 && !ends_with(text, "</ipe>\n")) std::abort();
    if ((code == 221 || code == 231) && text.empty()) std::abort();
}

void remove_files() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzzsupport::drive_root(), ec))
        if (entry.is_regular_file()) fs::remove(entry.path(), ec);
}

void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-vector");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    const Device& device = kDevices[in.byte() % 10u];
    if (!plotlib::qqdevok(device.code)) return 0;
    plotlib::metafl(device.keyword);
    plotlib::setpag(kPages[in.byte() % 4u]);
    plotlib::filmod("DELE");
    plotlib::setfil("c:\\fz.out");
    plotlib::errmod("PROT", "OFF");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) std::abort();
    const std::string path = platform::host_path(state->plotFileName);

    while (in.more()) {
        switch (in.byte() % 10u) {
            case 0: plotlib::color(kColours[in.byte() % 8u]); break;
            case 1: {
                const double r = in.byte() / 255.0, g = in.byte() / 255.0, b = in.byte() / 255.0;
                plotlib::setrgb(r, g, b);
                break;
            }
            case 2: plotlib::linwid(in.byte() % 40); break;
            case 3: {
                const double x = in.coordinate();
                plotlib::xmove(x, in.coordinate());
                break;
            }
            case 4:
            case 5: {
                const double x = in.coordinate();
                plotlib::xdraw(x, in.coordinate());
                break;
            }
            case 6: {
                const double x1 = in.int16() * 0.1 + 1500.0, y1 = in.int16() * 0.1 + 1000.0;
                const double x2 = in.int16() * 0.1 + 1500.0, y2 = in.int16() * 0.1 + 1000.0;
                plotlib::qqfilrct(*state, x1, y1, x2, y2, in.int32());
                break;
            }
            case 7: {
                int xs[8], ys[8];
                const int n = 3 + in.byte() % 6u;
                for (int i = 0; i < n; ++i) {
                    xs[i] = in.int16() / 8 + 1500;
                    ys[i] = in.int16() / 8 + 1000;
                }
                plotlib::areaf(xs, ys, n);
                break;
            }
            case 8: {
                const int x = in.int16() / 8 + 1500, y = in.int16() / 8 + 1000;
                plotlib::messag(in.text().c_str(), x, y);
                break;
            }
            case 9:
                plotlib::angle(in.int16() % 720);
                plotlib::height(1 + in.byte() % 200);
                break;
        }
        if (state->level < 1 || state->level > 3) std::abort();
    }
    plotlib::grvfin();
    if (state->level != 0) std::abort();
    check_file(device.code, path);
    remove_files();
    return 0;
}
