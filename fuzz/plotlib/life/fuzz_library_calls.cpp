// The plotting library driven by arbitrary bytes: entry calls with texts of
// any bytes and lengths, colours and points of any value (NaN and huge ones
// too) on the GRAMET, HPGL, Java and VIRT devices. Checks that the level
// stays within 0..3 and that every plot file that a plot leaves has lines of
// at most 80 characters (GRAMET, HPGL) and ends with its end record.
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
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"
#include "plotlib/life/entries.h"

namespace {

const char* const kDevices[] = {"GRMT", "HPGL", "HPA4", "HPA3", "HPA2", "HPA1", "JAVA", "VIRT"};
const char* const kPages[] = {"DA4L", "DA4P", "USAL", "HP1L", "DA0P", "KY4L", "PS4P", "USEL"};

struct Input : FuzzBytes {
    double real() { return bits(); }
    // A text of 0..15 raw bytes taken from the input (fewer at its end).
    TextDescriptor text() {
        size_t n = byte() % 16u;
        if (n > size - pos) n = size - pos;
        TextDescriptor t{reinterpret_cast<const char*>(data + pos), static_cast<int32_t>(n)};
        pos += n;
        return t;
    }
};

TextDescriptor word(const char* text) { return TextDescriptor{text, static_cast<int32_t>(std::strlen(text))}; }

void check_level() {
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state != nullptr && (state->level < 0 || state->level > 3)) std::abort();
}

bool ends_with(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

bool lines_within_80(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start > 80) return false;
        start = end + 1;
    }
    return true;
}

// The plot being drawn: its device and file, taken when grvini opened it.
int plotDevice = 0;
std::string plotFile;

void note_plot() {
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level < 1) return;
    plotDevice = state->deviceCode;
    plotFile = platform::host_path(state->plotFileName);
}

// Checks the file of the plot that just ended, then removes every file the
// plots left on the drive.
void check_files() {
    namespace fs = std::filesystem;
    // Screen windows and the in-memory raster page write no plot file.
    if (plotDevice > 200 && plotDevice != 603) {
        std::ifstream in(plotFile, std::ios::binary);
        if (!in) std::abort();
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (plotDevice == 201) {
            if (!lines_within_80(text) || !ends_with(text, " 9.0000000\n")) std::abort();
        } else if (plotDevice >= 401 && plotDevice <= 405) {
            if (!lines_within_80(text) || text.rfind(" SP1;\n", 0) != 0 || !ends_with(text, "PU0,0;\n")) std::abort();
        } else if (plotDevice == 701) {
            if (!ends_with(text, "  }\n}\n")) std::abort();
        }
    }
    plotDevice = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzzsupport::drive_root(), ec)) {
        if (entry.is_regular_file()) fs::remove(entry.path(), ec);
    }
}

void end_plot() {
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level == 0) return;
    GRVFIN();
    check_level();
    check_files();
}

// A fresh library record for every input.
void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);  // frees the record with its driver record
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-library");
    // Warnings and the end-of-run protocol go to standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    METAFL(word(kDevices[in.byte() % 8u]));
    FILMOD(word("DELE"));
    SETFIL(word("c:\\fz.plt"));
    while (in.more()) {
        plotlib::LibraryState* state = plotlib::qqthrst();
        const bool open = state != nullptr && state->level >= 1;
        switch (in.byte() % 16u) {
            case 0: METAFL(word(kDevices[in.byte() % 8u])); break;
            case 1: METAFL(in.text()); break;
            case 2: SETPAG(word(kPages[in.byte() % 8u])); break;
            case 3: SETPAG(in.text()); break;
            case 4: FILMOD(in.text()); break;
            case 5:
                GRVINI();
                note_plot();
                if (plotlib::qqthrst()->level >= 1) ERRMOD(word("PROT"), word("OFF"));
                break;
            case 6: end_plot(); break;
            case 7:
                if (open) plotlib::qqsetclr(*state, in.int32());
                break;
            case 8:
            case 9: {
                // Points on and around the page.
                double x = in.int16() * 0.1 + 1500.0;
                double y = in.int16() * 0.1 + 1000.0;
                if (open) plotlib::qqdrwlin(*state, x, y, (in.byte() & 1u) ? 2 : 3);
                break;
            }
            case 10: {
                double x = in.real();
                double y = in.real();
                int op = in.byte();
                if (open) plotlib::qqdrwlin(*state, x, y, op);
                break;
            }
            case 11: {
                // Sizes below 2048 either way: a page of 32767 x 32767 pixels
                // is legal but makes one input take minutes (a gigapixel page
                // filled, and written as a picture by the raster devices).
                int32_t x = in.int16(), y = in.int16(), w = in.int16() % 2048, h = in.int16() % 2048;
                WINDOW(x, y, w, h);
                break;
            }
            case 12: {
                int32_t v = in.int32();
                WINOPT(v, in.text());
                break;
            }
            case 13: {
                TextDescriptor item = in.text();
                ERRMOD(item, in.text());
                break;
            }
            case 14:
                SENDBF();
                plotlib::winupd();
                break;
            case 15:
                if (open) plotlib::erase();
                break;
        }
        check_level();
    }
    end_plot();
    return 0;
}
