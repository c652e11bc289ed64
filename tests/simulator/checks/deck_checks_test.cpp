/*
 * Tests the deck check phase against the check table and against exact screen and protocol texts.
 * A good deck passes silently, each table row fails just outside its bounds and passes on them,
 * and several combined decks show the reports follow the table order with every line reached.
 * Other tests trace single cases: non-finite values, the per-node mesh step report, type-dependent
 * sweep checks and output to the protocol file. Each state is set on CB after the fixture's SetUp,
 * and loops call SetUp again before each state so nothing carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/simulator/checks/check_rows.h"
#include "tests/simulator/checks/deck_check_fixture.h"

namespace deck_checks_test {

namespace {

using checks_test::DeckCheckTest;
using checks_test::reported_lines;
using checks_test::reports_then_end;
using checks_test::run_phase;
using sim::CB;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Only the beginning of the screen is compared, up to the expected length, so text written after
// the end line is ignored.
std::string prefix(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// Expects the phase to report exactly these lines and end the run with code 3.
void expect_reports(const std::vector<std::string>& lines) {
    // Both the exact leading text and the parsed line list are checked; the list also catches any
    // extra message 35 further on in the screen.
    const checks_test::PhaseResult r = run_phase();
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(r.status, 3);
    const std::string expected = reports_then_end(lines);
    EXPECT_EQ(prefix(r.screen, expected.size()), expected);
    EXPECT_EQ(reported_lines(r.screen), lines);
}

TEST_F(DeckCheckTest, AGoodDeckPassesTheWholePhaseSilently) {
    const checks_test::PhaseResult r = run_phase();
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.screen, "");
}

// Every check: just outside a bound it gives exactly its report and the run
// ends with end code 3; on an inclusive bound (or just inside an exclusive
// one) the whole phase passes.
TEST_F(DeckCheckTest, EveryCheckReportsJustOutsideItsBoundsAndPassesOnThem) {
    for (const checks_test::Row& row : checks_test::check_rows()) {
        SCOPED_TRACE(row.line);
        // A row with its own `expected` list uses it for all its failing states, because those
        // states also trip other checks.
        const std::vector<std::string> lines = row.expected.empty() ? std::vector<std::string>{row.line} : row.expected;
        for (std::size_t k = 0; k < row.fails.size(); ++k) {
            SCOPED_TRACE("failing state " + std::to_string(k));
            // Calling SetUp again rebuilds the good deck, so only this state differs from it.
            SetUp();
            row.fails[k]();
            expect_reports(lines);
        }
        for (std::size_t k = 0; k < row.passes.size(); ++k) {
            SCOPED_TRACE("passing state " + std::to_string(k));
            SetUp();
            row.passes[k]();
            const checks_test::PhaseResult r = run_phase();
            EXPECT_TRUE(r.returned);
            EXPECT_EQ(r.screen, "");
        }
    }
}

// The full ordered list of condition lines: the checks of the table in their
// order, then the mesh-step line of node 1 with a value that is not a number.
std::vector<std::string> golden_lines() {
    std::vector<std::string> g;
    for (const checks_test::Row& row : checks_test::check_rows()) g.push_back(row.line);
    // The per-node mesh check is not in the table, so its line is appended last; a NaN step prints
    // as right-aligned "NaN".
    g.push_back(" DX(   1)=       NaN .LE. 0D0");
    return g;
}

// Every double of the deck parameters, and the first mesh step, not a number.
void all_deck_doubles_nan() {
    // A pointer steps through every double stored from TANF up to HEP4.
    for (double* p = &CB.TANF; p <= &CB.HEP4; ++p) *p = NaN;
    CB.DX(1) = NaN;
}

TEST_F(DeckCheckTest, TheChecksRunInTheirOrderAndEachExistsOnce) {
    const std::vector<std::string> golden = golden_lines();
    // Each line once: no check is written down twice.
    EXPECT_EQ(std::set<std::string>(golden.begin(), golden.end()).size(), golden.size());

    struct Deck {
        const char* name;
        void (*set)();
    };
    // Together these decks must report every golden line: the first covers NaN values and low
    // switches with type 3, the next two cover switches above and below their ranges, and the rest
    // reach the type-dependent checks with NaN I0, UD and DLKMIN.
    const Deck decks[] = {
        {"not a number everywhere, switches low, type 3",
         [] {
             all_deck_doubles_nan();
             CB.EHEMODE = 0;
             CB.NMAX = 0;
             CB.DTOUT = -10001;
             CB.MODELL = CB.BGNTYP = CB.MUTYP = -1;
             CB.SIMTYP = 3;
         }},
        {"switches high",
         [] {
             CB.PROFN1 = CB.PROFN2 = CB.PROFN3 = CB.PROFN4 = 6;
             CB.PROFP1 = CB.PROFP2 = CB.PROFP3 = CB.PROFP4 = 6;
             CB.EHEMODE = 3;
             CB.DTOUT = 10001;
             CB.MODELL = CB.BGNTYP = CB.MUTYP = 2;
             CB.SIMTYP = 6;
         }},
        {"profile types and simulation type below their ranges",
         [] {
             CB.PROFN1 = CB.PROFN2 = CB.PROFN3 = CB.PROFN4 = 0;
             CB.PROFP1 = CB.PROFP2 = CB.PROFP3 = CB.PROFP4 = 0;
             CB.SIMTYP = -1;
         }},
        {"type 0", [] { CB.SIMTYP = 0; CB.I0 = CB.UD = CB.DLKMIN = NaN; }},
        {"type 1", [] { CB.SIMTYP = 1; CB.I0 = CB.UD = CB.DLKMIN = NaN; }},
        {"type 2", [] { CB.SIMTYP = 2; CB.I0 = CB.UD = CB.DLKMIN = NaN; }},
        {"type 4", [] { CB.SIMTYP = 4; CB.I0 = CB.UD = CB.DLKMIN = NaN; }},
        {"type 5", [] { CB.SIMTYP = 5; CB.I0 = CB.UD = CB.DLKMIN = NaN; }},
    };

    std::set<std::string> seen;
    for (const Deck& d : decks) {
        SCOPED_TRACE(d.name);
        SetUp();
        d.set();
        const checks_test::PhaseResult r = run_phase();
        EXPECT_EQ(r.status, 3);
        // The reports of one run keep the order of the golden list.
        std::size_t at = 0;
        for (const std::string& line : reported_lines(r.screen)) {
            while (at < golden.size() && golden[at] != line) ++at;
            ASSERT_LT(at, golden.size()) << "out of order or unknown: \"" << line << "\"";
            seen.insert(line);
            ++at;
        }
    }
    // `seen` is collected over all decks, so a line only has to appear in one of them.
    for (const std::string& line : golden) EXPECT_TRUE(seen.count(line)) << "never reported: \"" << line << "\"";
}

TEST_F(DeckCheckTest, ADeckWithEveryValueNotANumberFailsEveryCheckItStandsIn) {
    all_deck_doubles_nan();
    const checks_test::PhaseResult r = run_phase();
    const std::vector<std::string> lines = reported_lines(r.screen);
    // Among others: both checks of one parameter, the joined lines, the pair
    // rule, the sign rule, the sum, the quotient and the mesh step.
    for (const char* l : {" BDONAT.LE.0D0", " BDONAT.GE.1D2", " BVZAKZ.LE.0D0 or BVZAKZ.GE.1D2",
                          " BPRZMA.EQ.0D0 and BNRZMA.NE.0D0", " DSIGN(NDMIN2).NE.DSIGN(NDMAX2)",
                          " NDMIN1.LT.1D-8*NDMAX1", " L1+L0.GT.1D30", " DABS(I0)/AQUER.GT.1D5",
                          " SIMTYP.EQ.0 and I0.LT.0D0", " DX(   1)=       NaN .LE. 0D0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << l;
    EXPECT_EQ(r.status, 3);
}

TEST_F(DeckCheckTest, TheNamedExamples) {
    CB.BVZAKZ = 0.0;
    expect_reports({" BVZAKZ.LE.0D0 or BVZAKZ.GE.1D2"});

    SetUp();
    CB.SIMTYP = 3;
    CB.DLKEXP = 0.5;
    expect_reports({" SIMTYP.EQ.3 and DLKEXP.LT.1D0"});

    SetUp();
    CB.FEHL2 = 0.01000001;
    // Only FEHL2 changes between this run and the next, so the second failure comes from 0.011
    // alone.
    EXPECT_TRUE(run_phase().returned);
    CB.FEHL2 = 0.011;
    expect_reports({" FEHL2.GT.1D-2"});
}

TEST_F(DeckCheckTest, AZeroMeshStepGivesTheFourLinesOfThePerNodeReport) {
    CB.DX(3) = 0.0;
    const checks_test::PhaseResult r = run_phase();
    EXPECT_EQ(r.status, 3);
    // A per-node report is a record of one space, message 35, an empty record, then the node
    // number in four columns and the value with three decimals in D notation.
    const std::string expected = " \n" + std::string(sim::MSG(35)) + "\n\n DX(   3)= 0.000D+00 .LE. 0D0\n" +
                                 "\n program end, TYP =  3\n";
    EXPECT_EQ(prefix(r.screen, expected.size()), expected);
}

TEST_F(DeckCheckTest, EveryBadMeshStepIsReportedInNodeOrder) {
    // NMAX = 9 gives ten steps, DX(1) to DX(10), just as NMAX = 4 gives five.
    CB.NMAX = 9;
    for (int i = 1; i <= 10; ++i) CB.DX(i) = 1e-4;
    CB.DX(7) = -2.5e-3;
    // Negative zero is not above zero, so it is reported and prints as 0.000D+00.
    CB.DX(3) = -0.0;
    CB.DX(10) = INF;  // the last step given is checked too
    CB.DX(11) = -1.0;  // beyond the mesh: not checked
    const checks_test::PhaseResult r = run_phase();
    EXPECT_EQ(r.status, 3);
    const std::string m35(sim::MSG(35));
    const std::string expected = " \n" + m35 + "\n\n DX(   3)= 0.000D+00 .LE. 0D0\n" + " \n" + m35 +
                                 "\n\n DX(   7)=-2.500D-03 .LE. 0D0\n" + " \n" + m35 +
                                 "\n\n DX(  10)=  Infinity .LE. 0D0\n" + "\n program end, TYP =  3\n";
    EXPECT_EQ(prefix(r.screen, expected.size()), expected);
}

TEST_F(DeckCheckTest, WithoutMeshStepsOnlyTheMeshSizeIsReported) {
    CB.NMAX = -1;
    for (int i = 1; i <= 5; ++i) CB.DX(i) = 0.0;
    // The zero steps go unreported: with NMAX below 4 only the mesh size line appears.
    expect_reports({" NMAX.LT.4"});
}

TEST_F(DeckCheckTest, TheLargestMeshIsCheckedToItsLastStep) {
    CB.NMAX = 1000;
    // With NMAX = 1000 the steps run to sim::INTERVALS, and the last one reports as node 1001.
    for (int i = 1; i <= sim::INTERVALS; ++i) CB.DX(i) = 1e-5;
    EXPECT_TRUE(run_phase().returned);
    CB.DX(sim::INTERVALS) = 0.0;
    const checks_test::PhaseResult r = run_phase();
    EXPECT_EQ(reported_lines(r.screen), std::vector<std::string>{" DX(1001)= 0.000D+00 .LE. 0D0"});
}

TEST_F(DeckCheckTest, AZeroAreaFailsBothTheAreaAndTheCurrentDensity) {
    CB.AQUER = 0.0;
    // Division by a zero area breaks the density bound as well, so one bad area gives two reports.
    expect_reports({" AQUER.LE.0D0", " DABS(I0)/AQUER.GT.1D5"});
    // 0/0 is not a number: it fails as well.
    SetUp();
    CB.AQUER = 0.0;
    CB.I0 = 0.0;
    expect_reports({" AQUER.LE.0D0", " DABS(I0)/AQUER.GT.1D5"});
}

TEST_F(DeckCheckTest, AValueThatIsNotFiniteFailsEveryCheckItStandsIn) {
    CB.HEN3 = INF;
    // An infinite value is reported by both its lower and upper checks, and a NaN by its joined
    // check; an infinite TFIN fails both the ordering and the sign rule.
    expect_reports({" HEN3.LT.0D0", " HEN3.GT.1D30"});
    SetUp();
    CB.CNAZ2 = NaN;
    expect_reports({" CNAZ2.LT.10D0 or CNAZ2.GT.1D3"});
    SetUp();
    CB.TFIN = INF;
    expect_reports({" TANF.GT.TFIN", " TFIN.LT.0D0"});
}

TEST_F(DeckCheckTest, ANegativeCoefficientThatCountsAsZeroIsReportedTwice) {
    CB.BPRZMA = -1e-8;
    CB.BNRZMA = 0.0;
    // A negative BPRZMA with BNRZMA zero fails both its sign check and the pair rule, in that
    // order.
    expect_reports({" BPRZMA.LT.0D0", " BPRZMA.NE.0D0 and BNRZMA.EQ.0D0"});
}

TEST_F(DeckCheckTest, SweepParametersMatterOnlyForTheTypesThatUseThem) {
    // Types 0, 1 and 4 ignore DLKEXP and DLKMIN; type 4 also accepts a negative I0.
    for (int type : {0, 1, 4}) {
        SetUp();
        CB.SIMTYP = type;
        CB.DLKEXP = 0.0;
        CB.DLKMIN = -5.0;
        if (type == 4) CB.I0 = -1.0;
        EXPECT_TRUE(run_phase().returned) << type;
    }
    SetUp();
    CB.SIMTYP = 3;
    CB.I0 = 0.0;
    expect_reports({" SIMTYP.EQ.3 and DLKMIN.GE.I0"});
    SetUp();
    CB.SIMTYP = 5;
    CB.I0 = -1.0;
    // With I0 = -1 and DLKMIN = -0.5, DLKMIN is negative and not below I0, and I0 is not positive,
    // so type 5 gives these three reports in this order.
    CB.DLKMIN = -0.5;
    expect_reports({" SIMTYP.EQ.2 BZW.5 and DLKMIN.LT.0", " SIMTYP.EQ.2 BZW.5 and DLKMIN.GE.I0",
                    " SIMTYP.EQ.5 and I0.LE.0D0"});
    SetUp();
    CB.SIMTYP = 6;
    expect_reports({" SIMTYP.GT.5"});
}

TEST_F(DeckCheckTest, WithoutScreenModeTheReportsGoIntoTheProtocol) {
    const char* prot = "C:\\Kavro_win\\Kavro-output.dat";
    platform::OpenSpec spec;
    spec.name = prot;
    spec.status = platform::FileStatus::Replace;
    // The protocol file is opened with replace status on the test's temporary drive before the
    // errors unit is pointed at it.
    ASSERT_EQ(platform::open_unit(CB.IUPROT, spec), 0);
    CB.DIALOG = false;
    CB.IUERR = CB.IUPROT;
    CB.HEN1 = 0.0;
    // HEN1 at zero and HEP4 above zero each give one report.
    CB.HEP4 = 1.0;
    const checks_test::PhaseResult r = run_phase();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.screen.find("wrong input"), std::string::npos);
    const std::string m35(sim::MSG(35));
    const std::string expected =
        m35 + "\r\n HEN1.LE.0D0\r\n" + m35 + "\r\n HEP4.GT.0D0\r\n\r\n program end, TYP =  3\r\n";
    EXPECT_EQ(prefix(drive.read_file(prot), expected.size()), expected);
}

}  // namespace

}  // namespace deck_checks_test
