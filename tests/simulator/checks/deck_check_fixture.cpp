/*
 * Sets up a deck that passes every check and runs the check phase under a console capture, turning
 * a program stop into a status instead of letting it end the test. reported_lines reads the
 * condition lines back out of the captured screen text, and reports_then_end builds the exact text
 * a failing phase must begin with. SetUp clears the simulator state, fills in the good deck and
 * sends error output to the screen, so each test starts from a passing state.
 */
#include "tests/simulator/checks/deck_check_fixture.h"

#include "platform/program_stop.h"
#include "simulator/deck/deck_checks.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/support/file_contents.h"
#include "tests/support/sim_state.h"

namespace checks_test {

using sim::CB;

void store_good_deck() {
    sim::set_deck_defaults();
    // What a minimal deck gives: the end time and five mesh steps.
    CB.TFIN = 1e-6;
    CB.NMAX = 4;
    for (int i = 1; i <= 5; ++i) CB.DX(i) = 1e-4;
}

// The capture exists before the checks start, so every report written before a stop is kept; on a
// stop `returned` stays false and the stop's status is recorded.
PhaseResult run_phase() {
    PhaseResult r;
    testsupport::ConsoleCapture console;
    try {
        sim::run_deck_checks();
        r.returned = true;
    } catch (const platform::ProgramStop& stop) {
        r.status = stop.status;
    }
    r.screen = console.output();
    return r;
}

std::vector<std::string> reported_lines(const std::string& screen) {
    const std::vector<std::string> recs = testsupport::text_lines(screen);
    const std::string m35(sim::MSG(35));
    std::vector<std::string> lines;
    // The loop ends one record short of the last, so a message 35 in the final record adds
    // nothing; for records "msg35", "", " DX(   3)=…" the empty record is skipped and the DX
    // record is taken.
    for (std::size_t k = 0; k + 1 < recs.size(); ++k) {
        if (recs[k] != m35) continue;
        if (recs[k + 1].empty() && k + 2 < recs.size())
            lines.push_back(recs[k + 2]);
        else
            lines.push_back(recs[k + 1]);
    }
    return lines;
}

std::string reports_then_end(const std::vector<std::string>& lines) {
    std::string s;
    // Each report is message 35 followed by its condition line; the empty record before the end
    // line comes from the `"\n program end…"` text.
    for (const std::string& line : lines) s += std::string(sim::MSG(35)) + "\n" + line + "\n";
    return s + "\n program end, TYP =  3\n";
}

void DeckCheckTest::SetUp() {
    testsupport::fresh_simulator_state();
    CB.EGMIN = EGMIN_1000K;
    store_good_deck();
    CB.DIALOG = true;
    // With DIALOG on and IUERR set to the screen unit, every report lands in the text the console
    // capture reads.
    CB.IUERR = CB.IUSCR;
}

}  // namespace checks_test
