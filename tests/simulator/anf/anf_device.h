// The example deck's device as a new run leaves it right before its
// stationary start: profiles, band quantities, centre coefficients and the
// zero-bias equilibrium. Built once by a run of simulation type 4, which has
// no stationary solution, and restored into CB before every test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/physics/anf.h"
#include "tests/support/temp_drive.h"

namespace anftest {

using sim::CB;

inline constexpr const char* PROTOCOL = "C:\\Kavro_win\\Kavro-output.dat";

inline std::string example_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The outcome of a whole run of the simulator on a deck, in-process; CB keeps
// the state in which the run ended.
struct Outcome {
    int status = -1;  // exit status; -1 when the run returned
    std::string screen;
    std::string protocol;
};

inline Outcome simulate(const testsupport::TempDrive& drive, const std::string& deck) {
    drive.write_file("C:\\Kavro_win\\Kavro-input.dat", deck);
    Outcome r;
    {
        testsupport::ConsoleCapture console("\n");
        sim::cb_initialize();
        sim::cbtxt_initialize();
        try {
            sim::DEVSIM();
        } catch (const platform::ProgramStop& stop) {
            r.status = stop.status;
        }
        r.screen = console.output();
    }
    platform::close_all_units();
    r.protocol = drive.read_file(PROTOCOL);
    return r;
}

// The lines of a protocol (records end with CR LF).
inline std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

class AnfDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (device_) return;
        testsupport::TempDrive drive;
        const Outcome r = simulate(drive, example_deck() + "LO=F,F,F,F,T,4\nTI=0.0,0.0,2\n");
        ASSERT_EQ(r.status, 0) << r.protocol;
        device_ = std::make_unique<sim::CBRecord>(CB);
    }

    void SetUp() override {
        ASSERT_TRUE(device_);
        CB = *device_;
        CB.IUERR = CB.IUPROT;
        CB.LINES = 0;
        CB.SIMTYP = 0;
        // a failure of ANF ends the run: no final picture or time point here
        CB.DTOUT = 0;
        CB.TFINS = 0.0;
        platform::OpenSpec prot;
        prot.name = PROTOCOL;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
    }

    // ANF at the diode current idi; the exit status when it ends the run.
    // The end of a run waits for the user's line: it gets one of its own,
    // never a line of the test process's standard input.
    int anf(double idi) {
        CB.IL = CB.IL0 = CB.IDI = idi;
        testsupport::ConsoleCapture console("\n");
        try {
            sim::ANF();
        } catch (const platform::ProgramStop& stop) {
            return stop.status;
        }
        return -1;
    }

    std::vector<std::string> protocol() {
        platform::flush_unit(CB.IUPROT);
        return lines(drive_.read_file(PROTOCOL));
    }

    testsupport::TempDrive drive_;
    static inline std::unique_ptr<sim::CBRecord> device_;
};

}  // namespace anftest
