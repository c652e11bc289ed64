/*
 * Drives the simulator entry point DEVSIM in-process against decks written to a temporary drive,
 * and checks what is decided at start-up: the comment lines with the start time, the input checks
 * that end a run, the first protocol page, and what happens to earlier result files on a new run
 * or a refused restart. Before each run the fixture resets the common blocks and the start-up
 * state and pins the clock. devsim writes the deck, captures the console, turns the ProgramStop
 * exception into a status and closes all units before any file is read back. A last test runs the
 * built program on the example deck and checks the order of the protocol blocks.
 */
#include "simulator/control/run_decision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/local_clock.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/startup_state.h"
#include "tests/simulator/newrun/newrun_fixture.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace run_decision_test {

namespace {

using newruntest::DECK;
using newruntest::find_record;
using newruntest::PROT;
using newruntest::PT;
using newruntest::PX;
using newruntest::records;
using newruntest::RST;
using sim::CB;
using sim::CBTXT;

// The mesh of the example deck: 124 nodes, 244 um.
const char* MESH = "DX=10*2.0E-5\nDX=25*2.0E-4\nDX=40*3.0E-4\nDX=30*2.0E-4\nDX=10*1.0E-4\nDX=10*2.0E-5\n";

// Reads the whole example deck in binary mode, so its line ends reach the simulator as stored.
std::string example_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds an 8-byte profile header from the two counts as raw 4-byte integers in host byte order;
// for example, profile_header(3, 124) puts 3 in bytes 0-3 and 124 in bytes 4-7.
std::string profile_header(std::int32_t nt, std::int32_t nx) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &nt, 4);
    std::memcpy(s.data() + 4, &nx, 4);
    return s;
}

// The whole simulator in this process, from the start-up on, at a fixed
// start time (3 March 2026, 09:05:07).
class RunDecision : public ::testing::Test {
protected:
    // Holds the deck, the protocol and the result files of the runs in one test.
    testsupport::TempDrive drive;
    // Console text of the last devsim call, searched by the dialogue and restart tests.
    std::string screen;

    // Resets both common blocks and the start-up state so that no run sees another's values, and
    // fixes the clock so that the comment line carries date=03.03.2026 t=09:05;
    // EachInputCheckReportsAndEndsTheRun calls it again for each case.
    void SetUp() override {
        sim::cb_initialize();
        sim::cbtxt_initialize();
        sim::STARTUP = {};
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 3, 3, 9, 5, 7, 0}; });
    }
    // Restores the default clock source so the fixed time does not reach other tests.
    void TearDown() override { platform::set_clock_source({}); }

    // Returns the status carried by the ProgramStop that ends the run, or -1 if DEVSIM returns
    // without one.
    int devsim(const std::string& deck) {
        drive.write_file(DECK, deck);
        testsupport::ConsoleCapture console("\n");
        int status = -1;
        try {
            sim::DEVSIM();
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        // Closes every unit before the files are read back, so the protocol and result files are
        // complete and the next run can open them again.
        platform::close_all_units();
        screen = console.output();
        return status;
    }

    // Splits the protocol file into records with the fixture's records helper.
    std::vector<std::string> protocol() { return records(drive.read_file(PROT)); }
};

TEST_F(RunDecision, CommentLinesCarryTheDeckCommentsAndTheStartTime) {
    // The gate-side layer check stops the run right after the comment lines
    // and the first protocol page are written.
    EXPECT_EQ(devsim("!Hello12345\n!  second line\nTI=0.0,0.0,0\nLO=F,F\n" + std::string(MESH) +
                     "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n"),
              7);
    // Ten characters of comment plus 37 blanks fill the 47-character text field ahead of the date
    // stamp; the leading '!' is dropped.
    const std::string line1 = std::string("Hello12345") + std::string(37, ' ') + "  date=03.03.2026 t=09:05";
    EXPECT_EQ(std::string(CBTXT.COMLN1.view()), line1);
    // The second line keeps its own leading blanks: 13 characters plus 59 blanks make 72.
    EXPECT_EQ(std::string(CBTXT.COMLN2.view()), "  second line" + std::string(59, ' '));
}

TEST_F(RunDecision, ADeckWithoutCommentsGivesBlankCommentLines) {
    EXPECT_EQ(devsim("TI=0.0,0.0,0\nLO=F,F\n" + std::string(MESH) + "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n"), 7);
    // With no '!' lines, the text field is 47 blanks before the stamp and the second line is 72
    // blanks.
    EXPECT_EQ(std::string(CBTXT.COMLN1.view()), std::string(47, ' ') + "  date=03.03.2026 t=09:05");
    EXPECT_EQ(std::string(CBTXT.COMLN2.view()), std::string(72, ' '));
}

// With LO=F,T the screen is expected to show 'Hello' after one blank (6 plus 42 characters), the
// stamp, then a blank second line of 72 characters.
TEST_F(RunDecision, DialogueShowsTheCommentLines) {
    devsim("!Hello\nTI=0.0,0.0,0\nLO=F,T\n" + std::string(MESH) + "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n");
    EXPECT_NE(screen.find("\n Hello" + std::string(42, ' ') + "  date=03.03.2026 t=09:05\n " + std::string(72, ' ') +
                          "\n"),
              std::string::npos)
        << "[" << screen << "]";
}

// One input check: the deck lines that trigger it, and the protocol records expected, starting
// with the blank record before the ' Input error:' record.
struct CheckCase {
    const char* name;
    const char* lines;          // deck lines after the mesh
    std::vector<std::string> report;
};

TEST_F(RunDecision, EachInputCheckReportsAndEndsTheRun) {
    const CheckCase cases[] = {
        {"gate layer", "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n",
         {"", " Input error:", " DXGATE = 1.00000D+00  cm", " is greater as the total thickness 2.44000D-02 cm"}},
        {"anode layer", "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0E-3,1.0E6,0.5\n",
         {"", " Input error:", " DXANOD = 5.00000D-01  cm", " is greater as the total thickness 2.44000D-02 cm"}},
        {"field", "UI=30000.0,3.0E-6,300.0,125.0,1.66\n",
         {"", " Input error: UD.GT.X(NMAX+1)*MAXFLD",
          " UD= 3.00000D+04 V   MAXFLD= 1.00000D+06 V/cm    X( 125)= 2.44000D-02"}},
        {"diffusions", "P1=3,0.02\n",
         {"", " Input error:", " MAX(DP1,DP2,DN3,DN4)+MAX(DN1,DN2,DP3,DP4)",
          " is greater as the total thickness 2.43600D-02", " DP1= 2.00000D-02 cm   DP2= 1.00000D-30 cm",
          " DP3= 1.00000D-30 cm   DP4= 1.00000D-30 cm", " DN1= 6.00000D-03 cm   DN2= 1.00000D-30 cm",
          " DN3= 1.00000D-30 cm   DN4= 1.00000D-30 cm"}},
    };
    for (const CheckCase& c : cases) {
        // Called again so that each case starts from fresh common blocks and a reset clock.
        SetUp();
        EXPECT_EQ(devsim("TI=0.0,0.0,0\nLO=F,F\n" + std::string(MESH) + c.lines), 7) << c.name;
        const auto prot = protocol();
        // Searches for report[1], so report[0] (the blank record) must sit just before it; at >= 1
        // keeps prot[at - 1] in range.
        const int at = find_record(prot, c.report[1]);
        ASSERT_GE(at, 1) << c.name;
        for (std::size_t k = 0; k < c.report.size(); ++k)
            EXPECT_EQ(prot[at - 1 + k], c.report[k]) << c.name << " line " << k;
        // The first page of the input-data protocol precedes the checks.
        EXPECT_GE(find_record(prot, " Input data and output of aux. calculations"), 0) << c.name;
        // No DELTA-X block: every check stops the run before the mesh protocol is written.
        EXPECT_EQ(find_record(prot, " DELTA-X in cm:"), -1) << c.name;
    }
}

TEST_F(RunDecision, FirstPageOfTheInputDataProtocol) {
    // DX=5*1.0E-3 gives five intervals, so NMAX is 4 and NMAXP1 is 5, and one line lists element
    // numbers 1 to 5.
    devsim("TI=0.0,0.0,0\nLO=F,F\nDX=5*1.0E-3\nUI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n");
    const auto prot = protocol();
    const int title = find_record(prot, " Input data and output of aux. calculations");
    ASSERT_GE(title, 1);
    EXPECT_EQ(prot[title - 1], "\f");
    EXPECT_EQ(prot[title + 1], " ------------------------------------------");
    EXPECT_EQ(prot[title + 2], "");
    EXPECT_EQ(prot[title + 3], " Element numbers in the arrays:");
    EXPECT_EQ(prot[title + 4], "");
    // NMAX = 4: one line of the five element numbers.
    EXPECT_EQ(prot[title + 5], "            1            2            3            4            5");
    EXPECT_EQ(CB.NMAX, 4);
    EXPECT_EQ(CB.NMAXP1, 5);
}

TEST_F(RunDecision, ANewRunReplacesTheResultFilesOfAnEarlierRun) {
    // Stale files of an earlier run; the new run must remove them although it stops at the input
    // checks.
    drive.write_file(PT, std::string(144, 'x'));
    drive.write_file(PX, profile_header(3, 124) + std::string(8, 'y'));
    drive.write_file(RST, std::string(64, 'z'));
    // Ends at the input checks: nothing has been written into the new files.
    EXPECT_EQ(devsim("TI=0.0,0.0,0\nLO=F,F\n" + std::string(MESH) + "UI=600.0,3.0E-6,300.0,125.0,1.66,1.0\n"), 7);
    EXPECT_FALSE(drive.exists(PT));
    EXPECT_FALSE(drive.exists(PX));
    EXPECT_FALSE(drive.exists(RST));
}

TEST_F(RunDecision, RestartWithAnotherMeshStopsWithoutTouchingAFile) {
    // The profile header's second count, 50, does not match the 124-node mesh; the restart must
    // leave all three files unchanged byte for byte.
    const std::string pt(216, 'p'), px = profile_header(7, 50) + std::string(400, 'q'), rst(32000, 'r');
    drive.write_file(PT, pt);
    drive.write_file(PX, px);
    drive.write_file(RST, rst);
    // The restart deck has no UI line; the run ends with status 1 after MSG(7) and MSG(5), and
    // never prints 'program end'.
    EXPECT_EQ(devsim("TI=0.0,1.0E-6,2\nLO=T,F\n" + std::string(MESH)), 1);
    EXPECT_NE(screen.find("\n\n" + std::string(sim::MSG(7)) + "\n" + std::string(sim::MSG(5)) + "\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("program end"), std::string::npos);
    EXPECT_EQ(drive.read_file(PT), pt);
    EXPECT_EQ(drive.read_file(PX), px);
    EXPECT_EQ(drive.read_file(RST), rst);
}

TEST_F(RunDecision, RestartWithoutProfileFileStopsTheSameWay) {
    // With no result files at all, the restart also ends with status 1 and names the wrong
    // combination of restart and input file.
    EXPECT_EQ(devsim("TI=0.0,1.0E-6,2\nLO=T,F\n" + std::string(MESH)), 1);
    EXPECT_NE(screen.find(" Wrong combination of Restart and Input file."), std::string::npos) << screen;
}

TEST_F(RunDecision, RestartWithoutImageKeepsOnlyTheEarlierFiles) {
    // The header matches the 124-node mesh, but there is no PT or RST: the run reports MSG(6) then
    // MSG(5) and leaves PX unchanged.
    const std::string px = profile_header(7, 124) + std::string(992, 'q');
    drive.write_file(PX, px);
    EXPECT_EQ(devsim("TI=0.0,1.0E-6,2\nLO=T,F\n" + std::string(MESH)), 1);
    EXPECT_NE(screen.find("\n\n" + std::string(sim::MSG(6)) + "\n" + std::string(sim::MSG(5)) + "\n"),
              std::string::npos)
        << "[" << screen << "]";
    // Created empty by this start: removed, so that a later restart finds no
    // restart file either.
    EXPECT_FALSE(drive.exists(PT));
    EXPECT_FALSE(drive.exists(RST));
    EXPECT_EQ(drive.read_file(PX), px);
}

// The example deck through the built program: the whole input-data protocol.
TEST(ExampleRun, WritesTheWholeInputDataProtocol) {
    testsupport::TempDrive drive;
    drive.write_file(DECK, example_deck());
    testsupport::run_program(KAVRO77_PATH, drive.root(), "\n\n");
    const auto prot = records(drive.read_file(PROT));
    // The blocks in their order.
    const char* order[] = {
        " Input data and output of aux. calculations",
        " Element numbers in the arrays:",
        " Test output of subr NULLW, error boundary= 0.10000D-05",
        " DELTA-X in cm:",
        " X in cm:",
        " calculation at IDI=0A for checking the mesh      ",
        " Donor:",
        " Recombination centre Donor level:",
        " Diffusion regions:",
        " Metals and mesh:",
        " Auger recombination:",
        " More input data:",
        " size of common block /CB/ =                       1691208 byte",
        " Resistance transistor switch:",
        " Gate current:",
        " Recomb.centres, E- and HE-Radiation and Platinum:",
        " TAUN0 (SRH equation):",
        " Concentrations of the donors ND in cm**-3:",
        " Concentrations of the acceptors NA in cm**-3:",
        " Carrier life time in s.:",
        " Thermal emission and capture rates in cm**-3:",
        " Others:",
        " Intrinsic carrier conc. NI in cm**-3:",
        " EPS in F/cm:",
    };
    // Each block is searched from just past the previous match, so a block found only earlier in
    // the file fails as out of order.
    int at = 0;
    for (const char* text : order) {
        const int found = find_record(prot, text, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << text;
        at = found + 1;
    }
    // DTMIN depends on the computation, so only its form is matched: a nonzero leading digit,
    // three decimals and a two-digit D exponent.
    const std::regex dtmin(R"( smallest allowable time step: DTMIN= [1-9]\.\d{3}D[-+]\d\d s\.)");
    int dt_line = -1;
    // Keeps the last matching record, which must come after the Others block.
    for (int i = 0; i < static_cast<int>(prot.size()); ++i)
        if (std::regex_match(prot[i], dtmin)) dt_line = i;
    EXPECT_GT(dt_line, find_record(prot, " Others:"));
    // The equilibrium converged within its pass limit.
    for (const std::string& r : prot) EXPECT_EQ(r.find(" Iteration in subr. NULLW does not converge"), std::string::npos);
}

}  // namespace

}  // namespace run_decision_test
