/*
 * Tests sim::METC, which looks up a two-character contact-metal code and sets its lambda and rhomc
 * constants, or else reports the code as faulty. The fixture keeps a blank-padded deck line
 * "ME=ZZ,CU" and sentinel outputs. lookup passes these on with CB's temperature and unit fields.
 * Known codes overwrite both outputs, "XX" leaves them as they are, and other codes tried here
 * clear ok and write one fault record.
 */
#include "simulator/deck/metc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"
#include "tests/simulator/deck/deck_fixture.h"

namespace metc_test {

namespace {

using sim::CB;

class ContactMetals : public decktest::DeckTest {
protected:
    char line[sim::DECK_LINE_LENGTH];
    int length = 0;
    // Values that none of the tested codes yields, so a test can see whether METC wrote either
    // output.
    double lambda = -1.0, rhomc = -2.0;
    bool ok = true;

    void SetUp() override {
        DeckTest::SetUp();
        const std::string text = "ME=ZZ,CU";
        // Blanks fill the record past the text, as in a fixed-width deck line; length counts only
        // the 8 text characters.
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, text.data(), text.size());
        length = static_cast<int>(text.size());
    }

    void lookup(const char* code, bool dialog) {
        const platform::FText<2> c(code);
        sim::METC(c, line, lambda, rhomc, CB.TDP1, CB.TDP3, CB.TDP2, CB.TREF, length, CB.IUSCR, CB.IUPROT, dialog,
                  ok);
    }
};

TEST_F(ContactMetals, SiliconIsEvaluatedAt350K) {
    lookup("SI", false);
    EXPECT_NEAR(lambda, 1.26887, 5e-6);
    EXPECT_EQ(rhomc, 1.77);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(protocol().empty());
}

TEST_F(ContactMetals, KnownCodesSetBothConstants) {
    // One-letter W is given as "W ": a code is two characters wide, padded with a blank.
    const struct {
        const char* code;
        double lambda, rhomc;
    } cases[] = {{"AL", 2.198, 2.55}, {"W ", 1.523, 2.625}, {"TI", 0.208, 2.502}, {"MO", 1.35, 2.703}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        lookup(c.code, false);
        EXPECT_EQ(lambda, c.lambda);
        EXPECT_EQ(rhomc, c.rhomc);
    }
    EXPECT_TRUE(ok);
}

TEST_F(ContactMetals, OwnMetalChangesNothing) {
    lookup("XX", true);
    EXPECT_EQ(lambda, -1.0);
    EXPECT_EQ(rhomc, -2.0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(protocol().empty());
}

TEST_F(ContactMetals, UnknownCodeIsReportedAndClearsTheFlag) {
    // Lower-case "al" fails too, so the match is case-sensitive.
    for (const char* code : {"ZZ", "al", "W1"}) {
        SCOPED_TRACE(code);
        // The protocol and ok are reset for each code, because a failing lookup clears ok and
        // appends its record.
        fresh_protocol();
        ok = true;
        lookup(code, false);
        EXPECT_FALSE(ok);
        EXPECT_EQ(lambda, -1.0);
        EXPECT_EQ(rhomc, -2.0);
        EXPECT_EQ(protocol(), std::vector<std::string>{" wrong input wrong character input in METC"});
    }
}

TEST_F(ContactMetals, UnknownCodeInScreenModeShowsTheLine) {
    testsupport::ConsoleCapture console;
    lookup("ZZ", true);
    EXPECT_EQ(console.output(), " ME=ZZ,CU\n wrong input wrong character input in METC\n");
    EXPECT_FALSE(ok);
}

}  // namespace

}  // namespace metc_test
