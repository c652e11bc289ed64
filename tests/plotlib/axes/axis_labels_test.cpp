// Label texts of axes: numbers, powers and exponent forms, times of day, map
// degrees, dates in three languages and user strings.
#include "plotlib/axes/axis_labels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "plotlib/axes/axis_drawing.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/text/text_fixture.h"

namespace axis_labels_test {

namespace {

class LabelTest : public texttest::TextTest {
protected:
    plotlib::LibraryState::AxisSystem& ax() { return st().axis; }
    std::string label(double v, int axis = 1, int log = 0, int idx = 0) {
        char buf[81];
        std::memset(buf, 'x', sizeof buf);
        plotlib::qqlabtxt(st(), v, idx, log, axis, buf, sizeof buf);
        EXPECT_NE(std::memchr(buf, '\0', sizeof buf), nullptr);
        return buf;
    }
    void set_base(int d, int m, int y, int dayOfYear) {
        st().baseDay = d;
        st().baseMonth = m;
        st().baseYear = y;
        st().baseDayOfYear = dayOfYear;
        st().baseDateSet = 1;
    }
};

TEST_F(LabelTest, MantissaAndPowerOfTen) {
    struct Case {
        double v;
        int digits, mode;
        const char* text;
    } cases[] = {
        {9.96, 1, 2, "1.0E1"},            // the mantissa rounded up to 10
        {-2500, 1, 2, "-2.5E3"},
        {0, 1, 2, "0.0E0"},
        {0.00123, 2, 2, "1.23E-3"},
        {-9.999, 2, 2, "-1.00E1"},
        {1, 0, 2, "1.E0"},
        {12345, -1, 2, "1E4"},
        {2500, 1, 1, "2.5*10[3$"},        // raised exponent, back to the base line
        {2500, 1, 4, "2.5{D}10[3$"},
        {0.05, 1, 1, "5.0*10[-2$"},
        {1e300, 1, 2, "1.0E300"},
    };
    for (const Case& c : cases) {
        char buf[40];
        plotlib::qqnumtxt(st(), c.v, c.digits, buf, sizeof buf, c.mode);
        EXPECT_STREQ(buf, c.text) << c.v << " " << c.mode;
    }
    // Bounded by the size, terminated; no endless scaling of infinities.
    char small[5];
    plotlib::qqnumtxt(st(), -2500, 1, small, sizeof small, 1);
    EXPECT_STREQ(small, "-2.5");
    char buf[40];
    plotlib::qqnumtxt(st(), INFINITY, 1, buf, sizeof buf, 2);
    EXPECT_LT(std::strlen(buf), sizeof buf);
    plotlib::qqnumtxt(st(), NAN, 1, buf, sizeof buf, 1);
    EXPECT_LT(std::strlen(buf), sizeof buf);
}

TEST_F(LabelTest, IntegersAndJoinedParts) {
    struct Int {
        int n;
        const char* text;
    } ints[] = {{0, "0"}, {7, "7"}, {-5, "-5"}, {300, "300"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const Int& c : ints) {
        char buf[12];
        EXPECT_EQ(plotlib::qqitxt(c.n, buf), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buf, c.text);
    }
    struct Join {
        const char *a, *b, *c;
        int la, lb, lc, sep, size;
        const char* text;
    } joins[] = {
        {"5", "Jul", "1999", 5, 5, 5, '-', 81, "5-Jul-1999"},
        {"5", "", "1999", 5, 5, 5, '-', 81, "5-1999"},     // an empty part has no separator
        {"", "", "", 5, 5, 5, '-', 81, ""},
        {"Monday", "Jul", "99", 3, 5, 5, '/', 81, "Mon/Jul/99"},  // each part cut to its length
        {"5", "Jul", "1999", 5, 5, 5, 0, 81, "5Jul1999"},
        {"5", "Jul", "1999", 5, 5, 5, '.', 6, "5.Jul"},  // size 6: five characters
    };
    for (const Join& c : joins) {
        char out[81];
        plotlib::qqjoin3(c.a, c.la, c.b, c.lb, c.c, c.lc, c.sep, out, c.size);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(LabelTest, DatesInThreeLanguages) {
    // 5 July 1999 was a Monday, 3 July 1999 a Saturday, 3 March 2004 a Wednesday.
    struct Case {
        int d, m, y;
        int dayForm, monthForm, yearForm, language, order, separator, upper;
        const char* text;
    } cases[] = {
        {5, 7, 1999, 1, 0, 0, 0, 0, '-', 0, "5-Jul-1999"},
        {5, 7, 1999, 4, 0, 0, 0, 0, '-', 0, "05-Jul-1999"},
        {5, 7, 1999, 1, 0, 1, 0, 0, '-', 0, "5-Jul-99"},
        {5, 3, 2004, 1, 0, 0, 1, 0, '-', 0, "5-M!ar-2004"},  // three letters with the umlaut
        {5, 3, 2004, 1, 3, 0, 1, 0, '-', 0, "5-M!arz-2004"},
        {5, 3, 2004, 1, 0, 0, 1, 0, '-', 1, "5-M!AR-2004"},
        {3, 7, 1999, 0, 2, 2, 1, 0, '-', 0, "Sa"},           // German Saturday
        {4, 7, 1999, 0, 2, 2, 1, 0, '-', 0, "So"},
        {3, 7, 1999, 3, 2, 2, 1, 0, '-', 0, "Sonnabend"},
        {5, 7, 1999, 0, 2, 2, 0, 0, '-', 0, "Mon"},
        {5, 7, 1999, 3, 2, 2, 0, 0, '-', 1, "MONDAY"},
        {3, 3, 2004, 0, 2, 2, 2, 0, '-', 0, "Mi!e"},         // the escape shows as one letter
        {3, 7, 1999, 0, 2, 2, 2, 0, '-', 0, "S!ab"},
        {5, 3, 2004, 1, 5, 0, 1, 0, '-', 0, "5-M-2004"},      // German initials are the English ones
        {5, 1, 2004, 1, 5, 0, 2, 0, '-', 0, "5-E-2004"},      // Spanish: Enero
        {5, 1, 2004, 1, 5, 0, 1, 0, '-', 0, "5-J-2004"},
        {5, 7, 1999, 1, 1, 0, 0, 0, '-', 0, "5-7-1999"},
        {5, 7, 1999, 1, 4, 0, 0, 0, '/', 0, "5/07/1999"},
        {5, 7, 1999, 2, 0, 0, 0, 0, '-', 0, "Jul-1999"},
        {5, 7, 1999, 1, 6, 3, 0, 0, '-', 0, "5"},
        {5, 7, 1999, 1, 0, 0, 0, 1, '-', 0, "5-1999-Jul"},
        {5, 7, 1999, 1, 0, 0, 0, 2, '-', 0, "Jul-5-1999"},
        {5, 7, 1999, 1, 0, 0, 0, 3, '-', 0, "Jul-1999-5"},
        {5, 7, 1999, 1, 0, 0, 0, 4, '-', 0, "1999-5-Jul"},
        {5, 7, 1999, 1, 0, 0, 0, 5, '-', 0, "1999-Jul-5"},
        {5, 7, 1999, 1, 0, 0, 0, 6, '-', 0, ""},
        {5, 7, 1999, 1, 0, 0, 0, 0, 0, 0, "5Jul1999"},
        {5, 7, 12345, 1, 0, 0, 0, 0, '-', 0, "5-Jul-1234"},  // the year is four characters at most
        {5, 7, 2007, 1, 0, 1, 0, 0, '-', 0, "5-Jul-07"},
    };
    for (const Case& c : cases) {
        for (int axis : {1, 3}) {
            const int k = axis - 1;
            ax().dateDayForm[k] = c.dayForm;
            ax().dateMonthForm[k] = c.monthForm;
            ax().dateYearForm[k] = c.yearForm;
            ax().dateLanguage[k] = c.language;
            ax().dateOrder[k] = c.order;
            ax().dateSeparator[k] = c.separator;
            ax().dateUpperCase[k] = c.upper;
            char buf[81];
            plotlib::qqdattxt(st(), c.d, c.m, c.y, axis, buf, sizeof buf);
            EXPECT_STREQ(buf, c.text) << c.d << "." << c.m << "." << c.y << " axis " << axis;
        }
    }
    // Another axis number takes every setting as 0: weekday, month name,
    // full year, no separator.
    char buf[81];
    plotlib::qqdattxt(st(), 5, 7, 1999, 4, buf, sizeof buf);
    EXPECT_STREQ(buf, "MonJul1999");
    // Bounded by the size.
    char small[4];
    ax().dateDayForm[0] = 1;
    ax().dateMonthForm[0] = 0;
    ax().dateYearForm[0] = 0;
    ax().dateLanguage[0] = 0;
    ax().dateOrder[0] = 0;
    ax().dateSeparator[0] = '-';
    plotlib::qqdattxt(st(), 5, 7, 1999, 1, small, sizeof small);
    EXPECT_STREQ(small, "5-J");
}

TEST_F(LabelTest, NumberLabelsOnLinearAndLogarithmicAxes) {
    struct Case {
        int digits, log, form;
        double v;
        const char* text;
    } cases[] = {
        {1, 0, 2, 2.0, "2.0"},
        {-1, 0, 2, 2.0, "2"},
        {0, 0, 2, 2.0, "2."},
        {2, 0, 2, -0.004, "0.00"},      // rounds to zero: no minus sign
        {-1, 1, 2, 3.0, "1000"},        // 10 to the power of the axis value
        {1, 1, 0, 3.0, "3.0"},          // the axis value itself
        {-1, 1, 1, 3.0, "10[3$"},       // "10" with the raised exponent
        {1, 1, 1, -2.0, "10[-2.0$"},
    };
    for (const Case& c : cases) {
        ax().labelDigits[1] = c.digits;
        ax().logLabelForm[1] = c.form;
        EXPECT_EQ(label(c.v, 2, c.log), c.text) << c.v << " " << c.log << " " << c.form;
    }
    // Exponent label types: 2 "*10", 16 "{D}10", 13 "E".
    ax().logLabelForm[0] = 2;
    ax().labelDigits[0] = 1;
    struct Type {
        int type, log;
        double v;
        const char* text;
    } types[] = {{2, 0, 2500, "2.5*10[3$"}, {16, 0, 2500, "2.5{D}10[3$"}, {13, 0, 2500, "2.5E3"},
                 {13, 1, 3, "1.0E3"}, {0, 0, 5, "5.0"}};
    for (const Type& c : types) {
        ax().labelType[0] = c.type;
        EXPECT_EQ(label(c.v, 1, c.log), c.text) << c.type;
    }
    // An axis number outside 1..3 has no settings: an empty text.
    EXPECT_EQ(label(5.0, 0), "");
    EXPECT_EQ(label(5.0, 4), "");
}

TEST_F(LabelTest, TimesOfDay) {
    ax().valueKind[0] = 1;
    struct Case {
        int form, type, colons;
        double v;
        const char* text;
    } cases[] = {
        {0, 1, 0, 34215, "0930"},      // minutes to the nearest minute
        {0, 1, 1, 34215, "09:30"},
        {2, 1, 1, 34215, "09:30:15"},
        {2, 1, 0, 34215, "093015"},
        {0, 1, 0, -60, "2359"},        // a day less 60 s
        {0, 1, 0, 34230, "0931"},      // 30 s round up
        {0, 1, 0, 86370, "0000"},      // 23:59:30 rounds to the next day
        {1, 1, 0, 34215, "10"},        // hours only: 9.5 h round up
        {1, 1, 0, 30000, "8"},
        {0, 11, 1, 34215, "09:30:15"}, // label types 9, 10, 11 choose the form
        {2, 9, 1, 34215, "09:30"},
        {2, 10, 0, 34215, "10"},
        {5, 1, 0, 34215, ""},          // no such form
        {0, 1, 0, -86400.0 * 1000 - 60, "2359"},
    };
    for (const Case& c : cases) {
        ax().timeLabelForm = c.form;
        ax().labelType[0] = c.type;
        ax().timeColons = c.colons;
        EXPECT_EQ(label(c.v), c.text) << c.v << " form " << c.form << " type " << c.type;
    }
    ax().labelType[0] = 1;
    for (double v : {double(NAN), double(INFINITY), -1e300}) EXPECT_EQ(label(v), "");
}

TEST_F(LabelTest, MapDegreesWithDirectionLetters) {
    for (int k = 0; k < 3; ++k) ax().valueKind[k] = 2;
    struct Case {
        int axis, form, type, digits;
        double v;
        const char* text;
    } cases[] = {
        {1, 2, 1, -1, 200, "160[o$ W"},     // normalised to -160
        {1, 2, 1, 1, 200, "160.0[o$ W"},
        {1, 2, 1, -1, 45, "45[o$ E"},
        {1, 2, 1, -1, 0, "0[o$"},           // no letter at zero
        {1, 2, 1, -1, -190, "170[o$ E"},
        {2, 2, 1, -1, 100, "80[o$ N"},      // latitude beyond the pole
        {2, 2, 1, -1, -100, "80[o$ S"},
        {3, 2, 1, -1, 30, "30[o$ N"},
        {1, 3, 1, -1, -30, "30[o$ w"},
        {2, 3, 1, -1, 30, "30[o$ n"},
        {1, 0, 1, -1, 30, "30[o$  "},       // forms 0 and 1: a blank letter
        {1, 1, 1, -1, -30, "-30[o$  "},     // form 1: the value as it is
        {1, 1, 1, -1, 200, "200[o$  "},
        {1, 0, 6, -1, 200, "160[o$ W"},     // types 6 and 15 choose form 2
        {1, 0, 15, -1, 200, "160 W"},       // 15 without the degree sign
        {1, 0, 7, -1, 200, "200[o$  "},     // type 7 form 1
        {1, 0, 8, -1, 200, "160[o$ w"},     // type 8 form 3
        {1, 9, 1, -1, 200, "160[o$"},       // a form beyond the letters has none
        {1, -7, 1, -1, 200, "160[o$"},
    };
    for (const Case& c : cases) {
        st().mapLabelForm = c.form;
        ax().labelType[c.axis - 1] = c.type;
        ax().labelDigits[c.axis - 1] = c.digits;
        EXPECT_EQ(label(c.v, c.axis), c.text) << c.v << " axis " << c.axis << " form " << c.form;
    }
}

TEST_F(LabelTest, DateLabelsAndUserStrings) {
    set_base(1, 1, 2000, 1);
    ax().labelType[0] = 14;
    EXPECT_EQ(label(60.0), "1-Mar-2000");
    EXPECT_EQ(label(59.6), "1-Mar-2000");   // rounded to the day
    EXPECT_EQ(label(-0.6), "31-Dec-1999");
    ax().dateLanguage[0] = 1;
    EXPECT_EQ(label(60.0), "1-M!ar-2000");
    // Far beyond the int range: still a date, no undefined conversion.
    EXPECT_FALSE(label(1e300).empty());

    ax().labelType[1] = 12;
    ax().userLabelCount[1] = 2;
    std::strcpy(ax().userLabels[1][0], "low");
    std::strcpy(ax().userLabels[1][1], "high");
    EXPECT_EQ(label(0, 2, 0, 0), "low");
    EXPECT_EQ(label(0, 2, 0, 1), "high");
    EXPECT_EQ(label(0, 2, 0, 2), "");      // beyond the string count
    EXPECT_EQ(label(0, 2, 0, -1), "");
    ax().userLabelCount[1] = -2;           // reverse order: still two strings
    EXPECT_EQ(label(0, 2, 0, 1), "high");
    ax().userLabelCount[1] = 1000;         // never beyond the 50 strings
    EXPECT_EQ(label(0, 2, 0, 60), "");
    ax().userLabelCount[1] = INT_MIN;
    EXPECT_EQ(label(0, 2, 0, 70), "");
}

TEST_F(LabelTest, TextsStayWithinTheirSize) {
    ax().labelType[0] = 12;
    ax().userLabelCount[0] = 1;
    std::memset(ax().userLabels[0][0], 'L', 32);
    ax().userLabels[0][0][32] = '\0';
    for (int size : {1, 2, 7, 33, 81}) {
        char buf[81];
        std::memset(buf, 'x', sizeof buf);
        plotlib::qqlabtxt(st(), 0.0, 0, 0, 1, buf, size);
        EXPECT_EQ(static_cast<int>(std::strlen(buf)), size - 1 < 32 ? size - 1 : 32) << size;
        for (int k = size; k < 81; ++k) ASSERT_EQ(buf[k], 'x') << size;
    }
}

TEST_F(LabelTest, MapLabelFormAndCountWarningBackAtEveryPlot) {
    st().mapLabelForm = 3;
    st().axisCountWarned = 1;
    {
        coretest::StdoutCapture quiet;
        plotlib::grvfin();
        plotlib::grvini();
    }
    EXPECT_EQ(st().mapLabelForm, 0);
    EXPECT_EQ(st().axisCountWarned, 0);
}

}  // namespace

}  // namespace axis_labels_test
