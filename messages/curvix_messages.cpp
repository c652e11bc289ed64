// The 2-D viewer's message table: 74 messages, each a German and an English
// record of 50 characters, blank-padded, built at compile time.
//
// Pair 9 is not used. Pairs 27 to 57 are left empty (all bytes zero) so that
// the following pairs keep their numbers: pair 25 and pairs 58 to 69 are the
// messages of the console number parser, at the numbers every table that
// carries the parser has them. Pairs 70 to 74 are words of the picture's
// texts; pair 71 begins without a blank.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "messages/curvix_messages.h"
#include "messages/message_records.h"

namespace {

// Each message takes two records, so the table's count below is 148; MessageTable::message accepts
// k from 1 to 148 / 2 = 74 and returns an empty view for anything else, and the static_assert
// below keeps this number equal to the length of PAIRS.
constexpr int MESSAGE_COUNT = 74;
// Pairs 27 to 57 inclusive, 31 pairs or 62 records, are zeroed by build(); they read back as 50
// NUL characters, and trimmed() strips only blanks, so it returns all 50 NULs for them, whereas
// the empty pair 9 stays blank-padded and trims to an empty text.
constexpr int FIRST_EMPTY = 27;
constexpr int LAST_EMPTY = 57;

// clang-format off
constexpr messages::MessagePair PAIRS[] = {
    /*  1 */ {" Programm CURVIX; Version 8.2",                      " Program CURVIX; Version 8.2"},
    /*  2 */ {" Darstellung der 2-D-Plotdateien von KAVROP77",      " Display of the 2-D plot files of KAVROP77"},
    /*  3 */ {" Kurven ueber der Zeit oder ui-Kennlinie",           " Curves over time or ui-characteristic"},
    /*  4 */ {" Keine Dateien auf der Festplatte",                  " No files on harddisk"},
    /*  5 */ {" Fehler, Programmende;",                             " Error, End of KAVROP77;"},
    /*  6 */ {" n = eine ASCII-Datei lesen (Voreinstellung=n)",     " n=read one ASCII-file (default=n)"},
    /*  7 */ {" y = zwei ASCII-Dateien fuer ui-Kennl.: u=f(i)",     " y=read two ASCII-files for ui-char.: u=f(i)"},
    /*  8 */ {" Lesen der Datei:",                                  " Reading of file:"},
    /*  9 */ {"",                                                   ""},
    /* 10 */ {" Druecken Sie EINGABE",                              " Press ENTER"},
    /* 11 */ {" Erste Datei muss Diodenstrom sein.",                " First file must be diode current."},
    /* 12 */ {" Dateien nicht von der gleichen Simulation.",        " Files are not from the same simulation."},
    /* 13 */ {" Lesefehler von der Eingabedatei",                   " Read error of the input file"},
    /* 14 */ {" Eingabe:",                                          " enter:"},
    /* 15 */ {" Diese Grenzen verwenden (y/n)? (Voreinstellung=y)", " Use these boundaries (y/n)? (default=y)"},
    /* 16 */ {" Minimum von t?",                                    " minimum of t?"},
    /* 17 */ {" Maximum von t?",                                    " maximum of t"},
    /* 18 */ {" Minimum von i?",                                    " minimum of i?"},
    /* 19 */ {" Maximum von i?",                                    " maximum of i?"},
    /* 20 */ {" Minimum von u?",                                    " minimum of u?"},
    /* 21 */ {" Maximum von u?",                                    " maximum of u?"},
    /* 22 */ {" Minimum von p?",                                    " minimum of p?"},
    /* 23 */ {" Maximum von p?",                                    " maximum of p?"},
    /* 24 */ {" Ausgabedateien:",                                   " Output files:"},
    /* 25 */ {" Eingabefehler:",                                    " Input error:"},
    /* 26 */ {" Normales Ende von CURVIX",                          " Normal End of CURVIX"},
    /* 27 */ {"", ""}, /* 28 */ {"", ""}, /* 29 */ {"", ""}, /* 30 */ {"", ""},
    /* 31 */ {"", ""}, /* 32 */ {"", ""}, /* 33 */ {"", ""}, /* 34 */ {"", ""},
    /* 35 */ {"", ""}, /* 36 */ {"", ""}, /* 37 */ {"", ""}, /* 38 */ {"", ""},
    /* 39 */ {"", ""}, /* 40 */ {"", ""}, /* 41 */ {"", ""}, /* 42 */ {"", ""},
    /* 43 */ {"", ""}, /* 44 */ {"", ""}, /* 45 */ {"", ""}, /* 46 */ {"", ""},
    /* 47 */ {"", ""}, /* 48 */ {"", ""}, /* 49 */ {"", ""}, /* 50 */ {"", ""},
    /* 51 */ {"", ""}, /* 52 */ {"", ""}, /* 53 */ {"", ""}, /* 54 */ {"", ""},
    /* 55 */ {"", ""}, /* 56 */ {"", ""}, /* 57 */ {"", ""},
    /* 58 */ {" Plus an der falschen Stelle in der Mantisse",       " Plus at the wrong position in mantissa"},
    /* 59 */ {" Plus an der falschen Stelle im Exponent",           " Plus at the wrong position in exponent"},
    /* 60 */ {" Minus an der falschen Stelle in d. Mantisse",       " Minus at the wrong position in mantissa"},
    /* 61 */ {" Minus an der falschen Stelle im Exponent",          " Minus at the wrong position in exponent"},
    /* 62 */ {" Zwei Dezimalpunkte im REAL-Zahl",                   " Two decimal points in REAL number"},
    /* 63 */ {" Dezimalpunkt im Exponent",                          " Decimal point in exponent"},
    /* 64 */ {" Zwei Exponenten im REAL-Zahl",                      " Two exponents in REAL number"},
    /* 65 */ {" Unzulaessiges Zeichen im REAL-Zahl",                " Forbidden sign in REAL number"},
    /* 66 */ {" Exponent im REAL-Zahl zu gross",                    " Exponent in REAL number to big"},
    /* 67 */ {" Keine Zahl im Exponent vom REAL-Zahl",              " No number in the exponent of REAL number"},
    /* 68 */ {" Keine Zahl in der Mantisse vom REAL-Zahl",          " No number in the mantissa of REAL number"},
    /* 69 */ {" REAL-Zahl zu gross",                                " REAL number to big"},
    /* 70 */ {" ui-Kennlinie",                                      " ui-characteristic"},
    /* 71 */ {"i von",                                              "i from"},
    /* 72 */ {" bis",                                               " to"},
    /* 73 */ {" A  u von",                                          " A  u from"},
    /* 74 */ {" V",                                                 " V"},
};
// clang-format on

static_assert(std::size(PAIRS) == MESSAGE_COUNT, "one pair per message");

// build_records cuts a text at 50 characters without notice, so this check turns an overlong text
// into a failed build instead; first_overlong returns the 1-based pair number of the first
// offender, 0 when every German and English text fits.
static_assert(messages::first_overlong(PAIRS) == 0, "a message text is longer than 50 characters");

// The padded records, with the records of the unused pairs 27 to 57 cleared
// to zero bytes.
constexpr auto build() {
    // Every pair, the empty ones included, comes back as two records of 50 characters followed by
    // a NUL, so pairs 27 to 57 are 50 blanks at this point.
    auto out = messages::build_records(PAIRS);
    for (int k = FIRST_EMPTY; k <= LAST_EMPTY; ++k) {
        // Pair k sits in 0-based records 2k - 2 (German) and 2k - 1 (English): pair 27 gives
        // records 52 and 53, pair 57 gives 112 and 113, so records 52 to 113 are cleared and the
        // neighbouring pairs 26 and 58 stay untouched.
        for (int r = 2 * k - 2; r <= 2 * k - 1; ++r) {
            // All 51 bytes are cleared, the terminator included, which is already NUL.
            for (auto& c : out.r[r]) c = '\0';
        }
    }
    return out;
}

// Evaluated at compile time; as a namespace-scope object it lives for the whole run, so the
// pointer handed to CURVIX_MESSAGES never dangles.
constexpr auto RECORDS = build();

}  // namespace

namespace messages {

// count is records, not messages: 2 * 74 = 148. record(r) maps 1-based r to RECORDS.r[r - 1], so
// message(74, 2), record 2 * 74 + 2 - 2 = 148, reads RECORDS.r[147], the last one.
const MessageTable CURVIX_MESSAGES{RECORDS.r, 2 * MESSAGE_COUNT};

}  // namespace messages
