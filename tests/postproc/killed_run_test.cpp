// The post-processor killed while it writes its plot files: whatever a viewer
// then finds under a plot file's name is a whole file. The kill comes at
// chosen writes into the plot directory, which inotify reports as they happen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "postproc/postproc_state.h"
#include "tests/postproc/profile_fixture.h"
#include "tests/postproc/time_series_fixture.h"
#include "tests/support/traced_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_drive.h"

namespace postproc_test {
namespace killed_run_test {
namespace {

// Plain layout; all time-series quantities at every point; all profile
// quantities at every position and picture.
const std::string ANSWERS = "\n\n\n77\n\n77\n\n\n\n";

// Large result files, so that each plot file takes many writes.
void write_result_files(const testsupport::TempDrive& drive) {
    SeriesFile series;
    series.points = made_points(16000);
    drive.write_file(SERIES_FILE, series.bytes());
    ProfileFile profile;
    profile.NX = 200;
    profile.times.clear();
    for (int p = 0; p < 40; ++p) profile.times.push_back(p * 1.0E-7);
    profile.comment1 = series.comment1;
    profile.comment2 = series.comment2;
    drive.write_file(PROFILE_FILE, profile.bytes());
}

int lines_of(int values) { return (values + 8) / 9; }

// A plain-layout plot file is whole when it has every line its counts call
// for, ending with the title and the two comment lines.
bool whole_plain_file(const std::string& name, const std::string& bytes) {
    if (!bytes.ends_with("\r\n")) return false;
    const auto lines = testsupport::text_lines(bytes);
    if (lines.empty()) return false;
    std::size_t expected = 0;
    if (name.find("CURVIX") != std::string::npos) {
        const int ntt = std::atoi(lines[0].c_str());
        expected = 1 + 2 * static_cast<std::size_t>(lines_of(ntt)) + 3;
    } else {
        if (lines[0].size() < 8) return false;
        const int nxp = std::atoi(lines[0].substr(0, 4).c_str());
        const int ntt = std::atoi(lines[0].substr(4, 4).c_str());
        expected = 1 + static_cast<std::size_t>(lines_of(nxp) + lines_of(ntt) + lines_of(nxp * ntt)) + 3;
    }
    std::string comment2 = SeriesFile{}.comment2;
    if (name.find("SURVIX") != std::string::npos) std::replace(comment2.begin(), comment2.end(), ',', ';');
    comment2.resize(72, ' ');
    return lines.size() == expected && lines.back() == comment2;
}

std::vector<std::string> all_plot_names() {
    std::vector<std::string> names;
    for (int nn = 1; nn <= 8; ++nn) names.push_back(postproc::plot_file_name(postproc::CURVE_STEM, nn));
    for (int nn = 1; nn <= 32; ++nn) names.push_back(postproc::plot_file_name(postproc::SURFACE_STEM, nn));
    return names;
}

// Runs kavrop77 and kills it at the n-th write into a plot file (or lets it
// end when it writes fewer). Returns false when inotify is not available.
bool run_and_kill_at_write(const testsupport::TempDrive& drive, int n, int& writes_seen, bool& killed) {
    const std::string plot_dir = drive.host("C:\\Kavro_win\\Kavro_plot");
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    if (inotify_add_watch(watch, plot_dir.c_str(), IN_MODIFY) < 0) {
        close(watch);
        return false;
    }
    const std::string in_path = drive.root() + "/answers.txt";
    std::ofstream(in_path, std::ios::binary) << ANSWERS;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
        setenv("KAVRO_DRIVE_C", drive.root().c_str(), 1);
        execl(KAVROP77_PATH, KAVROP77_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    writes_seen = 0;
    killed = false;
    // The watch is read without blocking, so that a program that ends before
    // the n-th write does not leave the test waiting.
    fcntl(watch, F_SETFL, O_NONBLOCK);
    alignas(inotify_event) char buf[4096];
    int st = 0;
    while (!killed) {
        const ssize_t len = read(watch, buf, sizeof buf);
        if (len <= 0) {
            if (waitpid(pid, &st, WNOHANG) == pid) break;
            usleep(100);
            continue;
        }
        for (ssize_t off = 0; off < len;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            const std::string file = ev->len > 0 ? ev->name : "";
            if (!file.starts_with("CURVIX") && !file.starts_with("SURVIX")) continue;
            if (++writes_seen == n) {
                kill(pid, SIGKILL);
                killed = true;
                break;
            }
        }
    }
    if (killed) waitpid(pid, &st, 0);
    close(watch);
    return true;
}

TEST(PostprocKilledRun, EveryPlotFileUnderItsNameIsWhole) {
    // A kill at the first write into a plot file, at writes inside later
    // files, and a run that is not killed at all.
    for (const int n : {1, 3, 10, 25, 40, 1000000}) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        testsupport::TempDrive drive;
        write_result_files(drive);
        int writes = 0;
        bool killed = false;
        if (!run_and_kill_at_write(drive, n, writes, killed)) GTEST_SKIP() << "no inotify here";
        int whole = 0;
        for (const std::string& name : all_plot_names()) {
            if (!drive.exists(name)) continue;
            EXPECT_TRUE(whole_plain_file(name, drive.read_file(name))) << name;
            ++whole;
        }
        if (!killed) {
            EXPECT_EQ(whole, 40) << "the run that ends writes every file";
            // Writes into one file may be reported as one, those of each file
            // at least once.
            EXPECT_GE(writes, 40) << "the kills fall inside the writing";
        }
    }
}

// Killed while it clears the plot directory at its start: the names it has
// not reached yet keep their old files, the others are gone, and none is an
// empty file made by the clearing itself.
TEST(PostprocKilledRun, AKillDuringTheClearingLeavesNoEmptyPlotFile) {
    // The first removal, the second, and the last of the 45 names.
    for (const int n : {1, 2, 45}) {
        SCOPED_TRACE("killed at removal " + std::to_string(n));
        testsupport::TempDrive drive;
        write_result_files(drive);
        const std::string old_name = postproc::plot_file_name(postproc::SURFACE_STEM, 32);
        drive.write_file(old_name, "old\r\n");
        const std::string at = "inject=unlink,unlinkat:signal=KILL:when=" + std::to_string(n);
        const tracedrun::TracedRun r = tracedrun::run_traced(KAVROP77_PATH, {"-e", at}, drive.root(), ANSWERS);
        if (!r.ran) GTEST_SKIP() << "strace cannot trace here";
        ASSERT_EQ(r.status, 128 + SIGKILL) << r.trace;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot"))) {
            left.push_back(e.path().filename().string());
        }
        // SURVIX32 is the 40th name: only the kill at the last removal comes
        // after it.
        EXPECT_EQ(left, n < 40 ? std::vector<std::string>{"SURVIX32.PLT"} : std::vector<std::string>{}) << r.trace;
        if (n < 40) {
            EXPECT_EQ(drive.read_file(old_name), "old\r\n");
        }
    }
}

}  // namespace
}  // namespace killed_run_test
}  // namespace postproc_test
