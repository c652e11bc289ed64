// The simulator's live plot on a real (virtual) X display: a run in screen
// mode, resumed with ENTER at its first stop, waits at its end in the plot
// window until RETURN is pressed there; the window's client area then shows
// exactly the picture that the window dump of the page end holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/display_tools.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using testsupport::have;

// The simulator of this build: named by the build, else beside the test
// program's folder (<build>/tests/.. /simulator/kavro77).
std::string kavro77() {
#ifdef KAVRO77_PATH
    return KAVRO77_PATH;
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "simulator" / "kavro77").string();
#endif
}

std::string example_screen_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf() << "LO=F,T,F,F,T,0\n";
    return s.str();
}

// A missing tool skips the test on a developer's machine and fails it in CI.
bool tools_missing(std::string& which) {
    for (const char* tool : {"xdotool", "xwd", "xwdtopnm"})
        if (!have(tool)) {
            which = tool;
            return true;
        }
    return false;
}

TEST(LivePlotOnDisplay, RunWaitsForReturnAndShowsTheDumpedPicture) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    std::string missing;
    if (tools_missing(missing)) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << missing << " is missing";
        GTEST_SKIP() << missing << " missing";
    }
    const std::string program = kavro77();
    ASSERT_TRUE(fs::exists(program)) << program;

    testsupport::TempDrive drive;
    drive.write_file("C:\\Kavro_win\\Kavro-input.dat", example_screen_deck());
    const std::string dump = drive.root() + "/dump", shot = drive.root() + "/shot.ppm",
                      where = drive.root() + "/where", waiting = drive.root() + "/waiting";
    fs::create_directories(dump);

    // The user: once the window asks to continue, a screenshot of the
    // screen with the window's place, a look that it still waits, then
    // RETURN with the pointer in the window.
    const std::string user =
        "(id=$(timeout 120 xdotool search --sync --onlyvisible --name 'to continue' | head -n 1); sleep 1; "
        "xdotool getwindowgeometry --shell \"$id\" > '" + where + "'; "
        "xwd -silent -root | xwdtopnm > '" + shot + "' 2>/dev/null; "
        "xdotool search --onlyvisible --name 'to continue' >/dev/null && touch '" + waiting + "'; "
        "xdotool mousemove 1300 400 sleep 0.3 key Return) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(user.c_str()), 0);

    ::unsetenv("KAVRO_HEADLESS");
    ::unsetenv("KAVRO_SCREEN");
    ::setenv("KAVRO_WINDOW_DUMP", dump.c_str(), 1);
    testsupport::RunningProgram run(program, drive.root());
    const testsupport::ProcessResult r = run.finish("\n");
    ::unsetenv("KAVRO_WINDOW_DUMP");

    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Normal End of KAVRO"), std::string::npos);
    EXPECT_TRUE(fs::exists(waiting)) << "the run did not wait in its window";

    // The client area's place on the screen (X=..., Y=... lines).
    int x = -1, y = -1;
    {
        std::ifstream in(where);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
            if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
        }
    }
    testsupport::Picture dumped, screen;
    ASSERT_TRUE(testsupport::readPpm(dump + "/gravex-w1-1.ppm", dumped));
    ASSERT_TRUE(testsupport::readPpm(shot, screen));
    ASSERT_EQ(dumped.width, 1200);
    ASSERT_EQ(dumped.height, 848);
    ASSERT_TRUE(x >= 0 && y >= 0 && x + dumped.width <= screen.width && y + dumped.height <= screen.height)
        << "window at " << x << "," << y;
    std::size_t differ = 0;
    for (int row = 0; row < dumped.height; ++row)
        for (int col = 0; col < dumped.width; ++col)
            for (int c = 0; c < 3; ++c) {
                const std::size_t on_screen = (static_cast<std::size_t>(y + row) * screen.width + x + col) * 3 + c;
                const std::size_t in_dump = (static_cast<std::size_t>(row) * dumped.width + col) * 3 + c;
                differ += screen.rgb[on_screen] != dumped.rgb[in_dump];
            }
    EXPECT_EQ(differ, 0u) << "samples that differ between the window and its dump";
}

}  // namespace
