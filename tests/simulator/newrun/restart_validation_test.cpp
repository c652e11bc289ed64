// A restart image is checked before any of it is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "simulator/results/restart_seal.h"
#include "simulator/results/result_writers.h"
#include "tests/support/restart_state.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace restart_validation_test {

namespace {

using sim::CB;

const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";
constexpr int TAIL_RECORD = 55;  // first image position: 52 full records, the rest, then the integers
constexpr std::size_t TAIL_BYTES = 351;

class RestartValidation : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        platform::OpenSpec s;
        s.name = RST;
        s.access = platform::FileAccess::Direct;
        s.form = platform::FileForm::Unformatted;
        // Records hold LREC doubles, so the record length is given in bytes as 8 * LREC.
        s.recl = 8 * CB.LREC;
        ASSERT_EQ(platform::open_unit(CB.IURST, s), 0);
        // A sound image of a run with 120 nodes that wrote 17 points and 3 pictures.
        testsupport::sound_transient_words(120, 2.5);
        // Set after the transient words, so the image carries 17 points and 3 pictures.
        // ASoundImageLoads checks the 17.
        CB.PTZ = 17;
        CB.PXZ = 3;
        int flag = 0;
        // WRREST writes the sound image, and flag 0 reports that it succeeded.
        sim::WRREST(flag);
        ASSERT_EQ(flag, 0);
        // The restart run: its deck and profile file have the same mesh.
        testsupport::fresh_simulator_state();
        // The restart run starts from fresh state. NMAX and STARTUP.NX are both 120 to match the
        // image, so only patched fields can disagree.
        CB.NMAX = 120;
        sim::STARTUP.NX = 120;
        CB.DIALOG = true;
        CB.RSTART = true;
        CB.T = -1.0;  // marks the record before loading
    }

    // Replaces one integer of the saved image. The copy is sealed anew, as a
    // faulty program would seal what it writes: the values are what is judged.
    void patch(std::size_t field_offset, std::int32_t value) {
        // Reads the start of the tail record, where the integers lie.
        std::vector<unsigned char> tail(TAIL_BYTES);
        ASSERT_EQ(platform::read_direct(CB.IURST, TAIL_RECORD, tail.data(), tail.size()), 0);
        // Shifts the field's offset in CBRecord by CB_INTS_OFFSET to land in this buffer, then
        // copies the raw four bytes in the machine's byte order.
        std::memcpy(tail.data() + (field_offset - sim::CB_INTS_OFFSET), &value, 4);
        ASSERT_EQ(platform::write_direct(CB.IURST, TAIL_RECORD, tail.data(), tail.size()), 0);
        // Resealing means a rejected load must come from the value checks, not from a stale seal.
        reseal();
    }

    // Replaces one real of the saved image (first position: word w in record 2 + w / 4000).
    void patch_real(std::size_t field_offset, double value) {
        // Example: a field at byte offset 32040 is word 4005, so it lies in record 3 at slot 5.
        const std::size_t w = field_offset / sizeof(double);
        const int rec = 2 + static_cast<int>(w / 4000);
        std::vector<double> r(4000);
        // Reads and rewrites the whole record, so the other 3999 words keep their values.
        ASSERT_EQ(platform::read_direct(CB.IURST, rec, r.data(), 8 * r.size()), 0);
        r[w % 4000] = value;
        ASSERT_EQ(platform::write_direct(CB.IURST, rec, r.data(), 8 * r.size()), 0);
        reseal();
    }

    // Seals the first copy over what it holds now.
    static void reseal() {
        // Gathers every real of the first copy into one array, 4000 words per record from record
        // 2. The last real record takes only what remains of CB_REALS.
        std::vector<double> reals(sim::CB_REALS);
        for (int rec = 2; rec <= TAIL_RECORD - 1; ++rec) {
            const std::size_t first = static_cast<std::size_t>(rec - 2) * 4000;
            const std::size_t n = std::min<std::size_t>(4000, sim::CB_REALS - first);
            ASSERT_EQ(platform::read_direct(CB.IURST, rec, reals.data() + first, 8 * n), 0);
        }
        std::vector<unsigned char> last(sim::IMAGE_LAST_RECORD_BYTES);
        ASSERT_EQ(platform::read_direct(CB.IURST, TAIL_RECORD, last.data(), last.size()), 0);
        // Computes the seal with image_checksum over the reals together with the tail record. It
        // is stored at IMAGE_SEAL_OFFSET inside that record, which is then written back.
        sim::put_image_seal(last.data() + sim::IMAGE_SEAL_OFFSET, sim::image_checksum(reals.data(), last.data()));
        ASSERT_EQ(platform::write_direct(CB.IURST, TAIL_RECORD, last.data(), last.size()), 0);
    }

    std::pair<int, std::string> load() {
        // Feeds a newline as console input, since the run is in dialogue mode. The captured screen
        // is returned so reports can be checked.
        testsupport::ConsoleCapture console("\n");
        // -1 marks that RDREST returned without ending the run.
        int status = -1;
        try {
            sim::RDREST();
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        return {status, console.output()};
    }
};

TEST_F(RestartValidation, ASoundImageLoads) {
    auto [status, screen] = load();
    EXPECT_EQ(status, -1) << screen;
    // The loaded values replace the -1 marker that SetUp left in T.
    EXPECT_EQ(CB.T, 2.5);
    EXPECT_EQ(CB.PTZ, 17);
}

struct BadImage {
    const char* name;
    std::size_t offset;
    std::int32_t value;
    const char* report;
};

TEST_F(RestartValidation, AFaultyImageEndsTheRunBeforeItIsUsed) {
    const BadImage cases[] = {
        {"too few nodes", offsetof(sim::CBRecord, NMAX), 3,
         " restart image not valid: NMAX=     3 outside 4..999"},
        {"beyond the arrays", offsetof(sim::CBRecord, NMAX), 1000,
         " restart image not valid: NMAX=  1000 outside 4..999"},
        {"another mesh than the profile file", offsetof(sim::CBRecord, NMAX), 121,
         " restart image not valid: NMAX=   121, profile file NMAX=   120"},
        {"unit number", offsetof(sim::CBRecord, IUPT), 71, " restart image not valid: IUPT=    71, expected     70"},
        {"record length", offsetof(sim::CBRecord, LREC), 4001,
         " restart image not valid: LREC=  4001, expected   4000"},
        {"time points", offsetof(sim::CBRecord, PTZ), -1, " restart image not valid: PTZ=    -1 is negative"},
        {"pictures", offsetof(sim::CBRecord, PXZ), -7, " restart image not valid: PXZ=    -7 is negative"},
        {"anode node", offsetof(sim::CBRecord, IANOD), 100000, " restart image not valid: IANOD=100000 outside 1..120"},
        {"gate node", offsetof(sim::CBRecord, IGATE), 0, " restart image not valid: IGATE=     0 outside 1..120"},
        {"mesh neighbour", offsetof(sim::CBRecord, NMAXP1), 1000,
         " restart image not valid: NMAXP1=  1000, expected    121"},
        {"circuit kind", offsetof(sim::CBRecord, SIMTYP), 6, " restart image not valid: SIMTYP=     6 outside 0..5"},
        {"occupancy model", offsetof(sim::CBRecord, MODELL), -1,
         " restart image not valid: MODELL=    -1 is negative"},
        {"profile type", offsetof(sim::CBRecord, PROFP3), 9, " restart image not valid: PROFP3=     9 outside 1..5"},
        {"table segment", offsetof(sim::CBRecord, ISEGL), 5000,
         " restart image not valid: ISEGL=  5000 outside 1..1000"},
        {"entry mode", offsetof(sim::CBRecord, ENTMOD), 99, " restart image not valid: ENTMOD=    99 outside 0..15"},
        {"step counter", offsetof(sim::CBRecord, NSTEP), -5, " restart image not valid: NSTEP=    -5 is negative"},
    };
    for (const BadImage& c : cases) {
        // SetUp runs again for every case: it writes a fresh sound image and resets the restart
        // state, so each load has exactly one wrong field.
        SetUp();
        patch(c.offset, c.value);
        auto [status, screen] = load();
        // A rejected image ends the run with status 5.
        EXPECT_EQ(status, 5) << c.name;
        // The report pads the file name with blanks to 40 characters, and the reason follows on
        // the next line.
        const std::string name = std::string(RST) + std::string(40 - std::string(RST).size(), ' ');
        EXPECT_NE(screen.find(" Error during reading of file " + name + "\n" + c.report + "\n"), std::string::npos)
            << c.name << "\n"
            << screen;
        // T still at -1 and NMAX still at 120 show the check runs before any word of the image is
        // copied into CB.
        EXPECT_EQ(CB.T, -1.0) << c.name;  // nothing of the image was taken
        EXPECT_EQ(CB.NMAX, 120) << c.name;
    }
}

struct BadReal {
    const char* name;
    std::size_t offset;
    double value;
    const char* word;  // the word the report names
};

TEST_F(RestartValidation, RealsThatSteerTheLoopAreChecked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each real is patched in the first copy and resealed. The test checks only that the report
    // names the field.
    const BadReal cases[] = {
        {"step that does not advance the time", offsetof(sim::CBRecord, H), 1e-57, "H="},
        {"step below the smallest", offsetof(sim::CBRecord, H), 1e-7, "H="},
        {"step beyond every bound", offsetof(sim::CBRecord, H), 1e20, "H="},
        {"regular step not a number", offsetof(sim::CBRecord, DT), nan, "DT="},
        {"time not a number", offsetof(sim::CBRecord, T), nan, "T="},
        {"negative time", offsetof(sim::CBRecord, T), -1.0, "T="},
        {"infinite time", offsetof(sim::CBRecord, T), std::numeric_limits<double>::infinity(), "T="},
        {"smallest step zero", offsetof(sim::CBRecord, DTMIN), 0.0, "DTMIN="},
        {"last level after the time", offsetof(sim::CBRecord, TOLD1), 3.0, "TOLD1="},
        {"levels out of order", offsetof(sim::CBRecord, TOLD2), 2.6, "TOLD2="},
        {"halving factor", offsetof(sim::CBRecord, HALF), 1.0, "HALF="},
        {"time scale", offsetof(sim::CBRecord, TSCALE), 1.0, "TSCALE="},
        {"step bound of the deck", offsetof(sim::CBRecord, DTMAXI), 1e9, "DTMAXI="},
        {"step bound not derived from the deck's", offsetof(sim::CBRecord, DTMAXS), 5.0, "DTMAXS="},
        {"output step", offsetof(sim::CBRecord, DTOUTS), -nan, "DTOUTS="},
        {"error measure", offsetof(sim::CBRecord, DELTA), -1.0, "DELTA="},
    };
    for (const BadReal& c : cases) {
        SetUp();
        patch_real(c.offset, c.value);
        auto [status, screen] = load();
        EXPECT_EQ(status, 5) << c.name;
        EXPECT_NE(screen.find(std::string("\n restart image not valid: ") + c.word), std::string::npos)
            << c.name << "\n"
            << screen;
        EXPECT_EQ(CB.T, -1.0) << c.name;
    }
}

// A restart whose end time lay before the image's time made its output at
// the image's time without a step: the step cut to that output time is
// TNEXT - T, below zero, and the loop sets it anew before any use. Any other
// step below the smallest is a damaged one.
TEST_F(RestartValidation, AStepCutToAnOutputBeforeTheImagesTimeIsTakenOnlyAsTheLoopLeavesIt) {
    struct Case {
        const char* name;
        bool cut;  // HITOUT
        double h;  // with TNEXT 0.5 and T 2.5
        bool taken;
    };
    // Only HITOUT 1 together with H exactly equal to TNEXT - T is accepted, here 0.5 - 2.5 = -2.0.
    // Either -1.0 with HITOUT 1 or -2.0 with HITOUT 0 is rejected as a damaged step.
    const Case cases[] = {
        {"the output at the image's time", true, 0.5 - 2.5, true},
        {"a step that is not the one to the output time", true, -1.0, false},
        {"the same step not cut to an output time", false, 0.5 - 2.5, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // The integer is patched before the real. Each patch reseals the whole image, so the final
        // seal covers both changes.
        patch(offsetof(sim::CBRecord, HITOUT), c.cut ? 1 : 0);
        patch_real(offsetof(sim::CBRecord, H), c.h);
        auto [status, screen] = load();
        if (c.taken) {
            EXPECT_EQ(status, -1) << c.name << "\n" << screen;
            // When the image is accepted, load returns and T takes the image's 2.5.
            EXPECT_EQ(CB.T, 2.5) << c.name;
        } else {
            EXPECT_EQ(status, 5) << c.name;
            EXPECT_NE(screen.find("\n restart image not valid: H="), std::string::npos) << c.name << "\n" << screen;
        }
    }
}

TEST_F(RestartValidation, RandomRealsEndTheRunWithAReport) {
    // A fixed seed draws the same bits on every run, so any failure repeats.
    std::mt19937_64 random(20261212);
    for (int round = 0; round < 4; ++round) {
        SetUp();
        // Every real of the image: 52 full records and the rest record,
        // sealed in every other round.
        for (int rec = 2; rec <= 54; ++rec) {
            // Records 2..53 get 4000 words each, and record 54 gets the remaining 3401 reals.
            std::vector<std::uint64_t> bits(rec < 54 ? 4000 : 3401);
            // Random 64-bit patterns read as doubles include NaNs, infinities, and huge or tiny
            // values.
            for (auto& b : bits) b = random();
            ASSERT_EQ(platform::write_direct(CB.IURST, rec, bits.data(), 8 * bits.size()), 0);
        }
        // Odd rounds reseal, so the image passes the seal and the value checks alone must reject
        // it. Even rounds leave the old seal over the new data.
        if (round % 2 == 1) reseal();
        auto [status, screen] = load();
        EXPECT_EQ(status, 5) << round;
        EXPECT_NE(screen.find(" Error during reading of file C:\\Kavro_win\\Kavro_dat\\Datrst.dat"),
                  std::string::npos)
            << screen;
        EXPECT_NE(screen.find("\n restart image not valid: "), std::string::npos) << screen;
        // In no round may any word of the image reach CB.
        EXPECT_EQ(CB.T, -1.0);
    }
}

}  // namespace

}  // namespace restart_validation_test
