// The intersection lines of the 3-D viewer: dialogue (direction, entries,
// switches), limiting, the plot's layout, and the files: picture and data
// file names, the data file of one line and the picture sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "plotlib/life/entries.h"
#include "plotlib/life/entry_seam.h"
#include "tests/support/display_tools.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_drive.h"
#include "tests/viewer3d/survix_plots_fixture.h"
#include "viewer3d/survix_plots.h"

namespace survix_sections_test {

namespace {

using survix::CB3D;
using survix_test::Recording;

// PLTDIR fills its 24 characters exactly with the plot directory. PLOT is the same path as a
// string for building expected names, so a 30-character picture name gives the 54 characters the
// tests check.
const survix::Text24 PLTDIR{"C:\\Kavro_win\\Kavro_plot\\"};
const std::string PLOT = "C:\\Kavro_win\\Kavro_plot\\";

// Copies the chosen line numbers, list positions 1 to count, into a vector for comparison.
std::vector<int> chosen(const survix::SectionChoice& c) {
    std::vector<int> v;
    for (int k = 1; k <= c.count; ++k) v.push_back(c.list(k));
    return v;
}

// Counts overlapping matches too, since each search resumes one character after the last hit.
int occurrences(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

// A comment line 1 with the simulation's date and time where the names take them.
std::string comment_line() { return " KAVRO example" + std::string(40, ' ') + "12.12.2026 t=22:07"; }

// Sets up an nx x ny grid: x from 0 in steps of 1e-3, t from 0 in steps of 1e-7, and z = i +
// 0.01*j with i and j from 1, so the point i=2, j=3 holds 2.03. ZMAX = nx + 1 lies above every z
// while ny is at most 100. FILNUM 09 and the dated comment line fix the file names the whole-run
// tests expect.
void grid(int nx, int ny) {
    survix::reset_state();
    survix_test::fill_grid(nx, ny, 0.0, 1e-3, 0.0, 1e-7, [](int i, int j) { return i + 0.01 * j; });
    CB3D.ZMIN = 0.0;
    CB3D.ZMAX = nx + 1.0;
    CB3D.TXT1 = comment_line();
    CB3D.TXT2 = " second line";
    CB3D.ZUNIT = "cm**-3";
    CB3D.FILNUM = "09";
}

// grid(4, 10) over x offers 10 lines, one per t value. Three negative entries give first, last and
// step, so 2 to 10 by 3 yields 2, 5, 8. An entry starting with 'a' takes all lines, and ENTER ends
// the list. Numbers outside 1..10 give ' Input error:' and are skipped, while malformed entries
// and backward ranges give ' repeat input' and drop what was entered before.
TEST(SurvixSeclin, EntriesChooseTheLines) {
    struct Case {
        const char* input;
        std::vector<int> lines;
        int repeats;       // " repeat input"
        int input_errors;  // " Input error:"
    };
    std::vector<int> all;
    for (int i = 1; i <= 10; ++i) all.push_back(i);
    const Case cases[] = {
        {"-2\n-10\n-3\n", {2, 5, 8}, 0, 0},
        {"3\n5\n\n", {3, 5}, 0, 0},
        {"5\n3\n5\n\n", {5, 3, 5}, 0, 0},
        {"a\n", all, 0, 0},
        {"ab\n", all, 0, 0},
        {"7\na7\n", all, 0, 0},
        {"\n", {}, 0, 0},
        {"4\n-5\n-6\n\n", {}, 1, 0},
        {"4\n-5\n\n\n", {}, 1, 0},
        {"0\n3\n\n", {3}, 0, 1},
        {"11\n12345\n2\n\n", {2}, 0, 2},
        {" 12\n\n", {}, 1, 0},
        {"1x\n4\n\n", {4}, 1, 0},
        {"-9\n-3\n-1\n2\n\n", {2}, 1, 0},  // a range running backward
        {"-\n\n", {}, 0, 1},               // a lone minus is the entry 0
    };
    for (const Case& c : cases) {
        grid(4, 10);
        survix::SectionChoice choice;
        choice.direction = 'x';
        testsupport::ConsoleCapture console(c.input);
        survix::section_lines(choice);
        EXPECT_EQ(chosen(choice), c.lines) << c.input;
        EXPECT_EQ(occurrences(console.output(), " repeat input"), c.repeats) << c.input;
        EXPECT_EQ(occurrences(console.output(), " Input error:"), c.input_errors) << c.input;
    }
}

// With only two t values, a third entry is still taken. The list holds three entries at most, so
// the fourth answer does not join it.
TEST(SurvixSeclin, TwoValuesStillAllowThreeEntries) {
    grid(5, 2);
    survix::SectionChoice choice;
    choice.direction = 'x';
    testsupport::ConsoleCapture console("1\n2\n1\n2\n");
    survix::section_lines(choice);
    EXPECT_EQ(chosen(choice), (std::vector<int>{1, 2, 1}));
}

// Over x the list shows the ny t values, and over t the nx x values. The cases pin where the
// pauses start: 105 values pause once over x but not over t, 110 pause once either way, and 215
// pause twice over x. Each pause takes one ENTER from the input before the entry 1.
TEST(SurvixSeclin, ValueListPausesAfterItsFullLines) {
    struct Case {
        char direction;
        int values;
        int pauses;
    };
    for (const Case& c : {Case{'x', 104, 0}, Case{'x', 105, 1}, Case{'x', 110, 1}, Case{'t', 105, 0},
                          Case{'t', 110, 1}, Case{'x', 215, 2}}) {
        if (c.direction == 'x') {
            grid(3, c.values);
        } else {
            grid(c.values, 3);
        }
        survix::SectionChoice choice;
        choice.direction = c.direction;
        testsupport::ConsoleCapture console(std::string(static_cast<std::size_t>(c.pauses), '\n') + "1\n\n");
        survix::section_lines(choice);
        const std::string out = console.output();
        EXPECT_EQ(occurrences(out, " Press ENTER"), c.pauses) << c.direction << c.values;
        EXPECT_EQ(chosen(choice), std::vector<int>{1}) << c.direction << c.values;
        EXPECT_NE(out.find(std::string("   1") + (c.direction == 'x' ? " 0.0000E+00" : " 0.0000E+00")),
                  std::string::npos);
    }
}

// section_direction decides without asking when one axis has a single value (one x value gives
// lines over t). With vidcon 1 it gives x unasked. Otherwise it asks: ENTER means x, and an
// upper-case X is refused and asked again.
TEST(SurvixSeclin, DirectionByCountsOrQuestion) {
    struct Case {
        int nx, ny, vidcon;
        const char* input;
        char direction;
        int questions;
    };
    const Case cases[] = {{1, 5, 0, "", 't', 0},  {5, 1, 0, "", 'x', 0},       {1, 1, 0, "", 'x', 0},
                          {5, 5, 0, "\n", 'x', 1}, {5, 5, 0, "X\nt\n", 't', 2}, {5, 5, 1, "", 'x', 0}};
    for (const Case& c : cases) {
        grid(c.nx, c.ny);
        testsupport::ConsoleCapture console(c.input);
        EXPECT_EQ(survix::section_direction(c.vidcon, 0), c.direction) << c.nx << "x" << c.ny;
        EXPECT_EQ(occurrences(console.output(), " enter x or t (default=x)"), c.questions);
    }
}

// section_switches sets colours, sequence and parameters, asking only what applies. A single line
// gets only the parameter question, lines over t get no sequence question, and vidcon 1 asks
// nothing and sets all three to y. Unasked switches take the values in the table, ENTER gives the
// defaults, and an upper-case answer is asked again.
TEST(SurvixSeclin, SwitchQuestionsAndTheirValuesWhenNotAsked) {
    struct Case {
        int count;
        char direction;
        int vidcon;
        const char* input;
        char colours, sequence, parameters;
        int asked;
    };
    const Case cases[] = {
        {1, 't', 0, "\n", 'n', 'y', 'y', 1},        // one line: only the parameter question
        {3, 'x', 0, "\nn\n\n", 'y', 'n', 'y', 3},   // all three with their defaults but sequence
        {3, 't', 0, "n\nn\n", 'n', 'y', 'n', 2},    // over t: no sequence question
        {4, 'x', 1, "", 'y', 'y', 'y', 0},          // combined choice: none
        {2, 'x', 0, "Y\ny\n\n\n", 'y', 'n', 'y', 3}, // upper case asks again
    };
    for (const Case& c : cases) {
        grid(5, 5);
        survix::SectionChoice choice;
        choice.direction = c.direction;
        choice.count = c.count;
        testsupport::ConsoleCapture console(c.input);
        survix::section_switches(choice, c.vidcon, 0);
        EXPECT_EQ(choice.colours, c.colours) << c.input;
        EXPECT_EQ(choice.sequence, c.sequence) << c.input;
        EXPECT_EQ(choice.parameters, c.parameters) << c.input;
        const std::string out = console.output();
        const int asked = (out.find(" change the colour") != std::string::npos) +
                          (out.find(" video output") != std::string::npos) +
                          (out.find(" write curve parameter") != std::string::npos);
        EXPECT_EQ(asked, c.asked) << c.input;
    }
    // The parameter question names how many values are written.
    grid(5, 5);
    survix::SectionChoice choice;
    choice.direction = 'x';
    choice.count = 60;
    testsupport::ConsoleCapture console("\n\n\n");
    survix::section_switches(choice, 0, 0);
    EXPECT_NE(console.output().find(" only the first  56 t-values are written."), std::string::npos);
}

// With lines over x, only the t values and Z1 are clamped. The t values 0, 1e-7 and 2e-7 become
// 0.5e-7, 1e-7 and 1.5e-7, while x stays 0 to 2e-3 despite XMIN and XMAX. z values outside
// 1.5..2.5 take the nearer limit, and 2.02 at i = j = 2 stays.
TEST(SurvixSeclin, LimitingTouchesTheOtherAxisAndZ1Only) {
    grid(3, 3);
    CB3D.XMIN = 0.5e-3;
    CB3D.XMAX = 1.5e-3;
    CB3D.TMIN = 0.5e-7;
    CB3D.TMAX = 1.5e-7;
    CB3D.ZMIN = 1.5;
    CB3D.ZMAX = 2.5;
    survix::SectionChoice choice;
    choice.direction = 'x';
    survix::section_limit(choice, survix::Z1);
    EXPECT_DOUBLE_EQ(CB3D.X(1), 0.0);
    EXPECT_DOUBLE_EQ(CB3D.X(3), 2e-3);
    EXPECT_DOUBLE_EQ(CB3D.T(1), 0.5e-7);
    EXPECT_DOUBLE_EQ(CB3D.T(3), 1.5e-7);
    EXPECT_DOUBLE_EQ(survix::Z1[0], 1.5);  // 1.00
    EXPECT_DOUBLE_EQ(survix::Z1[4], 2.02);
    EXPECT_DOUBLE_EQ(survix::Z1[8], 2.5);  // 3.02
}

// picture_name builds Survix-, then the date of the comment line reversed to 2026.12.12, its time
// as 22.07, and FILNUM. data_name uses the same stem after DATA3D-, and frame_name adds a
// three-digit frame number, four characters more. Whatever the date columns hold, every name keeps
// its length and no '\' or '/' follows the directory.
TEST(SurvixExports, NamesFromTheCommentLineStayInThePlotDirectory) {
    struct Case {
        std::string txt1;
        const char* picture;
    };
    const Case cases[] = {
        {comment_line(), "Survix-2026.12.12-22.07-09.PNG"},
        // A path written over the date columns: every separator becomes '_'.
        {std::string(41, ' ') + "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT", "Survix-____.__.__-__.__-09.PNG"},
        {std::string(54, ' ') + "1/.2../../..:..", "Survix-____.2_.1_-__.  -09.PNG"},
    };
    for (const Case& c : cases) {
        survix::reset_state();
        CB3D.TXT1 = c.txt1;
        CB3D.FILNUM = "09";
        const std::string picture = survix::picture_name(PLTDIR);
        EXPECT_EQ(picture, PLOT + c.picture);
        EXPECT_EQ(picture.size(), 54u);
        const std::string data = survix::data_name(PLTDIR);
        EXPECT_EQ(data.size(), 54u);
        EXPECT_EQ(data.substr(PLOT.size(), 7), "DATA3D-");
        EXPECT_EQ(data.find('\\', PLOT.size()), std::string::npos);
        EXPECT_EQ(data.find('/', PLOT.size()), std::string::npos);
        const std::string frame = survix::frame_name(PLTDIR, 7);
        EXPECT_EQ(frame.size(), 58u);
        EXPECT_EQ(frame.substr(frame.size() - 8), "-007.PNG");
        EXPECT_EQ(survix::frame_name(PLTDIR, 123).substr(frame.size() - 8), "-123.PNG");
    }
}

// ---- whole runs of the intersection-line part, headless ----

struct SeclinRun {
    std::string output;
    int status = 0;  // of a stop, 0 when the routine returned
};

// Runs SECLIN headless on the scripted input with eight colours, BLACK as the first, and vid set
// to vidcon. A ProgramStop is caught so that its status and everything printed before it can be
// checked.
SeclinRun seclin(const std::string& input, int vidcon = 0) {
    testsupport::ConsoleCapture console(input);
    survix::Text7 col1("BLACK  ");
    std::int32_t nsec = 0, ncol = 8, pagew = 0, pageh = 0, vid = vidcon, vidcur = 0;
    SeclinRun run;
    try {
        survix::SECLIN(PLTDIR, survix::Z1, survix::Z2, survix::Z3, col1, nsec, ncol, pagew, pageh, vid, vidcur);
    } catch (const platform::ProgramStop& stop) {
        run.status = stop.status;
    }
    run.output = console.output();
    return run;
}

// Limits files to more than a line's data file, less than its picture.
constexpr rlim_t kPictureLimit = 2048;

// The window-mode calls of a run, as the entries saw them.
void record_window_modes(void* context, const plotlib::EntryCall& call) {
    // This is the callback for qqentrec, and context is the vector of strings. Each WINMOD or
    // WINOPT call that carries a text is kept as its name and its first text without trailing
    // blanks.
    const std::string name = call.name;
    if ((name == "WINMOD" || name == "WINOPT") && call.textCount > 0)
        static_cast<std::vector<std::string>*>(context)->push_back(
            name + " " + std::string(platform::rtrim(call.texts[0])));
}

// grid(40, 1) has one t value, so the direction is x without a question. The single line asks only
// the parameter question, which ENTER answers, and the data file holds one record per x value.
TEST(SurvixSeclin, OneLineOverXWritesPictureAndDataFile) {
    testsupport::TempDrive drive;
    grid(40, 1);
    std::vector<std::string> modes;
    plotlib::qqentrec(record_window_modes, &modes);
    const SeclinRun run = seclin("\n");
    plotlib::qqentrec(nullptr, nullptr);
    // The window closes by itself: its end waits a delay, not for a key.
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), "WINMOD DELAY");
    EXPECT_NE(std::find(modes.begin(), modes.end(), "WINOPT DELAY"), modes.end());
    const std::string picture = PLOT + "Survix-2026.12.12-22.07-09.PNG";
    const std::string data = PLOT + "DATA3D-2026.12.12-22.07-09.DAT";
    const std::string expected_tail = " " + picture + "\n \n Output files (Please wait):\n " + data + "\n \n";
    ASSERT_GE(run.output.size(), expected_tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - expected_tail.size()), expected_tail);
    ASSERT_TRUE(drive.exists(picture));
    // A PNG file spells PNG in its bytes 2 to 4, after the first signature byte.
    EXPECT_EQ(drive.read_file(picture).substr(1, 3), "PNG");
    const std::string file = drive.read_file(data);
    ASSERT_EQ(file.size(), 40u * 31u);  // 29 characters and CR LF
    EXPECT_EQ(file.substr(0, 31), " 0.0000000E+00, 1.0100000E+00\r\n");
    EXPECT_EQ(file.substr(39 * 31, 31), " 3.9000000E-02, 4.0010000E+01\r\n");
}

// One x value gives lines over t without asking, and the parameter question names a single x
// value. The output lists no data file name after the header.
TEST(SurvixSeclin, OneXValueGivesOneLineOverTWithoutDataFile) {
    testsupport::TempDrive drive;
    grid(1, 20);
    const SeclinRun run = seclin("\n");
    EXPECT_NE(run.output.find(" only the first   1 x-values are written."), std::string::npos);
    EXPECT_NE(run.output.find(" tmin="), std::string::npos);
    EXPECT_TRUE(drive.exists(PLOT + "Survix-2026.12.12-22.07-09.PNG"));
    EXPECT_FALSE(drive.exists(PLOT + "DATA3D-2026.12.12-22.07-09.DAT"));
    EXPECT_NE(run.output.find(" Output files (Please wait):\n \n"), std::string::npos);
}

// In a 5 x 20 grid the direction is asked. The input gives ENTER for x (or t), the entry, ENTER to
// end, and ENTER for the parameter question. Over x the file has 5 records, its second x = 1e-3
// with z = 2 + 0.07. Over t it has 20, its second t = 1e-7 with z = 4 + 0.02.
TEST(SurvixSeclin, OneOfManyLinesOverXOrTWritesItsPoints) {
    struct Case {
        const char* input;
        std::size_t records;
        const char* record2;
    };
    const Case cases[] = {
        {"\n7\n\n\n", 5, " 1.0000000E-03, 2.0700000E+00\r\n"},   // over x at t number 7
        {"t\n4\n\n\n", 20, " 1.0000000E-07, 4.0200000E+00\r\n"},  // over t at x number 4
    };
    for (const Case& c : cases) {
        testsupport::TempDrive drive;
        grid(5, 20);
        const SeclinRun run = seclin(c.input);
        const std::string file = drive.read_file(PLOT + "DATA3D-2026.12.12-22.07-09.DAT");
        ASSERT_EQ(file.size(), c.records * 31u) << c.input;
        EXPECT_EQ(file.substr(31, 31), c.record2) << c.input;
    }
}

// The input gives ENTER for x, entries 1 to 3, ENTER to end, ENTER for the colour question, the
// sequence answer, and ENTER for parameters. Three lines give a picture but no data file. The
// frames -001 to -003 exist, and are listed, only when the sequence is asked for.
TEST(SurvixSeclin, SequenceOfThreeLinesWritesPictureAndFrames) {
    struct Case {
        const char* sequence;
        bool frames;
    };
    for (const Case& c : {Case{"y", true}, Case{"n", false}}) {
        testsupport::TempDrive drive;
        grid(6, 8);
        const SeclinRun run = seclin(std::string("\n1\n2\n3\n\n\n") + c.sequence + "\n\n");
        EXPECT_TRUE(drive.exists(PLOT + "Survix-2026.12.12-22.07-09.PNG"));
        EXPECT_FALSE(drive.exists(PLOT + "DATA3D-2026.12.12-22.07-09.DAT"));
        for (int f = 1; f <= 3; ++f) {
            const std::string frame = PLOT + "Survix-2026.12.12-22.07-09-00" + std::to_string(f) + ".PNG";
            EXPECT_EQ(drive.exists(frame), c.frames) << frame;
            EXPECT_EQ(run.output.find(" " + frame) != std::string::npos, c.frames);
        }
        EXPECT_EQ(occurrences(run.output, " Output files (Please wait):"), 1);
    }
}

// vidcon 1 asks neither the direction nor the switches, so the input is only the entries 1 to 4
// and ENTER. The frames carry 33 while the picture carries FILNUM 10. With EARLY set, no picture
// is written and the header lacks '(Please wait)'. EARLY is reset right after the run so the other
// tests see it false.
TEST(SurvixSeclin, CombinedChoiceWritesFramesNumbered33) {
    for (const bool early : {false, true}) {
        testsupport::TempDrive drive;
        survix::EARLY = early;
        grid(6, 8);
        CB3D.FILNUM = "10";
        const SeclinRun run = seclin("1\n2\n3\n4\n\n", 1);
        survix::EARLY = false;
        const std::string picture = PLOT + "Survix-2026.12.12-22.07-10.PNG";
        EXPECT_EQ(drive.exists(picture), !early);
        std::string expected = early ? std::string(" Output files:\n \n") : " " + picture + "\n Output files (Please wait):\n \n";
        for (int f = 1; f <= 4; ++f) {
            const std::string frame = PLOT + "Survix-2026.12.12-22.07-33-00" + std::to_string(f) + ".PNG";
            expected += " " + frame + "\n";
            ASSERT_TRUE(drive.exists(frame)) << frame;
            EXPECT_EQ(drive.read_file(frame).substr(1, 3), "PNG");
            // pngcheck runs only where it is installed, and checks each frame as a complete PNG
            // file.
            if (testsupport::have("pngcheck")) {
                EXPECT_EQ(std::system(("pngcheck -q '" + drive.host(frame) + "' >/dev/null").c_str()), 0) << frame;
            }
        }
        expected += " \n";
        ASSERT_GE(run.output.size(), expected.size());
        EXPECT_EQ(run.output.substr(run.output.size() - expected.size()), expected) << early;
        EXPECT_EQ(CB3D.FILNUM.view(), "33");
        // After the run FILNUM is 33, and the header at columns 80 to 90 differs only in letter
        // case between the two builds.
        EXPECT_EQ(CB3D.TXT1.view().substr(79, 11), early ? "P&N(cm**-3)" : "p&n(cm**-3)");
    }
}

// A picture that cannot be written whole stops the viewer as its other file
// faults do, with status 1, after the data file of the line: no cut picture
// and no temporary file stay.
TEST(SurvixSeclin, PictureThatCannotBeWrittenStopsAfterTheDataFile) {
    testsupport::TempDrive drive;
    grid(40, 1);
    SeclinRun run;
    {
        // Forty records of 31 bytes, 1240 in all, fit under the 2048-byte limit. The data file is
        // therefore complete and listed before the picture fails with IOSTAT 192.
        testsupport::FileSizeLimit limit(kPictureLimit);
        run = seclin("\n");
    }
    EXPECT_EQ(run.status, 1);
    const std::string picture = PLOT + "Survix-2026.12.12-22.07-09.PNG";
    const std::string data = PLOT + "DATA3D-2026.12.12-22.07-09.DAT";
    EXPECT_NE(run.output.find(" " + data + "\n " + picture + "\n IOSTAT= 192 File size limit exceeded\n Error, End of"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(drive.exists(picture));
    EXPECT_EQ(drive.read_file(data).size(), 40u * 31u);
    EXPECT_TRUE(testsupport::partial_files(drive.host(PLOT)).empty());
}

// A data file that cannot be written whole is not left cut under its name.
TEST(SurvixSeclin, DataFileThatCannotBeWrittenLeavesNoFile) {
    testsupport::TempDrive drive;
    grid(100, 1);
    SeclinRun run;
    {
        // A hundred records take 3100 bytes, beyond the 2048-byte limit, so the run stops on the
        // data file and no picture appears.
        testsupport::FileSizeLimit limit(kPictureLimit);
        run = seclin("\n");
    }
    EXPECT_EQ(run.status, 1);
    const std::string data = PLOT + "DATA3D-2026.12.12-22.07-09.DAT";
    EXPECT_NE(run.output.find(" " + data + "\n IOSTAT= 192 File size limit exceeded\n Error, End of"), std::string::npos)
        << run.output;
    EXPECT_FALSE(drive.exists(data));
    EXPECT_FALSE(drive.exists(PLOT + "Survix-2026.12.12-22.07-09.PNG"));
    EXPECT_TRUE(testsupport::partial_files(drive.host(PLOT)).empty());
}

// The early build draws each frame straight into its file; the first that
// cannot be written stops the sequence and the program.
TEST(SurvixSeclin, FrameThatCannotBeWrittenStopsTheSequence) {
    testsupport::TempDrive drive;
    survix::EARLY = true;
    grid(6, 8);
    CB3D.FILNUM = "10";
    SeclinRun run;
    {
        testsupport::FileSizeLimit limit(kPictureLimit);
        run = seclin("1\n2\n3\n4\n\n", 1);
    }
    survix::EARLY = false;
    EXPECT_EQ(run.status, 1);
    const std::string first = PLOT + "Survix-2026.12.12-22.07-33-001.PNG";
    // The first frame's name appears twice before the IOSTAT line, and no -002 name follows, so
    // the sequence ends at its first frame.
    EXPECT_NE(run.output.find(" " + first + "\n " + first + "\n IOSTAT= 192 File size limit exceeded\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("-002.PNG"), std::string::npos) << run.output;
    EXPECT_FALSE(drive.exists(first));
    EXPECT_TRUE(testsupport::partial_files(drive.host(PLOT)).empty());
}

TEST(SurvixSeclin, NoLineChosenWritesNothing) {
    testsupport::TempDrive drive;
    grid(6, 8);
    // ENTER takes x and the second ENTER ends an empty list. Nothing is drawn or written, and no
    // switch question follows.
    const SeclinRun run = seclin("\n\n");
    EXPECT_FALSE(drive.exists(PLOT + "Survix-2026.12.12-22.07-09.PNG"));
    EXPECT_EQ(run.output.find(" Output files"), std::string::npos);
    EXPECT_EQ(run.output.find(" change the colour"), std::string::npos);
}

// ---- the plot's layout ----

struct Layout {
    int axis_y = -1;     // horizontal axis
    int axis_x = -1;     // vertical axis
    // This is the lower end of the vertical axis, taken as the bottom of the plot area. Like the
    // other positions, it stays -1 when no matching line was recorded.
    int bottom = -1;
    std::string z_title;
    std::vector<survix::PlotCall> texts;
    std::vector<Recording::ColouredLine> lines;
};

// Draws one plot into a recording, then closes the drawing with WINMOD NOHOLD and GRVFIN before
// reading the recording. The horizontal axis is the level line from 432 to 2520. The vertical axis
// is the upright line ending at 36 whose other end lies below 1000. The z title is the text
// starting with z/1E or reading log(z).
Layout plot(const survix::SectionChoice& choice, survix::Text7& col1) {
    Recording rec(true);
    survix::section_plot(choice, survix::Z1, col1);
    survix::note_library_open(false);
    WINMOD({"NOHOLD", 6});
    GRVFIN();
    Layout l;
    l.lines = rec.lines();
    l.texts = rec.texts();
    for (const auto& line : l.lines) {
        if (line.x1 == 432 && line.x2 == 2520 && line.y1 == line.y2) l.axis_y = line.y1;
        if (line.x1 == line.x2 && line.y2 == 36 && line.y1 > 1000) {
            l.axis_x = line.x1;
            l.bottom = line.y1;
        }
    }
    for (const auto& t : l.texts) {
        if (t.text.rfind("z/1E", 0) == 0 || t.text == "log(z)") l.z_title = t.text;
    }
    return l;
}

// The vertical axis sits at x = 0. That is halfway, (432 + 2520)/2 = 1476, for -1..1, at 432 when
// every x is positive, and at 2520 when every x is negative. The horizontal axis sits at z = 0,
// for example 942 = (36 + 1848)/2 for -50..50, and at the top, 36, when every z is negative. The
// bottom is 1686 in the first two ranges and 1848 in the two reaching further below zero.
TEST(SurvixSectionPlot, AxesFollowTheRanges) {
    struct Case {
        double xmin, xmax, zmin, zmax;
        int bottom, axis_y, axis_x;
        const char* z_title;
    };
    const Case cases[] = {
        {-1.0, 1.0, 0.0, 1e17, 1686, 1686, 1476, "z/1E+17"},
        {-1.0, 1.0, -1.0, 100.0, 1686, 1670, 1476, "z/1E+2"},
        {-1.0, 1.0, -50.0, 50.0, 1848, 942, 1476, "z/1E+2"},
        {-1.0, 1.0, -5.0, -1.0, 1848, 36, 1476, "z/1E+0"},
        {0.01, 0.03, 0.0, 1.0, 1686, 1686, 432, "z/1E+0"},
        {-0.03, -0.01, 0.0, 1.0, 1686, 1686, 2520, "z/1E+0"},
    };
    for (const Case& c : cases) {
        grid(5, 5);
        CB3D.XMIN = c.xmin;
        CB3D.XMAX = c.xmax;
        CB3D.ZMIN = c.zmin;
        CB3D.ZMAX = c.zmax;
        survix::SectionChoice choice;
        choice.count = 1;
        choice.list(1) = 1;
        survix::Text7 col1("BLUE   ");
        const Layout l = plot(choice, col1);
        EXPECT_EQ(l.bottom, c.bottom) << c.zmin << ".." << c.zmax;
        EXPECT_NEAR(l.axis_y, c.axis_y, 1) << c.zmin << ".." << c.zmax;
        EXPECT_EQ(l.axis_x, c.axis_x) << c.xmin;
        EXPECT_EQ(l.z_title, c.z_title);
    }
}

// Ten lines with colours 'y' step through the colours, so the ninth is BLACK again and col1 is
// left at the tenth, RED. With 'n', col1 stays BLUE. Parameter values are texts at column 2970 -
// 20*18 = 2610, one per line up to 56.
TEST(SurvixSectionPlot, ColourCycleAndParameterColumn) {
    struct Case {
        int lines;
        char colours;
        const char* last_colour;
        int parameters;
    };
    for (const Case& c : {Case{10, 'y', "RED", 10}, Case{60, 'n', "BLUE", 56}}) {
        grid(3, 60);
        survix::SectionChoice choice;
        choice.count = c.lines;
        choice.colours = c.colours;
        for (int k = 1; k <= c.lines; ++k) choice.list(k) = k;
        survix::Text7 col1("BLUE   ");
        const Layout l = plot(choice, col1);
        EXPECT_EQ(col1.trimmed(), c.last_colour);
        int values = 0;
        for (const auto& t : l.texts) values += t.a == 2970 - 20 * 18;
        EXPECT_EQ(values, c.parameters);
        // The ninth line takes black again.
        if (c.colours == 'y') {
            int segments_seen = 0;
            std::vector<std::string> colours;
            for (const auto& line : l.lines) {
                // Takes every second recorded line, up to ten, as the colour of one section line.
                if (segments_seen++ % 2 == 0 && colours.size() < 10) colours.push_back(line.colour);
            }
            EXPECT_EQ(colours[8], "BLACK");
            EXPECT_EQ(colours[9], "RED");
        }
    }
}

// Every range collapses to a single point. Each recorded coordinate must still stay within 3000 in
// magnitude, so no range width may act as a divisor.
TEST(SurvixSectionPlot, SinglePointRangesDrawWithoutDivisionByZero) {
    grid(1, 1);
    CB3D.XMIN = CB3D.XMAX = 0.5;
    CB3D.TMIN = CB3D.TMAX = 0.0;
    CB3D.ZMIN = CB3D.ZMAX = 2.0;
    survix::SectionChoice choice;
    choice.count = 1;
    choice.list(1) = 1;
    survix::Text7 col1("BLACK  ");
    const Layout l = plot(choice, col1);
    ASSERT_FALSE(l.lines.empty());
    for (const auto& line : l.lines) {
        for (const int p : {line.x1, line.y1, line.x2, line.y2}) EXPECT_LE(std::abs(p), 3000);
    }
}

}  // namespace

}  // namespace survix_sections_test
