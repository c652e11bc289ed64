// The 3-D viewer's message table.
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "viewer3d/survix_state.h"

namespace survix_messages_test {

namespace {

using messages::SURVIX_EARLY_MESSAGES;
using messages::SURVIX_MESSAGES;

// Every pair's texts in both languages, whole records padded with blanks;
// the pairs the viewer never writes are blank records at their numbers.
TEST(SurvixMessages, PairsStandAtTheirNumbersInBothLanguages) {
    // The table holds two records per pair, German first, so 304 records make 152 pairs; ASSERT
    // stops the test here, before the record lookups below can index a table of another size.
    ASSERT_EQ(SURVIX_MESSAGES.count, 304);
    // One pair: its number k and the two texts as trimmed() must return them, with the leading
    // blank kept and the padding blanks gone.
    struct Case {
        int k;
        std::string_view german;
        std::string_view english;
    };
    // Builds the full stored record from a text by filling it with blanks up to RECORD_LENGTH;
    // resize would cut a longer text, so each listed text must fit a record for the record
    // comparisons to hold.
    auto padded = [](std::string_view text) {
        std::string s(text);
        s.resize(messages::RECORD_LENGTH, ' ');
        return s;
    };
    // clang-format off
    const Case cases[] = {
        {1, " Programm SURVIX; Version 8.2", " Program SURVIX; Version 8.2"},
        {2, " Darstellung der 3-D-Plotdateien von KAVROP77", " Display of the 3-D plot files of KAVROP77"},
        {3, " Flaechen in Perspektive oder Schnittlinien", " Surfaces in perspective or intersection lines"},
        {4, " Keine Dateien auf der Festplatte", " No files on harddisk"},
        {5, " Fehler, Programmende", " Error, End of KAVROP77"},
        {10, " Druecken Sie EINGABE", " Press ENTER"},
        {13, " Lesefehler von der Eingabedatei", " Read error of the input file"},
        {15, " Diese Grenzen verwenden (y/n)? (Voreinstellung=y)", " Use these boundaries (y/n)? (default=y)"},
        {16, " Minimum von t?", " minimum of t?"},
        {17, " Maximum von t?", " maximum of t"},
        {24, " Ausgabedateien (Bitte warten):", " Output files (Please wait):"},
        {25, " Eingabefehler:", " Input error:"},
        {26, " Normales Ende von SURVIX", " Normal End of SURVIX"},
        {29, " (Voreinstellungen)", " (default values)"},
        {30, " vorhandene 3D-Dateien:", " available 3D data files:"},
        {31, " Video der Elektronen- & Loecherkonz. (cm**-3)", " Video of electron & hole conc. (cm**-3)"},
        {32, " Video der Stromdichten (A/cm**2)", " Video from the current densities (A/cm**2)"},
        {33, " EINGABE druecken fuer die Voreinstellung", " Press ENTER for the default value"},
        {34, " z-Daten aendern (y/n)? (Voreinstellung=n)", " changing the z-data (y/n)? (default=n)"},
        {35, " falsche Eingabe", " wrong input"},
        {36, " Dateinummer eingeben (die zwei Ziffern nach 3D)", " enter file number (the two digits after 3D)"},
        {37, "  Dateiname:", "  filename:"},
        {38, " Minimum von x?", " minimum of x?"},
        {39, " Maximum von x?", " maximum of x?"},
        {40, " Minimum von z?", " minimum of z?"},
        {41, " Maximum von z?", " maximum of z?"},
        {42, " z logarithmisch zeichnen (y/n)?(Voreinst.=n)", " plotting z with logarithm (y/n)?(default=n)"},
        {43, " Interpol. auf aequidistante Abstaende (y/n)?", " interpol. w. equidistant distances (y/n)?"},
        {44, " (Voreinstellung=n)", " (default=n)"},
        {45, " Gesamtzahl der x-Punkte eingeben: 2.LE.INTX", " enter total number of x-points: 2.LE.INTX"},
        {46, " Gesamtzahl der t-Punkte eingeben: 2.LE.INTY", " enter total number of t-points: 2.LE.INTY"},
        {47, " (Voreinstellung=", " (default="},
        {48, " Schnittlinien zeichnen (y/n)?", " plotting intersection lines (y/n)?"},
        {49, " (Voreinstellung=y)", " (default=y)"},
        {50, " =Voreingestellte Streckung", " =Default expansion"},
        {51, " automatische Streckung (Bild quadratisch) (y/n)?", " automatic expansion (plot is square) (y/n)?"},
        {52, " Streckung dt/dx eingeben:", " enter expansion dt/dx:"},
        {57, " Bildschirmfarben:", " screen colours:"},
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
        {70, " 1  = Schwarz", " 1  = Black"},
        {71, " 2  = Rot", " 2  = Red"},
        {72, " 3  = Gruen", " 3  = Green"},
        {73, " 4  = Blau", " 4  = Blue"},
        {74, " 5  = Tuerkis", " 5  = Cyan"},
        {75, " 6  = Gelb", " 6  = Yellow"},
        {76, " 7  = Orange", " 7  = Orange"},
        {77, " 8  = Magenta", " 8  = Magenta"},
        {79, " Zeichenfarbe eingeben (Voreinstellung=1)", " enter plotting colour (default=1)"},
        {80, " Standardformat:", " Standard format:"},
        {81, "Grad", " deg"},
        {82, " Standardformat zeichnen (y/n)? (Voreinst.=y)", " plotting standard format (y/n)? (default=y)"},
        {83, " ALPHA: Winkel der vertikalen Achse (Voreinst.=", " ALPHA: angle for vertical axis   (default="},
        {84, " BETA:  Winkel der horizont. Achse  (Voreinst.=", " BETA:  angle for horizontal axis (default="},
        {85, " PER:   Perspektive:                (Voreinst.=", " PER:   Perspective:              (default="},
        {86, " Bedingungen: -360.LE.ALPHA.LE.+360 Grad", " Requirements: -360.LE.ALPHA.LE.+360 degrees"},
        {87, " und -360.LE.BETA.LE.+360 Grad; PER.GE.1", " and -360.LE.BETA.LE.+360 degrees; PER.GE.1"},
        {88, " Ein groesserer PER-Wert entspricht einem", " A higher PER value corresponds to a greater"},
        {89, " groesseren Abstand des Betrachters vom Bild.", " distance from the observer to the picture."},
        {90, " ==> Uebergang zur Parallelperspektive.", " ==> Transition to parallel perspective."},
        {91, " ALPHA eingeben:", " enter ALPHA:"},
        {92, " BETA eingeben:", " enter BETA:"},
        {93, " PER eingeben:", " enter PER:"},
        {94, " (EINGABE fuer die Voreinstellung)", " (press ENTER for the default value)"},
        {95, " mit verdeckten Linien zeichnen (y/n)?", " plotting with hidden lines (y/n)?"},
        {96, " (Voreinstellung=n)", " (default=n)"},
        {97, " die Ober- und Unterseite der sichtbaren", " the upper and bottom side of the visible"},
        {98, " Flaeche koennen verschiedene Farben haben", " surface can have different colours"},
        {99, " erste Farbe fuer Bildschirm=", " first colour for screen="},
        {100, " zweite Zeichenfarbe (Voreinstellung=2)", " second plotting colour (default=2)"},
        {101, " Wie viele x-Linien sollen gezeichnet werden?", " How many x-lines should be drawn?"},
        {102, " 1 = Alle; N = jede N-te Linie", " 1 = All; N = each Nth line"},
        {103, " Wie viele t-Linien sollen gezeichnet werden?", " How many t-lines should be drawn?"},
        {104, " LINX eingeben: 1.LE.LINX.LE.", " enter LINX: 1.LE.LINX.LE."},
        {105, " (Voreinstellung=1)", " (default=1)"},
        {106, " LINT eingeben: 1.LE.LINT.LE.", " enter LINT: 1.LE.LINT.LE."},
        {107, " PER kann hier nicht geaendert werden.", " PER cannot be changed here."},
        {108, " Bild drehen (y/n)? (Voreinstellung=n)", " turning plot (y/n)? (default=n)"},
        {110, " ix=Integration entlang der x-Achse", " ix=integration along the x-axis"},
        {111, " it=Integration entlang der t-Achse", " it=integration along the t-axis"},
        {112, " dx=alle z=f(t)-Verteilungen normieren", " dx=normalize all z=f(t)-distributions"},
        {113, "    mit der Verteilung bei einem x-Wert", "    with the distribution at one x-value"},
        {114, " dt=alle z=f(x)-Verteilungen normieren", " dt=normalize all z=f(x)-distributions"},
        {115, "    mit der Verteilung bei einem t-Wert", "    with the distribution at one t-value"},
        {116, " x0=Subtraktion von x(1) von allen x-Werten", " x0=subtraction of x(1) from all x-values"},
        {117, " t0=Subtraktion von t(1) von allen t-Werten", " t0=subtraction of t(1) from all t-values"},
        {118, " mu=Multiplikation mit einem konstanten Faktor", " mu=multiplication with a constant factor"},
        {119, " ab=Absolutwert der z-Werte", " ab=absolute value of the z-values"},
        {120, " mi=Spiegelung von z an der x-t-Ebene", " mi=mirroring z with respect to x-t-plane"},
        {121, " ax= zeitlich gewichteter Mittelwert fuer jedes x", " ax= timely weighted average for every x"},
        {122, " e =ENDE (Voreinstellung)", " e =EXIT (default)"},
        {123, " Funktion eingeben (zwei Zeichen):", " enter the function (two digits):"},
        {124, " t-Wert als INTEGER eingeben (Voreinst.=1):", " enter t-value as INTEGER (default=1):"},
        {125, " x-Wert als INTEGER eingeben (Voreinst.=1):", " enter x-value as INTEGER (default=1):"},
        {126, " min. = 1,   max. =", " min. = 1,   max. ="},
        {127, " Multiplikationsfaktor .NE.0 (Voreinst.=1):", " multiplication factor .NE.0 (default=1):"},
        {128, " Linien in x-Richtung zeichnen (y/n)?", " plot lines in x-direction (y/n)?"},
        {129, " Linien in t-Richtung zeichnen (y/n)?", " plot lines in t-direction (y/n)?"},
        {130, " Achse beschriften?", " label the axis?"},
        {131, "   n = nicht, keine Achse", "   n = not, no axis"},
        {132, "   l = links (Voreinstellung)", "   l = left (default)"},
        {133, "   r = rechts", "   r = right"},
        {134, " Videoausgabe (y/n)? (Voreinstellung=n)", " video output (y/n)? (default=n)"},
        {135, " Eingabe wiederholen", " repeat input"},
        {136, " Kurvenparameter ins Bild schreiben (y/n)?", " write curve parameter on the plot (y/n)?"},
        {137, " nur die ersten", " only the first"},
        {138, "-Werte werden geschrieben.", "-values are written."},
        {139, " Farbe von Linie zu Linie wechseln (y/n)?", " change the colour from line to line (y/n)?"},
        {140, "Schnittlinien parallel zur x- oder t-Achse?", "intersection lines parallel to x or t axis?"},
        {141, " x oder t eingeben (Voreinstellung=x)", " enter x or t (default=x)"},
        {142, " Schnittlinien koennen zu den folgenden", " to the following"},
        {143, "-Werten gezeichnet werden:", " -values, intersection lines can be drawn:"},
        {144, " Nummer der Schnittlinie eingeben oder:", " enter number of the intersection line or:"},
        {145, " oder: a=Alle; EINGABE=Ende", " or: a=All; ENTER=End"},
        {146, " -erste Nummer -letzte Nummer -Schrittweite", " -first number -last number -step width"},
        {147, " Berechnung OK", " Calculation OK"},
        {148, " n = die gewaehlte Bildschirmfarbe verwenden.", " n = use the chosen screen colour."},
        {149, " Verdeckte Linien: Farbe1=Unterseite", " Hidden lines: Colour1=Bottom side"},
        {150, " Verdeckte Linien: Farbe2=Oberseite", " Hidden lines: Colour2=Top side"},
        {151, " t-Werte/s:", " t-values/s:"},
        {152, " x-Werte/cm:", " x-values/cm:"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Tags any failure in this pass with the pair number, since the four checks below carry no
        // label of their own.
        SCOPED_TRACE(c.k);
        // Language 1 is German and 2 English: trimmed(k, lang) gives pair k's text without the
        // blanks that pad its record, so it must equal the listed text exactly, leading blank
        // included.
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(c.k, 1), c.german);
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(c.k, 2), c.english);
        // Record numbers run over both languages: pair k's German stands at 2k-1 and its English
        // at 2k, so pair 24 occupies records 47 and 48, the two the early-build test skips.
        EXPECT_EQ(SURVIX_MESSAGES.record(2 * c.k - 1), padded(c.german));
        // Pair 1's English is record 2 and pair 152's English is record 304, the last the table
        // holds.
        EXPECT_EQ(SURVIX_MESSAGES.record(2 * c.k), padded(c.english));
    }
    // Places held by never-written pairs stay empty.
    for (int k : {6, 7, 8, 9, 11, 12, 14, 18, 19, 20, 21, 22, 23, 27, 28, 53, 54, 55, 56, 78, 109}) {
        SCOPED_TRACE(k);
        // A never-written pair is two records made only of blanks, RECORD_LENGTH of them, at 2k-1
        // and 2k; trimmed() is not checked for these pairs.
        EXPECT_EQ(SURVIX_MESSAGES.record(2 * k - 1), std::string(messages::RECORD_LENGTH, ' '));
        // Both languages are compared because a pair could be blank in one and filled in the
        // other.
        EXPECT_EQ(SURVIX_MESSAGES.record(2 * k), std::string(messages::RECORD_LENGTH, ' '));
    }
    // The listed pairs plus the 21 blank ones must come to 152, the table's 304 records over two,
    // so the cases array needs 131 entries; a pair added to or dropped from the table without a
    // matching change here fails this check, though a number repeated in the lists would not be
    // caught by the count alone.
    EXPECT_EQ(std::size(cases) + 21, 152u);
}

// The early table must match the normal one record for record except for pair 24, whose texts lack
// the request to wait; the global EARLY flag switches MSGC between the two tables.
TEST(SurvixMessages, EarlyBuildDiffersInPair24Only) {
    // ASSERT, so the record loop below never indexes past the early table when the counts differ.
    ASSERT_EQ(SURVIX_EARLY_MESSAGES.count, SURVIX_MESSAGES.count);
    // Pair 24 in the early table, English then German, trimmed as in the first test.
    EXPECT_EQ(SURVIX_EARLY_MESSAGES.trimmed(24, 2), " Output files:");
    EXPECT_EQ(SURVIX_EARLY_MESSAGES.trimmed(24, 1), " Ausgabedateien:");
    // Records 47 and 48 are pair 24 (2*24-1 and 2*24); every other record must be equal byte for
    // byte, blank padding included, and a failure prints its record number r.
    for (int r = 1; r <= SURVIX_MESSAGES.count; ++r) {
        if (r == 47 || r == 48) continue;
        EXPECT_EQ(SURVIX_EARLY_MESSAGES.record(r), SURVIX_MESSAGES.record(r)) << r;
    }
    // EARLY is global state seen by every later test: while it is set, MSGC(24) reads the early
    // table and yields the trimmed text in the language in effect, English here.
    survix::EARLY = true;
    // MSGC takes a pair number, not a record number: 24 here means records 47 and 48, of which the
    // English text comes back.
    EXPECT_EQ(survix::MSGC(24), " Output files:");
    // The check above is an EXPECT, so a failure there does not return before this reset; EARLY
    // ends false and tests run after this one see the normal table.
    survix::EARLY = false;
    // With the flag cleared the same call gives the normal table's pair 24, the text that carries
    // the request to wait.
    EXPECT_EQ(survix::MSGC(24), " Output files (Please wait):");
}

}  // namespace

}  // namespace survix_messages_test
