// SURVIX on a real (virtual) X display: the surface picture waits in its
// window for RETURN, and while it waits the window shows the picture the
// program saved as PNG (at most 256 quantised colours there, so the two
// agree within a tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/display_tools.h"
#include "tests/support/process.h"
#include "tests/support/screen_compare.h"
#include "tests/support/temp_drive.h"
#include "tests/viewer3d/survix_fixture.h"

namespace {

namespace fs = std::filesystem;
TEST(SurvixOnDisplay, SurfaceWindowShowsTheSavedPictureUntilReturn) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    if (const char* tool = testsupport::missingScreenTool()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << tool << " is missing";
        GTEST_SKIP() << tool << " missing";
    }
    const std::string program = SURVIX_PATH;
    ASSERT_TRUE(fs::exists(program)) << program;

    testsupport::TempDrive drive;
    drive.write_file(survixtest::plot_name(9),
                     survixtest::plain_layout(survixtest::grid(
                         30, 12, [](int ix, int it) { return std::exp(-0.1 * ix) * (1.0 + 0.2 * it); }, 1e-3, 1e-7)));
    const std::string where = drive.root() + "/where", shot = drive.root() + "/shot.ppm",
                      waiting = drive.root() + "/waiting";

    // The user: once the window asks to continue, a screenshot and the
    // window's place, a look that it still waits, then RETURN in the window.
    const std::string user =
        "(id=$(timeout 120 xdotool search --sync --onlyvisible --name 'to continue' | head -n 1); sleep 1; "
        "xdotool getwindowgeometry --shell \"$id\" > '" + where + "'; "
        "xwd -silent -root | xwdtopnm > '" + shot + "' 2>/dev/null; "
        "xdotool search --onlyvisible --name 'to continue' >/dev/null && touch '" + waiting + "'; "
        "xdotool mousemove 1300 400 sleep 0.3 key Return) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(user.c_str()), 0);

    ::unsetenv("KAVRO_HEADLESS");
    ::unsetenv("KAVRO_SCREEN");
    ::unsetenv("KAVRO_WINDOW_DUMP");
    // File 09, ranges and z data kept, linear, no interpolation, no
    // intersection lines: the surface with every default.
    testsupport::RunningProgram run(program, drive.root());
    std::string input = "09\n\n\n\n\n\nn\n";
    for (int k = 0; k < 20; ++k) input += "\n";
    const testsupport::ProcessResult r = run.finish(input);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Normal End of SURVIX"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(waiting)) << "the picture did not wait in its window";

    int x = -1, y = -1;
    testsupport::readWindowPlace(where, x, y);
    testsupport::Picture screen, saved;
    ASSERT_TRUE(testsupport::readPpm(shot, screen));
    const std::string png = drive.root() + "/Kavro_win/Kavro_plot/Survix-2024.07.05-09.30-09.PNG";
    ASSERT_TRUE(fs::exists(png)) << r.output;
    ASSERT_TRUE(testsupport::readPng(png, drive.root() + "/saved.ppm", saved));
    const long differ = testsupport::differingPixels(screen, x, y, saved, 48);
    ASSERT_GE(differ, 0) << "window at " << x << "," << y;
    EXPECT_LT(differ, saved.width * saved.height / 200) << "pixels that differ between the window and its PNG";
}

}  // namespace
