// The PNG reader against pictures written by netpbm's pnmtopng (decoded by
// its pngtopam for the expected pixels) and against small files built here
// byte by byte for the cases no writer makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plotlib/files/image_buffer.h"
#include "plotlib/files/png_reader.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/files/png_bytes.h"
#include "tests/support/display_tools.h"

namespace png_reader_test {

namespace {

using filestest::chunk;
using filestest::makePng;
using testsupport::Picture;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A 37 x 23 picture with a colour ramp and a few flat areas (red, black,
// white) that the transparency and background cases use.
void writeTestPpm(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    out << "P6\n37 23\n255\n";
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            unsigned char p[3] = {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 11),
                                  static_cast<unsigned char>((x + y) * 4)};
            if (x < 5) p[0] = 255, p[1] = 0, p[2] = 0;
            if (y < 3) p[0] = p[1] = p[2] = 0;
            if (y > 20) p[0] = p[1] = p[2] = 255;
            out.write(reinterpret_cast<const char*>(p), 3);
        }
}

class PngReader : public coretest::PlotSession {
protected:
    // A true-colour raster page of a small window, for drawing targets.
    void metaflTrueColour() {
        plotlib::metafl("PPM");
        plotlib::window(0, 0, 40, 30);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
    }
    // Reads into the buffer; the buffer's pixels as a picture.
    int readIntoBuffer(const std::string& file, Picture& p, std::vector<uint8_t>* alpha = nullptr) {
        int status = 99;
        plotlib::qqrdpng(state(), file.c_str(), 0, 1000, 1000, 0, 0, status);
        plotlib::ImageReadBuffer* b = plotlib::imageBufferOf(state());
        if (status != 0) {
            EXPECT_EQ(b, nullptr);
            return status;
        }
        EXPECT_NE(b, nullptr);
        if (b == nullptr) return status;
        p.width = b->imageWidth;
        p.height = b->imageHeight;
        p.rgb.assign(b->pixels, b->pixels + 3 * static_cast<size_t>(p.width) * p.height);
        if (alpha != nullptr) {
            alpha->clear();
            if (b->alpha != nullptr) alpha->assign(b->alpha, b->alpha + static_cast<size_t>(p.width) * p.height);
        }
        plotlib::qqimgfre(state(), nullptr, 0, 0, -1);
        return status;
    }
    static Picture netpbm(const std::string& command) {
        Picture p;
        EXPECT_TRUE(run(command + " > expected.ppm 2>/dev/null")) << command;
        EXPECT_TRUE(testsupport::readPpm("expected.ppm", p));
        return p;
    }
};

TEST_F(PngReader, NetpbmPicturesDecodeToNetpbmsPixels) {
    for (const char* t : {"pnmtopng", "pngtopam", "ppmtopgm", "pnmdepth", "pgmtopbm", "ppmtoppm"}) {
        if (!testsupport::have(t)) {
            if (std::getenv("CI") != nullptr) FAIL() << t << " is not installed";
            GTEST_SKIP() << t;
        }
    }
    writeTestPpm("in.ppm");
    run("ppmtopgm in.ppm > grey.pgm && pgmtopbm -threshold grey.pgm > bw.pbm");
    struct Case {
        const char* make;      // writes t.png
        const char* expected;  // netpbm's decoding of t.png
    } cases[] = {
        {"pnmtopng -force in.ppm", "pngtopam t.png"},                             // RGB 8
        {"pnmtopng in.ppm", "pngtopam t.png"},                                    // palette when it fits
        {"pnmtopng -interlace in.ppm", "pngtopam t.png"},                         // Adam7
        {"pnmdepth 65535 in.ppm | pnmtopng", "pngtopam t.png"},                   // RGB 16
        {"pnmtopng grey.pgm", "pngtopam t.png | ppmtoppm | pamdepth 255"},                       // grey 8
        {"pnmdepth 3 grey.pgm | pnmtopng", "pngtopam t.png | ppmtoppm | pamdepth 255"},          // grey 2
        {"pnmdepth 15 grey.pgm | pnmtopng", "pngtopam t.png | ppmtoppm | pamdepth 255"},         // grey 4
        {"pnmtopng bw.pbm", "pngtopam t.png | ppmtoppm | pamdepth 255"},                         // grey 1
        {"pnmtopng -interlace bw.pbm", "pngtopam t.png | ppmtoppm | pamdepth 255"},              // grey 1 interlaced
        {"pnmdepth 65535 grey.pgm | pnmtopng", "pngtopam t.png | ppmtoppm | pamdepth 255"},      // grey 16
        {"pnmtopng -force -transparent=red in.ppm", "pngtopam t.png"},            // RGB with tRNS
        {"pnmtopng -alpha=grey.pgm in.ppm", "pngtopam t.png"},                    // RGBA, no background
        {"pnmtopng -force -alpha=grey.pgm grey.pgm", "pngtopam t.png | ppmtoppm | pamdepth 255"},  // grey+alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        ASSERT_TRUE(run(std::string(c.make) + " > t.png 2>/dev/null"));
        const Picture expected = netpbm(c.expected);
        Picture got;
        ASSERT_EQ(readIntoBuffer("t.png", got), 0);
        ASSERT_EQ(got.width, expected.width);
        ASSERT_EQ(got.height, expected.height);
        int differ = 0;
        for (size_t k = 0; k < got.rgb.size(); ++k) differ += std::abs(got.rgb[k] - expected.rgb[k]) > 1;
        EXPECT_EQ(differ, 0);
    }
}

// An RGBA picture with a background chunk comes out mixed with that colour:
// each channel trunc(b (1 - a/255) + c a/255 + 0.5).
TEST_F(PngReader, AlphaPictureMixedWithItsBackgroundChunk) {
    for (const char* t : {"pnmtopng", "ppmtopgm", "ppmtoppm"}) {
        if (!testsupport::have(t)) {
            if (std::getenv("CI") != nullptr) FAIL() << t << " is not installed";
            GTEST_SKIP() << t;
        }
    }
    writeTestPpm("in.ppm");
    ASSERT_TRUE(run("ppmtopgm in.ppm > mask.pgm && ppmtoppm < mask.pgm > mask.ppm"));
    ASSERT_TRUE(run("pnmtopng -force -alpha=mask.pgm -background=rgb:20/40/c0 in.ppm > t.png 2>/dev/null"));
    Picture colour, mask, got;
    ASSERT_TRUE(testsupport::readPpm("in.ppm", colour));
    ASSERT_TRUE(testsupport::readPpm("mask.ppm", mask));
    ASSERT_EQ(readIntoBuffer("t.png", got), 0);
    ASSERT_EQ(got.rgb.size(), colour.rgb.size());
    const int background[3] = {0x20, 0x40, 0xC0};
    int differ = 0;
    for (size_t k = 0; k < got.rgb.size(); ++k) {
        const double a = mask.rgb[k / 3 * 3] / 255.0;
        const int want = static_cast<int>(background[k % 3] * (1 - a) + colour.rgb[k] * a + 0.5);
        differ += got.rgb[k] != want;
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(PngReader, TransparencyEntriesGiveAlpha) {
    // Grey 8 with tRNS value 0: exactly the black pixels are transparent.
    std::string raw;
    for (int y = 0; y < 2; ++y) raw += std::string{0, 0, 1, static_cast<char>(255)};
    write("grey.png", makePng(3, 2, 8, 0, raw, chunk("tRNS", std::string("\0\0", 2))));
    Picture p;
    std::vector<uint8_t> alpha;
    ASSERT_EQ(readIntoBuffer("grey.png", p, &alpha), 0);
    EXPECT_EQ(alpha, (std::vector<uint8_t>{0, 255, 255, 0, 255, 255}));

    // RGB 8 with tRNS (255, 0, 0): pure red is transparent.
    raw = std::string{0} + std::string("\xff\x00\x00\xff\x00\x01\x00\x00\x00", 9);
    write("rgb.png", makePng(3, 1, 8, 2, raw, chunk("tRNS", std::string("\0\xff\0\0\0\0", 6))));
    ASSERT_EQ(readIntoBuffer("rgb.png", p, &alpha), 0);
    EXPECT_EQ(alpha, (std::vector<uint8_t>{0, 255, 255}));
}

// A chunk with a wrong CRC is read as if it were right.
TEST_F(PngReader, WrongChecksumsAreNotChecked) {
    std::string raw = std::string{0} + std::string("\x10\x20\x30\x40\x50\x60", 6);
    std::string png = makePng(2, 1, 8, 2, raw);
    png[8 + 8 + 13] ^= 0x5A;  // IHDR's CRC
    png[png.size() - 1] ^= 0x5A;  // IEND's CRC
    write("crc.png", png);
    Picture p;
    ASSERT_EQ(readIntoBuffer("crc.png", p), 0);
    EXPECT_EQ(p.rgb, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
}

TEST_F(PngReader, AdamSevenPasses) {
    EXPECT_EQ(plotlib::qqpngpas(4, 8, 12), 1);  // pass 2 of 12 columns: column 4
    EXPECT_EQ(plotlib::qqpngpas(4, 8, 3), 0);   // pass 3 has no rows in 3
    EXPECT_EQ(plotlib::qqpngpas(2, 4, 12), 3);  // pass 4: columns 2, 6, 10
    // A 1 x 1 interlaced picture is pass 1 alone.
    write("one.png", makePng(1, 1, 8, 2, std::string{0, 9, 8, 7}, "", 1));
    Picture p;
    ASSERT_EQ(readIntoBuffer("one.png", p), 0);
    EXPECT_EQ(p.rgb, (std::vector<uint8_t>{9, 8, 7}));
}

// RGBA with a background chunk is mixed with that colour, not with the page.
TEST_F(PngReader, BackgroundChunkMixesAlphaPictures) {
    metaflTrueColour();
    const std::string raw = std::string{0} + std::string("\xff\xff\xff\x00\xff\xff\xff\xff", 8);
    write("bg.png", makePng(2, 1, 8, 6, raw, chunk("bKGD", std::string("\0\x10\0\x20\0\x30", 6))));
    int status = 9;
    plotlib::qqrdpng(state(), "bg.png", 603, 1000, 1000, 4, 5, status);
    ASSERT_EQ(status, 0);
    uint8_t row[6];
    plotlib::qqvrrow(state(), row, 4, 5, 2, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{0x10, 0x20, 0x30, 255, 255, 255}));
    plotlib::grvfin();
}

TEST_F(PngReader, FaultyFilesGiveTheirStatus) {
    const std::string row = std::string{0, 0, 1, 2};
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"palette index beyond PLTE", makePng(4, 1, 8, 3, std::string{0, 0, 1, 2, 0}, chunk("PLTE", std::string(6, 'x'))), -5},
        {"palette picture without PLTE", makePng(3, 1, 8, 3, row), -3},
        {"zero width", makePng(0, 1, 8, 0, row), -3},
        {"RGB at depth 4", makePng(3, 1, 4, 2, row), -3},
        {"over 2^26 pixels", makePng(1u << 14, 1u << 13, 8, 0, row), -2},
        {"short tRNS for RGB", makePng(1, 1, 8, 2, row, chunk("tRNS", std::string(2, '\0'))), -3},
        {"bKGD index beyond PLTE", makePng(3, 1, 8, 3, row, chunk("PLTE", std::string(9, 'x')) + chunk("bKGD", "\x07")), -3},
        {"bKGD index within PLTE (no fault)",
         makePng(3, 1, 8, 3, row, chunk("PLTE", std::string(9, 'x')) + chunk("bKGD", "\x02")), 0},
        {"filter byte 5", makePng(3, 1, 8, 0, std::string{5, 0, 1, 2}), -4},
        {"data that do not inflate", std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13)) + chunk("IDAT", "garbage!") + chunk("IEND", ""), -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.png", c.bytes);
        Picture p;
        EXPECT_EQ(readIntoBuffer("bad.png", p), c.status);
    }
    Picture p;
    EXPECT_EQ(readIntoBuffer("missing.png", p), -1);
}

// A file cut inside its data delivers the rows it still has.
TEST_F(PngReader, CutFileKeepsItsRows) {
    std::string raw;
    for (int y = 0; y < 64; ++y) {
        raw += '\0';
        for (int x = 0; x < 64; ++x) raw += static_cast<char>((x * 37 + y * 101) & 0xFF);
    }
    std::string png = makePng(64, 64, 8, 0, raw);
    png.resize(png.size() / 2);
    write("cut.png", png);
    Picture p;
    ASSERT_EQ(readIntoBuffer("cut.png", p), 0);
    EXPECT_EQ(p.rgb[0], 0);
    EXPECT_EQ(p.rgb[3 * 5], (5 * 37) & 0xFF);
}

}  // namespace

}  // namespace png_reader_test
