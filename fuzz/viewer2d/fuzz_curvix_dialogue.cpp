// Fuzz target of the 2-D viewer's console dialogue: three valid plot files
// (current, power, voltage) and the input bytes as the answer lines of a
// whole headless run: mode question, range question and every bound group,
// typed numbers through the shared number parser.
//
// Checks: the program ends (an answer that can never become valid stops it
// once the input has ended) with status 0 or 1; a normal end leaves ranges
// whose upper bounds lie above their lower ones and a data file without NaN.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer2d/curvix_state.h"

namespace {

namespace fs = std::filesystem;

fs::path plot_dir() { return fs::path(fuzzsupport::drive_root()) / "Kavro_win" / "Kavro_plot"; }

void write_plot(int nn, const std::string& header, double (*value)(int)) {
    std::string out = platform::format_records("(I5)", {20}).front() + "\r\n";
    std::vector<platform::FmtItem> t, v;
    for (int k = 0; k < 20; ++k) {
        t.emplace_back(k * 1e-7);
        v.emplace_back(value(k));
    }
    for (const auto& r : platform::format_records("(9(1PE14.7))", t)) out += r + "\r\n";
    for (const auto& r : platform::format_records("(9(1PE14.7))", v)) out += r + "\r\n";
    std::string title(90 - header.size(), ' ');
    out += title + header + "\r\n";
    out += " fuzz                                            date=05.07.2024 t=09:30\r\n second\r\n";
    std::ofstream(plot_dir() / ("CURVIX0" + std::to_string(nn) + ".PLT"), std::ios::binary) << out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-curvix-dialogue");
    ::setenv("KAVRO_HEADLESS", "1", 1);
    ::setenv("KAVRO_SCREEN", "480x320x32", 1);
    ::unsetenv("KAVRO_WINDOW_DUMP");
    write_plot(1, "IDI (A)", [](int k) { return 200.0 - 20.0 * k; });
    write_plot(2, "PDIO (W)", [](int k) { return 50.0 * k; });
    write_plot(3, "UDIO (V)", [](int k) { return -30.0 * k + 1.0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream keyboard(std::string(reinterpret_cast<const char*>(data), size));
    platform::redirect_console(&keyboard, &fuzzsupport::null_screen());
    curvix::LANG = 2;
    int status = 0;
    try {
        curvix::CURVIX();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    platform::redirect_console(nullptr, nullptr);
    if (status != 0 && status != 1) std::abort();
    if (status == 0) {
        const curvix::CB2DRecord& s = curvix::CB2D;
        if (!(s.TMAX > s.TMIN) || !(s.IMAX > s.IMIN) || !(s.UMAX > s.UMIN)) std::abort();
        for (const auto& e : fs::directory_iterator(plot_dir())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("DATA2D-", 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("NaN") != std::string::npos) std::abort();
        }
    }
    return 0;
}
