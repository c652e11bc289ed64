// Whole restart runs from images changed after their save: a sealed copy with
// bytes written into its arrays is refused by its seal; a copy without a seal
// (as the simulator wrote them before seals) still restarts, and is judged by
// the values of its device state.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/fortran_types.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/support/process.h"
#include "tests/support/restart_file.h"
#include "tests/support/temp_drive.h"

namespace restart_seal_run_test {

namespace {

using anftest::example_deck;
using anftest::lines;
using anftest::PROTOCOL;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* RESTART_FILE = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";
constexpr const char* SERIES_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PROFILE_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";

testsupport::ProcessResult run(const testsupport::TempDrive& drive, const std::string& deck) {
    drive.write_file(DECK, deck);
    return testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
}

// The example deck cut at 2 us: the image it saves is the one the restarts
// below continue from.
std::string first_run_deck() { return example_deck() + "TI=0.0,2.0E-6,10\n"; }

std::string restart_deck(const char* tfin) {
    return example_deck() + "TI=0.0," + tfin + ",4\nLO=T,F,F,F,T,0\n";
}

// The protocol line after the one that names the restart file with message 159.
std::string refusal(const testsupport::TempDrive& drive) {
    const auto prot = lines(drive.read_file(PROTOCOL));
    const std::string name(platform::FText<40>(RESTART_FILE).view());
    const std::string head = std::string(sim::MSGT(159)) + " " + name;
    for (std::size_t i = 0; i + 1 < prot.size(); ++i)
        if (prot[i] == head) return prot[i + 1];
    return "(no refusal in the protocol)";
}

// 64 kB of random bytes over the carrier densities and the profiles behind them.
void splash(std::string& file, int slot, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::size_t at = testsupport::copy_reals_at(slot) + offsetof(sim::CBRecord, N);
    for (std::size_t k = 0; k < 65536; ++k) file[at + k] = static_cast<char>(random() & 0xff);
}

TEST(RestartSealRun, RandomBytesInTheArraysOfTheValidCopyEndTheRunWithCode5) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, first_run_deck()).status, 0);
    const std::string first = drive.read_file(RESTART_FILE);
    // A restart run saves its end into the other copy.
    ASSERT_EQ(run(drive, restart_deck("2.5E-6")).status, 0);
    const std::string second = drive.read_file(RESTART_FILE);
    ASSERT_EQ(testsupport::restart_slot(first), 1);
    ASSERT_EQ(testsupport::restart_slot(second), 2);

    struct Case {
        const std::string* image;
        int slot;
        const char* report;
    };
    const Case cases[] = {
        {&first, 1, " restart image not valid: copy 1 (records 2 to 55) fails its checksum"},
        {&second, 2, " restart image not valid: copy 2 (records 56 to 109) fails its checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        std::string bad = *c.image;
        splash(bad, c.slot, 20261213u + static_cast<std::uint32_t>(c.slot));
        drive.write_file(RESTART_FILE, bad);
        const std::string series = drive.read_file(SERIES_FILE), profiles = drive.read_file(PROFILE_FILE);
        const auto r = run(drive, restart_deck("3.0E-6"));
        EXPECT_EQ(r.status, 5) << r.output;
        EXPECT_EQ(refusal(drive), c.report);
        // Nothing was written: not the results, not the image.
        EXPECT_EQ(drive.read_file(SERIES_FILE), series);
        EXPECT_EQ(drive.read_file(PROFILE_FILE), profiles);
        EXPECT_EQ(drive.read_file(RESTART_FILE), bad);
    }

    // The seal itself damaged, the copy whole: refused the same way.
    std::string bad = first;
    bad[testsupport::copy_last_record_at(1) + sim::IMAGE_SEAL_OFFSET] ^= 0x20;
    drive.write_file(RESTART_FILE, bad);
    EXPECT_EQ(run(drive, restart_deck("3.0E-6")).status, 5);
    EXPECT_EQ(refusal(drive), cases[0].report);
}

// An image without a seal, made the way the simulator wrote them before (its
// last record ends after the 351 bytes of integers, logicals and codes), goes
// on exactly as the sealed one does.
TEST(RestartSealRun, AnImageWithoutASealStillRestarts) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, first_run_deck()).status, 0);
    const std::string image = drive.read_file(RESTART_FILE);
    const std::string series = drive.read_file(SERIES_FILE);
    const std::string profiles = drive.read_file(PROFILE_FILE);

    const auto sealed = run(drive, restart_deck("3.0E-6"));
    ASSERT_EQ(sealed.status, 0) << sealed.output;
    const std::string sealed_series = drive.read_file(SERIES_FILE);

    // The same restart from the files of the first run, the image without its seal.
    std::string old_image = image;
    testsupport::unseal_copy(old_image, 1);
    drive.write_file(RESTART_FILE, old_image);
    drive.write_file(SERIES_FILE, series);
    drive.write_file(PROFILE_FILE, profiles);
    const auto old = run(drive, restart_deck("3.0E-6"));
    ASSERT_EQ(old.status, 0) << old.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    int reached = 0;
    for (const auto& l : prot) reached += l == " End TFIN = 3.000D-06 s. is reached.";
    EXPECT_EQ(reached, 1);
    // The points after the restart are those of the sealed image's restart
    // (the comment records hold the date and time of the run).
    const std::string old_series = drive.read_file(SERIES_FILE);
    ASSERT_EQ(old_series.size(), sealed_series.size());
    EXPECT_GT(old_series.size(), series.size());
    EXPECT_EQ(old_series.substr(3 * 72), sealed_series.substr(3 * 72));
    // Its end is saved with a seal: the next restart checks it.
    const std::string resaved = drive.read_file(RESTART_FILE);
    ASSERT_EQ(testsupport::restart_slot(resaved), 2);
    EXPECT_NE(resaved.substr(testsupport::copy_last_record_at(2) + sim::IMAGE_SEAL_OFFSET, 8), std::string(8, '\0'));
}

// Without a seal the values are all there is to judge: a device state that
// is not a number, or a density or temperature not above zero, is refused
// before it is used.
TEST(RestartSealRun, AnImageWithoutASealIsJudgedByItsDeviceState) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, first_run_deck()).status, 0);
    const std::string image = drive.read_file(RESTART_FILE);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::size_t offset;  // of the node's word in CB
        double value;
        const char* report;
    };
    const Case cases[] = {
        {"electron density not a number", offsetof(sim::CBRecord, N) + 4 * 8, nan,
         " restart image not valid: N(5)="},
        {"hole density zero", offsetof(sim::CBRecord, P2) + 0 * 8, 0.0, " restart image not valid: P2(1)="},
        {"temperature negative", offsetof(sim::CBRecord, TNODE1) + 9 * 8, -300.0,
         " restart image not valid: TNODE1(10)="},
        {"field infinite", offsetof(sim::CBRecord, EFELD3) + 19 * 8, -inf, " restart image not valid: EFELD3(20)="},
        {"charged density not a number", offsetof(sim::CBRecord, NAN_) + 2 * 8, nan,
         " restart image not valid: NAN_(3)="},
        {"diode current not a number", offsetof(sim::CBRecord, IDI), nan, " restart image not valid: IDI="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = image;
        std::memcpy(bad.data() + testsupport::image_byte(bad, c.offset), &c.value, 8);
        testsupport::unseal_copy(bad, 1);
        drive.write_file(RESTART_FILE, bad);
        const auto r = run(drive, restart_deck("3.0E-6"));
        EXPECT_EQ(r.status, 5) << r.output;
        EXPECT_EQ(refusal(drive).rfind(c.report, 0), 0u) << refusal(drive);
    }
}

}  // namespace

}  // namespace restart_seal_run_test
