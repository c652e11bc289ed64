// Plot files that cannot be written whole (a file-size limit, a full disk):
// each is named with its status, deleted, left out of the output list, and
// the program ends with exit status 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"
#include "simulator/ground/status_texts.h"
#include "tests/postproc/profile_fixture.h"
#include "tests/postproc/time_series_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_drive.h"

namespace postproc_test {
namespace write_failure_test {
namespace {

namespace fs = std::filesystem;

const std::string WRITE_FAULT = " Error during writing the output file";
const std::string DISK_FULL_LINE = " IOSTAT= 117 Disk full";
const std::string SIZE_LIMIT_LINE = " IOSTAT= 192 File size limit exceeded";

struct PostRun {
    int status = -1;  // exit status, 128 + signal, or -1 when it could not run
    std::string output;
};

// Runs kavrop77 on drive C with the answers as its standard input and its
// standard output in a file; `fsize` (bytes, 0: none) limits the size of every
// file the program writes.
PostRun run_post(const std::string& drive_c, const std::string& answers, rlim_t fsize) {
    const std::string in_path = drive_c + "/answers.txt";
    const std::string out_path = drive_c + "/screen.txt";
    std::ofstream(in_path, std::ios::binary) << answers;
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
        // The limit would cut the captured screen too; it is set last, after
        // the screen file is open (a limit only stops growth past it).
        if (fsize != 0) {
            const rlimit limit{fsize, fsize};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        setenv("KAVRO_DRIVE_C", drive_c.c_str(), 1);
        execl(KAVROP77_PATH, KAVROP77_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    PostRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    std::ifstream screen(out_path, std::ios::binary);
    std::ostringstream s;
    s << screen.rdbuf();
    r.output = s.str();
    return r;
}

// A time series of `points` points and a small profile file of the same run.
void write_result_files(const testsupport::TempDrive& drive, int points) {
    SeriesFile series;
    series.points = made_points(points);
    drive.write_file(SERIES_FILE, series.bytes());
    ProfileFile profile;
    profile.comment1 = series.comment1;
    profile.comment2 = series.comment2;
    drive.write_file(PROFILE_FILE, profile.bytes());
}

// Plain layout; time-series quantities 1 and 2 at every point; profile
// quantity 9 at every position and picture; ENTER at the end.
const std::string ANSWERS = "\n\n\n1\n2\n0\n\n9\n0\n\n\n\n";

// The second comment line of a plot file: the profile files carry it with
// semicolons for its commas.
std::string comment2_line(bool profile) {
    std::string c = SeriesFile{}.comment2;
    if (profile) std::replace(c.begin(), c.end(), ',', ';');
    c.resize(72, ' ');
    return c;
}

// The plot file is whole: it ends with its title and the two comment lines.
bool whole_plot_file(const std::string& bytes, const std::string& label, bool profile = false) {
    const auto lines = testsupport::text_lines(bytes);
    return lines.size() >= 4 && lines[lines.size() - 3].starts_with(label) &&
           lines.back() == comment2_line(profile);
}

struct Outcome {
    std::string name;   // Windows name of the plot file
    std::string label;  // start of its title line
    bool fails;
};

// What the screen and the plot directory must show for each file: a failed
// file is reported by message 70, its name and the status with its text, is
// gone, and its name is not in the list of the files written; every other
// file is whole and listed.
void expect_outcomes(const PostRun& r, const std::string& status_line, const std::vector<Outcome>& outcomes,
                     const std::function<bool(const std::string&)>& exists,
                     const std::function<std::string(const std::string&)>& read) {
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(r.output.ends_with(" \n End of KAVROP77, Press ENTER\n")) << r.output;
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        const std::string report = WRITE_FAULT + "\n " + o.name + "\n" + status_line + "\n";
        const std::size_t listed = r.output.find(" " + o.name + "\n");
        if (o.fails) {
            EXPECT_NE(r.output.find(report), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find(" " + o.name + "\n"), r.output.find(report) + WRITE_FAULT.size() + 1)
                << "named only in its report: " << r.output;
            EXPECT_FALSE(exists(o.name));
        } else {
            EXPECT_NE(listed, std::string::npos) << r.output;
            EXPECT_EQ(r.output.find(report), std::string::npos);
            ASSERT_TRUE(exists(o.name));
            EXPECT_TRUE(whole_plot_file(read(o.name), o.label, o.name.find("SURVIX") != std::string::npos));
        }
    }
}

struct LimitCase {
    const char* what;
    int points;   // time-series points: the size of the two curve files
    rlim_t limit;
};

TEST(PostprocWriteFailure, FilesBeyondAFileSizeLimitAreNamedDeletedAndLeftOutOfTheList) {
    // 3000 points make curve files of about 85 KB: their writing fails while
    // records are written. 1000 points make files of about 29 KB, whose
    // records all fit the write buffer: the failure comes at the close. The
    // profile file of quantity 9 stays far below the limit.
    const LimitCase cases[] = {{"write", 3000, 16 * 1024}, {"close", 1000, 16 * 1024}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        write_result_files(drive, c.points);
        const PostRun r = run_post(drive.root(), ANSWERS, c.limit);
        expect_outcomes(r, SIZE_LIMIT_LINE,
                        {{plot_name("01"), "Current diode (A)", true},
                         {plot_name("02"), "Power losses diode (W)", true},
                         {surface_name("09"), "Electron concentration", false}},
                        [&](const std::string& n) { return drive.exists(n); },
                        [&](const std::string& n) { return drive.read_file(n); });
        // Nor is a temporary file of a failed plot file left behind.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot"))) {
            left.push_back(e.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{"SURVIX09.PLT"});
    }
}

TEST(PostprocWriteFailure, WithoutALimitTheSameRunEndsWithStatusZero) {
    testsupport::TempDrive drive;
    write_result_files(drive, 3000);
    const PostRun r = run_post(drive.root(), ANSWERS, 0);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find(WRITE_FAULT), std::string::npos);
    EXPECT_TRUE(whole_plot_file(drive.read_file(plot_name("01")), "Current diode (A)"));
    EXPECT_TRUE(whole_plot_file(drive.read_file(plot_name("02")), "Power losses diode (W)"));
}

// A file system of 16 KiB on the plot directory, in a mount namespace of a
// child process of its own (so that nothing is left mounted whatever
// happens). The child runs the program, then copies what the plot directory
// holds to a directory the test can see. Exit 77: mounting is not permitted.
constexpr int NOT_PERMITTED = 77;

int run_on_small_file_system(const testsupport::TempDrive& drive, const std::string& copy_dir, PostRun& run) {
    const std::string plot_dir = drive.host("C:\\Kavro_win\\Kavro_plot");
    const std::string status_file = copy_dir + ".status";
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0) _exit(NOT_PERMITTED);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(NOT_PERMITTED);
        if (mount("tmpfs", plot_dir.c_str(), "tmpfs", 0, "size=16k") != 0) _exit(NOT_PERMITTED);
        const PostRun r = run_post(drive.root(), ANSWERS, 0);
        std::error_code ec;
        fs::create_directories(copy_dir, ec);
        for (const auto& e : fs::directory_iterator(plot_dir, ec)) fs::copy_file(e.path(), fs::path(copy_dir) / e.path().filename(), ec);
        std::ofstream(status_file) << r.status;
        _exit(ec ? 1 : 0);
    }
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    if (!WIFEXITED(st)) return -1;
    if (WEXITSTATUS(st) != 0) return WEXITSTATUS(st);
    std::ifstream(status_file) >> run.status;
    std::ifstream screen(drive.root() + "/screen.txt", std::ios::binary);
    std::ostringstream s;
    s << screen.rdbuf();
    run.output = s.str();
    return 0;
}

TEST(PostprocWriteFailure, OnA16KiBFileSystemEachFailedFileIsNamedAndNoShortFileIsLeft) {
    // The file sizes below are reckoned in pages of 4 KiB.
    if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "pages are not 4 KiB here";
    testsupport::TempDrive drive;
    // Curve files of about 9 KB (three 4-KiB pages each): the first fits, the
    // second finds one page left and fails at its close; deleted, it frees its
    // pages again, so the small profile file that follows fits.
    write_result_files(drive, 300);
    const std::string copy_dir = drive.root() + "/plot-copy";
    PostRun r;
    const int rc = run_on_small_file_system(drive, copy_dir, r);
    if (rc == NOT_PERMITTED) GTEST_SKIP() << "mounting a file system is not permitted here";
    ASSERT_EQ(rc, 0);
    const auto copied = [&](const std::string& name) { return copy_dir + "/" + name.substr(name.rfind('\\') + 1); };
    expect_outcomes(r, DISK_FULL_LINE,
                    {{plot_name("01"), "Current diode (A)", false},
                     {plot_name("02"), "Power losses diode (W)", true},
                     {surface_name("09"), "Electron concentration", false}},
                    [&](const std::string& n) { return fs::exists(copied(n)); },
                    [&](const std::string& n) {
                        std::ifstream in(copied(n), std::ios::binary);
                        std::ostringstream s;
                        s << in.rdbuf();
                        return s.str();
                    });
}

// ---- In the process: the pieces of the report -------------------------------

TEST(PostprocWriteFailure, StatusTextsAreTheSimulatorsOnOneLine) {
    namespace io = platform::iostat;
    for (const int code : {io::FORMAT_MISMATCH, io::INVALID_CHARACTER, io::INPUT_OVERFLOW, io::UNABLE_TO_OPEN,
                           io::READ_PAST_EOF, io::INVALID_UNIT, io::INVALID_RECL, io::INCOMPATIBLE_ACCESS,
                           io::NOT_CONNECTED, io::NO_SUCH_RECORD, io::RECL_MISMATCH, io::TOO_MANY_FILES,
                           io::DISK_FULL, io::ALREADY_EXISTS, io::NO_SUCH_FILE, io::IN_USE, io::READ_ONLY,
                           io::IS_DIRECTORY, io::BAD_NAME, io::PATH_NOT_FOUND, io::SYSTEM_ERROR, io::FILE_SIZE_LIMIT}) {
        SCOPED_TRACE(code);
        // The simulator's text with its line-break blanks made one blank.
        std::string expected;
        for (const char ch : platform::rtrim(sim::ERRTXT(code))) {
            if (ch != ' ' || expected.empty() || expected.back() != ' ') expected += ch;
        }
        EXPECT_EQ(postproc::status_text(code), expected);
    }
    EXPECT_EQ(postproc::status_text(0), "");
    EXPECT_EQ(postproc::status_text(999), "");
}

TEST(PostprocWriteFailure, StatusLineWithTextMarksTheRunAsFailed) {
    postproc::reset_state();
    testsupport::ConsoleCapture console;
    postproc::write_status_text_line(platform::iostat::DISK_FULL);
    EXPECT_TRUE(postproc::FAILED);
    postproc::write_status_text_line(999);
    EXPECT_EQ(console.output(), DISK_FULL_LINE + "\n IOSTAT= 999\n");
    postproc::reset_state();
    EXPECT_FALSE(postproc::FAILED);
}

// The leftovers of a plot file in its folder: the file itself and any
// temporary file beside it.
std::vector<std::string> entries_of(const testsupport::TempDrive& drive, const std::string& name) {
    const std::string base = name.substr(name.rfind('\\') + 1);
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot"))) {
        const std::string f = e.path().filename().string();
        if (f.starts_with(base)) found.push_back(f);
    }
    return found;
}

TEST(PostprocWriteFailure, AFailedCloseLeavesNoFileOfTheName) {
    // The records are held back until the close, so both faults come there:
    // the last records pass a file-size limit, or the name has been taken by a
    // folder meanwhile, so that the finished file cannot take it.
    enum class Fault { SizeLimit, NameTaken };
    struct Case {
        const char* what;
        Fault fault;
        int status;
    };
    const Case cases[] = {{"file-size limit", Fault::SizeLimit, platform::iostat::FILE_SIZE_LIMIT},
                          {"name taken by a folder", Fault::NameTaken, platform::iostat::IS_DIRECTORY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        postproc::reset_state();
        const std::string name = "C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT";
        testsupport::ConsoleCapture console;
        ASSERT_EQ(postproc::open_plot_output(name), 0);
        postproc::plot_write("(A)", {std::string_view("one record")});
        bool closed = true;
        if (c.fault == Fault::SizeLimit) {
            rlimit old{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
            void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 4;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            closed = postproc::close_plot_output(name);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, old_handler);
        } else {
            fs::create_directories(drive.host(name) + "/inside");
            closed = postproc::close_plot_output(name);
        }
        EXPECT_FALSE(closed);
        std::string status_line = " IOSTAT= " + std::to_string(c.status) + " ";
        status_line += postproc::status_text(c.status);
        EXPECT_EQ(console.output(), WRITE_FAULT + "\n " + name + "\n" + status_line + "\n");
        EXPECT_TRUE(postproc::FAILED);
        EXPECT_FALSE(fs::is_regular_file(drive.host(name)));
        const std::vector<std::string> left = entries_of(drive, name);
        EXPECT_EQ(left, c.fault == Fault::NameTaken ? std::vector<std::string>{"CURVIX01.PLT"}
                                                    : std::vector<std::string>{})
            << "no temporary file stays";
        EXPECT_FALSE(platform::unit_connected(postproc::IUPLT));
        postproc::reset_state();
    }
}

TEST(PostprocWriteFailure, APlotFileTakesItsNameOnlyAtItsClose) {
    testsupport::TempDrive drive;
    postproc::reset_state();
    const std::string name = "C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT";
    drive.write_file(name, "old\r\n");
    testsupport::ConsoleCapture console;
    ASSERT_EQ(postproc::open_plot_output(name), 0);
    postproc::plot_write("(A)", {std::string_view(std::string(100000, 'x'))});
    platform::flush_unit(postproc::IUPLT);
    // Written so far, but not under the name: a reader still finds the old file.
    EXPECT_EQ(drive.read_file(name), "old\r\n");
    EXPECT_EQ(entries_of(drive, name).size(), 2u);
    EXPECT_TRUE(postproc::close_plot_output(name));
    EXPECT_EQ(drive.read_file(name), std::string(100000, 'x') + "\r\n");
    EXPECT_EQ(entries_of(drive, name), std::vector<std::string>{"SURVIX09.PLT"});
    EXPECT_EQ(console.output(), "");
}

// A value that is not a finite number never reaches a plot file: the file is
// not made and is reported as one that could not be written.
TEST(PostprocWriteFailure, AValueThatIsNotANumberLeavesNoFile) {
    for (const double bad : {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        testsupport::TempDrive drive;
        postproc::reset_state();
        const std::string name = "C:\\Kavro_win\\Kavro_plot\\SURVIX21.PLT";
        drive.write_file(name, "old\r\n");
        testsupport::ConsoleCapture console;
        ASSERT_EQ(postproc::open_plot_output(name), 0);
        postproc::plot_write("(9(1PE14.7))", {1.0, bad, 3.0});
        postproc::plot_write("(A)", {std::string_view("after")});
        EXPECT_FALSE(postproc::close_plot_output(name));
        EXPECT_EQ(console.output(), WRITE_FAULT + "\n " + name +
                                        "\n IOSTAT=  53 Overflow detected by input/output routine (data out-of-range)\n");
        EXPECT_TRUE(postproc::FAILED);
        EXPECT_EQ(drive.read_file(name), "old\r\n");
        EXPECT_EQ(entries_of(drive, name), std::vector<std::string>{"SURVIX21.PLT"});
        postproc::reset_state();
    }
}

}  // namespace
}  // namespace write_failure_test
}  // namespace postproc_test
