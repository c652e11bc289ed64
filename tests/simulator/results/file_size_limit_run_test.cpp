// A run of the simulator under a file-size limit (`ulimit -f`): the write that
// reaches the limit fails like any write, and the run ends with the end code
// and the report of the file, not killed by a signal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace file_size_limit_run_test {

namespace {

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";

// The example deck in screen mode, so that the report of a file error goes to
// the screen (the protocol itself meets the limit too).
std::string screen_mode_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::stringstream deck;
    deck << in.rdbuf();
    std::string text = deck.str();
    const std::string lo = "LO=F,F,F,F,T,0";
    const std::size_t at = text.find(lo);
    if (at == std::string::npos) return {};
    text.replace(at, lo.size(), "LO=F,T,F,F,T,0");
    return text;
}

TEST(FileSizeLimitRun, TheProfileFileBeyondTheLimitEndsTheRunWithItsEndCode) {
    testsupport::TempDrive drive;
    const std::string deck = screen_mode_deck();
    ASSERT_FALSE(deck.empty());
    drive.write_file(DECK, deck);
    // The profile file of the example passes 100 KiB after a few pictures;
    // the answers are the ENTERs of the single-step dialogue.
    std::string enters(200, '\n');
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), enters, "", 100 * 1024);
    EXPECT_EQ(run.status, 12) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const std::string report = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat         IOSTAT= 192\n File size limit exceeded";
    EXPECT_NE(run.output.find(report), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" program end, TYP = 12"), std::string::npos);
}

}  // namespace

}  // namespace file_size_limit_run_test
