// The BMP reader against pictures written by netpbm's ppmtobmp and by the
// library's own writer (decoded by bmptopnm or read from the page for the
// expected pixels), and against small files built here byte by byte: the
// run-length codes, the header sizes and the faults no writer makes.
#include "plotlib/files/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/plotlib/files/image_reader_fixture.h"

namespace bmp_reader_test {

namespace {

using filestest::Picture;
using filestest::run;

// Writes the low byte first, then the next one: le16(0x1234) gives the bytes 0x34, 0x12, the order
// every BMP field needs.
std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Builds a 32-bit little-endian field from two 16-bit halves, low half first.
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Everything a test may vary in a small BMP; the defaults make an uncompressed 8-bit picture two
// pixels wide and one row high with a 40-byte info header.
struct BmpParts {
    int bits = 8;
    int32_t width = 2, height = 1;
    uint32_t compression = 0;
    std::vector<uint32_t> table;  // 0xRRGGBB
    std::string data;             // the pixel data as stored
    uint32_t headerSize = 40;
    int gap = 0;  // bytes between the colour table and the data offset
};

// Lays out the 14-byte file header, the info header, the colour table, the gap and the data, in
// that order. The data offset counts all that comes before the data: with a 40-byte header, four
// table entries and no gap it is 14 + 40 + 16 = 70.
std::string makeBmp(const BmpParts& b) {
    const uint32_t offset = 14 + b.headerSize + 4 * static_cast<uint32_t>(b.table.size()) + b.gap;
    // The file size field is the offset plus the data length, then four reserved zero bytes, then
    // the offset itself.
    std::string out = "BM" + le32(offset + static_cast<uint32_t>(b.data.size())) + le32(0) + le32(offset);
    out += le32(b.headerSize) + le32(static_cast<uint32_t>(b.width)) + le32(static_cast<uint32_t>(b.height));
    // One plane, the depth, the compression code and the data length as the image size.
    out += le16(1) + le16(static_cast<uint32_t>(b.bits)) + le32(b.compression) + le32(static_cast<uint32_t>(b.data.size()));
    // Equal resolutions in both directions, then the colours-used count taken from the table's
    // length (0 when the table is empty), then zero important colours.
    out += le32(2835) + le32(2835) + le32(static_cast<uint32_t>(b.table.size())) + le32(0);
    // Headers past 40 bytes are padded with zeros, so the reader must skip by the header size
    // rather than assume 40.
    if (b.headerSize > 40) out += std::string(b.headerSize - 40, '\0');  // the fields of the larger headers
    // Each entry is stored blue, green, red, then a zero byte.
    for (uint32_t c : b.table) out += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>(c >> 16), 0};
    // The gap bytes are 0xAA, not zero, so a reader that starts at the table's end instead of the
    // data offset gets wrong pixels.
    out += std::string(static_cast<size_t>(b.gap), '\xAA');
    return out + b.data;
}

// A table of n colours, none of them black: entry i is (10 i + 5, i, 255 - i).
std::vector<uint32_t> table(int n) {
    // Blue is 255 - i, which is never zero for the small tables used here, so no entry can be
    // mistaken for black.
    std::vector<uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(static_cast<uint32_t>((10 * i + 5) << 16 | i << 8 | (255 - i)));
    return t;
}
// Pixels of colour indices of table(); -1 is black (nothing delivered).
std::vector<uint8_t> colours(const std::vector<int>& indices) {
    // Three bytes per pixel in red, green, blue order, the same colours that table() packs.
    std::vector<uint8_t> out;
    for (int i : indices) {
        if (i < 0) {
            out.insert(out.end(), {0, 0, 0});
        } else {
            out.insert(out.end(), {static_cast<uint8_t>(10 * i + 5), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i)});
        }
    }
    return out;
}

// readBmp hands qqrdbmp to the shared buffer reader and returns the reader's status, 0 on success.
class BmpReader : public filestest::ImageReaderTest {
protected:
    int readBmp(const std::string& file, Picture& p) { return readIntoBuffer(plotlib::qqrdbmp, file, p); }
};

TEST_F(BmpReader, NetpbmPicturesDecodeToNetpbmsPixels) {
    // Skips the test where the netpbm tools are not installed.
    if (!haveTools({"ppmtobmp", "bmptopnm", "pnmquant", "ppmtopgm", "pgmtopbm"})) GTEST_SKIP();
    writeTestPpm("in.ppm");
    writeTestPpm("w3.ppm", 3, 5);
    writeTestPpm("w33.ppm", 33, 4);
    struct Case {
        const char* make;   // writes t.bmp
        long rowBytes;      // bytes of a row in the file, 0: not checked
        int rows;
    } cases[] = {
        {"ppmtopgm in.ppm | pgmtopbm -threshold | ppmtobmp -bpp 1", 0, 0},
        {"pnmquant 16 in.ppm | ppmtobmp -bpp 4", 0, 0},
        {"pnmquant 256 in.ppm | ppmtobmp -bpp 8", 0, 0},
        {"ppmtobmp -bpp 24 in.ppm", 0, 0},
        {"ppmtobmp -bpp 24 w3.ppm", 12, 5},  // 9 bytes of pixels, 3 of padding
        {"ppmtopgm w33.ppm | pgmtopbm -threshold | ppmtobmp -bpp 1", 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        // Each command writes its BMP to t.bmp; its error output is dropped.
        ASSERT_TRUE(run(std::string(c.make) + " > t.bmp 2>/dev/null"));
        // Checks that each row is padded to a multiple of 4 bytes. Three 24-bit pixels take 9
        // bytes and are padded to 12; 33 one-bit pixels take 5 bytes and are padded to 8.
        if (c.rowBytes > 0) {
            const std::string bytes = read("t.bmp");
            // The data offset is taken from bytes 10 and 11 of the file header; only its low 16
            // bits are read.
            const long offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
            ASSERT_EQ(static_cast<long>(bytes.size()) - offset, c.rowBytes * c.rows);
        }
        Picture got;
        ASSERT_EQ(readBmp("t.bmp", got), 0);
        // The expected pixels are bmptopnm's decoding, brought to 8-bit PPM.
        expectSame(got, netpbm("bmptopnm t.bmp | ppmtoppm | pamdepth 255"));
    }
}

// The library's own BMPs (8-bit palette and 24-bit) read back into the
// buffer and onto a page.
class BmpReadBack : public BmpReader, public ::testing::WithParamInterface<int> {};

TEST_P(BmpReadBack, LibraryBmpReadsBackToThePage) {
    const Picture page = openFilledPage(0, 97, 61);
    // The colour mode is set before rbmp writes, so each parameter writes a different kind of BMP.
    state().rasterColourMode = GetParam();
    plotlib::rbmp("own.bmp");
    plotlib::grvfin();
    Picture got;
    ASSERT_EQ(readBmp("own.bmp", got), 0);
    expectSame(got, page);

    fresh_state();
    openPage(page.width, page.height);
    // The status starts at 9 so that a reader which never sets it cannot pass as 0.
    int status = 9;
    // This time the picture goes onto a fresh page at column 3, row 2, not into the buffer.
    plotlib::qqrdbmp(state(), "own.bmp", state().deviceCode, page.width, page.height, 3, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
    // Page row y holds picture row y - 2. Only the page width less three columns is compared,
    // which is as much of each row as fits.
    for (int y : {2, page.height / 2, page.height - 1}) {
        const std::vector<uint8_t> row = pageRow(3, y, page.width - 3);
        const uint8_t* want = page.rgb.data() + 3 * static_cast<size_t>(y - 2) * page.width;
        EXPECT_EQ(row, std::vector<uint8_t>(want, want + row.size())) << "row " << y;
    }
    plotlib::grvfin();
}

// Colour mode 0: 8-bit palette rows; 1: 24-bit rows.
INSTANTIATE_TEST_SUITE_P(PaletteAndTrueColour, BmpReadBack, ::testing::Values(0, 1));

TEST_F(BmpReader, RunLengthCodes) {
    struct Case {
        const char* what;
        int bits, width, height;
        std::string data;
        std::vector<int> pixels;  // top row first
    } cases[] = {
        {"RLE8 run and odd literal", 8, 8, 1, std::string("\x05\x10\x00\x03\x01\x02\x03\x00\x00\x01", 10),
         {16, 16, 16, 16, 16, 1, 2, 3}},
        {"RLE8 even literal", 8, 4, 1, std::string("\x00\x04\x01\x02\x03\x04\x00\x01", 8), {1, 2, 3, 4}},
        {"RLE8 end of line, rows bottom first", 8, 2, 2, std::string("\x02\x01\x00\x00\x02\x02\x00\x01", 8),
         {2, 2, 1, 1}},
        {"RLE8 delta", 8, 4, 2, std::string("\x01\x05\x00\x02\x02\x01\x01\x03\x00\x01", 10), {-1, -1, -1, 3, 5, -1, -1, -1}},
        {"RLE8 run past the right edge", 8, 3, 1, std::string("\x05\x07\x00\x01", 4), {7, 7, 7}},
        {"RLE8 literal past the right edge", 8, 2, 1, std::string("\x00\x03\x01\x02\x03\x00\x01\x09\x00\x01", 10),
         {1, 2}},
        {"RLE8 rows beyond the picture", 8, 1, 1, std::string("\x01\x04\x00\x00\x01\x06\x00\x01", 8), {4}},
        {"RLE4 run alternates nibbles", 4, 5, 1, std::string("\x05\x12\x00\x01", 4), {1, 2, 1, 2, 1}},
        {"RLE4 literal of two bytes", 4, 3, 1, std::string("\x00\x03\x12\x30\x00\x01", 6), {1, 2, 3}},
        {"RLE4 literal of three bytes", 4, 6, 1, std::string("\x00\x05\x12\x34\x50\x00\x01\x60\x00\x01", 10),
         {1, 2, 3, 4, 5, 6}},
    };
    // In the RLE8 delta case, 01 05 puts index 5 at the bottom left. The delta 00 02 02 01 moves
    // two pixels right and one row up, and 01 03 puts index 3 there. Every pixel left unset stays
    // black.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpParts b;
        b.bits = c.bits;
        b.width = c.width;
        b.height = c.height;
        // Compression 1 is RLE8 and 2 is RLE4; the 8-bit table has 20 entries so that index 16
        // exists.
        b.compression = c.bits == 8 ? 1 : 2;
        b.table = table(c.bits == 8 ? 20 : 16);
        b.data = c.data;
        write("rle.bmp", makeBmp(b));
        Picture got;
        ASSERT_EQ(readBmp("rle.bmp", got), 0);
        // The expected pixels are listed top row first, while the run-length data fills the bottom
        // row first.
        EXPECT_EQ(got.rgb, colours(c.pixels));
    }
}

TEST_F(BmpReader, HeaderSizesDepthsAndRowOrder) {
    // Two rows of two pixels, indices 1 2 on the bottom row and 3 4 on top.
    const std::string rows8 = std::string("\x01\x02\x00\x00\x03\x04\x00\x00", 8);
    const std::vector<int> picture = {3, 4, 1, 2};
    struct Case {
        const char* what;
        BmpParts bmp;
        std::vector<uint8_t> pixels;
    };
    std::vector<Case> cases;
    // Each case starts from the same 2 x 2 picture and changes only what its lambda sets.
    auto add = [&](const char* what, auto change, std::vector<uint8_t> pixels) {
        BmpParts b;
        b.height = 2;
        b.table = table(5);
        b.data = rows8;
        change(b);
        cases.push_back({what, b, pixels});
    };
    add("40-byte header", [](BmpParts&) {}, colours(picture));
    add("108-byte header", [](BmpParts& b) { b.headerSize = 108; }, colours(picture));
    add("124-byte header", [](BmpParts& b) { b.headerSize = 124; }, colours(picture));
    add("gap before the data offset", [](BmpParts& b) { b.gap = 6; }, colours(picture));
    add("negative height: top row first", [](BmpParts& b) { b.height = -2; }, colours({1, 2, 3, 4}));
    add("4-bit", [](BmpParts& b) {
        b.bits = 4;
        b.data = std::string("\x12\x00\x00\x00\x34\x00\x00\x00", 8);
    }, colours(picture));
    add("24-bit", [](BmpParts& b) {
        b.bits = 24;
        b.table.clear();
        // 24-bit pixels are stored blue, green, red, and each 6-byte row is padded to 8 bytes; the
        // stored bottom row 01..06 therefore ends up as the second output row, 3 2 1 6 5 4.
        b.data = std::string("\x01\x02\x03\x04\x05\x06\x00\x00\x07\x08\x09\x0a\x0b\x0c\x00\x00", 16);
    }, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4});
    add("32-bit", [](BmpParts& b) {
        b.bits = 32;
        b.table.clear();
        // The fourth byte of each 32-bit pixel is not colour, and 8-byte rows need no padding.
        b.data = std::string("\x01\x02\x03\xff\x04\x05\x06\xff\x07\x08\x09\xff\x0a\x0b\x0c\xff", 16);
    }, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("t.bmp", makeBmp(c.bmp));
        Picture got;
        ASSERT_EQ(readBmp("t.bmp", got), 0);
        EXPECT_EQ(got.width, 2);
        EXPECT_EQ(got.height, 2);
        EXPECT_EQ(got.rgb, c.pixels);
    }
}

// The statuses: -3 for a malformed or cut-off file, -2 for too many pixels, -5 for an index
// outside the table, -1 for a missing file.
TEST_F(BmpReader, FaultyFilesGiveTheirStatus) {
    struct Case {
        const char* what;
        BmpParts bmp;
        int status;
    };
    std::vector<Case> cases;
    // The base file is a 2 x 1 picture at 8 bits with a four-entry table and one padded row.
    auto add = [&](const char* what, int status, auto change) {
        BmpParts b;
        b.table = table(4);
        b.data = std::string("\x01\x02\x00\x00", 4);
        change(b);
        cases.push_back({what, b, status});
    };
    add("12-byte header", -3, [](BmpParts& b) { b.headerSize = 12; });
    add("16 bits", -3, [](BmpParts& b) { b.bits = 16; b.table.clear(); });
    add("32 bits with bit fields", -3, [](BmpParts& b) { b.bits = 32; b.compression = 3; b.table.clear(); });
    add("RLE8 at 4 bits", -3, [](BmpParts& b) { b.bits = 4; b.compression = 1; });
    add("RLE4 at 8 bits", -3, [](BmpParts& b) { b.compression = 2; });
    add("end of file inside run-length data", -3, [](BmpParts& b) {
        b.compression = 1;
        b.data = std::string("\x02\x01\x00", 3);
    });
    add("end of file inside a literal", -3, [](BmpParts& b) {
        b.compression = 1;
        b.data = std::string("\x00\x05\x01\x02", 4);
    });
    // Three rows are declared but only one row of data is present.
    add("rows cut short", -3, [](BmpParts& b) { b.height = 3; });
    add("zero width", -3, [](BmpParts& b) { b.width = 0; });
    add("zero height", -3, [](BmpParts& b) { b.height = 0; });
    // 16384 x 4097 = 67,125,248 pixels, just over 2^26 = 67,108,864. RLE8 lets the file stay tiny,
    // so only the declared size can trigger -2.
    add("over 2^26 pixels", -2, [](BmpParts& b) {
        b.width = 1 << 14;
        b.height = (1 << 12) + 1;
        b.compression = 1;
    });
    // Index 4 is past the last entry of a four-entry table.
    add("index beyond the colour table", -5, [](BmpParts& b) { b.data = std::string("\x01\x04\x00\x00", 4); });
    add("colour table cut short", -3, [](BmpParts& b) {
        b.table.clear();
        b.data = std::string("\x01\x00", 2);  // no table where 256 entries are due
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.bmp", makeBmp(c.bmp));
        Picture p;
        EXPECT_EQ(readBmp("bad.bmp", p), c.status);
    }
    // Only the signature changes, from BM to BA.
    write("bad.bmp", "BA" + makeBmp(BmpParts{}).substr(2));
    Picture p;
    EXPECT_EQ(readBmp("bad.bmp", p), -3);
    EXPECT_EQ(readBmp("missing.bmp", p), -1);
}

// On a page, the rows delivered before a fault stay; an index beyond the
// table shows entry 0.
TEST_F(BmpReader, RowsBeforeAFaultStayOnThePage) {
    openPage(10, 10);
    BmpParts b;
    b.width = 2;
    b.height = 3;
    b.compression = 1;
    b.table = table(4);
    // 02 01 fills the bottom row with index 1, and 00 00 ends that line. Then 01 09 and 01 02 fill
    // the middle row, and 00 00 ends it. The data ends after the next byte, 02, so the top row
    // never arrives.
    b.data = std::string("\x02\x01\x00\x00\x01\x09\x01\x02\x00\x00\x02", 11);  // row 2 is cut
    write("t.bmp", makeBmp(b));
    int status = 9;
    // The picture's top left goes to page column 4, row 5, so its three rows fall on page rows 5
    // to 7.
    plotlib::qqrdbmp(state(), "t.bmp", state().deviceCode, 10, 10, 4, 5, status);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(pageRow(4, 7, 2), colours({1, 1}));  // file row 0: the picture's bottom row
    EXPECT_EQ(pageRow(4, 6, 2), colours({0, 2}));  // index 9 shows entry 0
    EXPECT_EQ(pageRow(4, 5, 2), colours({-1, -1}));
    EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
    plotlib::grvfin();
}

}  // namespace

}  // namespace bmp_reader_test
