// Result files that hold values that are not finite numbers (NaN, infinity):
// the post-processor names the file and the time point (or the record), makes
// no plot file of that branch and ends with exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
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
namespace damaged_values_test {
namespace {


constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const std::string PT_LINE = " C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n";
const std::string PX_LINE = " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT\n";

std::string at_point(int k) { return " Non-finite value (NaN or Inf) at time point " + std::to_string(k) + "\n"; }
std::string in_record(int r) { return " Non-finite value (NaN or Inf) in record " + std::to_string(r) + "\n"; }

using kavroptest::plot_files;
using kavroptest::run_kavrop;

// Plain layout, the whole window, time-series quantities 1 and 3 at every
// point; profile quantities 1 and 9 at every position and picture.
const std::string ANSWERS = "\n\n\n1\n3\n0\n\n1\n9\n0\n\n\n\n";


struct Files {
    SeriesFile series;
    ProfileFile profile;
    Files() {
        series.points = made_points(12);
        profile.times = {0.0, 4.0E-6, 8.0E-6};
        profile.comment1 = series.comment1;
        profile.comment2 = series.comment2;
    }
    void write(const testsupport::TempDrive& drive) const {
        drive.write_file(SERIES_FILE, series.bytes());
        drive.write_file(PROFILE_FILE, profile.bytes());
    }
};

TEST(PostprocDamagedValues, IntactFilesGiveEveryPlotFile) {
    testsupport::TempDrive drive;
    Files().write(drive);
    const kavroptest::KavropRun r = run_kavrop(ANSWERS);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(plot_files(drive),
              (std::vector<std::string>{"CURVIX01.PLT", "CURVIX03.PLT", "SURVIX01.PLT", "SURVIX09.PLT"}));
}

struct SeriesCase {
    const char* what;
    void (*damage)(SeriesFile&);
    std::string report;
};

TEST(PostprocDamagedValues, TimeSeriesFileGivesNoCurveFile) {
    const SeriesCase cases[] = {
        {"NaN in a quantity of a gathered point", [](SeriesFile& f) { f.points[4][3] = NaN; }, at_point(5)},
        {"infinite time met by the forward scan", [](SeriesFile& f) { f.points[0][0] = -INF; }, at_point(1)},
        {"NaN time met by the backward scan", [](SeriesFile& f) { f.points[11][0] = NaN; f.TLAST = 1.2E-5; }, at_point(12)},
        {"infinite value of a quantity not chosen", [](SeriesFile& f) { f.points[7][8] = INF; }, at_point(8)},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        Files files;
        c.damage(files.series);
        files.write(drive);
        const kavroptest::KavropRun r = run_kavrop(ANSWERS);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.screen.find(c.report + PT_LINE), std::string::npos) << r.screen;
        // The profile branch is not touched by the time-series file's damage.
        EXPECT_EQ(plot_files(drive), (std::vector<std::string>{"SURVIX01.PLT", "SURVIX09.PLT"}));
        EXPECT_EQ(r.screen.find("NaN\n"), std::string::npos);
    }
}

TEST(PostprocDamagedValues, ADamagedHeaderOfTheTimeSeriesLeavesNoPlotFile) {
    testsupport::TempDrive drive;
    Files files;
    files.series.TLAST = NaN;
    files.write(drive);
    drive.write_file(plot_name("01"), "old\r\n");
    drive.write_file(surface_name("01"), "old\r\n");
    const kavroptest::KavropRun r = run_kavrop(ANSWERS);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(in_record(1) + PT_LINE), std::string::npos) << r.screen;
    // The old files are gone with the rest of the earlier run. Without the
    // time series the profile file cannot be checked: it is left alone, with
    // no report of its own.
    EXPECT_EQ(plot_files(drive), std::vector<std::string>{});
    EXPECT_EQ(r.screen.find(std::string(postproc::MSGT(42))), std::string::npos) << r.screen;
}

struct ProfileCase {
    const char* what;
    void (*damage)(ProfileFile&);
    std::string report;
};

TEST(PostprocDamagedValues, ProfileFileGivesNoSurfaceFile) {
    const ProfileCase cases[] = {
        // Quantity 1 comes first and is intact: its file is not written either.
        {"NaN in the electron density of picture 2", [](ProfileFile& f) { f.set_picture(2, 15, std::vector<double>(22, 1.0)); f.records[ProfileFile::record_of(2, 15)][20] = NaN; }, at_point(2)},
        {"infinite time of picture 3", [](ProfileFile& f) { f.times[2] = INF; }, at_point(3)},
        {"NaN in the main mesh", [](ProfileFile& f) { f.records[2] = std::vector<double>(22, 1.0E-4); f.records[2][5] = NaN; }, in_record(2)},
        {"NaN in the recombination centres", [](ProfileFile& f) { f.records[5] = std::vector<double>(22, 1.0E12); f.records[5][0] = NaN; }, in_record(5)},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        Files files;
        c.damage(files.profile);
        files.write(drive);
        const kavroptest::KavropRun r = run_kavrop(ANSWERS);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.screen.find(c.report + PX_LINE), std::string::npos) << r.screen;
        EXPECT_EQ(plot_files(drive), (std::vector<std::string>{"CURVIX01.PLT", "CURVIX03.PLT"}));
    }
}

TEST(PostprocDamagedValues, ADamagedProfileHeaderLeavesNoSurfaceFile) {
    testsupport::TempDrive drive;
    Files files;
    files.profile.TEMP0 = NaN;
    files.write(drive);
    drive.write_file(surface_name("05"), "old\r\n");
    const kavroptest::KavropRun r = run_kavrop(ANSWERS);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(in_record(1) + PX_LINE), std::string::npos) << r.screen;
    EXPECT_EQ(plot_files(drive), (std::vector<std::string>{"CURVIX01.PLT", "CURVIX03.PLT"}));
}

TEST(PostprocDamagedValues, DerivedValuesBeyondTheNumbersAreDamageToo) {
    // Two equal positions of the main mesh make the diffusion current (16) of
    // the point between them infinite.
    testsupport::TempDrive drive;
    Files files;
    std::vector<double> mesh;
    for (int i = 1; i <= 21; ++i) mesh.push_back(i * 1.0E-4);
    mesh[10] = mesh[9];
    files.profile.records[2] = mesh;
    files.write(drive);
    const kavroptest::KavropRun r = run_kavrop("\n\n\n1\n0\n\n16\n0\n\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(at_point(1) + PX_LINE), std::string::npos) << r.screen;
    EXPECT_EQ(plot_files(drive), (std::vector<std::string>{"CURVIX01.PLT"}));
}

struct MetalCase {
    const char* what;
    double DXMETL, DXMETR;
    const char* answers;  // the profile quantities and the layout
    const char* missing;  // the metal quantity's file
};

// A cell width of the metal layer at the end of the number range is finite in
// the header, but the positions of the metal mesh added up from it are not.
TEST(PostprocDamagedValues, MetalPositionsBeyondTheNumbersAreDamage) {
    const MetalCase cases[] = {
        {"left layer, plain layout", -1.0E308, 3.0E-4, "\n\n\n1\n0\n\n9\n21\n0\n\n\n\n", "SURVIX21.PLT"},
        {"right layer, plain layout", 2.0E-4, -1.0E308, "\n\n\n1\n0\n\n9\n22\n0\n\n\n\n", "SURVIX22.PLT"},
        {"left layer, comma layout", 1.0E308, 3.0E-4, ",\n\n\n1\n0\n\n9\n21\n0\n\n\n\n", "SURVIX21.PLT"},
    };
    for (const MetalCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        Files files;
        files.profile.DXMETL = c.DXMETL;
        files.profile.DXMETR = c.DXMETR;
        files.write(drive);
        const kavroptest::KavropRun r = run_kavrop(c.answers);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.screen.find(in_record(1) + PX_LINE), std::string::npos) << r.screen;
        // No file of the branch, not even that of quantity 9 chosen before.
        const std::vector<std::string> files_left = plot_files(drive);
        EXPECT_EQ(std::count(files_left.begin(), files_left.end(), c.missing), 0);
        EXPECT_EQ(std::count_if(files_left.begin(), files_left.end(),
                                [](const std::string& f) { return f.starts_with("SURVIX"); }),
                  0);
        EXPECT_EQ(std::count(files_left.begin(), files_left.end(), "CURVIX01.PLT"), 1);
    }
}

// A point count in the time-series header that no run can write: the scans
// find no record of the point it names. The branch asks its questions all the
// same, so that each answer goes to the question it was meant for.
TEST(PostprocDamagedValues, ANegativePointCountIsReportedInItsPlace) {
    for (const std::int32_t nt : {-1, -100000}) {
        SCOPED_TRACE(nt);
        testsupport::TempDrive drive;
        Files files;
        files.series.NT = nt;
        files.write(drive);
        // Time series: quantities 1 and 3; profiles: quantity 9 alone.
        const kavroptest::KavropRun r = run_kavrop("\n\n\n1\n3\n0\n\n9\n0\n\n\n\n");
        EXPECT_EQ(r.status, 1);
        const std::string report = " Error during backward reading T from:\n" + PT_LINE + " IOSTAT=  95\n";
        EXPECT_NE(r.screen.find(report), std::string::npos) << r.screen;
        EXPECT_EQ(r.screen.find(" IOSTAT="), r.screen.rfind(" IOSTAT=")) << "one report: " << r.screen;
        EXPECT_EQ(plot_files(drive), std::vector<std::string>{"SURVIX09.PLT"});
    }
}

// Counts of no point or one: nothing to draw, and no damage.
TEST(PostprocDamagedValues, PointCountsZeroAndOneEndTheBranchQuietly) {
    for (const int points : {0, 1}) {
        SCOPED_TRACE(points);
        testsupport::TempDrive drive;
        Files files;
        files.series.points = made_points(points);
        files.series.TLAST = 1.0E-5;
        files.write(drive);
        // The branch ends after the time window: the profile menu comes next.
        const kavroptest::KavropRun r = run_kavrop("\n\n\n9\n0\n\n\n\n");
        EXPECT_EQ(r.status, 0) << r.screen;
        EXPECT_EQ(r.screen.find("IOSTAT"), std::string::npos) << r.screen;
        EXPECT_EQ(plot_files(drive), std::vector<std::string>{"SURVIX09.PLT"});
    }
}

}  // namespace
}  // namespace damaged_values_test
}  // namespace postproc_test
