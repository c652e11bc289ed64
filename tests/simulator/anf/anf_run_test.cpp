// New runs of the simulator from the deck to the hand-over to the transient
// loop: the set-up order, the stationary start of each simulation type and
// the current sweep of the characteristic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "simulator/control/new_run_setup.h"
#include "simulator/ground/cb.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/support/process.h"

namespace anf_run_test {

namespace {

using anftest::example_deck;
using anftest::lines;
using anftest::simulate;
using sim::CB;

const std::string AUX = " Auxiliary output data for next time step         ";

int count(const std::vector<std::string>& ls, const std::string& text) {
    int n = 0;
    for (const auto& l : ls) n += (l == text);
    return n;
}

bool contains(const std::vector<std::string>& ls, const std::string& part) {
    for (const auto& l : ls)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(NewRun, ExampleDeckReachesTheTransient) {
    testsupport::TempDrive drive;
    drive.write_file("C:\\Kavro_win\\Kavro-input.dat", example_deck());
    const auto r = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(anftest::PROTOCOL));
    EXPECT_FALSE(contains(prot, "subroutine ANF"));
    EXPECT_FALSE(contains(prot, "program end, TYP"));
    // The input-data protocol ends, then the page of the step trace begins.
    const int at = [&] {
        for (std::size_t i = 0; i < prot.size(); ++i)
            if (prot[i] == AUX) return static_cast<int>(i);
        return -1;
    }();
    ASSERT_GT(at, 1);
    EXPECT_EQ(prot[at - 1], "\f");
    EXPECT_EQ(prot[at + 1], "");
    EXPECT_TRUE(contains(prot, "smallest allowable time step"));
}

// The decks below have no transient (TFIN = 0), so the record keeps the
// stationary state in which the run ends.
const std::string NO_TRANSIENT = "TI=0.0,0.0,2\n";

TEST(NewRun, ExampleDeckStationaryState) {
    testsupport::TempDrive drive;
    const auto r = simulate(drive, example_deck() + NO_TRANSIENT);
    EXPECT_EQ(r.status, 0);
    // Without transient no step trace follows and the run ends at once.
    EXPECT_EQ(count(lines(r.protocol), AUX), 0);
    EXPECT_FALSE(contains(lines(r.protocol), "End TFIN"));
    // 300 A through 1.66 cm**2 of a PIN diode at 125 C.
    EXPECT_EQ(CB.IL, 300.0);
    EXPECT_EQ(CB.IL0, 300.0);
    EXPECT_EQ(CB.IDI, 300.0);
    EXPECT_GT(CB.UDIO, 0.8);
    EXPECT_LT(CB.UDIO, 1.6);
    EXPECT_NEAR(CB.PDIO, 300.0 * CB.UDIO, 1e-4 * 300.0 * CB.UDIO);
    EXPECT_EQ(CB.UC, CB.UDIO);
    // The result nodes: the electron maximum and the hole maximum lie in
    // the two diffused layers, the minimum of N + P between them.
    EXPECT_LT(CB.LRES1, CB.LRES2);
    EXPECT_LT(CB.LRES2, CB.LRES3);
}

TEST(NewRun, CharacteristicSweepsTheCurrentDown) {
    testsupport::TempDrive drive;
    const auto r = simulate(drive, example_deck() + "LO=F,F,F,F,T,3\nUI=600.0,3.0E-6,1.0,125.0,1.66\nDL=2.0,0.05\n");
    EXPECT_EQ(r.status, 0) << r.protocol;
    // Points at 1, 0.316 and 0.1 A; the next, 0.0316 A, is below DLKMIN.
    EXPECT_EQ(count(lines(r.protocol), AUX), 3);
    EXPECT_NEAR(CB.I0, std::pow(10.0, -1.5), 1e-15);
    EXPECT_NEAR(CB.IDI, 0.1, 1e-15);
    EXPECT_EQ(CB.TFINS, 0.0);
    // A run without transient ends without the end-time line.
    EXPECT_FALSE(contains(lines(r.protocol), "End TFIN"));
}

TEST(NewRun, StartCurrentOfEachSimulationType) {
    const struct {
        const char* lines;
        double il;
        bool anf;
    } cases[] = {
        {"LO=F,F,F,F,T,1\n", 300.0, true},
        {"LO=F,F,F,F,T,2\nDL=2.0,50.0\n", 50.0, true},
        {"LO=F,F,F,F,T,5\nDL=2.0,50.0\n", 50.0, true},
        {"LO=F,F,F,F,T,4\n", 0.0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lines);
        testsupport::TempDrive drive;
        const auto r = simulate(drive, example_deck() + k.lines + NO_TRANSIENT);
        EXPECT_EQ(r.status, 0) << r.protocol;
        EXPECT_EQ(CB.IL, k.il);
        EXPECT_EQ(CB.IL0, k.il);
        EXPECT_EQ(CB.IDI, k.il);
        // The stationary start raises the field bound; without it, it stays.
        EXPECT_EQ(CB.MAXFLD, k.anf ? 1.0e7 : 1.0e6);
    }
}

// ---- The result nodes

class ResultNodes : public ::testing::Test {
protected:
    void SetUp() override {
        sim::cb_initialize();
        CB.NMAX = 10;
        const double n[] = {0, 5, 7, 7, 6, 1, 1.5, 1, 1, 1, 1};
        const double p[] = {0, 1, 1, 1, 1, 1, 0.5, 3, 4, 4, 2};
        for (int i = 1; i <= 10; ++i) {
            CB.N(i) = n[i];
            CB.P(i) = p[i];
        }
    }
};

TEST_F(ResultNodes, MaximaAndMinimumWithTiesToTheLastScanned) {
    CB.LRES1 = 5;
    CB.LRES2 = 6;
    CB.LRES3 = 10;
    sim::refine_result_nodes();
    EXPECT_EQ(CB.LRES1, 3);  // N 7 at nodes 2 and 3: the later one
    EXPECT_EQ(CB.LRES3, 8);  // P 4 at nodes 9 and 8 scanned downwards: the lower one
    EXPECT_EQ(CB.LRES2, 6);  // N + P from node 4 to 7: 2.0 at nodes 5 and 6
}

TEST_F(ResultNodes, OldValuesStayWhenNothingQualifies) {
    for (int i = 1; i <= 10; ++i) CB.P(i) = 1.0;
    CB.P(10) = 9.0;
    CB.N(1) = 100.0;
    CB.LRES1 = 3;
    CB.LRES2 = 2;
    CB.LRES3 = 6;
    sim::refine_result_nodes();
    EXPECT_EQ(CB.LRES1, 1);
    EXPECT_EQ(CB.LRES3, 6);  // no node reaches P(NMAX)
    // Nodes 2 to 5 against N + P = 101 at node 1: node 5 is the last minimum.
    EXPECT_EQ(CB.LRES2, 5);

    CB.LRES1 = 4;
    CB.LRES2 = 2;
    CB.LRES3 = 5;
    CB.N(4) = 200.0;
    sim::refine_result_nodes();
    EXPECT_EQ(CB.LRES1, 4);
    EXPECT_EQ(CB.LRES3, 5);
    EXPECT_EQ(CB.LRES2, 2);  // nothing between the new LRES1 and LRES3
}

}  // namespace

}  // namespace anf_run_test
