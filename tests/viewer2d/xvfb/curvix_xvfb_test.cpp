// CURVIX on a real (virtual) X display: while the program waits at its last
// ENTER, its window on the screen shows the picture it saved as PNG (the PNG
// holds at most 256 quantised colours, so the two agree within a tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/display_tools.h"
#include "tests/support/process.h"
#include "tests/support/screen_compare.h"
#include "tests/support/temp_drive.h"
#include "tests/viewer2d/curvix_fixture.h"

namespace {

namespace fs = std::filesystem;
TEST(CurvixOnDisplay, WindowShowsTheSavedPicture) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    if (const char* tool = testsupport::missingScreenTool()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << tool << " is missing";
        GTEST_SKIP() << tool << " missing";
    }
    const std::string program = CURVIX_PATH;
    ASSERT_TRUE(fs::exists(program)) << program;

    testsupport::TempDrive drive;
    drive.write_file(curvixtest::plot_name(1),
                     curvixtest::plain_layout(curvixtest::curve(
                         200, 1e-8, [](int k) { return 300.0 - 2.0 * k; }, "IDI (A)", "Current diode (A)")));
    drive.write_file(curvixtest::plot_name(3),
                     curvixtest::plain_layout(curvixtest::curve(
                         200, 1e-8, [](int k) { return -600.0 * std::pow(k / 199.0, 3.0); }, "UDIO (V)",
                         "Voltage diode (V)")));

    ::unsetenv("KAVRO_HEADLESS");
    ::unsetenv("KAVRO_SCREEN");
    ::unsetenv("KAVRO_WINDOW_DUMP");
    testsupport::RunningProgram run(program, drive.root());
    // Curves over time, the data ranges kept; then the program waits.
    run.send("\n\n");
    ASSERT_TRUE(run.wait_for_output("Press ENTER"));

    int x = -1, y = -1;
    const bool placed = testsupport::windowPlace("GRAVEX", drive.root() + "/where", x, y);
    testsupport::Picture screen;
    const bool shot = testsupport::screenshot(drive.root() + "/shot.ppm", screen);
    const testsupport::ProcessResult r = run.finish("\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Normal End of CURVIX"), std::string::npos) << r.output;
    ASSERT_TRUE(placed) << "no visible window";
    ASSERT_TRUE(shot);

    const std::string png = drive.root() + "/Kavro_win/Kavro_plot/CURVIX-2024.07.05-09.30-YT.PNG";
    ASSERT_TRUE(fs::exists(png)) << r.output;
    testsupport::Picture saved;
    ASSERT_TRUE(testsupport::readPng(png, drive.root() + "/saved.ppm", saved));
    ASSERT_EQ(saved.width, 1200);
    ASSERT_EQ(saved.height, 848);
    // The window at its place (715, 24 on a 1920-wide screen; the client
    // area lies inside the frame) ...
    EXPECT_GE(x, 715);
    EXPECT_LE(x, 715 + 8);
    // ... agrees with the PNG: background, axes and curves; only quantised
    // shades of the text's edges may differ a little.
    const long differ = testsupport::differingPixels(screen, x, y, saved, 48);
    ASSERT_GE(differ, 0) << "window at " << x << "," << y;
    EXPECT_LT(differ, saved.width * saved.height / 200) << "pixels that differ between the window and its PNG";
}

}  // namespace
