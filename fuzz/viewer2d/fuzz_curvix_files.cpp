// Fuzz target of the 2-D viewer's input: up to eight plot files
// "CURVIX01.PLT" .. "CURVIX08.PLT" are made of the input bytes and the whole
// program CURVIX runs on them headless, with fixed answers, through the
// plot and both exports. Every end of the program unwinds as
// platform::ProgramStop.
//
// Layout of an input:
//   byte 0   answers: bit 0 mode y, bit 1 German texts, bit 2 'n' at the
//            range question (then ENTER at every bound)
//   byte 1   which of the files 01 .. 08 exist (bit nn - 1)
//   then     the files' bytes, one piece per existing file in ascending
//            order, pieces separated by the two bytes "#@" (missing pieces
//            give empty files)
//
// Checks: the program ends with status 0 or 1, and a normal end leaves the
// data file in the plot directory with no NaN and nothing else anywhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_drive.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer2d/curvix_state.h"

namespace {

namespace fs = std::filesystem;

fs::path plot_dir() { return fs::path(fuzzsupport::drive_root()) / "Kavro_win" / "Kavro_plot"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-curvix");
    ::setenv("KAVRO_HEADLESS", "1", 1);
    // A small screen keeps each run's window and picture small.
    ::setenv("KAVRO_SCREEN", "480x320x32", 1);
    ::unsetenv("KAVRO_WINDOW_DUMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t present = data[1];
    std::error_code ec;
    fs::remove_all(plot_dir(), ec);
    fs::create_directories(plot_dir());

    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    for (int nn = 1; nn <= 8; ++nn) {
        if ((present & (1u << (nn - 1))) == 0) continue;
        const std::size_t cut = rest.find("#@");
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 2);
        std::ofstream out(plot_dir() / ("CURVIX0" + std::to_string(nn) + ".PLT"), std::ios::binary);
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }

    std::string answers = (flags & 1) ? "y\n" : "\n";
    answers += (flags & 4) ? "n\n\n\n\n\n\n\n\n\n\n" : "\n";
    answers += "\n";
    std::istringstream keyboard(answers);
    platform::redirect_console(&keyboard, &fuzzsupport::null_screen());
    curvix::LANG = (flags & 2) ? 1 : 2;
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
        bool data_file = false;
        for (const auto& e : fs::recursive_directory_iterator(fuzzsupport::drive_root())) {
            if (!e.is_regular_file()) continue;
            if (e.path().parent_path() != plot_dir()) std::abort();  // an export outside the plot directory
            const std::string name = e.path().filename().string();
            if (name.rfind("DATA2D-", 0) != 0) continue;
            data_file = true;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("NaN") != std::string::npos) std::abort();
        }
        if (!data_file) std::abort();
    }
    return 0;
}
