// The whole road as a user takes it: the simulator on the example deck, the
// post-processor with fixed answers, then the viewer programs headless.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace curvix_road_test {

namespace {

namespace fs = std::filesystem;

// The fixture runs the real executables on a temporary drive whose plot directory is scanned
// afterwards.
class CurvixRoad : public ::testing::Test {
protected:
    // Headless mode is set once for the suite, and the window dump variable is removed so it
    // cannot change the runs.
    static void SetUpTestSuite() {
        ::setenv("KAVRO_HEADLESS", "1", 1);
        ::unsetenv("KAVRO_WINDOW_DUMP");
    }

    // Simulator and post-processor on the example deck; the plot files.
    void make_plot_files() {
        // The example deck is copied in, then the simulator runs with a single newline and the
        // post-processor with a fixed answer sequence; CURVIX01.PLT must exist afterwards.
        fs::copy_file(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat",
                      drive.host("C:\\Kavro_win\\Kavro-input.dat"), fs::copy_options::overwrite_existing);
        auto sim = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n", drive.root());
        ASSERT_EQ(sim.status, 0) << sim.output.substr(0, 3000);
        auto post = testsupport::run_program(KAVROP77_PATH, drive.root(), "\n\n\n77\n\n88\n\n\n\n", drive.root());
        ASSERT_EQ(post.status, 0) << post.output.substr(0, 3000);
        ASSERT_TRUE(drive.exists("C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT"));
    }

    // The PNG and data files written into the plot directory.
    std::vector<fs::path> exports(const std::string& prefix, const std::string& suffix) {
        // A name is kept when rfind(prefix, 0) == 0, a starts-with test, and it ends with suffix;
        // the size check keeps compare's offset from going below zero.
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot\\"))) {
            const std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0 && n.size() >= suffix.size() &&
                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    testsupport::TempDrive drive;
};

TEST_F(CurvixRoad, BothModesAndBothLanguagesReachTheNormalEnd) {
    make_plot_files();
    struct Case {
        const char* program;
        const char* input;
        const char* end;
        const char* suffix;
    };
    // Each case runs a viewer on the same plot files and expects one PNG with the mode's suffix
    // and one data file.
    const Case cases[] = {{CURVIX_PATH, "\n\n\n", " Normal End of CURVIX", "-YT.PNG"},
                          {CURVIX_PATH, "y\n\n\n", " Normal End of CURVIX", "-UI.PNG"},
                          {CURVIX_DE_PATH, "n\nn\n\n\n\n\n\n\n\n\n\n", " Normales Ende von CURVIX", "-YT.PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = testsupport::run_program(c.program, drive.root(), c.input, drive.root());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.end), std::string::npos) << r.output;
        const auto pngs = exports("CURVIX-", c.suffix);
        ASSERT_EQ(pngs.size(), 1u);
        // pngcheck in quiet mode must exit with 0 on the exported picture.
        EXPECT_EQ(std::system(("pngcheck -q '" + pngs[0].string() + "' >/dev/null").c_str()), 0);
        const auto data = exports("DATA2D-", ".DAT");
        ASSERT_EQ(data.size(), 1u);
        EXPECT_GT(fs::file_size(data[0]), 0u);
    }
}

TEST_F(CurvixRoad, AFileSizeLimitFailsTheExportsWithoutKillingTheProgram) {
    make_plot_files();
    // The picture and the data file are larger than 1 KiB: their writing fails.
    const auto r = testsupport::run_program(CURVIX_PATH, drive.root(), "\n\n\n", drive.root(), 1024);
    // A status below 128 shows that no signal ended the program, while the IOSTAT 192 report shows
    // that the failed write was reported.
    EXPECT_LT(r.status, 128) << "ended by a signal: " << r.output;
    EXPECT_NE(r.output.find(" IOSTAT= 192 File size limit exceeded"), std::string::npos) << r.output;
}

TEST_F(CurvixRoad, EmptyPlotDirectoryEndsWithStatusOne) {
    // No plot files are made; the English run gets one newline, and the German run still ends with
    // status 1 on empty input.
    const auto r = testsupport::run_program(CURVIX_PATH, drive.root(), "\n", drive.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" No files on harddisk\n Error, End of KAVROP77;\n Press ENTER"), std::string::npos)
        << r.output;
    const auto de = testsupport::run_program(CURVIX_DE_PATH, drive.root(), "", drive.root());
    EXPECT_EQ(de.status, 1);
    EXPECT_NE(de.output.find(" Keine Dateien auf der Festplatte"), std::string::npos) << de.output;
}

}  // namespace

}  // namespace curvix_road_test
