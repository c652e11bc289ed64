// TrueType fonts: loading through the search path, the table checks and
// their warnings, the character-to-glyph lookup, glyph outlines as
// polylines (curves, contours starting off the curve, compounds), the
// drawing with and without filling, and the bounds of the reader.
#include "plotlib/text/truetype_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/text/text_fixture.h"
#include "tests/plotlib/text/ttf_builder.h"
#include "tests/support/temp_drive.h"

namespace truetype_fonts_test {

namespace {

using plotlib::LibraryState;
using ttftest::FontBuilder;
using ttftest::Glyph;

const char* const kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNimbusOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// A test font file of a Debian package: the test fails on CI without it.
bool have_file(const char* path) {
    // A readable file counts as present. Otherwise the caller skips the test, and the absence is
    // also recorded as a failure only when the CI variable is exactly "true", so local runs
    // without the font still pass.
    if (std::ifstream(path).good()) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << path << " is missing";
    return false;
}

// Each call overwrites the file in binary mode, so a later load of the same name sees only the
// newest bytes; write errors are not checked.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Square "A" 1000 high: cap height 1000, so font units are h / 1000 page units.
Glyph square(int size) {
    // One contour of four on-curve corners in font units. Used as 'A' with size 1000, its top sets
    // the cap height, so a character of height h maps 1000 font units to h page units.
    Glyph g;
    g.contours = {{{0, 0, true}, {0, size, true}, {size, size, true}, {size, 0, true}}};
    return g;
}

FontBuilder base_font() {
    // The glyph index from add becomes the cmap entry for 'A'; loading needs it, as the "no A"
    // case below shows by clearing the map.
    FontBuilder f;
    f.cmap['A'] = f.add(square(1000));
    return f;
}

class TrueTypeTest : public texttest::TextTest {
protected:
    // Loads a built font from the working directory; the status.
    int load(const FontBuilder& f, const char** table = nullptr) {
        // Every load reuses font.ttf in the working directory, so LoaderStatusesAndWarnings can
        // pass the same spoiled bytes to tffont afterwards; 0 is the status of a successful load.
        write_bytes("font.ttf", f.build());
        return plotlib::qqttfld(st(), "font.ttf", 1, table);
    }
    // The loaded font's state lives in a slot of driverRecords; the tests read a null pointer
    // there as no TrueType font loaded.
    plotlib::TrueTypeState* tt() {
        return static_cast<plotlib::TrueTypeState*>(st().driverRecords[plotlib::kTrueTypeState]);
    }
    // Polyline of one character at height h: points and contour sizes.
    struct Outline {
        std::vector<double> x, y;
        std::vector<int> sizes;
        int status = 0;
    };
    // Two passes: the first call, with null arrays and room 0, only reports the point count n and
    // contour count c; the second fills arrays of exactly that size. A status or zero points ends
    // after the first pass with an empty outline.
    Outline outline(int code, int h) {
        Outline o;
        int n = 0, c = 0;
        plotlib::qqttfcnt(st(), code, nullptr, nullptr, 0, n, nullptr, c, h, 0, o.status);
        if (o.status != 0 || n == 0) return o;
        o.x.resize(static_cast<size_t>(n));
        o.y.resize(static_cast<size_t>(n));
        o.sizes.resize(static_cast<size_t>(c));
        plotlib::qqttfcnt(st(), code, o.x.data(), o.y.data(), n, n, o.sizes.data(), c, h, 0, o.status);
        return o;
    }
};

TEST_F(TrueTypeTest, LiberationSansLoadsAndItsOHasTwoContours) {
    if (!have_file(kLiberation)) GTEST_SKIP();
    coretest::StdoutCapture out;
    plotlib::tffont(kLiberation);
    // A good font loads without printing anything.
    EXPECT_EQ(out.text(), "");
    // Mode 4 is the TrueType mode; the failing loads below leave 0.
    EXPECT_EQ(st().fontMode, 4);
    EXPECT_STREQ(st().fontName, kLiberation);
    ASSERT_NE(tt(), nullptr);
    EXPECT_GT(tt()->capHeight, 0);
    Outline o = outline('O', 36);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.sizes.size(), 2u);
    // Scaled so that A is as high as the character.
    Outline a = outline('A', 36);
    // The highest point of 'A' equals the height 36, since scaling is by cap height.
    double top = 0;
    for (double y : a.y) top = std::max(top, y);
    EXPECT_NEAR(top, 36.0, 1e-3);
    // at is the first point of contour c and last its final one; each contour repeats its start
    // point at its end.
    for (size_t c = 0, at = 0; c < o.sizes.size(); at += static_cast<size_t>(o.sizes[c]), ++c) {
        size_t last = at + static_cast<size_t>(o.sizes[c]) - 1;
        EXPECT_EQ(o.x[at], o.x[last]) << "contour " << c << " is not closed";
        EXPECT_EQ(o.y[at], o.y[last]);
    }
}

TEST_F(TrueTypeTest, DejaVuSansLoads) {
    if (!have_file(kDejaVu)) GTEST_SKIP();
    plotlib::tffont(kDejaVu);
    EXPECT_EQ(st().fontMode, 4);
    EXPECT_EQ(outline('O', 36).sizes.size(), 2u);
    EXPECT_EQ(outline('i', 36).sizes.size(), 2u);
}

TEST_F(TrueTypeTest, FilledOKeepsItsHoleEmpty) {
    if (!have_file(kLiberation)) GTEST_SKIP();
    plotlib::tffont(kLiberation);
    // shdcha makes characters filled; the checks below read horizontal two-point polylines as fill
    // spans.
    plotlib::shdcha();
    plotlib::height(300);
    take_lines();
    plotlib::messag("O", 500, 500);
    std::vector<texttest::Polyline> lines = take_lines();
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const auto& l : lines)
        for (const auto& p : l) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
    // The centre of the bounding box lies in the hole of the O: any span within 2 units of that
    // row must end before cx or start after it. Requiring at least two such spans keeps the test
    // from passing when nothing is drawn.
    double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    int spansThroughMiddle = 0;
    for (const auto& l : lines) {
        if (l.size() != 2 || std::fabs(l[0].y - l[1].y) > 1e-9) continue;
        if (std::fabs(l[0].y - cy) > 2.0) continue;
        ++spansThroughMiddle;
        double lo = std::min(l[0].x, l[1].x), hi = std::max(l[0].x, l[1].x);
        EXPECT_FALSE(lo < cx && cx < hi) << "a span crosses the hole at y " << l[0].y;
    }
    EXPECT_GE(spansThroughMiddle, 2);
}

TEST_F(TrueTypeTest, BlankAdvancesAQuarterHeightAndGap) {
    if (!have_file(kLiberation)) GTEST_SKIP();
    plotlib::tffont(kLiberation);
    plotlib::height(36);
    take_lines();
    st().penX = 100;
    st().penY = 200;
    // Code 32 draws nothing and moves the pen a quarter of the height (36 / 4 = 9) plus the gap
    // 0.18 x 36 = 6.48, together 15.48.
    plotlib::qqdchar(st(), 32);
    EXPECT_DOUBLE_EQ(st().penX, 100 + 9 + 36 * 0.18);
    EXPECT_TRUE(take_lines().empty());
    // A character is as wide as its outline.
    Outline a = outline('A', 36);
    double lo = 1e9, hi = -1e9;
    for (double x : a.x) lo = std::min(lo, x), hi = std::max(hi, x);
    st().penX = 100;
    plotlib::qqdchar(st(), 'A');
    // A drawn character advances by its outline width hi - lo plus the same gap.
    EXPECT_NEAR(st().penX, 100 + (hi - lo) + 36 * 0.18, 1e-9);
    EXPECT_FALSE(take_lines().empty());
}

TEST_F(TrueTypeTest, InternalCodesLookUpTheirLatin1Glyphs) {
    if (!have_file(kLiberation)) GTEST_SKIP();
    plotlib::tffont(kLiberation);
    int status = 0;
    struct Case {
        int code, unicode;
    };
    // Internal codes from 127 up stand for Latin-1 letters: with third argument 0 the code is
    // translated first, with 1 it is taken as Unicode, and both must give the same nonzero glyph.
    // Codes 187 and 264 both reach U+00A9.
    for (Case c : {Case{127, 0xC4}, Case{133, 0xDF}, Case{140, 0xD1}, Case{186, 0xBF}, Case{187, 0xA9},
                   Case{264, 0xA9}}) {
        int viaCode = plotlib::qqttfidx(*tt(), c.code, 0, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(viaCode, 0) << c.code;
        EXPECT_EQ(viaCode, plotlib::qqttfidx(*tt(), c.unicode, 1, status)) << c.code;
    }
    // Code 127 is not folded onto 'A'.
    EXPECT_NE(plotlib::qqttfidx(*tt(), 'A', 0, status), plotlib::qqttfidx(*tt(), 127, 0, status));
}

// Segments of both kinds: a code's glyph by idDelta alone, or from the
// glyphIdArray, whose values other than 0 take the segment's idDelta too,
// both modulo 65536.
TEST_F(TrueTypeTest, CmapSegmentsGiveTheirGlyphs) {
    FontBuilder f = base_font();
    for (int k = 0; k < 5; ++k) f.add(square(500));  // glyphs 2 .. 6
    f.cmap['B'] = 3;
    // Each segment is a start code, its glyphIdArray values and its idDelta. Traced: 'a' 1 + 2 =
    // 3, 'b' stays 0, 'c' (65535 + 2) mod 65536 = 1, 'd' 3 + 2 = 5; 'e' lies past the four values
    // and, like the unmapped 'q', gets 0; 'x' 6 - 2 = 4, 'y' 4 - 2 = 2.
    f.arraySegments = {{'a', {1, 0, 65535, 3}, 2}, {'x', {6, 4}, -2}};
    ASSERT_EQ(load(f), 0);
    struct Case {
        int code, glyph;
    };
    for (Case c : {Case{'A', 1}, Case{'B', 3}, Case{'a', 3}, Case{'b', 0}, Case{'c', 1}, Case{'d', 5},
                   Case{'e', 0}, Case{'x', 4}, Case{'y', 2}, Case{'q', 0}}) {
        int status = -1;
        EXPECT_EQ(plotlib::qqttfidx(*tt(), c.code, 1, status), c.glyph) << static_cast<char>(c.code);
        EXPECT_EQ(status, 0) << static_cast<char>(c.code);
    }
}

TEST_F(TrueTypeTest, OpenTypeWithShortMaxpIsRefused) {
    if (!have_file(kNimbusOtf)) GTEST_SKIP();
    coretest::StdoutCapture out;
    plotlib::tffont(kNimbusOtf);
    // An OpenType file whose maxp table is too short for the loader is refused: Warning 186, mode
    // 0 and no TrueType state.
    EXPECT_NE(out.text().find("Warning 186: Bad size in table maxp"), std::string::npos) << out.text();
    EXPECT_EQ(st().fontMode, 0);
    EXPECT_EQ(tt(), nullptr);
}

TEST_F(TrueTypeTest, FailedLoadAfterAGoodOneFallsBackToTheComplexFont) {
    FontBuilder good = base_font();
    write_bytes("good.ttf", good.build());
    FontBuilder bad = base_font();
    // Platform 1 leaves the cmap without a Microsoft subtable, so this load fails after the good
    // one has succeeded.
    bad.platform = 1;
    write_bytes("bad.ttf", bad.build());
    plotlib::tffont("good.ttf");
    ASSERT_EQ(st().fontMode, 4);
    coretest::StdoutCapture out;
    plotlib::tffont("bad.ttf");
    EXPECT_NE(out.text().find("Warning 183: No Microsoft encoding found in table cmap"), std::string::npos);
    EXPECT_EQ(st().fontMode, 0);
    // The failed load drops the earlier font and switches to the complex stroke font (id 3), which
    // messag still draws with.
    EXPECT_EQ(st().fontId, 3);
    take_lines();
    plotlib::messag("A", 100, 100);
    EXPECT_FALSE(take_lines().empty());
}

TEST_F(TrueTypeTest, MissingFileKeepsTheLoadedFont) {
    write_bytes("good.ttf", base_font().build());
    plotlib::tffont("good.ttf");
    coretest::StdoutCapture out;
    plotlib::tffont("nothing-here.ttf");
    // A file that cannot be opened only warns: the mode, the state and the name of the loaded font
    // stay as they were.
    EXPECT_NE(out.text().find("Warning 36: File error"), std::string::npos) << out.text();
    EXPECT_EQ(st().fontMode, 4);
    EXPECT_NE(tt(), nullptr);
    EXPECT_STREQ(st().fontName, "good.ttf");
}

TEST_F(TrueTypeTest, SearchesTheWindowsAndTheLibraryFontFolders) {
    testsupport::TempDrive drive;
    // TempDrive maps drive paths onto host files. The font is written as MyFont.TTF but asked for
    // as myfont.ttf, and the stored name is the lowercased full path in the fonts folder.
    drive.write_file("C:\\WINDOWS\\Fonts\\MyFont.TTF", "");
    {
        std::vector<uint8_t> bytes = base_font().build();
        write_bytes(drive.host("C:\\WINDOWS\\Fonts\\MyFont.TTF"), bytes);
    }
    plotlib::tffont("myfont.ttf");
    EXPECT_EQ(st().fontMode, 4);
    EXPECT_STREQ(st().fontName, "c:\\windows\\fonts\\myfont.ttf");

    std::filesystem::create_directories("lib/fonts");
    write_bytes("lib/fonts/other.ttf", base_font().build());
    std::string lib = std::filesystem::current_path().string() + "/lib";
    const char* old = std::getenv("GRAVEX");
    std::string saved = old != nullptr ? old : "";
    // GRAVEX names a library folder whose fonts subfolder is searched next; the stored name joins
    // them with a backslash. The old value is put back afterwards so later tests see the same
    // environment.
    setenv("GRAVEX", lib.c_str(), 1);
    plotlib::tffont("other.ttf");
    EXPECT_EQ(std::string(st().fontName), lib + "\\fonts\\other.ttf");
    if (old != nullptr) {
        setenv("GRAVEX", saved.c_str(), 1);
    } else {
        unsetenv("GRAVEX");
    }
}

// Each fault of a font file: the loader's status and the warning tffont gives.
TEST_F(TrueTypeTest, LoaderStatusesAndWarnings) {
    struct Case {
        const char* what;
        void (*spoil)(FontBuilder&);
        int status;
        const char* warning;
    };
    // Each case spoils one part of the base font. The status is what qqttfld returns for it, and
    // the warning is what tffont prints for the same file.
    const Case cases[] = {
        {"maxp of 6 bytes", [](FontBuilder& f) { f.maxpLength = 6; }, 24, "Warning 186: Bad size in table maxp"},
        {"no maxp", [](FontBuilder& f) { f.withMaxp = false; }, 24, "Warning 186: Bad size in table maxp"},
        {"head of 50 bytes", [](FontBuilder& f) { f.headLength = 50; }, 23, "Warning 186: Bad size in table head"},
        {"no glyf", [](FontBuilder& f) { f.withGlyf = false; }, 15, "Warning 185: Missing table glyf"},
        {"no loca", [](FontBuilder& f) { f.withLoca = false; }, 12, "Warning 185: Missing table loca"},
        {"no cmap", [](FontBuilder& f) { f.withCmap = false; }, 11, "Warning 185: Missing table cmap"},
        {"no 3/1 subtable", [](FontBuilder& f) { f.encoding = 0; }, 4,
         "Warning 183: No Microsoft encoding found in table cmap"},
        {"format 6", [](FontBuilder& f) { f.format = 6; }, 5, "Warning 184: Format should be 4 in table cmap"},
        {"loca shorter than the glyph count", [](FontBuilder& f) { f.glyphCountDelta = 50; }, 3,
         "Warning 119: Cannot read table loca"},
        {"cap height 0", [](FontBuilder& f) { f.glyphs[1].yMax = 0; }, 3, "Warning 119: Cannot read table glyf"},
        {"no A", [](FontBuilder& f) { f.cmap.clear(); }, 3, "Warning 119: Cannot read table glyf"},
        {"A past the glyph count", [](FontBuilder& f) { f.glyphCountDelta = -1; }, 8, "Warning 189: Bad glyph index"},
        {"loca past glyf", [](FontBuilder& f) { f.locaOverride = {{2, 4000}}; }, 3,
         "Warning 119: Cannot read table loca"},
    };
    for (const Case& c : cases) {
        FontBuilder f = base_font();
        c.spoil(f);
        const char* table = nullptr;
        EXPECT_EQ(load(f, &table), c.status) << c.what;
        // After any failed load no TrueType state remains.
        EXPECT_EQ(tt(), nullptr) << c.what;
        coretest::StdoutCapture out;
        plotlib::tffont("font.ttf");
        EXPECT_NE(out.text().find(c.warning), std::string::npos) << c.what << ": " << out.text();
        EXPECT_EQ(st().fontMode, 0) << c.what;
    }
}

TEST_F(TrueTypeTest, DamagedFilesNeverReadOutsideTheirData) {
    std::vector<uint8_t> bytes = base_font().build();
    // Every truncation of a good file ends in a status, not a crash.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        write_bytes("cut.ttf", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        EXPECT_NE(plotlib::qqttfld(st(), "cut.ttf", 1), 0) << n;
    }
    // A file that does not exist gives status 1.
    EXPECT_EQ(plotlib::qqttfld(st(), "no-such-file.ttf", 1), 1);
}

TEST_F(TrueTypeTest, CurvesHaveSegmentsByHeight) {
    FontBuilder f = base_font();
    Glyph arch;
    // One quadratic curve from (0,0) over the control point (500,1000) to (1000,0), followed by a
    // straight line back to the start.
    arch.contours = {{{0, 0, true}, {500, 1000, false}, {1000, 0, true}}};
    f.cmap['C'] = f.add(arch);
    ASSERT_EQ(load(f), 0);
    struct Case {
        int h, points;
    };
    // Start, k - 1 points along the curve, the closing point; k = max(5, h / 5).
    for (Case c : {Case{36, 1 + 6 + 1}, Case{20, 1 + 4 + 1}, Case{100, 1 + 19 + 1}}) {
        Outline o = outline('C', c.h);
        ASSERT_EQ(o.sizes.size(), 1u);
        EXPECT_EQ(o.sizes[0], c.points) << c.h;
    }
    // The curve's points lie on the parabola through its control point.
    Outline o = outline('C', 36);
    // On this curve x = 1000t and y = 2000t(1 - t), so index 3 (t = 1/2) is (500, 500) in font
    // units, scaled by 36/1000.
    double s = 36.0 / 1000.0;
    EXPECT_NEAR(o.x[3], 500 * s, 1e-4);  // t = 1/2
    EXPECT_NEAR(o.y[3], 500 * s, 1e-4);
    EXPECT_NEAR(o.x[6], 1000 * s, 1e-4);  // t = 1: the end
    EXPECT_NEAR(o.y[6], 0, 1e-4);
}

TEST_F(TrueTypeTest, ContoursStartingOrEndingOffTheCurve) {
    FontBuilder f = base_font();
    Glyph lastOn, allOff, endsOff;
    lastOn.contours = {{{500, 1000, false}, {1000, 0, true}, {0, 0, true}}};
    allOff.contours = {{{0, 0, false}, {0, 1000, false}, {1000, 1000, false}, {1000, 0, false}}};
    endsOff.contours = {{{0, 0, true}, {1000, 0, true}, {500, 1000, false}}};
    f.cmap['L'] = f.add(lastOn);
    f.cmap['M'] = f.add(allOff);
    f.cmap['E'] = f.add(endsOff);
    ASSERT_EQ(load(f), 0);
    // Height 100 over cap height 1000 gives the scale 0.1.
    double s = 1.0 / 1000.0 * 100;
    struct Case {
        int code;
        double startX, startY;
        int points;
    };
    // L starts off the curve, so its contour begins at its last on-curve point (0,0), then 19
    // curve steps and the closing point. M has no on-curve point; it starts midway between its
    // first and last points (500·s, 0) and has four curves of 19 steps. E has two on-curve points
    // plus a 19-step curve that ends back at the start.
    for (Case c : {Case{'L', 0, 0, 1 + 19 + 1}, Case{'M', 500 * s, 0, 1 + 4 * 19}, Case{'E', 0, 0, 2 + 19}}) {
        Outline o = outline(c.code, 100);
        ASSERT_EQ(o.sizes.size(), 1u) << c.code;
        EXPECT_EQ(o.sizes[0], c.points) << static_cast<char>(c.code);
        EXPECT_NEAR(o.x[0], c.startX, 1e-4) << static_cast<char>(c.code);
        EXPECT_NEAR(o.y[0], c.startY, 1e-4) << static_cast<char>(c.code);
        EXPECT_NEAR(o.x.back(), o.x[0], 1e-4) << static_cast<char>(c.code);
        EXPECT_NEAR(o.y.back(), o.y[0], 1e-4) << static_cast<char>(c.code);
    }
    // E closes along its curve from (1000, 0) over (500, 1000) back to
    // (0, 0), the parabola y = 2x(1000 - x) / 1000, not by a straight line.
    Outline e = outline('E', 100);
    ASSERT_EQ(e.x.size(), 21u);
    // From index 2 on, points lie on the parabola in page units (x and y scaled by 0.1). Index 11
    // lies near the top, above 40, which a straight closing line along y = 0 would not reach.
    for (size_t i = 2; i < e.x.size(); ++i)
        EXPECT_NEAR(e.y[i], 2 * e.x[i] * (100 - e.x[i]) / 100, 1e-3) << i;
    EXPECT_GT(e.y[11], 40.0);
}

TEST_F(TrueTypeTest, CompoundGlyphsPlaceAndScaleTheirComponents) {
    FontBuilder f = base_font();
    int dot = f.add(square(100));
    Glyph both;
    // A component is a glyph index, an offset and an optional scale. The second dot, 100 x 0.5 =
    // 50 wide and moved by (300, 50), spans x 300..350 and y 50..100 at height 1000, where the
    // scale is 1.
    both.components = {{dot, 0, 0}, {dot, 300, 50, 0.5}};
    f.cmap['D'] = f.add(both);
    Glyph nested;
    nested.components = {{f.cmap['D'], 0, 0}};
    f.cmap['N'] = f.add(nested);
    ASSERT_EQ(load(f), 0);
    Outline o = outline('D', 1000);
    ASSERT_EQ(o.sizes.size(), 2u);
    // Four corners plus the repeated start make 5 points.
    ASSERT_EQ(o.sizes[1], 5);
    // Second contour: the square halved and moved by (300, 50).
    std::vector<double> xs(o.x.begin() + 5, o.x.end()), ys(o.y.begin() + 5, o.y.end());
    EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 300, 1e-3);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 350, 1e-3);
    EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), 50, 1e-3);
    EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), 100, 1e-3);
    // A compound whose component is itself a compound gives status 7 instead of an outline.
    EXPECT_EQ(outline('N', 1000).status, 7);
}

// Faults inside single glyphs: the glyph routine's warning, nothing drawn,
// and the pen still moves on.
TEST_F(TrueTypeTest, GlyphFaultsGiveTheirWarnings) {
    FontBuilder f = base_font();
    Glyph cut = square(500);
    cut.raw = FontBuilder::encode(cut);
    // Removing the last 6 bytes leaves too few y coordinates for the glyph's points.
    cut.raw.resize(cut.raw.size() - 6);  // y coordinates cut short
    f.cmap['T'] = f.add(cut);
    Glyph nested;
    nested.components = {{f.add(Glyph{{}, {{1, 0, 0}}, -1, {}}), 0, 0}};
    f.cmap['N'] = f.add(nested);
    Glyph backwards;
    backwards.raw = FontBuilder::encode(square(500));
    // Byte 1 is the low byte of the contour count, so two end points are read: 3, then 0 taken
    // from the instruction length, which goes backwards.
    backwards.raw[1] = 2;  // two contours: endPts 3, then 0 (the instruction length)
    f.cmap['R'] = f.add(backwards);
    f.cmap['G'] = 900;  // past the glyph count
    f.arraySegments = {{'a', {1, 1}}};
    // The extra offset points idRangeOffset of the 'a' segment beyond its glyphIdArray.
    f.rangeOffsetExtra = 400;  // idRangeOffset past its array
    ASSERT_EQ(load(f), 0);
    struct Case {
        int code;
        const char* warning;
    };
    for (Case c : {Case{'T', "Warning 119: Cannot read table glyf"}, Case{'N', "Warning 188: Bad number of contours"},
                   Case{'R', "Warning 188: Bad number of contours"}, Case{'G', "Warning 189: Bad glyph index"}, Case{'a', "Warning 119: Cannot read table cmap"}}) {
        take_lines();
        coretest::StdoutCapture out;
        // The mode is set to 4 and the pen put at 0 before each character, so the advance after a
        // faulty glyph can be seen in penX.
        st().fontMode = 4;
        st().penX = 0;
        plotlib::qqdchar(st(), c.code);
        EXPECT_NE(out.text().find(c.warning), std::string::npos) << static_cast<char>(c.code) << ": " << out.text();
        EXPECT_TRUE(take_lines().empty());
        EXPECT_GT(st().penX, 0.0);
    }
}

}  // namespace

}  // namespace truetype_fonts_test
