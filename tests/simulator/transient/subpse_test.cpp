/*
 * Exercises SUBPSE, the single-step pause: it prints a question, reads one answer line, and then
 * returns, lets later calls pass silently, or ends the run. Each '+' or '*' lets one call pass,
 * ENTER lets 200 calls pass and sets WINFLG at the first picture (PXZ = 1), S ends the run with
 * end code 2, and five wrong or failed reads end it as well. The time spent waiting for the answer
 * is added to TSTART. subpse_reset clears the pending count before each test, and TearDown
 * restores the clock.
 */
#include "simulator/transient/subpse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/local_clock.h"
#include "platform/program_stop.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace subpse_test {

namespace {

using sim::CB;

const std::string QUESTION = "\n enter: +(+++)/*(***) = next step(s)\n or S/s = STOP or ENTER = resume\n";

struct Outcome {
    bool returned = false;
    int status = -1;
    std::string screen;
};

class SingleStep : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::subpse_reset();
        CB.IUERR = CB.IUSCR;
        // PXZ 3 lies past the first picture, so ENTER leaves WINFLG alone unless a test lowers
        // PXZ.
        CB.PXZ = 3;
    }
    void TearDown() override { platform::set_clock_source({}); }

    // One call with the keyboard holding `input` (then at its end).
    Outcome call(const std::string& input) {
        Outcome o;
        testsupport::ConsoleCapture console(input);
        try {
            // A ProgramStop is the end of the run; status 0 marks an end that is not a failure.
            sim::SUBPSE(CB.IUKEY, CB.IUSCR, CB.TSTART, CB.TELAPS, CB.PXZ, CB.WINFLG);
            o.returned = true;
        } catch (const platform::ProgramStop& stop) {
            o.status = stop.status;
        }
        o.screen = console.output();
        return o;
    }
};

std::string times(const std::string& s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
}

TEST_F(SingleStep, OnePlusLetsThisCallPassAndTheNextOneAsks) {
    Outcome o = call("+\n");
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.screen, QUESTION);
    o = call("*\n");
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.screen, QUESTION);
}

TEST_F(SingleStep, SeveralStepCharactersLetAsManyCallsPass) {
    // Three step characters let this call and the next two pass, and the fourth call asks again.
    EXPECT_EQ(call("+*+\n").screen, QUESTION);
    for (int k = 0; k < 2; ++k) {
        const Outcome o = call("");
        // A call that only counts down prints a blank line and reads nothing.
        EXPECT_TRUE(o.returned);
        EXPECT_EQ(o.screen, " \n");
    }
    const Outcome o = call("+\n");
    EXPECT_EQ(o.screen, QUESTION);
}

TEST_F(SingleStep, EnterResumesForTwoHundredCallsAndAsksForTheWindowAtTheFirstPicture) {
    CB.PXZ = 1;
    // ENTER lets this call and 199 more pass, and the 201st call asks.
    Outcome o = call("\n");
    EXPECT_TRUE(o.returned);
    EXPECT_TRUE(bool(CB.WINFLG));
    for (int k = 0; k < 199; ++k) {
        o = call("");
        ASSERT_TRUE(o.returned);
        ASSERT_EQ(o.screen, " \n") << k;
    }
    EXPECT_EQ(call("+\n").screen, QUESTION);
}

TEST_F(SingleStep, EnterAtALaterPictureLeavesTheWindowFlag) {
    CB.PXZ = 2;
    // An answer that begins with a blank counts as ENTER, even before an S.
    const Outcome o = call(" S\n");
    EXPECT_TRUE(o.returned);
    EXPECT_FALSE(bool(CB.WINFLG));
    EXPECT_EQ(call("").screen, " \n");
}

TEST_F(SingleStep, StopEndsTheRunWithEndCodeTwo) {
    for (const char* answer : {"S\n", "s\n"}) {
        // SetUp runs again so that each answer starts from a fresh state and count.
        SetUp();
        const Outcome o = call(answer);
        EXPECT_FALSE(o.returned);
        EXPECT_EQ(o.status, 0);  // end code 2 is not a failure
        EXPECT_EQ(o.screen.substr(0, QUESTION.size()), QUESTION);
        EXPECT_NE(o.screen.find(" program end, TYP =  2"), std::string::npos);
    }
}

TEST_F(SingleStep, StepsThenStopEndAtTheCallThatReachesTheStop) {
    // The S after two steps is held: the second call passes, and the third stops without asking.
    EXPECT_TRUE(call("++S\n").returned);
    EXPECT_EQ(call("").screen, " \n");
    const Outcome o = call("");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.screen.find("enter:"), std::string::npos);  // no question
    EXPECT_NE(o.screen.find(" program end, TYP =  2"), std::string::npos);
}

TEST_F(SingleStep, AnotherCharacterAfterTheStepsAsksAgainWithoutComplaint) {
    // The x after a step draws no message 140, and the next call asks as usual.
    EXPECT_TRUE(call("+x\n").returned);
    const Outcome o = call("*\n");
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.screen, QUESTION);
}

TEST_F(SingleStep, FourWrongAnswersAreAnsweredAndThenAStepIsTaken) {
    const Outcome o = call("x\n?\n\t\n-\n*\n");
    EXPECT_TRUE(o.returned);
    const std::string wrong = std::string(sim::MSG(140)) + "\n";
    // MSG(140) plus its newline is 51 characters, so the message line is checked by length as well
    // as by content.
    EXPECT_EQ(wrong.size(), 51u);
    EXPECT_EQ(o.screen, times(QUESTION + wrong, 4) + QUESTION);
}

TEST_F(SingleStep, TheFifthWrongAnswerEndsTheRun) {
    // The fifth wrong answer, e, prints MSG(139) and ends the run, so the + after it is never
    // read.
    const Outcome o = call("a\nb\nc\nd\ne\n+\n");
    EXPECT_EQ(o.status, 0);
    const std::string expected =
        times(QUESTION + std::string(sim::MSG(140)) + "\n", 4) + QUESTION + std::string(sim::MSG(139)) + "\n";
    EXPECT_EQ(o.screen.substr(0, expected.size()), expected);
    EXPECT_NE(o.screen.find(" program end, TYP =  2", expected.size()), std::string::npos);
}

TEST_F(SingleStep, AtTheEndOfInputTheFailedReadsCountAsWrongAnswers) {
    // After x the input is used up, and each failed read prints MSG(140) like a wrong answer until
    // the fifth.
    const Outcome o = call("x\n");
    EXPECT_EQ(o.status, 0);
    const std::string expected =
        times(QUESTION + std::string(sim::MSG(140)) + "\n", 4) + QUESTION + std::string(sim::MSG(139)) + "\n";
    EXPECT_EQ(o.screen.substr(0, expected.size()), expected);
    EXPECT_NE(o.screen.find(" program end, TYP =  2"), std::string::npos);

    // A keyboard that has ended before the first question ends the same way.
    SetUp();
    const Outcome empty = call("");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.screen.substr(0, expected.size()), expected);
}

TEST_F(SingleStep, TheWaitForTheAnswerIsTakenOutOfTheElapsedTime) {
    // The clock reads 10:00:00 before the answer and 10:00:30 after it.
    int reading = 0;
    platform::set_clock_source([&reading] {
        // The first reading is taken before the answer and the second after it, so a wait of 30 s
        // moves TSTART from 1000 to 1030.
        const int second = reading++ == 0 ? 0 : 30;
        return platform::LocalDateTime{2026, 3, 3, 10, 0, second, 0};
    });
    CB.TSTART = 1000.0;
    EXPECT_TRUE(call("+\n").returned);
    EXPECT_EQ(reading, 2);
    EXPECT_EQ(CB.TSTART, 1030.0);
}

TEST_F(SingleStep, AFailedReadDoesNotMoveTheClockReference) {
    int reading = 0;
    platform::set_clock_source([&reading] {
        ++reading;
        return platform::LocalDateTime{2026, 3, 3, 10, 0, reading, 0};
    });
    CB.TSTART = 1000.0;
    // Four wrong answers move it by one second each; the failed fifth read not.
    EXPECT_EQ(call("a\nb\nc\nd\n").status, 0);
    EXPECT_EQ(CB.TSTART, 1004.0);
}

}  // namespace

}  // namespace subpse_test
