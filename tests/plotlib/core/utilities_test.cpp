/*
 * Tests the bounded string copy and append, the integer and fixed-point formatters, the
 * number-appending and field-reading helpers, rounding, minimum and maximum searches, rotation and
 * byte splitting. On a fixture record it also tests the device-unit conversion, the y flip and the
 * text span callback. Output buffers in the string and format tests carry guard bytes, so a write
 * past the allowed size fails the test.
 */
#include "plotlib/core/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "plotlib/draw/polyline.h"

namespace utilities_test {

namespace {

using coretest::LibraryTest;

// A buffer that shows any write beyond its end.
struct Guarded {
    // Holds size bytes plus eight more, all '#'; untouched_after(used) checks that nothing from
    // used onwards was written.
    explicit Guarded(int size) : bytes(static_cast<std::size_t>(size) + 8, '#'), size(size) {}
    char* data() { return bytes.data(); }
    bool untouched_after(int used) const {
        for (std::size_t i = static_cast<std::size_t>(used); i < bytes.size(); ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
    std::vector<char> bytes;
    int size;
};

// qqscpy and qqscat keep at most n characters plus the terminator and return the resulting length;
// appending to a string already n long changes nothing.
TEST(StringTest, CopyAndAppendStayWithinTheLimit) {
    struct Case {
        const char* start;
        const char* src;
        int n;
        bool append;
        const char* expected;
        int result;
    };
    const Case cases[] = {
        {"", "abcdef", 4, false, "abcd", 4},
        {"", "ab", 4, false, "ab", 2},
        {"", "abc", 0, false, "", 0},
        {"ab", "cdef", 4, true, "abcd", 4},
        {"ab", "c", 4, true, "abc", 3},
        {"abcd", "ef", 4, true, "abcd", 4},
        {"", "xy", 4, true, "xy", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "+" + c.src);
        Guarded g(c.n);
        std::string(c.start).copy(g.data(), std::string(c.start).size());
        g.data()[std::string(c.start).size()] = '\0';
        const int r = c.append ? plotlib::qqscat(g.data(), c.src, c.n) : plotlib::qqscpy(g.data(), c.src, c.n);
        EXPECT_STREQ(g.data(), c.expected);
        EXPECT_EQ(r, c.result);
        // n characters and the terminator may be written; the bytes after them must still be '#'.
        EXPECT_TRUE(g.untouched_after(c.n + 1));
    }
}

// qqfmti writes into size bytes, terminator included, and pads on the left to width with blanks or
// with zeros placed before the sign. It returns the length written. Width is capped at size - 1,
// so 12 with width 100 in 5 bytes is '  12', and 123456 in 4 bytes keeps its first three digits.
TEST(FormatTest, Integers) {
    struct Case {
        int value, size, width, zeroFill;
        const char* expected;
    };
    const Case cases[] = {
        {7, 11, 4, 1, "0007"},
        {7, 11, 4, 0, "   7"},
        {-5, 11, 0, 0, "-5"},
        {-5, 11, 4, 1, "00-5"},
        {123456, 4, 0, 0, "123"},
        {123456, 4, 8, 0, "123"},
        {0, 11, 0, 0, "0"},
        {42, 1, 0, 0, ""},
        {INT_MIN, 16, 0, 0, "-2147483648"},
        {INT_MAX, 16, 0, 0, "2147483647"},
        {INT_MIN, 16, 14, 0, "   -2147483648"},
        {12, 5, 100, 0, "  12"},
        // No room even for the terminator: nothing is written.
        {42, 0, 0, 0, ""},
        {-7, 0, 4, 1, ""},
        {42, -3, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A size of zero or less gives only the eight guard bytes, which must stay untouched.
        Guarded g(std::max(c.size, 0));
        const int len = plotlib::qqfmti(c.value, g.data(), c.size, c.width, c.zeroFill);
        // With no room, the buffer gets no terminator, so only the length and the guard are
        // checked.
        if (c.size > 0) {
            EXPECT_STREQ(g.data(), c.expected);
        }
        EXPECT_EQ(len, static_cast<int>(std::string(c.expected).size()));
        EXPECT_TRUE(g.untouched_after(std::max(c.size, 0)));
    }
}

// qqfmtf rounds halves away from zero and keeps the point even with 0 decimals, so 12.5 gives
// '13.'; with negative decimals the point is left out. It right-aligns in width, writes NaN and
// Inf as words, and cuts the text to size - 1 characters, so 123.456 in 5 bytes is '123.'.
TEST(FormatTest, FixedPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int decimals, size, width;
        const char* expected;
    };
    const Case cases[] = {
        {0.25, 7, 64, 10, " 0.2500000"},
        {99, 7, 64, 10, "99.0000000"},
        {11.5, 1, 64, 0, "11.5"},
        {-0.004, 2, 64, 0, "0.00"},
        {-0.004, 2, 64, 6, " -0.00"},
        {12.5, 0, 64, 0, "13."},
        {-3.14159, 3, 64, 0, "-3.142"},
        {0.0, 2, 64, 0, "0.00"},
        {1234.5, -1, 64, 0, "1235"},
        {0.05, 1, 64, 0, "0.1"},
        {123.456, 2, 5, 0, "123."},
        {29.7, 1, 64, 10, "      29.7"},
        {nan, 7, 64, 10, "       NaN"},
        {inf, 7, 64, 10, "       Inf"},
        {-inf, 7, 64, 10, "      -Inf"},
        {nan, 2, 64, 0, "NaN"},
        {-inf, 2, 3, 0, "-I"},
        {1e30, 0, 64, 0, "1000000000000000000."},
        {-1e30, 2, 64, 0, "-10000000000000000.00"},
        {1.0, 400, 16, 0, "0.0000000000000"},
        // No room even for the terminator: nothing is written.
        {12.5, 2, 0, 0, ""},
        {-3.0, 0, 0, 10, ""},
        {12.5, 2, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.decimals));
        Guarded g(std::max(c.size, 0));
        const int len = plotlib::qqfmtf(c.value, c.decimals, g.data(), c.size, c.width);
        if (c.size > 0) {
            EXPECT_STREQ(g.data(), c.expected);
        }
        EXPECT_EQ(len, static_cast<int>(std::string(c.expected).size()));
        EXPECT_TRUE(g.untouched_after(std::max(c.size, 0)));
    }
}

// qqsaddi appends a blank and the number, with no blank on an empty string, keeps the total within
// n characters and returns the new length: 'abc' plus ' 12345' cut to 6 gives 'abc 12'. qqsaddf
// does the same with a number of decimals.
TEST(FormatTest, AppendNumbers) {
    struct Case {
        const char* start;
        int value;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"", 3, 20, "3"},
        {" <<<< Warning", 2, 40, " <<<< Warning 2"},
        {"abc", 12345, 6, "abc 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        char buf[64];
        std::string(c.start).copy(buf, sizeof buf);
        buf[std::string(c.start).size()] = '\0';
        EXPECT_EQ(plotlib::qqsaddi(buf, c.value, c.n), static_cast<int>(std::string(c.expected).size()));
        EXPECT_STREQ(buf, c.expected);
    }
    char text[32] = "";
    plotlib::qqsaddf(text, 2.5, 2, 31);
    EXPECT_STREQ(text, "2.50");
    plotlib::qqsaddf(text, -1.0, 1, 31);
    EXPECT_STREQ(text, "2.50 -1.0");
}

// qqnthint returns the k-th integer in the text, counting from 1. Blanks, tabs and line ends
// separate numbers, while other characters inside one are skipped, so '-7x3' reads as -73. A
// missing field or a k of 0 gives 0, and overlong values stop at INT_MAX or INT_MIN.
TEST(FieldTest, NthInteger) {
    struct Case {
        const char* text;
        int k;
        int expected;
    };
    const Case cases[] = {
        {"12 -7x3 9", 2, -73},
        {"12 -7x3 9", 1, 12},
        {"12 -7x3 9", 3, 9},
        {"5", 3, 0},
        {"5", 0, 0},
        {"\t 8\t+44 ", 2, 44},
        {"1 2\n3", 2, 2},
        {"", 1, 0},
        {"99999999999999999999999", 1, INT_MAX},
        {"-99999999999999999999999", 1, INT_MIN},
        {"2147483647", 1, INT_MAX},
        {"-2147483648", 1, INT_MIN},
        {"abc", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.k));
        EXPECT_EQ(plotlib::qqnthint(c.text, c.k), c.expected);
    }
}

TEST(NumberTest, RoundingAndLimits) {
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        {-2.5, -3}, {2.5, 3}, {2.4, 2}, {-2.4, -2}, {0.0, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), INT_MAX},
    };
    // qqnint rounds halves away from zero, clamps to the int range and gives 0 for NaN.
    for (const Case& c : cases) EXPECT_EQ(plotlib::qqnint(c.x), c.expected) << c.x;
    EXPECT_EQ(plotlib::qqmin2(1.0, 2.0), 1.0);
    EXPECT_EQ(plotlib::qqmin2(3.0, 2.0), 2.0);
    // On equal values qqmin2 returns the second, which the sign of -0.0 reveals.
    EXPECT_TRUE(std::signbit(plotlib::qqmin2(0.0, -0.0)));  // equal: the second
    const int ints[] = {3, -9, 12, 0};
    const double doubles[] = {3.5, -9.25, 12.0};
    EXPECT_EQ(plotlib::qqimax(ints, 4), 12);
    EXPECT_EQ(plotlib::qqimin(ints, 4), -9);
    EXPECT_EQ(plotlib::qqimax(ints, 1), 3);
    EXPECT_EQ(plotlib::qqdmax(doubles, 3), 12.0);
    EXPECT_EQ(plotlib::qqdmin(doubles, 3), -9.25);
    // qqspos gives the 1-based position of the first match, or 0 when there is none: 'ca' starts
    // at the third character of abcabc.
    EXPECT_EQ(plotlib::qqspos("abcabc", "ca"), 3);
    EXPECT_EQ(plotlib::qqspos("abc", "x"), 0);
}

class PageUnitsTest : public LibraryTest {};

TEST_F(PageUnitsTest, DeviceUnitsAndFlip) {
    plotlib::LibraryState& s = state();
    struct DevCase {
        double unitScale;
        int n, expected;
    };
    // qqdevu converts n by unitScale: 5 at scale 2 gives 3, and a zero or tiny scale gives INT_MAX
    // instead of overflowing.
    const DevCase devs[] = {{1.0, 36, 36}, {2.0, 5, 3}, {1.0, -3, -2}, {0.0, 5, INT_MAX}, {1e-300, 5, INT_MAX}};
    for (const DevCase& c : devs) {
        s.unitScale = c.unitScale;
        EXPECT_EQ(plotlib::qqdevu(s, c.n), c.expected) << c.unitScale << " " << c.n;
    }
    struct FlipCase {
        uint8_t on, off;
        int y, expected;
    };
    s.pageHeightDev = 2099;
    // A flip needs yFlipOn set and yFlipOff clear, and returns pageHeightDev - y: 2099 - 100 =
    // 1999. 2099 - INT_MIN would overflow int, so it is held at INT_MAX.
    const FlipCase flips[] = {{0, 0, 100, 100}, {1, 0, 100, 1999}, {1, 1, 100, 100}, {1, 0, INT_MIN, INT_MAX}};
    for (const FlipCase& c : flips) {
        s.yFlipOn = c.on;
        s.yFlipOff = c.off;
        EXPECT_EQ(plotlib::qqyflip(s, c.y), c.expected) << int(c.on) << int(c.off) << " " << c.y;
    }
}

TEST(NumberTest, RotateAndSplit) {
    double xs[] = {1.0, 0.0};
    double ys[] = {0.0, 2.0};
    // With sine 1 and cosine 0, points turn a quarter turn counterclockwise: (1, 0) goes to (0, 1)
    // and (0, 2) to (-2, 0).
    plotlib::qqrotpts(xs, ys, 2, 1.0, 0.0);  // a quarter turn
    EXPECT_DOUBLE_EQ(xs[0], 0.0);
    EXPECT_DOUBLE_EQ(ys[0], 1.0);
    EXPECT_DOUBLE_EQ(xs[1], -2.0);
    EXPECT_DOUBLE_EQ(ys[1], 0.0);
    struct Case {
        int word;
        short low, high;
    };
    // qqbytes splits the low 16 bits into a low and a high byte, each as a signed value: 0xff80
    // gives 0x80 as -128 and 0xff as -1, and 0x12345678 keeps only 0x78 and 0x56.
    const Case cases[] = {{0x1234, 0x34, 0x12}, {0xff80, -128, -1}, {0x7f01, 1, 127}, {0x12345678, 0x78, 0x56}, {-1, -1, -1}};
    for (const Case& c : cases) {
        short low = 0, high = 0;
        plotlib::qqbytes(c.word, low, high);
        EXPECT_EQ(low, c.low) << c.word;
        EXPECT_EQ(high, c.high) << c.word;
    }
}

}  // namespace

class UtilitiesSpanTest : public LibraryTest {};

// The filled-text span callback turns the span back by the hatch angle and
// leaves it as one two-point line in the polyline buffer.
TEST_F(UtilitiesSpanTest, TextSpanIsTurnedBackAndDrawnAsOneLine) {
    struct Case {
        double s, c;
        double x0, y0, x1, y1;  // expected page points
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0, 5.0, 10.0, 5.0},     // no rotation
        {1.0, 0.0, 5.0, 0.0, 5.0, -10.0},    // glyph scanned at 90 degrees
    };
    for (const Case& c : cases) {
        plotlib::LibraryState& s = state();
        s.hatchSin = c.s;
        s.hatchCos = c.c;
        const double xs[2] = {0.0, 10.0};
        const double ys[2] = {5.0, 5.0};
        // qqtxspan turns each point back by the hatch angle into the polyline buffer: with sine 1
        // and cosine 0, (0, 5) becomes (5, 0) and (10, 5) becomes (5, -10).
        plotlib::qqtxspan(s, xs, ys);
        ASSERT_EQ(s.pointCount, 2);
        EXPECT_NEAR(s.pointX[0], c.x0, 1e-12);
        EXPECT_NEAR(s.pointY[0], c.y0, 1e-12);
        EXPECT_NEAR(s.pointX[1], c.x1, 1e-12);
        EXPECT_NEAR(s.pointY[1], c.y1, 1e-12);
        // The rotation writes to the buffer, not to the arrays passed in.
        EXPECT_EQ(xs[1], 10.0);  // the filler's arrays stay as they were
    }
}

}  // namespace utilities_test
