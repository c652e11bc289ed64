/*
 * Tests the post-processor's frame in the test process: the plot-file names and the clearing of
 * the plot directory, the start-up checks on the result files, the delimiter question, the reset
 * of shared state at the start, and the console conventions for integer answers, menus and
 * file-fault lines. Several cases run KAVROP through run_kavrop with scripted answers and compare
 * the captured screen with texts fetched by MSGT, so the expectations follow the message table.
 * The postproc globals such as DELIM, NLIST, LIST, WORK and ZMESH are shared with KAVROP, and the
 * tests read them after a run. The last test starts both built programs as child processes on an
 * empty drive to compare their English and German output.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_table.h"
#include "platform/program_stop.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"
#include "tests/postproc/kavrop_run.h"

namespace frame_test {

namespace {

namespace fs = std::filesystem;
using postproc::MSGT;

// The time-series and profile result files; a test writes one of them to steer KAVROP into that
// file's branch.
constexpr std::string_view PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr std::string_view PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";

// Each screen line the program writes ends in a newline, so expected screens are built line by
// line.
std::string line(std::string_view text) { return std::string(text) + "\n"; }

// The banner: messages 1 to 3.
std::string banner() { return line(MSGT(1)) + line(MSGT(2)) + line(MSGT(3)); }

// The 45 plot-file names of the clearing, in its order.
std::vector<std::string> all_plot_names() {
    // Eight curve names and 32 surface names make 40; CURVIX9T and the axis range from AXIS_9T to
    // AXIS_9M bring the set to the 45 that the clearing removes.
    std::vector<std::string> names;
    for (int nn = 1; nn <= 8; ++nn) names.push_back(postproc::plot_file_name(postproc::CURVE_STEM, nn));
    for (int nn = 1; nn <= 32; ++nn) names.push_back(postproc::plot_file_name(postproc::SURFACE_STEM, nn));
    names.push_back(postproc::plot_file_name(postproc::CURVE_STEM, postproc::AXIS_9T));
    for (int nn = postproc::AXIS_9T; nn <= postproc::AXIS_9M; ++nn)
        names.push_back(postproc::plot_file_name(postproc::SURFACE_STEM, nn));
    return names;
}

using kavroptest::run_kavrop;

TEST(PostprocFrame, PlotFileNamesComeFromTheNumberString) {
    EXPECT_EQ(postproc::plot_file_name(postproc::CURVE_STEM, 1), "C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT");
    EXPECT_EQ(postproc::plot_file_name(postproc::SURFACE_STEM, 32), "C:\\Kavro_win\\Kavro_plot\\SURVIX32.PLT");
    EXPECT_EQ(postproc::plot_file_name(postproc::CURVE_STEM, postproc::AXIS_9T),
              "C:\\Kavro_win\\Kavro_plot\\CURVIX9T.PLT");
    EXPECT_EQ(postproc::plot_file_name(postproc::SURFACE_STEM, postproc::AXIS_9H), "C:\\Kavro_win\\Kavro_plot\\SURVIX9H.PLT");
    EXPECT_EQ(postproc::plot_file_name(postproc::SURFACE_STEM, postproc::AXIS_9Z), "C:\\Kavro_win\\Kavro_plot\\SURVIX9Z.PLT");
    EXPECT_EQ(postproc::plot_file_name(postproc::SURFACE_STEM, postproc::AXIS_9M), "C:\\Kavro_win\\Kavro_plot\\SURVIX9M.PLT");
    // Every name is the 24-character directory prefix plus a 12-character name such as
    // CURVIX01.PLT, giving 36.
    for (const auto& name : all_plot_names()) EXPECT_EQ(name.size(), 36u) << name;
    // The numbers 0 and 37 lie outside the accepted numbers and throw instead of producing a name.
    EXPECT_THROW(postproc::plot_file_name(postproc::CURVE_STEM, 0), std::out_of_range);
    EXPECT_THROW(postproc::plot_file_name(postproc::CURVE_STEM, 37), std::out_of_range);
}

TEST(PostprocFrame, WithoutInputFilesItStopsAfterMessagesFourAndFive) {
    testsupport::TempDrive drive;
    // A plot file placed beforehand shows that a run without result files stops before it clears
    // the plot directory.
    const std::string old_plot = "C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT";
    drive.write_file(old_plot, "old\r\n");
    const kavroptest::KavropRun r = run_kavrop("\n");
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screen, banner() + " \n" + line(MSGT(4)) + line(MSGT(5)));
    // the plot directory is not touched
    EXPECT_EQ(drive.read_file(old_plot), "old\r\n");
}

TEST(PostprocFrame, ClearingRemovesExactlyTheFortyFivePlotFiles) {
    testsupport::TempDrive drive;
    const auto names = all_plot_names();
    for (const auto& name : names) drive.write_file(name, "x\r\n");
    const std::string other = "C:\\Kavro_win\\Kavro_plot\\OTHER.PLT";
    drive.write_file(other, "keep\r\n");
    postproc::clear_plot_directory();
    for (const auto& name : names) EXPECT_FALSE(drive.exists(name)) << name;
    EXPECT_EQ(drive.read_file(other), "keep\r\n");
    std::size_t left = 0;
    // Exactly one entry, OTHER.PLT, may remain: the clearing removes only the names of its set.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot"))) ++left;
    EXPECT_EQ(left, 1u);
}

// A name of the set that is missing is not made, not even for a moment: a
// program killed in between would leave an empty file under that name, which
// the viewers list and fail on.
TEST(PostprocFrame, ClearingCreatesNoFile) {
    testsupport::TempDrive drive;
    drive.write_file("C:\\Kavro_win\\Kavro_plot\\CURVIX05.PLT", "old\r\n");
    // The watch is non-blocking, so the read loop ends once the queued events have been drained
    // instead of waiting for more.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, drive.host("C:\\Kavro_win\\Kavro_plot").c_str(), IN_CREATE | IN_DELETE), 0);
    postproc::clear_plot_directory();
    std::vector<std::string> created, deleted;
    alignas(inotify_event) char buf[8192];
    for (ssize_t len; (len = read(watch, buf, sizeof buf)) > 0;) {
        for (ssize_t off = 0; off < len;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            // inotify records vary in length: a fixed header followed by ev->len bytes of name.
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            ((ev->mask & IN_CREATE) != 0 ? created : deleted).push_back(ev->len > 0 ? ev->name : "");
        }
    }
    close(watch);
    // Of the 45 names, only the existing CURVIX05.PLT shows an event; the missing names produce
    // neither a create nor a delete.
    EXPECT_EQ(created, std::vector<std::string>{});
    EXPECT_EQ(deleted, std::vector<std::string>{"CURVIX05.PLT"});
}

TEST(PostprocFrame, AFileThatCannotBeClearedIsSkippedSilently) {
    testsupport::TempDrive drive;
    // a folder in the place of a plot file cannot be removed; the rest is cleared
    fs::create_directories(drive.host("C:\\Kavro_win\\Kavro_plot\\CURVIX02.PLT"));
    drive.write_file("C:\\Kavro_win\\Kavro_plot\\CURVIX03.PLT", "x\r\n");
    // The capture has no input; an empty output proves that the failed removal prints no fault
    // line.
    testsupport::ConsoleCapture console;
    postproc::clear_plot_directory();
    EXPECT_EQ(console.output(), "");
    EXPECT_FALSE(drive.exists("C:\\Kavro_win\\Kavro_plot\\CURVIX03.PLT"));
    EXPECT_TRUE(fs::is_directory(drive.host("C:\\Kavro_win\\Kavro_plot\\CURVIX02.PLT")));
}

struct DelimiterCase {
    std::string_view answer;
    char delim;
};

TEST(PostprocFrame, TheDelimiterIsACommaOnlyWhenTheAnswerStartsWithOne) {
    // Only a comma in the first column selects it: a leading blank, an empty answer or another
    // sign all give 'N'.
    const DelimiterCase cases[] = {{",", ','}, {",x", ','}, {" ,", 'N'}, {"", 'N'}, {"x", 'N'}, {";", 'N'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer));
        testsupport::TempDrive drive;
        // An unreadable time-series file: its branch ends at once, then the end.
        drive.write_file(PT, "");
        // The delimiter answer comes first; the empty line after it answers the next question.
        const kavroptest::KavropRun r = run_kavrop(std::string(c.answer) + "\n\n");
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.status, 1);  // the time-series file's fault
        EXPECT_EQ(postproc::DELIM, c.delim);
        // The screen opens with the banner, a blank line and messages 6 and 7, the delimiter
        // question.
        const std::string question = banner() + " \n" + line(MSGT(6)) + line(MSGT(7));
        EXPECT_EQ(r.screen.substr(0, question.size()), question);
        EXPECT_TRUE(r.screen.ends_with(" \n" + line(MSGT(57)))) << r.screen;
    }
}

TEST(PostprocFrame, TheStartResetsWhatAnEarlierRunLeft) {
    testsupport::TempDrive drive;
    drive.write_file(PT, "");
    // Stale values stand for an earlier run in the same process; the run must clear each checked
    // one back to its start value.
    postproc::DELIM = ',';
    postproc::TANF = 3.0;
    postproc::TEND = 4.0;
    postproc::KTM172.fill('A');
    postproc::COM1.assign(90, 'B');
    postproc::NLIST = 5;
    postproc::WORK(25000, 10) = 1.0;
    postproc::ZMESH[11] = true;
    postproc::MESH_FILES[1] = 3;
    run_kavrop("\n\n");
    EXPECT_EQ(postproc::DELIM, 'N');
    EXPECT_EQ(postproc::KTM172[0], '\0');
    EXPECT_EQ(postproc::KTM172[71], '\0');
    EXPECT_EQ(postproc::WORK(25000, 10), 0.0);
    EXPECT_FALSE(postproc::ZMESH[11]);
    EXPECT_EQ(postproc::MESH_FILES[1], 0);
}

TEST(PostprocFrame, OnlyTheProfileFileGoesToTheProfileBranchAndItsCommentCheck) {
    testsupport::TempDrive drive;
    // A profile file whose header reads: its comments can never match the
    // unread time-series comments, so the profile branch ends with message 42.
    const std::int32_t nt = 1, nx = 30;
    // A zero-filled file of (8 * 30 + 8) * 4 = 992 bytes, with nt and nx in its first two 4-byte
    // words.
    std::string file(static_cast<std::size_t>(8 * nx + 8) * 4, '\0');
    std::memcpy(file.data(), &nt, 4);
    std::memcpy(file.data() + 4, &nx, 4);
    std::fill_n(file.data() + 32, 144, ' ');
    drive.write_file(PX, file);
    const kavroptest::KavropRun r = run_kavrop("\n");
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 1);  // no plot file could be made
    EXPECT_TRUE(r.screen.ends_with(" \n" + line(MSGT(57)))) << r.screen;
    EXPECT_NE(r.screen.find(line(MSGT(42))), std::string::npos) << r.screen;
    // the time-series branch never ran: its first question is absent
    EXPECT_EQ(r.screen.find(std::string(MSGT(20))), std::string::npos);
}

TEST(PostprocFrame, TheEndOfTheConsoleInputTakesTheProgramEnd) {
    testsupport::TempDrive drive;
    drive.write_file(PT, "");
    // The end of the input at the first question is taken like a program-end answer: status 0,
    // after a blank line and message 57.
    const kavroptest::KavropRun r = run_kavrop("");  // no answer to the delimiter question
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, banner() + " \n" + line(MSGT(6)) + line(MSGT(7)) + " \n" + line(MSGT(57)));
}

// ---- Console conventions ----------------------------------------------------

struct IntCase {
    std::string_view answer;
    int width;
    int value;
};

TEST(PostprocFrame, IntegerAnswersCountOnlyTheirFieldWidth) {
    // Only the first width characters are read, and blanks in the field are ignored: "100" at
    // width 2 reads "10", "123456" at width 5 reads 12345, "77xyz" stops at 77, and an empty
    // answer gives 0.
    const IntCase cases[] = {
        {"100", 2, 10}, {"-1", 2, -1}, {"", 2, 0},      {" 7", 2, 7},         {"7 ", 2, 7},
        {"77xyz", 2, 77}, {"123456", 5, 12345}, {"  -3", 5, -3}, {"", 5, 0}, {"5  B", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer));
        testsupport::ConsoleCapture console(std::string(c.answer) + "\n");
        EXPECT_EQ(postproc::read_int_answer(c.width), c.value);
        // Reading an answer writes nothing to the screen.
        EXPECT_EQ(console.output(), "");
    }
}

TEST(PostprocFrame, ANonNumericAnswerTakesTheProgramEnd) {
    postproc::reset_state();
    for (const std::string_view answer : {"B", "b", "1B", "x1234"}) {
        SCOPED_TRACE(std::string(answer));
        testsupport::ConsoleCapture console(std::string(answer) + "\n\n");
        // The width is chosen so that the letter falls inside the field: "1B" at width 2, "x1234"
        // at width 5.
        const int width = answer.size() > 2 ? 5 : 2;
        try {
            postproc::read_int_answer(width);
            ADD_FAILURE() << "no program end";
        } catch (const platform::ProgramStop& stop) {
            EXPECT_EQ(stop.status, 0);
        }
        // The program end writes a blank line and message 57 before it stops with status 0.
        EXPECT_EQ(console.output(), " \n" + line(MSGT(57)));
    }
}

struct MenuCase {
    std::string_view input;
    std::vector<int> list;
    std::string screen;
};

TEST(PostprocFrame, MenuSelectionFollowsTheMenuConvention) {
    const std::string again = line(MSGT(24));
    const std::string wrong = "Wrong input\n";
    const int special[] = {1, 6, 9};
    // Traced cases: 0 or an empty line ends the list; a repeated number gives message 24 and is
    // kept once; "100" reads 10 at width 2; -1 and 33 lie outside 1 to 12 and each print the
    // wrong-input text; 77 replaces the list with every quantity from 1 to 12; 88 replaces it with
    // the special list 1, 6, 9.
    const MenuCase cases[] = {
        {"3\n1\n0\n", {3, 1}, ""},
        {"5\n5\n\n", {5}, again},
        {"100\n0\n", {10}, ""},
        {"-1\n33\n2\n0\n", {2}, wrong + wrong},
        {"3\n77\n", {}, ""},  // filled below: 1 .. 12
        {"4\n88\n", {1, 6, 9}, ""},
        {"\n", {}, ""},
        {"4\n4\n88\n", {1, 6, 9}, again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        testsupport::ConsoleCapture console(c.input);
        // Twelve menu entries, the text for a wrong number, then the special number 88 and the
        // list it stands for.
        const int n = postproc::read_menu_selection(12, "Wrong input", 88, special);
        std::vector<int> want = c.list;
        if (c.input == "3\n77\n")
            for (int q = 1; q <= 12; ++q) want.push_back(q);
        ASSERT_EQ(n, static_cast<int>(want.size()));
        EXPECT_EQ(postproc::NLIST, n);
        // LIST is read from index 1, so its first entry sits at LIST[1].
        for (int i = 0; i < n; ++i) EXPECT_EQ(postproc::LIST[static_cast<std::size_t>(i + 1)], want[i]);
        EXPECT_EQ(console.output(), c.screen);
    }
}

TEST(PostprocFrame, WithoutASpecialNumberItsValueIsOutsideTheMenu) {
    testsupport::ConsoleCapture console("88\n0\n");
    // With no special number, 88 is outside the eight entries: message 25 is shown, then 0 ends
    // with an empty selection.
    EXPECT_EQ(postproc::read_menu_selection(8, MSGT(25)), 0);
    EXPECT_EQ(console.output(), line(MSGT(25)));
}

TEST(PostprocFrame, FileFaultLinesNameTheFileAndTheStatus) {
    testsupport::ConsoleCapture console;
    // A fault line is the message, then the file name after a blank, then IOSTAT= with the status
    // in four columns; 12345 does not fit and is written as four stars.
    postproc::write_file_fault(8, "C:\\Kavro_win\\Kavro_dat\\DATPT.DAT", 128);
    postproc::write_file_fault(35, "C:\\Kavro_win\\Kavro_dat\\DATPT.DAT");
    postproc::write_status_line(12345);
    EXPECT_EQ(console.output(), line(MSGT(8)) + " C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n IOSTAT= 128\n" + line(MSGT(35)) +
                                    " C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n IOSTAT=****\n");
}

// ---- The two builds -----------------------------------------------------------

TEST(PostprocFrame, TheTwoBuildsDifferInTheirLanguage) {
    testsupport::TempDrive drive;
    // On an empty drive the English build stops with status 1 after the banner and the no-files
    // message.
    const auto en = testsupport::run_program(KAVROP77_PATH, drive.root(), "\n");
    EXPECT_EQ(en.status, 1);
    EXPECT_EQ(en.output, " Program KAVROP; Version 8.2\n" + line(messages::POSTPROC_MESSAGES.trimmed(2, 2)) +
                             line(messages::POSTPROC_MESSAGES.trimmed(3, 2)) +
                             " \n No files on harddisk\n Error, End of KAVROP77, Press ENTER\n");
    // The German build is checked only for its version line and its closing error lines.
    const auto de = testsupport::run_program(KAVROP77_DE_PATH, drive.root(), "\n");
    EXPECT_EQ(de.status, 1);
    EXPECT_NE(de.output.find(" Programm KAVROP; Version 8.2\n"), std::string::npos) << de.output;
    EXPECT_TRUE(de.output.ends_with(" \n Keine Dateien auf der Festplatte\n Fehler, Programmende, Druecken sie EINGABE\n"))
        << de.output;
}

}  // namespace

}  // namespace frame_test
