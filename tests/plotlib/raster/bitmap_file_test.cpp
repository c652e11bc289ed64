/*
 * Tests the helpers for a bitmap's text header and its pixels. qqbmphdw writes nine integers after
 * a fixed prefix and a kind word, and qqbmphdr reads them back. checkBitmapHeader judges whether
 * the values describe a loadable image and may rewrite the layout value. qqpxswap and qqpx4to3
 * reorder or narrow four-byte pixels according to that layout. Every header passes through a real
 * temporary file, so the stream reads and writes themselves are exercised.
 */
#include "plotlib/raster/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bitmap_file_test {

namespace {

using plotlib::kBitmapValues;

// Returns exactly the bytes the writer put out: the file is rewound and read to EOF, so any
// trailing blanks are kept.
std::string writtenHeader(const int (&values)[kBitmapValues], int kind) {
    std::FILE* f = std::tmpfile();
    plotlib::qqbmphdw(f, values, kind);
    std::string out;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
}

// Reads a header from the given bytes; returns qqbmphdr's result.
int readHeader(const std::string& bytes, int (&values)[kBitmapValues]) {
    // The bytes are rewound before reading, so qqbmphdr starts at the first byte; an empty string
    // gives an empty file.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const int result = plotlib::qqbmphdr(f, values);
    std::fclose(f);
    return result;
}

TEST(BitmapHeaderTest, WrittenHeaders) {
    struct Case {
        const char* what;
        int values[kBitmapValues];
        int kind;
        std::string expected;
    };
    // The kind argument chooses the word after the prefix: 0 gives GL, 1 WIN, 2 VIRT, 3 X11 and 4
    // OSX.
    const Case cases[] = {
        {"indexed 853 x 603 raster page",
         {853, 603, 8, 853, 8, 32, 0, 1, 0},
         2,
         "!Bitmap GRAVEX VIRT   853   603     8   853     8    32     0     1     0       "},
        {"RGB OpenGL window",
         {640, 480, 24, 1920, 24, 32, 0, 5, 0},
         0,
         "!Bitmap GRAVEX GL     640   480    24  1920    24    32     0     5     0       "},
        {"six digits are written in full and shift the rest",
         {123456, 2, 24, 370368, 24, 32, 0, 5, 0},
         1,
         "!Bitmap GRAVEX WIN  123456     2    24 370368    24    32     0     5     0       "},
        {"negative values carry their sign",
         {-12, 1, 8, 1, 8, 32, 0, 0, 10},
         3,
         "!Bitmap GRAVEX X11    -12     1     8     1     8    32     0     0    10       "},
        {"kind 4", {1, 1, 8, 1, 8, 32, 0, 1, 0}, 4,
         "!Bitmap GRAVEX OSX      1     1     8     1     8    32     0     1     0       "},
    };
    for (const Case& c : cases) {
        const std::string header = writtenHeader(c.values, c.kind);
        EXPECT_EQ(header, c.expected) << c.what;
        // A six-digit value such as 123456 overflows its column and pushes the rest right, so the
        // 80-byte length is checked only when the first value has at most five digits.
        if (c.values[0] < 100000) {
            EXPECT_EQ(header.size(), 80u) << c.what;
        }
    }
}

TEST(BitmapHeaderTest, WrittenHeaderReadsBack) {
    const int values[kBitmapValues] = {853, 603, 24, 2559, 24, 32, 0, 5, 0};
    int read[kBitmapValues] = {};
    // Kind 2 is written and then read, and all nine values must come back unchanged.
    ASSERT_EQ(readHeader(writtenHeader(values, 2), read), 0);
    for (int i = 0; i < kBitmapValues; ++i) EXPECT_EQ(read[i], values[i]) << i;
}

TEST(BitmapHeaderTest, ReadingAcceptsOnlyTheFirstFourteenCharactersAndAFullHeader) {
    const std::string good = "!Bitmap GRAVEX VIRT   853   603     8   853     8    32     0     1     0       ";
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        int width;  // value 1 when read
    };
    // Indices 0 to 13 hold the fourteen-character prefix, and index 14 is the blank after it. Only
    // a change inside the prefix (index 13) makes reading fail; the blank, the kind word and the
    // field separators are not checked.
    std::string noBlank = good;
    noBlank[14] = 'X';
    std::string otherKind = good;
    otherKind.replace(15, 5, "ABCDE");
    std::string wrongText = good;
    wrongText[13] = 'Y';
    std::string tabs = good;
    tabs[20] = '\t';
    const Case cases[] = {
        {"the written header", good, 0, 853},
        {"fifteenth character not a blank", noBlank, 0, 853},
        {"any kind", otherKind, 0, 853},
        {"tabs separate fields too", tabs, 0, 853},
        {"fourteenth character differs", wrongText, 1, 0},
        {"79 bytes", good.substr(0, 79), 1, 0},
        {"empty file", "", 1, 0},
        {"a BMP file", "BM" + std::string(100, '\0'), 1, 0},
    };
    for (const Case& c : cases) {
        int values[kBitmapValues] = {};
        // Each failing case must also leave values[0] at the 0 it started with.
        EXPECT_EQ(readHeader(c.bytes, values), c.result) << c.what;
        EXPECT_EQ(values[0], c.width) << c.what;
    }
}

TEST(BitmapHeaderTest, FieldsAreReadAsTheLibraryReadsIntegerFields) {
    // A missing field reads as 0; a NUL byte ends the text.
    std::string header = "!Bitmap GRAVEX VIRT    10    20";
    header.resize(80, ' ');
    int values[kBitmapValues];
    ASSERT_EQ(readHeader(header, values), 0);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 20);
    for (int i = 2; i < kBitmapValues; ++i) EXPECT_EQ(values[i], 0) << i;

    std::string withNul = "!Bitmap GRAVEX VIRT    10    20";
    withNul.resize(80, ' ');
    // The NUL lands in the blanks before the second field's digits, so that field reads as 0 while
    // the first still reads 10.
    withNul[28] = '\0';
    ASSERT_EQ(readHeader(withNul, values), 0);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 0);
}

// Result 0 means loadable and 3 means refused. The layout is checked afterwards because the call
// may change it.
TEST(BitmapHeaderTest, LoadabilityOfHeaders) {
    struct Case {
        const char* what;
        int values[kBitmapValues];
        int result;
        int layout;  // value 8 afterwards
    };
    // A 32-bit header whose layout is neither 4 nor 7 comes back as 4. Refused headers keep their
    // layout. The cases refused are a zero width, a negative height, 16 bits, a negative row
    // length, and a row of 29 bytes when 10 pixels need 30. A width of 2147483647 is also refused,
    // since four bytes per pixel overflow an int.
    const Case cases[] = {
        {"indexed page", {853, 603, 8, 853, 8, 32, 0, 1, 0}, 0, 1},
        {"RGB page", {853, 603, 24, 2559, 24, 32, 0, 5, 0}, 0, 5},
        {"padded GDI rows", {10, 5, 24, 32, 24, 32, 0, 5, 0}, 0, 5},
        {"32 bits, layout 4", {10, 5, 32, 40, 32, 32, 0, 4, 0}, 0, 4},
        {"32 bits, layout 7", {10, 5, 32, 40, 32, 32, 0, 7, 0}, 0, 7},
        {"32 bits, layout 0 reads as 4", {10, 5, 32, 40, 32, 32, 0, 0, 0}, 0, 4},
        {"32 bits, layout 9 reads as 4", {10, 5, 32, 40, 32, 32, 0, 9, 0}, 0, 4},
        {"32 bits, layout -1 reads as 4", {10, 5, 32, 40, 32, 32, 0, -1, 0}, 0, 4},
        {"8 bits keep layout 0 (palette remap)", {10, 5, 8, 10, 8, 32, 0, 0, 10}, 0, 0},
        {"zero width", {0, 5, 8, 10, 8, 32, 0, 1, 0}, 3, 1},
        {"negative height", {10, -5, 8, 10, 8, 32, 0, 1, 0}, 3, 1},
        {"16 bits per pixel", {10, 5, 16, 20, 16, 32, 0, 1, 0}, 3, 1},
        {"rows shorter than the pixels", {10, 5, 24, 29, 24, 32, 0, 5, 0}, 3, 5},
        {"row length negative", {10, 5, 8, -10, 8, 32, 0, 1, 0}, 3, 1},
        {"huge width times four", {2147483647, 1, 32, 2147483647, 32, 32, 0, 4, 0}, 3, 4},
    };
    for (const Case& c : cases) {
        int values[kBitmapValues];
        std::copy(std::begin(c.values), std::end(c.values), values);
        EXPECT_EQ(plotlib::checkBitmapHeader(values), c.result) << c.what;
        EXPECT_EQ(values[plotlib::kBmpLayout], c.layout) << c.what;
    }
}

TEST(PixelOrderTest, SwapAndFourToThree) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        int layout;
        std::vector<uint8_t> swapped;
        std::vector<uint8_t> triples;
    };
    const Case cases[] = {
        {4, {3, 2, 1, 4, 7, 6, 5, 8}, {3, 2, 1, 7, 6, 5}},
        {7, {3, 2, 1, 4, 7, 6, 5, 8}, {3, 2, 1, 7, 6, 5}},
        {5, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {6, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p = pixels;
        // Layouts 4 and 7 exchange bytes 0 and 2 of every four-byte pixel; layouts 5, 6, 0 and 1
        // leave the pixels unchanged.
        plotlib::qqpxswap(p.data(), 2, c.layout);
        EXPECT_EQ(p, c.swapped) << c.layout;
        std::vector<uint8_t> out(6, 0xEE);
        // Layouts 4 to 7 drop the fourth byte of each pixel, swapping like qqpxswap for 4 and 7,
        // and return the bytes written (6 for two pixels). Layouts 0 and 1 write nothing and
        // return 0, so the 0xEE fill must survive.
        const int written = plotlib::qqpx4to3(pixels.data(), out.data(), 2, c.layout);
        EXPECT_EQ(written, static_cast<int>(c.triples.size())) << c.layout;
        if (!c.triples.empty()) {
            EXPECT_EQ(out, c.triples) << c.layout;
        } else {
            EXPECT_EQ(out, std::vector<uint8_t>(6, 0xEE)) << c.layout;
        }
    }
}

}  // namespace

}  // namespace bitmap_file_test
