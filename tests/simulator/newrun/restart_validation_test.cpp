// A restart image is checked before any of it is used.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/cb.h"
#include "simulator/control/devsim.h"
#include "simulator/control/prgend.h"
#include "simulator/results/result_writers.h"
#include "tests/support/temp_drive.h"
#include "tests/support/sim_state.h"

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
        s.recl = 8 * CB.LREC;
        ASSERT_EQ(platform::open_unit(CB.IURST, s), 0);
        // A sound image of a run with 120 nodes that wrote 17 points and 3 pictures.
        CB.NMAX = 120;
        CB.PTZ = 17;
        CB.PXZ = 3;
        CB.T = 2.5;
        int flag = 0;
        sim::WRREST(flag);
        ASSERT_EQ(flag, 0);
        // The restart run: its deck and profile file have the same mesh.
        testsupport::fresh_simulator_state();
        CB.NMAX = 120;
        sim::STARTUP.NX = 120;
        CB.DIALOG = true;
        CB.RSTART = true;
        CB.T = -1.0;  // marks the record before loading
    }

    // Replaces one integer of the saved image.
    void patch(std::size_t field_offset, std::int32_t value) {
        std::vector<unsigned char> tail(TAIL_BYTES);
        ASSERT_EQ(platform::read_direct(CB.IURST, TAIL_RECORD, tail.data(), tail.size()), 0);
        std::memcpy(tail.data() + (field_offset - sim::CB_INTS_OFFSET), &value, 4);
        ASSERT_EQ(platform::write_direct(CB.IURST, TAIL_RECORD, tail.data(), tail.size()), 0);
    }

    std::pair<int, std::string> load() {
        testsupport::ConsoleCapture console("\n");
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
    };
    for (const BadImage& c : cases) {
        SetUp();
        patch(c.offset, c.value);
        auto [status, screen] = load();
        EXPECT_EQ(status, 5) << c.name;
        const std::string name = std::string(RST) + std::string(40 - std::string(RST).size(), ' ');
        EXPECT_NE(screen.find(" Error during reading of file " + name + "\n" + c.report + "\n"), std::string::npos)
            << c.name << "\n"
            << screen;
        EXPECT_EQ(CB.T, -1.0) << c.name;  // nothing of the image was taken
        EXPECT_EQ(CB.NMAX, 120) << c.name;
    }
}

}  // namespace
