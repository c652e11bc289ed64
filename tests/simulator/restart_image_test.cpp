/*
 * Checks that WRREST and RDREST carry the simulator's common block through a restart image: a
 * direct-access, unformatted file opened on unit CB.IURST before each test. fill_pattern gives
 * every real word its own value, so a word that goes missing or moves shows in a bitwise
 * comparison. The tests cover the round trip with the run-control words of the new run kept, a bad
 * flag in record 1, a file too short to hold record 2, and an image written with WRFLAG 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/cb.h"
#include "simulator/control/devsim.h"
#include "simulator/results/result_writers.h"
#include "tests/support/temp_drive.h"
#include "tests/support/sim_state.h"

namespace {

using sim::CB;

const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";

class RestartImage : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        // Error reports go to the screen unit, so ConsoleCapture can check the texts RDREST prints
        // before it stops.
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        open_image();
    }

    void open_image() {
        platform::OpenSpec s;
        s.name = RST;
        s.access = platform::FileAccess::Direct;
        s.form = platform::FileForm::Unformatted;
        // One record holds CB.LREC words of 8 bytes each.
        s.recl = 8 * CB.LREC;
        ASSERT_EQ(platform::open_unit(CB.IURST, s), 0);
    }

    static void fill_pattern() {
        double* r = sim::cb_reals(CB);
        // Word k gets 1 + 0.5k (word 0 is 1.0, word 3 is 2.5), so no two words hold the same
        // value.
        for (std::size_t k = 0; k < sim::CB_REALS; ++k) r[k] = 1.0 + static_cast<double>(k) * 0.5;
        // keep the few words the image reader relies on sensible
        CB.TSCALE = 1e-6;
        // With TSCALE 1e-6, T = 2.5 gives the 2.50000E-06 s that RDREST reports as the restart
        // point.
        CB.T = 2.5;
        CB.NMAX = 120;
        sim::STARTUP.NX = 120;  // the profile file of the same run
        CB.PTZ = 17;
        CB.PXZ = 3;
        CB.AUSTYP = "UTR";
        CB.METL = "AL";
        CB.METR = "NI";
    }
};

TEST_F(RestartImage, SaveAndLoadGiveBackTheRecord) {
    fill_pattern();
    int flag = 0;
    sim::WRREST(flag);
    ASSERT_EQ(flag, 0);
    EXPECT_EQ(CB.WRFLAG, 1);
    std::vector<unsigned char> saved(sizeof(sim::CBRecord));
    // The record is copied out here because fresh_simulator_state below clears CB.
    std::memcpy(saved.data(), &CB, sizeof(sim::CBRecord));

    // a new run's record, with its own run-control words
    testsupport::fresh_simulator_state();
    // These words belong to the new run, so RDREST must keep them and not take the saved ones.
    CB.TFIN = 4e-5;
    CB.TANF = 1e-6;
    CB.CPUMAX = 99.0;
    CB.DTOUT = 7;
    CB.DIALOG = true;
    CB.RSTART = true;
    CB.TSTART = 1000.0;
    testsupport::ConsoleCapture console;
    sim::RDREST();

    EXPECT_NE(console.output().find(" Starting point of the RESTART run is: 2.50000E-06 s."), std::string::npos)
        << console.output();
    EXPECT_EQ(CB.TFIN, 4e-5);
    EXPECT_EQ(CB.DTOUT, 7);
    EXPECT_TRUE(CB.RSTART);
    // TFINS is 40 because the kept TFIN of 4e-5 divided by the restored TSCALE of 1e-6 is 40.
    EXPECT_DOUBLE_EQ(CB.TFINS, 40.0);
    // The kept TSTART is reduced by the restored TELAP0.
    EXPECT_DOUBLE_EQ(CB.TSTART, 1000.0 - CB.TELAP0);
    EXPECT_EQ(CB.PTZ, 17);
    EXPECT_EQ(CB.AUSTYP, "UTR");
    EXPECT_EQ(CB.METR, "NI");
    // every other word comes back bit for bit
    sim::CBRecord expected;
    std::memcpy(&expected, saved.data(), sizeof(sim::CBRecord));
    const double* a = sim::cb_reals(expected);
    const double* b = sim::cb_reals(CB);
    std::size_t differing = 0;
    // The words are compared by their bytes, not with ==, so any change of bits counts.
    for (std::size_t k = 0; k < sim::CB_REALS; ++k)
        if (std::memcmp(a + k, b + k, 8) != 0) ++differing;
    // CPUMAX, TANF, TFIN, TSTART, TELAP0, TANFS, TFINS, TLOOP
    EXPECT_LE(differing, 8u);
    // The first integer word is left out of the check; the next six (24 bytes) must match.
    EXPECT_EQ(std::memcmp(sim::cb_ints(expected) + 1, sim::cb_ints(CB) + 1, 4 * 6), 0);
}

TEST_F(RestartImage, AFlagOtherThanOneOrTwoEndsTheRun) {
    fill_pattern();
    int flag = 0;
    sim::WRREST(flag);
    const std::int32_t bad = 3;
    // Record 1 now starts with 3, which is neither of the flag values RDREST accepts.
    ASSERT_EQ(platform::write_direct(CB.IURST, 1, &bad, 4), 0);
    testsupport::ConsoleCapture console("\n");
    try {
        sim::RDREST();
        FAIL() << "RDREST returned";
    } catch (const platform::ProgramStop& stop) {
        // RDREST does not return here; it throws ProgramStop with status 5.
        EXPECT_EQ(stop.status, 5);
    }
    EXPECT_NE(console.output().find(" WRFLAG.NE.1 and WRFLAG.NE.2 in file"), std::string::npos);
}

TEST_F(RestartImage, AShortImageEndsTheRunNamingTheMissingRecord) {
    const std::int32_t one = 1;
    // Only record 1 exists, so reading record 2 fails; the report gives IOSTAT 95 and RECNR 2.
    ASSERT_EQ(platform::write_direct(CB.IURST, 1, &one, 4), 0);
    testsupport::ConsoleCapture console("\n");
    try {
        sim::RDREST();
        FAIL() << "RDREST returned";
    } catch (const platform::ProgramStop& stop) {
        EXPECT_EQ(stop.status, 5);
    }
    EXPECT_NE(console.output().find(" IOSTAT=  95 RECNR=  2"), std::string::npos) << console.output();
}

TEST_F(RestartImage, ASecondPositionImageIsWrittenThereAgain) {
    fill_pattern();
    CB.WRFLAG = 2;
    int flag = 0;
    sim::WRREST(flag);
    EXPECT_EQ(CB.WRFLAG, 2);
    // The flush makes unit_size count every byte that was written.
    platform::flush_unit(CB.IURST);
    // records 56..109: the file reaches the end of record 109's content
    EXPECT_GT(platform::unit_size(CB.IURST), 108LL * 32000);
}

}  // namespace
