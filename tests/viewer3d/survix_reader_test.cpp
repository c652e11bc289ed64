// The 3-D plot-file reader: inventory and choice, the checks of a file, the
// companion files of the combined choices, the header merge and the unit text.
#include <cmath>
#include <string>

#include "platform/edit_format.h"
#include "tests/viewer3d/survix_fixture.h"
#include "viewer3d/survix_reader.h"

namespace survixtest {
namespace survix_reader_test {
namespace {

using survix::CB3D;

PlotFile small(double scale = 1.0) {
    return grid(3, 2, [scale](int i, int j) { return scale * (10 * i + j); }, 0.5, 2.0);
}

// Files 09 and 10 make the combined choice 33 appear in the list but not 34. The answer 34 is
// refused once, and the ENTER that follows takes file 09, leaving vidcon at 0. The tests read
// status -1 as a run that returned with its data, and 1 as a stop that printed the error lines.
TEST_F(SurvixTest, ListOfFiles09And10OffersChoice33Only) {
    put(9, small());
    put(10, small(2.0));
    const RunResult r = read("34\n\n");
    EXPECT_EQ(r.status, -1) << r.output;
    const std::vector<std::string> out = lines(r.output);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], " available 3D data files:");
    EXPECT_EQ(out[1], " SURVIX09.PLT = Electron concentration (cm**-3)");
    EXPECT_EQ(out[2], " SURVIX10.PLT = Hole concentration (cm**-3)");
    EXPECT_EQ(out[3], "       33     = Video of electron & hole conc. (cm**-3)");
    EXPECT_EQ(out[4], " enter file number (the two digits after 3D)");
    EXPECT_EQ(count(r.output, "       34     ="), 0);
    EXPECT_EQ(count(r.output, " wrong input"), 1);
    // ENTER then chose file 09.
    EXPECT_EQ(CB3D.FILNUM.view(), "09");
    EXPECT_EQ(vidcon, 0);
    // The counts line and the full path show that the ENTER default really loaded SURVIX09.PLT.
    EXPECT_NE(r.output.find(" Nx=   3  Ny=   2  filename:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT"), std::string::npos);
}

// Each of the first six answers must give exactly one wrong-input line, and the seventh, 09, is
// taken. File 33 still shows in the list under its own label, although the answer 33 is refused.
TEST_F(SurvixTest, UnacceptableFileAnswersAreRefused) {
    put(9, small());
    put(33, small());
    // One digit, a letter, 00, above 34, a missing file, and 33 (a file, but
    // the answer means the combined choice, which needs 09 and 10).
    const RunResult r = read("9\nab\n00\n35\n12\n33\n09\n");
    EXPECT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(count(r.output, " wrong input"), 6);
    EXPECT_EQ(CB3D.FILNUM.view(), "09");
    EXPECT_NE(r.output.find(" SURVIX33.PLT = Electron and Hole concentration (cm**-3)"), std::string::npos);
}

TEST_F(SurvixTest, EnterWithoutFile09AsksAgainAndEndOfInputStops) {
    put(10, small());
    // The input is empty, so one answer is refused as an ENTER without file 09. The next read, at
    // the end of input, ends the run with status 1 and the stop text.
    const RunResult r = read("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count(r.output, " wrong input"), 1);
    EXPECT_NE(r.output.find(" Error, End of KAVROP77\n Press ENTER"), std::string::npos) << r.output;
}

TEST_F(SurvixTest, NoFileStopsWithPairs4_5_10) {
    // With no plot file at all, no list is printed and the whole output is exactly these three
    // lines.
    const RunResult r = read("\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, " No files on harddisk\n Error, End of KAVROP77\n Press ENTER\n");
}

TEST_F(SurvixTest, CountsAreCheckedBeforeAnyValueIsRead) {
    struct Case {
        int nx, ny;
        bool accepted;
    };
    // The post-processor writes up to 501 values on an axis (500 and the
    // last one of the mesh or of the time window).
    const Case cases[] = {{501, 49, true},  {49, 501, true}, {502, 1, false}, {1, 502, false},
                          {0, 5, false},    {5, 0, false},   {-3, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
        survix::reset_state();
        PlotFile f;
        // Refused cases leave f empty, so the file holds only the bad counts in its first record.
        // The run must stop on those counts, since there are no values it could read.
        if (c.accepted) f = grid(c.nx, c.ny, [](int i, int j) { return i * 0.001 + j; });
        drive.write_file(plot_name(9), c.accepted ? plain_layout(f) : plain_layout(f, c.nx, c.ny));
        const RunResult r = read("09\n");
        if (c.accepted) {
            EXPECT_EQ(r.status, -1) << r.output;
            EXPECT_EQ(CB3D.NX, c.nx);
            EXPECT_EQ(CB3D.NY, c.ny);
            // The last z value, at i = nx and j = ny, is nx*0.001 + ny, for example 0.501 + 49 in
            // the 501 x 49 case. grid's x step defaults to 1 here, so X(nx) is nx - 1.
            EXPECT_DOUBLE_EQ(survix::Z1[c.nx * c.ny - 1], c.nx * 0.001 + c.ny);
            EXPECT_DOUBLE_EQ(CB3D.X(c.nx), c.nx - 1.0);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.output.find(" Read error of the input file\n Error, End of KAVROP77\n Press ENTER\n"),
                      std::string::npos)
                << r.output;
        }
    }
}

TEST_F(SurvixTest, ListsOfAnyLengthAreReadWithTheirLastRecordPaddedOrShort) {
    struct Case {
        int nx, ny;
        bool zero_padded;
    };
    // The example's default output (124 x 12), counts below, at and above a
    // record's nine values, and short last records as other writers end them.
    const Case cases[] = {{124, 12, true}, {1, 1, true}, {10, 1, true}, {9, 9, true}, {3, 2, true},
                          {8, 17, true},   {124, 12, false}, {10, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny) + (c.zero_padded ? " padded" : " short"));
        survix::reset_state();
        // The values 1e3*i + j, with x step 1e-4 and t step 1e-7, make every position in a list
        // distinct. For 124 x values at nine per record, the x list fills 13 records and a
        // fourteenth that holds 7 values, either zero padded or cut short.
        PlotFile f = grid(c.nx, c.ny, [](int i, int j) { return 1e3 * i + j; }, 1e-4, 1e-7);
        f.zero_padded = c.zero_padded;
        put(9, f);
        const RunResult r = read("09\n");
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(CB3D.NX, c.nx);
        EXPECT_EQ(CB3D.NY, c.ny);
        EXPECT_DOUBLE_EQ(CB3D.X(c.nx), (c.nx - 1) * 1e-4);
        EXPECT_DOUBLE_EQ(CB3D.T(c.ny), (c.ny - 1) * 1e-7);
        EXPECT_DOUBLE_EQ(survix::Z1[c.nx * c.ny - 1], 1e3 * c.nx + c.ny);
        // The comments come after the z list, so matching comment2 on its first 15 characters
        // shows that every list ended where the reader expected.
        EXPECT_EQ(CB3D.TXT2.str().substr(0, 15), f.comment2);
    }
}

TEST_F(SurvixTest, CountsSmallerThanTheListsStopWithMessage13) {
    struct Case {
        int nx, ny;            // values in the file
        int head_nx, head_ny;  // counts in its first record
    };
    // Each case writes first-record counts below the real list lengths. The surplus values then
    // sit where the reader looks for the next list or the texts, and every case must end with the
    // read-error message naming the file.
    const Case cases[] = {
        {4, 3, 3, 3},    // x values left in the x record
        {9, 1, 8, 1},    // as many records as the counts say, one field more
        {3, 2, 3, 1},    // t values left in the t record
        {18, 9, 9, 9},   // whole records of values left after the texts
        {40, 8, 2, 3},   // far fewer: the texts would come from z records
        {124, 12, 123, 12},  // one position fewer: the title would be a z record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " counted as " + std::to_string(c.head_nx) +
                     "x" + std::to_string(c.head_ny));
        survix::reset_state();
        const PlotFile f = grid(c.nx, c.ny, [](int i, int j) { return 0.5 * i + j; }, 0.25, 1e-7);
        // put_raw writes the bytes unchanged, here a layout whose first record carries the smaller
        // head counts.
        put_raw(9, plain_layout(f, c.head_nx, c.head_ny));
        const RunResult r = read("09\n");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(" Read error of the input file\n " + plot_name(9) +
                                "\n Error, End of KAVROP77\n Press ENTER\n"),
                  std::string::npos)
            << r.output;
    }
}

TEST_F(SurvixTest, BlankRecordsAfterTheCommentsAreAccepted) {
    const PlotFile f = small();
    // A CR LF after the last comment and a record of three blanks must not be taken as more data.
    put_raw(9, plain_layout(f) + "\r\n   \r\n");
    const RunResult r = read("09\n");
    EXPECT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(CB3D.NX, 3);
    EXPECT_EQ(CB3D.NY, 2);
    EXPECT_DOUBLE_EQ(survix::Z1[5], 32.0);
    EXPECT_EQ(CB3D.TXT2.str().substr(0, 15), f.comment2);
}

TEST_F(SurvixTest, FaultyFilesEndTheRunWithoutReadingPastTheArrays) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* expected;
    };
    // Every case starts from the same good 3 x 2 file, in which 1.1000000E+01 is the z value 11
    // and 2.2000000E+01 is the z value 22. Value checks (order of x and t, NaN, infinity) must
    // report a read error, while field-format faults and early ends of the file must report an
    // IOSTAT line.
    const PlotFile good = small();
    const Case cases[] = {
        {"x not increasing",
         [&] { PlotFile f = good; f.x[2] = f.x[1]; return plain_layout(f); }, " Read error of the input file"},
        {"t decreasing",
         [&] { PlotFile f = good; f.t = {2.0, 1.0}; return plain_layout(f); }, " Read error of the input file"},
        {"z not a number value",
         [&] { std::string s = plain_layout(good); s.replace(s.find("1.1000000E+01"), 13, "          NaN"); return s; },
         " Read error of the input file"},
        {"z infinite",
         [&] { std::string s = plain_layout(good); s.replace(s.find("1.1000000E+01"), 13, "1.000000E+999"); return s; },
         " Read error of the input file"},
        {"letters in a field",
         [&] { std::string s = plain_layout(good); s.replace(s.find("1.1000000E+01"), 13, "1.10000x0E+01"); return s; },
         " IOSTAT="},
        {"file ends in the z values",
         [&] { std::string s = plain_layout(good); return s.substr(0, s.find("2.2000000E+01")) + "\r\n"; },
         " IOSTAT="},
        {"file ends before the comments", [&] {
             std::string s = plain_layout(good);
             return s.substr(0, s.find(good.comment1));
         }, " IOSTAT="},
        {"empty file", [] { return std::string(); }, " IOSTAT="},
        {"counts not numbers", [] { return std::string("  ab  cd\r\n"); }, " IOSTAT="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        survix::reset_state();
        put_raw(9, c.bytes());
        // ENTER picks file 09, the only file written.
        const RunResult r = read("\n");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(" Press ENTER"), std::string::npos);
    }
}

// The answer 33 loads 09 into Z1 and 10 into Z2 (Z2[5] = 2*32 = 64) and sets vidcon to 1. FILNUM
// and the texts are left from the second file, so TXT1 from column 81 holds that file's short
// header.
TEST_F(SurvixTest, Choice33ReadsBothFilesAndTakesTheTextsOfTheSecond) {
    put(9, small());
    PlotFile hole = small(2.0);
    hole.title = title_line("Hole concentration (cm**-3)", "P (cm**-3)");
    put(10, hole);
    const RunResult r = read("33\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(vidcon, 1);
    EXPECT_EQ(vidcur, 0);
    EXPECT_EQ(CB3D.FILNUM.view(), "10");
    EXPECT_DOUBLE_EQ(survix::Z1[0], 11.0);
    EXPECT_DOUBLE_EQ(survix::Z2[0], 22.0);
    EXPECT_DOUBLE_EQ(survix::Z2[5], 64.0);
    EXPECT_EQ(CB3D.TXT1.view().substr(80), "P (cm**-3)");
}

// The answer 34 needs files 12, 13 and 32, which are loaded into Z1, Z2 and Z3. Z3[1] is 3*(10*1 +
// 2) = 36, the second t value at the first x. The last file is followed by two blank lines, the
// earlier ones by one blank line before the next counts line.
TEST_F(SurvixTest, Choice34ReadsThreeFilesWithTwoBlankLinesAfterTheLast) {
    put(12, small());
    put(13, small(2.0));
    put(32, small(3.0));
    const RunResult r = read("34\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(vidcur, 1);
    EXPECT_EQ(CB3D.FILNUM.view(), "32");
    EXPECT_EQ(CB3D.ZUNIT.view(), "A/cm**2 ");
    EXPECT_DOUBLE_EQ(survix::Z3[1], 36.0);
    EXPECT_NE(r.output.find("SURVIX32.PLT\n \n \n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("SURVIX13.PLT\n \n Nx="), std::string::npos) << r.output;
}

TEST_F(SurvixTest, CompanionFileOfAnotherGridStops) {
    struct Case {
        const char* what;
        PlotFile second;
    };
    // The three companion files differ from small() in NX (4), in the second t value (3.0 instead
    // of 2.0) or in the third x value (1.5 instead of 1.0). Each one must stop the run with a
    // message naming SURVIX10.PLT.
    PlotFile more_x = grid(4, 2, [](int, int) { return 1.0; }, 0.5, 2.0);
    PlotFile other_t = small();
    other_t.t[1] = 3.0;
    PlotFile other_x = small();
    other_x.x[2] = 1.5;
    const Case cases[] = {{"NX differs", more_x}, {"a t value differs", other_t}, {"an x value differs", other_x}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        survix::reset_state();
        put(9, small());
        put(10, c.second);
        const RunResult r = read("33\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(" Read error of the input file\n C:\\Kavro_win\\Kavro_plot\\SURVIX10.PLT\n"),
                  std::string::npos)
            << r.output;
    }
}

TEST_F(SurvixTest, DopingProfileBecomesNonNegative) {
    // The diagonal values are -5 and the others 3. Z1[0], at i = j = 1, must come back as 5, so a
    // negative value becomes its magnitude rather than zero.
    put(6, grid(2, 2, [](int i, int j) { return i == j ? -5.0 : 3.0; }));
    const RunResult r = read("06\n");
    ASSERT_EQ(r.status, -1) << r.output;
    for (int k = 0; k < 4; ++k) EXPECT_GE(survix::Z1[k], 0.0);
    EXPECT_DOUBLE_EQ(survix::Z1[0], 5.0);
}

TEST_F(SurvixTest, RecordsEndedByLfAloneReadTheSame) {
    PlotFile f = small();
    // Records here are ended by LF alone instead of CR LF, and must read the same.
    f.eol = "\n";
    put(9, f);
    const RunResult r = read("\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_DOUBLE_EQ(survix::Z1[5], 32.0);
    EXPECT_EQ(CB3D.TXT2.trimmed(), " second comment");
}

// merge_header keeps columns 1 to 72 of the comment line, where columns 55-56 and 71-72 hold parts
// of the date and time. It fills columns 73 to 90 from the title's short header, and each case
// fixes which 18 characters of the title arrive there.
TEST(SurvixHeader, CommentLineKeepsItsDateAndTakesTheShortHeader) {
    struct Case {
        std::string title;
        std::string expected_tail;  // columns 73..90 of TXT1
    };
    const std::string comment = comment_with_date("12.12.2026", "22:07");
    const Case cases[] = {
        // The post-processor's layout: header after a run of blanks.
        {title_line("Electron concentration (cm**-3)", "N (cm**-3)"), std::string(8, ' ') + "N (cm**-3)"},
        // A header that fills columns 73 to 90 without a run of blanks.
        {std::string(72, 'a') + "HEADER-OF-18-CHARS", "HEADER-OF-18-CHARS"},
        // No ")" anywhere and a header after blanks.
        {std::string(60, 'b') + std::string(26, ' ') + "ABCD", std::string(14, ' ') + "ABCD"},
        // A single blank inside the header does not end it.
        {std::string(70, 'c') + std::string(9, ' ') + "J (A/cm**2)", std::string(7, ' ') + "J (A/cm**2)"},
        // A header of 16 characters: one blank between it and the name of
        // the profile file, whose last letter stays out.
        {title_line("Displacement current density (A/cm**2)", "Jdispl (A/cm**2)"), "  Jdispl (A/cm**2)"},
        // A header of 18 characters replaces that letter and comes whole.
        {title_line("Conductivity of electrons (1/Ohm cm)", "E*MUN*N (1/Ohm cm)"), "E*MUN*N (1/Ohm cm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const survix::Text90 merged = survix::merge_header(survix::Text90(c.title), survix::Text90(comment));
        EXPECT_EQ(merged.view().substr(0, 72), survix::Text90(comment).view().substr(0, 72));
        EXPECT_EQ(merged.view().substr(72), c.expected_tail);
        EXPECT_EQ(merged.view().substr(54, 2), "12");
        EXPECT_EQ(merged.view().substr(70, 2), "07");
    }
}

// unit_text returns the text inside the label's last pair of parentheses, padded with blanks to
// eight characters. The padded label shows that blanks after the closing parenthesis do not count.
TEST(SurvixHeader, UnitTextOfTheLabels) {
    struct Case {
        const char* label;
        const char* unit;
    };
    const Case cases[] = {
        {"Electron concentration (cm**-3)", "cm**-3  "},
        {"Conductivity of electrons (1/Ohm cm)", "1/Ohm cm"},
        {"Electron current density(total)(A/cm**2)", "A/cm**2 "},
        {"Powerloss density silicon (W/cm**-3)", "W/cm**-3"},
        {"Temperature change in the silicon (K)", "K       "},
        {"Electron recombination (cm**-3/s)", "cm**-3/s"},
        {"Verschiebungsstromdichte (A/cm**2)", "A/cm**2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(survix::unit_text(c.label).view(), c.unit);
    }
    std::string padded = "Hole mobility (cm**2/Vs)";
    padded.resize(40, ' ');
    EXPECT_EQ(survix::unit_text(padded).view(), "cm**2/Vs");
}

TEST(SurvixFields, ValueFieldsReadAsTheEditFormatReadsThem) {
    const char* fields[] = {" 1.2345678E-05", "-9.8765432E+12", "              ", "   1.0E0      ", "1.5D+03       ",
                            " 2.5-003      ", "      12345   ", "  -.5E1       ", "+3.           ",
                            " 7.0000000E+00", "1 2 3.4E1     ", "0.0000000E+00 "};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        int status = -7;
        const double mine = survix::read_e_field(field, 7, status);
        EXPECT_EQ(status, 0);
        double ref = 0.0;
        const std::string records[1] = {field};
        const platform::FmtTarget targets[1] = {platform::FmtTarget::real(ref)};
        ASSERT_EQ(platform::read_formatted("(E14.7)", records, targets), 0);
        EXPECT_EQ(mine, ref);
    }
    // Each of these malformed fields must leave a nonzero status.
    const char* bad[] = {"1.0E+0x       ", "abc           ", "1.0.0         ", "1.0E          ", "E5            "};
    for (const char* field : bad) {
        SCOPED_TRACE(field);
        int status = 0;
        survix::read_e_field(field, 7, status);
        EXPECT_NE(status, 0);
    }
}

}  // namespace
}  // namespace survix_reader_test
}  // namespace survixtest
