#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/startup_state.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/results/result_file_fault.h"
#include "simulator/results/result_writers.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/restart_state.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace restart_image_test {

namespace {

using sim::CB;

const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";

class RestartImage : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        open_image();
    }

    void open_image() {
        platform::OpenSpec s;
        s.name = RST;
        s.access = platform::FileAccess::Direct;
        s.form = platform::FileForm::Unformatted;
        s.recl = 8 * CB.LREC;
        ASSERT_EQ(platform::open_unit(CB.IURST, s), 0);
    }

    static void fill_pattern() {
        double* r = sim::cb_reals(CB);
        for (std::size_t k = 0; k < sim::CB_REALS; ++k) r[k] = 1.0 + static_cast<double>(k) * 0.5;
        // keep the words the image reader checks sound
        testsupport::sound_transient_words(120, 2.5);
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
    std::memcpy(saved.data(), &CB, sizeof(sim::CBRecord));

    // a new run's record, with its own run-control words
    testsupport::fresh_simulator_state();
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
    EXPECT_DOUBLE_EQ(CB.TFINS, 40.0);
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
    for (std::size_t k = 0; k < sim::CB_REALS; ++k)
        if (std::memcmp(a + k, b + k, 8) != 0) ++differing;
    // CPUMAX, TANF, TFIN, TSTART, TELAP0, TANFS, TFINS, TLOOP
    EXPECT_LE(differing, 8u);
    EXPECT_EQ(std::memcmp(sim::cb_ints(expected) + 1, sim::cb_ints(CB) + 1, 4 * 6), 0);
}

// The time step remembers which centre arrays and family rates it left +0;
// an image replaces them all, so the first pass after it clears them again.
TEST_F(RestartImage, LoadMakesTheTimeStepClearTheCentreArraysAgain) {
    fill_pattern();
    CB.MODELL = 1;  // the lifetime model: the centre arrays are cleared in every pass
    ASSERT_NE(CB.NPTN(2), 0.0);
    ASSERT_NE(CB.RCNAK(2), 0.0);
    int flag = 0;
    sim::WRREST(flag);
    ASSERT_EQ(flag, 0);

    // a run on the same mesh whose passes have cleared them
    testsupport::fresh_simulator_state();
    testsupport::sound_transient_words(120, 2.5);
    CB.MODELL = 1;
    CB.DIALOG = true;
    CB.RSTART = true;
    CB.TFIN = 4e-5;
    sim::TRPUPD();
    sim::TRPRT_ALL(CB.NMAX);
    ASSERT_EQ(CB.NPTN(2), 0.0);

    testsupport::ConsoleCapture console;
    sim::RDREST();
    ASSERT_EQ(CB.NMAX, 120);
    ASSERT_NE(CB.NPTN(2), 0.0);
    sim::TRPUPD();
    sim::TRPRT_ALL(CB.NMAX);
    for (int i = 1; i <= CB.NMAX; ++i) {
        for (double v : {CB.NRZN(i), CB.NPTN(i), CB.DNPTPP(i), CB.NAZN(i), CB.NKZP(i), CB.DNKZPP(i)})
            ASSERT_EQ(v, 0.0) << i;
        for (double v : {CB.RCNAK(i), CB.RCNKZ(i), CB.RCPAK(i), CB.RCPPTA(i), CB.RCPKZ(i)}) ASSERT_EQ(v, 0.0) << i;
    }
}

// An image as the simulator wrote them before copies were sealed: the last
// record of the copy ends after the integers, logicals and codes.
TEST_F(RestartImage, AnImageWrittenWithoutASealLoads) {
    fill_pattern();
    CB.WRFLAG = 1;  // a first save
    const double* reals = sim::cb_reals(CB);
    for (int i = 1; i <= 52; ++i)
        ASSERT_EQ(platform::write_direct(CB.IURST, 1 + i, reals + (i - 1) * 4000, 32000), 0);
    ASSERT_EQ(platform::write_direct(CB.IURST, 54, reals + 208000, 3401 * 8), 0);
    std::vector<unsigned char> tail(351);
    std::memcpy(tail.data(), sim::cb_ints(CB), 57 * 4);
    std::memcpy(tail.data() + 228, sim::cb_logicals(CB), 29 * 4);
    std::memcpy(tail.data() + 344, CB.AUSTYP.c, 3);
    std::memcpy(tail.data() + 347, CB.METL.c, 2);
    std::memcpy(tail.data() + 349, CB.METR.c, 2);
    ASSERT_EQ(platform::write_direct(CB.IURST, 55, tail.data(), tail.size()), 0);
    const std::int32_t one = 1;
    ASSERT_EQ(platform::write_direct(CB.IURST, 1, &one, 4), 0);
    std::vector<unsigned char> saved(sizeof(sim::CBRecord));
    std::memcpy(saved.data(), &CB, sizeof(sim::CBRecord));

    testsupport::fresh_simulator_state();
    CB.DIALOG = true;
    CB.RSTART = true;
    testsupport::ConsoleCapture console("\n");
    try {
        sim::RDREST();
    } catch (const platform::ProgramStop& stop) {
        FAIL() << "end code " << stop.status << "\n" << console.output();
    }
    EXPECT_EQ(CB.T, 2.5);
    EXPECT_EQ(CB.PTZ, 17);
    EXPECT_EQ(CB.METR, "NI");
    EXPECT_EQ(std::memcmp(sim::cb_reals(CB) + 100000, reinterpret_cast<const double*>(saved.data()) + 100000, 8), 0);
}

TEST_F(RestartImage, AFlagOtherThanOneOrTwoEndsTheRun) {
    fill_pattern();
    int flag = 0;
    sim::WRREST(flag);
    const std::int32_t bad = 3;
    ASSERT_EQ(platform::write_direct(CB.IURST, 1, &bad, 4), 0);
    testsupport::ConsoleCapture console("\n");
    try {
        sim::RDREST();
        FAIL() << "RDREST returned";
    } catch (const platform::ProgramStop& stop) {
        EXPECT_EQ(stop.status, 5);
    }
    EXPECT_NE(console.output().find(" WRFLAG.NE.1 and WRFLAG.NE.2 in file"), std::string::npos);
}

TEST_F(RestartImage, AShortImageEndsTheRunNamingTheMissingRecord) {
    const std::int32_t one = 1;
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

// The record as a run of generation g leaves it: every real word holds a value
// of its own that tells the generation, the checked words are sound.
void generation_state(int g) {
    testsupport::fresh_simulator_state();
    double* r = sim::cb_reals(CB);
    for (std::size_t k = 0; k < sim::CB_REALS; ++k) r[k] = 1000.0 * g + static_cast<double>(k);
    testsupport::sound_transient_words(120, 1.0 * g);
    sim::STARTUP.NX = 120;
    CB.PTZ = g;
    CB.IUERR = CB.IUSCR;
}

// The record a restart run has after loading the image on the restart unit;
// the end code when the load ended the run.
int load_image(std::vector<unsigned char>& loaded) {
    const std::int32_t flag_before = CB.WRFLAG;
    testsupport::fresh_simulator_state();
    CB.WRFLAG = flag_before;
    sim::STARTUP.NX = 120;
    CB.DIALOG = true;
    CB.RSTART = true;
    CB.TSTART = 50.0;
    int status = -1;
    {
        testsupport::ConsoleCapture console("\n");
        try {
            sim::RDREST();
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        if (status != -1) ADD_FAILURE() << console.output();
    }
    loaded.assign(sizeof(sim::CBRecord), 0);
    std::memcpy(loaded.data(), &CB, sizeof(sim::CBRecord));
    return status;
}

TEST_F(RestartImage, SavesAlternateBetweenTheTwoPositions) {
    // A new run's first save takes the first position, every later save the
    // one that record 1 does not name, and record 1 then names it.
    const int expected_flag[] = {1, 2, 1, 2};
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE(g);
        const std::int32_t flag_before = CB.WRFLAG;
        generation_state(g);
        CB.WRFLAG = flag_before;
        int flag = 0;
        sim::WRREST(flag);
        ASSERT_EQ(flag, 0);
        EXPECT_EQ(CB.WRFLAG, expected_flag[g - 1]);
        std::int32_t rec1 = 0;
        ASSERT_EQ(platform::read_direct(CB.IURST, 1, &rec1, 4), 0);
        EXPECT_EQ(rec1, expected_flag[g - 1]);
        if (g == 2) {
            EXPECT_GE(platform::unit_size(CB.IURST), 108LL * 32000);  // records 56..109
        }
        std::vector<unsigned char> loaded;
        ASSERT_EQ(load_image(loaded), -1);
        EXPECT_EQ(CB.T, 1.0 * g);
        EXPECT_EQ(CB.WRFLAG, expected_flag[g - 1]);
        EXPECT_EQ(sim::cb_reals(CB)[100000], 1000.0 * g + 100000.0);
    }
}

// A run resumed from an image appends to the result files, so the image is of
// a state they hold whole: what their units still hold back reaches them
// before the save, and when an earlier failure lost a part of that state,
// no image is saved and the one before stays as it was.
TEST_F(RestartImage, AnImageIsSavedOnlyOfAStateTheResultFilesHoldWhole) {
    const char* series = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
    ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec(series, 72)), 0);
    const double point[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(platform::write_direct(CB.IUPT, 4, point, sizeof point), 0);  // held back
    generation_state(1);
    int flag = 0;
    sim::WRREST(flag);
    ASSERT_EQ(flag, 0);
    EXPECT_EQ(std::filesystem::file_size(drive.host(series)), 4u * 72);
    platform::close_unit(CB.IUPT);

    platform::flush_unit(CB.IURST);
    const std::string before = drive.read_file(RST);
    const std::int32_t slot = CB.WRFLAG;
    generation_state(2);
    CB.WRFLAG = slot;
    sim::RESULT_FILES_BEHIND = true;
    flag = 1;
    sim::WRREST(flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CB.WRFLAG, slot);
    platform::flush_unit(CB.IURST);
    EXPECT_TRUE(drive.read_file(RST) == before) << "the image before was replaced";
}

// A save that fails leaves the flag in the record as record 1 of the file
// has it: none after a run's first save, whose file the end then removes,
// and the image before after any later one, whose copy the next save writes.
TEST_F(RestartImage, AFailedSaveLeavesTheFlagThatRecordOneNames) {
    const auto save_within = [](rlim_t bytes) {
        testsupport::FileSizeLimit limit(bytes);
        testsupport::ConsoleCapture console;
        int flag = 1;
        sim::WRREST(flag);
        return flag;
    };
    generation_state(1);
    EXPECT_EQ(save_within(500 * 1024), 1);
    EXPECT_EQ(CB.WRFLAG, 0);

    generation_state(2);  // again a first save
    int flag = 0;
    sim::WRREST(flag);
    ASSERT_EQ(flag, 0);
    ASSERT_EQ(CB.WRFLAG, 1);
    // The second copy lies beyond the first one's 1.76 MB.
    generation_state(3);
    CB.WRFLAG = 1;
    EXPECT_EQ(save_within(2000 * 1024), 1);
    EXPECT_EQ(CB.WRFLAG, 1);
    std::vector<unsigned char> loaded;
    EXPECT_EQ(load_image(loaded), -1);
    EXPECT_EQ(CB.T, 2.0);
}

// A save broken off after any of its records, or before its record 1 reaches
// the file, leaves the image of the save before it, and a restart from the
// file is the restart from that image.
TEST_F(RestartImage, ASaveBrokenOffAfterAnyRecordLeavesThePreviousImage) {
    const int nrec = static_cast<int>(sim::CB_REALS) / CB.LREC;
    const std::int64_t recl = 8 * CB.LREC;
    for (int previous_slot = 1; previous_slot <= 2; ++previous_slot) {
        SCOPED_TRACE(previous_slot);
        platform::close_unit(CB.IURST, true);
        open_image();
        // Saves until record 1 names previous_slot: that is the image before.
        int g = 0;
        do {
            const std::int32_t flag_before = CB.WRFLAG;
            generation_state(++g);
            CB.WRFLAG = flag_before;
            int flag = 0;
            sim::WRREST(flag);
        } while (CB.WRFLAG != previous_slot);
        platform::flush_unit(CB.IURST);
        const std::string before = drive.read_file(RST);
        std::vector<unsigned char> restart_before;
        ASSERT_EQ(load_image(restart_before), -1);

        // The next save, complete.
        generation_state(g + 1);
        CB.WRFLAG = previous_slot;
        int flag = 0;
        sim::WRREST(flag);
        ASSERT_EQ(flag, 0);
        platform::flush_unit(CB.IURST);
        const std::string after = drive.read_file(RST);
        platform::close_unit(CB.IURST);

        // The save writes the records of the other position in order, then record 1.
        const int first = previous_slot == 1 ? nrec + 4 : 2;
        for (int written = 0; written <= nrec + 2; ++written) {
            SCOPED_TRACE(written);
            std::string broken = before;
            broken.resize(std::max(before.size(), static_cast<std::size_t>((first - 1 + written) * recl)));
            for (int r = first; r < first + written; ++r)
                broken.replace((r - 1) * recl, recl, after.substr((r - 1) * recl, recl));
            drive.write_file(RST, broken);
            open_image();
            CB.WRFLAG = 0;
            std::vector<unsigned char> restart_now;
            ASSERT_EQ(load_image(restart_now), -1);
            EXPECT_EQ(std::memcmp(restart_now.data(), restart_before.data(), restart_now.size()), 0);
            platform::close_unit(CB.IURST);
        }
        open_image();
    }
}

// A save killed in the middle leaves an image of one whole save.
TEST_F(RestartImage, ASaveKilledInTheMiddleLeavesAWholeImage) {
    int g_base = 0;
    constexpr int ROUNDS = 12;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const std::int32_t flag_now = CB.WRFLAG;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves one generation after the other until it is killed, and
            // tells the test of every save that is complete.
            ::alarm(60);
            ::close(done[0]);
            for (int g = g_base + 1; g < g_base + 100000; ++g) {
                const std::int32_t flag_before = g == g_base + 1 ? flag_now : CB.WRFLAG;
                generation_state(g);
                CB.WRFLAG = flag_before;
                int flag = 1;
                sim::WRREST(flag);
                if (flag != 0 || ::write(done[1], &g, sizeof g) != sizeof g) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(done[1]);
        // Two saves complete; the time between them is one cycle of the child.
        int g_done = 0;
        ASSERT_EQ(::read(done[0], &g_done, sizeof g_done), static_cast<ssize_t>(sizeof g_done));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(::read(done[0], &g_done, sizeof g_done), static_cast<ssize_t>(sizeof g_done));
        const auto cycle = std::chrono::steady_clock::now() - t0;
        // The kill falls at another point of the next cycle in every round.
        std::this_thread::sleep_for(cycle * (round + 0.5) / ROUNDS);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        std::vector<unsigned char> loaded;
        ASSERT_EQ(load_image(loaded), -1);
        const int g = static_cast<int>(CB.T);
        EXPECT_GE(g, g_done);
        // Every real word is the one of generation g, except those of the new run.
        generation_state(g);
        std::size_t differing = 0;
        const double* want = sim::cb_reals(CB);
        const double* got = reinterpret_cast<const double*>(loaded.data());
        for (std::size_t k = 0; k < sim::CB_REALS; ++k) differing += std::memcmp(want + k, got + k, 8) != 0;
        EXPECT_LE(differing, 8u);
        std::memcpy(&CB, loaded.data(), sizeof(sim::CBRecord));
        g_base = g + 100000;
    }
}

}  // namespace

}  // namespace restart_image_test
