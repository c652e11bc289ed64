// IPE writer: the document header, colour texts, stroked paths in batches of
// 100 points, filled rectangles and polygons, and labels with their LaTeX
// escapes; files made through the public routines read by xmllint and
// ipetoipe.
#include "plotlib/files/ipe_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "plotlib/draw/fills.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/plot_device.h"

namespace ipe_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::PlotDevice;

// Counts matches that do not overlap: each search resumes after the end of the previous match, so
// "aaaa" holds "aa" twice, not three times.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Drives the IPE writer's own routines on a test device, without the public plot routines; every
// test starts with the document header already written and kept in header_.
class IpeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock makes the created and modified stamps of the header predictable; TearDown
        // hands back an empty source.
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 3, 4, 5, 6, 7, 0}; });
        // The scale 72 / 254 turns device units into points, so the 2969 x 2099 page becomes 841.6
        // x 595.0 points, as the header and ground tests expect.
        dev_ = std::make_unique<PlotDevice>(802, 72.0 / 254.0, 2969, 2099, 24);
        // With this mode no ground path follows the header, so body() starts with what a test
        // draws; mode 0 adds a black page-sized fill (see the ground test).
        s().backgroundMode = 2;
        s().unitScale = 1.0;
        // Text sizes are charHeight x scale x 1000 / psCapHeight, so this value fixes the label
        // sizes checked below.
        s().psCapHeight = 683;
        // Operation 1 opens the document and writes everything up to the view line; keeping it
        // lets body() return only what later calls add.
        plotlib::qqipeop(s(), 0.0, 0.0, 1);
        header_ = dev_->written();
    }
    void TearDown() override {
        // A non-null svgPath means the document is still open, and operation 999 ends it; tests
        // that end it themselves leave svgPath null, so it is not ended twice.
        if (s().svgPath != nullptr) plotlib::qqipeop(s(), 0.0, 0.0, 999);
        dev_.reset();
        platform::set_clock_source({});
    }
    plotlib::LibraryState& s() { return dev_->state(); }
    std::string body() { return dev_->written().substr(header_.size()); }
    // Operation 3 starts a new path at (x, y) and operation 2 adds a point to it; both take device
    // units.
    void move(double x, double y) { plotlib::qqipeop(s(), x, y, 3); }
    void draw(double x, double y) { plotlib::qqipeop(s(), x, y, 2); }
    // The element written by one character.
    std::string label(int code) {
        // The size before the call lets the method return only the one text element this character
        // writes.
        const size_t before = dev_->written().size();
        // At x 0 and y 2099, the top edge of the device page, the element's pos is "0.0 0.0": y is
        // turned to count from the bottom, (2099 - 2099) x 72 / 254 = 0.
        plotlib::qqipetxt(s(), code, 0, 2099);
        return dev_->written().substr(before);
    }

    std::unique_ptr<PlotDevice> dev_;
    std::string header_;
};

TEST_F(IpeDevice, HeaderNamesVersionDateStyleAndPage) {
    // 2969 x 72 / 254 = 841.6, 2099 x 72 / 254 = 595.0
    EXPECT_EQ(header_,
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE ipe SYSTEM \"ipe.dtd\">\n"
              "<ipe version=\"70010\" creator=\"Gravex 11.5\">\n"
              "<info created=\"D:20260304050607\" modified=\"D:20260304050607\"/>\n"
              "<preamble>\\usepackage{times,graphicx}</preamble>\n"
              "<ipestyle name=\"basic\">\n"
              "<layout paper=\"842 595\" frame=\"842 595\" origin=\"0 0\"/>\n"
              "</ipestyle>\n"
              "<page>\n"
              "<layer name=\"alpha\"/>\n"
              "<view layers=\"alpha\" active=\"alpha\"/>\n");
    // The default pen of 2.5 units becomes 2.5 x 72 / 254 = 0.709 points, the pen written on every
    // stroked path below.
    EXPECT_DOUBLE_EQ(s().svgStrokeWidth, 2.5 * 72.0 / 254.0);
    ASSERT_NE(s().svgPath, nullptr);
}

// Closing and reopening with backgroundMode 0 gives a fresh header followed by a black fill of the
// whole 841.6 x 595.0 page.
TEST_F(IpeDevice, APageThatIsNotWhiteGetsABlackGround) {
    plotlib::qqipeop(s(), 0, 0, 999);
    s().backgroundMode = 0;
    const size_t before = dev_->written().size();
    plotlib::qqipeop(s(), 0, 0, 1);
    const std::string b = dev_->written().substr(before);
    // 17 is the length of the marker "active=\"alpha\"/>\n", so the comparison starts right after
    // the view line.
    EXPECT_EQ(b.substr(b.find("active=\"alpha\"/>\n") + 17),
              "<path layer=\"alpha\" fill=\"0 0 0\">\n0.0 0.0 m\n0.0 595.0 l\n841.6 595.0 l\n841.6 0.0 l\n"
              "0.0 0.0 l\n</path>\n");
}

// 0 and 255 are written as the digits 0 and 1; any other value becomes value / 255 with three
// decimals, trailing zeros kept: 128 / 255 = 0.50196 gives 0.502, 51 / 255 gives 0.200.
TEST(IpeColour, ComponentsAreDigitsOrFractions) {
    struct Case {
        int r, g, b;
        const char* text;
    };
    const Case cases[] = {
        {255, 128, 0, "1 0.502 0"}, {0, 0, 0, "0 0 0"}, {255, 255, 255, "1 1 1"}, {1, 254, 51, "0.004 0.996 0.200"},
    };
    for (const Case& c : cases) {
        char text[24];
        plotlib::qqipergb(c.r, c.g, c.b, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char small[4];
    // A four-byte buffer holds three characters and the terminator, so the text is cut to "1 0".
    plotlib::qqipergb(255, 128, 0, small, sizeof small);
    EXPECT_STREQ(small, "1 0");
}

// One move and 149 draws give 150 points. The first path takes 100 of them (one m, 99 l), and the
// second repeats point 100 as its move, holding 51 points; 100 + 51 = 151, one shared.
TEST_F(IpeDevice, PathsCarryColourAndPenAndSplitAtAHundredPoints) {
    plotlib::qqipeclr(s(), 255, 0, 0);
    move(0, 0);
    for (int i = 1; i < 150; ++i) draw(i, 0.25);
    plotlib::qqipeop(s(), 0, 0, 999);
    const std::string b = body();
    ASSERT_EQ(count_of(b, "<path layer=\"alpha\" stroke=\"1 0 0\" pen=\"0.709\">\n"), 2u);
    // The first path starts at offset 0, so a search from offset 1 finds the second one.
    const size_t second = b.find("<path", 1);
    EXPECT_EQ(count_of(b.substr(0, second), " l\n") + 1, 100u);
    EXPECT_EQ(count_of(b.substr(second), " l\n") + 1, 51u);
    // The second path starts at the 100th point.
    const std::string tail = b.substr(b.find('\n', second) + 1);
    EXPECT_EQ(tail.substr(0, 32), "99.0 0.2 m\n100.0 0.2 l\n101.0 0.2");
    // Operation 999 flushes the open path and writes the page and document ends; afterwards
    // svgPath is null.
    EXPECT_EQ(b.substr(b.size() - 15), "</page>\n</ipe>\n");
    EXPECT_EQ(s().svgPath, nullptr);
}

TEST_F(IpeDevice, PenWidthAndSinglePoints) {
    move(1, 1);
    // A path holding a single point is dropped, but its point stays the start of the next draw.
    move(2, 2);  // a lone point writes nothing
    // Operation 6 sets the pen in points, written with three decimals.
    plotlib::qqipeop(s(), 3.0, 0, 6);
    draw(4, 4);  // from the kept point (2, 2)
    // Operation 9 writes out the path; the following draw to a NaN x adds nothing, so the second
    // operation 9 has no path to write and the body holds one path only.
    plotlib::qqipeop(s(), 0, 0, 9);
    plotlib::qqipeop(s(), std::numeric_limits<double>::quiet_NaN(), 1, 2);
    plotlib::qqipeop(s(), 0, 0, 9);
    EXPECT_EQ(body(), "<path layer=\"alpha\" stroke=\"0 0 0\" pen=\"3.000\">\n2.0 2.0 m\n4.0 4.0 l\n</path>\n");
}

TEST_F(IpeDevice, RectangleAndPolygonAreClosedFilledPaths) {
    move(0, 0);
    draw(1, 1);
    // The open stroke path is written out before the rectangle. The rectangle's corners are
    // written unchanged, not scaled or turned, and it gets its own fill colour with no stroke.
    plotlib::qqiperct(s(), 10, 20, 30, 40, 0, 255, 0);
    plotlib::qqipeclr(s(), 0, 0, 255);
    const double xs[3] = {0, 254, 254};
    const double ys[3] = {2099, 2099, 1845};
    // The polygon's device points are scaled and turned: (254, 1845) becomes (254 x 72 / 254,
    // (2099 - 1845) x 72 / 254) = (72, 72). It is filled and stroked in the current colour and
    // closed by repeating its first point.
    plotlib::qqipeply(s(), xs, ys, 3);
    EXPECT_EQ(body(),
              "<path layer=\"alpha\" stroke=\"0 0 0\" pen=\"0.709\">\n0.0 0.0 m\n1.0 1.0 l\n</path>\n"
              "<path layer=\"alpha\" fill=\"0 1 0\">\n"
              "10.0 20.0 m\n10.0 40.0 l\n30.0 40.0 l\n30.0 20.0 l\n10.0 20.0 l\n</path>\n"
              "<path layer=\"alpha\" fill=\"0 0 1\" stroke=\"0 0 1\">\n"
              "0.0 0.0 m\n72.0 0.0 l\n72.0 72.0 l\n0.0 0.0 l\n</path>\n");
}

TEST_F(IpeDevice, BlackTextHasNoStrokeAndRedTextHasOne) {
    s().charHeight = 36;
    s().textAngle = 0;
    // 36 x (72 / 254) x 1000 / 683 = 14.94
    EXPECT_EQ(label('A'), "<text pos=\"0.0 0.0\" type=\"label\" valign=\"baseline\" size=\"14.9\">A</text>\n");
    plotlib::qqipeclr(s(), 255, 0, 0);
    EXPECT_EQ(label('A'),
              "<text pos=\"0.0 0.0\" type=\"label\" valign=\"baseline\" stroke=\"1 0 0\" size=\"14.9\">A</text>\n");
}

// Every angle other than 0 wraps the character in \rotatebox; 90 and 180 also add halign="right",
// while 45 and -90 do not.
TEST_F(IpeDevice, AngledTextIsARotatebox) {
    s().charHeight = 36;
    struct Case {
        int angle;
        const char* tail;
    };
    const Case cases[] = {
        {90, "size=\"14.9\"\nhalign=\"right\" >\\rotatebox{90}x</text>\n"},
        {180, "size=\"14.9\"\nhalign=\"right\" >\\rotatebox{180}x</text>\n"},
        {45, "size=\"14.9\"\n>\\rotatebox{45}x</text>\n"},
        {-90, "size=\"14.9\"\n>\\rotatebox{-90}x</text>\n"},
    };
    for (const Case& c : cases) {
        s().textAngle = c.angle;
        const std::string l = label('x');
        EXPECT_EQ(l.substr(l.find("size=")), c.tail) << c.angle;
    }
}

TEST_F(IpeDevice, LatexSpecialsXmlDelimitersAndAccentsAreEscaped) {
    struct Case {
        int code;
        std::string text;
    };
    const Case cases[] = {
        {'$', "\\$"}, {'%', "\\%"}, {'&', "\\&amp;"}, {'{', "\\{"}, {'}', "\\}"},
        {'<', "\\textless"}, {'>', "\\textgreater"}, {'\\', "\\textbackslash"}, {'~', "\\textasciitilde"},
        {'#', "\\#"}, {'_', "\\_"}, {'^', "\\textasciicircum"}, {'a', "a"}, {'"', "\""},
        {127, "\xC3\x84"}, {130, "\xC3\xA4"}, {133, "\xC3\x9F"}, {185, "\xC2\xA1"}, {186, "\xC2\xBF"},
        {187, " "}, {255, " "}, {10, " "}, {-1, " "},
    };
    for (const Case& c : cases) {
        const std::string l = label(c.code);
        // The content starts after the element's first '>'; the attributes hold none.
        EXPECT_EQ(l.substr(l.find('>') + 1), c.text + "</text>\n") << c.code;
    }
}

// ---- through the public routines ----

class IpePlot : public PlotSession {
protected:
    // Unlike the other fixtures, a missing tool is counted as a failure only when CI is exactly
    // "true".
    static bool tool(const char* name) {
        if (testsupport::have(name)) return true;
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << name << " is missing";
        return false;
    }
};

// Draws coloured lines, a filled polygon, every code from 0 to 259 at four angles and a rectangle
// through one plot, then checks that xmllint accepts the file and ipetoipe can rewrite it.
TEST_F(IpePlot, DocumentWithEveryCharacterPassesXmllintAndIpetoipe) {
    {
        // Keeps the library's messages out of the test output while the plot runs.
        StdoutCapture quiet;
        plotlib::metafl("IPE");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        EXPECT_DOUBLE_EQ(state().deviceScale, 72.0 / 254.0);
        plotlib::LibraryState& st = state();
        plotlib::color("RED");
        plotlib::line(100, 100, 2800, 2000);
        plotlib::linwid(10);
        plotlib::color("BLUE");
        plotlib::line(100, 2000, 2800, 100);
        const int nx[4] = {1500, 2500, 2500, 1500};
        const int ny[4] = {200, 200, 1000, 1000};
        plotlib::setrgb(0.0, 0.5, 0.0);
        plotlib::areaf(nx, ny, 4);
        // qqipetxt is called directly, so the text height and cap height it reads are set by hand.
        st.charHeight = 40;
        st.psCapHeight = 683;
        for (int code = 0; code < 260; ++code) {
            // The angles cycle through 0, 45, 90 and 135 degrees, so both kinds of rotatebox
            // element occur.
            st.textAngle = (code % 4) * 45;
            // Lays the codes out in rows of 26, 40 units apart.
            plotlib::qqipetxt(st, code, 100 + 10 * (code % 26), 1500 + 40 * (code / 26));
        }
        plotlib::qqiperct(st, 10, 10, 60, 60, 255, 255, 0);
        plotlib::grvfin();
    }
    // Read after the block ends, once grvfin has finished the file.
    const std::string file = read("gravex.ipe");
    EXPECT_EQ(file.substr(file.size() - 15), "</page>\n</ipe>\n");
    EXPECT_NE(file.find("<path layer=\"alpha\" stroke=\"1 0 0\""), std::string::npos);
    if (!tool("xmllint")) return;
    // --nonet keeps xmllint from fetching the DTD named in the document type line.
    EXPECT_EQ(std::system("xmllint --noout --nonet gravex.ipe 2>xmllint.err"), 0) << read("xmllint.err");
    if (!tool("ipetoipe")) return;
    EXPECT_EQ(std::system("ipetoipe -xml gravex.ipe out.ipe >ipe.log 2>&1"), 0) << read("ipe.log");
    const std::string again = read("out.ipe");
    // The escapes still stand after ipetoipe reads and rewrites the document.
    EXPECT_NE(again.find("\\textasciicircum"), std::string::npos);
    EXPECT_NE(again.find("\xC3\xA4"), std::string::npos);
}

TEST_F(IpePlot, FilledRectangleAndPolygonAreMeasuredFromTheBottom) {
    {
        StdoutCapture quiet;
        plotlib::metafl("IPE");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        plotlib::LibraryState& st = state();
        // The rectangle from y 1845 to 2099 lies at the device page's top edge and turns into y 0
        // to 72 points: (2099 - 1845) x 72 / 254 = 72.
        plotlib::qqfilrct(st, 0, 1845, 254, 2099, 0x01FF0000);
        plotlib::color("RED");
        plotlib::qqselpat(st, 16);
        double xs[3] = {0, 254, 254};
        double ys[3] = {0, 0, 254};
        // The polygon's ys of 0, 0 and 254 become 595, 595 and 523 points from the bottom.
        plotlib::qqfilply(st, xs, ys, 3);
        plotlib::grvfin();
    }
    const std::string file = read("gravex.ipe");
    EXPECT_NE(file.find("<path layer=\"alpha\" fill=\"0 0 1\">\n0.0 72.0 m\n0.0 0.0 l\n72.0 0.0 l\n72.0 72.0 l\n"
                        "0.0 72.0 l\n</path>\n"),
              std::string::npos);
    EXPECT_NE(file.find("<path layer=\"alpha\" fill=\"1 0 0\" stroke=\"1 0 0\">\n0.0 595.0 m\n72.0 595.0 l\n"
                        "72.0 523.0 l\n0.0 595.0 l\n</path>\n"),
              std::string::npos);
}

TEST_F(IpePlot, TextsInATimesFontBecomeLabels) {
    {
        StdoutCapture quiet;
        plotlib::metafl("IPE");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        plotlib::psfont("Times-Bold");
        plotlib::height(36);
        plotlib::messag("a_b^c#", 100, 500);
        plotlib::angle(90);
        plotlib::color("RED");
        plotlib::messag("$%", 1500, 1500);
        plotlib::grvfin();
    }
    const std::string file = read("gravex.ipe");
    // messag writes one label per character: six for "a_b^c#" and two for "$%", eight in all.
    EXPECT_EQ(count_of(file, "<text "), 8u);
    EXPECT_NE(file.find(">\\_</text>"), std::string::npos);
    EXPECT_NE(file.find(">\\textasciicircum</text>"), std::string::npos);
    EXPECT_NE(file.find(">\\#</text>"), std::string::npos);
    // The turned red text gets both the stroke and the halign attribute of a 90-degree label.
    EXPECT_NE(file.find("stroke=\"1 0 0\" size=\"15.1\"\nhalign=\"right\" >\\rotatebox{90}\\$</text>"),
              std::string::npos);
    if (!tool("xmllint") || !tool("ipetoipe")) return;
    EXPECT_EQ(std::system("xmllint --noout --nonet gravex.ipe 2>xmllint.err"), 0) << read("xmllint.err");
    EXPECT_EQ(std::system("ipetoipe -xml gravex.ipe out.ipe >ipe.log 2>&1"), 0) << read("ipe.log");
}

}  // namespace

}  // namespace ipe_writer_test
