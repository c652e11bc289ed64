// The example deck that sets every key (examples/full-deck.dat) is a deck a
// user copies from: the simulator run on it must reach its end time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/file_contents.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace full_deck_run_test {

namespace {

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PROTOCOL = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* SERIES = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";

std::string full_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/full-deck.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TimeLine {
    double tanf = -1.0;  // output start (s)
    double tfin = -1.0;  // end time (s)
};

// The first two values of the deck's TI line.
TimeLine deck_times(const std::string& deck) {
    TimeLine t;
    const std::size_t at = deck.find("\nTI=");
    if (at == std::string::npos) return t;
    const std::size_t comma = deck.find(',', at);
    if (comma == std::string::npos) return t;
    t.tanf = std::stod(deck.substr(at + 4));
    t.tfin = std::stod(deck.substr(comma + 1));
    return t;
}

TEST(FullDeckRun, ReachesItsEndTime) {
    const std::string deck = full_deck();
    const TimeLine times = deck_times(deck);
    ASSERT_GT(times.tfin, times.tanf) << "the deck names its times on its TI line";
    ASSERT_GE(times.tanf, 0.0);

    testsupport::TempDrive drive;
    drive.write_file(DECK, deck);
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Normal End of KAVRO"), std::string::npos) << run.output;

    const std::string protocol = drive.read_file(PROTOCOL);
    EXPECT_EQ(protocol.find("does not converge"), std::string::npos);
    EXPECT_NE(protocol.find(" End TFIN = "), std::string::npos);
    EXPECT_NE(protocol.find(" s. is reached."), std::string::npos);

    // The time series runs to the end time: its last point lies there (the
    // file counts its times from the output start).
    const std::string series = drive.read_file(SERIES);
    ASSERT_GE(series.size(), 4u * 72);
    const std::int32_t points = testsupport::int_at(series, 0);
    ASSERT_GE(points, 2);
    ASSERT_GE(series.size(), static_cast<std::size_t>(points + 3) * 72);
    const double last = testsupport::double_at(series, static_cast<std::size_t>(points + 2) * 72);
    const double span = times.tfin - times.tanf;
    EXPECT_NEAR(last, span, span * 1.0E-9);
}

}  // namespace

}  // namespace full_deck_run_test
