/*
 * Tests the table steps of the profile set-up: acceptor_table, donor_table, centre_table,
 * lifetime_tables, and table_on_mesh, which they share. Each table is a list of position and value
 * pairs. The steps check every entry and report each fault as a blank line, a message and the
 * entry's index line without stopping. They then interpolate linearly onto the mesh, with values
 * divided by 1e12. Doping tables add to the nodes while the centre table replaces them. A doping
 * table that stops short of X(NMAX) gets an appended entry there; the centre and lifetime tables
 * instead move their last position to X(NMAX). ProfilTables::run passes the fixture's FaultReport
 * to any step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/profil_steps.h"
#include "tests/simulator/physics/profil_fixture.h"

namespace profil_tables_test {

namespace {

using profiltest::capture;
using profiltest::index_line;
using sim::CB;
using sim::NodeArray;
using sim::profile::FaultReport;

class ProfilTables : public profiltest::ProfilFixture {
protected:
    FaultReport faults;

    profiltest::Outcome run(void (*step)(FaultReport&)) {
        return capture([&] { step(faults); });
    }
    // xn is the last node position, where the tables end; the thickness X(NMAX+1) lies one step
    // beyond it.
    static double xn() { return CB.X(CB.NMAX); }
};

// ---- Concentration tables

TEST_F(ProfilTables, DeckDefaultsGiveOneEntryPerTable) {
    const auto out = capture([&] {
        sim::profile::acceptor_table(faults);
        sim::profile::donor_table(faults);
        sim::profile::centre_table(faults);
    });
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_FALSE(faults.any());
    EXPECT_EQ(CB.NAKZ, 1);
    EXPECT_EQ(CB.NDON, 1);
    EXPECT_EQ(CB.NNRZ, 1);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_EQ(CB.NA(i), 0.0);
        // The deck's single entries 7.7e13 and 4.7e13 are divided by 1e12, and the acceptor entry
        // gives zero at every node.
        EXPECT_EQ(CB.ND(i), 7.7e13 / 1e12);
        EXPECT_EQ(CB.NRZ(i), 4.7e13 / 1e12);
    }
    EXPECT_EQ(CB.AKZX(1), CB.X(1));
}

TEST_F(ProfilTables, OneEntryOfZeroChangesNothing) {
    // A first entry of value zero leaves the nodes untouched, even for the centre table, which
    // otherwise overwrites them.
    CB.DON0(1) = 0.0;
    CB.NRZ0(1) = 0.0;
    for (int i = 1; i <= CB.NMAX; ++i) CB.ND(i) = CB.NRZ(i) = 3.0;
    run(sim::profile::donor_table);
    run(sim::profile::centre_table);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_EQ(CB.ND(i), 3.0);
        EXPECT_EQ(CB.NRZ(i), 3.0);
    }
}

TEST_F(ProfilTables, OneEntryAddsToTheAnalyticDopingButSetsTheCentres) {
    // Acceptors add 2e3 to the preset 3, while the centre table replaces the 3 by its deck value
    // 4.7e13/1e12 = 47.
    CB.AKZX(1) = 0.5;  // the position plays no part
    CB.AKZ0(1) = 2e15;
    for (int i = 1; i <= CB.NMAX; ++i) CB.NA(i) = CB.NRZ(i) = 3.0;
    run(sim::profile::acceptor_table);
    run(sim::profile::centre_table);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_EQ(CB.NA(i), 3.0 + 2e3);
        EXPECT_EQ(CB.NRZ(i), 47.0);
    }
}

// A doping table that stops short of the right end falls to zero there; the
// centre table stretches its last segment instead.
TEST_F(ProfilTables, ShortTableGetsAnEntryAtTheRightEnd) {
    // On 200 nodes xn = 0.02, and both tables end at 0.01. The acceptor table gets entry 3 at xn
    // with value 0, so at X(150) = 0.015, halfway, NA = 5e3. The centre table keeps two entries
    // and moves the second to xn, so NRZ stays 1e4.
    mesh(200, 1e-4);
    CB.AKZX(1) = 0.0;
    CB.AKZ0(1) = 1e16;
    CB.AKZX(2) = 0.01;
    CB.AKZ0(2) = 1e16;
    CB.NRZX(1) = 0.0;
    CB.NRZ0(1) = 1e16;
    CB.NRZX(2) = 0.01;
    CB.NRZ0(2) = 1e16;
    const auto out = capture([&] {
        sim::profile::acceptor_table(faults);
        sim::profile::centre_table(faults);
    });
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NAKZ, 3);
    EXPECT_EQ(CB.AKZX(3), xn());
    EXPECT_EQ(CB.AKZ0(3), 0.0);
    EXPECT_EQ(CB.NNRZ, 2);
    EXPECT_EQ(CB.NRZX(2), xn());
    for (int i = 1; i <= 200; ++i) {
        EXPECT_EQ(CB.NRZ(i), 1e4) << i;
        if (CB.X(i) <= 0.01) {
            EXPECT_EQ(CB.NA(i), 1e4) << i;
        }
    }
    EXPECT_NEAR(CB.NA(150), 1e4 * (xn() - CB.X(150)) / (xn() - 0.01), 1e-8);
    EXPECT_NEAR(CB.NA(200), 0.0, 1e-9);
}

// The appended entry keeps what the array holds after the last counted entry.
TEST_F(ProfilTables, AppendedEntryTakesTheNextStoredValue) {
    // 999 entries end at X(1) + 998e-6 ≈ 1.0e-3, short of xn = 9.99e-3. Appended entry 1000 takes
    // position xn but keeps the stored DON0(1000) = 5e15, so node 999 reads 5e3.
    mesh(999, 1e-5);
    for (int k = 1; k <= 999; ++k) {
        CB.DONX(k) = CB.X(1) + (k - 1) * 1e-6;
        CB.DON0(k) = 1e15;
    }
    CB.DON0(1000) = 5e15;
    const auto out = run(sim::profile::donor_table);
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NDON, 1000);
    EXPECT_EQ(CB.DONX(1000), xn());
    EXPECT_NEAR(CB.ND(999), 5e3, 1e-9);
}

// A table that fills its whole storage gets no entry beyond it: the record
// after the acceptor positions (the acceptor concentrations) stays intact.
TEST_F(ProfilTables, FullTableWritesNothingPastItsStorage) {
    // With all 1000 slots used no entry is appended. The last position, X(1) + 999e-6 ≈ 1.0e-3,
    // lies far left of xn = 0.01.
    mesh(1000, 1e-5);
    for (int k = 1; k <= 1000; ++k) {
        CB.AKZX(k) = CB.X(1) + (k - 1) * 1e-6;
        CB.AKZ0(k) = 1e15;
        CB.DONX(k) = CB.X(1) + (k - 1) * 1e-6;
        CB.DON0(k) = 1e15;
    }
    const auto out = capture([&] {
        sim::profile::acceptor_table(faults);
        sim::profile::donor_table(faults);
    });
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NAKZ, 1000);
    EXPECT_EQ(CB.NDON, 1000);
    EXPECT_EQ(CB.AKZ0(1), 1e15);
    EXPECT_EQ(CB.DON0(1), 1e15);
    EXPECT_EQ(CB.NA(1), 1e3);
    EXPECT_EQ(CB.NA(1000), 0.0);  // beyond the last position
}

TEST_F(ProfilTables, LastDopingPositionBeyondTheEndIsCutSilently) {
    // Here xn is X(301) = 0.0301, and position 1.0 is moved to it without a fault, so the values
    // rise from 1e3 to 3e3 across the mesh.
    CB.AKZX(1) = 0.0;
    CB.AKZ0(1) = 1e15;
    CB.AKZX(2) = 1.0;
    CB.AKZ0(2) = 3e15;
    const auto out = run(sim::profile::acceptor_table);
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NAKZ, 2);
    EXPECT_EQ(CB.AKZX(2), xn());
    EXPECT_EQ(CB.NA(1), 1e3);
    EXPECT_NEAR(CB.NA(CB.NMAX), 3e3, 1e-9);
}

TEST_F(ProfilTables, EqualPositionsMakeAStepWhoseNodeTakesTheLeftSegment) {
    // Entries 2 and 3 share X(120): nodes up to 120 take 1e3 and nodes from 121 on take 3e3.
    const int k = 120;
    const double step_at = CB.X(k);
    const double pos[] = {0.0, step_at, step_at, xn()};
    const double val[] = {1e15, 1e15, 3e15, 3e15};
    for (int e = 0; e < 4; ++e) {
        CB.DONX(e + 1) = pos[e];
        CB.DON0(e + 1) = val[e];
    }
    run(sim::profile::donor_table);
    EXPECT_EQ(CB.NDON, 4);
    for (int i = 1; i <= CB.NMAX; ++i) EXPECT_EQ(CB.ND(i), i <= k ? 1e3 : 3e3) << i;
}

TEST_F(ProfilTables, AnEntryWithPositionAndValueZeroEndsTheTable) {
    // Entry 3, with position and value both zero, ends the table and entry 4 is ignored. The last
    // kept position, 0.005, is moved to xn, which gives 2e3 at node NMAX.
    const double pos[] = {0.0, 0.005, 0.0, 0.01};
    const double val[] = {1e15, 2e15, 0.0, 9e15};
    for (int e = 0; e < 4; ++e) {
        CB.NRZX(e + 1) = pos[e];
        CB.NRZ0(e + 1) = val[e];
    }
    run(sim::profile::centre_table);
    EXPECT_EQ(CB.NNRZ, 2);
    EXPECT_EQ(CB.NRZ(1), 1e3);
    EXPECT_NEAR(CB.NRZ(CB.NMAX), 2e3, 1e-9);
}

// Every check of every entry, in the order of the entries and of the checks.
struct TableCase {
    const char* name;
    void (*step)(FaultReport&);
    NodeArray sim::CBRecord::*pos;
    NodeArray sim::CBRecord::*val;
    int low, high;
    const char* negative;
    const char* too_high;
};

class ProfilTableChecks : public ProfilTables, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ProfilTableChecks, ReportEveryFaultWithItsEntryNumber) {
    const TableCase& t = GetParam();
    // Member pointers select which pair of CB arrays the case fills.
    NodeArray& pos = CB.*t.pos;
    NodeArray& val = CB.*t.val;
    const double x = xn();
    // With xn = 0.0301, entry 2 is negative. Entry 3 lies below 0.004 and exceeds 1e23. Entry 4
    // lies beyond xn. Entry 5 lies below entry 4, beyond xn, and is negative. Entry 6, at xn, lies
    // below 1.2*xn. Within an entry the position checks come before the value checks.
    const double p[] = {0.0, 0.004, 0.002, 1.5 * x, 1.2 * x, x};
    const double v[] = {1e15, -1e15, 2e23, 1e15, -1.0, 1e15};
    for (int e = 0; e < 6; ++e) {
        pos(e + 1) = p[e];
        val(e + 1) = v[e];
    }
    const auto out = run(t.step);
    const std::string low(sim::MSG(t.low));
    const std::string high(sim::MSG(t.high));
    const std::vector<std::string> expected = {
        " ", t.negative, index_line(2),  // negative
        " ", low,        index_line(3),  // below entry 2
        " ", t.too_high, index_line(3),  // above 1e23
        " ", high,       index_line(4),  // beyond X(NMAX)
        " ", low,        index_line(5),  //
        " ", high,       index_line(5),  //
        " ", t.negative, index_line(5),  //
        " ", low,        index_line(6),  // the last entry at X(NMAX)
    };
    EXPECT_EQ(out.lines, expected) << out.text;
    EXPECT_TRUE(faults.any());
    // Faults are only recorded: the step returns, and any stop is left to PROFIL.
    EXPECT_EQ(out.status, -1);  // the run goes on
    EXPECT_EQ(CB.I, 7);
}

INSTANTIATE_TEST_SUITE_P(
    AllTables, ProfilTableChecks,
    ::testing::Values(TableCase{"acceptors", sim::profile::acceptor_table, &sim::CBRecord::AKZX,
                                &sim::CBRecord::AKZ0, 173, 174, " AKZ0.LT.0D0", " AKZ0.GT.1D23"},
                      TableCase{"donors", sim::profile::donor_table, &sim::CBRecord::DONX,
                                &sim::CBRecord::DON0, 177, 178, " DON0.LT.0D0", " DON0.GT.1D23"},
                      TableCase{"centres", sim::profile::centre_table, &sim::CBRecord::NRZX,
                                &sim::CBRecord::NRZ0, 187, 188, " NRZ0.LT.0D0", " NRZ0.GT.1D23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilTables, FaultsOnTheProtocolAnnounceThreeLinesEach) {
    CB.IUERR = CB.IUPROT;
    CB.LINES = 16;
    // Entry 2 lies left of X(1) and is negative, so it gives two faults, and LINES goes from 16 to
    // 22.
    CB.AKZX(2) = 0.5 * CB.X(1);
    CB.AKZ0(2) = -1.0;
    run(sim::profile::acceptor_table);
    EXPECT_EQ(CB.LINES, 22);
    EXPECT_TRUE(faults.any());
}

// Falling positions: an interval that ends left of the running node reaches
// no node, and the later intervals go on from the running node.
TEST_F(ProfilTables, IntervalsThatFallBackReachNoNode) {
    // Local arrays exercise only table_on_mesh. TAUNM is preset to -1 so that untouched nodes
    // stand out.
    NodeArray pos{}, val{};
    const double p[] = {CB.X(1), CB.X(10), CB.X(5), CB.X(20)};
    const double v[] = {1.0, 10.0, 100.0, 250.0};
    for (int e = 0; e < 4; ++e) {
        pos(e + 1) = p[e];
        val(e + 1) = v[e];
    }
    for (int i = 1; i <= CB.NMAX; ++i) CB.TAUNM(i) = -1.0;
    sim::profile::table_on_mesh(pos, val, 4, 1.0, CB.TAUNM, false);
    EXPECT_EQ(CB.TAUNM(1), 1.0);
    EXPECT_NEAR(CB.TAUNM(10), 10.0, 1e-12);
    // Interval 2 to 3 ends at X(5), left of node 11, so it writes nothing. Interval 3 to 4 runs
    // from 100 at X(5) with slope 150 over 15 steps, so node 11, six steps on, gets 160. Node 21
    // lies past X(20) and keeps -1.
    EXPECT_NEAR(CB.TAUNM(11), 100.0 + 6.0 * 10.0, 1e-10);  // slope 150/15 from X(5)
    EXPECT_NEAR(CB.TAUNM(20), 250.0, 1e-10);
    EXPECT_EQ(CB.TAUNM(21), -1.0);
}

// ---- Lifetime tables

TEST_F(ProfilTables, DefaultLifetimesAreConstant) {
    const auto out = run(sim::profile::lifetime_tables);
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NTAUN, 1);
    EXPECT_EQ(CB.NTAUP, 1);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_EQ(CB.TAUNM(i), 3e-6);
        EXPECT_EQ(CB.TAUPM(i), 6e-7);
    }
}

TEST_F(ProfilTables, NonPositiveLifetimesAreReportedElectronsFirst) {
    // The electron fault is reported first, and TAUPM is still filled with the negative value.
    CB.TAUN0(1) = 0.0;
    CB.TAUP0(1) = -1e-6;
    const auto out = run(sim::profile::lifetime_tables);
    const std::vector<std::string> expected = {" ", " TAUN0.LE.0D0", index_line(1),
                                               " ", " TAUP0.LE.0D0", index_line(1)};
    EXPECT_EQ(out.lines, expected);
    EXPECT_TRUE(faults.any());
    EXPECT_EQ(CB.TAUPM(CB.NMAX), -1e-6);  // filled all the same
}

TEST_F(ProfilTables, GivenEndPositionsOfALifetimeTableHaveNoEffect) {
    // TAUNX(1) = 0.5 becomes X(1) and TAUNX(2) becomes xn. At X(151) the fraction is (0.0151 -
    // 0.0001)/(0.0301 - 0.0001) = 0.5, which gives 2e-6.
    CB.TAUNX(1) = 0.5;
    CB.TAUN0(1) = 1e-6;
    CB.TAUNX(2) = 0.0;  // a non-zero lifetime keeps the entry
    CB.TAUN0(2) = 3e-6;
    const auto out = run(sim::profile::lifetime_tables);
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NTAUN, 2);
    EXPECT_EQ(CB.TAUNX(1), CB.X(1));
    EXPECT_EQ(CB.TAUNX(2), xn());
    EXPECT_EQ(CB.TAUNM(1), 1e-6);
    EXPECT_NEAR(CB.TAUNM(CB.NMAX), 3e-6, 1e-20);
    EXPECT_NEAR(CB.TAUNM(151), 1e-6 + 2e-6 * (CB.X(151) - CB.X(1)) / (xn() - CB.X(1)), 1e-20);
}

TEST_F(ProfilTables, LifetimeTableEndsAtAZeroEntryOrAfterNmaxEntries) {
    // TAUP stops at the zero entry 3. On a ten-node mesh TAUN takes at most NMAX = 10 of its
    // eleven entries, and the tenth, at 0.01 = xn, gives 1e-5.
    const double p[] = {0.0, 0.01, 0.0, 0.02};
    const double v[] = {1e-6, 2e-6, 0.0, 5e-6};
    for (int e = 0; e < 4; ++e) {
        CB.TAUPX(e + 1) = p[e];
        CB.TAUP0(e + 1) = v[e];
    }
    mesh(10, 1e-3);
    for (int k = 1; k <= 11; ++k) {
        CB.TAUNX(k) = k * 1e-3;
        CB.TAUN0(k) = k * 1e-6;
    }
    const auto out = run(sim::profile::lifetime_tables);
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_EQ(CB.NTAUP, 2);
    EXPECT_EQ(CB.NTAUN, 10);
    EXPECT_NEAR(CB.TAUNM(10), 1e-5, 1e-20);
}

struct BeyondCase {
    double factor;  // of X(NMAX), for the inner entry
    bool reported;
};

class ProfilLifetimeBeyond : public ProfilTables, public ::testing::WithParamInterface<BeyondCase> {};

// Beyond the end by more than the margin: reported; within it: not. The last
// entry, pinned to X(NMAX), then lies below its predecessor either way.
TEST_P(ProfilLifetimeBeyond, InnerPositionAgainstTheMargin) {
    // Entry 3, at xn, always lies below entry 2, so message 205 is reported for entry 3 in both
    // cases; message 206 depends only on the margin.
    CB.TAUNX(2) = GetParam().factor * xn();
    CB.TAUN0(2) = 1e-6;
    CB.TAUNX(3) = xn();
    CB.TAUN0(3) = 1e-6;
    const auto out = run(sim::profile::lifetime_tables);
    std::vector<std::string> expected;
    if (GetParam().reported)
        expected = {" ", std::string(sim::MSG(206)), index_line(2)};
    for (const std::string& l : {std::string(" "), std::string(sim::MSG(205)), index_line(3)})
        expected.push_back(l);
    EXPECT_EQ(out.lines, expected);
}

// The relative margin lies between 1e-13 and 1e-11 of X(NMAX).
INSTANTIATE_TEST_SUITE_P(Margin, ProfilLifetimeBeyond,
                         ::testing::Values(BeyondCase{1.0 + 1e-11, true}, BeyondCase{1.0 + 1e-13, false}));

TEST_F(ProfilTables, EachFallingLifetimePositionIsReportedOnce) {
    // Entry 3 (0.005 < 0.01) and entry 4 (0.004 < 0.005) each fall below their predecessor, giving
    // two faults of three lines each. Entry 6 at 0.03 stays inside xn = 0.0301.
    const double p[] = {0.0, 0.01, 0.005, 0.004, 0.02, 0.03};
    for (int e = 0; e < 6; ++e) {
        CB.TAUPX(e + 1) = p[e];
        CB.TAUP0(e + 1) = 1e-6;
    }
    const auto out = run(sim::profile::lifetime_tables);
    EXPECT_EQ(out.count(std::string(sim::MSG(208))), 2);
    EXPECT_GE(out.find(index_line(3)), 0);
    EXPECT_GE(out.find(index_line(4)), 0);
    EXPECT_EQ(out.lines.size(), 6u);
}

}  // namespace

}  // namespace profil_tables_test
