// WMF and EMF writer: the placeable header and its rewrite, pens per colour,
// lines, polygons, rectangles and Windows-font texts in the metafile
// records; files made through the public routines read by wmf2svg and
// emf2svg-conv.
#include "plotlib/files/wmf_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/metafile_records.h"

namespace wmf_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::Metafile;

constexpr uint32_t kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kCreateFont = 0x02FB, kSelect = 0x012D,
                   kDelete = 0x01F0, kLineTo = 0x0213, kMoveTo = 0x0214, kPolygon = 0x0324, kTextOut = 0x0521;

TEST(WmfPlaceable, HeaderCarriesTheXorOfItsTenWords) {
    struct Case {
        int width, height, resolution;
        uint16_t unitsPerInch;
    } cases[] = {{2969, 2099, 1, 254}, {16832, 11900, 0, 1440}, {0, 0, 0, 1440}, {32700, 1, 1, 254}};
    for (const Case& c : cases) {
        unsigned char h[22];
        plotlib::qqwmfplh(c.width, c.height, c.resolution, h);
        const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(c.width),
                                    static_cast<uint16_t>(c.height), c.unitsPerInch, 0, 0};
        uint16_t sum = 0;
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(h[2 * k] | h[2 * k + 1] << 8, words[k]) << c.width << " word " << k;
            sum ^= words[k];
        }
        EXPECT_EQ(h[20] | h[21] << 8, sum) << c.width;
    }
    // The example of a default page at 254 units per inch.
    unsigned char h[22];
    plotlib::qqwmfplh(2969, 2099, 1, h);
    EXPECT_EQ(h[20] | h[21] << 8, 0xCDD7 ^ 0x9AC6 ^ 2969 ^ 2099 ^ 254);
}

TEST(WmfPlaceable, TemporaryNameOfTheRewrite) {
    struct Case {
        const char* name;
        const char* temporary;
    } cases[] = {{"gravex.wmf", "gravex.tmp"},
                 {"pic", "pic.tmp"},
                 {"a.b.wmf", "a.b.tmp"},
                 {".wmf", ".wmf.tmp"},  // a dot at the first character does not count
                 // a dot of a directory does not count: the temporary file
                 // stays in the metafile's own directory
                 {"C:\\plots.old\\pic", "C:\\plots.old\\pic.tmp"},
                 {"dir.x/pic", "dir.x/pic.tmp"},
                 {"C:\\plots\\.wmf", "C:\\plots\\.wmf.tmp"}};
    for (const Case& c : cases) EXPECT_EQ(plotlib::qqwmftmp(c.name), c.temporary) << c.name;
}

class WmfPlot : public PlotSession {
protected:
    // Opens a plot on `device`, lets `draw` draw and closes it; the file's bytes.
    std::string plot(const char* device, void (*draw)(), int placeable = 0) {
        StdoutCapture quiet;
        plotlib::metafl(device);
        plotlib::errmod("PROT", "OFF");
        state().wmfPlaceable = placeable;
        plotlib::grvini();
        EXPECT_EQ(state().level, 1);
        if (state().level != 1) return {};
        if (draw != nullptr) draw();
        plotlib::grvfin();
        return read(std::string("gravex.") + (std::string(device) == "WMF" ? "wmf" : "emf"));
    }
    static bool tool(const char* name) {
        if (testsupport::have(name)) return true;
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << name << " is missing";
        return false;
    }
};

// Three colours, a wide line, a filled polygon and a filled rectangle.
void picture() {
    plotlib::color("RED");
    plotlib::line(100, 100, 1000, 100);
    plotlib::line(1000, 100, 1000, 1000);
    plotlib::color("BLUE");
    plotlib::line(100, 1500, 2800, 1500);
    plotlib::setrgb(0.0, 0.5, 0.0);
    plotlib::qqselpat(*plotlib::qqlevel(1, 3, "test"), 16);  // solid
    const int nx[4] = {1500, 2500, 2500, 1500};
    const int ny[4] = {200, 200, 1000, 1000};
    plotlib::areaf(nx, ny, 4);
}

// The picture with a Windows-font text in blue.
void picture_with_text() {
    picture();
    plotlib::winfnt("Arial");
    plotlib::height(80);
    plotlib::color("BLUE");
    plotlib::messag("Hi", 300, 1800);
}

// The colour of a pen record (style, width, 0, colour).
uint32_t pen_colour(const testsupport::MetaRecord& r) { return testsupport::le(r.params, 6, 4); }

TEST_F(WmfPlot, PublicRoadWritesMappingPensLinesAndPolygon) {
    const Metafile m = testsupport::readWmf(plot("WMF", picture));
    ASSERT_TRUE(m.whole);
    EXPECT_FALSE(m.placeable);
    ASSERT_GE(m.records.size(), 3u);
    // The page 2969 x 2099 at 1440/254 units per 0.1 mm: 16832 x 11900,
    // and the window 20 units larger (y before x).
    EXPECT_EQ(m.records[0].type, 0x0103u);
    EXPECT_EQ(m.records[0].word(0), 8);
    EXPECT_EQ(m.records[1].type, 0x020Bu);
    EXPECT_EQ(m.records[2].type, 0x020Cu);
    EXPECT_EQ(m.records[2].word(0), 11920);
    EXPECT_EQ(m.records[2].word(1), 16852);

    // One pen per colour change; each replaced pen deleted, the last kept.
    std::vector<uint32_t> colours;
    std::vector<int> penSlots;
    for (size_t k = 0; k < m.records.size(); ++k) {
        const auto& r = m.records[k];
        if (r.type != kCreatePen) continue;
        colours.push_back(pen_colour(r));
        ASSERT_LT(k + 1, m.records.size());
        EXPECT_EQ(m.records[k + 1].type, kSelect);
    }
    ASSERT_GE(colours.size(), 3u);
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x000000FFu), colours.end());  // red
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x00FF0000u), colours.end());  // blue
    size_t penDeletes = 0;
    for (const auto& r : m.records) penDeletes += r.type == kDelete ? 1 : 0;
    // Deleted: every pen but the last, and the polygon's brush.
    EXPECT_EQ(penDeletes, colours.size() - 1 + 1);

    // The red lines: a move and two draws in device units (x 5.669 per unit).
    EXPECT_GE(m.count(kMoveTo), 2u);
    EXPECT_GE(m.count(kLineTo), 3u);
    bool redLine = false;
    for (const auto& r : m.records)
        if (r.type == kLineTo && r.word(1) == 5669 && r.word(0) == 567) redLine = true;
    EXPECT_TRUE(redLine);
    // The polygon with a green brush of its own.
    ASSERT_EQ(m.count(kPolygon), 1u);
    bool greenBrush = false;
    for (const auto& r : m.records)
        if (r.type == kCreateBrush && testsupport::le(r.params, 2, 4) == 0x00008000u) greenBrush = true;
    EXPECT_TRUE(greenBrush);
}

TEST_F(WmfPlot, WmfPassesWmf2svgWithTheLinesAndThePolygon) {
    ASSERT_FALSE(plot("WMF", picture_with_text).empty());
    if (!tool("wmf2svg")) return;
    ASSERT_EQ(std::system("wmf2svg -o out.svg gravex.wmf >wmf2svg.log 2>&1"), 0) << read("wmf2svg.log");
    const std::string svg = read("out.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<polygon"), std::string::npos) << svg.substr(0, 2000);
    EXPECT_NE(svg.find("stroke:red"), std::string::npos);
    EXPECT_NE(svg.find("stroke:blue"), std::string::npos);
    EXPECT_NE(svg.find("fill:blue\" transform"), std::string::npos);
    EXPECT_NE(svg.find(">H</text>"), std::string::npos);
    EXPECT_NE(svg.find(">i</text>"), std::string::npos);
}

TEST_F(WmfPlot, EmfPassesEmf2svgConvWithTheLinesAndThePolygon) {
    const Metafile m = testsupport::readEmf(plot("EMF", picture_with_text));
    ASSERT_TRUE(m.whole);
    EXPECT_GE(m.count(54), 3u);  // LINETO
    EXPECT_EQ(m.count(3), 1u);   // POLYGON
    if (!tool("emf2svg-conv")) return;
    ASSERT_EQ(std::system("emf2svg-conv -i gravex.emf -o out.svg >emf2svg.log 2>&1"), 0) << read("emf2svg.log");
    const std::string svg = read("out.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("#FF0000"), std::string::npos) << svg.substr(0, 3000);
    EXPECT_NE(svg.find("#0000FF"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#008000\""), std::string::npos);
    EXPECT_NE(svg.find("<![CDATA[H]]></text>"), std::string::npos);
    EXPECT_NE(svg.find("<![CDATA[i]]></text>"), std::string::npos);
}

TEST_F(WmfPlot, PlaceableOptionPutsTheHeaderInFrontAndEmfNeverGetsIt) {
    const std::string wmf = plot("WMF", picture, 1);
    const Metafile m = testsupport::readWmf(wmf);
    ASSERT_TRUE(m.placeable);
    ASSERT_TRUE(m.whole);
    unsigned char h[22];
    plotlib::qqwmfplh(16832, 11900, 0, h);
    EXPECT_EQ(wmf.substr(0, 22), std::string(reinterpret_cast<const char*>(h), 22));
    EXPECT_FALSE(exists("gravex.tmp"));
    if (tool("wmf2svg")) {
        EXPECT_EQ(std::system("wmf2svg -o out.svg gravex.wmf >wmf2svg.log 2>&1"), 0) << read("wmf2svg.log");
        EXPECT_NE(read("out.svg").find("<polygon"), std::string::npos);
    }

    PlotSession::fresh_state();
    const std::string emf = plot("EMF", picture, 1);
    ASSERT_GE(emf.size(), 4u);
    EXPECT_EQ(testsupport::le(emf, 0, 4), 1u);  // EMR_HEADER first
    EXPECT_TRUE(testsupport::readEmf(emf).whole);
}

// The temporary file cannot be made: a message, and the metafile stays
// whole without the header.
TEST_F(WmfPlot, FailedPlaceableRewriteLeavesTheMetafile) {
    std::filesystem::create_directory("gravex.tmp");
    testing::internal::CaptureStderr();
    const std::string wmf = plot("WMF", picture, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Open error for WMF file"), std::string::npos) << err;
    EXPECT_NE(err.find("grvini"), std::string::npos);
    const Metafile m = testsupport::readWmf(wmf);
    EXPECT_FALSE(m.placeable);
    EXPECT_TRUE(m.whole);
}

// Records that cannot reach the disk (here: the file size limit of the
// process) are reported at the close, and nothing of the metafile is left:
// no file of its name, no temporary file.
TEST_F(WmfPlot, WriteErrorAtCloseIsReported) {
    for (const char* device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        PlotSession::fresh_state();
        StdoutCapture quiet;
        plotlib::metafl(device);
        plotlib::filmod("DELETE");
        state().wmfPlaceable = 1;
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        for (int i = 0; i < 100; ++i) plotlib::line(10 * i, 100, 10 * i, 1000);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        testing::internal::CaptureStderr();
        plotlib::grvfin();
        const std::string err = testing::internal::GetCapturedStderr();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_NE(err.find(std::string("Write error for ") + device + " file"), std::string::npos) << err;
        EXPECT_EQ(state().driverRecords[plotlib::kWmfState], nullptr);
        EXPECT_FALSE(exists("gravex.tmp"));
        EXPECT_FALSE(exists(std::string("gravex.") + (std::string(device) == "WMF" ? "wmf" : "emf")));
        EXPECT_TRUE(testsupport::partial_files(".").empty());
    }
}

TEST_F(WmfPlot, WindowsFontTextBecomesFontAndTextRecords) {
    const Metafile m = testsupport::readWmf(plot("WMF", [] {
        plotlib::winfnt("Arial");
        plotlib::height(50);
        plotlib::color("RED");
        plotlib::messag("AB", 300, 400);
    }));
    ASSERT_TRUE(m.whole);
    bool arial = false;
    for (const auto& r : m.records)
        if (r.type == kCreateFont && r.params.substr(18, 6) == std::string("Arial\0", 6)) arial = true;
    EXPECT_TRUE(arial);
    std::string text;
    for (const auto& r : m.records)
        if (r.type == kTextOut) text += r.params.substr(2, static_cast<size_t>(r.word(0)));
    EXPECT_EQ(text, "AB");
    // The text colour follows the pen colour.
    bool red = false;
    for (const auto& r : m.records)
        if (r.type == 0x0209 && testsupport::le(r.params, 0, 4) == 0x000000FFu) red = true;
    EXPECT_TRUE(red);
}

TEST_F(WmfPlot, UncreatableFileGivesWarning36AndLevel0) {
    StdoutCapture out;
    plotlib::metafl("EMF");
    plotlib::setfil("nodir/sub/pic.emf");
    plotlib::grvini();
    EXPECT_EQ(state().level, 0);
    EXPECT_NE(out.text().find("Warning 36"), std::string::npos) << out.text();
    EXPECT_EQ(state().driverRecords[plotlib::kWmfState], nullptr);
}

// The polygon keeps no more points than it asked room for.
TEST_F(WmfPlot, PolygonPointsBeyondTheRoomAreDropped) {
    const Metafile m = testsupport::readWmf(plot("WMF", [] {
        plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
        plotlib::qqwmfpol(s, 2, 0, 1);
        for (int i = 0; i < 5; ++i) plotlib::qqwmfpol(s, 100 * i, 50, 2);
        plotlib::qqwmfpol(s, 0, 0, 9);
        plotlib::qqwmfpol(s, 7, 7, 2);  // no polygon begun: ignored
        plotlib::qqwmfpol(s, 0, 0, 9);
    }));
    ASSERT_TRUE(m.whole);
    ASSERT_EQ(m.count(kPolygon), 1u);
    for (const auto& r : m.records)
        if (r.type == kPolygon) {
            EXPECT_EQ(r.word(0), 2);
            EXPECT_EQ(r.word(3), 100);
        }
}

TEST_F(WmfPlot, FilledRectangleHasNoOutline) {
    const Metafile m = testsupport::readEmf(plot("EMF", [] {
        plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
        plotlib::qqwmfrct(s, 10, 20, 100, 50, 0, 0, 0);
    }));
    ASSERT_TRUE(m.whole);
    ASSERT_EQ(m.count(43), 1u);
    for (size_t k = 0; k < m.records.size(); ++k) {
        const auto& r = m.records[k];
        if (r.type != 43) continue;
        EXPECT_EQ(r.dword(0), 10);
        EXPECT_EQ(r.dword(1), 20);
        EXPECT_EQ(r.dword(2), 111);
        EXPECT_EQ(r.dword(3), 71);
        // the null pen selected before it
        bool nullPen = false;
        for (size_t j = 0; j < k; ++j)
            if (m.records[j].type == 37 && testsupport::le(m.records[j].params, 0, 4) == 0x80000008u) nullPen = true;
        EXPECT_TRUE(nullPen);
    }
    // the white brush of the start, then a black brush made for the
    // rectangle and deleted after it
    ASSERT_EQ(m.count(39), 2u);
    std::vector<uint32_t> brushes;
    for (const auto& r : m.records)
        if (r.type == 39) brushes.push_back(testsupport::le(r.params, 8, 4));
    EXPECT_EQ(brushes, (std::vector<uint32_t>{0x00FFFFFFu, 0u}));
    EXPECT_GE(m.count(40), 1u);
}

}  // namespace

}  // namespace wmf_writer_test
