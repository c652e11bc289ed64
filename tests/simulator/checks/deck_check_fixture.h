// A deck state that passes every parameter check, and a runner of the check
// phase that captures what it writes and how it ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/temp_drive.h"

namespace checks_test {

// The band gap at 1000 K that the start-up leaves in EGMIN; the level checks
// are tested against this value.
constexpr double EGMIN_1000K = 0.8306900277008311;

// Every parameter at its default plus what a minimal deck must give: a mesh
// of five steps (NMAX = 4) and an end time. Errors go to the screen.
void store_good_deck();

struct PhaseResult {
    bool returned = false;  // the phase returned (no check failed)
    int status = -1;        // exit status of the stop, when it stopped
    std::string screen;     // everything written to the screen
};

// Runs the check phase with the keyboard at end of input.
PhaseResult run_phase();

// The records of a text written to the screen.

// The condition lines of the reports in a screen text: the record after each
// message 35, or, for a per-node report, the value record after its empty
// record.
std::vector<std::string> reported_lines(const std::string& screen);

// The exact beginning of the screen text for reports of these lines and the
// end of the run with end code 3 that follows them.
std::string reports_then_end(const std::vector<std::string>& lines);

class DeckCheckTest : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    void SetUp() override;
};

}  // namespace checks_test
