// The 3-D viewer's message table.
#include <string>

#include <gtest/gtest.h>

#include "viewer3d/survix_state.h"

namespace survix_messages_test {

namespace {

using messages::SURVIX_EARLY_MESSAGES;
using messages::SURVIX_MESSAGES;

TEST(SurvixMessages, PairsStandAtTheirNumbersInBothLanguages) {
    ASSERT_EQ(SURVIX_MESSAGES.count, 304);
    struct Case {
        int k;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {1, " Programm SURVIX; Version 8.2", " Program SURVIX; Version 8.2"},
        {5, " Fehler, Programmende", " Error, End of KAVROP77"},
        {10, " Druecken Sie EINGABE", " Press ENTER"},
        {17, " Maximum von t?", " maximum of t"},
        {24, " Ausgabedateien (Bitte warten):", " Output files (Please wait):"},
        {25, " Eingabefehler:", " Input error:"},
        {26, " Normales Ende von SURVIX", " Normal End of SURVIX"},
        {47, " (Voreinstellung=", " (default="},
        {58, " Plus an der falschen Stelle in der Mantisse", " Plus at the wrong position in mantissa"},
        {69, " REAL-Zahl zu gross", " REAL number to big"},
        {81, "Grad", " deg"},
        {138, "-Werte werden geschrieben.", "-values are written."},
        {140, "Schnittlinien parallel zur x- oder t-Achse?", "intersection lines parallel to x or t axis?"},
        {142, " Schnittlinien koennen zu den folgenden", " to the following"},
        {143, "-Werten gezeichnet werden:", " -values, intersection lines can be drawn:"},
        {152, " x-Werte/cm:", " x-values/cm:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(c.k, 1), c.german);
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(c.k, 2), c.english);
        EXPECT_EQ(SURVIX_MESSAGES.message(c.k, 2).size(), 50u);
    }
    // Places held by never-written pairs stay empty.
    for (int k : {6, 9, 11, 12, 14, 18, 23, 27, 28, 53, 56, 78, 109}) {
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(k, 1), "") << k;
        EXPECT_EQ(SURVIX_MESSAGES.trimmed(k, 2), "") << k;
    }
    // Every written pair has a text in both languages.
    for (int k = 1; k <= 152; ++k) {
        const bool unused = (k >= 6 && k <= 9) || k == 11 || k == 12 || k == 14 || (k >= 18 && k <= 23) || k == 27 ||
                            k == 28 || (k >= 53 && k <= 56) || k == 78 || k == 109;
        if (unused) continue;
        EXPECT_NE(SURVIX_MESSAGES.trimmed(k, 1), "") << k;
        EXPECT_NE(SURVIX_MESSAGES.trimmed(k, 2), "") << k;
    }
}

TEST(SurvixMessages, EarlyBuildDiffersInPair24Only) {
    ASSERT_EQ(SURVIX_EARLY_MESSAGES.count, SURVIX_MESSAGES.count);
    EXPECT_EQ(SURVIX_EARLY_MESSAGES.trimmed(24, 2), " Output files:");
    EXPECT_EQ(SURVIX_EARLY_MESSAGES.trimmed(24, 1), " Ausgabedateien:");
    for (int r = 1; r <= SURVIX_MESSAGES.count; ++r) {
        if (r == 47 || r == 48) continue;
        EXPECT_EQ(SURVIX_EARLY_MESSAGES.record(r), SURVIX_MESSAGES.record(r)) << r;
    }
    survix::EARLY = true;
    EXPECT_EQ(survix::MSGC(24), " Output files:");
    survix::EARLY = false;
    EXPECT_EQ(survix::MSGC(24), " Output files (Please wait):");
}

}  // namespace

}  // namespace survix_messages_test
