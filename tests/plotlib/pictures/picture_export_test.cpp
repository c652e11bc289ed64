// Picture export of the raster page and the screen window: every file is
// decoded by an independent reader (pngcheck, netpbm, libtiff, giflib) and
// compared with the page's own pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/files/colour_quantiser.h"
#include "plotlib/files/gif_writer.h"
#include "plotlib/files/pixel_buffers.h"
#include "plotlib/files/png_writer.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/pixel_access.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/support/display_tools.h"

namespace picture_export_test {

namespace {

using coretest::StdoutCapture;
using testsupport::Picture;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

void needTools(std::initializer_list<const char*> tools) {
    for (const char* t : tools) {
        if (!testsupport::have(t)) {
            if (std::getenv("CI") != nullptr) FAIL() << t << " is not installed";
            GTEST_SKIP() << t << " is not installed";
        }
    }
}

// Decodes a picture file with a netpbm converter into RGB (ppmtoppm turns the
// bitmaps and grey maps of black-and-white pictures into colour).
Picture decode(const std::string& converter, const std::string& file) {
    Picture p;
    const std::string out = file + ".decoded.ppm";
    EXPECT_TRUE(run(converter + " " + file + " 2>/dev/null | ppmtoppm > " + out + " 2>/dev/null")) << file;
    EXPECT_TRUE(testsupport::readPpm(out, p)) << file;
    return p;
}

uint32_t be32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
           static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}
uint32_t le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

struct Chunk {
    std::string type;
    std::string data;
};
std::vector<Chunk> chunks(const std::string& png) {
    std::vector<Chunk> out;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t n = be32(png, at);
        out.push_back({png.substr(at + 4, 4), png.substr(at + 8, n)});
        at += 12 + n;
    }
    return out;
}

void drawTestPicture() {
    plotlib::color("RED");
    plotlib::linwid(9);
    plotlib::line(100, 100, 2800, 1900);
    plotlib::color("BLUE");
    plotlib::line(100, 1900, 2800, 100);
    plotlib::color("GREEN");
    const int xs[4] = {1200, 1800, 1800, 1200}, ys[4] = {700, 700, 1400, 1400};
    plotlib::areaf(xs, ys, 4);
    plotlib::color("YELLOW");
    plotlib::line(1400, 200, 1400, 1900);
}

class PictureExport : public coretest::PlotSession {
protected:
    // Opens the in-memory raster page (or a raster file device) of a small
    // window and draws lines and a filled polygon in several colours.
    void openPage(const char* device, int width = 160, int height = 110) {
        plotlib::metafl(device);
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        drawTestPicture();
    }

    // The page's pixels as RGB, read through the export's own row source
    // after the pending line has reached the page.
    Picture pagePixels() {
        plotlib::qqflush(state());
        Picture p;
        p.width = state().windowWidth;
        p.height = state().windowHeight;
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        plotlib::qqimgrow(state(), state().deviceCode, p.rgb.data(), 0, 0, p.width, p.height, 1);
        return p;
    }
    static void expectSame(const Picture& a, const Picture& b) {
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        size_t differ = 0;
        for (size_t k = 0; k < a.rgb.size(); ++k) differ += a.rgb[k] != b.rgb[k];
        EXPECT_EQ(differ, 0u);
    }
};

TEST_F(PictureExport, PngOfTheIndexedPageDecodesToItsPixels) {
    needTools({"pngcheck", "pngtopam", "ppmtoppm"});
    openPage("VIRT");
    const Picture page = pagePixels();
    plotlib::rpng("page.png");
    ASSERT_TRUE(run("pngcheck -q page.png"));
    expectSame(decode("pngtopam", "page.png"), page);

    const std::string png = read("page.png");
    const std::vector<Chunk> c = chunks(png);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].type, "IHDR");
    EXPECT_EQ(static_cast<uint8_t>(c[0].data[9]), 3);  // indexed
    EXPECT_EQ(c[1].type, "PLTE");
    EXPECT_EQ(c[1].data.size(), 768u);  // always 256 entries
    EXPECT_EQ(c[2].type, "IDAT");
    // The stream inflates to a 0 filter byte before each row of w indices.
    std::vector<uint8_t> raw(static_cast<size_t>(page.height) * (1 + page.width) + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(c[2].data.data()),
                         static_cast<uLong>(c[2].data.size())),
              Z_OK);
    EXPECT_EQ(rawSize, static_cast<uLongf>(page.height) * (1 + page.width));
    for (int r = 0; r < page.height; ++r) EXPECT_EQ(raw[static_cast<size_t>(r) * (1 + page.width)], 0) << r;
    static const unsigned char iend[12] = {0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
    EXPECT_EQ(png.substr(png.size() - 12), std::string(reinterpret_cast<const char*>(iend), 12));
    plotlib::grvfin();
}

TEST_F(PictureExport, TransparencyChunkPerPictureKind) {
    needTools({"pngcheck"});
    struct Case {
        int colourMode;
        const char* before;  // chunk before tRNS
        size_t length;
    } cases[] = {{0, "PLTE", 1}, {1, "IHDR", 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colourMode);
        fresh_state();
        openPage("VIRT");
        state().pngTransparency = 1;
        state().rasterColourMode = k.colourMode;
        plotlib::rpng("t.png");
        EXPECT_TRUE(run("pngcheck -q t.png"));
        const std::vector<Chunk> c = chunks(read("t.png"));
        size_t i = 0;
        while (i < c.size() && c[i].type != "tRNS") ++i;
        ASSERT_LT(i, c.size());
        EXPECT_EQ(c[i - 1].type, k.before);
        EXPECT_EQ(c[i].data.size(), k.length);
        EXPECT_EQ(c[i + 1].type, "IDAT");
        plotlib::grvfin();
        std::filesystem::remove("t.png");
    }
}

// Every format and colour mode decodes to the page's pixels (black and white:
// the page reduced by the writer's rule).
TEST_F(PictureExport, EveryFormatDecodesToThePage) {
    needTools({"pngtopam", "giftopnm", "tifftopnm", "bmptopnm", "ppmtoppm", "tiffinfo", "giftext", "pngcheck"});
    struct Case {
        const char* routine;
        int colourMode;
        const char* file;
        const char* decoder;
        const char* validator;
    } cases[] = {
        {"rpng", 1, "x.png", "pngtopam", "pngcheck -q"},
        {"rtiff", 0, "x.tif", "tifftopnm", "tiffinfo -D"},
        {"rtiff", 1, "x.tif", "tifftopnm", "tiffinfo -D"},
        {"rtiff", 2, "x.tif", "tifftopnm", "tiffinfo -D"},
        {"rbmp", 0, "x.bmp", "bmptopnm", nullptr},
        {"rbmp", 1, "x.bmp", "bmptopnm", nullptr},
        {"rgif", 0, "x.gif", "giftopnm", "giftext"},
        {"rppm", 0, "x.ppm", "ppmtoppm <", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.routine) + " mode " + std::to_string(k.colourMode));
        fresh_state();
        openPage("VIRT", 97, 61);  // odd sizes: row padding and bit packing
        state().rasterColourMode = k.colourMode;
        Picture page = pagePixels();
        if (k.colourMode == 2) {
            // A dark page: every pixel that is not black becomes white.
            for (size_t p = 0; p + 2 < page.rgb.size(); p += 3) {
                const uint8_t v = page.rgb[p] | page.rgb[p + 1] | page.rgb[p + 2] ? 255 : 0;
                page.rgb[p] = page.rgb[p + 1] = page.rgb[p + 2] = v;
            }
        }
        const std::string routine = k.routine;
        if (routine == "rpng") plotlib::rpng(k.file);
        if (routine == "rtiff") plotlib::rtiff(k.file);
        if (routine == "rbmp") plotlib::rbmp(k.file);
        if (routine == "rgif") plotlib::rgif(k.file);
        if (routine == "rppm") plotlib::rppm(k.file);
        if (k.validator != nullptr) {
            EXPECT_TRUE(run(std::string(k.validator) + " " + k.file + " >/dev/null"));
        }
        expectSame(decode(k.decoder, k.file), page);
        plotlib::grvfin();
        std::filesystem::remove(k.file);
    }
}

TEST_F(PictureExport, TiffLayoutPerColourMode) {
    struct Case {
        int colourMode;
        int entries;
        int rowBytes;
    } cases[] = {{0, 14, 9}, {1, 13, 27}, {2, 13, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colourMode);
        fresh_state();
        openPage("VIRT", 9, 5);
        state().rasterColourMode = k.colourMode;
        plotlib::rtiff("l.tif");
        const std::string t = read("l.tif");
        ASSERT_GE(t.size(), 10u);
        EXPECT_EQ(t.substr(0, 2), "II");
        EXPECT_EQ(le16(t, 8), k.entries);
        const size_t d = 12 * k.entries + 14;
        // Strip byte counts: five rows of the mode's row size.
        for (int r = 0; r < 5; ++r) EXPECT_EQ(le32(t, d + 20 + 4 * r), static_cast<uint32_t>(k.rowBytes));
        plotlib::grvfin();
        std::filesystem::remove("l.tif");
    }
}

// A one-row TIFF keeps its strip offset and byte count in the entries, so
// that readers find the pixels.
TEST_F(PictureExport, OneRowTiffHoldsTheStripInItsEntries) {
    needTools({"tifftopnm", "ppmtoppm"});
    openPage("VIRT", 40, 30);
    state().rasterColourMode = 1;
    state().exportRegionSet = 1;
    const int region[4] = {3, 15, 30, 1};
    std::memcpy(state().exportRegion, region, sizeof region);
    Picture row;
    row.width = 30;
    row.height = 1;
    row.rgb.resize(90);
    plotlib::qqflush(state());
    plotlib::qqimgrow(state(), state().deviceCode, row.rgb.data(), 3, 15, 30, 1, 1);
    plotlib::rtiff("row.tif");
    const std::string t = read("row.tif");
    const size_t d = 12 * 13 + 14;
    // StripOffsets (7th entry) and StripByteCounts (10th) hold the values.
    EXPECT_EQ(le32(t, 8 + 2 + 12 * 6 + 8), d + 8 + 16 + 6);
    EXPECT_EQ(le32(t, 8 + 2 + 12 * 9 + 8), 90u);
    expectSame(decode("tifftopnm", "row.tif"), row);
    plotlib::grvfin();
}

TEST_F(PictureExport, BmpOfWidthOneIsPaddedAndSizedRight) {
    needTools({"bmptopnm", "ppmtoppm"});
    openPage("VIRT", 1, 7);
    const Picture page = pagePixels();
    plotlib::rbmp("w1.bmp");
    const std::string b = read("w1.bmp");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(b.size(), 54u + 4 * 256 + 4 * 7);  // one index padded to 4 bytes per row
    expectSame(decode("bmptopnm", "w1.bmp"), page);
    plotlib::grvfin();
}

TEST_F(PictureExport, PpmHeaderOfATwoByOnePicture) {
    openPage("VIRT", 40, 30);
    state().exportRegionSet = 1;
    const int region[4] = {0, 0, 2, 1};
    std::memcpy(state().exportRegion, region, sizeof region);
    plotlib::rppm("two.ppm");
    EXPECT_EQ(read("two.ppm").substr(0, 11), "P6\n2 1\n255\n");
    EXPECT_EQ(read("two.ppm").size(), 11u + 6);
    plotlib::grvfin();
}

// One colour everywhere, and enough different runs that the LZW codes pass
// 4094 and the table starts again after a clear code.
TEST_F(PictureExport, GifOfOneColourAndPastTheLastCode) {
    needTools({"giftopnm", "ppmtoppm", "giftext"});
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 64, 48);
    plotlib::grvini();
    plotlib::rgif("plain.gif");
    const Picture plain = decode("giftopnm", "plain.gif");
    ASSERT_EQ(plain.rgb.size(), 64u * 48 * 3);
    for (size_t k = 3; k < plain.rgb.size(); ++k) ASSERT_EQ(plain.rgb[k], plain.rgb[k % 3]) << k;
    // A noisy page: pseudo-random colour indices written row by row.
    std::vector<uint8_t> noise(64);
    uint32_t seed = 12345;
    for (int y = 0; y < 48; ++y) {
        for (uint8_t& v : noise) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<uint8_t>(seed >> 24);
        }
        plotlib::qqvwrow(state(), noise.data(), 0, y, 64, 0);
    }
    const Picture page = pagePixels();
    plotlib::rgif("noise.gif");
    EXPECT_TRUE(run("giftext noise.gif >/dev/null"));
    expectSame(decode("giftopnm", "noise.gif"), page);
    plotlib::grvfin();
}

// A true-colour page (the PPM device's) exported as PNG, GIF, BMP and TIFF is
// quantised: with fewer than 257 colours every one is kept exactly.
TEST_F(PictureExport, TrueColourPageIsQuantisedExactlyWhenFewColours) {
    needTools({"pngtopam", "giftopnm", "ppmtoppm"});
    openPage("PPM", 120, 80);
    ASSERT_GT(state().colourDepth, 8);
    const Picture page = pagePixels();
    plotlib::rpng("q.png");
    const std::vector<Chunk> c = chunks(read("q.png"));
    EXPECT_EQ(static_cast<uint8_t>(c[0].data[9]), 3);
    expectSame(decode("pngtopam", "q.png"), page);
    plotlib::rgif("q.gif");
    expectSame(decode("giftopnm", "q.gif"), page);
    plotlib::grvfin();
}

TEST(ColourQuantiser, ManyColoursStayCloseAndWithin256Entries) {
    const int w = 64, h = 64;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>((x + y) * 2);
        }
    std::vector<uint8_t> index(static_cast<size_t>(w) * h);
    uint8_t r[256], g[256], b[256];
    ASSERT_TRUE(plotlib::qqoctree(rgb.data(), w, h, index.data(), r, g, b));
    double error = 0;
    for (size_t k = 0; k < index.size(); ++k) {
        error += std::abs(r[index[k]] - rgb[3 * k]) + std::abs(g[index[k]] - rgb[3 * k + 1]) +
                 std::abs(b[index[k]] - rgb[3 * k + 2]);
    }
    EXPECT_LT(error / (3.0 * index.size()), 12.0);
}

TEST(PngPieces, CrcAndBoundedMemoryOutput) {
    const char* text = "123456789";
    EXPECT_EQ(plotlib::qqcrc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
    EXPECT_EQ(plotlib::qqcrc32(nullptr, -1), 0u);
    EXPECT_EQ(plotlib::qqcrc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
    plotlib::qqcrc32(nullptr, -1);

    uint8_t buffer[8] = {};
    const uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(plotlib::qqbufadd(nullptr, 0, 10, four, 4), 14);  // counting only
    EXPECT_EQ(plotlib::qqbufadd(buffer, 8, 2, four, 4), 6);
    EXPECT_EQ(buffer[2], 1);
    EXPECT_EQ(plotlib::qqbufadd(buffer, 8, 6, four, 4), 0);  // would not fit
    EXPECT_EQ(buffer[6], 0);
}

TEST_F(PictureExport, PngIntoMemoryEqualsTheFile) {
    openPage("VIRT", 50, 40);
    plotlib::rpng("m.png");
    const std::string file = read("m.png");
    const plotlib::ExportPicture picture = plotlib::exportPictureOf(state(), 0, 0, 50, 40);
    std::vector<uint8_t> memory(file.size());
    int status = -9;
    plotlib::qqwrpng(state(), nullptr, memory.data(), static_cast<long long>(memory.size()), picture, 0, status);
    EXPECT_EQ(status, static_cast<int>(file.size()));
    EXPECT_EQ(std::string(memory.begin(), memory.end()), file);
    plotlib::qqwrpng(state(), nullptr, memory.data(), static_cast<long long>(memory.size()) - 1, picture, 0, status);
    EXPECT_EQ(status, 0);  // too small
    plotlib::grvfin();
}

TEST(GifCodePacking, LeastSignificantBitFirstAndFullBlocks) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    uint8_t block[256];
    int bit = 0;
    bool failed = false;
    int n = plotlib::qqgiflzw(0x1FF, 9, bit, block, 0, f, failed);  // 9 ones
    n = plotlib::qqgiflzw(0x000, 9, bit, block, n, f, failed);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bit, 2);
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[1], 0x01);
    // 8-bit codes until the block holds 255 bytes: written with its length.
    for (int i = 0; i < 253; ++i) n = plotlib::qqgiflzw(0xAA, 8, bit, block, n, f, failed);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(std::ftell(f), 256);
    n = plotlib::qqgiflzw(0, -1, bit, block, n, f, failed);
    EXPECT_EQ(std::ftell(f), 258);  // the partial byte goes out too
    EXPECT_FALSE(failed);
    std::fclose(f);
}

TEST_F(PictureExport, RefusalsAndKeywords) {
    auto printed = [](auto&& call) {
        StdoutCapture out;
        call();
        return out.text();
    };
    // A plot file of lines is neither screen nor raster page: warning 40, no
    // file.
    plotlib::metafl("HPGL");
    plotlib::grvini();
    EXPECT_NE(printed([] { plotlib::rpng("hp.png"); }).find("Warning 40: File format and output device are incompatible in rpng"),
              std::string::npos);
    EXPECT_FALSE(exists("hp.png"));
    plotlib::grvfin();

    fresh_state();
    openPage("VIRT", 30, 20);
    EXPECT_NE(printed([] { plotlib::expimg("k.xyz", "JPEG"); }).find("Warning 2:"), std::string::npos);
    EXPECT_FALSE(exists("k.xyz"));
    plotlib::expimg("k.gif", "GIF");
    EXPECT_EQ(read("k.gif").substr(0, 6), "GIF87a");
    EXPECT_NE(printed([] { plotlib::rpng("no/such/dir/x.png"); }).find("Warning 36: File error"), std::string::npos);
    // Versions: a second picture of the same name gets the next version name.
    plotlib::filmod("VERSION");
    plotlib::rpng("v.png");
    plotlib::rpng("v.png");
    EXPECT_TRUE(exists("v.png"));
    EXPECT_TRUE(exists("v_1.png"));
    plotlib::grvfin();
}

// The picture as a PostScript or PDF page: landscape pictures turned, the hex
// data in lines of 80 digits, one image in the PDF; both read by their tools.
TEST_F(PictureExport, PostScriptAndPdfPictures) {
    needTools({"gs", "qpdf"});
    struct Case {
        int width, height;
        bool landscape;
    } cases[] = {{640, 480, true}, {480, 640, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        fresh_state();
        openPage("VIRT", k.width, k.height);
        plotlib::expimg("p.ps", "PS");
        const std::string ps = read("p.ps");
        EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\n%%BoundingBox:  21 28 575 823\n", 0), 0u);
        EXPECT_EQ(ps.find("90 rotate\n") != std::string::npos, k.landscape);
        if (!k.landscape) {
            EXPECT_NE(ps.find("gsave 0.000 0.000 translate \n"), std::string::npos);
        }
        const std::string matrix = "/ImageMatrix [" + std::to_string(k.width) + " 0 0 -" + std::to_string(k.height) +
                                   " 0 " + std::to_string(k.height) + "]";
        EXPECT_NE(ps.find(matrix), std::string::npos);
        const size_t data = ps.find(">> image\n") + 9;
        const size_t end = ps.find("\n> grestore showpage");
        ASSERT_NE(end, std::string::npos);
        size_t lines = 0, digits = 0;
        for (size_t at = data; at < end;) {
            const size_t eol = ps.find('\n', at);
            const size_t n = (eol == std::string::npos || eol > end ? end : eol) - at;
            if (at + n < end) {
                EXPECT_EQ(n, 80u) << "line " << lines;
            }
            digits += n;
            ++lines;
            at += n + 1;
        }
        EXPECT_EQ(digits, 6u * k.width * k.height);
        EXPECT_TRUE(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage p.ps >/dev/null 2>&1"));

        plotlib::expimg("p.pdf", "PDF");
        EXPECT_TRUE(run("qpdf --check p.pdf >/dev/null 2>&1"));
        ASSERT_TRUE(run("qpdf --qdf --object-streams=disable p.pdf q.pdf"));
        const std::string q = read("q.pdf");
        size_t images = 0;
        for (size_t at = q.find("/Subtype /Image"); at != std::string::npos; at = q.find("/Subtype /Image", at + 1)) ++images;
        EXPECT_EQ(images, 1u);
        EXPECT_NE(q.find("/Image1 Do"), std::string::npos);
        EXPECT_EQ(q.find("/Rotate 90") != std::string::npos, k.landscape);
        plotlib::grvfin();
        for (const char* f : {"p.ps", "p.pdf", "q.pdf"}) std::filesystem::remove(f);
    }
}

// The last line of a plot waits in the raster page's point buffer until the
// page is read or ended; a page freed at grvfin takes it along, so the next
// plot's page starts empty.
TEST_F(PictureExport, NextPageStartsEmpty) {
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 80, 60);
    plotlib::grvini();
    plotlib::color("RED");
    plotlib::line(100, 100, 2000, 1500);
    plotlib::grvfin();
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 80, 60);
    plotlib::grvini();
    const Picture page = pagePixels();
    size_t lit = 0;
    for (uint8_t v : page.rgb) lit += v != 0;
    EXPECT_EQ(lit, 0u);
    plotlib::grvfin();
}

// The raster file devices write their picture at grvfin; VIRT writes none.
TEST_F(PictureExport, RasterDevicesWriteAtTheEnd) {
    needTools({"pngcheck", "tiffinfo", "giftext", "bmptopnm"});
    struct Case {
        const char* device;
        const char* file;
        const char* check;
    } cases[] = {
        {"PNG", "gravex.png", "pngcheck -q"}, {"TIFF", "gravex.tif", "tiffinfo -D"},
        {"GIF", "gravex.gif", "giftext"},     {"BMP", "gravex.bmp", "bmptopnm"},
        {"PPM", "gravex.ppm", "ppmtoppm <"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.device);
        fresh_state();
        openPage(k.device, 80, 60);
        plotlib::grvfin();
        EXPECT_TRUE(run(std::string(k.check) + " " + k.file + " >/dev/null 2>&1"));
    }
    fresh_state();
    openPage("IMAG", 80, 60);
    plotlib::grvfin();
    EXPECT_GT(read("gravex.img").size(), 80u);
    fresh_state();
    const auto before = std::distance(std::filesystem::directory_iterator("."), {});
    openPage("VIRT", 80, 60);
    plotlib::grvfin();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), before);
}

class WindowExport : public screentest::HeadlessScreen {};

// The window's picture: an indexed PNG of at most 256 quantised colours (the
// screen has more), whose pixels are the window's; the window stays as it was.
TEST_F(WindowExport, RpngOfTheScreenWindow) {
    needTools({"pngcheck", "pngtopam", "ppmtoppm"});
    plotlib::metafl("XWIN");
    plotlib::window(10, 10, 200, 150);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    drawTestPicture();
    plotlib::sendbf();
    auto windowPixels = [&] {
        Picture p;
        p.width = state().windowWidth;
        p.height = state().windowHeight;
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        int error = 0;
        plotlib::qqwimage(state(), 0, error);
        plotlib::qqimgrow(state(), state().deviceCode, p.rgb.data(), 0, 0, p.width, p.height, 1);
        plotlib::qqwimage(state(), 1, error);
        return p;
    };
    const Picture before = windowPixels();
    plotlib::rpng("window.png");
    ASSERT_TRUE(run("pngcheck -q window.png"));
    const std::vector<Chunk> c = chunks(read("window.png"));
    EXPECT_EQ(static_cast<uint8_t>(c[0].data[9]), 3);
    const Picture decoded = decode("pngtopam", "window.png");
    const Picture after = windowPixels();
    EXPECT_EQ(after.rgb, before.rgb);
    // Anti-aliased text is absent here: the lines and fill have few colours,
    // so the quantiser keeps every one.
    EXPECT_EQ(decoded.rgb, before.rgb);
    plotlib::grvfin();
}

}  // namespace

}  // namespace picture_export_test
