// The post-processor's message table: 72 messages, each a German and an
// English record of 50 characters, blank-padded. The pairs are written below
// one line per message (German first) and turned into the padded records at
// compile time, so the table is constant data in the program image.
//
// Pairs 25 and 58 to 69 are the messages of the console number parser; they
// stand at these numbers in every table that carries the parser. Message 70
// reports a plot file that could not be written whole; messages 71 and 72 a
// result file that holds a value that is not a number or is infinite.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "messages/message_records.h"

namespace {

// Sets both the length the static_assert below demands of PAIRS and the table's record count, 2 *
// 72 = 144, so adding a pair without raising this number, or the reverse, stops the build.
// MessageTable::message accepts k from 1 to 144 / 2 = 72 and returns an empty view outside that
// range; message 72 in English is record 2 * 72 + 2 - 2 = 144, the last one.
constexpr int MESSAGE_COUNT = 72;

// clang-format off
constexpr messages::MessagePair PAIRS[] = {
    /*  1 */ {" Programm KAVROP; Version 8.2",                       " Program KAVROP; Version 8.2"},
    /*  2 */ {" Aufbereitung der Simulationsergebnisse",             " Preparation of the simulation results"},
    /*  3 */ {" fuer die 2-D- und 3-D-Plotprogramme",                " for the 2-D and 3-D plot programs"},
    /*  4 */ {" Keine Dateien auf der Festplatte",                   " No files on harddisk"},
    /*  5 */ {" Fehler, Programmende, Druecken sie EINGABE",         " Error, End of KAVROP77, Press ENTER"},
    /*  6 */ {" Trennzeichen fuer die Ausgabedateien",               " Enter Delimiter for the output files:"},
    /*  7 */ {" eingeben: \",\" od. kein = EINGABE = Voreinstellung"," \",\" or blank = ENTER = default"},
    /*  8 */ {" Fehler beim Oeffnen von Datei",                      " Error during opening the file"},
    /*  9 */ {" Fehler beim Lesen der ersten Zeile von",             " Error during reading the first row of"},
    /* 10 */ {" Fehler beim Lesen der zweiten Zeile von",            " Error during reading the second row of"},
    /* 11 */ {" Fehler beim Lesen der dritten Zeile von",            " Error during reading the third row of"},
    /* 12 */ {" T-ANF = 0.0 Sek T-END =",                            " T-ANF = 0.0 sec T-END ="},
    /* 13 */ {" Sek (Voreinstellungen)",                             " sec (default values)"},
    /* 14 */ {" Eingabe:",                                           " enter:"},
    /* 15 */ {" 77=Alles",                                           " 77=All"},
    /* 16 */ {"  B=Programmabbruch",                                 "  B=Program break"},
    /* 17 */ {"  0=Weiter (Voreinstellung)",                         "  0=Resume (default)"},
    /* 18 */ {"    Minimum Eingabe ist: Datei 1",                    "    Minimum input is: file 1"},
    /* 19 */ {"    Jeweils nur eine Zahl eingeben!",                 "    Enter only one number at once!"},
    /* 20 */ {" Eingabe von T-ANF >= 0 (Sek.)",                      " enter T-ANF >= 0 (sec.)"},
    /* 21 */ {" Druecken sie EINGABE fuer die Voreinstellung.",      " press RETURN to use the default value."},
    /* 22 */ {" Eingabe von T-END      (Sek.)",                      " enter T-END      (sec.)"},
    /* 23 */ {" Fehler bei der Eingabe von TANF oder TEND",          " Input data error of TANF or TEND"},
    /* 24 */ {" Eingabefehler, Zahl bereits eingegeben",             " Input data error, number was already entered"},
    /* 25 */ {" Eingabefehler:",                                     " Input data error:"},
    /* 26 */ {" Wie viele T-Punkte sollen gelesen werden von",       " How many T-points should be read from"},
    /* 27 */ {" 1 = Alle, N = jeder Nte Punkt (Voreinst.=-1);",      " 1 = All, N = each Nth point (default=-1);"},
    /* 28 */ {" N = INTEGER I5; B = Programmabbruch",                " N = INTEGER I5; B= program break"},
    /* 29 */ {" Wenn die Eingabezahl N negativ ist, wird",           " If the input number N is negative, each"},
    /* 30 */ {" jeder Nte Punkt beruecksichtigt.",                   " Nth point will be considered. If N"},
    /* 31 */ {" Wenn N positiv ist, werden die Werte mit zu",        " is positive, the values with too small"},
    /* 32 */ {" kleinen Zeitdifferenzen ignoriert.",                 " time differences will be ignored."},
    /* 33 */ {" Fehler beim Vorwaertslesen von T aus:",              " Error during forward reading T from:"},
    /* 34 */ {" Fehler beim Rueckwaertslesen von T aus:",            " Error during backward reading T from:"},
    /* 35 */ {" Lesefehler von T aus:",                              " Read error of T from file"},
    /* 36 */ {" Lesefehler von Daten aus",                           " Read error of data from file"},
    /* 37 */ {" Lesefehler der letzten Zeile aus",                   " Read error of the last row from file"},
    /* 38 */ {" Ausgabe von:",                                       " Output of:"},
    /* 39 */ {" Fehler beim Oeffnen der Ausgabedatei",               " Error during opening the output file"},
    /* 40 */ {" Fehler beim Lesen von: NT, NX, DXMETL,",             " Read error of: NT, NX, DXMETL, DXMETR,"},
    /* 41 */ {" DXMETR, TEMP0, KTM172 und KMT272 von Datei",         " TEMP0, KTM172 and KMT272 from file:"},
    /* 42 */ {" Unterschiedliche Kommentare in PT- PX-Datei",        " Comments in PT and PX files are different:"},
    /* 43 */ {" NXT oder NX ist null",                               " NXT or NX is zero"},
    /* 44 */ {" 88=Dateien 1,6,9,10,11,12,13,19,20,21 u. 22",        " 88=files 1,6,9,10,11,12,13,19,20,21 and 22"},
    /* 45 */ {"    Zum Plotten der gesamten Temperaturver-",         "    For plotting the entire temperature"},
    /* 46 */ {"    teilung, bitte Eingeben: 19, 21 und 22.",         "    distribution, enter: 19, 21 and 22."},
    /* 47 */ {"    Die Diffusions- und Feld-stromdichten",           "    The diffusion- and field-current-"},
    /* 48 */ {"    sind Naeherungen, berechnet ohne",                "    densities are approximations,"},
    /* 49 */ {"    Bandgapnarrowing.",                               "    calculated without Bandgapnarrowing."},
    /* 50 */ {" Wieviele X-Punkte sollen gelesen werden von",        " How many X-points should be read from"},
    /* 51 */ {" 1 = Alle, N = jeder Nte Punkt (Voreinstellung=1);",  " 1 = All, N = each Nth point (default=1);"},
    /* 52 */ {" Lesefehler von X (Hauptgitter) aus:",                " Read error of X (main mesh) from:"},
    /* 53 */ {" Lesefehler von X (Zwischengitter) aus:",             " Read error of X (intermediate mesh) from:"},
    /* 54 */ {" Fehler beim Lesen der letzten T-Zeile aus:",         " Read error of the last T-row from:"},
    /* 55 */ {" Lesefehler von",                                     " Read error of"},
    /* 56 */ {"  aus Datei:",                                        "  from file:"},
    /* 57 */ {" Ende von KAVROP77, Druecken sie EINGABE",            " End of KAVROP77, Press ENTER"},
    /* 58 */ {" Plus an der falschen Stelle in der Mantisse",        " Plus at the wrong position in mantissa"},
    /* 59 */ {" Plus an der falschen Stelle im Exponent",            " Plus at the wrong position in exponent"},
    /* 60 */ {" Minus an der falschen Stelle in d. Mantisse",        " Minus at the wrong position in mantissa"},
    /* 61 */ {" Minus an der falschen Stelle im Exponent",           " Minus at the wrong position in exponent"},
    /* 62 */ {" Zwei Dezimalpunkte im REAL-Zahl",                    " Two decimal points in REAL number"},
    /* 63 */ {" Dezimalpunkt im Exponent",                           " Decimal point in exponent"},
    /* 64 */ {" Zwei Exponenten im REAL-Zahl",                       " Two exponents in REAL number"},
    /* 65 */ {" Unzulaessiges Zeichen im REAL-Zahl",                 " Forbidden sign in REAL number"},
    /* 66 */ {" Exponent im REAL-Zahl zu gross",                     " Exponent in REAL number to big"},
    /* 67 */ {" Keine Zahl im Exponent vom REAL-Zahl",               " No number in the exponent of REAL number"},
    /* 68 */ {" Keine Zahl in der Mantisse vom REAL-Zahl",           " No number in the mantissa of REAL number"},
    /* 69 */ {" REAL-Zahl zu gross",                                 " REAL number to big"},
    /* 70 */ {" Fehler beim Schreiben der Ausgabedatei",             " Error during writing the output file"},
    /* 71 */ {" Ungueltiger Wert (NaN oder Inf) beim Zeitpunkt",     " Non-finite value (NaN or Inf) at time point"},
    /* 72 */ {" Ungueltiger Wert (NaN oder Inf) im Datensatz",       " Non-finite value (NaN or Inf) in record"},
};
// clang-format on

static_assert(std::size(PAIRS) == MESSAGE_COUNT, "one pair per message");

// build_records cuts a text at 50 characters without notice, so this check makes an overlong
// German or English text stop the build instead; first_overlong scans the pairs in order and
// returns the 1-based number of the first offender, 0 when all fit. The German texts of pairs 7
// and 51 are exactly 50 characters long, so they fill their records with no blank padding,
// trimmed() returns them whole, and lengthening either by a single character makes this assertion
// fail.
static_assert(messages::first_overlong(PAIRS) == 0, "a message text is longer than 50 characters");

// The result is a zero-initialised array of 144 rows of 51 characters; pair k fills 0-based rows
// 2k - 2 (German) and 2k - 1 (English), each padded with blanks to 50 and closed with a NUL at
// index 50. Example: pair 25 lands in rows 48 and 49, which message(25, lang) reaches as record 2
// * 25 + lang - 2, that is 49 or 50, minus one. Unlike the 2-D viewer's table, no pair is cleared
// to zero bytes here, so every record trims to its text.
constexpr auto RECORDS = messages::build_records(PAIRS);

}  // namespace

namespace messages {

// count holds records, not messages: 2 * 72 = 144, the upper bound record() checks before indexing
// RECORDS.r[r - 1]. RECORDS has static storage in this file's unnamed namespace, so the pointer
// stays valid for the whole run while nothing outside can name the array itself. The parser's
// messages sit at the same numbers as in CURVIX_MESSAGES, though pair 25's English text differs:
// "Input data error:" here, "Input error:" in the 2-D viewer.
const MessageTable POSTPROC_MESSAGES{RECORDS.r, 2 * MESSAGE_COUNT};

}  // namespace messages
