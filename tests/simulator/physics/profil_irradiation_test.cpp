/*
 * Tests irradiation_profiles, which checks the HE1 to HE6 and PTKONZ parameters, builds NIRR from
 * a floor HE1 and a peak HE2 with the shape set by HE3 to HE6, splits the part above the floor
 * into NKHE, NAHE and NVHE, sets NKEE, NAEE, NVEE and PTKON, and switches RZAON and RZBON.
 * ProfilIrradiation places the peak exactly on a 200-node binary mesh. Each test sets a few CB
 * fields, runs the step inside capture, then reads the nodes, the screen lines and the fault flag.
 * The parameter cases expect one blank line and one text per fault, in a fixed order, with no
 * non-finite value left in NIRR.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/physics/profil_steps.h"
#include "tests/simulator/physics/profil_fixture.h"

namespace profil_irradiation_test {

namespace {

using profiltest::capture;
using sim::CB;
using sim::profile::FaultReport;

// Binary steps: node PEAK lies exactly HE3 below the left face.
constexpr double H = 1.0 / 16384.0;
// With H = 2^-14 every node position is exact in binary. Since X(i) = i*H, X(1) = H is the left
// face, and HE3 = 28*H equals X(29) - X(1), so the peak falls exactly on node 29 and tabulated
// values can be matched to 1e-11.
constexpr int NMAX = 200;
constexpr int PEAK = 29;

class ProfilIrradiation : public profiltest::ProfilFixture {
protected:
    FaultReport faults;

    void SetUp() override {
        ProfilFixture::SetUp();
        mesh(NMAX, H);
        CB.HE3 = (PEAK - 1) * H;
    }
    profiltest::Outcome run() {
        return capture([&] { sim::profile::irradiation_profiles(faults); });
    }
};

TEST_F(ProfilIrradiation, DefaultsBuildNoCentres) {
    const auto out = run();
    EXPECT_TRUE(out.text.empty()) << out.text;
    EXPECT_FALSE(faults.any());
    for (int i = 1; i <= NMAX; ++i) {
        EXPECT_EQ(CB.NIRR(i), 0.0);
        EXPECT_EQ(CB.NKHE(i), 0.0);
        EXPECT_EQ(CB.NAHE(i), 0.0);
        EXPECT_EQ(CB.NVHE(i), 0.0);
    }
    EXPECT_EQ(CB.NKEE, 0.0);
    EXPECT_EQ(CB.NAEE, 0.0);
    EXPECT_EQ(CB.NVEE, 0.0);
    EXPECT_EQ(CB.PTKON, 0.0);
}

TEST_F(ProfilIrradiation, EqualFloorAndPeakGiveTheExactConstant) {
    // Floor and peak are equal at 1e12, which scales to 1.0 at every node with nothing above the
    // floor. The floor is split by 1 + 0.537: NKEE = 1/1.537 ≈ 0.6506, NAEE = 0.537 times that,
    // and NVEE is zero.
    CB.HE1 = CB.HE2 = 1e12;
    run();
    EXPECT_FALSE(faults.any());
    for (int i = 1; i <= NMAX; ++i) {
        EXPECT_EQ(CB.NIRR(i), 1.0);
        EXPECT_EQ(CB.NKHE(i), 0.0);
    }
    EXPECT_DOUBLE_EQ(CB.NKEE, 1.0 / 1.537);
    EXPECT_DOUBLE_EQ(CB.NAEE, 0.537 / 1.537);
    EXPECT_EQ(CB.NVEE, 0.0);
}

// Worked values of the Pearson IV shape with the deck's width, exponent and
// asymmetry: the concentration falls faster on the deep side of the peak.
TEST_F(ProfilIrradiation, HeliumPeakOnTheElectronFloor) {
    CB.HE1 = 1e12;
    CB.HE2 = 1e15;
    run();
    EXPECT_FALSE(faults.any());
    // 1e15 scales to exactly 1e3 at the peak node. Five nodes before it the value is 723.2 and
    // five nodes after it is 460.4, so the deep side falls faster.
    EXPECT_DOUBLE_EQ(CB.NIRR(PEAK), 1e3);
    const struct {
        int node;
        double nirr;
    } points[] = {{24, 723.1683340555412}, {27, 936.352903649836}, {31, 910.8103834774932},
                  {34, 460.4386199646142}};
    for (const auto& p : points) EXPECT_NEAR(CB.NIRR(p.node), p.nirr, 1e-11 * p.nirr) << p.node;
    // The values rise strictly up to the peak and fall strictly up to node 40, and by node 200
    // they are back at the floor of 1.0 to within 1e-12.
    for (int i = 2; i <= PEAK; ++i) EXPECT_GT(CB.NIRR(i), CB.NIRR(i - 1)) << i;
    for (int i = PEAK + 1; i <= 40; ++i) EXPECT_LT(CB.NIRR(i), CB.NIRR(i - 1)) << i;
    EXPECT_NEAR(CB.NIRR(NMAX), 1.0, 1e-12);
    // Only the part above the floor is split, with fhe = 1.659. At the peak NKHE = 999/1.659 ≈
    // 602.2, NAHE is 0.537 times that and NVHE is 0.122 times it.
    const double fhe = 1.0 + 0.537 + 0.122;
    for (int i = 1; i <= NMAX; ++i) {
        EXPECT_DOUBLE_EQ(CB.NKHE(i), (CB.NIRR(i) - 1.0) / fhe) << i;
        EXPECT_EQ(CB.NAHE(i), 0.537 * CB.NKHE(i));
        EXPECT_EQ(CB.NVHE(i), 0.122 * CB.NKHE(i));
    }
}

TEST_F(ProfilIrradiation, HeliumAloneFallsToOnePerCubicCentimetre) {
    // Without a floor the tail ends near 1e-12, the scaled value of one per cubic centimetre, and
    // NKEE stays zero because HE1 is zero.
    CB.HE2 = 1e15;
    run();
    EXPECT_FALSE(faults.any());
    EXPECT_DOUBLE_EQ(CB.NIRR(PEAK), 1e3);
    EXPECT_NEAR(CB.NIRR(24), 197.78666400352793, 1e-11 * 197.8);
    EXPECT_NEAR(CB.NIRR(NMAX), 1e-12, 1e-20);
    EXPECT_EQ(CB.NKEE, 0.0);
}

TEST_F(ProfilIrradiation, NoAsymmetryGivesASymmetricPeak) {
    CB.HE1 = 1e12;
    CB.HE2 = 1e15;
    // With HE6 at zero the values mirror bit for bit about node 29, for offsets up to 28.
    CB.HE6 = 0.0;
    run();
    for (int j = 1; j < PEAK; ++j) EXPECT_EQ(CB.NIRR(PEAK - j), CB.NIRR(PEAK + j)) << j;
    EXPECT_LT(CB.NIRR(PEAK + 1), CB.NIRR(PEAK));
}

TEST_F(ProfilIrradiation, ElectronFloorWithoutPeakIsReportedAndBuildsNoProfile) {
    CB.HE1 = 1e12;
    // NIRR is preset to 7 so that a written profile would show; after the fault it stays 7, while
    // NKEE is still set from HE1.
    for (int i = 1; i <= NMAX; ++i) CB.NIRR(i) = 7.0;
    const auto out = run();
    EXPECT_EQ(out.lines, (std::vector<std::string>{" ", " HE2.LT.HE1"}));
    EXPECT_TRUE(faults.any());
    EXPECT_EQ(CB.NIRR(PEAK), 7.0);
    EXPECT_DOUBLE_EQ(CB.NKEE, 1.0 / 1.537);
}

TEST_F(ProfilIrradiation, ElectronCentresAndPlatinum) {
    // HE1 = 2e12 scales to 2. With weights 1 + 0.5 + 0.5 = 2 this gives NKEE = 1 and NAEE = NVEE =
    // 0.5. PTKONZ 3e13 scales to 30.
    CB.HE1 = CB.HE2 = 2e12;
    CB.AXK_EE = 0.5;
    CB.VXK_EE = 0.5;
    CB.PTKONZ = 3e13;
    run();
    EXPECT_EQ(CB.NKEE, 1.0);
    EXPECT_EQ(CB.NAEE, 0.5);
    EXPECT_EQ(CB.NVEE, 0.5);
    EXPECT_EQ(CB.PTKON, 30.0);
}

// ---- Parameter checks: each fault writes an empty line and its text.
struct CheckCase {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> texts;
};

class ProfilIrradiationChecks : public ProfilIrradiation, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ProfilIrradiationChecks, ReportTheirConditionTexts) {
    GetParam().set();
    const auto out = run();
    std::vector<std::string> expected;
    for (const auto& t : GetParam().texts) {
        expected.push_back(" ");
        expected.push_back(t);
    }
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(faults.any(), !expected.empty());
    // ASSERT stops the loop at the first non-finite node, so a single NaN produces a single
    // failure.
    for (int i = 1; i <= NMAX; ++i) ASSERT_TRUE(std::isfinite(CB.NIRR(i))) << i;
}

// HE3 equal to X(NMAX+1) = 201*H passes while the next double above it is reported, so the
// thickness bound is inclusive.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ProfilIrradiationChecks,
    ::testing::Values(
        CheckCase{"HE1Negative", [] { CB.HE1 = -1.0; }, {" HE1.LT.0D0"}},
        CheckCase{"HE1High", [] { CB.HE1 = CB.HE2 = 2e23; }, {" HE1.GT.1D23", " HE2.GT.1D23"}},
        CheckCase{"HE2BelowHE1", [] { CB.HE1 = 1e15, CB.HE2 = 1e14; }, {" HE2.LT.HE1"}},
        CheckCase{"HE3Negative", [] { CB.HE3 = -1e-4; }, {" HE3.LT.0D0"}},
        CheckCase{"HE3AtTheThickness", [] { CB.HE3 = CB.X(NMAX + 1); }, {}},
        CheckCase{"HE3BeyondTheThickness",
                  [] { CB.HE3 = std::nextafter(CB.X(NMAX + 1), 1.0); },
                  {" HE3.GT.X(NMAX+1)"}},
        CheckCase{"HE4Negative", [] { CB.HE4 = -1e-5; }, {" HE4.LT.0D0"}},
        CheckCase{"HE4High", [] { CB.HE4 = 11.0; }, {" HE4.GT.1D1"}},
        CheckCase{"HE5Negative", [] { CB.HE5 = -0.1; }, {" HE5.LT.0D0"}},
        CheckCase{"HE5High", [] { CB.HE5 = 11.0; }, {" HE5.GT.1D1"}},
        CheckCase{"HE6Low", [] { CB.HE6 = -101.0; }, {" HE6.LT.-1D2"}},
        CheckCase{"HE6High", [] { CB.HE6 = 101.0; }, {" HE6.GT.1D2"}},
        CheckCase{"PlatinumNegative", [] { CB.PTKONZ = -1.0; }, {" PTKONZ.LT.0D0"}},
        CheckCase{"PlatinumHigh", [] { CB.PTKONZ = 2e23; }, {" PTKONZ.GT.1D23"}},
        CheckCase{"AllInOrder",
                  [] {
                      // Each parameter breaks exactly one check, and the expected list fixes their
                      // report order. HE3 = 1.0 lies far past the thickness 201*H ≈ 0.0123.
                      CB.HE1 = -1.0;
                      CB.HE2 = 2e23;
                      CB.HE3 = 1.0;
                      CB.HE4 = 11.0;
                      CB.HE5 = 11.0;
                      CB.HE6 = 101.0;
                      CB.PTKONZ = 2e23;
                  },
                  {" HE1.LT.0D0", " HE2.GT.1D23", " HE3.GT.X(NMAX+1)", " HE4.GT.1D1", " HE5.GT.1D1",
                   " HE6.GT.1D2", " PTKONZ.GT.1D23"}},
        // The shape divides by HE4 and HE5: zero is a fault once a peak is
        // built, and no profile of NaN is left behind.
        CheckCase{"HE4ZeroWithPeak", [] { CB.HE1 = 1e12, CB.HE2 = 1e15, CB.HE4 = 0.0; }, {" HE4.EQ.0D0"}},
        CheckCase{"HE5ZeroWithPeak", [] { CB.HE2 = 1e15, CB.HE5 = 0.0, CB.HE6 = 0.0; }, {" HE5.EQ.0D0"}},
        CheckCase{"HE4ZeroWithoutPeak", [] { CB.HE4 = 0.0, CB.HE5 = 0.0; }, {}},
        CheckCase{"HE4ZeroWithFlatProfile", [] { CB.HE1 = CB.HE2 = 1e12, CB.HE4 = 0.0; }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The two levels of the tabulated recombination centres.
struct LevelCase {
    const char* name;
    double nrz, aprzma, bprzma;
    bool rzaon, rzbon;
};

class ProfilCentreLevels : public ProfilIrradiation, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ProfilCentreLevels, AreInUseWhereThereAreCentresThatCaptureHoles) {
    const LevelCase& c = GetParam();
    // Only node 50 holds centres; every other node is zero.
    for (int i = 1; i <= NMAX; ++i) CB.NRZ(i) = i == 50 ? c.nrz : 0.0;
    CB.APRZMA = c.aprzma;
    CB.BPRZMA = c.bprzma;
    run();
    EXPECT_EQ(bool(CB.RZAON), c.rzaon);
    EXPECT_EQ(bool(CB.RZBON), c.rzbon);
}

// A level is on only when some node holds centres above a threshold and that level's coefficient
// is non-zero. Zero, negative and 1e-301 centres all count as none.
INSTANTIATE_TEST_SUITE_P(
    Switches, ProfilCentreLevels,
    ::testing::Values(LevelCase{"Defaults", 47.0, 1.737e-7, 6.755e-8, true, true},
                      LevelCase{"NoCentres", 0.0, 1.737e-7, 6.755e-8, false, false},
                      LevelCase{"NegativeCentres", -5.0, 1.737e-7, 6.755e-8, false, false},
                      LevelCase{"TinyCentres", 1e-301, 1.737e-7, 6.755e-8, false, false},
                      LevelCase{"NoAcceptorLevel", 47.0, 0.0, 6.755e-8, false, true},
                      LevelCase{"NoDonorLevel", 47.0, 1.737e-7, 0.0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace profil_irradiation_test
