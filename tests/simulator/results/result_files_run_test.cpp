// The result files of whole runs of the example deck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/file_contents.h"

namespace result_files_run_test {

namespace {

using testsupport::double_at;
using testsupport::int_at;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";

std::string example_deck(const std::string& time_line) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::stringstream deck;
    deck << in.rdbuf();
    std::string text = deck.str();
    const std::string ti = "TI=0.0,6.0E-6,12";
    const std::size_t at = text.find(ti);
    if (at == std::string::npos) return {};
    text.replace(at, ti.size(), time_line);
    return text;
}

std::string counts_line(const char* text, int n) {
    char b[96];
    std::snprintf(b, sizeof b, "%s%8d\r\n", text, n);
    return b;
}

// The stationary start of the example keeps one picture and one time point;
// both files carry the run's comment lines.
TEST(ResultFilesRun, ExampleDeckKeepsItsPicturesAndItsTimePoints) {
    testsupport::TempDrive drive;
    const std::string deck = example_deck("TI=0.0,2.0E-6,10");
    ASSERT_FALSE(deck.empty());
    drive.write_file(DECK, deck);

    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(drive.exists(PX));
    ASSERT_TRUE(drive.exists(PT));

    const std::string px = drive.read_file(PX);
    const int nx = int_at(px, 4);
    ASSERT_GE(nx, 21);
    const std::size_t recl = 8 * static_cast<std::size_t>(nx + 1);
    // header, six static records, 21 records per picture
    const int pictures = int_at(px, 0);
    EXPECT_GE(pictures, 2);
    EXPECT_EQ(px.size(), (7 + 21 * static_cast<std::size_t>(pictures)) * recl);
    EXPECT_EQ(double_at(px, 24), 398.15);
    const std::string comment1 = px.substr(32, 72);
    const std::string comment2 = px.substr(104, 72);
    EXPECT_EQ(comment1.substr(0, 54), std::string(" KAVRO example: PIN diode, turn-off at 600 V   ") + "  date=");
    std::string line2 = " 244 um thick, p+ and n+ diffusions of the defaults, 7.7E13 base";
    line2.resize(72, ' ');
    EXPECT_EQ(comment2, line2);
    EXPECT_EQ(double_at(px, 7 * recl), 0.0);  // the picture's time
    // The conducting base is flooded far above its doping of 7.7E13 cm**-3.
    EXPECT_GT(double_at(px, 14 * recl + 8 * static_cast<std::size_t>(nx / 2)), 1.0e16);

    const std::string pt = drive.read_file(PT);
    // header, two comment records, one record per time point
    const int points = int_at(pt, 0);
    EXPECT_GE(points, 2);
    ASSERT_EQ(pt.size(), (3u + static_cast<std::size_t>(points)) * 72u);
    EXPECT_EQ(int_at(pt, 4), nx);
    EXPECT_EQ(pt.substr(8, 40), "Voltage inductivity (V)                 ");
    EXPECT_EQ(pt.substr(48, 15), "UL (V)         ");
    EXPECT_EQ(pt.substr(72, 72), comment1);
    EXPECT_EQ(pt.substr(144, 72), comment2);
    EXPECT_EQ(double_at(pt, 216), 0.0);
    EXPECT_EQ(double_at(pt, 216 + 8), 300.0);  // the diode carries the initial current

    const std::string prot = drive.read_file(PROT);
    EXPECT_NE(prot.find(counts_line(" Number of time points in T-PLOT PTZ =", points)), std::string::npos);
    EXPECT_NE(prot.find(counts_line(" Number of X-pictures            PXZ =", pictures)), std::string::npos);
    EXPECT_NE(prot.find(counts_line(" Number of X-points in X-PLOT   NMAX =", nx)), std::string::npos);
}

// Without a transient: a picture of the start state and one of the
// stationary state, and no time point, so the time-series file goes.
TEST(ResultFilesRun, ARunWithoutTransientKeepsTwoPicturesAndNoTimeSeries) {
    testsupport::TempDrive drive;
    const std::string deck = example_deck("TI=0.0,0.0,10");
    ASSERT_FALSE(deck.empty());
    drive.write_file(DECK, deck);

    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(drive.exists(PT));
    ASSERT_TRUE(drive.exists(PX));

    const std::string px = drive.read_file(PX);
    const int nx = int_at(px, 4);
    ASSERT_GE(nx, 21);
    const std::size_t recl = 8 * static_cast<std::size_t>(nx + 1);
    EXPECT_EQ(int_at(px, 0), 2);
    EXPECT_EQ(px.size(), 49 * recl);
    // The equilibrium carries no current, the stationary state the full one.
    const double jdi_start = double_at(px, 25 * recl + 8 * 10);
    const double jdi_stationary = double_at(px, 46 * recl + 8 * 10);
    EXPECT_LT(std::abs(jdi_start), 1.0e-3);
    EXPECT_NEAR(jdi_stationary, 300.0 / 1.66, 1.0e-3);

    const std::string prot = drive.read_file(PROT);
    EXPECT_NE(prot.find(counts_line(" Number of time points in T-PLOT PTZ =", 0)), std::string::npos);
    EXPECT_NE(prot.find(counts_line(" Number of X-pictures            PXZ =", 2)), std::string::npos);
}

}  // namespace

}  // namespace result_files_run_test
