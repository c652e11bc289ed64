/*
 * Checks the simulator's message table of 600 records, each 50 characters long. Message k in
 * language lang is stored in record 2k + lang - 2, so German comes first. message() returns that
 * whole record, and trimmed() returns it without its trailing blanks. The tests fix the English
 * texts that other code compares literally, the lookup formula, the printable content, the blank
 * messages after 293, and the empty result of any lookup out of range.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "messages/message_table.h"

namespace simulator_messages_test {

namespace {

using messages::SIMULATOR_MESSAGES;
// The two language codes are offsets in the formula 2k + lang - 2. For example, k = 5 gives record
// 9 in German and record 10 in English.
constexpr int GERMAN = 1;
constexpr int ENGLISH = 2;

// k is the message number, and english is the text as trimmed() should return it.
struct Expected {
    int k;
    std::string_view english;
};

// Texts that other parts of the simulator write or compare literally.
constexpr Expected ENGLISH_TEXTS[] = {
    {1, " Program KAVRO; Version 8.2"},
    {4, " No input file on harddisk"},
    {5, " Error, End of KAVRO; press ENTER"},
    {9, " No multiple use of KAVRO77.EXE possible"},
    {11, " Error during opening of file"},
    {15, " Program KAVRO; output"},
    {16, " -------------------------------------------------"},
    {17, " date:"},
    {18, "   time:"},
    {19, " Error during first opening of file"},
    {20, " Error during first reading of file"},
    {21, " Error during second opening of file"},
    {25, " Input error:"},
    {26, " Normal End of KAVRO, Press ENTER"},
    {35, " wrong input"},
    {36, " More than 80 characters in the input row"},
    {45, " Command not complete (=-sign is missing)"},
    {113, "Minus sign at the wrong position in integer"},
    {129, " total CPU-time="},
    {130, " Number of time points in T-PLOT PTZ ="},
    {131, " Number of X-pictures            PXZ ="},
    {132, " Number of X-points in X-PLOT   NMAX ="},
    {133, " Error during closing of output file"},
    {134, " Error during closing of input file"},
    {135, " Max- and Min-output:"},
    {136, " program end, TYP ="},
    {137, " End TFIN ="},
    {138, " s. is reached."},
    {139, " fivefold input error in subroutine SUBPSE"},
    {140, " === wrong answer ==="},
    {141, " enter: +(+++)/*(***) = next step(s)"},
    {142, " or S/s = STOP or ENTER = resume"},
    {212, " No error"},
    {232, "and"},
    {233, "or"},
    {293, " size of common block /CB/ ="},
};

// The width is messages::RECORD_LENGTH, which the tests below also assume to be 50.
std::string padded(std::string_view text) {
    std::string s(text);
    s.resize(messages::RECORD_LENGTH, ' ');
    return s;
}

// Each text is checked twice: trimmed, and padded to the full 50-character record.
TEST(SimulatorMessages, EnglishTextsOtherCodeReliesOn) {
    for (const Expected& e : ENGLISH_TEXTS) {
        SCOPED_TRACE(e.k);
        EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(e.k, ENGLISH), e.english);
        EXPECT_EQ(SIMULATOR_MESSAGES.message(e.k, ENGLISH), padded(e.english));
    }
}

// 600 records come from 300 messages in two languages. Each record must be 50 characters, contain
// no zero byte, and be followed by a zero at index 50.
TEST(SimulatorMessages, TableHasSixHundredRecordsOfFiftyCharacters) {
    ASSERT_EQ(SIMULATOR_MESSAGES.count, 600);
    for (int r = 1; r <= SIMULATOR_MESSAGES.count; ++r) {
        SCOPED_TRACE(r);
        std::string_view rec = SIMULATOR_MESSAGES.record(r);
        ASSERT_EQ(rec.size(), 50u);
        EXPECT_EQ(rec.find('\0'), std::string_view::npos);
        EXPECT_EQ(SIMULATOR_MESSAGES.records[r - 1][50], '\0');
        for (char c : rec) {
            unsigned char u = static_cast<unsigned char>(c);
            // Printable ASCII only; the degree sign of message 207 is the one exception.
            if (r == 2 * 207 - 1 || r == 2 * 207) {
                EXPECT_TRUE((u >= 32 && u < 127) || u == 0xBA);
            } else {
                EXPECT_TRUE(u >= 32 && u < 127) << "byte " << int(u);
            }
        }
    }
}

// Spot checks that the odd record holds the German text and the next even record the English one.
TEST(SimulatorMessages, GermanRecordPrecedesEnglish) {
    struct Pair {
        int k;
        std::string_view german, english;
    };
    const Pair pairs[] = {
        {35, " Eingabefehler", " wrong input"},
        {136, " Programmende, TYP =", " program end, TYP ="},
        {212, " Kein Fehler", " No error"},
        {233, "oder", "or"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.k);
        EXPECT_EQ(SIMULATOR_MESSAGES.record(2 * p.k - 1), padded(p.german));
        EXPECT_EQ(SIMULATOR_MESSAGES.record(2 * p.k), padded(p.english));
        // trimmed() with the GERMAN code must reach the same odd record.
        EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(p.k, GERMAN), p.german);
    }
}

// message() must return a view into the very same stored record, not a copy. For example, k = 300
// in English gives record 600.
TEST(SimulatorMessages, LookupFollowsRecordFormula) {
    for (int k = 1; k <= 300; ++k) {
        for (int lang : {GERMAN, ENGLISH}) {
            std::string_view m = SIMULATOR_MESSAGES.message(k, lang);
            std::string_view r = SIMULATOR_MESSAGES.record(2 * k + lang - 2);
            ASSERT_EQ(m.data(), r.data()) << "k=" << k << " lang=" << lang;
            ASSERT_EQ(m.size(), 50u);
        }
    }
}

// Every message from 1 to 293 has some text other than blanks in both languages.
TEST(SimulatorMessages, EveryUsedMessageHasTextInBothLanguages) {
    for (int k = 1; k <= 293; ++k) {
        for (int lang : {GERMAN, ENGLISH}) {
            EXPECT_FALSE(SIMULATOR_MESSAGES.trimmed(k, lang).empty()) << "k=" << k << " lang=" << lang;
        }
    }
    // The implementer's lines of the banner and the source note begin with a blank.
    for (int k : {2, 3, 217}) {
        for (int lang : {GERMAN, ENGLISH}) {
            EXPECT_EQ(SIMULATOR_MESSAGES.message(k, lang).substr(0, 1), " ") << "k=" << k;
        }
    }
}

// Messages 294 to 300 are placeholders: all 50 characters are blanks, so their trimmed text is
// empty.
TEST(SimulatorMessages, MessagesBeyondTheUsedOnesAreBlank) {
    for (int k = 294; k <= 300; ++k) {
        for (int lang : {GERMAN, ENGLISH}) {
            EXPECT_EQ(SIMULATOR_MESSAGES.message(k, lang), std::string(50, ' ')) << "k=" << k;
            EXPECT_TRUE(SIMULATOR_MESSAGES.trimmed(k, lang).empty());
        }
    }
}

TEST(SimulatorMessages, DegreeSignIsOneByte) {
    // The string literal is split in two because "\xBAC" would be read as a single, longer hex
    // escape.
    const std::string expected = std::string(" \xBA") + "C";
    for (int lang : {GERMAN, ENGLISH}) {
        EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(207, lang), expected);
        EXPECT_EQ(SIMULATOR_MESSAGES.message(207, lang), padded(expected));
    }
}

// trimmed() removes only trailing blanks. Leading blanks and blanks inside the text stay.
TEST(SimulatorMessages, TrimmedKeepsLeadingAndInnerBlanks) {
    EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(18, ENGLISH), "   time:");
    EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(244, ENGLISH), " Thermal resistance Si-Met. left      =");
    // A record that fills all 50 characters stays whole.
    EXPECT_EQ(SIMULATOR_MESSAGES.trimmed(263, ENGLISH), " Recomb.centres, E- and HE-Radiation and Platinum:");
}

// Record numbers below 1 or above 600, message numbers outside 1 to 300, and language codes other
// than 1 or 2 all give an empty view instead of failing. Record 600 is still a valid, blank
// record.
TEST(SimulatorMessages, OutOfRangeLookupsAreEmpty) {
    EXPECT_TRUE(SIMULATOR_MESSAGES.record(0).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.record(601).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.record(-5).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.message(0, ENGLISH).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.message(301, GERMAN).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.message(300, 3).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.message(1, 0).empty());
    EXPECT_TRUE(SIMULATOR_MESSAGES.trimmed(301, ENGLISH).empty());
    EXPECT_EQ(SIMULATOR_MESSAGES.record(600), std::string(50, ' '));
}

}  // namespace

}  // namespace simulator_messages_test
