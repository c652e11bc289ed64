// The 2-D viewer's message table: every text of both languages at its
// number, blank-padded records, pair 9 blank and the reserved pairs 27 to 57
// zero bytes, so that the number parser's pairs 25 and 58 to 69 and the
// picture's words 70 to 74 keep their places.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "messages/curvix_messages.h"

namespace curvix_messages_test {

namespace {

using messages::CURVIX_MESSAGES;
using messages::RECORD_LENGTH;

// One pair of messages: k is its number, german is expected at record 2k - 1 and english at record
// 2k. Both are kept without their blank padding.
struct Pair {
    int k;
    std::string_view german, english;
};

// clang-format off
constexpr Pair PAIRS[] = {
    {1, " Programm CURVIX; Version 8.2", " Program CURVIX; Version 8.2"},
    {2, " Darstellung der 2-D-Plotdateien von KAVROP77", " Display of the 2-D plot files of KAVROP77"},
    {3, " Kurven ueber der Zeit oder ui-Kennlinie", " Curves over time or ui-characteristic"},
    {4, " Keine Dateien auf der Festplatte", " No files on harddisk"},
    {5, " Fehler, Programmende;", " Error, End of KAVROP77;"},
    {6, " n = eine ASCII-Datei lesen (Voreinstellung=n)", " n=read one ASCII-file (default=n)"},
    {7, " y = zwei ASCII-Dateien fuer ui-Kennl.: u=f(i)", " y=read two ASCII-files for ui-char.: u=f(i)"},
    {8, " Lesen der Datei:", " Reading of file:"},
    {10, " Druecken Sie EINGABE", " Press ENTER"},
    {11, " Erste Datei muss Diodenstrom sein.", " First file must be diode current."},
    {12, " Dateien nicht von der gleichen Simulation.", " Files are not from the same simulation."},
    {13, " Lesefehler von der Eingabedatei", " Read error of the input file"},
    {14, " Eingabe:", " enter:"},
    {15, " Diese Grenzen verwenden (y/n)? (Voreinstellung=y)", " Use these boundaries (y/n)? (default=y)"},
    {16, " Minimum von t?", " minimum of t?"},
    {17, " Maximum von t?", " maximum of t"},
    {18, " Minimum von i?", " minimum of i?"},
    {19, " Maximum von i?", " maximum of i?"},
    {20, " Minimum von u?", " minimum of u?"},
    {21, " Maximum von u?", " maximum of u?"},
    {22, " Minimum von p?", " minimum of p?"},
    {23, " Maximum von p?", " maximum of p?"},
    {24, " Ausgabedateien:", " Output files:"},
    {25, " Eingabefehler:", " Input error:"},
    {26, " Normales Ende von CURVIX", " Normal End of CURVIX"},
    {58, " Plus an der falschen Stelle in der Mantisse", " Plus at the wrong position in mantissa"},
    {59, " Plus an der falschen Stelle im Exponent", " Plus at the wrong position in exponent"},
    {60, " Minus an der falschen Stelle in d. Mantisse", " Minus at the wrong position in mantissa"},
    {61, " Minus an der falschen Stelle im Exponent", " Minus at the wrong position in exponent"},
    {62, " Zwei Dezimalpunkte im REAL-Zahl", " Two decimal points in REAL number"},
    {63, " Dezimalpunkt im Exponent", " Decimal point in exponent"},
    {64, " Zwei Exponenten im REAL-Zahl", " Two exponents in REAL number"},
    {65, " Unzulaessiges Zeichen im REAL-Zahl", " Forbidden sign in REAL number"},
    {66, " Exponent im REAL-Zahl zu gross", " Exponent in REAL number to big"},
    {67, " Keine Zahl im Exponent vom REAL-Zahl", " No number in the exponent of REAL number"},
    {68, " Keine Zahl in der Mantisse vom REAL-Zahl", " No number in the mantissa of REAL number"},
    {69, " REAL-Zahl zu gross", " REAL number to big"},
    {70, " ui-Kennlinie", " ui-characteristic"},
    {71, "i von", "i from"},
    {72, " bis", " to"},
    {73, " A  u von", " A  u from"},
    {74, " V", " V"},
};
// clang-format on

std::string padded(std::string_view text) {
    // The text is widened with blanks to RECORD_LENGTH, because record() returns the whole stored
    // record, padding included.
    std::string s(text);
    s.resize(RECORD_LENGTH, ' ');
    return s;
}

// Record numbers start at 1, but the records array starts at 0. So for pair k, the German text is
// record(2k - 1), held in records[2k - 2]. For example, pair 1 is record(1) in records[0], and
// pair 74 is record(147) and record(148).
TEST(CurvixMessages, EveryPairInBothLanguagesAtItsNumber) {
    // 148 records hold 74 pairs, reaching up to the picture's words at pair 74. An ASSERT is used
    // so that the loop never indexes past a table that is too short.
    ASSERT_EQ(CURVIX_MESSAGES.count, 148);
    for (const Pair& p : PAIRS) {
        // Every failure inside the loop is tagged with the pair number k, not with the record
        // number.
        SCOPED_TRACE(p.k);
        EXPECT_EQ(CURVIX_MESSAGES.record(2 * p.k - 1), padded(p.german));
        EXPECT_EQ(CURVIX_MESSAGES.record(2 * p.k), padded(p.english));
        // The byte just after the RECORD_LENGTH characters of each row must be a terminating zero.
        // So each row is at least one byte longer than its text.
        EXPECT_EQ(CURVIX_MESSAGES.records[2 * p.k - 2][RECORD_LENGTH], '\0');
        EXPECT_EQ(CURVIX_MESSAGES.records[2 * p.k - 1][RECORD_LENGTH], '\0');
    }
}

// Two kinds of empty pair are kept apart: pair 9 is filled with blanks, while the reserved pairs
// are filled with zero bytes.
TEST(CurvixMessages, UnusedPairsAreEmpty) {
    const std::string blanks(RECORD_LENGTH, ' '), zeros(RECORD_LENGTH, '\0');
    // Pair 9: records 17 and 18.
    EXPECT_EQ(CURVIX_MESSAGES.record(17), blanks);
    // A blank record is still exactly RECORD_LENGTH long, not empty.
    EXPECT_EQ(CURVIX_MESSAGES.record(18), blanks);
    // This covers pair 27, which is records 53 and 54, up to pair 57, which is records 113 and
    // 114.
    for (int k = 27; k <= 57; ++k) {
        SCOPED_TRACE(k);
        // record() keeps the zero bytes and returns all RECORD_LENGTH of them, so the zero-filled
        // record compares equal in full.
        EXPECT_EQ(CURVIX_MESSAGES.record(2 * k - 1), zeros);
        EXPECT_EQ(CURVIX_MESSAGES.record(2 * k), zeros);
    }
}

}  // namespace

}  // namespace curvix_messages_test
