/*
 * Checks that sim::PRGEND hands each end code to the function set by sim::register_program_end.
 * With none registered, the run still stops with a platform::ProgramStop whose status comes from
 * the code.
 */
#include "simulator/ground/prgend.h"

#include <gtest/gtest.h>

#include "platform/program_stop.h"
#include "simulator/control/program_end.h"

namespace {

int recorded_code = 0;

// Records the code, then throws 100 + code so the test can tell this function stopped the run.
[[noreturn]] void recording_end(const int& typ) {
    recorded_code = typ;
    throw platform::ProgramStop{100 + typ};
}

int status_of_end(int code) {
    try {
        sim::PRGEND(code);
    } catch (const platform::ProgramStop& stop) {
        return stop.status;
    }
    // -1 marks that PRGEND returned without stopping the run.
    return -1;
}

class ProgramEndEntry : public ::testing::Test {
protected:
    // Restores sim::program_end so that other tests see the simulator's own end.
    void TearDown() override { sim::register_program_end(sim::program_end); }
};

TEST_F(ProgramEndEntry, EveryEndCodeReachesTheRegisteredEnd) {
    sim::register_program_end(recording_end);
    for (int code : {1, 4, 11, 15}) {
        recorded_code = 0;
        EXPECT_EQ(status_of_end(code), 100 + code);
        EXPECT_EQ(recorded_code, code);
    }
}

TEST_F(ProgramEndEntry, WithoutARegisteredEndTheRunStillStopsWithTheStatusOfItsCode) {
    sim::register_program_end(nullptr);
    const struct {
        int code, status;
    } cases[] = {{1, 0}, {2, 0}, {6, 0}, {3, 3}, {4, 4}, {14, 14}, {15, 15}};
    for (const auto& c : cases) EXPECT_EQ(status_of_end(c.code), c.status) << "end code " << c.code;
}

}  // namespace
