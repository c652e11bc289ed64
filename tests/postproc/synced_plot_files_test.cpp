// A plot file is on the disk before it takes its name, and its name is on the
// disk after: a crash of the machine leaves the old file or the new one whole
// under the name, never an empty one. Seen in the system calls of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/postproc/profile_fixture.h"
#include "tests/postproc/time_series_fixture.h"
#include "tests/support/traced_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_drive.h"

namespace postproc_test {
namespace synced_plot_files_test {
namespace {

// The quoted strings of a trace line, in order.
std::vector<std::string> quoted(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t at = line.find('"'); at != std::string::npos;) {
        const std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        out.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return out;
}

// A path as the file system resolves it (strace -y shows descriptors so).
std::string resolved(const std::string& path) {
    return path.empty() ? path : std::filesystem::weakly_canonical(path).string();
}

// The path that strace -y shows for the descriptor of a call: "fsync(3</a/b>) = 0" gives "/a/b".
std::string synced_path(const std::string& line) {
    if (!line.starts_with("fsync(") || !line.ends_with(" = 0")) return {};
    const std::size_t open = line.find('<');
    const std::size_t close = line.rfind('>');
    return open == std::string::npos || close == std::string::npos || close < open ? std::string()
                                                                                  : line.substr(open + 1, close - open - 1);
}

// Result files of 30 points and the profile fixture's pictures.
void write_results(const testsupport::TempDrive& drive) {
    SeriesFile series;
    series.points = made_points(30);
    drive.write_file(SERIES_FILE, series.bytes());
    ProfileFile profile;
    profile.comment1 = series.comment1;
    profile.comment2 = series.comment2;
    drive.write_file(PROFILE_FILE, profile.bytes());
}

TEST(PostprocSyncedPlotFiles, EachPlotFileIsSyncedBeforeItsRenameAndTheFolderAfter) {
    testsupport::TempDrive drive;
    write_results(drive);
    // Plain layout; time-series quantities 1 and 2; profile quantity 9.
    const tracedrun::TracedRun r =
        tracedrun::run_traced(KAVROP77_PATH, {"-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"},
                              drive.root(), "\n\n\n1\n2\n0\n\n9\n0\n\n\n\n");
    if (!r.ran) GTEST_SKIP() << "strace cannot trace here";
    EXPECT_EQ(r.status, 0) << r.trace;

    const std::string folder = drive.host("C:\\Kavro_win\\Kavro_plot");
    const std::vector<std::string> lines = testsupport::text_lines(r.trace);
    std::vector<std::string> renamed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("rename") == std::string::npos) continue;
        const std::vector<std::string> names = quoted(lines[i]);
        ASSERT_EQ(names.size(), 2u) << lines[i];
        SCOPED_TRACE(names[1]);
        EXPECT_TRUE(lines[i].ends_with(" = 0")) << lines[i];
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(resolved(synced_path(lines[i - 1])), resolved(names[0])) << "the data first: " << lines[i - 1];
        EXPECT_EQ(resolved(synced_path(lines[i + 1])), resolved(folder)) << "the name after: " << lines[i + 1];
        renamed.push_back(names[1].substr(names[1].rfind('/') + 1));
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{"CURVIX01.PLT", "CURVIX02.PLT", "SURVIX09.PLT"})) << r.trace;
}

// A plot file whose data cannot be brought to the disk does not take its
// name: the run fails, no file stands under that name, neither cut nor empty,
// no temporary file is left, and the files that took their names before it
// stay as they are. The syncs alternate: a file's data, then the folder.
TEST(PostprocSyncedPlotFiles, AFailedSyncFailsTheRunAndTheFileTakesNoName) {
    struct Case {
        int failing_sync;
        std::vector<std::string> before;  // the files committed before the failure
        std::string failed;
    };
    const Case cases[] = {
        {1, {}, "CURVIX01.PLT"},
        {3, {"CURVIX01.PLT"}, "CURVIX02.PLT"},
        {5, {"CURVIX01.PLT", "CURVIX02.PLT"}, "SURVIX09.PLT"},
    };
    const std::string answers = "\n\n\n1\n2\n0\n\n9\n0\n\n\n\n";
    // The files as a run without a fault writes them.
    std::map<std::string, std::string> whole;
    {
        testsupport::TempDrive drive;
        write_results(drive);
        const tracedrun::TracedRun r =
            tracedrun::run_traced(KAVROP77_PATH, {"-e", "trace=fsync"}, drive.root(), answers);
        if (!r.ran) GTEST_SKIP() << "strace cannot trace here";
        ASSERT_EQ(r.status, 0) << r.trace;
        for (const char* name : {"CURVIX01.PLT", "CURVIX02.PLT"})
            whole[name] = drive.read_file(std::string("C:\\Kavro_win\\Kavro_plot\\") + name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        testsupport::TempDrive drive;
        write_results(drive);
        const std::string inject = "inject=fsync:error=EIO:when=" + std::to_string(c.failing_sync);
        const tracedrun::TracedRun r =
            tracedrun::run_traced(KAVROP77_PATH, {"-e", "trace=fsync", "-e", inject}, drive.root(), answers);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.status, 1) << r.trace;
        EXPECT_NE(r.trace.find("(INJECTED)"), std::string::npos) << r.trace;

        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) EXPECT_EQ(name.find(".partial-"), std::string::npos) << name;
        EXPECT_FALSE(std::binary_search(names.begin(), names.end(), c.failed));
        for (const std::string& name : c.before)
            EXPECT_EQ(drive.read_file("C:\\Kavro_win\\Kavro_plot\\" + name), whole[name]) << name;
    }
}

}  // namespace
}  // namespace synced_plot_files_test
}  // namespace postproc_test
