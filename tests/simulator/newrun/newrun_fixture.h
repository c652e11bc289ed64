// A drive C with the protocol open and the global record as a new run has it
// once its deck is read: start-up constants, deck defaults, no dialogue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace newruntest {

using sim::CB;

inline constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
inline constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
inline constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
inline constexpr const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
inline constexpr const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";

// The records of a protocol file (CR LF ended).
inline std::vector<std::string> records(const std::string& bytes) {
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

// Index of the first record equal to text at or after from, or -1.
inline int find_record(const std::vector<std::string>& recs, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(recs.size()); ++i)
        if (recs[i] == text) return i;
    return -1;
}

struct Stop {
    int status = -1;  // -1: returned without ending the run
    std::string screen;
};

class NewRunTest : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::set_deck_defaults();
        sim::RESULT_FILES_OWNED = {true, true, true};
        sim::STARTUP = sim::StartupState{};
        sim::STARTUP.EG300 = 1.1189;
        CB.DIALOG = false;
        CB.IUERR = CB.IUPROT;
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
    }

    std::vector<std::string> protocol() {
        platform::flush_unit(CB.IUPROT);
        return records(drive.read_file(PROT));
    }

    static Stop run(const std::function<void()>& f, const std::string& input = "\n") {
        Stop s;
        testsupport::ConsoleCapture console(input);
        try {
            f();
        } catch (const platform::ProgramStop& stop) {
            s.status = stop.status;
        }
        s.screen = console.output();
        return s;
    }

    // A mesh of n nodes with equal steps (cm).
    static void uniform_mesh(int n, double step) {
        CB.NMAX = n;
        for (int i = 1; i <= n + 1; ++i) CB.DX(i) = step;
        CB.X(1) = CB.DX(1);
        for (int i = 2; i <= n + 1; ++i) CB.X(i) = CB.X(i - 1) + CB.DX(i);
    }
};

}  // namespace newruntest
