/*
 * Tests the profile set-up both as a whole and through its net-doping step. ProfilFrame runs
 * sim::PROFIL inside capture, so a program stop comes back as an exit status and the screen text
 * comes back as lines. The whole-run tests check that faults from different steps are collected
 * first, and that the run then ends with status 7 after the end report. ProfilNetDoping calls
 * net_doping_checks on its own, on a ten-node mesh with the values each case places.
 */
#include "simulator/physics/profil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/profil_steps.h"
#include "tests/simulator/physics/profil_fixture.h"

namespace profil_frame_test {

namespace {

using profiltest::capture;
using profiltest::index_line;
using sim::CB;

class ProfilFrame : public profiltest::ProfilFixture {
protected:
    static profiltest::Outcome run() { return capture([] { sim::PROFIL(); }); }
    // Line index of the end-of-run report of PRGEND, or -1.
    static int end_line(const profiltest::Outcome& out) {
        // The end report is matched by its head only: rfind with position 0 tests whether a line
        // starts with the text of MSGT(136), and the rest of the line is ignored.
        const std::string head(sim::MSGT(136));
        for (int k = 0; k < static_cast<int>(out.lines.size()); ++k)
            if (out.lines[k].rfind(head, 0) == 0) return k;
        return -1;
    }
};

TEST_F(ProfilFrame, DeckDefaultsBuildEveryProfileAndReturn) {
    // With the fixture's deck defaults and 301-node mesh, nothing is written and PROFIL returns,
    // so the status stays at -1.
    const auto out = run();
    EXPECT_EQ(out.status, -1);
    EXPECT_TRUE(out.text.empty()) << out.text;
    const int n = CB.NMAX;
    // The first node takes the first scaled bound exactly. The last node takes bound 9 plus 77,
    // which is the deck donor entry 7.7e13 after the division by 1e12 seen in the table tests.
    // Near node 1 only that 77 is left of ND.
    EXPECT_EQ(CB.NA(1), CB.PRFLIM(1));
    EXPECT_EQ(CB.ND(n), CB.PRFLIM(9) + 77.0);
    EXPECT_NEAR(CB.ND(1), 77.0, 1e-6);
    EXPECT_LT(CB.NA(n), 1e-6);
    // one p-n junction
    int changes = 0;
    // Counts the neighbouring node pairs where the comparison NA > ND flips; exactly one flip
    // means one change of type along the mesh.
    for (int i = 2; i <= n; ++i) changes += (CB.NA(i) > CB.ND(i)) != (CB.NA(i - 1) > CB.ND(i - 1));
    EXPECT_EQ(changes, 1);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(CB.NRZ(i), 47.0);
        EXPECT_EQ(CB.TAUNM(i), 3e-6);
        EXPECT_EQ(CB.TAUPM(i), 6e-7);
        EXPECT_EQ(CB.NIRR(i), 0.0);
    }
    EXPECT_TRUE(bool(CB.RZAON));
    EXPECT_TRUE(bool(CB.RZBON));
    // Each of the five tables built from the deck defaults holds a single entry.
    EXPECT_EQ(CB.NAKZ + CB.NDON + CB.NNRZ + CB.NTAUN + CB.NTAUP, 5);
    EXPECT_LE(CB.ITNUM, 25);
}

// Acceptors equal donors at every node: neither a p-type nor an n-type node.
TEST_F(ProfilFrame, ZeroNetDopingEndsTheRunWithMessages185And186) {
    // With all sixteen bounds at zero, only the one-entry tables act. Both add the same 1e3 to
    // each node, so NA equals ND at every node.
    no_analytic_profiles();
    CB.AKZ0(1) = 1e15;
    CB.DON0(1) = 1e15;
    const auto out = run();
    EXPECT_EQ(out.status, 7);
    const int k = out.find(std::string(sim::MSG(185)));
    ASSERT_GE(k, 0) << out.text;
    // Messages 185 and 186 come on consecutive lines, and the two other messages of the check stay
    // silent in this case.
    EXPECT_EQ(out.lines[k + 1], std::string(sim::MSG(186)));
    EXPECT_EQ(out.find(std::string(sim::MSG(183))), -1);
    EXPECT_EQ(out.find(std::string(sim::MSG(184))), -1);
    EXPECT_GT(end_line(out), k + 1);
}

// A table fault does not stop the set-up: the lifetimes are built and
// checked before the run ends.
TEST_F(ProfilFrame, TableFaultEndsTheRunOnlyAfterTheLifetimeTables) {
    // The deck puts acceptor entry 1 at X(1), so entry 2 at half of X(1) lies left of it and
    // message 173 reports entry 2. TAUP0(1) = 0 adds a later lifetime fault.
    CB.AKZX(2) = 0.5 * CB.X(1);
    CB.AKZ0(2) = 1e15;
    CB.TAUP0(1) = 0.0;
    const auto out = run();
    EXPECT_EQ(out.status, 7);
    const int low = out.find(std::string(sim::MSG(173)));
    ASSERT_GE(low, 1) << out.text;
    EXPECT_EQ(out.lines[low - 1], " ");
    EXPECT_EQ(out.lines[low + 1], index_line(2));
    const int lifetime = out.find(" TAUP0.LE.0D0");
    EXPECT_GT(lifetime, low);
    EXPECT_GT(end_line(out), lifetime);
    // The lifetime tables are still filled, which shows their step ran after the table fault.
    EXPECT_EQ(CB.TAUNM(CB.NMAX), 3e-6);
    EXPECT_EQ(CB.NTAUP, 1);
}

TEST_F(ProfilFrame, FaultsOfEveryStepAreReportedInTheOrderOfTheSteps) {
    // 2e23 breaks the 1e23 limit of the acceptor table and also leaves no n-type node, which
    // brings message 186 from the net-doping check.
    CB.AKZ0(1) = 2e23;  // acceptor table; then p type everywhere
    CB.NRZ0(1) = -1.0;  // centre table
    CB.HE1 = -1.0;      // irradiation
    CB.TAUN0(1) = 0.0;  // lifetimes
    const auto out = run();
    EXPECT_EQ(out.status, 7);
    const std::vector<std::string> texts = {" AKZ0.GT.1D23", std::string(sim::MSG(186)), " NRZ0.LT.0D0",
                                            " HE1.LT.0D0", " TAUN0.LE.0D0"};
    int previous = -1;
    // Each text must appear exactly once and after the one before it, so the list order is the
    // order in which PROFIL runs its steps.
    for (const auto& t : texts) {
        const int k = out.find(t);
        EXPECT_GT(k, previous) << t << "\n" << out.text;
        EXPECT_EQ(out.count(t), 1) << t;
        previous = k;
    }
    EXPECT_GT(end_line(out), previous);
}

// ---- The net-doping checks on their own.
struct NetCase {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> lines;
};

std::string msg(int k) { return std::string(sim::MSG(k)); }

class ProfilNetDoping : public ProfilFrame, public ::testing::WithParamInterface<NetCase> {};

TEST_P(ProfilNetDoping, ReportsNodesAndSums) {
    mesh(10, 1e-3);
    GetParam().set();
    sim::profile::FaultReport faults;
    // No profile is built before the check. Each case sets only the nodes it names, and the other
    // nodes keep the state left by SetUp.
    const auto out = capture([&] { sim::profile::net_doping_checks(faults); });
    EXPECT_EQ(out.lines, GetParam().lines);
    // The fault flag is set exactly when some line is written.
    EXPECT_EQ(faults.any(), !GetParam().lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfilNetDoping,
    ::testing::Values(
        NetCase{"PnWithOneNodeEach", [] { CB.NA(1) = 1.0, CB.ND(10) = 1.0; }, {}},
        NetCase{"NoDonors", [] { CB.NA(4) = 1.0; }, {msg(184), msg(186)}},
        NetCase{"NoAcceptors", [] { CB.ND(4) = 1.0; }, {msg(183), msg(185)}},
        NetCase{"Nothing", [] {}, {msg(183), msg(184), msg(185), msg(186)}},
        NetCase{"EqualEverywhere",
                [] {
                    for (int i = 1; i <= 10; ++i) CB.NA(i) = CB.ND(i) = 5.0;
                },
                {msg(185), msg(186)}},
        NetCase{"BelowTheThreshold", [] { CB.NA(1) = 0.5e-30, CB.ND(10) = 1.0; }, {msg(183), msg(185)}},
        NetCase{"NegativeNodesInNodeOrder",
                [] {
                    // NA(1) and ND(10) give one node of each type, so only the node faults remain.
                    // At node 7 both values are negative, and the NA fault is reported before the
                    // ND fault.
                    CB.NA(1) = 5.0, CB.ND(10) = 5.0;
                    CB.NA(3) = -1.0, CB.ND(5) = -2.0, CB.NA(7) = -1.0, CB.ND(7) = -1.0;
                },
                {" ", msg(181), index_line(3), " ", msg(182), index_line(5), " ", msg(181),
                 index_line(7), " ", msg(182), index_line(7)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilFrame, SumFaultsAnnounceThreeLinesOnTheProtocol) {
    // On the protocol unit each sum fault adds three to LINES: messages 185 and 186 take it from
    // 16 to 22.
    CB.IUERR = CB.IUPROT;
    CB.LINES = 16;
    mesh(10, 1e-3);
    for (int i = 1; i <= 10; ++i) CB.NA(i) = CB.ND(i) = 5.0;
    sim::profile::FaultReport faults;
    sim::profile::net_doping_checks(faults);
    EXPECT_EQ(CB.LINES, 22);
}

}  // namespace

}  // namespace profil_frame_test
