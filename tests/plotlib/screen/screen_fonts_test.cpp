// Windows fonts on the screen: the face a name chooses, making the font and
// its width table, measuring, placing rotated characters, and a font that
// cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/screen/screen_fonts.h"
#include "tests/plotlib/screen/screen_canvas.h"

namespace screen_fonts_test {

namespace {

using screentest::ScreenCanvas;
namespace wl = winlayer;

// One case for qqwface: a font name, and the face, weight and italic flag that the name should
// produce.
struct FaceCase {
    const char* name;
    const char* face;
    int weight;
    bool italic;
};
class FontFaces : public ::testing::TestWithParam<FaceCase> {};
TEST_P(FontFaces, NameChoosesFaceWeightAndStyle) {
    const FaceCase c = GetParam();
    // The buffer has room for kFontFaceMax characters plus the terminating null.
    char face[plotlib::kFontFaceMax + 1];
    // The weight starts at -1, and cases without a weight word expect 0, so qqwface must write the
    // weight even when the name gives none.
    int weight = -1;
    bool italic = false;
    plotlib::qqwface(c.name, face, weight, italic);
    EXPECT_STREQ(face, c.face);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(italic, c.italic);
}
// The cases show how names are handled: "Courier New" becomes "Courier"; "Times New Roman Italic"
// becomes "Times" with italic set; "Arial Unicode MS" stays whole; "Arial Unicode Courier" still
// gives "Courier"; "Bold Italic" at the end of a long family name is removed, giving weight 700
// and italic.
INSTANTIATE_TEST_SUITE_P(
    Names, FontFaces,
    ::testing::Values(FaceCase{"Courier New", "Courier", 0, false},
                      FaceCase{"Arial Unicode MS", "Arial Unicode MS", 0, false},
                      FaceCase{"Arial Bold", "Arial", 700, false}, FaceCase{"Times New Roman Italic", "Times", 0, true},
                      FaceCase{"Arial Unicode Courier", "Courier", 0, false}, FaceCase{"", "", 0, false},
                      FaceCase{"Some Very Long Font Family Name Bold Italic", "Some Very Long Font Family Name", 700,
                               true}));

// Every test opens a fresh canvas, and TearDown removes the font directory override so it cannot
// carry into later tests.
class ScreenFonts : public ScreenCanvas {
protected:
    void SetUp() override { open(nullptr); }
    void TearDown() override {
        unsetenv("KAVRO_FONT_DIR");
        ScreenCanvas::TearDown();
    }
};

TEST_F(ScreenFonts, FontFillsTheWidthTableOfCodes32To264) {
    // One extra entry past kFontWidthCount is filled with -7 as a marker that qqwfont must leave
    // unchanged.
    std::vector<int> widths(plotlib::kFontWidthCount + 1, -7);
    int error = -1;
    plotlib::qqwfont(*state_, "Arial", 0, 20, 0, widths.data(), 0, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(t_->fontSelected);
    EXPECT_EQ(t_->fontHeight, 20);
    EXPECT_EQ(widths[plotlib::kFontWidthCount], -7);  // 233 entries, no more
    EXPECT_GT(widths['M' - 32], widths['i' - 32]);
    EXPECT_GT(widths['i' - 32], 0);
    // Widths are stored in tenths of a pixel, as shown below where the entry for 'A' equals 10
    // times its pixel extent, so every width is a multiple of 10.
    EXPECT_EQ(widths['M' - 32] % 10, 0);
    // qqwtxtw must give the stored table width for an ASCII code, for a code above 127, and for
    // the last code, 264, which is index 232.
    for (int code : {int('M'), 130, 264}) {
        int w = -1;
        plotlib::qqwtxtw(*state_, code, 0, w);
        EXPECT_EQ(w, widths[code - 32]) << code;
    }
    // Each entry is the extent of the mapped code.
    wl::SIZE size{};
    const char a = 'A';
    ASSERT_TRUE(wl::GetTextExtentPoint32A(dc_, &a, 1, &size));
    EXPECT_EQ(widths['A' - 32], 10 * size.cx);
    // A positive leading is needed by the test of rotated characters.
    EXPECT_GT(t_->fontLeading, 0);
}

// Kept codes of 256 and above are measured as 16-bit characters.
TEST_F(ScreenFonts, WideCodesAreMeasuredAsSixteenBitCharacters) {
    int error = -1;
    // No width table is asked for here, and the flag 1, also passed to qqwtxtw and qqwchar,
    // selects the 16-bit handling.
    plotlib::qqwfont(*state_, "Times", 0, 24, 0, nullptr, 1, error);
    ASSERT_EQ(error, 0);
    // U+03A9 is above 255, so its extent is taken with the wide extent call.
    const uint16_t omega = 0x03A9;
    wl::SIZE size{};
    ASSERT_TRUE(wl::GetTextExtentPoint32W(dc_, &omega, 1, &size));
    int w = -1;
    plotlib::qqwtxtw(*state_, omega, 1, w);
    EXPECT_EQ(w, 10 * size.cx);
    // Drawn as the same character.
    plotlib::qqwclr(*state_, 200);
    plotlib::qqwchar(*state_, omega, 10, 10, 1);
    EXPECT_GT(litCount(), 0);
}

// With angle 90 the character is placed fontLeading pixels left of the
// reference point at the same y; with 0 that far above it.
TEST_F(ScreenFonts, RotatedCharacterIsPlacedByTheLeading) {
    for (int angle : {0, 90}) {
        int error = -1;
        plotlib::qqwfont(*state_, "Arial", 0, 22, angle, nullptr, 0, error);
        ASSERT_EQ(error, 0);
        const int lead = t_->fontLeading;
        ASSERT_GT(lead, 0);
        // The buffer is erased before each drawing so the two snapshots differ only by what was
        // drawn.
        plotlib::qqwerase(*state_);
        plotlib::qqwclr(*state_, 250);
        plotlib::qqwchar(*state_, 'W', 30, 30, 0);
        // The library's drawing is saved, then 'W' is drawn directly at the shifted point; the two
        // buffers must match byte for byte. With angle 0 the direct drawing is at (30, 30 - lead),
        // and with angle 90 at (30 - lead, 30).
        const std::vector<uint8_t> mine(bits(), bits() + t_->bitsSize);
        plotlib::qqwerase(*state_);
        const char w = 'W';
        if (angle == 0)
            wl::TextOutA(dc_, 30, 30 - lead, &w, 1);
        else
            wl::TextOutA(dc_, 30 - lead, 30, &w, 1);
        const std::vector<uint8_t> direct(bits(), bits() + t_->bitsSize);
        EXPECT_GT(litCount(), 0);
        EXPECT_EQ(mine, direct) << "angle " << angle;
    }
}

TEST_F(ScreenFonts, MissingFontGivesErrorAndKeepsThePrevious) {
    int error = -1;
    plotlib::qqwfont(*state_, "Courier", 0, 18, 0, nullptr, 0, error);
    ASSERT_EQ(error, 0);
    const wl::HFONT before = t_->font;
    // Pointing the font directory at a path that does not exist makes the next load fail.
    setenv("KAVRO_FONT_DIR", "/nonexistent-font-dir", 1);
    // The -3 markers must survive, so a failed load writes nothing to the width table.
    std::vector<int> widths(plotlib::kFontWidthCount, -3);
    plotlib::qqwfont(*state_, "Arial", 0, 30, 0, widths.data(), 0, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(t_->font, before);
    EXPECT_EQ(t_->fontHeight, 18);
    EXPECT_EQ(widths[0], -3);
}

// Font names of any bytes and length make a font or fail cleanly.
TEST_F(ScreenFonts, OddNamesAreHandled) {
    // The cases are a name far longer than kFontFaceMax, a name of non-ASCII bytes ending in
    // "Bold", and a name that is only a style word, all at angle 45.
    std::string names[] = {std::string(300, 'x'), std::string("\xff\xfe\x01Bold", 6), "Italic"};
    for (const std::string& n : names) {
        int error = -1;
        plotlib::qqwfont(*state_, n.c_str(), 0, 12, 45, nullptr, 0, error);
        EXPECT_EQ(error, 0) << n;
    }
    int error = -1;
    // A null name also gives no error.
    plotlib::qqwfont(*state_, nullptr, 0, 12, 0, nullptr, 0, error);
    EXPECT_EQ(error, 0);
    plotlib::qqwfont(*state_, "Arial", 1, 12, 0, nullptr, 0, error);  // only op 0 acts
    EXPECT_EQ(error, 0);
}

}  // namespace

}  // namespace screen_fonts_test
