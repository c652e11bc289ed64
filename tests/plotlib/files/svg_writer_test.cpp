// SVG writer: the document header, stroke and font groups, the path buffer's
// lines and polylines, rectangles, polygons and text elements; files made
// through the public routines read by xmllint and rendered by rsvg-convert.
#include "plotlib/files/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/plot_device.h"

namespace svg_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::PlotDevice;

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A device-level SVG plot: the header written, a fixed clock.
class SvgDevice : public ::testing::Test {
protected:
    // The fixed clock makes the header's date line predictable. Background mode 2 keeps the ground
    // rectangle out of the header; the mode-0 test below shows it appearing. Opening with
    // operation 1 and 852 x 602 writes a header that declares 853 x 603. That whole header is
    // saved so body() can return only what later calls add.
    void SetUp() override {
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 12, 11, 10, 20, 30, 0}; });
        dev_ = std::make_unique<PlotDevice>(801, 0.25, 2969, 2099, 24);
        s().backgroundMode = 2;
        plotlib::qqsvgop(s(), 852.0, 602.0, 1);
        header_ = dev_->written();
    }
    // A test that already closed the document leaves svgPath null, so operation 999 is sent only
    // while the path buffer still exists. Clearing the clock source afterwards keeps the fixed
    // time from reaching other tests.
    void TearDown() override {
        if (s().svgPath != nullptr) plotlib::qqsvgop(s(), 0.0, 0.0, 999);
        dev_.reset();
        platform::set_clock_source({});
    }
    plotlib::LibraryState& s() { return dev_->state(); }
    // The device output only grows, so everything past the saved header's length is what the test
    // itself produced.
    std::string body() { return dev_->written().substr(header_.size()); }
    // Operation 3 starts a new path at the point, and operation 2 extends the path from its kept
    // last point.
    void move(double x, double y) { plotlib::qqsvgop(s(), x, y, 3); }
    void draw(double x, double y) { plotlib::qqsvgop(s(), x, y, 2); }

    std::unique_ptr<PlotDevice> dev_;
    std::string header_;
};

// No group is open yet, so the first drawing call has to open its own, which is why every later
// expected body begins with a group.
TEST_F(SvgDevice, HeaderNamesEncodingDtdDateAndSize) {
    EXPECT_EQ(header_,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n"
              "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n"
              "  \"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n"
              "<!-- Created by GRAVEX (local build)\n"
              "Version: 11.5\n"
              "Date   : 11.12.2026 10:20:30\n"
              "-->\n"
              "<svg width=\"853\" height=\"603\"\n"
              "  xmlns=\"http://www.w3.org/2000/svg\"\n"
              "  xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n\n");
    EXPECT_EQ(s().svgGroup, 0);
    EXPECT_EQ(s().svgStrokeWidth, 1.0);
    ASSERT_NE(s().svgPath, nullptr);
    EXPECT_EQ(s().svgPath->count, 0);
}

TEST_F(SvgDevice, APageThatIsNotWhiteGetsABlackGround) {
    // Closes the fixture's document and reopens it in mode 0. The header ends at its first blank
    // line, and what follows is a stroke group holding a black rectangle that covers the whole 853
    // x 603 page.
    plotlib::qqsvgop(s(), 0, 0, 999);
    s().backgroundMode = 0;
    const size_t before = dev_->written().size();
    plotlib::qqsvgop(s(), 852.0, 602.0, 1);
    const std::string b = dev_->written().substr(before);
    EXPECT_EQ(b.substr(b.find("\n\n") + 2),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<rect x=\"0.00\" y=\"0.00\" width=\"853.00\" height=\"603.00\"\n"
              " fill=\"#000000\" stroke=\"none\"/>\n");
}

TEST_F(SvgDevice, LinesOfOneColourShareAGroupAndAColourChangeClosesIt) {
    move(10, 20);
    draw(30, 40.5);
    move(50, 60);
    draw(70, 80);
    // The colour change closes the current group, and the next line opens one whose stroke is 255,
    // 0, 16 written in hex as #ff0010.
    plotlib::qqsvgclr(s(), 255, 0, 16);
    move(1, 2);
    draw(3, 4);
    // Operation 9 writes the pending path but leaves the group open, which is why the expected
    // text ends without a closing tag.
    plotlib::qqsvgop(s(), 0, 0, 9);
    EXPECT_EQ(body(),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<line x1=\"10.00\" y1=\"20.00\" x2=\"30.00\" y2=\"40.50\"/>\n"
              "<line x1=\"50.00\" y1=\"60.00\" x2=\"70.00\" y2=\"80.00\"/>\n"
              "</g>\n"
              "<g fill=\"none\" stroke=\"#ff0010\" stroke-width=\"1.000\">\n"
              "<line x1=\"1.00\" y1=\"2.00\" x2=\"3.00\" y2=\"4.00\"/>\n");
}

// One move and eleven draws make twelve points. Past two points the path becomes a polyline
// written five points to a text line: 5 + 5 + 2.
TEST_F(SvgDevice, TwelvePointsGoOnLinesOfFiveFiveAndTwo) {
    move(0, 0);
    for (int i = 1; i < 12; ++i) draw(i, 2 * i);
    plotlib::qqsvgop(s(), 0, 0, 9);
    EXPECT_EQ(body(),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<polyline points=\"\n"
              " 0.00, 0.00 1.00, 2.00 2.00, 4.00 3.00, 6.00 4.00, 8.00\n"
              " 5.00, 10.00 6.00, 12.00 7.00, 14.00 8.00, 16.00 9.00, 18.00\n"
              " 10.00, 20.00 11.00, 22.00\"/>\n");
}

TEST_F(SvgDevice, WidthChangeWritesThePendingLineWithTheOldWidth) {
    move(0, 0);
    draw(5, 5);
    // Operation 6 sets the width to 2.5. The pending line is written, and its group closed, under
    // width 1; the next draw then opens a group at 2.500 and starts from (5, 5).
    plotlib::qqsvgop(s(), 2.5, 0, 6);
    draw(9, 9);  // continues from the kept last point
    // Operation 999 writes the pending line, closes the open group, ends the document and frees
    // the path buffer, as the last expectation checks.
    plotlib::qqsvgop(s(), 0, 0, 999);
    EXPECT_EQ(body(),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<line x1=\"0.00\" y1=\"0.00\" x2=\"5.00\" y2=\"5.00\"/>\n"
              "</g>\n"
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"2.500\">\n"
              "<line x1=\"5.00\" y1=\"5.00\" x2=\"9.00\" y2=\"9.00\"/>\n"
              "</g>\n"
              "</svg>\n");
    EXPECT_EQ(s().svgPath, nullptr);
}

// One move and 149 draws make 150 points. The first polyline holds 100 points, and the second
// batch repeats point 99 so the two join: points 99 to 149, which is 51.
TEST_F(SvgDevice, FullBufferStartsTheNextBatchAtItsLastPoint) {
    move(0, 0);
    for (int i = 1; i < 150; ++i) draw(i, 1);
    plotlib::qqsvgop(s(), 0, 0, 9);
    const std::string b = body();
    ASSERT_EQ(count_of(b, "<polyline"), 2u);
    const size_t second = b.find("<polyline", b.find("<polyline") + 1);
    // The first point (0, 0) lacks the ", 1.00" that every later point has, so it is counted on
    // its own: 1 + 99 = 100.
    EXPECT_EQ(count_of(b.substr(0, second), ", 1.00") + count_of(b.substr(0, second), "0.00, 0.00"), 100u);
    EXPECT_EQ(count_of(b.substr(second), ", 1.00"), 51u);
    // 31 characters cover the polyline's opening, its newline and the first point of the second
    // batch.
    EXPECT_EQ(b.substr(second, 31), "<polyline points=\"\n 99.00, 1.00");
}

// The second move replaces the one-point path begun by the first. The NaN and infinite draws are
// dropped, so the flush writes not even a group, yet the move point (2, 2) stays as the start for
// the later draw.
TEST_F(SvgDevice, SinglePointsWriteNothingAndNonFinitePointsAreDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    move(1, 1);
    move(2, 2);
    draw(nan, 3);
    draw(3, std::numeric_limits<double>::infinity());
    plotlib::qqsvgop(s(), 0, 0, 9);
    EXPECT_EQ(body(), "");
    draw(4, 4);  // from the kept point (2, 2)
    plotlib::qqsvgop(s(), 0, 0, 9);
    EXPECT_NE(body().find("<line x1=\"2.00\" y1=\"2.00\" x2=\"4.00\" y2=\"4.00\"/>"), std::string::npos);
}

TEST_F(SvgDevice, RectangleAndPolygonCarryTheirFill) {
    // Rectangle coordinates are written as given, with no stroke and a fill built from the three
    // channel arguments: 0, 128, 255 becomes #0080ff.
    plotlib::qqsvgrct(s(), 1.5, 2, 30, 40, 0, 128, 255);
    plotlib::qqsvgclr(s(), 255, 0, 0);
    const double xs[6] = {0, 4, 8, 12, 16, 20};
    const double ys[6] = {0, 4, 0, 4, 0, 4};
    // Polygon coordinates come out quartered, so 4 becomes 1.00, as text positions do below. The
    // fill takes the current colour, and the points follow the same five-per-line layout as
    // polylines.
    plotlib::qqsvgply(s(), xs, ys, 6);
    EXPECT_EQ(body(),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<rect x=\"1.50\" y=\"2.00\" width=\"30.00\" height=\"40.00\"\n"
              " fill=\"#0080ff\" stroke=\"none\"/>\n"
              "</g>\n"
              "<g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1.000\">\n"
              "<polygon fill=\"#ff0000\" points=\"\n"
              " 0.00, 0.00 1.00, 1.00 2.00, 0.00 3.00, 1.00 4.00, 0.00\n"
              " 5.00, 1.00\"/>\n");
}

// The polygon call writes the pending line first, so the line element comes before the polygon in
// the output.
TEST_F(SvgDevice, PolygonComesAfterThePendingLine) {
    move(0, 0);
    draw(10, 10);
    const double xs[3] = {0, 40, 40};
    const double ys[3] = {0, 0, 40};
    plotlib::qqsvgply(s(), xs, ys, 3);
    const std::string b = body();
    ASSERT_NE(b.find("<line"), std::string::npos);
    EXPECT_LT(b.find("<line"), b.find("<polygon"));
}

TEST_F(SvgDevice, TextOpensAFontGroupAndClosesTheStrokeGroup) {
    s().psFontNumber = 5;
    s().charHeight = 36;
    s().textAngle = 0;
    move(0, 0);
    draw(1, 1);
    // Text closes the open stroke group and opens a font group, and the second character in the
    // same font joins that group. Changing psFontNumber to 18 closes it and opens a new one. The
    // size 13.7 is written as 13, and 100, 200 become 25, 50.
    plotlib::qqsvgtxt(s(), 'A', 100, 200);
    plotlib::qqsvgtxt(s(), 'B', 120, 200);
    s().psFontNumber = 18;
    plotlib::qqsvgtxt(s(), 'C', 140, 200);
    // 36 x 22 x 0.25 / 15 + 0.5 = 13.7
    EXPECT_EQ(body(),
              "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
              "<line x1=\"0.00\" y1=\"0.00\" x2=\"1.00\" y2=\"1.00\"/>\n"
              "</g>\n"
              "<g font-family=\"Helvetica\" font-weight=\"bold\" font-style=\"normal\"\n"
              "font-size=\"13\" stroke=\"none\" fill=\"#000000\">\n"
              "<text x=\"25.00\" y=\"50.00\">A</text>\n"
              "<text x=\"30.00\" y=\"50.00\">B</text>\n"
              "</g>\n"
              "<g font-family=\"Courier\" font-weight=\"normal\" font-style=\"normal\"\n"
              "font-size=\"13\" stroke=\"none\" fill=\"#000000\">\n"
              "<text x=\"35.00\" y=\"50.00\">C</text>\n");
}

TEST_F(SvgDevice, FontTableGivesFamilyWeightAndStyle) {
    struct Case {
        int font;
        const char* attributes;
    };
    const Case cases[] = {
        {0, "\"Times\" font-weight=\"normal\" font-style=\"normal\""},
        {3, "\"Times\" font-weight=\"bold\" font-style=\"italic\""},
        {10, "\"Helvetica\" font-weight=\"normal\" font-style=\"oblique\""},
        {11, "\"Helvetica\" font-weight=\"bold\" font-style=\"oblique\""},
        {16, "\"Times\" font-weight=\"normal\" font-style=\"normal\""},
        {21, "\"Courier\" font-weight=\"bold\" font-style=\"oblique\""},
        {30, "\"Times\" font-weight=\"normal\" font-style=\"normal\""},
        {34, "\"Symbol\" font-weight=\"normal\" font-style=\"normal\""},
    };
    // Each font number differs from the one before it, so every call opens a fresh font group and
    // rfind finds the one just opened. The offset 15 skips "<g font-family=" to reach the family.
    // Numbers 0, 16 and 30 all give plain Times.
    for (const Case& c : cases) {
        s().psFontNumber = c.font;
        plotlib::qqsvgtxt(s(), 'x', 0, 0);
        const std::string b = body();
        const size_t at = b.rfind("<g font-family=");
        ASSERT_NE(at, std::string::npos) << c.font;
        EXPECT_EQ(b.substr(at + 15, std::string(c.attributes).size()), c.attributes) << c.font;
    }
}

TEST_F(SvgDevice, CharactersAreEntitiesLatin1OrBlanks) {
    struct Case {
        int code;
        std::string element;
    };
    const Case cases[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "\""}, {'a', "a"},
        {127, "\xC4"}, {130, "\xE4"}, {133, "\xDF"}, {186, "\xBF"},
        {187, " "}, {300, " "}, {7, " "}, {0, " "}, {-5, " "},
    };
    // Ampersand and angle brackets become entities, while a double quote stays literal in element
    // text. The tested codes from 127 to 186 each become one Latin-1 byte; 187, 300, control code
    // 7, zero and -5 each become a blank.
    for (const Case& c : cases) {
        const size_t before = body().size();
        plotlib::qqsvgtxt(s(), c.code, 0, 0);
        const std::string b = body().substr(before);
        // The content begins after the first '>' that follows "<text", so the comparison covers
        // the content and the closing tag.
        EXPECT_EQ(b.substr(b.find('>', b.find("<text")) + 1), c.element + "</text>\n") << c.code;
    }
}

TEST_F(SvgDevice, AngledTextIsRotatedTheOtherWay) {
    // The angle's sign is flipped in the rotate attribute: 90 gives -90 and -30 gives 30. The
    // position 4, 8 is written as 1, 2.
    s().textAngle = 90;
    plotlib::qqsvgtxt(s(), 'x', 4, 8);
    s().textAngle = -30;
    plotlib::qqsvgtxt(s(), 'y', 4, 8);
    const std::string b = body();
    EXPECT_NE(b.find("<text x=\"1.00\" y=\"2.00\" rotate=\"-90\">x</text>\n"), std::string::npos);
    EXPECT_NE(b.find("<text x=\"1.00\" y=\"2.00\" rotate=\"30\">y</text>\n"), std::string::npos);
}

// The colour change closes the font group, so exactly one closing tag appears, and the reopened
// group carries the new blue fill.
TEST_F(SvgDevice, AColourChangeClosesTheFontGroupAndTheNextTextUsesTheColour) {
    plotlib::qqsvgtxt(s(), 'a', 0, 0);
    plotlib::qqsvgclr(s(), 0, 0, 255);
    plotlib::qqsvgtxt(s(), 'b', 0, 0);
    const std::string b = body();
    EXPECT_EQ(count_of(b, "</g>\n"), 1u);
    EXPECT_NE(b.find("fill=\"#0000ff\">\n<text x=\"0.00\" y=\"0.00\">b</text>"), std::string::npos);
}

TEST_F(SvgDevice, GroupKindsOpenAndCloseEachOther) {
    // Asking for the kind already open writes nothing. Kind 2 closes kind 1 before opening, and
    // kind 0 only closes, so two openings and two closings result.
    plotlib::qqsvggrp(s(), 1);
    plotlib::qqsvggrp(s(), 1);  // stays open
    EXPECT_EQ(count_of(body(), "<g "), 1u);
    plotlib::qqsvggrp(s(), 2);
    EXPECT_EQ(s().svgGroup, 2);
    plotlib::qqsvggrp(s(), 0);
    plotlib::qqsvggrp(s(), 0);  // nothing open: nothing written
    EXPECT_EQ(s().svgGroup, 0);
    const std::string b = body();
    EXPECT_EQ(count_of(b, "<g "), 2u);
    EXPECT_EQ(count_of(b, "</g>"), 2u);
}

// ---- through the public routines ----

class SvgPlot : public PlotSession {
protected:
    // Runs a whole session that writes SVG to gravex.svg, with console output captured and
    // errmod's PROT setting off. If the library did not reach level 1, the failed expectation is
    // already recorded and an empty string comes back, which the first document test rejects.
    std::string plot(void (*draw)()) {
        StdoutCapture quiet;
        plotlib::metafl("SVG");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        EXPECT_EQ(state().level, 1);
        if (state().level != 1) return {};
        if (draw != nullptr) draw();
        plotlib::grvfin();
        return read("gravex.svg");
    }
    // A missing tool quietly ends the rest of a test, except when the CI variable is exactly
    // "true", where it is also recorded as a failure. Either way false comes back, so the caller
    // returns.
    static bool tool(const char* name) {
        if (testsupport::have(name)) return true;
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << name << " is missing";
        return false;
    }
};

// Three colours, a wide line, a filled rectangle, a polygon and every kind
// of character, as a program would draw them.
void busy_picture() {
    // qqlevel hands back the library state that the internal routines qqsvgtxt and qqsvgrct need
    // alongside the public calls.
    plotlib::LibraryState& st = *plotlib::qqlevel(1, 3, "test");
    plotlib::color("RED");
    plotlib::line(100, 100, 1000, 100);
    plotlib::line(1000, 100, 1000, 1000);
    plotlib::linwid(10);
    plotlib::color("BLUE");
    plotlib::line(100, 1500, 2800, 1500);
    plotlib::setrgb(0.0, 0.5, 0.0);
    const int nx[4] = {1500, 2500, 2500, 1500};
    const int ny[4] = {200, 200, 1000, 1000};
    plotlib::areaf(nx, ny, 4);
    // The codes cover the three escaped characters, the double quote and apostrophe, two Latin-1
    // codes, the out-of-range 200, control code 1 and a plain letter.
    for (int code : {38, 60, 62, 34, 39, 130, 186, 200, 1, 90}) plotlib::qqsvgtxt(st, code, 500, 1800);
    plotlib::qqsvgrct(st, 10, 10, 50, 50, 255, 255, 0);
}

TEST_F(SvgPlot, DocumentThroughThePublicRoutinesEndsAndPassesXmllint) {
    const std::string file = plot(busy_picture);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(0, 21), "<?xml version=\"1.0\" e");
    // The last 12 characters show that grvfin closed the open group before ending the document.
    // The next check shows that opening and closing tags are equal in number.
    EXPECT_EQ(file.substr(file.size() - 12), "</g>\n</svg>\n");
    EXPECT_EQ(count_of(file, "<g "), count_of(file, "</g>"));
    EXPECT_NE(file.find("stroke=\"#ff0000\""), std::string::npos);
    // linwid(10) shows up as stroke-width 10.000 on the blue group.
    EXPECT_NE(file.find("stroke=\"#0000ff\" stroke-width=\"10.000\""), std::string::npos);
    // The default window 853 x 603 less one pixel, plus 1.5.
    EXPECT_NE(file.find("<svg width=\"853\" height=\"603\""), std::string::npos);
    if (!tool("xmllint")) return;
    // xmllint parses the file without printing it, and --nonet keeps it from fetching the DTD that
    // the header names. Its error output is attached when parsing fails.
    EXPECT_EQ(std::system("xmllint --noout --nonet gravex.svg 2>xmllint.err"), 0) << read("xmllint.err");
}

TEST_F(SvgPlot, RenderedPictureShowsTheLinesInTheirColours) {
    plot([] {
        plotlib::linwid(20);
        plotlib::color("RED");
        plotlib::line(200, 300, 2700, 300);
        plotlib::color("BLUE");
        plotlib::line(200, 1800, 2700, 1800);
    });
    if (!tool("rsvg-convert") || !tool("pngtopnm")) return;
    // rsvg-convert renders over a white background, and pngtopnm turns the PNG into a PPM that
    // readPpm can load.
    ASSERT_EQ(std::system("rsvg-convert -b white -o out.png gravex.svg && pngtopnm out.png > out.ppm 2>/dev/null"), 0);
    testsupport::Picture p;
    ASSERT_TRUE(testsupport::readPpm("out.ppm", p));
    ASSERT_EQ(p.width, 853);
    ASSERT_EQ(p.height, 603);
    const double s = state().deviceScale;
    // Maps plot coordinates to pixels by deviceScale with rounding, then indexes three bytes per
    // pixel in row-major order.
    auto pixel = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y * s + 0.5) * p.width + static_cast<size_t>(x * s + 0.5)) * 3;
        return std::vector<int>{p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]};
    };
    // The 20-wide lines cover the sampled pixels on both lines, while the point at y 1000 between
    // them keeps the white background.
    EXPECT_EQ(pixel(1450, 300), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(1450, 1800), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(1450, 1000), (std::vector<int>{255, 255, 255}));
}

TEST_F(SvgPlot, SolidPolygonInsideTheClipIsOneElementAndOneOutsideIsHatched) {
    const std::string file = plot([] {
        plotlib::LibraryState& st = *plotlib::qqlevel(1, 3, "test");
        plotlib::color("RED");
        // With pattern 16 selected, the red triangle inside the page is written as one polygon
        // element, its points scaled by deviceScale and printed with two decimals.
        plotlib::qqselpat(st, 16);
        double xs[3] = {100, 900, 900};
        double ys[3] = {100, 100, 900};
        plotlib::qqfilply(st, xs, ys, 3);
        plotlib::color("BLUE");
        double outX[3] = {1000, 3500, 1000};
        double outY[3] = {1000, 1000, 1500};
        plotlib::qqfilply(st, outX, outY, 3);
        // The corners 10, 20 and 110, 220 give a rect whose width and height are the scaled
        // differences plus one, 100 * s + 1 and 200 * s + 1, filled #00ff00 from the colour
        // argument.
        plotlib::qqfilrct(st, 10, 20, 110, 220, 0x0100FF00);
    });
    const double s = state().deviceScale;
    // Formats a number as the writer prints coordinates, with two decimals, so the expected
    // strings match character for character.
    auto num = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", v);
        return std::string(t);
    };
    EXPECT_EQ(count_of(file, "<polygon"), 1u);
    EXPECT_NE(file.find("<polygon fill=\"#ff0000\" points=\"\n " + num(100 * s) + ", " + num(100 * s) + " " +
                        num(900 * s) + ", " + num(100 * s)),
              std::string::npos);
    // The blue polygon reaches beyond the page: hatched with lines.
    const size_t blue = file.find("stroke=\"#0000ff\"");
    ASSERT_NE(blue, std::string::npos);
    EXPECT_GT(count_of(file.substr(blue), "<line"), 100u);
    EXPECT_NE(file.find("<rect x=\"" + num(10 * s) + "\" y=\"" + num(20 * s) + "\" width=\"" + num(100 * s + 1) +
                        "\" height=\"" + num(200 * s + 1) + "\"\n fill=\"#00ff00\" stroke=\"none\"/>"),
              std::string::npos);
}

TEST_F(SvgPlot, TextsInAPostScriptFontBecomeTextElementsInFontGroups) {
    const std::string file = plot([] {
        plotlib::psfont("Helvetica-Bold");
        plotlib::height(36);
        plotlib::color("RED");
        plotlib::messag("A&<>", 100, 500);
        plotlib::angle(90);
        plotlib::messag("Up", 1500, 1500);
    });
    // "A&<>" and "Up" give six single-character text elements, all in one Helvetica bold group.
    // angle(90) makes both characters of "Up" carry rotate -90.
    EXPECT_EQ(count_of(file, "<g font-family=\"Helvetica\" font-weight=\"bold\" font-style=\"normal\"\n"), 1u);
    EXPECT_EQ(count_of(file, "<text "), 6u);
    EXPECT_NE(file.find(">&amp;</text>\n<text"), std::string::npos);
    EXPECT_NE(file.find(">&lt;</text>\n<text"), std::string::npos);
    EXPECT_NE(file.find(">&gt;</text>\n<text"), std::string::npos);
    EXPECT_EQ(count_of(file, "rotate=\"-90\">"), 2u);
    EXPECT_NE(file.find("fill=\"#ff0000\">\n<text"), std::string::npos);
    if (!tool("xmllint")) return;
    EXPECT_EQ(std::system("xmllint --noout --nonet gravex.svg 2>xmllint.err"), 0) << read("xmllint.err");
}

}  // namespace

}  // namespace svg_writer_test
