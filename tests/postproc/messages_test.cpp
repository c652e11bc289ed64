/*
 * Checks the postprocessor's bilingual message table: 144 blank-padded 50-character records, with
 * message k in German at record 2k - 1 and in English at record 2k, looked up by message number
 * and language (1 German, 2 English). It also pins the exact texts the dialogue prints and shows
 * that MSG and MSGT take the language from the global postproc::LANG.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "messages/message_table.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"

namespace messages_test {

namespace {

using messages::POSTPROC_MESSAGES;

// Seventy-two messages in two languages give the 144 records; each record must be full width,
// printable ASCII and not all blanks.
TEST(PostprocMessages, HoldsSeventyTwoMessagesOfFiftyCharacters) {
    EXPECT_EQ(POSTPROC_MESSAGES.count, 144);
    for (int r = 1; r <= 144; ++r) {
        SCOPED_TRACE(r);
        const std::string_view rec = POSTPROC_MESSAGES.record(r);
        ASSERT_EQ(rec.size(), 50u);
        EXPECT_NE(rec.find_first_not_of(' '), std::string_view::npos) << "every message has a text";
        for (const char c : rec) EXPECT_TRUE(c >= ' ' && c <= '~') << "plain ASCII only";
    }
    // Message numbers outside 1 to 72, such as 73 and 0, yield an empty view instead of a record.
    EXPECT_TRUE(POSTPROC_MESSAGES.message(73, 2).empty());
    EXPECT_TRUE(POSTPROC_MESSAGES.message(0, 1).empty());
}

struct Pair {
    int k;
    std::string_view german;
    std::string_view english;
};

TEST(PostprocMessages, TextsThatTheDialogueShowsStandAsGiven) {
    const Pair pairs[] = {
        {1, " Programm KAVROP; Version 8.2", " Program KAVROP; Version 8.2"},
        {5, " Fehler, Programmende, Druecken sie EINGABE", " Error, End of KAVROP77, Press ENTER"},
        {7, " eingeben: \",\" od. kein = EINGABE = Voreinstellung", " \",\" or blank = ENTER = default"},
        {12, " T-ANF = 0.0 Sek T-END =", " T-ANF = 0.0 sec T-END ="},
        {16, "  B=Programmabbruch", "  B=Program break"},
        {19, "    Jeweils nur eine Zahl eingeben!", "    Enter only one number at once!"},
        {25, " Eingabefehler:", " Input data error:"},
        {44, " 88=Dateien 1,6,9,10,11,12,13,19,20,21 u. 22", " 88=files 1,6,9,10,11,12,13,19,20,21 and 22"},
        {51, " 1 = Alle, N = jeder Nte Punkt (Voreinstellung=1);", " 1 = All, N = each Nth point (default=1);"},
        {57, " Ende von KAVROP77, Druecken sie EINGABE", " End of KAVROP77, Press ENTER"},
        {64, " Zwei Exponenten im REAL-Zahl", " Two exponents in REAL number"},
        {69, " REAL-Zahl zu gross", " REAL number to big"},
        {70, " Fehler beim Schreiben der Ausgabedatei", " Error during writing the output file"},
        {71, " Ungueltiger Wert (NaN oder Inf) beim Zeitpunkt", " Non-finite value (NaN or Inf) at time point"},
        {72, " Ungueltiger Wert (NaN oder Inf) im Datensatz", " Non-finite value (NaN or Inf) in record"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.k);
        // trimmed drops only the trailing padding; the leading blank of each text stays part of
        // it.
        EXPECT_EQ(POSTPROC_MESSAGES.trimmed(p.k, 1), p.german);
        EXPECT_EQ(POSTPROC_MESSAGES.trimmed(p.k, 2), p.english);
        // records 2k - 1 and 2k, blank-padded
        EXPECT_EQ(POSTPROC_MESSAGES.record(2 * p.k - 1).substr(0, p.german.size()), p.german);
        EXPECT_EQ(POSTPROC_MESSAGES.record(2 * p.k), POSTPROC_MESSAGES.message(p.k, 2));
    }
}

TEST(PostprocMessages, MessageTwelveFillsItsFixedField) {
    // the default-window line writes it with A24
    EXPECT_EQ(POSTPROC_MESSAGES.trimmed(12, 1).size(), 24u);
    EXPECT_EQ(POSTPROC_MESSAGES.trimmed(12, 2).size(), 24u);
}

TEST(PostprocMessages, LookupFollowsTheRunningLanguage) {
    // LANG is process-wide state that later tests rely on, so it is saved and restored; EXPECT
    // failures do not leave the test early, so the restore still runs.
    const int saved = postproc::LANG;
    postproc::LANG = 1;
    EXPECT_EQ(postproc::MSGT(57), " Ende von KAVROP77, Druecken sie EINGABE");
    // MSG returns the full 50-character record and MSGT the trimmed text.
    EXPECT_EQ(postproc::MSG(57).size(), 50u);
    postproc::LANG = 2;
    EXPECT_EQ(postproc::MSGT(57), " End of KAVROP77, Press ENTER");
    postproc::LANG = saved;
}

}  // namespace

}  // namespace messages_test
