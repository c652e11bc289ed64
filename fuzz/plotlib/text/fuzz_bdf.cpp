// Fuzz target of the BDF bitmap fonts: the input is a .bdf file in the fonts
// folder of a data directory of its own. BMPFNT reads it (cache emptied for
// every input) and every character code is drawn through the text core on a
// raster page at the angles 0, 90 and 37 degrees, plus the codes above 255
// straight through the glyph painter. Nothing may read or write outside the
// glyph table or the page, or hang, whatever the file holds.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/text/hardware_fonts.h"

namespace {

std::string& font_path() {
    static std::string path;
    return path;
}

void remove_dir() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(font_path()).parent_path().parent_path(), ec);
}

// A data directory, an open raster page and a height of 12 pixels.
plotlib::LibraryState& setup() {
    static plotlib::LibraryState* state = nullptr;
    if (state != nullptr) return *state;
    char name[] = "/tmp/fuzz-bdf-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(name) / "fonts");
    font_path() = std::string(name) + "/fonts/complx12.bdf";
    std::atexit(remove_dir);
    setenv("GRAVEX", name, 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    plotlib::metafl("VIRT");
    plotlib::grvini();
    state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) std::abort();
    double ds = state->deviceScale;
    for (int h = 1; h <= 10000; ++h) {
        int s = static_cast<int>(ds >= 0.3 ? h * ds : h * ds * 1.2);
        if (s == 12) {
            plotlib::height(h);
            break;
        }
    }
    return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plotlib::LibraryState& state = setup();
    std::FILE* f = std::fopen(font_path().c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    plotlib::DriverState& ds = plotlib::ensureDriverState(state);
    plotlib::qqbdffre(ds);
    state.bdfSlot = -1;
    plotlib::BMPFNT("COMP");
    if (state.fontMode != 3) return 0;

    char line[112];
    for (int angleDeg : {0, 90, 37}) {
        plotlib::angle(angleDeg);
        for (int first = 1; first < 256; first += 110) {
            int n = 0;
            for (int code = first; code < first + 110 && code < 256; ++code) line[n++] = static_cast<char>(code);
            line[n] = '\0';
            plotlib::messag(line, 100, 1000);
        }
    }
    plotlib::angle(0);
    auto* font = static_cast<plotlib::BdfFont*>(ds.bdfFonts[state.bdfSlot]);
    for (int code = 256; code <= 264; ++code) plotlib::qqbdftxt(state, *font, code, 50, 50, 0, state.deviceCode);
    return 0;
}
