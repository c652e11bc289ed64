// The GRAMET, HPGL and Java formats and the record buffer.
#include "plotlib/core/text_formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"
#include "tests/support/file_contents.h"
#include "tests/support/plot_device.h"
#include "tests/support/temp_drive.h"

namespace text_formats_test {

namespace {

using testsupport::PlotDevice;
using testsupport::text_lines;

// Splits GRAMET text into its 10-character fields.
std::vector<std::string> fields(const std::string& text) {
    // Cuts each line into 10-character pieces; a short last piece on a line stays as it is.
    std::vector<std::string> out;
    for (const std::string& line : text_lines(text)) {
        for (size_t i = 0; i < line.size(); i += 10) out.push_back(line.substr(i, 10));
    }
    return out;
}

TEST(Gramet, MoveDrawDrawGivesPairsWithAnOperationWhereItChanges) {
    // A scale of 1/2969 maps a page x of 2969 to 1.0, so 296.9 becomes 0.1. y is turned over and
    // scaled alike: (2099 - 1889.1) / 2969 = 0.0706972.
    PlotDevice dev(201, 1.0 / 2969, 2969, 2099, 8);
    // Operation 3 moves and 2 draws. Each point gives x and y fields, followed by the operation
    // only when it differs from the last one, so the third point has no operation field.
    plotlib::qqdrwlin(dev.state(), 296.9, 2099.0, 3);
    plotlib::qqdrwlin(dev.state(), 593.8, 1889.1, 2);
    plotlib::qqdrwlin(dev.state(), 890.7, 1679.2, 2);
    plotlib::qqsetclr(dev.state(), 1);
    plotlib::qqmetend(dev.state());
    // qqmetend adds the end field 9, and qqbufend writes out the line still waiting.
    plotlib::qqbufend(dev.state());
    std::vector<std::string> expected = {" 0.1000000", " 0.0000000", " 3.0000000", " 0.2000000",
                                         " 0.0706972", " 2.0000000", " 0.3000000", " 0.1413944",
                                         "10.0000000", " 9.0000000"};
    EXPECT_EQ(fields(dev.written()), expected);
    // The end resets the remembered operation, so the next point writes its operation again.
    EXPECT_EQ(dev.state().grametLastOp, 0);
}

// Colour fields hold index + 9 for 1..89, and each 99 stands for 89 taken off before the next
// field: 179 is 89 + 89 + 1, giving 99, 99 and 10. Index 0 counts as 256: 256 - 178 = 78, giving
// field 87.
TEST(Gramet, ColourIndexesBecomeFieldsOf89) {
    struct Case {
        int index;
        std::vector<std::string> fields;
    } cases[] = {
        {1, {"10.0000000"}},
        {89, {"98.0000000"}},
        {90, {"99.0000000", "10.0000000"}},
        {178, {"99.0000000", "98.0000000"}},
        {179, {"99.0000000", "99.0000000", "10.0000000"}},
        {255, {"99.0000000", "99.0000000", "86.0000000"}},
        {0, {"99.0000000", "99.0000000", "87.0000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        PlotDevice dev(201, 1.0 / 2969, 2969, 2099, 8);
        plotlib::qqsetclr(dev.state(), c.index);
        // waiting() shows the line not yet written; a colour alone fills no line.
        EXPECT_EQ(fields(dev.waiting()), c.fields);
    }
}

// Eight fields fill a line of 80 characters, but the line is written only when a ninth field
// arrives, not when the eighth completes it.
TEST(Gramet, NinthFieldStartsTheSecondLine) {
    PlotDevice dev(201, 1.0 / 2969, 2969, 2099, 8);
    plotlib::qqdrwlin(dev.state(), 0, 0, 3);     // fields 1-3
    plotlib::qqdrwlin(dev.state(), 10, 10, 2);   // fields 4-6
    plotlib::qqdrwlin(dev.state(), 20, 20, 2);   // fields 7-8
    EXPECT_EQ(dev.written(), "");
    // x 2969 gives 1.0 and y 0 gives 2099 / 2969 = 0.706972; the operation is unchanged, so only
    // these two fields wait.
    plotlib::qqdrwlin(dev.state(), 2969, 0, 2);  // field 9 starts line 2
    std::string first = dev.written();
    ASSERT_EQ(first.size(), 81u);
    EXPECT_EQ(first.back(), '\n');
    EXPECT_EQ(dev.waiting(), " 1.0000000 0.7069720");
}

// An item stays on the current line if it ends at column 80 at the latest: 76 filled + 4 = 80
// fits, while 77 + 4 = 81 moves SP7; to a new line.
TEST(Hpgl, ItemThatWouldPassColumn80StartsANewLine) {
    struct Case {
        int filled;
        bool newLine;
    } cases[] = {{75, false}, {76, false}, {77, true}, {80, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filled);
        PlotDevice dev(401, 4.0, 2969, 2099, 8);
        std::string fill(static_cast<size_t>(c.filled), 'X');
        plotlib::qqsbuf(dev.state(), fill.data(), c.filled);
        plotlib::qqhpgpen(dev.state(), 7);  // "SP7;", four characters
        if (c.newLine) {
            EXPECT_EQ(dev.written(), fill + "\n");
            EXPECT_EQ(dev.waiting(), "SP7;");
        } else {
            EXPECT_EQ(dev.written(), "");
            EXPECT_EQ(dev.waiting(), fill + "SP7;");
        }
    }
}

TEST(Hpgl, ItemsHaveNoBlanks) {
    PlotDevice dev(401, 4.0, 2969, 2099, 8);
    // Operation 3 writes PU and operation 2 writes PD, with integer coordinates and no blanks;
    // qqhpgend lifts the pen and goes back to the origin.
    plotlib::qqhpgpnt(dev.state(), 1234, 567, 3);
    plotlib::qqhpgpnt(dev.state(), -5, 0, 2);
    plotlib::qqhpgend(dev.state());
    EXPECT_EQ(dev.waiting(), "PU1234,567;PD-5,0;PU0,0;");
}

// Records are 80 bytes long. A longer item is dropped with warning 176, counted once, and leaves
// the waiting text as it was.
TEST(RecordBuffer, ItemLongerThanARecordIsRefusedWithWarning176) {
    PlotDevice dev(201, 1.0, 2969, 2099, 8);
    plotlib::qqsbuf(dev.state(), "abc", 3);
    std::string big(81, 'x');
    testing::internal::CaptureStdout();
    plotlib::qqsbuf(dev.state(), big.data(), 81);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning 176: Internal overflow in qqsbuf"), std::string::npos) << out;
    EXPECT_EQ(dev.state().warningCount, 1);
    EXPECT_EQ(dev.written(), "");
    EXPECT_EQ(dev.waiting(), "abc");
    std::string full(80, 'y');
    // 80 bytes do not fit after abc, so abc goes out as its own line first.
    plotlib::qqsbuf(dev.state(), full.data(), 80);  // exactly a record: allowed
    EXPECT_EQ(dev.written(), "abc\n");
    EXPECT_EQ(dev.waiting(), full);
}

// The CGM buffer sends full 80-byte blocks with no line ends. 100 bytes give one block with 20
// waiting; another 100 make 120, which sends two more blocks and leaves 40. qqbufend pads those 40
// with 40 blanks, for 240 in all.
TEST(RecordBuffer, CgmGoesOutInBlocksOf80BytesPaddedWithBlanks) {
    PlotDevice dev(211, 2.0, 2969, 2099, 24);
    std::string bytes;
    // Uses each byte value from 0 to 199, so the blocks are seen to carry zero and line-feed bytes
    // unchanged.
    for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<char>(i));
    plotlib::qqsbuf(dev.state(), bytes.data(), 100);
    EXPECT_EQ(dev.written(), bytes.substr(0, 80));
    plotlib::qqsbuf(dev.state(), bytes.data() + 100, 100);  // fills two more blocks
    EXPECT_EQ(dev.written(), bytes.substr(0, 160));
    plotlib::qqbufend(dev.state());
    std::string all = dev.written();
    ASSERT_EQ(all.size(), 240u);
    EXPECT_EQ(all.substr(0, 200), bytes);
    EXPECT_EQ(all.substr(200), std::string(40, ' '));
}

// qqtxtbuf drops leading blanks and cuts runs of blanks inside the text to one; as the cases show,
// blanks at the end stay.
TEST(RecordBuffer, TextIsBrokenAtBlanksAndRepeatedBlanksDropped) {
    struct Case {
        const char* text;
        const char* waiting;
    } cases[] = {
        {"a  b", "a b"},
        {" leading", "leading"},
        {"255 0 0 f ", "255 0 0 f "},
        {"x  ", "x  "},  // a blank at the very end is kept
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlotDevice dev(501, 1.0, 2969, 2099, 24);
        plotlib::qqtxtbuf(dev.state(), c.text, static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(dev.waiting(), c.waiting);
        EXPECT_EQ(dev.written(), "");
    }
}

// 77 letters and a blank make 78, and bc brings the line to 80, which fits. d would make 81, so
// the line goes out and d starts the next one.
TEST(RecordBuffer, WordThatDoesNotFitStartsANewLine) {
    PlotDevice dev(501, 1.0, 2969, 2099, 24);
    std::string first(77, 'a');
    first += ' ';
    plotlib::qqtxtbuf(dev.state(), first.data(), 78);
    plotlib::qqtxtbuf(dev.state(), "bc", 2);  // 80 characters: fits
    EXPECT_EQ(dev.written(), "");
    plotlib::qqtxtbuf(dev.state(), "d", 1);
    EXPECT_EQ(dev.written(), first + "bc\n");
    // A negative length writes out the waiting line; the text passed with it does not appear.
    plotlib::qqtxtbuf(dev.state(), "e", -1);
    EXPECT_EQ(dev.written(), first + "bc\nd\n");
}

// A word longer than a record would overrun the buffer: it goes out unbroken
// as a record of its own, and the lines around it are kept.
TEST(RecordBuffer, WordLongerThanARecordIsALineOfItsOwn) {
    // The 120-letter word goes out unbroken, with its following blank, as one record. x and its
    // blank are written before it, and y is written by the final call.
    PlotDevice dev(501, 1.0, 2969, 2099, 24);
    std::string word(120, 'w');
    std::string text = "x " + word + " y";
    plotlib::qqtxtbuf(dev.state(), text.data(), static_cast<int>(text.size()));
    // Null text with a negative length only writes out the waiting line.
    plotlib::qqtxtbuf(dev.state(), nullptr, -1);
    EXPECT_EQ(dev.written(), "x \n" + word + " \ny\n");
}

// qqjavcls keeps the name after the last backslash, slash or drive colon and up to the first dot.
// The name may come out empty, and names are cut to 60 characters, so out needs 61 bytes.
TEST(Java, ClassNameIsTheFileNameWithoutDirectoriesAndExtension) {
    struct Case {
        const char* file;
        std::string name;
    } cases[] = {
        {"gravex.java", "gravex"},
        {"c:\\plots\\pic.v2.java", "pic"},
        {"sub/dir/Chart.java", "Chart"},
        {"d:Name.java", "Name"},
        {"noext", "noext"},
        {".java", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        char out[61];
        plotlib::qqjavcls(c.file, out);
        EXPECT_EQ(std::string(out), c.name);
    }
    std::string longName(70, 'k');
    char out[61];
    plotlib::qqjavcls(longName.c_str(), out);
    EXPECT_EQ(std::string(out), std::string(60, 'k'));
}

TEST(Java, HeaderBodyAndEnd) {
    PlotDevice dev(701, 1.0, 2969, 2099, 24);
    std::snprintf(dev.state().plotFileName, sizeof dev.state().plotFileName, "%s", "gravex.java");
    // Window size in pixels; the header's Size line and clearRect use it.
    dev.state().windowWidth = 853;
    dev.state().windowHeight = 603;
    plotlib::qqjavhdr(dev.state());
    plotlib::qqdrwlin(dev.state(), 1, 2, 3);
    plotlib::qqdrwlin(dev.state(), 3, 4, 2);
    // qqjavers writes a clearRect over the whole window, as erase does in the plots below.
    plotlib::qqjavers(dev.state());
    // qqjavend closes the paint method and the class.
    plotlib::qqjavend(dev.state());
    std::vector<std::string> lines = text_lines(dev.written());
    // Four comment lines, a blank, two imports, a blank, the class and method openers, one draw,
    // the clear and two closing braces.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "// GRAVEX Java Metafile");
    EXPECT_EQ(lines[1], "// Creator: GRAVEX 11.5");
    EXPECT_EQ(lines[2].substr(0, 11), "// Date   :");
    EXPECT_EQ(lines[2].size(), 32u);  // dd.mm.yyyy, hh:mm:ss
    EXPECT_EQ(lines[3], "// Size   : 853 603");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "import java.applet.*;");
    EXPECT_EQ(lines[6], "import java.awt.*;");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "public class gravex extends Applet {");
    EXPECT_EQ(lines[9], "public void paint(Graphics g) {");
    EXPECT_EQ(lines[10], "  g.drawLine (1,2,3,4);");
    EXPECT_EQ(lines[11], "  g.clearRect (0,0,853,603);");
    EXPECT_EQ(lines[12], "  }");
    EXPECT_EQ(lines[13], "}");
}

// Whole plots through grvini and grvfin into a file on a temporary drive C.
class TextPlot : public ::testing::Test {
protected:
    // Frees any record left over so grvini starts from a new one; TearDown frees the plot's record
    // again for the next test.
    void SetUp() override {
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    void TearDown() override {
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    // Opens a plot on the device into "c:\<name>"; the protocol is off.
    plotlib::LibraryState& open(const char* device, const char* name) {
        plotlib::metafl(device);
        std::string file = std::string("c:\\") + name;
        // setfil takes the plot file name with the drive prefix c:, which drive provides.
        plotlib::setfil(file.c_str());
        plotlib::grvini();
        plotlib::LibraryState* state = plotlib::qqthrst();
        EXPECT_EQ(state->level, 1);
        plotlib::errmod("PROT", "OFF");
        return *state;
    }
    // Provides the drive c: that plot files are written to and read back from, by name with
    // read_file or as a host path with host.
    testsupport::TempDrive drive;
};

// Output and exit status of a shell command.
struct CommandResult {
    std::string output;
    int status;
};

CommandResult run(const std::string& command) {
    CommandResult r{"", -1};
    // Standard error is joined to standard output, so the tool's messages are read too; a failed
    // popen leaves status -1.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.output.append(chunk, n);
    // pclose gives the wait status, which is 0 only for a normal exit with code 0.
    r.status = ::pclose(pipe);
    return r;
}

TEST_F(TextPlot, GrametFileHoldsPageSizePointsColoursAndEnd) {
    // Device GRMT writes the GRAMET format to c:\plot.met.
    plotlib::LibraryState& state = open("GRMT", "plot.met");
    plotlib::qqdrwlin(state, 0, 0, 3);
    plotlib::qqdrwlin(state, 2969, 2099, 2);
    plotlib::qqdrwlin(state, 2969, 0, 2);
    // Index 90 becomes the fields 99 and 10.
    plotlib::qqsetclr(state, 90);
    plotlib::grvfin();
    std::vector<std::string> lines = text_lines(drive.read_file("c:\\plot.met"));
    ASSERT_EQ(lines.size(), 3u);
    // The header gives page width and height with one decimal: 29.7 and 21.0 for the 2969 by 2099
    // page.
    EXPECT_EQ(lines[0], "      29.7      21.0");
    // grvini leaves the colour table's foreground colour set: index 255 is
    // two fields 99 and 86.
    EXPECT_EQ(lines[1], "99.000000099.000000086.0000000 0.0000000 0.7069720 3.0000000 1.0000000 0.0000000");
    // The first draw's operation 2 spills onto this line after its x 1.0 and y 0.0. The draw to
    // (2969, 0) adds only 1.0 and 0.706972, then colour 90 gives 99 and 10, and the end gives 9.
    EXPECT_EQ(lines[2], " 2.0000000 1.0000000 0.706972099.000000010.0000000 9.0000000");
    // Two draws give two vectors; the move does not count.
    EXPECT_EQ(state.vectorCount, 2);
}

TEST_F(TextPlot, HpglLinesStayWithin80CharactersAndEndAtTheOrigin) {
    plotlib::LibraryState& state = open("HPA4", "plot.hpg");
    // HPA4 maps the page height 2099 to 7600 plotter units.
    EXPECT_DOUBLE_EQ(state.deviceScale, 7600.0 / 2099.0);
    plotlib::qqsetclr(state, 3);
    plotlib::qqdrwlin(state, 0, 0, 3);
    // The first draw gives x 70 × 7600 / 2099 = 253.4, so 253, and y (2099 - 50) × 7600 / 2099 =
    // 7418.97, so 7419, as the second line expects. Forty draws fill several lines.
    for (int i = 1; i <= 40; ++i) plotlib::qqdrwlin(state, 70.0 * i, 50.0 * i, 2);
    plotlib::grvfin();
    std::string text = drive.read_file("c:\\plot.hpg");
    std::vector<std::string> lines = text_lines(text);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], " SP1;");
    // The pen of the colour table's foreground colour, selected by grvini.
    EXPECT_EQ(lines[1].substr(0, 30), "SP255;SP3;PU0,7600;PD253,7419;");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    ASSERT_GE(text.size(), 7u);
    // The file ends with the pen up at the origin, written by the end routine before the last line
    // end.
    EXPECT_EQ(text.substr(text.size() - 7), "PU0,0;\n");
}

// hp2xx reads the file as a plotter would: every command known, the pen
// used and the coordinates drawn.
TEST_F(TextPlot, HpglFileIsReadByAnIndependentHpglReader) {
    plotlib::LibraryState& state = open("HPGL", "pen.hpg");
    plotlib::qqsetclr(state, 3);
    plotlib::qqdrwlin(state, 100, 99, 3);
    // x runs from 100 to 100 + 20 × 29 = 680, while y alternates between 99 and 109.
    for (int i = 0; i < 30; ++i) plotlib::qqdrwlin(state, 100 + 20 * i, 99 + 10 * (i % 2), 2);
    plotlib::grvfin();
    // host gives the path of the c: file on the host file system, for the external tools.
    const std::string hpg = drive.host("c:\\pen.hpg");
    const std::string pbm = hpg + ".pbm";
    // hp2xx converts the plot to a PBM picture and reports on its input; the picture is removed at
    // the end.
    CommandResult r = run("hp2xx -m pbm -f '" + pbm + "' '" + hpg + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("HPGL command(s) ignored: 0"), std::string::npos) << r.output;
    // grvini selects the foreground pen of the default table, 255, which the
    // reader replaces by its pen 7 as its one unexpected event.
    EXPECT_NE(r.output.find("Illegal pen number 255"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Unexpected event(s):  1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Pens used: 1 3 7"), std::string::npos) << r.output;
    // x 100..680 and y H - 109 .. H - 99, times 4 plotter units per page unit.
    EXPECT_NE(r.output.find("Coordinate range: (400, 7960) ... (2720, 8000)"), std::string::npos) << r.output;
    std::remove(pbm.c_str());
}

// The Java source compiles as it stands.
TEST_F(TextPlot, JavaSourceCompiles) {
    // The file is named gravex.java because javac requires a public class to sit in a file of its
    // own name, and the class name is taken from the file name.
    plotlib::LibraryState& state = open("JAVA", "gravex.java");
    plotlib::qqsetclr(state, 0x01FF8000);
    plotlib::qqdrwlin(state, 10, 10, 3);
    plotlib::qqdrwlin(state, 2000, 1500, 2);
    plotlib::erase();
    plotlib::grvfin();
    const std::string source = drive.host("c:\\gravex.java");
    // -d puts the class file in the drive's root, where c:\gravex.class is looked for.
    CommandResult r = run("javac -nowarn -d '" + drive.root() + "' '" + source + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(drive.exists("c:\\gravex.class"));
}

TEST_F(TextPlot, JavaSourceHasHeaderClassClearRectAndEnd) {
    plotlib::LibraryState& state = open("JAVA", "gravex.java");
    plotlib::qqsetclr(state, 0x01030201);
    plotlib::qqdrwlin(state, 0, 0, 3);
    plotlib::qqdrwlin(state, 2969, 2099, 2);
    plotlib::erase();
    plotlib::grvfin();
    std::vector<std::string> lines = text_lines(drive.read_file("c:\\gravex.java"));
    // Two lines more than the direct writer test: the setColor of grvini's colour and the setColor
    // of the colour set here.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "// GRAVEX Java Metafile");
    EXPECT_EQ(lines[3], "// Size   : 853 603");
    EXPECT_EQ(lines[8], "public class gravex extends Applet {");
    // grvini's colour: the default table's foreground, entry 0 (black).
    EXPECT_EQ(lines[10], "  g.setColor (new Color (0,0,0));");
    EXPECT_EQ(lines[11], "  g.setColor (new Color (1,2,3));");
    // The page corner 2969, 2099 lands on 852, 602, the last pixel column and row of the 853 by
    // 603 window.
    EXPECT_EQ(lines[12], "  g.drawLine (0,0,852,602);");
    EXPECT_EQ(lines[13], "  g.clearRect (0,0,853,603);");
    EXPECT_EQ(lines[14], "  }");
    EXPECT_EQ(lines[15], "}");
}

}  // namespace

}  // namespace text_formats_test
