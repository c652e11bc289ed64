// Shared set-up of the material-model and time-table tests: a fresh global
// record with the start-up constants, the deck defaults and the conversions
// that a new run makes before the models are first called; reports go to the
// screen, where the tests read them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/program_stop.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/physics/bandt.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace modeltest {

using sim::CB;

// Band gap of undoped silicon at 300 K, as the start-up computes it.
inline double band_gap_300() {
    CB.TNODE(1) = 300.0;
    sim::BANDT(1);
    const double eg = CB.EG(1);
    CB.EG(1) = 0.0;
    CB.TNODE(1) = 0.0;
    return eg;
}

// The conversions of a new run that the models rely on (TEMP0 in K).
inline void convert_model_parameters() {
    auto& c = CB;
    c.TEMP0 = c.TEMP0 + c.TKELV;
    c.LNTREF = std::log(c.TREF);
    c.HMUN1 *= c.HALF;
    c.HMUN2 *= c.HALF;
    c.HMUP1 *= c.HALF;
    c.HMUP2 *= c.HALF;
    c.HMUN8 /= c.CSCALE;
    c.HMUP8 /= c.CSCALE;
    c.MOBC1 = 1.1e16 / c.CSCALE;
    c.MOBC2 = 6.85e14 / c.CSCALE;
    c.AN0 *= c.CSCALE;
    c.ANTK1 *= c.CSCALE;
    c.ANTK2 *= c.CSCALE;
    c.AP0 *= c.CSCALE;
    c.APTK1 *= c.CSCALE;
    c.APTK2 *= c.CSCALE;
    const double f = c.HALF * c.TSCALE / (c.Q * c.CSCALE);
    c.ALNMS = c.ALNMA * f;
    c.ALPMS = c.ALPMA * f;
    c.ALNEXT = c.ALNEX + c.ALNTK * (c.TEMP0 - c.TREF);
    c.ALPEXT = c.ALPEX + c.ALPTK * (c.TEMP0 - c.TREF);
    const double eg300 = band_gap_300();
    c.EGCARZ = eg300 - c.ECARZ;
    c.EGDVRZ = eg300 - c.EDVRZ;
    c.EAVMIN = 10000.0;
}

class ModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::set_deck_defaults();
        convert_model_parameters();
        CB.DIALOG = false;
        CB.DTOUT = 0;  // no final profile picture on a failure
        CB.IUERR = CB.IUSCR;
        CB.NMAX = 10;
    }

    struct Stop {
        int status = -1;  // -1: the run did not end
        std::string screen;
    };

    // Runs f, which is expected to end the run, and returns the exit status and
    // what was written to the screen.
    static Stop run_to_end(const std::function<void()>& f) {
        Stop s;
        testsupport::ConsoleCapture console("\n");
        try {
            f();
        } catch (const platform::ProgramStop& stop) {
            s.status = stop.status;
        }
        s.screen = console.output();
        return s;
    }
};

}  // namespace modeltest
