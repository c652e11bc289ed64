// The GIF reader against pictures written by netpbm's pamtogif and by the
// library's own writer (decoded by giftopnm or read from the page for the
// expected pixels), and against small files built here code by code for the
// cases no writer makes.
#include "plotlib/files/gif_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/plotlib/files/image_reader_fixture.h"

namespace gif_reader_test {

namespace {

using filestest::Picture;
using filestest::run;

// LZW codes (value, width) packed least significant bit first.
std::string packCodes(const std::vector<std::pair<int, int>>& codes) {
    std::string out;
    unsigned long bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes) {
        bits |= static_cast<unsigned long>(code) << count;
        count += width;
        while (count >= 8) {
            out += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) out += static_cast<char>(bits & 0xFF);
    return out;
}

// Data sub-blocks of up to 255 bytes; `terminate` adds the zero-length one.
std::string subBlocks(const std::string& data, bool terminate = true) {
    std::string out;
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string part = data.substr(at, 255);
        out += static_cast<char>(part.size());
        out += part;
    }
    if (terminate) out += '\0';
    return out;
}

std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Size bits of a colour table of 3 x 2^n bytes (n = 1..8).
int tableBits(const std::string& table) {
    int n = 1;
    while ((3u << n) < table.size()) ++n;
    return n - 1;
}

struct GifParts {
    int screenWidth = 2, screenHeight = 1;
    std::string global = std::string("\xff\x00\x00\x00\xff\x00", 6);  // red, green
    std::string beforeImage;
    int imageWidth = 2, imageHeight = 1;
    bool interlaced = false;
    std::string local;
    int minimumCodeSize = 2;
    std::string data;  // sub-blocks with their terminator
    std::string after = ";";
};

std::string makeGif(const GifParts& g) {
    std::string out = "GIF89a" + le16(g.screenWidth) + le16(g.screenHeight);
    out += static_cast<char>(g.global.empty() ? 0 : 0x80 | tableBits(g.global));
    out += std::string("\0\0", 2) + g.global + g.beforeImage;
    out += "," + le16(0) + le16(0) + le16(g.imageWidth) + le16(g.imageHeight);
    out += static_cast<char>((g.interlaced ? 0x40 : 0) | (g.local.empty() ? 0 : 0x80 | tableBits(g.local)));
    out += g.local + static_cast<char>(g.minimumCodeSize) + g.data + g.after;
    return out;
}

// Codes of width 3 (minimum code size 2: clear 4, end 5).
std::string codes3(std::vector<int> values, bool terminate = true) {
    std::vector<std::pair<int, int>> c;
    for (int v : values) c.emplace_back(v, 3);
    return subBlocks(packCodes(c), terminate);
}

const std::vector<uint8_t> kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlack = {0, 0, 0};

std::vector<uint8_t> pixels(std::initializer_list<std::vector<uint8_t>> list) {
    std::vector<uint8_t> out;
    for (const auto& p : list) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class GifReader : public filestest::ImageReaderTest {
protected:
    int readGif(const std::string& file, Picture& p) { return readIntoBuffer(plotlib::qqrdgif, file, p); }
};

TEST_F(GifReader, NetpbmPicturesDecodeToNetpbmsPixels) {
    if (!haveTools({"pamtogif", "giftopnm", "pnmquant", "ppmtopgm", "pgmtopbm"})) GTEST_SKIP();
    writeTestPpm("in.ppm");
    writeTestPpm("big.ppm", 301, 203);  // codes past 4095: the table starts again
    struct Case {
        const char* make;  // writes t.gif
    } cases[] = {
        {"pnmquant 256 in.ppm | pamtogif"},
        {"pnmquant 256 in.ppm | pamtogif -interlace"},
        {"pnmquant 16 in.ppm | pamtogif"},
        {"ppmtopgm in.ppm | pgmtopbm -threshold | pamtogif"},  // two colours, minimum code size 2
        {"ppmtopgm in.ppm | pgmtopbm -threshold | pamtogif -interlace"},
        {"pnmquant 256 big.ppm | pamtogif"},
        {"pnmquant 256 big.ppm | pamtogif -interlace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        ASSERT_TRUE(run(std::string(c.make) + " > t.gif 2>/dev/null"));
        Picture got;
        ASSERT_EQ(readGif("t.gif", got), 0);
        expectSame(got, netpbm("giftopnm t.gif | ppmtoppm | pamdepth 255"));
    }
}

// The library's own GIFs (a drawn page, one colour everywhere, and noise
// whose codes run past 4094) read back into the buffer and onto a page.
class GifReadBack : public GifReader, public ::testing::WithParamInterface<int> {};

TEST_P(GifReadBack, LibraryGifReadsBackToThePage) {
    const int kind = GetParam();
    const Picture page = openFilledPage(kind, 97, 61);
    plotlib::rgif("own.gif");
    plotlib::grvfin();
    Picture got;
    ASSERT_EQ(readGif("own.gif", got), 0);
    expectSame(got, page);

    // Drawn on a page at (3, 2): rows and columns beyond it are cut.
    fresh_state();
    openPage(page.width, page.height);
    int status = 9;
    plotlib::qqrdgif(state(), "own.gif", state().deviceCode, page.width, page.height, 3, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
    for (int y : {2, page.height / 2, page.height - 1}) {
        const std::vector<uint8_t> row = pageRow(3, y, page.width - 3);
        const uint8_t* want = page.rgb.data() + 3 * static_cast<size_t>(y - 2) * page.width;
        EXPECT_EQ(row, std::vector<uint8_t>(want, want + row.size())) << "row " << y;
    }
    plotlib::grvfin();
}

INSTANTIATE_TEST_SUITE_P(DrawnOneColourNoise, GifReadBack, ::testing::Values(0, 1, 2));

// Interlaced rows come in the passes' order, and pixels past the last row
// are dropped.
TEST_F(GifReader, InterlacedRowOrder) {
    struct Case {
        int height;
        std::vector<int> rows;
    } cases[] = {
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {5, {0, 4, 2, 1, 3}},
        {3, {0, 2, 1}},
        {2, {0, 1}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        plotlib::GifReadState g;
        g.state = &state();
        uint8_t row[3];
        g.row = row;
        g.tableSize = 1;
        g.imageWidth = 1;
        g.imageHeight = c.height;
        g.interlaced = true;
        std::vector<int> seen;
        for (int k = 0; k < c.height + 3; ++k) {
            if (!g.imageFull) seen.push_back(g.currentRow);
            plotlib::qqgifpix(g, 0);
        }
        EXPECT_EQ(seen, c.rows);
        EXPECT_TRUE(g.imageFull);
    }
}

TEST_F(GifReader, BuiltFilesDecodeAsTheirCodesSay) {
    struct Case {
        const char* what;
        GifParts gif;
        std::vector<uint8_t> pixels;  // the buffer, screen size
    };
    std::vector<Case> cases;
    {
        GifParts g;
        g.data = codes3({4, 0, 1, 5});
        cases.push_back({"global table", g, pixels({kRed, kGreen})});
    }
    {
        GifParts g;
        g.local = std::string("\x00\x00\xff\xff\xff\xff", 6);  // blue, white
        g.data = codes3({4, 0, 1, 5});
        cases.push_back({"local table replaces the global one", g, pixels({{0, 0, 255}, {255, 255, 255}})});
    }
    {
        GifParts g;
        g.screenWidth = 3;
        g.screenHeight = 2;
        g.imageWidth = 2;
        g.data = codes3({4, 1, 0, 5});
        cases.push_back({"image smaller than the screen", g, pixels({kGreen, kRed, kBlack, kBlack, kBlack, kBlack})});
    }
    {
        GifParts g;
        g.screenWidth = 3;
        g.imageWidth = 3;
        g.data = codes3({4, 1, 6, 5});  // 6 is the next free code: 1 then 1 1
        cases.push_back({"code not yet in the table", g, pixels({kGreen, kGreen, kGreen})});
    }
    {
        GifParts g;
        g.imageWidth = 1;
        g.data = codes3({4, 0, 1, 5});
        cases.push_back({"pixels past width x height dropped", g, pixels({kRed, kBlack})});
    }
    {
        GifParts g;
        g.data = codes3({0, 1, 5});
        cases.push_back({"no clear code at the start", g, pixels({kRed, kGreen})});
    }
    {
        GifParts g;
        g.data = codes3({4, 1, 0});  // no end code: the terminator ends the data
        cases.push_back({"data without end code", g, pixels({kGreen, kRed})});
    }
    {
        GifParts g;
        // Graphic control with transparent index 2C and a comment with a comma.
        g.beforeImage = std::string("\x21\xf9\x04\x01\x00\x00\x2c\x00", 8) + std::string("\x21\xfe\x03" "a,b\x00", 7);
        g.data = codes3({4, 1, 0, 5});
        cases.push_back({"extensions holding 2C before the image", g, pixels({kGreen, kRed})});
    }
    {
        GifParts g;
        g.data = codes3({4, 0, 1, 5}, false) + std::string("\x21\xfe\x01x\x00\x00", 6);
        cases.push_back({"extension after the end code", g, pixels({kRed, kGreen})});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("t.gif", makeGif(c.gif));
        Picture got;
        ASSERT_EQ(readGif("t.gif", got), 0);
        EXPECT_EQ(got.width, c.gif.screenWidth);
        EXPECT_EQ(got.height, c.gif.screenHeight);
        EXPECT_EQ(got.rgb, c.pixels);
    }
}

TEST_F(GifReader, FaultyFilesGiveTheirStatus) {
    struct Case {
        const char* what;
        GifParts gif;
        int status;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, int status, auto change) {
        GifParts g;
        g.data = codes3({4, 0, 1, 5});
        change(g);
        cases.push_back({what, g, status});
    };
    add("no colour table", -3, [](GifParts& g) { g.global.clear(); });
    add("minimum code size 1", -3, [](GifParts& g) { g.minimumCodeSize = 1; });
    add("minimum code size 12", -3, [](GifParts& g) { g.minimumCodeSize = 12; });
    add("code above the next free code", -3, [](GifParts& g) { g.data = codes3({4, 0, 7, 5}); });
    add("first code after clear beyond the colours", -3, [](GifParts& g) { g.data = codes3({4, 6, 5}); });
    add("index beyond the colour table", -5, [](GifParts& g) { g.data = codes3({4, 0, 3, 5}); });
    add("index 257 with 9-bit roots", -5, [](GifParts& g) {  // not taken as index 1
        g.minimumCodeSize = 9;
        g.data = subBlocks(packCodes({{512, 10}, {0, 10}, {257, 10}, {513, 10}}));
    });
    add("wrong byte after the image data", -3, [](GifParts& g) { g.data = codes3({4, 0, 1, 5}, false) + "\x07"; });
    add("file ends inside the data", -3, [](GifParts& g) {
        g.data = codes3({4, 0, 1, 5}, false);
        g.data.resize(1);
        g.data[0] = 9;  // a sub-block of 9 bytes, none there
        g.after.clear();
    });
    add("zero screen", -3, [](GifParts& g) { g.screenWidth = 0; });
    add("image beyond the picture cap", -2, [](GifParts& g) {
        g.imageWidth = 65535;
        g.imageHeight = 1025;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.gif", makeGif(c.gif));
        Picture p;
        EXPECT_EQ(readGif("bad.gif", p), c.status);
    }
    struct Raw {
        const char* what;
        std::string bytes;
        int status;
    } raws[] = {
        {"no image separator", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00" "abcdef;", 20), -3},
        {"cut inside the logical screen", "GIF89a\x01", -3},
        {"cut inside the colour table", std::string("GIF89a\x01\x00\x01\x00\x81\x00\x00\x01\x02", 15), -3},
    };
    for (const Raw& r : raws) {
        SCOPED_TRACE(r.what);
        write("bad.gif", r.bytes);
        Picture p;
        EXPECT_EQ(readGif("bad.gif", p), r.status);
    }
    Picture p;
    EXPECT_EQ(readGif("missing.gif", p), -1);
}

// On a page, a failing picture keeps the rows delivered before the fault;
// an index beyond the table shows entry 0.
TEST_F(GifReader, RowsBeforeAFaultStayOnThePage) {
    openPage(10, 10);
    GifParts g;
    g.imageWidth = 1;
    g.imageHeight = 3;
    g.screenWidth = 1;
    g.screenHeight = 3;
    g.data = codes3({4, 1, 3, 4, 6, 5});  // green, index 3 (entry 0), then a clear and a code not there
    write("t.gif", makeGif(g));
    int status = 9;
    plotlib::qqrdgif(state(), "t.gif", state().deviceCode, 10, 10, 4, 5, status);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(pageRow(4, 5, 1), kGreen);
    EXPECT_EQ(pageRow(4, 6, 1), kRed);
    EXPECT_EQ(pageRow(4, 7, 1), kBlack);
    EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);

    g.data = codes3({4, 1, 3, 1, 5});
    write("t.gif", makeGif(g));
    plotlib::qqrdgif(state(), "t.gif", state().deviceCode, 10, 10, 6, 5, status);
    EXPECT_EQ(status, -5);
    EXPECT_EQ(pageRow(6, 5, 1), kGreen);
    EXPECT_EQ(pageRow(6, 6, 1), kRed);
    EXPECT_EQ(pageRow(6, 7, 1), kGreen);
    plotlib::grvfin();
}

}  // namespace

}  // namespace gif_reader_test
