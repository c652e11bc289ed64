#include "platform/edit_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/iostat.h"

namespace platform {
namespace edit_format_test {
namespace {

struct WriteCase {
    const char* format;
    std::vector<FmtItem> items;
    std::vector<std::string> records;
};

std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

TEST(EditFormatWrite, Table) {
    const std::vector<WriteCase> cases = {
        // Iw and Iw.m
        {"(I5)", {42}, {"   42"}},
        {"(I5)", {-42}, {"  -42"}},
        {"(I3)", {1234}, {"***"}},
        {"(I3)", {-99}, {"-99"}},
        {"(I2)", {-99}, {"**"}},
        {"(I6.4)", {7}, {"  0007"}},
        {"(I6.4)", {-7}, {" -0007"}},
        {"(I3.4)", {7}, {"***"}},
        {"(I4.0)", {0}, {"    "}},
        {"(' L=', I4.1)", {0}, {" L=   0"}},
        {"(I20)", {-9000000000000LL}, {"      -9000000000000"}},
        // Fw.d: rounding to nearest, halves away from zero; optional leading zero
        {"(F5.3)", {0.5}, {"0.500"}},
        {"(F4.3)", {0.5}, {".500"}},
        {"(F3.3)", {0.5}, {"***"}},
        {"(F8.4)", {3.14159265}, {"  3.1416"}},
        {"(F6.1)", {-2.35}, {"  -2.4"}},
        {"(F6.1)", {0.25}, {"   0.3"}},
        {"(F6.2)", {-0.125}, {" -0.13"}},
        {"(F4.0)", {2.5}, {"  3."}},
        {"(F4.0)", {-0.4}, {" -0."}},
        {"(F11.2)", {1234.5678}, {"    1234.57"}},
        {"(F6.2)", {99.999}, {"100.00"}},
        {"(F5.2)", {99.999}, {"*****"}},
        {"(F10.2)", {1e300}, {"**********"}},
        // a negative value that rounds to zero keeps its sign; negative zero does not
        {"(F5.2)", {-0.001}, {"-0.00"}},
        {"(F4.2)", {-0.001}, {"-.00"}},
        {"(F3.2)", {-0.001}, {"***"}},
        {"(F5.2)", {-0.0}, {" 0.00"}},
        {"(F10.3)", {0.0}, {"     0.000"}},
        // Ew.d without scale factor: 0.ddd form
        {"(E12.5)", {1234.5}, {" 0.12345E+04"}},
        {"(E10.3)", {-0.00123456}, {"-0.123E-02"}},
        {"(E9.3)", {-0.00123456}, {"-.123E-02"}},
        {"(E8.3)", {-0.00123456}, {"********"}},
        {"(E12.5)", {0.0}, {" 0.00000E+00"}},
        {"(E10.2)", {125.0}, {"  0.13E+03"}},
        // kPEw.d, kPDw.d
        {"(1PE12.5)", {1234.5}, {" 1.23450E+03"}},
        {"(1PE14.7)", {-2.5e-7}, {"-2.5000000E-07"}},
        {"(1PD14.7)", {1.0e-5}, {" 1.0000000D-05"}},
        {"(1PD10.3)", {1.0e-5}, {" 1.000D-05"}},
        {"(1PD14.7)", {0.0}, {" 0.0000000D+00"}},
        {"(1PD12.5)", {-6.02214076e23}, {"-6.02214D+23"}},
        {"(1PD10.3)", {1e-100}, {" 1.000-100"}},
        {"(1PD10.3)", {-1e-100}, {"-1.000-100"}},
        {"(1PD10.3)", {1e200}, {" 1.000+200"}},
        {"(1PD9.3)", {-1e-100}, {"*********"}},
        {"(1PD8.3)", {1.0}, {"********"}},
        {"(1PE9.1)", {0.125}, {"  1.3E-01"}},
        {"(1PE10.2)", {0.125}, {"  1.25E-01"}},
        {"(1PE10.3)", {9.9996}, {" 1.000E+01"}},
        {"(1PE10.3)", {9.9994}, {" 9.999E+00"}},
        {"(2PE11.3)", {1234.5}, {"  12.35E+02"}},
        {"(-1PE11.3)", {1.5}, {"  0.015E+02"}},
        // the scale factor's limits: at -d and at d + 2 no digit is left to show
        {"(4PE11.3)", {1.0}, {"  1000.E-03"}},
        {"(-2PE11.3)", {1.0}, {"  0.001E+03"}},
        {"(5PE11.3)", {1.0}, {"***********"}},
        {"(-3PE11.3)", {1.0}, {"***********"}},
        // a scale factor holds for the later descriptors, F included, until changed
        {"(1P, E10.3, 1X, E10.3)", {1.0, 2.0}, {" 1.000E+00  2.000E+00"}},
        {"(1PE10.3, F6.2)", {1.0, 1.5}, {" 1.000E+00 15.00"}},
        {"(1P, E10.3, 0P, E10.3, F5.1)", {1.0, 1.0, 2.0}, {" 1.000E+00 0.100E+01  2.0"}},
        {"(1PE10.3, /, (E10.3))", {1.0, 2.0, 3.0}, {" 1.000E+00", " 2.000E+00", " 3.000E+00"}},
        // Lw
        {"(L1)", {true}, {"T"}},
        {"(L3)", {false}, {"  F"}},
        // A and Aw: leftmost w characters, or right-aligned
        {"(A)", {"abc"}, {"abc"}},
        {"(A5)", {"abc"}, {"  abc"}},
        {"(A2)", {"abc"}, {"ab"}},
        {"(A3)", {"abc"}, {"abc"}},
        // nX, quoted texts
        {"(1X, A, 3X, A)", {"a", "b"}, {" a   b"}},
        {"(X, A)", {"a"}, {" a"}},
        {"('it''s', \"say \"\"hi\"\"\", ' ''')", {}, {"it'ssay \"hi\" '"}},
        {"(' a, b ', A)", {"c"}, {" a, b c"}},
        // slashes
        {"(A, /, A)", {"x", "y"}, {"x", "y"}},
        {"(A, 2/, A)", {"x", "y"}, {"x", "", "y"}},
        {"(A, 2(/), A)", {"x", "y"}, {"x", "", "y"}},
        {"(/)", {}, {"", ""}},
        {"('abc')", {}, {"abc"}},
        {"(/, A, F11.2, ' s', /, A, '-------------')",
         {" total CPU-time=", 12.5, " abc"},
         {"", " total CPU-time=      12.50 s", " abc-------------"}},
        {"(1X, A92, /, A)", {"Disk full", "next"}, {std::string(84, ' ') + "Disk full", "next"}},
        {"(/, A, 1PE12.5, ' s.', /)", {" time", 0.5}, {"", " time 5.00000E-01 s.", ""}},
        // repeat counts and groups
        {"(3I3)", {1, 2, 3}, {"  1  2  3"}},
        {"(2(A, I2))", {"a", 1, "b", 2}, {"a 1b 2"}},
        {"(1X, 5A1)", {"a", "b", "c", "d", "e"}, {" abcde"}},
        {"(1X, 12('*'))", {}, {" " + stars(12)}},
        {"(2(1X, 2('-', I1)))", {1, 2, 3, 4}, {" -1-2 -3-4"}},
        // output stops at a data descriptor without an item; texts before it are written
        {"(I2, ' x', I2, ' y')", {1}, {" 1 x"}},
        {"(3I3)", {1}, {"  1"}},
        {"(A, /)", {"z"}, {"z", ""}},
        // reuse of the format: from the last group at level one, with its count
        {"(I3)", {1, 2, 3}, {"  1", "  2", "  3"}},
        {"(A, I2)", {"a", 1, "b", 2}, {"a 1", "b 2"}},
        // a position move at the end of a record writes nothing
        {"(A, 2(I2, 1X))", {"h", 1, 2, 3, 4, 5}, {"h 1  2", " 3  4", " 5"}},
        {"(10(1X, F4.1))", {1.0, 2.0}, {"  1.0  2.0"}},
        {"(A, 3X)", {"end"}, {"end"}},
        {"(A, 2(I1), ' ', (I2, '-'))", {"h", 1, 2, 3, 4, 5}, {"h12  3-", " 4-", " 5-"}},
        {"(A, (I1, (I2)), 'e')", {"h", 1, 2, 3, 4}, {"h1 2e", "3 4e"}},
        // blanks outside quotes do not count; lower case descriptors
        {"( 1 x , i 3 , f 6 . 2 )", {5, 1.25}, {"   5  1.25"}},
        // special values
        {"(F10.2)", {std::numeric_limits<double>::infinity()}, {"  Infinity"}},
        {"(1PE5.1)", {-std::numeric_limits<double>::infinity()}, {" -Inf"}},
        {"(F5.1)", {std::numeric_limits<double>::quiet_NaN()}, {"  NaN"}},
        // the page header of the protocol
        {"(A1, 2/, 1X, 129('*'), 2/, A, /, A, 2/, A, 1X, A2, '.', A2, '.', A4, A, 1X, A2, '.', A2, '.', A2, 2/, "
         "1X, 129('*'), /)",
         {"\f", "t1", "t2", "t3", "24", "12", "2023", " at", "13", "05", "09"},
         {"\f", "", " " + stars(129), "", "t1", "t2", "", "t3 24.12.2023 at 13.05.09", "", " " + stars(129),
          ""}},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(format_records(c.format, c.items), c.records) << c.format;
    }
}

TEST(EditFormatWrite, RepeatedCallsWithOneFormatGiveTheSameText) {
    // The second call takes the parsed format from the cache.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(format_records("(1PD12.5, I4)", {-1.5, i}),
                  std::vector<std::string>{"-1.50000D+00   " + std::to_string(i)});
    }
}

// One expected target: I int32, R real, L logical ("T"/"F"), T text (its length
// is that of the expected value).
struct Want {
    char kind;
    std::string value;
};

struct ReadCase {
    const char* format;
    std::vector<std::string> records;
    std::vector<Want> wants;
    int status;
    std::size_t used;
};

TEST(EditFormatRead, Table) {
    const int BAD = iostat::INVALID_CHARACTER;
    const int OVER = iostat::INPUT_OVERFLOW;
    const int END = iostat::END_OF_FILE;
    const std::vector<ReadCase> cases = {
        // I: right-aligned or not, blanks ignored, a short or blank field is zero
        {"(I4)", {"  42"}, {{'I', "42"}}, 0, 1},
        {"(I4)", {" 42"}, {{'I', "42"}}, 0, 1},
        {"(I4)", {"  -7"}, {{'I', "-7"}}, 0, 1},
        {"(I4)", {"+1 2"}, {{'I', "12"}}, 0, 1},
        {"(I4)", {"    "}, {{'I', "0"}}, 0, 1},
        {"(I4)", {""}, {{'I', "0"}}, 0, 1},
        {"(I2, I3)", {"12345"}, {{'I', "12"}, {'I', "345"}}, 0, 1},
        {"(I4)", {"12x4"}, {{'I', ""}}, BAD, 1},
        {"(I4)", {"1.0"}, {{'I', ""}}, BAD, 1},
        {"(I4)", {"1-2"}, {{'I', ""}}, BAD, 1},
        {"(I11)", {"-2147483648"}, {{'I', "-2147483648"}}, 0, 1},
        {"(I11)", {" 2147483648"}, {{'I', ""}}, OVER, 1},
        {"(I20)", {"99999999999999999999"}, {{'I', ""}}, OVER, 1},
        // F, E, D: exponent letters, a sign alone as exponent, implied decimals
        {"(F8.2)", {"  1.5   "}, {{'R', "1.5"}}, 0, 1},
        {"(F8.2)", {"   12345"}, {{'R', "123.45"}}, 0, 1},
        {"(F8.2)", {"  -1 2 3"}, {{'R', "-1.23"}}, 0, 1},
        {"(F8.2)", {"1.5+02"}, {{'R', "150"}}, 0, 1},
        {"(F8.2)", {"1.5-02"}, {{'R', "0.015"}}, 0, 1},
        {"(F8.2)", {"1.5D2"}, {{'R', "150"}}, 0, 1},
        {"(F8.2)", {"1.5d-1"}, {{'R', "0.15"}}, 0, 1},
        {"(F8.2)", {"1.5e2"}, {{'R', "150"}}, 0, 1},
        {"(F8.2)", {"15E1"}, {{'R', "1.5"}}, 0, 1},
        {"(E10.3)", {"  -1.25E-3"}, {{'R', "-0.00125"}}, 0, 1},
        {"(D14.7)", {" 1.0000000D-05"}, {{'R', "1e-5"}}, 0, 1},
        {"(F8.2)", {"        "}, {{'R', "0"}}, 0, 1},
        {"(F8.2)", {"-"}, {{'R', "0"}}, 0, 1},
        {"(F5.1)", {"1.2.3"}, {{'R', ""}}, BAD, 1},
        {"(F5.1)", {"1.5E"}, {{'R', ""}}, BAD, 1},
        {"(F5.1)", {"E5"}, {{'R', ""}}, BAD, 1},
        {"(F5.1)", {"1,5"}, {{'R', ""}}, BAD, 1},
        {"(F6.1)", {"1E999."}, {{'R', ""}}, BAD, 1},
        {"(F6.1)", {"1.E999"}, {{'R', ""}}, OVER, 1},
        {"(F7.1)", {"1.E-999"}, {{'R', "0"}}, 0, 1},
        // a scale factor divides a field without exponent by 10^k
        {"(1PF8.2)", {"1.5"}, {{'R', "0.15"}}, 0, 1},
        {"(1PF8.2)", {"1.5E1"}, {{'R', "15"}}, 0, 1},
        // L
        {"(L3)", {" .T"}, {{'L', "T"}}, 0, 1},
        {"(L7)", {"  .false"}, {{'L', "F"}}, 0, 1},
        {"(L1)", {"t"}, {{'L', "T"}}, 0, 1},
        {"(L3)", {"  x"}, {{'L', ""}}, BAD, 1},
        {"(L3)", {""}, {{'L', ""}}, BAD, 1},
        // A and Aw: a wider field gives its rightmost characters, a narrower is padded
        {"(A)", {"abcdef"}, {{'T', "abcd"}}, 0, 1},
        {"(A6)", {"abcdef"}, {{'T', "cdef"}}, 0, 1},
        {"(A2)", {"abcdef"}, {{'T', "ab  "}}, 0, 1},
        {"(A)", {"ab"}, {{'T', "ab  "}}, 0, 1},
        {"(80A1)", {"xy"}, {{'T', "x"}, {'T', "y"}, {'T', " "}}, 0, 1},
        // nX, quoted text skipped, slash takes the next record
        {"(2X, I2, /, I3)", {"xx12", "345"}, {{'I', "12"}, {'I', "345"}}, 0, 2},
        {"('ab', I2)", {"xx12"}, {{'I', "12"}}, 0, 1},
        {"(I1, 2/, I1)", {"1", "2", "3"}, {{'I', "1"}, {'I', "3"}}, 0, 3},
        {"(I2, /)", {"12", "x"}, {{'I', "12"}}, 0, 2},
        // records run out
        {"(I2, /, I2)", {"12"}, {{'I', "12"}, {'I', ""}}, END, 1},
        {"(I2)", {}, {{'I', ""}}, END, 0},
        {"(I2)", {"1"}, {{'I', "1"}, {'I', ""}}, END, 1},
        // reuse of the format takes the next record
        {"(I2)", {"1", "2", "3"}, {{'I', "1"}, {'I', "2"}, {'I', "3"}}, 0, 3},
        {"(I1, (I2))", {"1 2 3", " 4"}, {{'I', "1"}, {'I', "2"}, {'I', "4"}}, 0, 2},
        // the next record is not taken when no target is left
        {"(I2)", {"1", "2"}, {{'I', "1"}}, 0, 1},
        {"(A, L2, F6.1, I3)", {"key T  2.5 -4"}, {{'T', "key"}, {'L', "T"}, {'R', "2.5"}, {'I', "-4"}}, 0, 1},
    };
    for (const ReadCase& c : cases) {
        std::vector<std::int32_t> ints(c.wants.size(), 99);
        std::vector<double> reals(c.wants.size(), 99.0);
        std::vector<std::string> texts(c.wants.size());
        std::vector<FmtTarget> targets;
        for (std::size_t i = 0; i < c.wants.size(); ++i) {
            switch (c.wants[i].kind) {
            case 'I': targets.push_back(FmtTarget::int32(ints[i])); break;
            case 'R': targets.push_back(FmtTarget::real(reals[i])); break;
            case 'L': targets.push_back(FmtTarget::logical(ints[i])); break;
            default:
                texts[i].assign(c.wants[i].value.size(), '?');
                targets.push_back(FmtTarget::text(texts[i].data(), texts[i].size()));
                break;
            }
        }
        std::size_t used = 99;
        int status = read_formatted(c.format, c.records, targets, &used);
        std::string where = std::string(c.format) + " on \"" + (c.records.empty() ? "" : c.records[0]) + "\"";
        EXPECT_EQ(status, c.status) << where;
        EXPECT_EQ(used, c.used) << where;
        for (std::size_t i = 0; i < c.wants.size(); ++i) {
            const Want& w = c.wants[i];
            if (w.value.empty()) continue;  // not read, or the faulty field
            switch (w.kind) {
            case 'I': EXPECT_EQ(ints[i], std::stoi(w.value)) << where; break;
            case 'R': EXPECT_DOUBLE_EQ(reals[i], std::stod(w.value)) << where; break;
            case 'L': EXPECT_EQ(ints[i], w.value == "T" ? 1 : 0) << where; break;
            default: EXPECT_EQ(texts[i], w.value) << where; break;
            }
        }
    }
}

TEST(EditFormatRead, RecordsAreTakenFromTheSourceOnlyWhenTheFormatAsksForThem) {
    const std::vector<std::string> lines = {" 7", " 8", " 9"};
    std::size_t calls = 0;
    auto source = [&](std::string& line) {
        if (calls >= lines.size()) {
            ++calls;
            return iostat::END_OF_FILE;
        }
        line = lines[calls++];
        return 0;
    };
    std::int32_t a = 0;
    const FmtTarget one[] = {FmtTarget::int32(a)};
    EXPECT_EQ(read_formatted("(I2)", source, one), 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(read_formatted("(/, I2)", source, one), 0);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(calls, 3u);
    EXPECT_EQ(read_formatted("(I2)", source, one), iostat::END_OF_FILE);
    EXPECT_EQ(a, 9);
}

TEST(EditFormatDeathTest, ProgrammingErrorsAbort) {
    EXPECT_DEATH(format_records("(I5)", {1.5}), "I descriptor given a real");
    EXPECT_DEATH(format_records("(F5.1)", {1}), "F descriptor given an integer");
    EXPECT_DEATH(format_records("(I5", {1}), "missing closing parenthesis");
    EXPECT_DEATH(format_records("(Q5)", {1}), "unknown descriptor");
    EXPECT_DEATH(format_records("(F5)", {1.0}), "without decimals");
    EXPECT_DEATH(format_records("('x', 2(/))", {1}), "no data descriptor");
    std::int32_t n = 0;
    const FmtTarget target[] = {FmtTarget::int32(n)};
    const std::vector<std::string> records = {"1.5"};
    EXPECT_DEATH(read_formatted("(F5.1)", records, target), "F descriptor given an integer target");
}

}  // namespace
}  // namespace edit_format_test
}  // namespace platform
