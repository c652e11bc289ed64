// A device ready for the profile set-up: constants, deck defaults, a uniform
// mesh and the scaled profile bounds; reports go to the captured screen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace profiltest {

using sim::CB;

// What a step did: the exit status of the stop (-1 when it returned) and the
// screen lines it wrote.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines;
    std::string text;

    // Index of the first line equal to s at or after from, or -1.
    int find(const std::string& s, int from = 0) const {
        for (int k = from; k < static_cast<int>(lines.size()); ++k)
            if (lines[k] == s) return k;
        return -1;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (const auto& l : lines) n += l == s;
        return n;
    }
};

inline Outcome capture(const std::function<void()>& step) {
    Outcome out;
    testsupport::ConsoleCapture console("\n");
    try {
        step();
    } catch (const platform::ProgramStop& stop) {
        out.status = stop.status;
    }
    out.text = console.output();
    std::istringstream in(out.text);
    for (std::string line; std::getline(in, line);) out.lines.push_back(line);
    return out;
}

// The line of a table-entry or node fault report that carries its number.
inline std::string index_line(int i) {
    std::string digits = std::to_string(i);
    return " L=" + std::string(4 - digits.size(), ' ') + digits;
}

class ProfilFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::set_deck_defaults();
        CB.IUERR = CB.IUSCR;
        CB.DIALOG = false;
        mesh(301, 1e-4);
        fill_bounds();
    }

    // NMAX nodes at X(i) = i*h; X(NMAX + 1) = (NMAX + 1)*h is the thickness.
    static void mesh(int nmax, double h) {
        CB.NMAX = nmax;
        for (int i = 1; i <= nmax + 1; ++i) {
            CB.X(i) = i * h;
            CB.DX(i) = h;
        }
    }

    // The scaled bounds as the main program stores them after the deck.
    static void fill_bounds() {
        auto& c = CB;
        const double bounds[16] = {c.NAMAX1, c.NAMAX2, c.NAMAX3, c.NAMAX4, c.NAMIN1, c.NAMIN2,
                                   c.NAMIN3, c.NAMIN4, c.NDMAX1, c.NDMAX2, c.NDMAX3, c.NDMAX4,
                                   c.NDMIN1, c.NDMIN2, c.NDMIN3, c.NDMIN4};
        for (int k = 1; k <= 16; ++k) c.PRFLIM(k) = bounds[k - 1] / c.CSCALE;
    }

    // Every analytic profile switched off (maximum and minimum zero).
    static void no_analytic_profiles() {
        for (int k = 1; k <= 16; ++k) CB.PRFLIM(k) = 0.0;
    }

    static double rsqpi() { return 1.0 / std::sqrt(CB.PI); }
};

}  // namespace profiltest
