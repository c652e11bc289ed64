// Fuzz target of the TrueType reader: the input is a font file. tffont
// loads it (replacing the previous input's tables); on success every code
// 32..264 is drawn filled through the text core on a raster page, upright
// and at 37 degrees, and once more measured by nlmess. Nothing may read
// outside the file's tables or the glyph data, or hang, whatever the bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"

namespace {

std::string& font_path() {
    static std::string path;
    return path;
}

void remove_dir() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(font_path()).parent_path(), ec);
}

plotlib::LibraryState& setup() {
    static plotlib::LibraryState* state = nullptr;
    if (state != nullptr) return *state;
    char name[] = "/tmp/fuzz-ttf-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    font_path() = std::string(name) + "/font.ttf";
    std::atexit(remove_dir);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    plotlib::metafl("VIRT");
    plotlib::grvini();
    state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) std::abort();
    plotlib::shdcha();
    return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plotlib::LibraryState& state = setup();
    std::FILE* f = std::fopen(font_path().c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    state.fontMode = 0;
    plotlib::tffont(font_path().c_str());
    if (state.fontMode != 4) return 0;

    char line[120];
    plotlib::height(40);
    for (int angleDeg : {0, 37}) {
        plotlib::angle(angleDeg);
        for (int first = 32; first <= 264; first += 117) {
            int n = 0;
            for (int code = first; code < first + 117 && code <= 255; ++code) line[n++] = static_cast<char>(code);
            line[n] = '\0';
            if (n > 0) plotlib::messag(line, 100, 1000);
        }
        // Codes above 255 are reached only through the text core's codes.
        for (int code = 256; code <= 264; ++code) plotlib::qqdchar(state, code);
    }
    plotlib::angle(0);
    line[0] = 'A';
    line[1] = 'g';
    line[2] = '\0';
    (void)plotlib::nlmess(line);
    return 0;
}
