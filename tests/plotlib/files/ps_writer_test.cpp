// PostScript and EPS writer: header, prologue, set-up, background and
// trailer of the four devices through grvini and grvfin; the path writer's
// batches, dots and repeated points; the files read by ghostscript.
#include "plotlib/files/ps_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/core/text_formats.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/file_contents.h"
#include "tests/support/plot_device.h"

namespace ps_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::PlotDevice;
using testsupport::text_lines;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

int index_of(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

// One path of the body: its points in order.
struct Path {
    std::vector<std::pair<int, int>> points;
};

// The paths of a body text "X Y u X Y d ... p ...": every "u" starts a path,
// every "d" adds to it; other words are skipped.
std::vector<Path> paths_of(const std::string& body) {
    std::istringstream in(body);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    std::vector<Path> paths;
    for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] != "u" && words[i] != "d") continue;
        const std::pair<int, int> p{std::atoi(words[i - 2].c_str()), std::atoi(words[i - 1].c_str())};
        if (words[i] == "u") paths.emplace_back();
        if (!paths.empty()) paths.back().points.push_back(p);
    }
    return paths;
}

class PsWriter : public PlotSession {
protected:
    // A plot on the device `keyword` with the page `page`; the drawing
    // callback runs between grvini and grvfin. Returns the file's text.
    std::string plot(const char* keyword, const char* page, void (*draw)() = nullptr) {
        int level = 0;
        {
            StdoutCapture quiet;
            plotlib::metafl(keyword);
            plotlib::filmod("DELETE");
            if (page != nullptr) plotlib::setpag(page);
            plotlib::grvini();
            plotlib::errmod("PROT", "OFF");
            level = state().level;
            if (draw != nullptr) draw();
            plotlib::grvfin();
        }
        EXPECT_EQ(level, 1);
        return read(file_name(keyword));
    }
    static std::string file_name(const char* keyword) {
        const std::string k = keyword;
        if (k == "EPS") return "gravex.eps";
        if (k == "PS") return "gravex.ps";
        return "gravex.psc";
    }
};

TEST_F(PsWriter, DefaultLandscapePostHeaderSetUpAndTrailer) {
    const std::string text = plot("POST", nullptr);
    const std::vector<std::string> lines = text_lines(text);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-2.0");
    EXPECT_EQ(lines[1], "%%BoundingBox:  21 28 575 811");
    EXPECT_EQ(lines[2], "%%Creator: GRAVEX 11.5 L");
    EXPECT_EQ(lines[3], "%%CreationDate: 11.12.2026 , 10:20:30");
    EXPECT_EQ(lines[4], "%%Pages: (atend)");
    EXPECT_EQ(lines[5], "%%EndComments");
    EXPECT_EQ(lines[6], "%%BeginProlog");
    EXPECT_EQ(lines[7], "/cm {0.1417322835 mul} def /rgb {255 div} def /lc 1 string def");
    const int end = index_of(lines, "%%EndProlog");
    ASSERT_GT(end, 7);
    EXPECT_EQ(lines[end - 1], " 8#271 /exclamdown 8#272 /questiondown ] def");
    EXPECT_EQ(lines[end + 1], "%%Page: 1 1");
    EXPECT_EQ(lines[end + 2], "initgraphics");
    EXPECT_EQ(lines[end + 3], "  150 cm   200 cm translate  1.000000  1.000000 scale");
    EXPECT_EQ(lines[end + 4], "erasepage");
    EXPECT_EQ(lines[end + 5], "2 setlinecap 2 setlinejoin");
    // The end: page end and trailer, each line of the record buffer.
    ASSERT_GE(lines.size(), 4u);
    const size_t n = lines.size();
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(lines[n - 4].find("gsave showpage grestore "), std::string::npos);
    EXPECT_EQ(lines[n - 3], "%%Trailer ");
    EXPECT_EQ(lines[n - 2], "%%Pages: 1 ");
    EXPECT_EQ(lines[n - 1], "%%EOF ");
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;
}

TEST_F(PsWriter, DevicesDifferInVersionLinePagesInitgraphicsBackgroundAndTrailer) {
    struct Case {
        const char* keyword;
        const char* page;
        const char* first;
        bool pagesAtEnd, initgraphics, erasepage, trailer;
        const char* background;  // the e line, or "" for none
        const char* creator;
    } cases[] = {
        {"POST", "DA4L", "%!PS-Adobe-2.0", true, true, true, true, "", "%%Creator: GRAVEX 11.5 L"},
        // PSCL paints the page black; on a landscape page x and y lie turned.
        {"PSCL", "DA4L", "%!PS-Adobe-2.0", true, true, false, true, "0 0 3900 5516 0 0 0 e ",
         "%%Creator: GRAVEX 11.5 L"},
        {"PSCL", "DA4P", "%!PS-Adobe-2.0", true, true, false, true, "0 5516 3900 0 0 0 0 e ",
         "%%Creator: GRAVEX 11.5 P"},
        // EPS and PS have white paper: nothing painted.
        {"EPS", "DA4L", "%!PS-Adobe-3.0 EPSF-3.0", false, false, false, false, "", "%%Creator: GRAVEX 11.5 L"},
        {"PS", "DA4P", "%!PS-Adobe-2.0", true, true, true, true, "", "%%Creator: GRAVEX 11.5 P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.page);
        fresh_state();
        const std::vector<std::string> lines = text_lines(plot(c.keyword, c.page));
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.first);
        EXPECT_EQ(lines[2], c.creator);
        EXPECT_EQ(contains(lines, "%%Pages: (atend)"), c.pagesAtEnd);
        EXPECT_EQ(contains(lines, "initgraphics"), c.initgraphics);
        EXPECT_EQ(contains(lines, "erasepage"), c.erasepage);
        EXPECT_EQ(contains(lines, "%%Trailer "), c.trailer);
        EXPECT_EQ(contains(lines, "%%EOF "), c.trailer);
        if (*c.background != '\0') {
            EXPECT_TRUE(contains(lines, c.background));
        }
        // Every variant has one page begun and the set-up after the prologue.
        EXPECT_TRUE(contains(lines, "%%Page: 1 1"));
        const int setup = index_of(lines, "  150 cm   200 cm translate  1.000000  1.000000 scale");
        EXPECT_GT(setup, index_of(lines, "%%BeginProlog"));
        if (std::string(c.keyword) == "EPS") {
            // The prologue's end and the page come after the set-up.
            EXPECT_EQ(index_of(lines, "%%EndProlog"), setup + 1);
            const std::string& last = lines.back();
            EXPECT_EQ(last.substr(last.size() - 24), "gsave showpage grestore ");
        }
    }
}

TEST_F(PsWriter, PortraitBoundingBoxUsesWidthAcrossAndPageOffsetMovesIt) {
    struct Case {
        const char* page;
        int offsetSet, ox, oy;
        const char* box;
        const char* setup;
    } cases[] = {
        // Portrait A4: s = min(3900/2099, 5600/2969); urx from W, ury from H.
        {"DA4P", 0, 0, 0, "%%BoundingBox:  21 28 575 811", "  150 cm   200 cm translate  1.000000  1.000000 scale"},
        {"DA4P", 1, 100, 50, "%%BoundingBox:  28 14 582 797", "  200 cm   100 cm translate  1.000000  1.000000 scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        fresh_state();
        {
            StdoutCapture quiet;
            plotlib::metafl("POST");
            plotlib::filmod("DELETE");
            plotlib::setpag(c.page);
            state().pageOffsetSet = static_cast<uint8_t>(c.offsetSet);
            state().pageOffset = {c.ox, c.oy};
            plotlib::grvini();
            plotlib::errmod("PROT", "OFF");
            plotlib::grvfin();
        }
        const std::vector<std::string> lines = text_lines(read("gravex.psc"));
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.box);
        EXPECT_TRUE(contains(lines, c.setup));
    }
}

// The page lies on paper of 3900 x 5600 units (1/20 mm), turned when it is
// landscape, never drawn larger than 2 units per plot unit.
TEST_F(PsWriter, DeviceScaleFitsThePaper) {
    struct Case {
        const char* page;
        double scale;
    } cases[] = {
        {"DA4L", 3900.0 / 2099.0},
        {"DA4P", 3900.0 / 2099.0},
        {"DA3L", 3900.0 / 2969.0},
        {"PS4L", 2.0},  // min(3900/1949, 5600/2799) is just above 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fresh_state();
        double scale = 0.0;
        {
            StdoutCapture quiet;
            plotlib::metafl("POST");
            plotlib::filmod("DELETE");
            plotlib::setpag(c.page);
            plotlib::grvini();
            plotlib::errmod("PROT", "OFF");
            scale = state().deviceScale;
            plotlib::grvfin();
        }
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
}

// The width fragment is one text: the number, "cm" and the operator stay
// separate words however the record buffer breaks its lines.
TEST_F(PsWriter, LineWidthFragmentKeepsItsWords) {
    const std::string text = plot("PS", "DA4P", [] { plotlib::linwid(7); });
    EXPECT_NE(text.find("14.00 cm setlinewidth "), std::string::npos) << text;
    EXPECT_EQ(text.find("0cm"), std::string::npos);
}

TEST(PsPath, LongPolylineGoesOutInChainedBatchesOf100) {
    PlotDevice dev(501, 1.0, 2969, 2099, 24);
    plotlib::qqpsop(dev.state(), 0, 0, 0);
    plotlib::qqpsop(dev.state(), 10, 10, 3);
    for (int i = 1; i < 250; ++i) plotlib::qqpsop(dev.state(), 10 + i, 10 + (i % 7), 2);
    plotlib::qqpsop(dev.state(), 0, 0, 999);
    plotlib::qqtxtbuf(dev.state(), nullptr, -1);
    const std::vector<Path> paths = paths_of(dev.written());
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].points.size(), 100u);
    EXPECT_EQ(paths[1].points.size(), 100u);
    EXPECT_EQ(paths[2].points.size(), 52u);
    // Each path starts where the one before ended; together they are the
    // 250 points in order.
    EXPECT_EQ(paths[1].points.front(), paths[0].points.back());
    EXPECT_EQ(paths[2].points.front(), paths[1].points.back());
    EXPECT_EQ(paths[0].points.front(), std::make_pair(10, 10));
    EXPECT_EQ(paths[2].points.back(), std::make_pair(10 + 249, 10 + 249 % 7));
    EXPECT_EQ(dev.state().psPath, nullptr);
    for (const std::string& l : text_lines(dev.written())) EXPECT_LE(l.size(), 80u);
}

TEST(PsPath, DotsRepeatsRoundingAndTheKeptLastPoint) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> calls;  // x, y, op
        const char* body;
    } cases[] = {
        {"zero-length line is a dot 4 units wide", {{100, 200, 3}, {100, 200, 2}}, "98 200 u 102 200 d p "},
        {"repeated points inside a polyline once",
         {{0, 0, 3}, {10, 0, 2}, {10, 0, 2}, {10, 0, 2}, {10, 5, 2}},
         "0 0 u 10 0 d 10 5 d p "},
        {"plus 0.5 cut toward zero", {{1.4, 1.5, 3}, {-2.7, 2.49, 2}}, "1 2 u -2 2 d p "},
        // A flush keeps the last point: the next draw continues from it.
        {"flush keeps the last point", {{1, 1, 3}, {5, 1, 2}, {0, 0, 9}, {5, 9, 2}},
         "1 1 u 5 1 d p 5 1 u 5 9 d p "},
        // A lone point draws nothing and writes no path; a later draw
        // still starts from it.
        {"lone point writes no path", {{7, 7, 3}, {0, 0, 9}, {8, 8, 3}, {0, 0, 9}, {9, 9, 2}},
         "8 8 u 9 9 d p "},
        // Points that are not numbers are dropped; values beyond the int
        // range stop at its ends.
        {"NaN dropped, huge clamped",
         {{1, 1, 3}, {std::numeric_limits<double>::quiet_NaN(), 3, 2}, {1e300, -1e300, 2}},
         "1 1 u 2147483647 -2147483647 d p "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotDevice dev(501, 1.0, 2969, 2099, 24);
        plotlib::qqpsop(dev.state(), 0, 0, 0);
        for (const auto& call : c.calls) plotlib::qqpsop(dev.state(), call[0], call[1], static_cast<int>(call[2]));
        plotlib::qqpsop(dev.state(), 0, 0, 999);
        EXPECT_EQ(dev.waiting(), c.body);
    }
}

TEST(PsPath, ColourChangeFlushesThePathAndWritesTheColourAfterIt) {
    PlotDevice dev(501, 1.0, 2099, 2969, 24);
    plotlib::qqpsop(dev.state(), 0, 0, 0);
    plotlib::qqdrwlin(dev.state(), 10, 2969 - 20, 3);
    plotlib::qqdrwlin(dev.state(), 30, 2969 - 20, 2);
    plotlib::qqsetclr(dev.state(), 0x010000FF);
    plotlib::qqdrwlin(dev.state(), 30, 2969 - 40, 2);
    plotlib::qqpsop(dev.state(), 0, 0, 999);
    EXPECT_EQ(dev.waiting(), "10 20 u 30 20 d p 255 0 0 f 30 20 u 30 40 d p ");
}

TEST(VectorWriters, EveryVectorDeviceHasOneWriterAndNoOtherDeviceHasOne) {
    struct Case {
        int code;
        bool writer;
    } cases[] = {{211, true}, {221, true}, {231, true}, {501, true}, {502, true}, {503, true}, {504, true},
                 {511, true}, {801, true}, {802, true}, {72, false},  {201, false}, {401, false}, {603, false},
                 {604, false}, {701, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const plotlib::VectorWriter* w = plotlib::qqvecwrt(c.code);
        EXPECT_EQ(w != nullptr, c.writer);
        if (w == nullptr) continue;
        EXPECT_TRUE(c.code >= w->firstCode && c.code <= w->lastCode);
        EXPECT_NE(w->header, nullptr);
        EXPECT_NE(w->path, nullptr);
        EXPECT_NE(w->end, nullptr);
    }
    // PDF, inside the PostScript range, has its own writer.
    EXPECT_NE(plotlib::qqvecwrt(511), plotlib::qqvecwrt(501));
    EXPECT_EQ(plotlib::qqvecwrt(501)->path, &plotlib::qqpsop);
}

// A picture with colours, a filled rectangle, a filled polygon, a wide line,
// dots and text, as every PostScript device writes it.
void picture() {
    plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
    plotlib::color("RED");
    plotlib::line(100, 100, 2000, 1500);
    plotlib::line(300, 300, 300, 300);
    plotlib::linwid(12);
    plotlib::setrgb(0.0, 0.5, 1.0);
    plotlib::line(100, 1500, 2000, 100);
    plotlib::qqfilrct(s, 500, 500, 900, 800, 0x0100FF00);
    const int xs[] = {1200, 1600, 1400};
    const int ys[] = {1200, 1200, 900};
    plotlib::areaf(xs, ys, 3);
    plotlib::color("FORE");
    plotlib::height(60);
    plotlib::messag("Ghostscript (reads) \\ this", 200, 1800);
}

// A polyline longer than the library's point buffer, drawn through it.
void longPolyline() {
    plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
    plotlib::qqmove(s, 100, 100);
    for (int i = 1; i < 250; ++i) plotlib::qqdraw(s, 100 + 5 * i, 100 + 40 * (i % 7));
    plotlib::qqflush(s);
}

// The library hands the polyline over in batches of 100 points: each path
// starts with the previous path's last point, and no path of a lone point
// stands between them.
TEST_F(PsWriter, BatchesOfAPolylineChainWithoutLonePoints) {
    const std::string text = plot("POST", "DA4L", longPolyline);
    const std::string body = text.substr(text.find("%%Page:"));
    const std::vector<Path> paths = paths_of(body);
    ASSERT_EQ(paths.size(), 3u) << body;
    EXPECT_EQ(paths[0].points.size(), 100u);
    EXPECT_EQ(paths[1].points.size(), 100u);
    EXPECT_EQ(paths[2].points.size(), 52u);
    EXPECT_EQ(paths[1].points.front(), paths[0].points.back());
    EXPECT_EQ(paths[2].points.front(), paths[1].points.back());
    if (testsupport::have("gs")) {
        EXPECT_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage gravex.psc > gs.log 2>&1"), 0)
            << read("gs.log");
        EXPECT_EQ(read("gs.log"), "");
    }
}

TEST_F(PsWriter, GhostscriptReadsEveryDevice) {
    const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
    if (!testsupport::have("gs")) {
        if (ci) FAIL() << "gs is not installed";
        GTEST_SKIP() << "gs is not installed";
    }
    struct Case {
        const char* keyword;
        const char* page;
        const char* options;
    } cases[] = {{"POST", "DA4L", ""}, {"PSCL", "DA4P", ""}, {"EPS", "DA4L", "-dEPSCrop "}, {"PS", "DA4P", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        fresh_state();
        const std::string text = plot(c.keyword, c.page, picture);
        ASSERT_FALSE(text.empty());
        const std::string command = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE ") + c.options +
                                    "-sDEVICE=nullpage " + file_name(c.keyword) + " > gs.log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << read("gs.log");
        EXPECT_EQ(read("gs.log"), "");
    }
}

// The prologue's text procedures as the PostScript fonts use them: a font
// re-encoded with the accented letters, selected by height and by height and
// width, characters (an accented one too) drawn with c, a triangle, a sector
// and a clip; ghostscript must run them all without an error.
TEST_F(PsWriter, GhostscriptRunsTheTextFontTriangleAndClipProcedures) {
    const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
    if (!testsupport::have("gs")) {
        if (ci) FAIL() << "gs is not installed";
        GTEST_SKIP() << "gs is not installed";
    }
    plot("PS", "DA4P", [] {
        plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
        const char* fragments[] = {
            "/Helvetica /Helvetica-German GermanVec ReEncodeSmall ",
            "(Helvetica-German) 300 font ",
            "65 1000 1000 0 c 127 1200 1000 30 c 133 1400 1000 0 c 186 1600 1000 0 c ",
            "(Helvetica-German) 300 150 font2 66 1000 1500 90 c ",
            "100 100 400 100 250 400 tri ",
            "500 500 1500 1500 clp initclip ",
            "(text) 800 800 45 1 text ",
            "1000 2000 100 200 0 90 255 0 0 sec ",
        };
        for (const char* f : fragments) plotlib::qqtxtbuf(s, f, static_cast<int>(std::strlen(f)));
    });
    EXPECT_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage gravex.ps > gs.log 2>&1"), 0)
        << read("gs.log");
    EXPECT_EQ(read("gs.log"), "");
}

}  // namespace

}  // namespace ps_writer_test
