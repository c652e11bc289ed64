// Result files that cannot be read at all (empty, cut after the header, a
// folder in the file's place): one report for each and exit status 1. The
// plot files of an earlier run are gone all the same: the plot directory
// holds only what this run made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"
#include "tests/postproc/profile_fixture.h"
#include "tests/postproc/time_series_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/postproc/kavrop_run.h"

namespace postproc_test {
namespace unreadable_result_files_test {
namespace {

namespace fs = std::filesystem;

const std::string PT_LINE = " C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n";
const std::string PX_LINE = " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT\n";

using kavroptest::plot_files;
using kavroptest::run_kavrop;

// Plain layout, the whole window, time-series quantity 1; profile quantity 9.
const std::string ANSWERS = "\n\n\n1\n0\n\n9\n0\n\n\n\n";


std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The result files of one run and old plot files of both branches.
struct Drive {
    testsupport::TempDrive drive;
    SeriesFile series;
    ProfileFile profile;
    Drive() {
        series.points = made_points(12);
        profile.comment1 = series.comment1;
        profile.comment2 = series.comment2;
        drive.write_file(plot_name("01"), "old curve\r\n");
        drive.write_file(surface_name("09"), "old surface\r\n");
    }
};

struct SeriesCase {
    const char* what;
    void (*make)(Drive&);
    std::string report;  // the report of the fault, all its lines
};

TEST(PostprocUnreadableFiles, TimeSeriesFileThatCannotBeReadLeavesNoPlotFile) {
    const SeriesCase cases[] = {
        {"empty", [](Drive& d) { d.drive.write_file(SERIES_FILE, ""); },
         std::string(" Error during reading the first row of\n") + PT_LINE + " IOSTAT=  95\n"},
        {"header only", [](Drive& d) { d.drive.write_file(SERIES_FILE, d.series.bytes().substr(0, 72)); },
         std::string(" Error during reading the second row of\n") + PT_LINE + " IOSTAT=  95\n"},
        {"a folder", [](Drive& d) { fs::create_directories(d.drive.host(SERIES_FILE)); },
         std::string(" Error during opening the file\n") + PT_LINE + " IOSTAT= 140\n"},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d;
        d.drive.write_file(PROFILE_FILE, d.profile.bytes());
        c.make(d);
        const kavroptest::KavropRun r = run_kavrop(ANSWERS);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(count_of(r.screen, c.report), 1u) << r.screen;
        EXPECT_EQ(count_of(r.screen, " IOSTAT="), 1u) << "one report only: " << r.screen;
        EXPECT_EQ(r.screen.find(std::string(postproc::MSGT(42))), std::string::npos) << r.screen;
        EXPECT_EQ(r.screen.find('\0'), std::string::npos) << "no NUL characters on the screen";
        EXPECT_TRUE(r.screen.ends_with(" \n End of KAVROP77, Press ENTER\n")) << r.screen;
        EXPECT_EQ(plot_files(d.drive), std::vector<std::string>{});
    }
}

TEST(PostprocUnreadableFiles, ProfileFileThatIsAFolderIsReportedAndLeavesNoSurfaceFile) {
    Drive d;
    d.drive.write_file(SERIES_FILE, d.series.bytes());
    fs::create_directories(d.drive.host(PROFILE_FILE));
    const kavroptest::KavropRun r = run_kavrop(ANSWERS);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count_of(r.screen, std::string(" Error during opening the file\n") + PX_LINE + " IOSTAT= 140\n"), 1u)
        << r.screen;
    EXPECT_EQ(plot_files(d.drive), std::vector<std::string>{"CURVIX01.PLT"});
    // The time-series branch is not touched: its new file replaces the old one.
    EXPECT_NE(d.drive.read_file(plot_name("01")), "old curve\r\n");
}

TEST(PostprocUnreadableFiles, AMissingResultFileClearsTheOldPlotFilesOfItsBranch) {
    // The simulation made no profiles: the old surface files belong to another
    // run and go, as the whole plot directory used to.
    Drive d;
    d.drive.write_file(SERIES_FILE, d.series.bytes());
    const kavroptest::KavropRun r = run_kavrop(ANSWERS);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_FALSE(d.drive.exists(surface_name("09")));
    EXPECT_NE(d.drive.read_file(plot_name("01")), "old curve\r\n");
}

// Every plot file of an earlier run, all 45 names.
void write_old_plot_files(const testsupport::TempDrive& drive) {
    for (int nn = 1; nn <= 8; ++nn) drive.write_file(postproc::plot_file_name(postproc::CURVE_STEM, nn), "old\r\n");
    for (int nn = 1; nn <= 32; ++nn) drive.write_file(postproc::plot_file_name(postproc::SURFACE_STEM, nn), "old\r\n");
    drive.write_file(postproc::plot_file_name(postproc::CURVE_STEM, postproc::AXIS_9T), "old\r\n");
    for (int nn = postproc::AXIS_9T; nn <= postproc::AXIS_9M; ++nn)
        drive.write_file(postproc::plot_file_name(postproc::SURFACE_STEM, nn), "old\r\n");
}

struct RunCase {
    const char* what;
    void (*make)(Drive&);
    int status;
    std::vector<std::string> plot_files;  // all that the plot directory holds afterwards
};

TEST(PostprocUnreadableFiles, AfterARunThePlotDirectoryHoldsOnlyItsPlotFiles) {
    const RunCase cases[] = {
        {"both files read", [](Drive& d) { d.drive.write_file(SERIES_FILE, d.series.bytes()); d.drive.write_file(PROFILE_FILE, d.profile.bytes()); },
         0, {"CURVIX01.PLT", "SURVIX09.PLT"}},
        {"no profile file", [](Drive& d) { d.drive.write_file(SERIES_FILE, d.series.bytes()); }, 0, {"CURVIX01.PLT"}},
        {"profile comments differ", [](Drive& d) { d.profile.comment2 = "another run"; d.drive.write_file(SERIES_FILE, d.series.bytes()); d.drive.write_file(PROFILE_FILE, d.profile.bytes()); },
         1, {"CURVIX01.PLT"}},
        {"profile file cut after its header", [](Drive& d) { d.drive.write_file(SERIES_FILE, d.series.bytes()); d.drive.write_file(PROFILE_FILE, d.profile.bytes().substr(0, 176)); },
         1, {"CURVIX01.PLT"}},
        {"time-series file empty", [](Drive& d) { d.drive.write_file(SERIES_FILE, ""); d.drive.write_file(PROFILE_FILE, d.profile.bytes()); },
         1, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d;
        write_old_plot_files(d.drive);
        c.make(d);
        const kavroptest::KavropRun r = run_kavrop(ANSWERS);
        EXPECT_EQ(r.status, c.status) << r.screen;
        EXPECT_EQ(plot_files(d.drive), c.plot_files) << r.screen;
        // What is left is this run's, not an old file that happened to stay.
        for (const std::string& name : c.plot_files) {
            EXPECT_NE(d.drive.read_file(std::string(PLOT_DIR) + name), "old\r\n") << name;
        }
    }
}

}  // namespace
}  // namespace unreadable_result_files_test
}  // namespace postproc_test
