// Fuzz target of the 3-D viewer's input: the plot files "SURVIX09.PLT",
// "SURVIX10.PLT", "SURVIX12.PLT", "SURVIX13.PLT" and "SURVIX32.PLT" are made
// of the input bytes and the whole program SURVIX runs on them headless with
// one of five answer scripts: a surface without hidden lines, a surface with
// hidden lines (log z), intersection lines, and the combined choices 33 and
// 34. Every end of the program unwinds as platform::ProgramStop.
//
// Layout of an input:
//   byte 0   bits 0-2 the script (value mod 5), bit 3 German texts, bit 4
//            the early build
//   byte 1   which of the five files exist (bit k for the k-th name above)
//   then     the files' bytes, one piece per existing file in that order,
//            pieces separated by the two bytes "#@"
//
// Checks: the program ends with status 0 or 1 and leaves no file outside
// the plot directory.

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
#include "viewer3d/survix_state.h"

namespace {

namespace fs = std::filesystem;

fs::path plot_dir() { return fs::path(fuzzsupport::drive_root()) / "Kavro_win" / "Kavro_plot"; }

constexpr const char* NAMES[5] = {"SURVIX09.PLT", "SURVIX10.PLT", "SURVIX12.PLT", "SURVIX13.PLT", "SURVIX32.PLT"};

// Answers after the file choice; the end of input counts as ENTER.
constexpr const char* SCRIPTS[5] = {
    // file, ranges, z data, z range, log, interpolation, surface,
    // expansion, colour, standard view, no hidden lines, LINX, LINT, one
    // turn by 30 degrees, then no more turns.
    "09\n\n\n\nn\n\nn\n\n2\n\n\n\n\ny\n75\n30\n\n\n",
    // the same with log z, interpolation onto 7 x 9 points and hidden lines.
    "09\n\n\n\ny\ny\n7\n9\nn\n\n\n\ny\n4\n2\n2\n\n",
    // intersection lines: every line over x, other colours, parameters.
    "09\n\n\n\nn\n\ny\n3\nx\na\n\ny\nn\ny\n\n\n",
    // choice 33 with a sequence of pictures.
    "33\n\n\nn\n\n\na\n\ny\n\n\n\n\n\n",
    // choice 34.
    "34\n\n\ny\n\n\n1\n\n\n\n\n\n",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-survix");
    ::setenv("KAVRO_HEADLESS", "1", 1);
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
    for (int k = 0; k < 5; ++k) {
        if ((present & (1u << k)) == 0) continue;
        const std::size_t cut = rest.find("#@");
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 2);
        std::ofstream out(plot_dir() / NAMES[k], std::ios::binary);
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }

    std::istringstream keyboard(SCRIPTS[(flags & 7) % 5]);
    platform::redirect_console(&keyboard, &fuzzsupport::null_screen());
    survix::reset_state();
    survix::LANG = (flags & 8) ? 1 : 2;
    survix::EARLY = (flags & 16) != 0;
    int status = 0;
    try {
        survix::SURVIX();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    platform::redirect_console(nullptr, nullptr);
    if (status != 0 && status != 1) std::abort();
    for (const auto& e : fs::recursive_directory_iterator(fuzzsupport::drive_root())) {
        if (e.is_regular_file() && e.path().parent_path() != plot_dir()) std::abort();
    }
    return 0;
}
