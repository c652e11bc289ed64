/*
 * Tests reading BDF bitmap fonts, drawing their glyphs as pixels, choosing a BDF file by family
 * and size, the warnings for refused hardware fonts, and the pixel height of Windows fonts.
 * BdfPageTest writes kSmallFont into a fresh temporary directory, and qqbdfrd parses a file into a
 * BdfFont that qqbdftxt then draws onto the page. HardwareFontTest points GRAVEX at the fixture
 * directory and restores it afterwards. There qqbdfsel loads a font into a slot of the driver
 * state and fills a table of character widths. Each teardown frees the loaded fonts through
 * qqbdffre before the base fixture's teardown runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/text/hardware_fonts.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/raster/page_fixture.h"
#include "tests/plotlib/text/text_fixture.h"

namespace hardware_fonts_test {

namespace {

namespace fs = std::filesystem;

// Two glyphs announced; one glyph before CHARS and one past its count.
const char* const kSmallFont =
    "STARTFONT 2.1\n"
    "COMMENT CHARS 99\n"
    "FONT -test-\n"
    "SIZE 12 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 -2\n"
    "STARTCHAR early\nENCODING 66\nDWIDTH 3 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
    "CHARS 2\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 7 0\nBBX 8 2 0 0\nBITMAP\nC0\nc0\nENDCHAR\n"
    "STARTCHAR B\nENCODING 66\nDWIDTH 9 0\nBBX 2 1 1 0\r\nBITMAP\nFF\nENDCHAR\n"
    "STARTCHAR extra\nENCODING 67\nDWIDTH 5 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
    "ENDFONT\n";

// The parent directories are created first so nested paths such as fonts/complx12.bdf can be
// written; binary mode keeps the "\r\n" of the small font byte for byte.
void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class BdfPageTest : public rastertest::PageTest {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array rather
        // than a string literal.
        char name[] = "/tmp/plotlib-bdf-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        write_file(dir_ / "small.bdf", kSmallFont);
    }
    void TearDown() override {
        plotlib::qqbdffre(ds());
        PageTest::TearDown();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// CHARS 2 sets glyphCount even though a COMMENT line mentions CHARS 99; the glyph before CHARS and
// the third one after it are both dropped, so only A and B remain.
TEST_F(BdfPageTest, ReaderKeepsOnlyTheGlyphsThatCharsAnnounced) {
    plotlib::BdfFont font;
    ASSERT_EQ(plotlib::qqbdfrd(font, (dir_ / "small.bdf").c_str()), 0);
    EXPECT_EQ(font.glyphCount, 2);
    EXPECT_EQ(font.pointSize, 12);
    EXPECT_EQ(font.box[3], -2);
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs[0].encoding, 65);
    // The bitmap is kept as its raw hex lines, newlines and letter case included.
    EXPECT_EQ(font.glyphs[0].bitmap, "C0\nc0\n");
    EXPECT_EQ(font.glyphs[1].advanceX, 9);
    EXPECT_EQ(font.glyphs[1].xOffset, 1);  // the carriage return ends the line
    plotlib::BdfFont none;
    // qqbdfrd returns 0 on success and 1 when the file cannot be opened.
    EXPECT_EQ(plotlib::qqbdfrd(none, (dir_ / "missing.bdf").c_str()), 1);
}

TEST_F(BdfPageTest, GlyphRowsBecomePixels) {
    open(40, 30, 1);
    ds().currentRed = 255;  // the alpha byte stays as it is
    plotlib::BdfFont font;
    ASSERT_EQ(plotlib::qqbdfrd(font, (dir_ / "small.bdf").c_str()), 0);
    // "C0" on the upper of two rows (x offset 0): the first two pixels of
    // the row one above the baseline; "c0" (lower case) draws nothing.
    plotlib::qqbdftxt(state(), font, 'A', 10, 20, 0, 603);
    // drawnPixels lists every pixel set so far, so later checks count what was added to these two.
    auto px = drawnPixels();
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0], std::make_pair(10, 19));
    EXPECT_EQ(px[1], std::make_pair(11, 19));
    // A code the font lacks, in a font of fewer than 33 glyphs: nothing.
    plotlib::qqbdftxt(state(), font, 'Z', 20, 20, 0, 603);
    EXPECT_EQ(drawnPixels().size(), 2u);
    // At 90 degrees the row runs upwards.
    plotlib::qqbdftxt(state(), font, 'B', 30, 20, 90, 603);
    auto after = drawnPixels();
    EXPECT_EQ(after.size(), 2u + 8u);
}

TEST_F(BdfPageTest, WildBoxesStayInsideThePage) {
    open(20, 20, 0);
    // BBX fields at the int limits must draw nothing, either straight or at 37 degrees, and must
    // stay inside the 20 by 20 page.
    write_file(dir_ / "wild.bdf",
               "CHARS 1\nENCODING 65\nBBX 2147483647 2147483647 2147483647 -2147483647\nBITMAP\n"
               "FFFFFFFF\nFF\nENDCHAR\n");
    plotlib::BdfFont font;
    ASSERT_EQ(plotlib::qqbdfrd(font, (dir_ / "wild.bdf").c_str()), 0);
    plotlib::qqbdftxt(state(), font, 'A', 5, 5, 0, 603);
    plotlib::qqbdftxt(state(), font, 'A', 5, 5, 37, 603);
    EXPECT_TRUE(drawnPixels().empty());
}

class HardwareFontTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // hadGravex_ tells an unset variable apart from an empty one, so TearDown can unset it
        // rather than set it to "".
        const char* old = std::getenv("GRAVEX");
        oldGravex_ = old != nullptr ? old : "";
        hadGravex_ = old != nullptr;
        setenv("GRAVEX", dir_.c_str(), 1);
    }
    void TearDown() override {
        // driverStateOf can return null, so fonts are freed only when a driver state exists.
        if (plotlib::DriverState* d = plotlib::driverStateOf(st())) plotlib::qqbdffre(*d);
        if (hadGravex_) {
            setenv("GRAVEX", oldGravex_.c_str(), 1);
        } else {
            unsetenv("GRAVEX");
        }
        TextTest::TearDown();
    }
    std::string oldGravex_;
    bool hadGravex_ = false;
};

TEST_F(HardwareFontTest, BdfFileBySizeClass) {
    for (const char* name : {"complx12", "complx18", "simplx10", "helve14"})
        write_file(dir_ / "fonts" / (std::string(name) + ".bdf"), kSmallFont);
    // Only complx12, complx18, simplx10 and helve14 exist. Family 1 at size 11 or 12 loads
    // complx12 into slot 1, and at 17 it loads complx18 into slot 3. Family 2 at 9 or 10 loads
    // simplx10 into slot 5, and family 3 at 13 or 16 loads helve14 into slot 10. Sizes whose file
    // is missing give status 1 and leave the slot at -1.
    struct Case {
        int family, size, status, slot;
    } cases[] = {
        {1, 12, 0, 1}, {1, 11, 0, 1}, {1, 17, 0, 3}, {2, 9, 0, 5}, {2, 10, 0, 5},
        {3, 13, 0, 10}, {3, 16, 0, 10}, {1, 10, 1, -1}, {2, 8, 1, -1}, {3, 18, 1, -1},
    };
    for (const Case& c : cases) {
        // Resetting the slot before each call lets a failed selection show -1 instead of the
        // previous case's slot.
        st().bdfSlot = -1;
        int16_t widths[240] = {};
        int status = -1;
        plotlib::qqbdfsel(st(), c.family, c.size, widths, 0, status);
        EXPECT_EQ(status, c.status) << c.family << " " << c.size;
        EXPECT_EQ(st().bdfSlot, c.slot) << c.family << " " << c.size;
        if (c.status == 0) {
            // The width table is indexed by code minus 32 and holds ten times the DWIDTH of each
            // glyph: 7 becomes 70 and 9 becomes 90. C has no entry because the reader dropped it.
            EXPECT_EQ(widths['A' - 32], 70);
            EXPECT_EQ(widths['B' - 32], 90);
            EXPECT_EQ(widths['C' - 32], 0);
        }
    }
}

TEST_F(HardwareFontTest, RefusalsAndTheirWarnings) {
    coretest::StdoutCapture out;
    struct Case {
        void (*call)();
        const char* text;
    } cases[] = {
        {[] { plotlib::BMPFNT("COMP"); }, "Bitmat fonts can only be used for raster output"},
        {[] { plotlib::winfnt("Arial"); }, "Window fonts cannot be used"},
        {[] { plotlib::X11FNT("fixed"); }, "X11 fonts cannot be used"},
    };
    for (const Case& c : cases) {
        // Each refusal must add exactly one warning and leave fontMode at 0.
        int before = st().warningCount;
        c.call();
        EXPECT_EQ(st().warningCount - before, 1) << c.text;
        EXPECT_NE(out.text().find(c.text), std::string::npos) << c.text;
        EXPECT_EQ(st().fontMode, 0);
    }
}

TEST_F(HardwareFontTest, BitmapFontOnTheRasterPage) {
    // The running plot is ended so that metafl can choose VIRT before grvini starts a new one.
    plotlib::grvfin();
    write_file(dir_ / "fonts" / "complx12.bdf", kSmallFont);
    plotlib::metafl("VIRT");
    plotlib::grvini();
    // The height whose pixel size is `px` on this device.
    auto height_for = [&](int px) {
        double ds = st().deviceScale;
        for (int h = 1; h <= 10000; ++h) {
            int s = static_cast<int>(ds >= 0.3 ? h * ds : h * ds * 1.2);
            if (s == px) return h;
        }
        return -1;
    };
    std::string text;
    {
        coretest::StdoutCapture out;
        // A family that is no keyword: warning 2; a missing file: warning 159.
        plotlib::BMPFNT("TIMES");
        plotlib::height(height_for(10));
        plotlib::BMPFNT("COMP");
        // Output is flushed so the capture sees both warnings before it is read.
        std::fflush(nullptr);
        text = out.text();
    }
    EXPECT_EQ(st().fontMode, 0);
    EXPECT_NE(text.find("Warning 2: Incorrect parameter in BMPFNT"), std::string::npos) << text;
    EXPECT_NE(text.find("Warning 159: Open error for bitmap font in BMPFNT"), std::string::npos) << text;
    plotlib::height(height_for(12));
    plotlib::BMPFNT("COMP");
    ASSERT_EQ(st().fontMode, 3);
    EXPECT_STREQ(st().fontName, "COMP");
    // "AB" advances by the BDF widths plus the bitmap gap.
    double h = st().charHeight;
    // The gap is truncated to an integer, 0.15 h or 0.18 h below scale 0.3. The pen moves by both
    // BDF widths in device units plus one gap per character.
    double gap = static_cast<int>(h * (st().deviceScale >= 0.3 ? 0.15 : 0.18));
    plotlib::messag("AB", 100, 100);
    EXPECT_NEAR(st().penX - st().startX, (7 + 9) / st().deviceScale + 2 * gap, 1e-6);
    // Other alphabets fall back to the complex stroke font.
    EXPECT_EQ(st().fontId, 3);
    plotlib::grvfin();
}

TEST_F(HardwareFontTest, WindowsFontPixelHeight) {
    struct Case {
        int height;
        double scale;
        int pixels;
    } cases[] = {{36, 1.0, 56}, {20, 1.0, 40}, {30, 1.0, 47}, {29, 1.0, 58}, {36, 0.2, 14}, {36, 0.25, 14}};
    for (const Case& c : cases) {
        st().charHeight = c.height;
        st().deviceScale = c.scale;
        EXPECT_EQ(plotlib::qqwfntpx(st()), c.pixels) << c.height << " " << c.scale;
    }
}

// winini is accepted only between plots, here after grvfin, where it sets windowMode to 1.
TEST_F(HardwareFontTest, WininiOnlyBeforeThePlot) {
    plotlib::grvfin();
    plotlib::winini();
    EXPECT_EQ(st().windowMode, 1);
}

// The real fonts: the X11 75-dpi fonts that the build converts with
// scripts/make-bdf-fonts.sh into its data directory's fonts folder, one per
// size class of every family.
TEST_F(HardwareFontTest, ConvertedX11FontsFillEverySizeClass) {
    // The data directory comes from the KAVRO_GRAVEX_DIR macro; the test stops with an install
    // hint when the converted fonts are absent.
    const fs::path data = KAVRO_GRAVEX_DIR;
    ASSERT_TRUE(fs::is_regular_file(data / "fonts" / "helve18.bdf"))
        << "the build converts the fonts when xfonts-75dpi and pcf2bdf are installed (scripts/install-deps.sh)";
    setenv("GRAVEX", data.c_str(), 1);
    struct Case {
        int family, size;
    } cases[] = {{1, 10}, {1, 12}, {1, 14}, {1, 18}, {2, 8}, {2, 10}, {2, 12}, {2, 14},
                 {3, 10}, {3, 12}, {3, 14}, {3, 18}};
    for (const Case& c : cases) {
        int16_t widths[240] = {};
        int status = -1;
        plotlib::qqbdfsel(st(), c.family, c.size, widths, 0, status);
        ASSERT_EQ(status, 0) << c.family << " " << c.size;
        // bdfSlot indexes the driver state's bdfFonts, whose entries must be cast to BdfFont.
        auto* font = static_cast<plotlib::BdfFont*>(plotlib::driverStateOf(st())->bdfFonts[st().bdfSlot]);
        EXPECT_GT(font->glyphs.size(), 190u);
        // The simple family is a typewriter face: all advances alike.
        if (c.family == 2) {
            EXPECT_EQ(widths['W' - 32], widths['i' - 32]);
        } else {
            EXPECT_GT(widths['W' - 32], widths['i' - 32]);
        }
        // Code 130 must have a width, so characters above ASCII reach a glyph.
        EXPECT_GT(widths[130 - 32], 0);  // a-umlaut through the character map
    }
}

}  // namespace

// The PNG device draws on the raster page, where Windows fonts are not
// offered: winfnt refuses with warning 153 and the stroke font stays.
class WindowsFontOnFiles : public coretest::PlotSession {};

TEST_F(WindowsFontOnFiles, PngDeviceRefusesWindowsFonts) {
    plotlib::metafl("PNG");
    plotlib::setfil("fonts.png");
    plotlib::grvini();
    // Level 1 confirms that grvini opened the PNG plot before winfnt is tried.
    ASSERT_EQ(state().level, 1);
    std::string printed;
    {
        coretest::StdoutCapture out;
        plotlib::winfnt("Arial");
        printed = out.text();
    }
    EXPECT_NE(printed.find("Warning 153: Window fonts cannot be used in winfnt"), std::string::npos) << printed;
    EXPECT_EQ(state().fontMode, 0);
    plotlib::grvfin();
}

}  // namespace hardware_fonts_test
