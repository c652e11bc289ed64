// The TIFF reader against pictures written by netpbm's pnmtotiff and
// libtiff's tiffcp (decoded by tifftopnm for the expected pixels), against
// the library's own TIFF files, and against small files built here byte by
// byte for the cases no writer makes.
#include "plotlib/files/tiff_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/plotlib/files/image_reader_fixture.h"

namespace tiff_reader_test {

namespace {

using filestest::run;
using testsupport::Picture;

// TIFF field type numbers for 16-bit SHORT and 32-bit LONG values; any type other than kShort is
// packed as 32 bits.
constexpr uint16_t kShort = 3, kLong = 4;

// A TIFF file put together from data blocks and directory entries: header,
// data, the directory (entries in tag order) and the values that do not fit
// in an entry's value field.
class TiffBuilder {
public:
    // little picks the "II" byte order, otherwise "MM". Every number the builder writes goes
    // through u16 and u32 in that order.
    explicit TiffBuilder(bool little) : little_(little) {}

    // Places bytes in the file; their offset.
    uint32_t data(const std::string& bytes) {
        // Data blocks follow the 8-byte header directly, so the first block sits at offset 8 and,
        // after a 4-byte first block, the second sits at 12.
        const uint32_t at = static_cast<uint32_t>(8 + body_.size());
        body_ += bytes;
        return at;
    }
    TiffBuilder& entry(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
        // Assigning by tag replaces an existing entry for that tag, which lets tests override a
        // field stripTiff already set. The map keeps entries in ascending tag order, as the
        // directory requires.
        entries_[tag] = {type, std::move(values)};
        return *this;
    }
    TiffBuilder& drop(uint16_t tag) {
        // Dropping a tag that was never set changes nothing.
        entries_.erase(tag);
        return *this;
    }
    std::string bytes() const {
        std::string out = little_ ? "II" : "MM";
        out += u16(42);
        std::string body = body_;
        // The body is padded on a copy to an even length so the directory starts on a word
        // boundary. Offsets already handed out by data stay valid because padding only goes at the
        // end.
        if (body.size() % 2 != 0) body += '\0';
        const uint32_t directory = static_cast<uint32_t>(8 + body.size());
        out += u32(directory);
        out += body;
        // Values too big for an entry follow the directory: its start, 2 bytes of count, 12 bytes
        // per entry and the 4-byte next-directory offset. With 12 body bytes and 8 entries that is
        // 20 + 2 + 96 + 4 = 122.
        uint32_t extraAt = directory + 2 + 12 * static_cast<uint32_t>(entries_.size()) + 4;
        std::string dir = u16(static_cast<uint16_t>(entries_.size())), extra;
        for (const auto& [tag, e] : entries_) {
            const auto& [type, values] = e;
            std::string packed;
            for (uint32_t v : values) packed += type == kShort ? u16(static_cast<uint16_t>(v)) : u32(v);
            dir += u16(tag) + u16(type) + u32(static_cast<uint32_t>(values.size()));
            // Up to four bytes, such as two SHORTs or one LONG, go left-justified in the value
            // field, padded with zeros. Longer lists get an offset into the block after the
            // directory, in entry order.
            if (packed.size() <= 4) {
                packed.resize(4, '\0');
                dir += packed;
            } else {
                dir += u32(extraAt + static_cast<uint32_t>(extra.size()));
                extra += packed;
            }
        }
        // A next-directory offset of zero ends the file after this one directory.
        dir += u32(0);
        return out + dir + extra;
    }

    // Low byte first for "II", high byte first for "MM"; u32 splits into two halves ordered the
    // same way.
    std::string u16(uint16_t v) const {
        return little_ ? std::string{static_cast<char>(v), static_cast<char>(v >> 8)}
                       : std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
    }
    std::string u32(uint32_t v) const {
        return little_ ? u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16))
                       : u16(static_cast<uint16_t>(v >> 16)) + u16(static_cast<uint16_t>(v));
    }

private:
    bool little_;
    std::string body_;
    std::map<uint16_t, std::pair<uint16_t, std::vector<uint32_t>>> entries_;
};

// A one-strip picture of the given rows; bits per sample and samples per
// pixel as given (0: the tag left out), photometric and compression left out
// when negative.
TiffBuilder stripTiff(bool little, int width, int height, int bits, int samples, int photometric,
                      int compression, const std::string& rows) {
    TiffBuilder b(little);
    const uint32_t at = b.data(rows);
    b.entry(256, kLong, {static_cast<uint32_t>(width)}).entry(257, kShort, {static_cast<uint32_t>(height)});
    // BitsPerSample gets one value per sample, and still one value when samples is 0 and the
    // SamplesPerPixel tag is left out.
    if (bits > 0) b.entry(258, kShort, std::vector<uint32_t>(static_cast<size_t>(std::max(samples, 1)), bits));
    if (samples > 0) b.entry(277, kShort, {static_cast<uint32_t>(samples)});
    if (photometric >= 0) b.entry(262, kShort, {static_cast<uint32_t>(photometric)});
    if (compression >= 0) b.entry(259, kShort, {static_cast<uint32_t>(compression)});
    // The single strip's offset is where data placed the rows, and its byte count is their full
    // length; no rows-per-strip entry is written.
    b.entry(273, kLong, {at}).entry(279, kLong, {static_cast<uint32_t>(rows.size())});
    return b;
}

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    // Each value keeps its low 8 bits as one char, so 0xFE and -2 give the same byte.
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// LZW codes packed most significant bit first, each with its width.
std::string packCodes(const std::vector<std::pair<int, int>>& codes) {
    std::string out;
    uint32_t acc = 0;
    int n = 0;
    // Bits gather in acc, whole bytes leave from the top, and the mask keeps the n leftover bits;
    // a short last byte is zero-filled at the bottom. Clear code 256 then 65, both 9 bits wide,
    // give 0x80, 0x10 and a final 0x40.
    for (const auto& [code, width] : codes) {
        acc = acc << width | static_cast<uint32_t>(code);
        n += width;
        while (n >= 8) {
            out += static_cast<char>(acc >> (n - 8));
            n -= 8;
        }
        acc &= (1u << n) - 1;
    }
    if (n > 0) out += static_cast<char>(acc << (8 - n));
    return out;
}

class TiffReader : public filestest::ImageReaderTest {
protected:
    // Reads through the fixture's readIntoBuffer with qqrdtiff, returning the status and filling
    // the Picture.
    int readTiff(const std::string& file, Picture& p) { return readIntoBuffer(plotlib::qqrdtiff, file, p); }
    int readBytes(const std::string& bytes, Picture& p) {
        write("b.tif", bytes);
        return readTiff("b.tif", p);
    }
    static std::vector<uint8_t> pixel(const Picture& p, int x, int y) {
        // Pixels are three bytes each, and rows of width pixels follow one another.
        const uint8_t* at = p.rgb.data() + 3 * (static_cast<size_t>(y) * p.width + x);
        return {at[0], at[1], at[2]};
    }
};

// The independent writers' files, in both byte orders, by strips and by
// tiles, decode to the pixels that netpbm decodes.
TEST_F(TiffReader, NetpbmAndLibtiffPicturesDecodeToNetpbmsPixels) {
    // Skips unless every netpbm and libtiff tool used below can be found.
    if (!haveTools({"pnmtotiff", "tifftopnm", "tiffcp", "pnmquant", "ppmtopgm", "pgmtopbm", "pnmdepth", "ppmtoppm",
                    "pamdepth"}))
        GTEST_SKIP();
    writeTestPpm("in.ppm");
    writeTestPpm("big.ppm", 301, 203);  // LZW past 4094 codes: clear codes in the data
    // Grey, thresholded black and white, 16- and 4-colour quantised, 4-bit and 2-bit grey (maxval
    // 15 and 3) and 16-bit (maxval 65535) versions of the test picture give the writers each kind
    // of sample.
    ASSERT_TRUE(run("ppmtopgm in.ppm > g.pgm && pgmtopbm -threshold g.pgm > bw.pbm && pnmquant 16 in.ppm > q16.ppm "
                    "2>/dev/null && pnmquant 4 in.ppm > q4.ppm 2>/dev/null && pnmdepth 15 g.pgm > g4.pgm && "
                    "pnmdepth 3 g.pgm > g2.pgm && pnmdepth 65535 in.ppm > w16.ppm && pnmdepth 65535 g.pgm > w16.pgm"));
    // Each command writes t.tif.
    const char* cases[] = {
        "pnmtotiff in.ppm > t.tif",
        "pnmtotiff -lzw in.ppm > t.tif",
        "pnmtotiff -packbits in.ppm > t.tif",
        "pnmtotiff -lzw -predictor 2 in.ppm > t.tif",
        "pnmtotiff -packbits -rowsperstrip 5 in.ppm > t.tif",  // last strip 3 of 5 rows
        "pnmtotiff -lzw -rowsperstrip 7 in.ppm > t.tif",
        "pnmtotiff -lzw big.ppm > t.tif",
        "pnmtotiff -lzw -predictor 2 big.ppm > t.tif",
        "pnmtotiff g.pgm > t.tif",
        "pnmtotiff -lzw -predictor 2 g.pgm > t.tif",
        "pnmtotiff g4.pgm > t.tif",
        "pnmtotiff g2.pgm > t.tif",
        "pnmtotiff bw.pbm > t.tif",
        "pnmtotiff -miniswhite bw.pbm > t.tif",
        "pnmtotiff -packbits bw.pbm > t.tif",
        "pnmtotiff q16.ppm > t.tif",
        "pnmtotiff -indexbits 4 q16.ppm > t.tif",
        "pnmtotiff -indexbits 2 q4.ppm > t.tif",
        "pnmtotiff -lzw q16.ppm > t.tif",
        "pnmtotiff w16.ppm > t.tif",
        "pnmtotiff w16.pgm > t.tif",
        "pnmtotiff in.ppm > s.tif && tiffcp -B s.tif t.tif",
        "pnmtotiff w16.ppm > s.tif && tiffcp -B s.tif t.tif",
        "pnmtotiff w16.pgm > s.tif && tiffcp -B s.tif t.tif",
        "pnmtotiff -indexbits 4 q16.ppm > s.tif && tiffcp -B s.tif t.tif",
        "pnmtotiff in.ppm > s.tif && tiffcp -c lzw:2 -B s.tif t.tif",
        "pnmtotiff in.ppm > s.tif && tiffcp -t -w 16 -l 16 s.tif t.tif",
        "pnmtotiff in.ppm > s.tif && tiffcp -t -w 16 -l 16 -c lzw -B s.tif t.tif",
        "pnmtotiff in.ppm > s.tif && tiffcp -t -w 32 -l 16 -c packbits s.tif t.tif",
        "pnmtotiff big.ppm > s.tif && tiffcp -t -w 64 -l 48 -c lzw:2 s.tif t.tif",
        "pnmtotiff g.pgm > s.tif && tiffcp -t -w 16 -l 16 -B s.tif t.tif",
        "pnmtotiff bw.pbm > s.tif && tiffcp -t -w 16 -l 16 s.tif t.tif",
        "pnmtotiff q16.ppm > s.tif && tiffcp -t -w 16 -l 16 -c lzw s.tif t.tif",
    };
    for (const char* make : cases) {
        SCOPED_TRACE(make);
        // Removing t.tif first keeps a command that fails before writing from leaving the previous
        // case's file to be read again.
        std::filesystem::remove("t.tif");
        ASSERT_TRUE(run(std::string("(") + make + ") 2>/dev/null"));
        Picture got;
        ASSERT_EQ(readTiff("t.tif", got), 0);
        // tifftopnm decodes the same file. ppmtoppm and pamdepth 255 then bring grey, bitmap and
        // 16-bit results to 8-bit RGB for the comparison.
        expectSame(got, netpbm("tifftopnm t.tif 2>/dev/null | ppmtoppm | pamdepth 255"));
        std::filesystem::remove("t.tif");
    }
}

// One picture stored "II" and "MM" by the same writer reads the same.
TEST_F(TiffReader, BothByteOrdersReadAlike) {
    if (!haveTools({"pnmtotiff", "tiffcp"})) GTEST_SKIP();
    writeTestPpm("in.ppm");
    for (const char* compression : {"none", "lzw", "packbits"}) {
        SCOPED_TRACE(compression);
        const std::string c = compression;
        // tiffcp -L and -B write the same picture little- and big-endian; checking the first two
        // bytes confirms each order before reading.
        ASSERT_TRUE(run("pnmtotiff in.ppm > s.tif && tiffcp -c " + c + " -L s.tif ii.tif && tiffcp -c " + c +
                        " -B s.tif mm.tif"));
        ASSERT_EQ(read("ii.tif").substr(0, 2), "II");
        ASSERT_EQ(read("mm.tif").substr(0, 2), "MM");
        Picture little, big;
        ASSERT_EQ(readTiff("ii.tif", little), 0);
        ASSERT_EQ(readTiff("mm.tif", big), 0);
        expectSame(big, little);
    }
}

// The library's own TIFFs (palette, RGB, black and white; a page of one row
// too) read back to the page's pixels, into the buffer and onto a page.
TEST_F(TiffReader, LibraryTiffsReadBack) {
    struct Case {
        int fill, colourMode, width, height;
    } cases[] = {{0, 0, 97, 61}, {2, 0, 97, 61}, {0, 1, 97, 61}, {2, 1, 97, 61},
                 {0, 2, 97, 61}, {2, 2, 97, 61}, {2, 0, 53, 1},  {2, 1, 53, 1}, {2, 2, 53, 1}};
    // Fills and colour modes vary the page and the kind of TIFF written, and the height of 1
    // checks a picture of a single row.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << k.fill << " mode " << k.colourMode << " " << k.width << "x"
                                        << k.height);
        fresh_state();
        std::filesystem::remove("own.tif");  // rtiff keeps a file that exists
        Picture page = openFilledPage(k.fill, k.width, k.height);
        ASSERT_EQ(page.height, k.height);
        state().rasterColourMode = k.colourMode;
        plotlib::rtiff("own.tif");
        plotlib::grvfin();
        // In mode 2 the expected page is reduced to black and white: any pixel with a nonzero
        // channel becomes white, and the rest become black.
        if (k.colourMode == 2) {
            for (size_t p = 0; p + 2 < page.rgb.size(); p += 3) {
                const uint8_t v = page.rgb[p] | page.rgb[p + 1] | page.rgb[p + 2] ? 255 : 0;
                page.rgb[p] = page.rgb[p + 1] = page.rgb[p + 2] = v;
            }
        }
        Picture got;
        ASSERT_EQ(readTiff("own.tif", got), 0);
        expectSame(got, page);

        // Drawn on a page at (3, 0): columns beyond it are cut.
        fresh_state();
        openPage(page.width, page.height);
        // Status starts at 9, so only a write by qqrdtiff can make it 0.
        int status = 9;
        plotlib::qqrdtiff(state(), "own.tif", state().deviceCode, page.width, page.height, 3, 0, status);
        EXPECT_EQ(status, 0);
        // Drawing onto the page leaves no image buffer behind.
        EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
        for (int y : {0, page.height / 2, page.height - 1}) {
            // Placed at column 3, only width - 3 columns fit. Each page row from column 3 must
            // therefore match the first width - 3 pixels of its source row.
            const std::vector<uint8_t> row = pageRow(3, y, page.width - 3);
            const uint8_t* want = page.rgb.data() + 3 * static_cast<size_t>(y) * page.width;
            EXPECT_EQ(row, std::vector<uint8_t>(want, want + row.size())) << "row " << y;
        }
        plotlib::grvfin();
    }
}

// A header byte n from 0 to 127 copies n + 1 literal bytes, and one from -1 to -127 repeats the
// next byte 1 - n times. So 0xFE, which is -2, gives 0xAA three times, and 0x02 then copies three
// bytes; errors return -12.
TEST_F(TiffReader, PackBits) {
    struct Case {
        std::string data;
        long long room;
        long long result;
        std::string out;
    } cases[] = {
        {bytesOf({0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}), 6, 6, bytesOf({0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x03})},
        {bytesOf({0x80, 0x00, 0x41}), 6, 1, "A"},                             // -128 skipped
        {bytesOf({0x01, 0x41, 0x42, 0xFF, 0x43}), 4, 4, "ABCC"},              // ends when the output is full
        {bytesOf({0x02, 0x41}), 6, -12, ""},                                  // literal run past the data
        {bytesOf({0xFD, 0x41}), 3, -12, ""},                                  // repeat past the output
        {bytesOf({0xFE}), 6, -12, ""},                                        // repeat without its byte
        {bytesOf({0x00, 0x41, 0xFE, 0x42}), 100, 4, "ABBB"},                  // data used up
    };
    for (const Case& c : cases) {
        // Each output is zeroed and exactly room bytes long. The bytes are compared only when n is
        // positive, since a negative n is the error status.
        std::vector<uint8_t> out(static_cast<size_t>(c.room), 0);
        const long long n = plotlib::qqtifpb(reinterpret_cast<const uint8_t*>(c.data.data()),
                                             static_cast<long long>(c.data.size()), out.data(), c.room);
        EXPECT_EQ(n, c.result);
        if (n > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n)), c.out);
        }
    }
}

// 254 literal codes make 511 the next free code: the code after them is 10
// bits wide. A reader that stays at 9 bits reads a different string.
TEST_F(TiffReader, LzwWidensOneCodeEarly) {
    // The 253 literals after the first make entries 258 to 510, so 258 holds bytes 0 and 1.
    // Reading 258 makes entry 511, and 512 is then the code being made.
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    std::string expected;
    for (int c = 0; c < 254; ++c) {
        codes.push_back({c, 9});
        expected += static_cast<char>(c);
    }
    codes.push_back({258, 10});  // the string 0 1
    codes.push_back({512, 10});  // the entry being made: 0 1 0
    codes.push_back({257, 10});
    expected += bytesOf({0, 1, 0, 1, 0});
    const std::string data = packCodes(codes);
    std::vector<uint8_t> out(400);
    const long long n = plotlib::qqtiflzw(reinterpret_cast<const uint8_t*>(data.data()),
                                          static_cast<long long>(data.size()), out.data(), 400);
    // The output is the 254 literal bytes followed by 0 1 and 0 1 0, 259 bytes in all.
    ASSERT_EQ(n, static_cast<long long>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n)), expected);
}

TEST_F(TiffReader, LzwFaultsAndEarlyEnd) {
    struct Case {
        std::vector<std::pair<int, int>> codes;
        long long room;
        long long result;
    } cases[] = {
        {{{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}, 10, 4},   // A B AB
        {{{65, 9}, {66, 9}, {259, 9}, {257, 9}}, 10, 4},             // no clear first; 259 is the entry being made
        {{{256, 9}, {65, 9}, {66, 9}}, 10, 2},                       // no end code: what came stays
        {{{256, 9}, {65, 9}, {260, 9}, {257, 9}}, 10, -12},          // beyond the next free code
        {{{256, 9}, {300, 9}, {257, 9}}, 10, -12},                   // first code after clear not a byte
        {{{256, 9}, {65, 9}, {66, 9}, {67, 9}, {257, 9}}, 2, -12},   // output past the room
        {{{256, 9}, {65, 9}, {257, 9}, {66, 9}}, 10, 1},             // the end code ends the strip
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const std::string data = packCodes(cases[i].codes);
        // Each case's output holds exactly its room, so a room of 2 cannot take A, B and C.
        std::vector<uint8_t> out(static_cast<size_t>(cases[i].room));
        EXPECT_EQ(plotlib::qqtiflzw(reinterpret_cast<const uint8_t*>(data.data()),
                                    static_cast<long long>(data.size()), out.data(), cases[i].room),
                  cases[i].result);
    }
    // 4,095 entries in one table, then one more: the table overflows.
    std::vector<std::pair<int, int>> codes = {{256, 9}, {0, 9}};
    int width = 9;
    // Every code 0 after the first adds one entry, numbered 258 to 4096 in turn. The width grows
    // after the code that makes 511, 1023 or 2047 the next free code, so the last codes are 12
    // bits. The 3,840 decoded bytes fit the 8,000 of room, so -12 comes from the table.
    for (int next = 258; next <= 4096; ++next) {
        codes.push_back({0, width});
        if (next + 1 == 511 || next + 1 == 1023 || next + 1 == 2047) ++width;
    }
    const std::string data = packCodes(codes);
    std::vector<uint8_t> out(8000);
    EXPECT_EQ(plotlib::qqtiflzw(reinterpret_cast<const uint8_t*>(data.data()), static_cast<long long>(data.size()),
                                out.data(), 8000),
              -12);
}

// An LZW strip whose data end before the end code keeps the rows it holds;
// the rows after them stay black.
TEST_F(TiffReader, LzwStripEndingEarlyKeepsItsRows) {
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    for (int k = 0; k < 6; ++k) codes.push_back({10 * (k + 1), 9});  // two rows of three grey bytes
    codes.push_back({77, 9});                                         // a row begun, not finished
    // Width 3, height 4, 8-bit grey with photometric 1 and compression 5, LZW; the code data carry
    // no end code.
    TiffBuilder b = stripTiff(true, 3, 4, 8, 1, 1, 5, packCodes(codes));
    Picture got;
    ASSERT_EQ(readBytes(b.bytes(), got), 0);
    EXPECT_EQ(pixel(got, 0, 0), (std::vector<uint8_t>{10, 10, 10}));
    EXPECT_EQ(pixel(got, 2, 1), (std::vector<uint8_t>{60, 60, 60}));
    // The partial third row is not drawn and the fourth never arrives; both stay black while the
    // status is still 0.
    EXPECT_EQ(pixel(got, 0, 2), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(pixel(got, 2, 3), (std::vector<uint8_t>{0, 0, 0}));
}

// Features the reader refuses, and files it cannot read.
TEST_F(TiffReader, StatusOfUnreadableFiles) {
    // Twelve bytes are exactly one 4 by 3 grey strip at 8 bits.
    const std::string grey(12, '\x40');
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    std::vector<Case> cases;
    // A valid 4 by 3 grey strip with one entry added, or replaced when stripTiff already set that
    // tag.
    auto withEntry = [&](uint16_t tag, uint16_t type, std::vector<uint32_t> v) {
        return stripTiff(true, 4, 3, 8, 1, 1, 1, grey).entry(tag, type, std::move(v)).bytes();
    };
    // By TIFF tag number: 284 planar configuration, 317 predictor, 339 sample format (3 float, 2
    // signed integer), 320 colour map, 259 compression (7 JPEG), 262 photometric. Refused features
    // give -11, and the missing or inconsistent fields below give -3.
    cases.push_back({"separate planes", stripTiff(true, 4, 1, 8, 3, 2, 1, grey).entry(284, kShort, {2}).bytes(), -11});
    cases.push_back({"16 bits with predictor 2",
                     stripTiff(true, 2, 3, 16, 1, 1, 1, grey).entry(317, kShort, {2}).bytes(), -11});
    cases.push_back({"6 samples", stripTiff(true, 2, 1, 8, 6, 2, 1, grey).bytes(), -11});
    cases.push_back({"float RGB", stripTiff(true, 1, 1, 32, 3, 2, 1, grey).entry(339, kShort, {3, 3, 3}).bytes(), -11});
    cases.push_back({"1-bit palette",
                     stripTiff(true, 8, 1, 1, 1, 3, 1, grey).entry(320, kShort, std::vector<uint32_t>(6, 0)).bytes(),
                     -11});
    cases.push_back({"JPEG", withEntry(259, kShort, {7}), -11});
    cases.push_back({"photometric 5", withEntry(262, kShort, {5}), -11});
    cases.push_back(
        {"unequal bits", stripTiff(true, 4, 1, 8, 3, 2, 1, grey).entry(258, kShort, {8, 8, 4}).bytes(), -11});
    cases.push_back({"signed samples", withEntry(339, kShort, {2}), -11});
    cases.push_back({"floating-point predictor", withEntry(317, kShort, {3}), -11});
    cases.push_back({"5 samples compressed", stripTiff(true, 1, 1, 16, 5, 1, 5, grey).bytes(), -11});
    cases.push_back({"no width", stripTiff(true, 4, 3, 8, 1, 1, 1, grey).drop(256).bytes(), -3});
    cases.push_back({"no strips", stripTiff(true, 4, 3, 8, 1, 1, 1, grey).drop(273).bytes(), -3});
    cases.push_back({"fewer byte counts than offsets", withEntry(273, kLong, {8, 12}), -3});
    cases.push_back({"palette without colour map", stripTiff(true, 4, 3, 8, 1, 3, 1, grey).bytes(), -3});
    {
        // The three SHORTs take 6 bytes, too many for the entry, and are the only values placed
        // after the directory, so cutting 2 bytes cuts into them.
        std::string cut = withEntry(258, kShort, {8, 8, 8});  // its values are the file's last bytes
        cut.resize(cut.size() - 2);
        cases.push_back({"values beyond the file", cut, -3});
    }
    cases.push_back({"not a TIFF", std::string("IX*\0\x08\0\0\0", 8) + grey, -3});
    cases.push_back({"directory beyond the file", std::string("II*\0\xff\0\0\0", 8), -3});
    cases.push_back({"strip beyond the file", withEntry(273, kLong, {5000}), -12});
    cases.push_back({"byte count beyond the file", withEntry(279, kLong, {5000}), -12});
    // 8193 by 8193 gives -2, even though only 12 bytes of rows exist.
    cases.push_back({"too many pixels", stripTiff(true, 8193, 8193, 8, 1, 1, 1, grey).bytes(), -2});
    cases.push_back({"zero width", stripTiff(true, 0, 3, 8, 1, 1, 1, grey).bytes(), -3});
    // Tile sizes whose product does not fit in 64 bits.
    cases.push_back({"tiles beyond the picture cap",
                     stripTiff(true, 4, 3, 8, 1, 1, 1, grey)
                         .drop(273)
                         .drop(279)
                         .entry(322, kLong, {0xFFFFFFFFu})
                         .entry(323, kLong, {0xFFFFFFFFu})
                         .entry(324, kLong, {8})
                         .entry(325, kLong, {12})
                         .bytes(),
                     -2});
    {
        // Index 2 beyond a colour map of two entries: entry 0, then -5.
        cases.push_back({"index beyond the colour map",
                         stripTiff(true, 3, 1, 8, 1, 3, 1, bytesOf({0, 1, 2}))
                             .entry(320, kShort, {0xFF00, 0x1100, 0, 0x2200, 0, 0x3300})
                             .bytes(),
                         -5});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("b.tif", c.bytes);
        // Each file is read two ways: into a buffer, and onto a fresh 10 by 10 page. Both must
        // give the same status, and neither may leave an image buffer behind.
        for (int target : {0, 1}) {
            // 99 is none of the expected statuses, so a status left unwritten fails.
            int status = 99;
            if (target == 0) {
                Picture p;
                status = readTiff("b.tif", p);  // no buffer is left behind on failure
            } else {
                fresh_state();
                openPage(10, 10);
                plotlib::qqrdtiff(state(), "b.tif", state().deviceCode, 10, 10, 0, 0, status);
                EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
                plotlib::grvfin();
            }
            EXPECT_EQ(status, c.status) << "target " << target;
        }
    }
    int status = 0;
    // A file that does not exist gives -1, even with device code 0, and leaves no buffer.
    plotlib::qqrdtiff(state(), "no such file.tif", 0, 10, 10, 0, 0, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(plotlib::imageBufferOf(state()), nullptr);
}

// A palette index beyond the colour map is drawn with entry 0, and the
// picture ends with -5 after all its rows.
TEST_F(TiffReader, IndexBeyondTheColourMapDrawsEntryZero) {
    // A big-endian 3 by 2 palette picture with indices 0 1 2, then 1 1 1. The colour map lists
    // both reds, then both greens, then both blues, using the high byte of each, so entry 0 is FF
    // 00 00 and entry 1 is 11 22 33.
    TiffBuilder b = stripTiff(false, 3, 2, 8, 1, 3, 1, bytesOf({0, 1, 2, 1, 1, 1}));
    b.entry(320, kShort, {0xFF00, 0x1100, 0, 0x2200, 0, 0x3300});
    write("b.tif", b.bytes());
    openPage(10, 10);
    int status = 0;
    plotlib::qqrdtiff(state(), "b.tif", state().deviceCode, 10, 10, 0, 0, status);
    // The out-of-range index draws entry 0, and the second row is still drawn before -5 is
    // reported.
    EXPECT_EQ(status, -5);
    EXPECT_EQ(pageRow(0, 0, 3), (std::vector<uint8_t>{0xFF, 0, 0, 0x11, 0x22, 0x33, 0xFF, 0, 0}));
    EXPECT_EQ(pageRow(0, 1, 1), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

// Rows delivered before a strip that fails stay on the page.
TEST_F(TiffReader, RowsBeforeAFailingStripStay) {
    // Two strips of one row each, rows per strip 1; the second strip's offset 9999 lies past the
    // file. Read at page offset (2, 3), the first row's four grey-100 pixels land on row 3 from
    // column 2, and row 4 stays black.
    TiffBuilder b(true);
    const uint32_t first = b.data(std::string(4, '\x64'));
    b.entry(256, kShort, {4}).entry(257, kShort, {2}).entry(258, kShort, {8}).entry(262, kShort, {1});
    b.entry(278, kShort, {1}).entry(273, kLong, {first, 9999}).entry(279, kLong, {4, 4});
    write("b.tif", b.bytes());
    openPage(10, 10);
    int status = 0;
    plotlib::qqrdtiff(state(), "b.tif", state().deviceCode, 10, 10, 2, 3, status);
    EXPECT_EQ(status, -12);
    EXPECT_EQ(pageRow(2, 3, 4), std::vector<uint8_t>(12, 100));
    EXPECT_EQ(pageRow(2, 4, 4), std::vector<uint8_t>(12, 0));
}

// Grey, RGB and palette conversions of files no writer here makes: missing
// tags, wide integer and float samples, white-is-zero, predictor, both
// byte orders.
TEST_F(TiffReader, ConversionsOfBuiltFiles) {
    struct Case {
        const char* what;
        TiffBuilder file;
        std::vector<uint8_t> firstRow;  // RGB of the first row
    };
    // le32 writes a little-endian 32-bit word; floatLe copies a float's bits into one, and floatBe
    // reverses those bytes for "MM" files.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto floatLe = [&](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return le32(w);
    };
    auto floatBe = [&](float f) {
        std::string s = floatLe(f);
        std::reverse(s.begin(), s.end());
        return s;
    };
    // 16- and 32-bit samples keep their most significant byte, so 0x1234 gives 0x12. Floats are
    // stretched from the smallest value to the largest: with -1 and 3, the value 0 becomes 255 / 4
    // = 63.75, shown as 64, and 1 becomes 127.5, shown as 128. A single repeated value gives 0.
    std::vector<Case> cases = {
        {"white is zero", stripTiff(true, 3, 1, 8, 1, 0, 1, bytesOf({0, 255, 100})),
         {255, 255, 255, 0, 0, 0, 100, 100, 100}},
        {"no compression, photometric or predictor tag, one sample",
         stripTiff(true, 2, 1, 8, 1, -1, -1, bytesOf({7, 200})), {7, 7, 7, 200, 200, 200}},
        {"no photometric tag, three samples", stripTiff(false, 1, 1, 8, 3, -1, -1, bytesOf({1, 2, 3})),
         {1, 2, 3}},
        {"no samples tag: one", stripTiff(true, 2, 1, 8, 0, 1, 1, bytesOf({9, 8})), {9, 9, 9, 8, 8, 8}},
        {"16-bit grey II", stripTiff(true, 2, 1, 16, 1, 1, 1, bytesOf({0x34, 0x12, 0xFF, 0xAB})),
         {0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}},
        {"16-bit grey MM", stripTiff(false, 2, 1, 16, 1, 1, 1, bytesOf({0x12, 0x34, 0xAB, 0xFF})),
         {0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}},
        {"32-bit grey II", stripTiff(true, 1, 1, 32, 1, 1, 1, bytesOf({1, 2, 3, 0x9A})), {0x9A, 0x9A, 0x9A}},
        {"32-bit grey MM", stripTiff(false, 1, 1, 32, 1, 1, 1, bytesOf({0x9A, 3, 2, 1})), {0x9A, 0x9A, 0x9A}},
        {"16-bit RGB II",
         stripTiff(true, 1, 1, 16, 3, 2, 1, bytesOf({0x01, 0x10, 0x02, 0x20, 0x03, 0x30})), {0x10, 0x20, 0x30}},
        {"float grey II",
         stripTiff(true, 4, 1, 32, 1, 1, 1, floatLe(-1) + floatLe(0) + floatLe(3) + floatLe(1)).entry(339, kShort, {3}),
         {0, 0, 0, 64, 64, 64, 255, 255, 255, 128, 128, 128}},
        {"float grey MM",
         stripTiff(false, 4, 1, 32, 1, 1, 1, floatBe(-1) + floatBe(0) + floatBe(3) + floatBe(1)).entry(339, kShort, {3}),
         {0, 0, 0, 64, 64, 64, 255, 255, 255, 128, 128, 128}},
        {"float grey of one value",
         stripTiff(true, 2, 1, 32, 1, 1, 1, floatLe(5) + floatLe(5)).entry(339, kShort, {3}), {0, 0, 0, 0, 0, 0}},
        {"predictor 2, 8-bit RGB: first pixel as stored",
         stripTiff(true, 2, 1, 8, 3, 2, 1, bytesOf({200, 100, 50, 10, 20, 250})).entry(317, kShort, {2}),
         {200, 100, 50, 210, 120, 44}},
        {"predictor 2, 8-bit grey",
         stripTiff(true, 3, 1, 8, 1, 1, 1, bytesOf({5, 1, 255})).entry(317, kShort, {2}), {5, 5, 5, 6, 6, 6, 5, 5, 5}},
        {"4-bit RGB", stripTiff(true, 1, 1, 4, 3, 2, 1, bytesOf({0x1F, 0x80})), {17, 255, 136}},
        {"2-bit palette",
         stripTiff(false, 4, 1, 2, 1, 3, 1, bytesOf({0x1B}))
             .entry(320, kShort, {0x0000, 0x1100, 0x2200, 0x33FF, 0, 0, 0, 0, 0x0100, 0x0200, 0x0300, 0x0400}),
         {0, 0, 1, 0x11, 0, 2, 0x22, 0, 3, 0x33, 0, 4}},
    };
    // Predictor 2 adds each sample to the one before it modulo 256: 50 + 250 = 300 gives 44, and 6
    // + 255 gives 5. 4-bit samples 1, 15, 8 are multiplied by 17. For the 2-bit palette, 0x1B
    // packs indices 0, 1, 2, 3 from the high bits, and the map's high bytes give reds 00 to 33 and
    // blues 01 to 04.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture got;
        ASSERT_EQ(readBytes(c.file.bytes(), got), 0);
        // The first row is the first 3 * width bytes.
        const std::vector<uint8_t> row(got.rgb.begin(), got.rgb.begin() + 3 * got.width);
        EXPECT_EQ(row, c.firstRow);
    }
}

// Strip offsets and byte counts of two SHORT values sit in the entry's
// value field itself.
TEST_F(TiffReader, TwoShortValuesInTheEntry) {
    // A big-endian 4 by 2 grey picture in two one-row strips at offsets 8 and 12. Each field's two
    // SHORTs fill exactly the 4-byte value field, so no outside values are used.
    TiffBuilder b(false);
    const uint32_t first = b.data(bytesOf({1, 2, 3, 4}));
    const uint32_t second = b.data(bytesOf({5, 6, 7, 8}));
    b.entry(256, kShort, {4}).entry(257, kShort, {2}).entry(258, kShort, {8}).entry(262, kShort, {1});
    b.entry(278, kShort, {1}).entry(273, kShort, {first, second}).entry(279, kShort, {4, 4});
    Picture got;
    ASSERT_EQ(readBytes(b.bytes(), got), 0);
    EXPECT_EQ(pixel(got, 3, 0), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(pixel(got, 0, 1), (std::vector<uint8_t>{5, 5, 5}));
}

// An uncompressed picture of one strip may leave its byte count out: the
// strip then holds every row. With a second strip, or compressed, the count
// is needed.
TEST_F(TiffReader, OneUncompressedStripNeedsNoByteCount) {
    const std::string rows = bytesOf({10, 20, 30, 40, 50, 60});
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        Picture got;
        // Dropping tag 279 leaves one uncompressed strip, which is read as the whole 3 by 2
        // picture in either byte order.
        ASSERT_EQ(readBytes(stripTiff(little, 3, 2, 8, 1, 1, 1, rows).drop(279).bytes(), got), 0);
        ASSERT_EQ(got.width, 3);
        ASSERT_EQ(got.height, 2);
        EXPECT_EQ(pixel(got, 0, 0), (std::vector<uint8_t>{10, 10, 10}));
        EXPECT_EQ(pixel(got, 2, 1), (std::vector<uint8_t>{60, 60, 60}));
    }
    // Two strips with no byte-count entry give -3.
    TiffBuilder two(true);
    const uint32_t first = two.data(bytesOf({1, 2, 3})), second = two.data(bytesOf({4, 5, 6}));
    two.entry(256, kShort, {3}).entry(257, kShort, {2}).entry(258, kShort, {8}).entry(262, kShort, {1});
    two.entry(278, kShort, {1}).entry(273, kLong, {first, second});
    Picture got;
    EXPECT_EQ(readBytes(two.bytes(), got), -3);
}

// The five-sample TIFF into a 16-bit array: sizes per mode, the planes, the
// red, green and blue bytes from samples 3, 2, 1, and a short array.
TEST_F(TiffReader, FiveSamplesIntoAnArray) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        TiffBuilder b(little);
        // 1 x 3 pixels in strips of 2 rows and 1 row; sample s of pixel i
        // is (i + 1) * 0x1000 + s * 0x101 (high byte (i + 1) * 0x10 + s).
        std::string strips[2];
        for (int i = 0; i < 3; ++i)
            for (int s = 1; s <= 5; ++s) strips[i / 2] += b.u16(static_cast<uint16_t>((i + 1) * 0x1000 + s * 0x101));
        // Rows 0 and 1 fill the first strip with 2 pixels × 5 samples × 2 bytes = 20 bytes, and
        // row 2 fills the second with 10, matching the byte counts and rows-per-strip 2.
        const uint32_t a = b.data(strips[0]), c = b.data(strips[1]);
        b.entry(256, kShort, {1}).entry(257, kShort, {3}).entry(258, kShort, {16, 16, 16, 16, 16});
        b.entry(259, kShort, {1}).entry(262, kShort, {1}).entry(277, kShort, {5}).entry(278, kShort, {2});
        b.entry(273, kLong, {a, c}).entry(279, kLong, {20, 10});
        write("five.tif", b.bytes());
        int w = 0, h = 0;
        EXPECT_EQ(plotlib::qqfiltyp(state(), "five.tif", w, h), 10);

        struct Size {
            int mode, size;
        } sizes[] = {{-1, 5}, {0, 15}, {1, 3}, {5, 3}};
        // With no array and size 0, the status is the number of 16-bit values needed: 5 planes of
        // 3 for mode 0, one plane of 3 for modes 1 and 5, and 5 for mode -1, whose 9 packed bytes
        // need five values. One value fewer gives -12.
        for (const Size& s : sizes) {
            int status = 0;
            plotlib::qqrdtif5(state(), "five.tif", nullptr, 0, s.mode, status);
            EXPECT_EQ(status, s.size) << "mode " << s.mode;
            std::vector<int16_t> small(static_cast<size_t>(s.size - 1));
            plotlib::qqrdtif5(state(), "five.tif", small.data(), s.size - 1, s.mode, status);
            EXPECT_EQ(status, -12) << "mode " << s.mode;
        }
        std::vector<int16_t> planes(15, 0);
        int status = 9;
        plotlib::qqrdtif5(state(), "five.tif", planes.data(), 15, 0, status);
        ASSERT_EQ(status, 0);
        // Mode 0 stores plane s - 1 from index (s - 1) * 3, one value per pixel.
        for (int s = 1; s <= 5; ++s)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(static_cast<uint16_t>(planes[static_cast<size_t>((s - 1) * 3 + i)]),
                          (i + 1) * 0x1000 + s * 0x101);
        std::vector<int16_t> one(3, 0);
        // Mode 4 returns that plane alone, where pixel 2 holds 3 * 0x1000 + 4 * 0x101 = 0x3404.
        plotlib::qqrdtif5(state(), "five.tif", one.data(), 3, 4, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(static_cast<uint16_t>(one[2]), 0x3404);
        std::vector<int16_t> packed(6, 0);
        plotlib::qqrdtif5(state(), "five.tif", packed.data(), 6, -1, status);
        ASSERT_EQ(status, 0);
        // Packed three bytes per pixel, each the high byte of its sample: pixel 0's samples 3, 2,
        // 1 give 0x13, 0x12, 0x11. Only the first 9 of the 12 bytes are checked.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(packed.data());
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 9), (std::vector<uint8_t>{0x13, 0x12, 0x11, 0x23, 0x22, 0x21,
                                                                                 0x33, 0x32, 0x31}));
    }
    // A three-sample RGB file gives -11 from qqrdtif5, and a file that is not a TIFF gives -3.
    write("rgb.tif", stripTiff(true, 1, 1, 8, 3, 2, 1, bytesOf({1, 2, 3})).bytes());
    int status = 0;
    plotlib::qqrdtif5(state(), "rgb.tif", nullptr, 0, 0, status);
    EXPECT_EQ(status, -11);
    write("x.tif", "not a tiff at all");
    plotlib::qqrdtif5(state(), "x.tif", nullptr, 0, 0, status);
    EXPECT_EQ(status, -3);
}

}  // namespace

}  // namespace tiff_reader_test
