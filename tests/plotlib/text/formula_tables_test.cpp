/*
 * Checks how TeX command names are looked up in the numbered formula tables. Each case gives a
 * name, a table, the expected result and, where the table stores one, the factor returned through
 * the out parameter. A negative result means the name is not in that table, and then out is not
 * compared. The last lines check that function and colour indexes map back to their names, and
 * that table numbers outside the valid range are refused.
 */
#include <gtest/gtest.h>

#include "plotlib/text/formula_tables.h"

namespace formula_tables_test {

namespace {

using plotlib::qqtexlkp;

// Matching is exact and case sensitive: "Alpha" misses, "le" and "leq" give the same entry 72, and
// "sum" is not in the symbols table.
TEST(FormulaTables, NamesAreFoundExactlyInTheirTable) {
    struct Case {
        const char* name;
        int table;
        int value;
        double out;
    } cases[] = {
        {"alpha", plotlib::kTexGreek, 'a', 0},
        {"Omega", plotlib::kTexGreek, 'W', 0},
        {"chi", plotlib::kTexGreek, 'g', 0},
        {"Alpha", plotlib::kTexGreek, -1, 0},  // case counts
        {"quad", plotlib::kTexSpacing, 1, 1.0},
        {"!", plotlib::kTexSpacing, 1, -3.0 / 18},
        {";", plotlib::kTexSpacing, 1, 5.0 / 18},
        {"Bigg", plotlib::kTexBrackets, 6, 2.0},
        {"low", plotlib::kTexBrackets, 7, 0.8},
        {"le", plotlib::kTexSymbols, 72, 0},
        {"leq", plotlib::kTexSymbols, 72, 0},
        {"star", plotlib::kTexSymbols, 42, 0},
        {"to", plotlib::kTexSymbols, 101, 0},
        {"not=", plotlib::kTexSymbols, 73, 0},
        {"circ", plotlib::kTexSymbols, 162, 0},
        {"cal", plotlib::kTexFonts, 5, 0},
        {"SS", plotlib::kTexStyles, 3, 0},
        {"Huge", plotlib::kTexSizes, 1, 2.488},
        {"small", plotlib::kTexSizes, 1, 0.83},
        {"copyright", plotlib::kTexCopyright, 264, 0},
        {"oint", plotlib::kTexOperators, 319, 0},
        {"frac", plotlib::kTexOperators, 259, 0},
        {"dot", plotlib::kTexOperators, 272, 0},
        {"", plotlib::kTexOperators, -1, 0},
        {"sum", plotlib::kTexSymbols, -1, 0},
    };
    for (const Case& c : cases) {
        // Preset to -99 so that a case expecting 0 proves the lookup really wrote out.
        double out = -99.0;
        EXPECT_EQ(qqtexlkp(c.name, c.table, out), c.value) << c.name;
        if (c.value >= 0) {
            EXPECT_DOUBLE_EQ(out, c.out) << c.name;
        }
    }
    double out = 0;
    // A function index found by name turns back into the same name through qqtexfun; colours do
    // the same through qqtexcol.
    EXPECT_EQ(qqtexlkp("tanh", plotlib::kTexFunctions, out), 19);
    EXPECT_STREQ(plotlib::qqtexfun(19), "tanh");
    EXPECT_EQ(qqtexlkp("magenta", plotlib::kTexColours, out), 7);
    EXPECT_STREQ(plotlib::qqtexcol(7), "magenta");
    // Table 0 and one past kTexTableCount both give -1, even for a name that exists in the Greek
    // table.
    EXPECT_EQ(qqtexlkp("alpha", 0, out), -1);
    EXPECT_EQ(qqtexlkp("alpha", plotlib::kTexTableCount + 1, out), -1);
}

}  // namespace

}  // namespace formula_tables_test
