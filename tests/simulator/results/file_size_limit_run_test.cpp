// A run of the simulator under a file-size limit (`ulimit -f`) or on a full
// drive: the write that reaches the limit fails like any write, and the run
// ends with the end code and the report of the file, not killed by a signal.
// The result files then count only what reached them, and the post-processor
// reads what is there.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace file_size_limit_run_test {

namespace {

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
constexpr std::int64_t PT_RECL = 72;

std::string example_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::stringstream deck;
    deck << in.rdbuf();
    return deck.str();
}

// The time-series file: its header's count and time, and the points whose
// records are whole in it with the time of the last of them.
struct SeriesOnFile {
    std::int32_t count = -1;
    double time = 0.0;
    std::int64_t whole = 0;
    double last_time = 0.0;
};

SeriesOnFile series_on_file(const std::string& file) {
    SeriesOnFile s;
    if (file.size() < 3 * PT_RECL) return s;
    s.count = testsupport::int_at(file, 0);
    s.time = testsupport::double_at(file, 63);
    s.whole = static_cast<std::int64_t>(file.size()) / PT_RECL - 3;
    if (s.whole > 0) s.last_time = testsupport::double_at(file, static_cast<std::size_t>((s.whole + 2) * PT_RECL));
    return s;
}

// The profile file: its header's count, and the pictures whose 21 records
// (and the seven records before the first) are whole in it.
std::pair<std::int32_t, std::int64_t> pictures_on_file(const std::string& file) {
    if (file.size() < 8) return {-1, 0};
    const std::int64_t recl = 8 * (std::int64_t(testsupport::int_at(file, 4)) + 1);
    const std::int64_t records = static_cast<std::int64_t>(file.size()) / recl;
    return {testsupport::int_at(file, 0), records < 7 ? 0 : (records - 7) / 21};
}

// The report of a failed result file as the writers give it: the name in 40
// characters, the status and its text.
std::string fault_report(const std::string& name, const char* status) {
    return "\n " + testsupport::padded(name, 40) + " IOSTAT=" + status;
}

// The example deck in screen mode, so that the report of a file error goes to
// the screen (the protocol itself meets the limit too).
std::string screen_mode_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::stringstream deck;
    deck << in.rdbuf();
    std::string text = deck.str();
    const std::string lo = "LO=F,F,F,F,T,0";
    const std::size_t at = text.find(lo);
    if (at == std::string::npos) return {};
    text.replace(at, lo.size(), "LO=F,T,F,F,T,0");
    return text;
}

TEST(FileSizeLimitRun, TheProfileFileBeyondTheLimitEndsTheRunWithItsEndCode) {
    testsupport::TempDrive drive;
    const std::string deck = screen_mode_deck();
    ASSERT_FALSE(deck.empty());
    drive.write_file(DECK, deck);
    // The profile file of the example passes 100 KiB after a few pictures;
    // the answers are the ENTERs of the single-step dialogue.
    std::string enters(200, '\n');
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), enters, "", 100 * 1024);
    EXPECT_EQ(run.status, 12) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const std::string report = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat         IOSTAT= 192\n File size limit exceeded";
    EXPECT_NE(run.output.find(report), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" program end, TYP = 12"), std::string::npos);
}

// The example deck in its protocol mode, under limits that stop each result
// file: the headers count the whole records that reached the files, not the
// points and pictures the run went on to write, and the screen names the file
// that failed, since the protocol at the same limit cannot.
TEST(FileSizeLimitRun, TheResultFilesCountWhatReachedThemAndTheScreenNamesTheFault) {
    struct Case {
        const char* what;
        unsigned long long limit;
        int status;
        const char* failed;  // the file whose failure ends the run
    };
    const Case cases[] = {
        {"a point write beyond 200 KiB", 200 * 1024, 13, PT},
        {"the last points held back until the end", 290000, 13, PT},
        {"a picture beyond 64 KiB", 64 * 1024, 12, PX},
        {"the first picture beyond 8 KiB", 8 * 1024, 12, PX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        drive.write_file(DECK, example_deck());
        const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n", "", c.limit);
        EXPECT_EQ(run.status, c.status) << run.output;

        const SeriesOnFile series = series_on_file(drive.read_file(PT));
        EXPECT_GT(series.whole, 0);
        EXPECT_EQ(series.count, series.whole);
        EXPECT_EQ(series.time, series.last_time);
        const auto [pictures, whole_pictures] = pictures_on_file(drive.read_file(PX));
        EXPECT_EQ(pictures, whole_pictures);

        EXPECT_NE(run.output.find(fault_report(c.failed, " 192\n File size limit exceeded")), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("the result files are complete"), std::string::npos) << run.output;
    }
}

// The points of a run stopped by the limit are the post-processor's to draw.
TEST(FileSizeLimitRun, ThePostProcessorDrawsThePointsThatReachedTheFile) {
    testsupport::TempDrive drive;
    drive.write_file(DECK, example_deck());
    ASSERT_EQ(testsupport::run_program(KAVRO77_PATH, drive.root(), "\n", "", 200 * 1024).status, 13);
    const SeriesOnFile series = series_on_file(drive.read_file(PT));
    ASSERT_GT(series.whole, 1000);
    // Plain layout, the whole time window, every time-series quantity, the
    // first-look profiles, every point, position and picture.
    const auto post = testsupport::run_program(KAVROP77_PATH, drive.root(), "\n\n\n77\n\n88\n\n\n\n");
    EXPECT_EQ(post.status, 0) << post.output;
    const std::string curve = drive.read_file("C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT");
    EXPECT_EQ(std::stoll(curve.substr(0, curve.find('\n'))), series.whole) << curve.substr(0, 200);
}

// The pictures that the post-processor finds: the picture count of its 3-D
// file of the electron density (positions and pictures head the file).
int pictures_drawn(const testsupport::TempDrive& drive) {
    // Plain layout, the whole time window, every time-series quantity, the
    // first-look profiles, every point, position and picture.
    const auto post = testsupport::run_program(KAVROP77_PATH, drive.root(), "\n\n\n77\n\n88\n\n\n\n");
    EXPECT_EQ(post.status, 0) << post.output;
    std::istringstream surface(drive.read_file("C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT"));
    int positions = 0, pictures = 0;
    surface >> positions >> pictures;
    return pictures;
}

// The pictures the post-processor should draw: those the profile file counts
// within the time window of the time series, whose last point ends it.
int pictures_in_window(const std::string& series, const std::string& profiles) {
    const double t_end = series_on_file(series).time;
    const std::int32_t count = testsupport::int_at(profiles, 0);
    const std::size_t recl = 8 * (static_cast<std::size_t>(testsupport::int_at(profiles, 4)) + 1);
    int n = 0;
    for (std::int32_t p = 1; p <= count; ++p)
        n += testsupport::double_at(profiles, (21 * static_cast<std::size_t>(p - 1) + 7) * recl) <= t_end;
    return n;
}

// A picture whose write meets the limit is lost, and every picture before it
// is whole in the file: its header counts them all, though the header written
// after the last of them was still held back when the failure came. The
// post-processor draws every one.
TEST(FileSizeLimitRun, TheProfileHeaderCountsEveryWholePicture) {
    for (const int kib : {30, 48, 52, 70, 72}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        testsupport::TempDrive drive;
        drive.write_file(DECK, example_deck());
        const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n", "", kib * 1024ULL);
        EXPECT_EQ(run.status, 12) << run.output;
        const auto [pictures, whole_pictures] = pictures_on_file(drive.read_file(PX));
        EXPECT_GT(whole_pictures, 0);
        EXPECT_EQ(pictures, whole_pictures);
        EXPECT_EQ(pictures_drawn(drive), pictures_in_window(drive.read_file(PT), drive.read_file(PX)));
    }
}

// A small drive that the run fills: a mount of its own in a mount namespace
// of this test process, where the system lets it make one.
class FullDrive {
public:
    FullDrive(const std::string& dir, const char* size) : dir_(dir) {
        if (::unshare(CLONE_NEWNS) != 0) return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~FullDrive() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    FullDrive(const FullDrive&) = delete;
    FullDrive& operator=(const FullDrive&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string dir_;
    bool mounted_ = false;
};

TEST(FullDriveRun, TheResultFilesCountWhatReachedThem) {
    testsupport::TempDrive drive;
    drive.write_file(DECK, example_deck());
    const std::string dat = drive.host("C:\\Kavro_win\\Kavro_dat");
    FullDrive full(dat, "256k");
    if (!full.mounted()) GTEST_SKIP() << "no mount of a small drive here";
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    const SeriesOnFile series = series_on_file(drive.read_file(PT));
    const auto [pictures, whole_pictures] = pictures_on_file(drive.read_file(PX));
    EXPECT_TRUE(run.status == 12 || run.status == 13) << run.output;
    EXPECT_EQ(series.count, series.whole);
    EXPECT_EQ(series.time, series.last_time);
    EXPECT_EQ(pictures, whole_pictures);
    // The protocol lies on another drive and takes the report.
    const char* failed = run.status == 13 ? PT : PX;
    const std::string prot = drive.read_file("C:\\Kavro_win\\Kavro-output.dat");
    EXPECT_NE(prot.find(testsupport::padded(failed, 40) + " IOSTAT= 117\r\n Disk full"), std::string::npos);
}


// The whole folder of the programs on a drive of 128 KiB, the protocol with
// the result files: the profile file meets the full drive first.
TEST(FullDriveRun, TheProfileHeaderCountsEveryWholePicture) {
    testsupport::TempDrive drive;
    FullDrive full(drive.host("C:\\Kavro_win"), "128k");
    if (!full.mounted()) GTEST_SKIP() << "no mount of a small drive here";
    for (const char* folder : {"C:\\Kavro_win\\Kavro_dat", "C:\\Kavro_win\\Kavro_plot"})
        std::filesystem::create_directories(drive.host(folder));
    drive.write_file(DECK, example_deck());
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    EXPECT_EQ(run.status, 12) << run.output;
    const auto [pictures, whole_pictures] = pictures_on_file(drive.read_file(PX));
    EXPECT_GT(whole_pictures, 0);
    EXPECT_EQ(pictures, whole_pictures);
    // Post-processed where its plot files find room (a drive of its own,
    // which becomes drive C while it lives).
    const std::string series = drive.read_file(PT), profiles = drive.read_file(PX);
    testsupport::TempDrive roomy;
    roomy.write_file(PT, series);
    roomy.write_file(PX, profiles);
    EXPECT_EQ(pictures_drawn(roomy), pictures_in_window(series, profiles));
}

// The times of the points a time-series file counts.
std::vector<double> point_times(const std::string& file) {
    std::vector<double> times;
    const std::int32_t count = testsupport::int_at(file, 0);
    for (std::int32_t k = 1; k <= count; ++k)
        times.push_back(testsupport::double_at(file, static_cast<std::size_t>(k + 2) * PT_RECL));
    return times;
}

double largest_step(const std::vector<double>& times) {
    double h = 0.0;
    for (std::size_t k = 1; k < times.size(); ++k) h = std::max(h, times[k] - times[k - 1]);
    return h;
}

// The example deck to 1 us in 2 pictures, then restarts to 2 us in 4 and to
// 6 us in 12; the last fills the drive and ends with a result file's error.
// With room made, a restart goes on from the image saved before the points
// the full drive lost, so the files end as those of the same path without the
// fault: no gap where the drive ran full.
TEST(FullDriveRun, ARestartAfterTheDriveRanFullLeavesNoGapInTheResults) {
    const std::string to_1us = example_deck() + "TI=0.0,1.0E-6,2\n";
    const std::string to_2us = example_deck() + "TI=0.0,2.0E-6,4\nLO=T,F,F,F,T,0\n";
    const std::string to_6us = example_deck() + "TI=0.0,6.0E-6,12\nLO=T,F,F,F,T,0\n";
    const auto run = [](const testsupport::TempDrive& drive, const std::string& deck) {
        drive.write_file(DECK, deck);
        return testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    };

    testsupport::TempDrive plain;
    for (const std::string& deck : {to_1us, to_2us, to_6us}) ASSERT_EQ(run(plain, deck).status, 0);
    const std::vector<double> expected = point_times(plain.read_file(PT));
    const std::int32_t expected_pictures = testsupport::int_at(plain.read_file(PX), 0);

    testsupport::TempDrive drive;
    const std::string dat = drive.host("C:\\Kavro_win\\Kavro_dat");
    FullDrive full(dat, "8m");
    if (!full.mounted()) GTEST_SKIP() << "no mount of a small drive here";
    ASSERT_EQ(run(drive, to_1us).status, 0);
    ASSERT_EQ(run(drive, to_2us).status, 0);
    // Leave 60 KiB.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dat.c_str(), &fs), 0);
    const std::uint64_t free_bytes = std::uint64_t(fs.f_bavail) * fs.f_frsize;
    ASSERT_GT(free_bytes, 60u * 1024);
    const std::string filler = "C:\\Kavro_win\\Kavro_dat\\filler";
    drive.write_file(filler, std::string(free_bytes - 60 * 1024, 'x'));
    const auto failed = run(drive, to_6us);
    EXPECT_TRUE(failed.status == 12 || failed.status == 13) << failed.output;
    EXPECT_NE(failed.output.find(" Restart image of an earlier time kept; the result files are incomplete"),
              std::string::npos)
        << failed.output;

    std::filesystem::remove(drive.host(filler));
    const auto resumed = run(drive, to_6us);
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    const std::vector<double> times = point_times(drive.read_file(PT));
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(static_cast<double>(times.size()), static_cast<double>(expected.size()), 3.0);
    EXPECT_LE(largest_step(times), largest_step(expected) * (1.0 + 1e-9));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_NEAR(times.back(), 6.0e-6, 1e-15);
    const auto [pictures, whole_pictures] = pictures_on_file(drive.read_file(PX));
    EXPECT_EQ(pictures, expected_pictures);
    EXPECT_GE(whole_pictures, pictures);
}

}  // namespace

}  // namespace file_size_limit_run_test
