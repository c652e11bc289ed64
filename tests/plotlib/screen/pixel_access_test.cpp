// Direct pixel access to a screen back buffer: pixels and rows written and
// read, stored palette values, the window saved and loaded as a BitmapFile,
// and the software writers with direct access off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/screen/depth_buffer.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/transparency.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/plotlib/screen/screen_canvas.h"

namespace pixel_access_test {

namespace {

using screentest::ScreenCanvas;
namespace wl = winlayer;

// Fixture over ScreenCanvas that adds begin/end of direct access, save and load through qqwbmpio,
// and scratch files that are deleted in TearDown; closeCanvas lets one test open several canvases
// in turn.
class PixelAccess : public ScreenCanvas {
protected:
    // Scratch files go first, then the canvas; closeCanvas returns at once when a looping test has
    // already closed its last canvas.
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        closeCanvas();
    }
    // Ends the canvas so that a loop can open the next one.
    void closeCanvas() {
        if (state_ == nullptr) return;
        // A non-null pixelCopy marks an access still open (the window test checks that end leaves
        // it null), so it is ended before the base teardown runs.
        if (t_ != nullptr && t_->pixelCopy != nullptr) end();
        ScreenCanvas::TearDown();
        // Clearing every cached pointer makes the next open() start from nothing and makes a
        // second closeCanvas return at the state_ check.
        state_ = nullptr;
        ds_ = nullptr;
        t_ = nullptr;
        dc_ = nullptr;
        bitmap_ = nullptr;
        initialBitmap_ = initialPen_ = nullptr;
        initialPalette_ = nullptr;
    }
    // Mode 0 of qqwimage starts direct access; error 0 is success, and 1 is what the missing back
    // buffer case gives.
    void begin() {
        int error = -1;
        plotlib::qqwimage(*state_, 0, error);
        ASSERT_EQ(error, 0);
    }
    // Mode 1 ends the access; EXPECT rather than ASSERT lets the test go on to its checks of the
    // back buffer.
    void end() {
        int error = -1;
        plotlib::qqwimage(*state_, 1, error);
        EXPECT_EQ(error, 0);
    }
    // Reads bitsSize bytes of the current bitmap, so the before and after snapshots can be
    // compared byte for byte.
    std::vector<uint8_t> backBuffer() const {
        std::vector<uint8_t> bits(static_cast<size_t>(t_->bitsSize));
        wl::GetBitmapBits(bitmap_, static_cast<long>(bits.size()), bits.data());
        return bits;
    }
    // Path in the temp directory made unique per process by the pid; recording it in files_ lets
    // TearDown delete it, and the same name twice gives the same path.
    std::string scratch(const char* name) {
        std::string path = (std::filesystem::temp_directory_path() /
                            (std::string("scr4-") + std::to_string(::getpid()) + "-" + name))
                               .string();
        files_.push_back(path);
        return path;
    }
    // Mode 0 writes the window to an open FILE; the returned code is qqwbmpio's error value.
    int save(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        int error = -1;
        plotlib::qqwbmpio(*state_, f, nullptr, 0, error);
        std::fclose(f);
        return error;
    }
    // Mode 1 loads by path with no FILE; the load test shows the codes: 1 missing file, 2 no
    // direct access, 3 a malformed file, 4 an unsupported depth.
    int load(const std::string& path) {
        int error = -1;
        plotlib::qqwbmpio(*state_, nullptr, path.c_str(), 1, error);
        return error;
    }
    static void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A BitmapFile header followed by rows.
    static std::string bitmapFile(const int values[9], int kind, const std::vector<uint8_t>& rows) {
        // qqbmphdw writes to a FILE, so a temporary file collects the header and rows and is
        // rewound and read back into a string that can be cut or written anywhere.
        std::FILE* f = std::tmpfile();
        plotlib::qqbmphdw(f, values, kind);
        std::fwrite(rows.data(), 1, rows.size(), f);
        std::rewind(f);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }

    // Every path handed out by scratch, removed in TearDown.
    std::vector<std::string> files_;
};

// ---- stored palette values ----

struct StoredCase {
    // Screen spec passed to open; nullptr elsewhere selects the true-colour canvas.
    const char* screen;
    // Second argument to open, choosing the colour table.
    int tableKind;
    int index;
    int stored;    // back-buffer value of the index
    int readBack;  // index read from that value
};

// Distinct indices can share a stored value: on 640x480x8 with kind 1, indices 1 and 2 both store
// 11 and both read back as 1, so readBack is not always the index written.
TEST_F(PixelAccess, IndexWrittenOnPaletteDisplaysIsStoredAndReadBackAsItsPaletteSlot) {
    const StoredCase cases[] = {
        {"640x480x8", 1, 0, 10, 0},      {"640x480x8", 1, 1, 11, 1},    {"640x480x8", 1, 2, 11, 1},
        {"640x480x8", 1, 255, 138, 255}, {"640x480x4", 1, 0, 0, 0},     {"640x480x4", 1, 128, 8, 137},
        {"640x480x4", 1, 255, 15, 255},  {"640x480x8", 0, 5, 15, 5},    {"640x480x8", 0, 9, 11, 1},
        {"640x480x8", 7, 250, 20, 10},   {"640x480x4", 7, 3, 3, 3},     {"640x480x4", 7, 19, 3, 3},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " kind " + std::to_string(c.tableKind) + " index " +
                     std::to_string(c.index));
        open(c.screen, c.tableKind);
        begin();
        plotlib::qqwwpix(*state_, 3, 4, c.index);
        // These palette screens hold one byte per pixel, so pixel (3, 4) is byte 4 * rowBytes + 3
        // of the copy.
        EXPECT_EQ(t_->pixelCopy[4 * t_->bitmapInfo.rowBytes + 3], c.stored);
        int colour = -1;
        plotlib::qqwrpix(*state_, 3, 4, colour, 0);
        EXPECT_EQ(colour, c.readBack);
        // Mode 1 returns an explicit colour, 0x01 in the top byte, then blue, green, red from high
        // to low, built here from the table entry of the read-back index.
        plotlib::qqwrpix(*state_, 3, 4, colour, 1);
        const auto e = screentest::entryRgb(c.readBack);
        EXPECT_EQ(colour, 0x01000000 | (e[2] << 16) | (e[1] << 8) | e[0]);
        end();
        closeCanvas();
    }
}

// open(nullptr) gives the 32-bit canvas, where an explicit colour is stored as is.
TEST_F(PixelAccess, RedPixelReadsAsExplicitColourOnTrueColour) {
    open(nullptr);
    begin();
    // 0x010000FF is explicit red: low byte 255, green and blue 0.
    plotlib::qqwwpix(*state_, 5, 6, 0x010000FF);
    int colour = 0;
    plotlib::qqwrpix(*state_, 5, 6, colour, 1);
    EXPECT_EQ(colour, 0x010000FF);
    // Mode 0 answers with an index, the one qqwnear picks for red.
    plotlib::qqwrpix(*state_, 5, 6, colour, 0);
    EXPECT_EQ(colour, plotlib::qqwnear(*ds_, 255, 0, 0));
    end();
    // The pixel is in the back buffer after the access ends.
    EXPECT_EQ(rgb(5, 6), (std::array<uint8_t, 3>{255, 0, 0}));
}

// Each row gets two RGB pixels at x 20: the first red = y, the second red = y, green 1, blue 2.
TEST_F(PixelAccess, RowsReadUpwardsWithNegativeHeightAndDownwardsWithPositive) {
    open(nullptr);
    begin();
    for (int y = 5; y <= 13; ++y) {
        const uint8_t row[6] = {static_cast<uint8_t>(y), 0, 0, static_cast<uint8_t>(y), 1, 2};
        // Last argument 1 means RGB triples, 0 means one index per pixel.
        plotlib::qqwwrow(*state_, row, 20, y, 2, 1);
    }
    std::vector<uint8_t> up(2 * 3 * 3), down(2 * 3 * 3);
    // A height of -3 reads rows 10, 9, 8 in that order; +3 reads 10, 11, 12; each buffer holds 2
    // pixels x 3 bytes x 3 rows = 18 bytes.
    plotlib::qqwrrow(*state_, up.data(), 20, 10, 2, -3, 1);
    plotlib::qqwrrow(*state_, down.data(), 20, 10, 2, 3, 1);
    for (int k = 0; k < 3; ++k) {
        // Row k starts at byte 6k: the first pixel's red there, the second's red at 6k + 3 and its
        // blue at 6k + 5.
        EXPECT_EQ(up[6 * k], 10 - k) << "row " << k;
        EXPECT_EQ(up[6 * k + 3], 10 - k);
        EXPECT_EQ(up[6 * k + 5], 2);
        EXPECT_EQ(down[6 * k], 10 + k);
    }
    // Mode 0: one index per pixel.
    std::vector<uint8_t> indices(2 * 3, 0xEE);
    // Read upward from row 10, row 9 is the second row of two bytes, so this pixel lands at
    // indices[2].
    plotlib::qqwwpix(*state_, 20, 9, 77);
    plotlib::qqwrrow(*state_, indices.data(), 20, 10, 2, -3, 0);
    EXPECT_EQ(indices[2], 77);
    end();
}

// Pixels wholly outside the window are dropped on write and read as 0 on read.
TEST_F(PixelAccess, ReadsOutsideTheWindowGiveZerosAndWritesThereChangeNothing) {
    open(nullptr);
    begin();
    const std::vector<uint8_t> before(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
    const uint8_t row[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three pixels starting at the last column: only the first lands inside.
    plotlib::qqwwrow(*state_, row, kWidth - 1, 0, 3, 1);  // one pixel inside, two beyond
    plotlib::qqwwrow(*state_, row, -5, 3, 3, 1);
    plotlib::qqwwrow(*state_, row, 0, kHeight, 3, 1);
    plotlib::qqwwpix(*state_, -1, 0, 3);
    plotlib::qqwwpix(*state_, 0, kHeight, 3);
    std::vector<uint8_t> after(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
    // Row 0 of the 32-bit copy, 4 bytes per pixel; byte 2 of a pixel holds red.
    const size_t inside = 4 * static_cast<size_t>(kWidth - 1);
    EXPECT_EQ(after[inside + 2], 1);  // red of the one pixel inside
    // Putting the inside pixel's three bytes back lets one comparison show that nothing else was
    // touched.
    after[inside] = before[inside];
    after[inside + 1] = before[inside + 1];
    after[inside + 2] = before[inside + 2];
    EXPECT_EQ(after, before);
    std::vector<uint8_t> buffer(6 * 3, 0xEE);
    // Reading from the last pixel of the last row, three wide and two down: bytes 0-2 come from
    // inside, bytes 3-8 lie past the right edge, and the second row, 9 bytes, lies below the
    // window.
    plotlib::qqwrrow(*state_, buffer.data(), kWidth - 1, kHeight - 1, 3, 2, 1);
    EXPECT_EQ(std::count(buffer.begin() + 3, buffer.begin() + 9, 0), 6);
    EXPECT_EQ(std::count(buffer.begin() + 9, buffer.end(), 0), 9);
    int colour = -1;
    // x = kWidth is one column past the edge.
    plotlib::qqwrpix(*state_, kWidth, 0, colour, 1);
    EXPECT_EQ(colour, 0);
    end();
}

// Every writer skips the transparent colour, whether it is given as an index, an explicit colour,
// an index row or an RGB row.
TEST_F(PixelAccess, PixelsInTheTransparentColourAreSkipped) {
    struct Case {
        const char* screen;
        int transparent;
    };
    for (const Case& c : {Case{nullptr, 3}, Case{"640x480x8", 3}, Case{"640x480x4", 3}}) {
        SCOPED_TRACE(c.screen != nullptr ? c.screen : "32");
        open(c.screen, 7);
        // The index and its red, green and blue are set in the driver state before begin, so the
        // access sees them.
        ds_->transparentColour = c.transparent;
        const auto e = screentest::entryRgb(c.transparent);
        ds_->transparentRed = e[0];
        ds_->transparentGreen = e[1];
        ds_->transparentBlue = e[2];
        begin();
        const std::vector<uint8_t> before(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
        plotlib::qqwwpix(*state_, 1, 1, c.transparent);
        plotlib::qqwwpix(*state_, 2, 1, 0x01000000 | (e[2] << 16) | (e[1] << 8) | e[0]);
        const uint8_t indices[2] = {static_cast<uint8_t>(c.transparent), static_cast<uint8_t>(c.transparent)};
        plotlib::qqwwrow(*state_, indices, 4, 1, 2, 0);
        const uint8_t rgbRow[3] = {e[0], e[1], e[2]};
        plotlib::qqwwrow(*state_, rgbRow, 6, 1, 1, 1);
        EXPECT_EQ(std::vector<uint8_t>(t_->pixelCopy, t_->pixelCopy + t_->bitsSize), before);
        // A colour other than the transparent one still reaches the copy.
        plotlib::qqwwpix(*state_, 1, 1, 4);  // another colour is written
        int colour = -1;
        plotlib::qqwrpix(*state_, 1, 1, colour, 0);
        EXPECT_EQ(colour, 4);
        end();
        closeCanvas();
    }
}

// The copy taken by begin holds the back buffer's picture, and ending with nothing written leaves
// the back buffer byte for byte the same.
TEST_F(PixelAccess, BeginAndEndLeaveTheBackBufferAsItWas) {
    open(nullptr);
    plotlib::qqwrect(*state_, 3, 3, 10, 7, 5);
    const std::vector<uint8_t> before = backBuffer();
    begin();
    std::vector<uint8_t> rows(kWidth * 3 * kHeight);
    plotlib::qqwrrow(*state_, rows.data(), 0, 0, kWidth, kHeight, 1);
    end();
    EXPECT_EQ(backBuffer(), before);
    const auto e = screentest::entryRgb(5);
    // Pixel (4, 4) lies inside the rectangle drawn at (3, 3) in colour 5, three bytes per pixel in
    // the RGB read.
    EXPECT_EQ(rows[3 * (4 * kWidth + 4)], e[0]);
    EXPECT_EQ(rows[3 * (4 * kWidth + 4) + 1], e[1]);
}

// Without begin each writer leaves the back buffer alone, and a read gives 0.
TEST_F(PixelAccess, SoftwareWritersDrawNothingWithDirectAccessOff) {
    open(nullptr);
    const std::vector<uint8_t> before = backBuffer();
    const uint8_t row[6] = {255, 0, 0, 255, 0, 0};
    const double xs[2] = {0, 30}, ys[2] = {0, 20}, zs[2] = {0, 0};
    const double c1[3] = {255, 0, 0}, c2[3] = {0, 255, 0};
    plotlib::qqwwpix(*state_, 1, 1, 0x010000FF);
    plotlib::qqwwrow(*state_, row, 1, 2, 2, 1);
    plotlib::qqwzline(*state_, xs, ys, zs, 0x010000FF, 72);
    plotlib::qqwzspan(*state_, 0, 20, 3, c1, c2, 0, 0);
    plotlib::qqwispan(*state_, 0, 20, 4, 1, 9);
    plotlib::qqwbgclr(*state_);
    EXPECT_EQ(backBuffer(), before);
    int colour = -1;
    plotlib::qqwrpix(*state_, 1, 1, colour, 1);
    EXPECT_EQ(colour, 0);
}

// A begin while access is open keeps the copy: the red pixel drawn before it survives and reaches
// the back buffer at the single end.
TEST_F(PixelAccess, SecondBeginKeepsWhatWasDrawnIntoTheCopy) {
    open(nullptr);
    begin();
    plotlib::qqwwpix(*state_, 7, 7, 0x010000FF);
    begin();
    int colour = 0;
    plotlib::qqwrpix(*state_, 7, 7, colour, 1);
    EXPECT_EQ(colour, 0x010000FF);
    end();
    EXPECT_EQ(rgb(7, 7), (std::array<uint8_t, 3>{255, 0, 0}));
}

// With no current bitmap begin fails with 1 and direct access stays off; the bitmap is put back so
// teardown finds the one it set up.
TEST_F(PixelAccess, AccessBeginFailsWithoutABackBuffer) {
    open(nullptr);
    t_->currentBitmap = nullptr;
    int error = -1;
    plotlib::qqwimage(*state_, 0, error);
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(ds_->directAccess);
    t_->currentBitmap = bitmap_;
}

// ---- window saved and loaded ----

TEST_F(PixelAccess, WindowSavedAndLoadedRoundTripsOnEveryDepth) {
    // The round trip is checked on the 32-bit, 8-bit and 4-bit canvases.
    for (const char* screen : {static_cast<const char*>(nullptr), "640x480x8", "640x480x4"}) {
        SCOPED_TRACE(screen != nullptr ? screen : "32");
        open(screen, 1);
        // An index rectangle, an explicit green rectangle and one pixel written through the copy
        // make a picture on every depth.
        plotlib::qqwrect(*state_, 2, 2, 20, 10, 77);
        plotlib::qqwrect(*state_, 30, 20, 5, 5, 0x0100FF00);
        begin();
        plotlib::qqwwpix(*state_, 40, 40, 200);
        const std::vector<uint8_t> picture(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
        const std::string path = scratch("round.bmp");
        ASSERT_EQ(save(path), 0);
        // Clearing the copy, and asserting that it changed, makes the load's effect visible.
        plotlib::qqwbgclr(*state_);
        ASSERT_NE(std::vector<uint8_t>(t_->pixelCopy, t_->pixelCopy + t_->bitsSize), picture);
        ASSERT_EQ(load(path), 0);
        EXPECT_EQ(std::vector<uint8_t>(t_->pixelCopy, t_->pixelCopy + t_->bitsSize), picture);
        end();

        // The header describes the back buffer: BGRX pixels (layout 4) on
        // true colour, stored palette values with their offset otherwise.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        int v[9];
        // qqbmphdr fills nine values: width at 0, height at 1, bits per pixel at 4, layout at 7
        // and palette offset at 8 are checked below.
        ASSERT_EQ(plotlib::qqbmphdr(f, v), 0);
        std::fclose(f);
        EXPECT_EQ(v[0], kWidth);
        EXPECT_EQ(v[1], kHeight);
        const bool trueColour = screen == nullptr;
        EXPECT_EQ(v[4], trueColour ? 32 : 8);
        EXPECT_EQ(v[7], trueColour ? 4 : 0);
        EXPECT_EQ(v[8], trueColour ? 0 : wl::systemPaletteOffset());
        // The file is an 80-byte header followed by exactly the copy's bytes.
        EXPECT_EQ(std::filesystem::file_size(path), 80u + static_cast<size_t>(t_->bitsSize));
        closeCanvas();
    }
}

// Files written by other writers are converted into the copy: layout 5, layout 1 and a GL file.
TEST_F(PixelAccess, ForeignBitmapFilesAreConvertedIntoTheWindow) {
    open(nullptr, 1);
    begin();
    // A 2 x 2 RGB page file (layout 5, 32 bits: red, green, blue, unused).
    const int rgba[9] = {2, 2, 24, 8, 32, 32, 0, 5, 0};
    const std::string a = scratch("rgbx.bmp");
    writeBytes(a, bitmapFile(rgba, plotlib::kBitmapVirt, {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 9, 9, 9, 0}));
    ASSERT_EQ(load(a), 0);
    int colour = 0;
    plotlib::qqwrpix(*state_, 0, 0, colour, 1);
    EXPECT_EQ(colour, 0x010000FF);
    plotlib::qqwrpix(*state_, 0, 1, colour, 1);
    EXPECT_EQ(colour, 0x01FF0000);
    // An indexed page file (layout 1): the indices through the table.
    const int indexed[9] = {3, 1, 8, 3, 8, 32, 0, 1, 0};
    const std::string b = scratch("indexed.bmp");
    writeBytes(b, bitmapFile(indexed, plotlib::kBitmapVirt, {7, 8, 9}));
    ASSERT_EQ(load(b), 0);
    plotlib::qqwrpix(*state_, 2, 0, colour, 0);
    EXPECT_EQ(colour, 9);
    // A 24-bit GL file (red, green, blue).
    const int gl[9] = {1, 1, 24, 3, 24, 32, 0, 5, 0};
    const std::string c = scratch("gl.bmp");
    writeBytes(c, bitmapFile(gl, plotlib::kBitmapGl, {0, 0, 200}));
    ASSERT_EQ(load(c), 0);
    plotlib::qqwrpix(*state_, 0, 0, colour, 1);
    EXPECT_EQ(colour, 0x01C80000);
    end();
}

// Stored palette values saved on a screen whose palette starts elsewhere
// (a 16-colour screen starts at 0) mean the same colours after loading.
TEST_F(PixelAccess, StoredValuesOfAnotherPaletteOffsetKeepTheirColours) {
    // A stored value v in a file with offset o loads as v - o + the screen's offset: with o =
    // offset - 3, 27 becomes 30, matching the file written with the screen's own offset.
    open("640x480x8", 1);
    const int offset = wl::systemPaletteOffset();
    // Above 3 so that offset - 3 is still a valid positive file offset.
    ASSERT_GT(offset, 3);
    begin();
    // Writes a 3 x 1 stored-value file with the given offset and returns the copy after loading
    // it.
    auto loaded = [&](int fileOffset, std::vector<uint8_t> values) {
        const int header[9] = {3, 1, 8, 3, 8, 32, 0, 0, fileOffset};
        const std::string path = scratch("stored.bmp");
        writeBytes(path, bitmapFile(header, plotlib::kBitmapWin, values));
        EXPECT_EQ(load(path), 0);
        return std::vector<uint8_t>(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
    };
    const std::vector<uint8_t> here = loaded(offset, {30, 31, 32});
    EXPECT_EQ(loaded(0, {static_cast<uint8_t>(30 - offset), static_cast<uint8_t>(31 - offset),
                         static_cast<uint8_t>(32 - offset)}),
              here);
    EXPECT_EQ(loaded(offset - 3, {27, 28, 29}), here);
    // The same values without the shift give other colours, so the offset is really applied.
    EXPECT_NE(loaded(offset, {27, 28, 29}), here);
    end();
}

// Every failed load leaves the copy unchanged, and a good file fails with 2 once access has ended.
TEST_F(PixelAccess, LoadResultsForFilesThatCannotBeLoaded) {
    open(nullptr, 1);
    // A valid 2 x 2, 32-bit, layout 4 file whose truncations make several of the cases below.
    const std::string ok32 = bitmapFile(std::array<int, 9>{2, 2, 32, 8, 32, 32, 0, 4, 0}.data(), plotlib::kBitmapWin,
                                        std::vector<uint8_t>(16, 0x55));
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
        int result;
    };
    const Case cases[] = {
        {"missing file", "", 1},
        {"not a bitmap file", std::string(100, 'x'), 3},
        {"header only, short", ok32.substr(0, 40), 3},
        {"rows cut short", ok32.substr(0, ok32.size() - 1), 3},
        {"16-bit rows", bitmapFile(std::array<int, 9>{2, 2, 16, 4, 16, 32, 0, 0, 0}.data(), plotlib::kBitmapWin,
                                   std::vector<uint8_t>(8, 1)),
         4},
        {"4-bit rows", bitmapFile(std::array<int, 9>{2, 2, 4, 1, 4, 32, 0, 0, 0}.data(), plotlib::kBitmapWin,
                                  std::vector<uint8_t>(2, 1)),
         4},
        {"12-bit rows", bitmapFile(std::array<int, 9>{2, 2, 12, 3, 12, 32, 0, 0, 0}.data(), plotlib::kBitmapWin,
                                   std::vector<uint8_t>(6, 1)),
         3},
        {"row shorter than its pixels", bitmapFile(std::array<int, 9>{4, 1, 32, 8, 32, 32, 0, 4, 0}.data(),
                                                   plotlib::kBitmapWin, std::vector<uint8_t>(8, 1)),
         3},
        {"no rows", bitmapFile(std::array<int, 9>{0, 0, 32, 0, 32, 32, 0, 4, 0}.data(), plotlib::kBitmapWin, {}), 3},
    };
    begin();
    const std::vector<uint8_t> before(t_->pixelCopy, t_->pixelCopy + t_->bitsSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch("bad.bmp");
        // Each case reuses one path, so the file from the previous case is removed first; the
        // empty-bytes case then has no file.
        std::remove(path.c_str());
        if (!c.bytes.empty()) writeBytes(path, c.bytes);
        EXPECT_EQ(load(path), c.result);
        // The copy snapshotted after begin must survive every failed load.
        EXPECT_EQ(std::vector<uint8_t>(t_->pixelCopy, t_->pixelCopy + t_->bitsSize), before);
    }
    end();
    // Without direct access there is no copy to load into.
    const std::string path = scratch("good.bmp");
    writeBytes(path, ok32);
    // The same file loads once access is on, but after end there is no copy and the result is 2.
    EXPECT_EQ(load(path), 2);
}

// When a transparency buffer is open, begin puts the picture there instead of making a copy.
TEST_F(PixelAccess, TransparencyBufferTakesThePictureWhenAccessBeginsOnIt) {
    open(nullptr, 1);
    plotlib::qqwrect(*state_, 0, 0, 4, 4, 0x01302010);
    // Marked open before qqwalpha mode 1 starts the transparency buffer.
    ds_->screenOpen = true;
    int error = -1;
    plotlib::qqwalpha(*state_, 1, error);
    ASSERT_EQ(error, 0);
    begin();
    // Red, green, blue, then 0 in the fourth byte: 0x01302010 gives red 0x10, green 0x20, blue
    // 0x30.
    EXPECT_EQ(t_->pixelCopy, nullptr);
    const uint8_t* p = ds_->alphaBuffer + 4 * (2 * kWidth + 2);
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[1], 0x20);
    EXPECT_EQ(p[2], 0x30);
    EXPECT_EQ(p[3], 0);
    end();
    // Mode 2 ends the transparency buffer and the picture is back in the back buffer.
    plotlib::qqwalpha(*state_, 2, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rgb(2, 2), (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));
}

// ---- a plot window opened as grvini opens it ----

class WindowPixels : public screentest::HeadlessScreen {};

// Opened at 72 the plot window's client area is 1280 x 905, and direct access works on its back
// buffer.
TEST_F(WindowPixels, PlotWindowPixelsReadBackAndItsImageRoundTrips) {
    const Opened o = openScreen(72);
    ASSERT_EQ(o.clientWidth, 1280);
    ASSERT_EQ(o.clientHeight, 905);
    const auto colours = screentest::distinctTable();
    // Loads the distinct test table with qqwvlt (kind 1) so that indices written below read back
    // unchanged.
    plotlib::qqwvlt(state(), 1, colours.data());
    int error = -1;
    plotlib::qqwimage(state(), 0, error);
    ASSERT_EQ(error, 0);
    plotlib::qqwwpix(state(), 100, 200, 0x010000FF);
    int colour = 0;
    plotlib::qqwrpix(state(), 100, 200, colour, 1);
    EXPECT_EQ(colour, 0x010000FF);
    // Index y written at (0, y) for rows 8 to 10; reading three rows upward from 10 gives 10, 9,
    // 8.
    for (int y = 8; y <= 10; ++y) plotlib::qqwwpix(state(), 0, y, y);
    uint8_t up[3] = {};
    plotlib::qqwrrow(state(), up, 0, 10, 1, -3, 0);
    EXPECT_EQ(up[0], 10);
    EXPECT_EQ(up[1], 9);
    EXPECT_EQ(up[2], 8);

    const std::vector<uint8_t> picture(table().pixelCopy, table().pixelCopy + table().bitsSize);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("scr4-window-" + std::to_string(::getpid()) + ".bmp"))
                                 .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    plotlib::qqwbmpio(state(), f, nullptr, 0, error);
    std::fclose(f);
    ASSERT_EQ(error, 0);
    plotlib::qqwbgclr(state());
    plotlib::qqwbmpio(state(), nullptr, path.c_str(), 1, error);
    // Removed before the assertion, so a failed load does not leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(error, 0);
    EXPECT_EQ(std::vector<uint8_t>(table().pixelCopy, table().pixelCopy + table().bitsSize), picture);
    // After end direct access is off and the copy is gone.
    plotlib::qqwimage(state(), 1, error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(ds().directAccess);
    EXPECT_EQ(table().pixelCopy, nullptr);
    // The back buffer holds the picture.
    uint8_t rgbOut[3];
    // Reads the back buffer itself, where the explicit red pixel must now be.
    winlayer::imageRgb(winlayer::bitmapImage(table().currentBitmap), 100, 200, rgbOut);
    EXPECT_EQ(rgbOut[0], 255);
    EXPECT_EQ(rgbOut[1], 0);
    EXPECT_EQ(rgbOut[2], 0);
}

}  // namespace

}  // namespace pixel_access_test
