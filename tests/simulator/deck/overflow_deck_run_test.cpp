// A deck whose mesh has more steps than the table holds: the program must not
// run the cut mesh as if it were the device the deck describes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace overflow_deck_run_test {

namespace {

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PROTOCOL = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* SERIES = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";

// The example deck with its mesh replaced by 1921 steps of 62.5 nm: a device
// of 120 um, of which the first 1000 steps are only 62.5 um.
std::string overflowing_deck(const std::string& switches) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::ostringstream kept;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("DX=", 0) == 0 || line.rfind("LO=", 0) == 0) continue;
        kept << line << "\n";
    }
    return kept.str() + "LO=" + switches + "\nDX=1921*6.25E-6\n";
}

struct OverflowCase {
    const char* name;
    const char* switches;
    bool screen_mode;
};

TEST(OverflowDeckRun, EndsAfterTheDeckWithCode15) {
    const OverflowCase cases[] = {
        {"protocol mode", "F,F,F,F,T,0", false},
        {"screen mode", "F,T,F,F,T,0", true},
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDrive drive;
        drive.write_file(DECK, overflowing_deck(c.switches));
        const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
        EXPECT_EQ(run.status, 15) << run.output;

        const std::string protocol = drive.read_file(PROTOCOL);
        EXPECT_NE(protocol.find(" to many input data for DX"), std::string::npos);
        // Nothing after the deck ran: no input-data protocol, no transient.
        EXPECT_EQ(protocol.find(" End TFIN = "), std::string::npos);
        EXPECT_EQ(protocol.find("DELTA-X"), std::string::npos);
        EXPECT_FALSE(drive.exists(SERIES));

        const std::string& where = c.screen_mode ? run.output : protocol;
        EXPECT_NE(where.find(" program end, TYP = 15"), std::string::npos) << where;
        if (c.screen_mode) {
            EXPECT_NE(run.output.find(" to many input data for DX"), std::string::npos) << run.output;
        }
    }
}

}  // namespace

}  // namespace overflow_deck_run_test
