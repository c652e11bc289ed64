// The FITS routines against files built here card by card. Files meant to be
// valid FITS are checked by fitsverify first, so that the tests rest on what
// an independent reader accepts; the faulty ones are built to show one fault.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "plotlib/files/fits_files.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/support/display_tools.h"

namespace fits_files_test {

namespace {

using coretest::StdoutCapture;

// Pads a card to the fixed 80 columns with blanks; text longer than 80 characters is cut, since
// resize also shrinks.
std::string card(const std::string& text) {
    std::string c = text;
    c.resize(80, ' ');
    return c;
}

// A keyword card in the fixed format: numbers and logicals right-justified
// to column 30, strings from column 11.
std::string keyCard(const std::string& key, const std::string& value) {
    // The keyword takes columns 1 to 8 and "= " columns 9 and 10, so the value begins at column
    // 11.
    std::string k = key;
    k.resize(8, ' ');
    std::string v = value;
    // Non-string values shorter than 20 characters get leading blanks up to 20, so their last
    // character lands at column 10 + 20 = 30; "42" gets 18 blanks. Strings (leading quote), empty
    // values and values of 20 or more characters are left as they are.
    if (!v.empty() && v[0] != '\'' && v.size() < 20) v.insert(0, 20 - v.size(), ' ');
    return card(k + "= " + v);
}

// Cards, the END card and the blank padding to a whole block.
std::string header(const std::vector<std::string>& cards) {
    std::string h;
    for (const std::string& c : cards) h += c;
    h += card("END");
    // Rounds up to whole 2880-byte blocks: 10 cards (800 bytes) give 2880, 36 cards give exactly
    // 2880, and 37 cards (2960 bytes) give 5760.
    h.resize((h.size() + 2879) / 2880 * 2880, ' ');
    return h;
}

// Data padded with zeros to a whole block.
std::string padded(const std::string& bytes) {
    std::string d = bytes;
    // Data blocks are filled with zero bytes; "ABCD" becomes 4 bytes of data and 2876 zeros.
    d.resize((d.size() + 2879) / 2880 * 2880, '\0');
    return d;
}

// Writes SIMPLE, BITPIX, NAXIS and one NAXISn per axis in that order, then the extra cards before
// END; the data are left to the caller.
std::string primaryImage(int bitpix, const std::vector<long long>& axes, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> cards = {keyCard("SIMPLE", "T"), keyCard("BITPIX", std::to_string(bitpix)),
                                      keyCard("NAXIS", std::to_string(axes.size()))};
    for (size_t i = 0; i < axes.size(); ++i)
        cards.push_back(keyCard("NAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
    cards.insert(cards.end(), extra.begin(), extra.end());
    return header(cards);
}

// The helpers only write files, run the checker, capture standard output and count descriptors;
// library state comes from the base fixture's state().
class FitsFiles : public coretest::LibraryTest {
protected:
    static void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes as built, and operator<< on a std::string writes all size()
        // characters, embedded zero bytes included.
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }

    // Writes a file that must be valid FITS and has fitsverify check it
    // (missing tool: the check is left out, but fails under CI).
    static void writeValid(const std::string& name, const std::string& bytes) {
        write(name, bytes);
        // The file is written either way, so a test still runs on the unchecked file when the tool
        // is absent.
        if (!testsupport::have("fitsverify")) {
            if (std::getenv("CI") != nullptr) ADD_FAILURE() << "fitsverify is not installed";
            return;
        }
        const std::string report = name + ".verify";
        // With -q only the summary is printed; it goes to a side file whose first line must both
        // start with "verification OK" and come with exit status 0.
        const int rc = std::system(("fitsverify -q " + name + " > " + report + " 2>&1").c_str());
        std::ifstream in(report);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(rc, 0) << line;
        // rfind with start position 0 can only match at the beginning, so this is a prefix test.
        EXPECT_EQ(line.rfind("verification OK", 0), 0u) << line;
    }

    // Standard output of the calls.
    static std::string output(const std::function<void()>& calls) {
        StdoutCapture out;
        calls();
        return out.text();
    }

    static int openFiles() {
        int n = 0;
        // Counts this process's open descriptors from the Linux /proc view; the iterator's own
        // descriptor is in every count, so only differences between two calls mean anything.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    }
};

// Four units: an empty primary one, an IMAGE of 3 x 2 16-bit values, an
// ASCII TABLE of two rows and a BINTABLE of three 32-bit integers.
std::string fourUnits() {
    // The primary unit has NAXIS 0 and so no data; EXTEND T announces the extensions that follow.
    std::string f = header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "0"),
                            keyCard("EXTEND", "T")});
    // 3 x 2 values of 16 bits make 12 bytes of data, padded to one block below.
    f += header({keyCard("XTENSION", "'IMAGE   '"), keyCard("BITPIX", "16"), keyCard("NAXIS", "2"),
                 keyCard("NAXIS1", "3"), keyCard("NAXIS2", "2"), keyCard("PCOUNT", "0"), keyCard("GCOUNT", "1")});
    f += padded(std::string("\x00\x01\x00\x02\x00\x03\x01\x00\x02\x00\x03\x00", 12));
    // Each ASCII table row is 6 characters wide, with the single I6 field starting at column 1,
    // and there are two rows, so 12 bytes of data.
    f += header({keyCard("XTENSION", "'TABLE   '"), keyCard("BITPIX", "8"), keyCard("NAXIS", "2"),
                 keyCard("NAXIS1", "6"), keyCard("NAXIS2", "2"), keyCard("PCOUNT", "0"), keyCard("GCOUNT", "1"),
                 keyCard("TFIELDS", "1"), keyCard("TBCOL1", "1"), keyCard("TFORM1", "'I6      '"),
                 keyCard("TTYPE1", "'NUMBER  '")});
    f += std::string("    12    34");
    // ASCII table data are padded with blanks, not zeros, which is why padded() is not used here.
    f.resize((f.size() + 2879) / 2880 * 2880, ' ');
    // Format 1J is one 32-bit integer, so rows are 4 bytes wide; three rows give 12 bytes. The
    // whole file is seven blocks: one header block for the primary unit, and one header block plus
    // one data block for each extension.
    f += header({keyCard("XTENSION", "'BINTABLE'"), keyCard("BITPIX", "8"), keyCard("NAXIS", "2"),
                 keyCard("NAXIS1", "4"), keyCard("NAXIS2", "3"), keyCard("PCOUNT", "0"), keyCard("GCOUNT", "1"),
                 keyCard("TFIELDS", "1"), keyCard("TFORM1", "'1J      '"), keyCard("TTYPE1", "'COUNT   '")});
    f += padded(std::string("\x00\x00\x00\x07\x00\x00\x00\x08\x00\x00\x00\x09", 12));
    return f;
}

TEST_F(FitsFiles, DataStartAfterTheHeaderAndItsPadding) {
    struct Case {
        int cards;  // the END card included
        int64_t dataStart;
    } cases[] = {{10, 2880}, {36, 2880}, {37, 5760}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        std::vector<std::string> cards = {keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "1"),
                                          keyCard("NAXIS1", "4")};
        while (static_cast<int>(cards.size()) < c.cards - 1) cards.push_back(card("COMMENT filler"));
        writeValid("start.fits", header(cards) + padded("ABCD"));
        EXPECT_EQ(plotlib::fitsopn("start.fits"), 0);
        ASSERT_NE(plotlib::fitsStateOf(state()), nullptr);
        // headerLength is the byte offset of the data, that is, the header rounded up to whole
        // blocks.
        EXPECT_EQ(plotlib::fitsStateOf(state())->header.headerLength, c.dataStart);
        unsigned char got[4] = {};
        // BITPIX 8 with NAXIS1 4 means 4 data bytes, which is also the count returned.
        EXPECT_EQ(plotlib::fitsimg(got, 4), 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "ABCD");
        // Each round closes the file so that the next round reopens the rewritten one.
        plotlib::fitscls();
    }
}

TEST_F(FitsFiles, FloatImageIsReadUnchanged) {
    std::string values;
    for (int i = 0; i < 100 * 50; ++i) {
        // Multiples of 0.5 up to 2499.5 are exact in float, so a byte comparison is enough.
        float v = static_cast<float>(i) * 0.5f;
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // Most significant byte first, the byte order FITS uses for its data.
        for (int k = 3; k >= 0; --k) values.push_back(static_cast<char>(bits >> (8 * k)));
    }
    writeValid("float.fits", primaryImage(-32, {100, 50}) + padded(values));
    ASSERT_EQ(plotlib::fitsopn("float.fits"), 0);
    // A null buffer with size 0 asks only for the data size: 100 x 50 values x 4 bytes = 20000.
    EXPECT_EQ(plotlib::fitsimg(nullptr, 0), 20000);
    // The 0xEE fill makes any byte that is not overwritten show up as a mismatch.
    std::vector<unsigned char> got(20000, 0xEE);
    EXPECT_EQ(plotlib::fitsimg(got.data(), 20000), 20000);
    EXPECT_EQ(std::memcmp(got.data(), values.data(), values.size()), 0);  // big-endian, as in the file

    // One byte short of the size gives -1 and a single warning, which the count below confirms.
    std::string out = output([&] { EXPECT_EQ(plotlib::fitsimg(got.data(), 19999), -1); });
    EXPECT_NE(out.find("Warning 201: Not enough space in array for FITS image in fitsimg"), std::string::npos) << out;
    EXPECT_EQ(state().warningCount, 1);
}

// A header of every value type.
std::string typedHeader() {
    // EXPOSURE carries a comment after its value, and the COMMENT card has no "= " at all.
    return header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "0"), keyCard("FLAG", "F"),
                   keyCard("INTVAL", "42"), keyCard("NEGINT", "-7"), keyCard("FLTVAL", "1.5E3"),
                   keyCard("HALF", "1.5"), keyCard("EMPTY", "''"), keyCard("NAME", "'abc     '"),
                   keyCard("QUOTED", "'it''s   '"), keyCard("CPLXI", "(1, 2)"), keyCard("CPLXF", "(1.5, 2.0)"),
                   keyCard("EXPOSURE", "30 / seconds"),
                   card("COMMENT a card without a value")});
}

TEST_F(FitsFiles, TypesOfValues) {
    writeValid("types.fits", typedHeader());
    ASSERT_EQ(plotlib::fitsopn("types.fits"), 0);
    const struct {
        const char* keyword;
        int type;
    } cases[] = {{"INTVAL", 0}, {"NEGINT", 0}, {"FLTVAL", 1},  {"HALF", 1},   {"EMPTY", 2},    {"NAME", 3},
                 {"QUOTED", 3}, {"SIMPLE", 4}, {"FLAG", 5},    {"CPLXI", 6},  {"CPLXF", 7},
                 {"COMMENT", 9}, {"EXPOSURE", 0}, {"EXPOSURETIME", 0}, {"MISSING", -1}};
    for (const auto& c : cases) EXPECT_EQ(plotlib::fitstyp(c.keyword), c.type) << c.keyword;

    // A null value (fitsverify warns about it) and an unclosed string.
    write("odd.fits", header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "0"),
                              keyCard("UNDEF", "/ no value"), keyCard("OPEN", "'abc")}));
    ASSERT_EQ(plotlib::fitsopn("odd.fits"), 0);
    EXPECT_EQ(plotlib::fitstyp("UNDEF"), 8);
    EXPECT_EQ(plotlib::fitstyp("OPEN"), 9);
}

TEST_F(FitsFiles, ValueTypeScanner) {
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {"  'a' / x", 3},  {"1 / 2.5", 0},     {"' '", 3},      {"''''", 3},   {"'", 9},       {"'abc", 9},
        {"Tx", 4},         {"  F", 5},         {"x T", 0},      {".5", 1},     {".", 8},        {"", 8},
        {"(3.0, 1)", 7},   {"(3, 1)", 6},      {"'' / c", 2},   {"'it''", 9},  {"/ 'x'", 8},   {"-12", 0},
    };
    // The length is passed explicitly, so the scanner reads no further than strlen of the text.
    for (const auto& c : cases)
        EXPECT_EQ(plotlib::qqfitvty(c.text, static_cast<int>(std::strlen(c.text))), c.type) << c.text;
}

TEST_F(FitsFiles, IntegerAndLogicalValues) {
    writeValid("types.fits", typedHeader());
    ASSERT_EQ(plotlib::fitsopn("types.fits"), 0);
    const struct {
        const char* keyword;
        int value;
        // Without a warning a result of -1 cannot be told apart from a real value of -1, so each
        // case checks the output as well.
        const char* warning;  // null: none
    } cases[] = {
        {"SIMPLE", 1, nullptr},
        {"FLAG", 0, nullptr},
        {"INTVAL", 42, nullptr},
        {"NEGINT", -7, nullptr},
        {"EXPOSURETIME", 30, nullptr},  // compared by its first 8 characters
        {"HALF", -1, "Warning 201: Keyword does not match type in FITS file in fitsval"},
        {"NAME", -1, "Warning 201: Keyword does not match type in FITS file in fitsval"},
        {"MISSING", -1, "Warning 200: Keyword is not defined in FITS file in fitsval"},
    };
    for (const auto& c : cases) {
        int got = 0;
        // Capturing per call ties each warning to its keyword, and the successful calls must print
        // nothing.
        std::string out = output([&] { got = plotlib::fitsval(c.keyword); });
        EXPECT_EQ(got, c.value) << c.keyword;
        if (c.warning == nullptr)
            EXPECT_EQ(out, "") << c.keyword;
        else
            EXPECT_NE(out.find(c.warning), std::string::npos) << c.keyword << ": " << out;
    }
}

TEST_F(FitsFiles, FloatingPointValues) {
    writeValid("types.fits", typedHeader());
    ASSERT_EQ(plotlib::fitsopn("types.fits"), 0);
    // fitsflt also accepts integers, so INTVAL and NEGINT come back as 42.0 and -7.0.
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("FLTVAL"), 1500.0);
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("HALF"), 1.5);
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("INTVAL"), 42.0);
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("NEGINT"), -7.0);
    std::string out = output([&] { EXPECT_DOUBLE_EQ(plotlib::fitsflt("NAME"), -1.0); });
    EXPECT_NE(out.find("Warning 203: Keyword does not match type in FITS file in fitsflt"), std::string::npos) << out;
    // A logical is not a number here: SIMPLE gives -1.0 with warning 203.
    out = output([&] { EXPECT_DOUBLE_EQ(plotlib::fitsflt("SIMPLE"), -1.0); });
    EXPECT_NE(out.find("Warning 203"), std::string::npos) << out;
    out = output([&] { EXPECT_DOUBLE_EQ(plotlib::fitsflt("NOTHERE"), -1.0); });
    EXPECT_NE(out.find("Warning 200"), std::string::npos) << out;

    // The reading stops at the first character that cannot continue a number,
    // and at the end of the card for an exponent that reaches its last column.
    write("exp.fits", header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "0"),
                              keyCard("DEXP", "1.25D3"), keyCard("BADEXP", "2.5E+"),
                              card("EDGEEXP = " + std::string(65, ' ') + "1.5E3")}));
    ASSERT_EQ(plotlib::fitsopn("exp.fits"), 0);
    // D is not read as an exponent letter, so the value stops at 1.25; "2.5E+" has no exponent
    // digits and stays 2.5.
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("DEXP"), 1.25);
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("BADEXP"), 2.5);
    EXPECT_DOUBLE_EQ(plotlib::fitsflt("EDGEEXP"), 1500.0);
}

TEST_F(FitsFiles, StringValues) {
    writeValid("types.fits", typedHeader());
    ASSERT_EQ(plotlib::fitsopn("types.fits"), 0);
    const struct {
        const char* keyword;
        int size;
        const char* text;
        // The size counts the terminating zero: "abc     " is 8 characters, so a size of 9 fits
        // exactly, 4 keeps "abc" and 1 leaves only the terminator.
        const char* warning;
    } cases[] = {
        {"NAME", 20, "abc     ", nullptr},  // trailing blanks kept
        {"NAME", 9, "abc     ", nullptr},   // exactly fits
        {"NAME", 4, "abc", "Warning 204: String does not fit into buffer in fitsstr"},
        {"NAME", 1, "", "Warning 204"},
        {"QUOTED", 20, "it''s   ", nullptr},  // a doubled quote stays two characters
        {"EMPTY", 20, "", nullptr},
        {"INTVAL", 20, "", "Warning 201: Keyword does not match type in FITS file in fitsstr"},
        {"MISSING", 20, "", "Warning 200"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The 'x' fill shows both that a terminator was written within the size and that byte 31
        // was never reached.
        std::memset(buffer, 'x', sizeof buffer);
        std::string out = output([&] { plotlib::fitsstr(c.keyword, buffer, c.size); });
        EXPECT_STREQ(buffer, c.text) << c.keyword << " " << c.size;
        EXPECT_EQ(buffer[31], 'x');  // nothing written past the size
        if (c.warning == nullptr)
            EXPECT_EQ(out, "") << c.keyword;
        else
            EXPECT_NE(out.find(c.warning), std::string::npos) << c.keyword << ": " << out;
    }
    char untouched[4] = "xyz";
    // A size of 0 leaves the buffer untouched and is reported as a bad parameter.
    std::string out = output([&] { plotlib::fitsstr("NAME", untouched, 0); });
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_NE(out.find("Warning 2: Incorrect parameter"), std::string::npos) << out;
}

TEST_F(FitsFiles, LookupEndsAtTheEndCard) {
    std::string h = header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "0")});
    // The three cards and END take card slots 0 to 3, so slot 4 lies in the blank padding after
    // END, where no lookup may reach.
    h.replace(4 * 80, 80, keyCard("HIDDEN", "5"));  // in the padding after END
    write("hidden.fits", h);
    ASSERT_EQ(plotlib::fitsopn("hidden.fits"), 0);
    std::string out = output([&] { EXPECT_EQ(plotlib::fitsval("HIDDEN"), -1); });
    EXPECT_NE(out.find("Warning 200"), std::string::npos) << out;
}

TEST_F(FitsFiles, MovingBetweenUnits) {
    writeValid("units.fits", fourUnits());
    ASSERT_EQ(plotlib::fitsopn("units.fits"), 0);
    // The first unit after the open is the primary one, which has no data.
    EXPECT_EQ(plotlib::fitsimg(nullptr, 0), 0);  // NAXIS 0: no data

    // fitshdu takes a 1-based unit number and returns the kind of unit it lands on: 0 primary, 1
    // IMAGE, 2 TABLE, 3 BINTABLE, as the calls here show. The order 3, 2, 4, 1 moves both forward
    // and back.
    EXPECT_EQ(plotlib::fitshdu(3), 2);
    EXPECT_EQ(plotlib::fitsval("TFIELDS"), 1);
    char name[16];
    plotlib::fitsstr("XTENSION", name, sizeof name);
    // The string value keeps its trailing blanks, as written in the card.
    EXPECT_STREQ(name, "TABLE   ");
    unsigned char rows[12];
    ASSERT_EQ(plotlib::fitsimg(rows, sizeof rows), 12);
    // For a table, the data come back as raw row bytes, here the two 6-character rows.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rows), 12), "    12    34");

    EXPECT_EQ(plotlib::fitshdu(2), 1);
    // 3 x 2 values x 2 bytes = 12 bytes.
    EXPECT_EQ(plotlib::fitsimg(nullptr, 0), 12);
    unsigned char pixels[12];
    ASSERT_EQ(plotlib::fitsimg(pixels, sizeof pixels), 12);
    EXPECT_EQ(pixels[1], 1);
    EXPECT_EQ(pixels[10], 3);

    EXPECT_EQ(plotlib::fitshdu(4), 3);
    unsigned char counts[12];
    ASSERT_EQ(plotlib::fitsimg(counts, sizeof counts), 12);
    EXPECT_EQ(counts[3], 7);
    EXPECT_EQ(counts[11], 9);

    EXPECT_EQ(plotlib::fitshdu(1), 0);
    EXPECT_EQ(plotlib::fitsval("EXTEND"), 1);
    // The primary header has no XTENSION card, so this lookup fails; it is the only failed call in
    // the test, hence one warning.
    EXPECT_EQ(plotlib::fitstyp("XTENSION"), -1);
    EXPECT_EQ(state().warningCount, 1);  // the XTENSION lookup only
}

TEST_F(FitsFiles, PastTheLastUnit) {
    writeValid("units.fits", fourUnits());
    ASSERT_EQ(plotlib::fitsopn("units.fits"), 0);
    ASSERT_EQ(plotlib::fitshdu(4), 3);
    // INT_MAX is included as the largest unit number that can be asked for.
    for (int n : {5, 6, INT_MAX}) {
        int got = 0;
        std::string out = output([&] { got = plotlib::fitshdu(n); });
        EXPECT_EQ(got, -1) << n;
        EXPECT_NE(out.find("Warning 201: No HDU in FITS file in fitshdu"), std::string::npos) << out;
    }
    // The current unit stays the fourth.
    EXPECT_EQ(plotlib::fitsStateOf(state())->hduNumber, 4);
    EXPECT_EQ(plotlib::fitstyp("TTYPE1"), 3);

    writeValid("one.fits", primaryImage(8, {4}) + padded("ABCD"));
    ASSERT_EQ(plotlib::fitsopn("one.fits"), 0);
    std::string out = output([&] { EXPECT_EQ(plotlib::fitshdu(2), -1); });
    EXPECT_NE(out.find("Warning 201: No HDU in FITS file"), std::string::npos) << out;
    // A file that simply ends after its last unit must not be read as a second header missing its
    // BITPIX.
    EXPECT_EQ(out.find("Warning 196"), std::string::npos) << out;

    // Data cut short: the next unit would start past the end.
    write("short.fits", primaryImage(8, {4000}) + padded("ABCD"));
    ASSERT_EQ(plotlib::fitsopn("short.fits"), 0);
    out = output([&] { EXPECT_EQ(plotlib::fitshdu(2), -1); });
    EXPECT_NE(out.find("Warning 201: No HDU in FITS file"), std::string::npos) << out;
    // Less than one card after the last unit is no unit.
    write("tail.fits", primaryImage(8, {4}) + padded("ABCD") + std::string(79, ' '));
    ASSERT_EQ(plotlib::fitsopn("tail.fits"), 0);
    EXPECT_EQ(plotlib::fitshdu(2), -1);
}

TEST_F(FitsFiles, OpenStatusOfFaultyHeaders) {
    const struct {
        const char* what;
        std::string bytes;
        int status;
        const char* warning;
    } cases[] = {
        {"no BITPIX", header({keyCard("SIMPLE", "T"), keyCard("NAXIS", "0")}), -3,
         "Warning 196: Keyword BITPIX is not defined in fitsopn"},
        {"no NAXIS", header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8")}), -4,
         "Warning 197: Keyword NAXIS is not defined in fitsopn"},
        {"negative NAXIS", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "-2")}), -4, "Warning 197"},
        {"NAXIS2 missing", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "2"), keyCard("NAXIS1", "5")}), -5,
         "Warning 198: Some NAXISn are not defined in fitsopn"},
        {"negative NAXIS1", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "1"), keyCard("NAXIS1", "-10")}), -5,
         "Warning 198"},
        {"NAXIS1 before NAXIS", header({keyCard("BITPIX", "8"), keyCard("NAXIS1", "5"), keyCard("NAXIS", "1")}), -5,
         "Warning 198"},
        {"axis beyond NAXIS", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "1"), keyCard("NAXIS2", "5")}), -5,
         "Warning 198"},
        {"more axes than cards can give", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "5000")}), -5,
         "Warning 198"},
        {"three-digit axis", header({keyCard("BITPIX", "8"), keyCard("NAXIS", "100"), keyCard("NAXIS100", "1")}),
         -5, "Warning 198"},
        {"empty file", "", -3, "Warning 196"},
        {"no END card", keyCard("BITPIX", "16") + keyCard("NAXIS", "0"), 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("faulty.fits", c.bytes);
        int status = 0;
        std::string out = output([&] { status = plotlib::fitsopn("faulty.fits"); });
        EXPECT_EQ(status, c.status);
        if (c.warning != nullptr)
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        EXPECT_NE(plotlib::fitsStateOf(state()), nullptr);  // registered all the same
    }
    // Only a file that cannot be opened leaves nothing registered.
    std::string out = output([&] { EXPECT_EQ(plotlib::fitsopn("nothere.fits"), -1); });
    EXPECT_NE(out.find("Warning 195: Open error in FITS file in fitsopn"), std::string::npos) << out;
    EXPECT_EQ(plotlib::fitsStateOf(state()), nullptr);
}

TEST_F(FitsFiles, AxisNumbersUpToThreeDigits) {
    std::vector<std::string> cards = {keyCard("BITPIX", "8"), keyCard("NAXIS", "100")};
    // The axis lengths multiply to 1^99 x 3 = 3 bytes of data.
    for (int i = 1; i <= 100; ++i) cards.push_back(keyCard("NAXIS" + std::to_string(i), i == 100 ? "3" : "1"));
    write("many.fits", header(cards) + padded("xyz"));
    ASSERT_EQ(plotlib::fitsopn("many.fits"), 0);
    EXPECT_EQ(plotlib::fitsimg(nullptr, 0), 3);
    // axisLengths is 0-based, so index 99 holds NAXIS100.
    EXPECT_EQ(plotlib::fitsStateOf(state())->header.axisLengths[99], 3);
}

TEST_F(FitsFiles, FaultyPrimaryHeaderStillLeadsToLaterUnits) {
    // No BITPIX in the primary header; the IMAGE after it is sound.
    std::string f = header({keyCard("SIMPLE", "T"), keyCard("NAXIS", "0"), keyCard("EXTEND", "T")});
    f += header({keyCard("XTENSION", "'IMAGE   '"), keyCard("BITPIX", "8"), keyCard("NAXIS", "1"),
                 keyCard("NAXIS1", "3"), keyCard("PCOUNT", "0"), keyCard("GCOUNT", "1")});
    f += padded("abc");
    write("faulty.fits", f);
    // The -3 status does not close the file: its NAXIS can still be read, and the move to the next
    // unit works.
    EXPECT_EQ(plotlib::fitsopn("faulty.fits"), -3);
    EXPECT_EQ(plotlib::fitsval("NAXIS"), 0);
    // 1 is the IMAGE kind.
    EXPECT_EQ(plotlib::fitshdu(2), 1);
    unsigned char got[3];
    EXPECT_EQ(plotlib::fitsimg(got, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "abc");

    // A unit whose data size is unknown (NAXIS2 missing) counts as without
    // data: the next header is looked for right after its header.
    std::string g = header({keyCard("SIMPLE", "T"), keyCard("BITPIX", "8"), keyCard("NAXIS", "2"),
                            keyCard("NAXIS1", "5")});
    g += header({keyCard("XTENSION", "'BINTABLE'"), keyCard("BITPIX", "8"), keyCard("NAXIS", "2"),
                 keyCard("NAXIS1", "1"), keyCard("NAXIS2", "0")});
    write("unknown.fits", g);
    // The missing NAXIS2 gives -5 on open, and the data size query then reports a syntax error.
    EXPECT_EQ(plotlib::fitsopn("unknown.fits"), -5);
    std::string out = output([&] { EXPECT_EQ(plotlib::fitsimg(nullptr, 0), -2); });
    EXPECT_NE(out.find("Warning 202: Syntax error in FITS file in fitsimg"), std::string::npos) << out;
    // 3 is the BINTABLE kind, found right after the first header block because the primary unit is
    // counted as having no data.
    EXPECT_EQ(plotlib::fitshdu(2), 3);
}

TEST_F(FitsFiles, SizesBeyondTheIntRange) {
    // 2^32 x 2^32 x 8 bytes and saturating products: refused, never wrapped.
    const struct {
        const char* what;
        int bitpix;
        std::vector<long long> axes;
    } cases[] = {
        {"64-bit product", 64, {4294967296LL, 4294967296LL}},
        {"beyond int64", -64, {9223372036854775807LL, 9223372036854775807LL, 3}},
        {"just above INT_MAX", 8, {2147483648LL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("huge.fits", primaryImage(c.bitpix, c.axes) + padded("abc"));
        ASSERT_EQ(plotlib::fitsopn("huge.fits"), 0);
        std::string out = output([&] { EXPECT_EQ(plotlib::fitsimg(nullptr, 0), -1); });
        EXPECT_NE(out.find("Warning 201: Not enough space in array for FITS image"), std::string::npos) << out;
        // The end of an oversized data part cannot be placed in the file, so there is no next unit
        // either.
        out = output([&] { EXPECT_EQ(plotlib::fitshdu(2), -1); });
        EXPECT_NE(out.find("Warning 201: No HDU in FITS file"), std::string::npos) << out;
    }
    // An element size from the most negative BITPIX.
    write("minbitpix.fits", primaryImage(INT_MIN, {1}) + padded("abc"));
    ASSERT_EQ(plotlib::fitsopn("minbitpix.fits"), 0);
    // The element size is |BITPIX| / 8 = 2^31 / 8 = 268435456 bytes, worked out without
    // overflowing int, and one element gives that many bytes.
    EXPECT_EQ(plotlib::fitsimg(nullptr, 0), 268435456);
}

TEST_F(FitsFiles, ImageReadErrors) {
    // The header announces 10 data bytes, but only 5 follow it, with no padding.
    write("short.fits", primaryImage(8, {10}) + "12345");
    ASSERT_EQ(plotlib::fitsopn("short.fits"), 0);
    unsigned char got[10];
    std::string out = output([&] { EXPECT_EQ(plotlib::fitsimg(got, 10), -2); });
    EXPECT_NE(out.find("Warning 202: Syntax error in FITS file in fitsimg"), std::string::npos) << out;
    // A negative size is a bad parameter; it gets the same -2 as the short read but a different
    // warning.
    out = output([&] { EXPECT_EQ(plotlib::fitsimg(got, -1), -2); });
    EXPECT_NE(out.find("Warning 2: Incorrect parameter"), std::string::npos) << out;
    EXPECT_NE(plotlib::fitsStateOf(state()), nullptr);  // failures keep the file
}

TEST_F(FitsFiles, EveryRoutineWithoutAnOpenFile) {
    char buffer[8] = "xyz";
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"fitsval", [] { EXPECT_EQ(plotlib::fitsval("SIMPLE"), -1); }},
        {"fitsflt", [] { EXPECT_DOUBLE_EQ(plotlib::fitsflt("SIMPLE"), -1.0); }},
        {"fitstyp", [] { EXPECT_EQ(plotlib::fitstyp("SIMPLE"), -1); }},
        {"fitsstr", [&] { plotlib::fitsstr("SIMPLE", buffer, sizeof buffer); }},
        {"fitsimg", [] { EXPECT_EQ(plotlib::fitsimg(nullptr, 0), -3); }},
        {"fitshdu", [] { EXPECT_EQ(plotlib::fitshdu(1), -6); }},
        {"fitscls", [] { plotlib::fitscls(); }},
    };
    for (const auto& c : cases) {
        std::string out = output(c.call);
        EXPECT_NE(out.find(std::string("Warning 199: No open FITS file in ") + c.what), std::string::npos) << out;
    }
    // fitsstr clears the buffer to an empty string even when no file is open.
    EXPECT_STREQ(buffer, "");
    // Unit number 0 is refused as a bad parameter and returns -1.
    std::string out = output([] { EXPECT_EQ(plotlib::fitshdu(0), -1); });
    EXPECT_NE(out.find("Warning 2: Incorrect parameter in fitshdu!   (0)"), std::string::npos) << out;
}

TEST_F(FitsFiles, OneFileAtATime) {
    writeValid("a.fits", primaryImage(8, {1}, {keyCard("WHICH", "1")}) + padded("a"));
    writeValid("b.fits", primaryImage(8, {1}, {keyCard("WHICH", "2")}) + padded("b"));
    const int before = openFiles();
    ASSERT_EQ(plotlib::fitsopn("a.fits"), 0);
    // One descriptor is held for the open file.
    EXPECT_EQ(openFiles(), before + 1);
    ASSERT_EQ(plotlib::fitsopn("b.fits"), 0);
    // Opening a second file closes the first one, so the count stays the same and lookups now read
    // b.fits.
    EXPECT_EQ(openFiles(), before + 1);  // the first one closed
    EXPECT_EQ(plotlib::fitsval("WHICH"), 2);
    EXPECT_EQ(state().level, 0);
    EXPECT_EQ(state().warningCount, 0);  // no level warning at level 0

    plotlib::fitscls();
    // fitscls both frees the descriptor and removes the FITS state.
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(plotlib::fitsStateOf(state()), nullptr);

    // A failed open leaves no file open, not the earlier one.
    ASSERT_EQ(plotlib::fitsopn("a.fits"), 0);
    // The failed open has already closed a.fits, so the later lookup finds no file open at all.
    EXPECT_EQ(plotlib::fitsopn("missing.fits"), -1);
    EXPECT_EQ(openFiles(), before);
    std::string out = output([] { EXPECT_EQ(plotlib::fitsval("WHICH"), -1); });
    EXPECT_NE(out.find("Warning 199"), std::string::npos) << out;

    // The file goes with the library state.
    ASSERT_EQ(plotlib::fitsopn("a.fits"), 0);
    // Resetting the library state also closes the FITS file held in it.
    coretest::reset_library_state();
    EXPECT_EQ(openFiles(), before);
}

}  // namespace

}  // namespace fits_files_test
