#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/erfc.h"
#include "simulator/physics/profil_steps.h"
#include "tests/simulator/physics/profil_fixture.h"

namespace profil_analytic_test {

namespace {

using profiltest::capture;
using sim::CB;
using sim::profile::AnalyticProfile;
using sim::profile::Anchor;

// A mesh of binary steps, so that distances from either end are exact
// multiples of the depth.
constexpr double H = 1.0 / 4096.0;
constexpr int NMAX = 41;
constexpr double D = 8 * H;
constexpr double SENTINEL = 0.5;
constexpr double UNTOUCHED = std::numeric_limits<double>::quiet_NaN();
constexpr double NOT_CHECKED = -1.0;

class ProfilAnalyticProfiles : public profiltest::ProfilFixture {
protected:
    void SetUp() override {
        ProfilFixture::SetUp();
        mesh(NMAX, H);
        for (int i = 1; i <= NMAX; ++i) CB.NA(i) = CB.ND(i) = SENTINEL;
    }
    // Node at distance k*D from the anchor.
    static int node(Anchor a, int k) { return a == Anchor::Left ? 1 + 8 * k : NMAX - 8 * k; }
};

// ---- ProfilShapes: value at the anchor, at D and at 2D, and whether the far end
// still gets something.
struct ShapeCase {
    int type;
    // added value; UNTOUCHED: the node is left alone
    double at0, atD, at2D;
    double rel;             // relative tolerance
    bool far_end_positive;
};

class ProfilShapes : public ProfilAnalyticProfiles, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ProfilShapes, ReachTheMinimumAtTheDepthFromEitherEnd) {
    const ShapeCase& s = GetParam();
    for (Anchor a : {Anchor::Left, Anchor::Right}) {
        for (int i = 1; i <= NMAX; ++i) CB.NA(i) = SENTINEL;
        const AnalyticProfile p{s.type, D, 1e7, 1e5, a, false, CB.NA, " P2+", true};
        sim::profile::apply_analytic_profile(p, rsqpi());
        const double values[] = {s.at0, s.atD, s.at2D};
        for (int k = 0; k < 3; ++k) {
            const double got = CB.NA(node(a, k));
            if (values[k] == NOT_CHECKED) continue;
            if (std::isnan(values[k]))
                EXPECT_EQ(got, SENTINEL) << "type " << s.type << " k " << k;
            else
                EXPECT_NEAR(got - SENTINEL, values[k], s.rel * values[k] + 1e-300)
                    << "type " << s.type << " k " << k << " anchor " << int(a);
        }
        // The far end on a clean array: the tails there are far below 0.5.
        for (int i = 1; i <= NMAX; ++i) CB.NA(i) = 0.0;
        sim::profile::apply_analytic_profile(p, rsqpi());
        const double far = CB.NA(a == Anchor::Left ? NMAX : 1);
        if (s.far_end_positive)
            EXPECT_GT(far, 0.0) << "type " << s.type;
        else
            EXPECT_EQ(far, 0.0) << "type " << s.type;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, ProfilShapes,
    ::testing::Values(ShapeCase{1, 1e7, 1e5, 1e3, 1e-13, true},         // MIN**2/MAX at 2D
                      ShapeCase{2, 1e7, 1e5, 1e7 * 1e-8, 1e-13, true},  // MAX*(MIN/MAX)**4
                      ShapeCase{3, 1e7, 1e5, NOT_CHECKED, 1e-8, true},  // 2D: see below
                      ShapeCase{4, 1e7, 1e5, 0.0, 0.0, false},          // cut at zero
                      ShapeCase{5, 1e7, 1e7, UNTOUCHED, 0.0, false}));    // box, edge inside

// The erfc shape beyond the depth keeps its width: MAX*erfc(2D/W).
TEST_F(ProfilAnalyticProfiles, ErfcShapeUsesTheSearchedWidthEverywhere) {
    AnalyticProfile p{3, D, 1e7, 1e5, Anchor::Left, true, CB.NA, " P1+", true};
    const double w = sim::profile::erfc_width(p, rsqpi());
    sim::profile::apply_analytic_profile(p, rsqpi());
    EXPECT_EQ(CB.NA(1), 1e7);
    EXPECT_NEAR(CB.NA(node(Anchor::Left, 2)), 1e7 * std::erfc(2 * D / w), 1e-13 * CB.NA(17));
    EXPECT_NEAR(CB.NA(node(Anchor::Left, 1)), 1e5, 1e-8 * 1e5);
}

TEST_F(ProfilAnalyticProfiles, LinearShapeEndsAtDepthTimesMaxOverMaxMinusMin) {
    // zero from D*MAX/(MAX - MIN) = 2D on
    AnalyticProfile p{4, D, 2.0, 1.0, Anchor::Left, true, CB.NA, " P1+", true};
    sim::profile::apply_analytic_profile(p, rsqpi());
    EXPECT_EQ(CB.NA(node(Anchor::Left, 1)), 1.0);
    EXPECT_EQ(CB.NA(node(Anchor::Left, 2)), 0.0);
    EXPECT_EQ(CB.NA(node(Anchor::Left, 2) - 1), 2.0 - 15.0 / 8.0);
    for (int i = node(Anchor::Left, 2); i <= NMAX; ++i) EXPECT_EQ(CB.NA(i), 0.0) << i;
}

TEST_F(ProfilAnalyticProfiles, BoxDeeperThanTheDeviceCoversEveryNode) {
    AnalyticProfile p{5, 1.0, 3.0, 0.0, Anchor::Right, false, CB.ND, " N2+", false};
    sim::profile::apply_analytic_profile(p, rsqpi());
    for (int i = 1; i <= NMAX; ++i) EXPECT_EQ(CB.ND(i), SENTINEL + 3.0) << i;
}

// ---- The guard: which limits apply a profile at all.
struct GuardCase {
    int type;
    double max, min;
    bool changes;
};

class ProfilGuard : public ProfilAnalyticProfiles, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ProfilGuard, AppliesOnlyUsableLimits) {
    const GuardCase& g = GetParam();
    AnalyticProfile p{g.type, D, g.max, g.min, Anchor::Left, false, CB.NA, " P2+", true};
    sim::profile::apply_analytic_profile(p, rsqpi());
    bool changed = false;
    for (int i = 1; i <= NMAX; ++i) changed = changed || CB.NA(i) != SENTINEL;
    EXPECT_EQ(changed, g.changes) << "type " << g.type << " max " << g.max << " min " << g.min;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ProfilGuard,
    ::testing::Values(GuardCase{1, 1e4, 1e4, false}, GuardCase{3, 1e4, 1e4, false},
                      GuardCase{5, 1e4, 1e4, false},   // a box needs MIN < MAX as well
                      GuardCase{5, 1e4, 2e4, false}, GuardCase{5, 1e4, 0.0, true},
                      GuardCase{1, 1e4, 0.0, false}, GuardCase{2, 1e4, 0.0, false},
                      GuardCase{3, 1e4, 0.0, false}, GuardCase{4, 1e4, 0.0, false},
                      GuardCase{1, 0.0, 0.0, false}, GuardCase{5, 0.0, -1.0, false},
                      GuardCase{1, -1e4, -1e3, false},  // NAMAX2 -1e16, NAMIN2 -1e15
                      GuardCase{2, 1e4, 1.0, true}, GuardCase{6, 1e4, 1.0, false},
                      GuardCase{0, 1e4, 1.0, false}));

// ---- The eight members: their bounds in PRFLIM, their anchors, and which
// one sets its array.
TEST_F(ProfilAnalyticProfiles, MembersTakeTheirBoundsAnchorsAndModes) {
    int* types[] = {&CB.PROFP1, &CB.PROFP2, &CB.PROFP3, &CB.PROFP4,
                    &CB.PROFN1, &CB.PROFN2, &CB.PROFN3, &CB.PROFN4};
    double* depths[] = {&CB.DP1, &CB.DP2, &CB.DP3, &CB.DP4, &CB.DN1, &CB.DN2, &CB.DN3, &CB.DN4};
    for (int k = 0; k < 8; ++k) {
        *types[k] = 4;
        *depths[k] = D;
        CB.PRFLIM(k + 1 + (k / 4) * 4) = 1000.0;  // maxima: 1..4 and 9..12
        CB.PRFLIM(k + 5 + (k / 4) * 4) = double(1 << k);  // minima: 5..8 and 13..16
    }
    sim::profile::analytic_profiles(rsqpi());
    const int left = node(Anchor::Left, 1);
    const int right = node(Anchor::Right, 1);
    // At the depth from its end each linear member gives its minimum; the
    // members of the other end are cut to zero there.
    EXPECT_EQ(CB.NA(left), 1.0 + 2.0);     // P1 sets, P2 adds
    EXPECT_EQ(CB.NA(right), 4.0 + 8.0);    // P3, P4
    EXPECT_EQ(CB.ND(right), 16.0 + 32.0);  // N1 sets, N2 adds
    EXPECT_EQ(CB.ND(left), 64.0 + 128.0);  // N3, N4 on top of N1's zero
    EXPECT_EQ(CB.NA(1), 2000.0);
    EXPECT_EQ(CB.ND(NMAX), 2000.0);
}

TEST_F(ProfilAnalyticProfiles, FirstMemberAsABoxSetsOnlyInsideTheBox) {
    CB.PROFN1 = 5;
    CB.DN1 = D;
    CB.PRFLIM(9) = 16.0;
    CB.PRFLIM(13) = 0.0;
    CB.PROFN2 = 5;
    CB.DN2 = 2 * D;
    CB.PRFLIM(10) = 1.0;
    CB.PRFLIM(14) = 0.0;
    CB.PRFLIM(1) = 0.0;  // no P1
    sim::profile::analytic_profiles(rsqpi());
    EXPECT_EQ(CB.ND(NMAX), 17.0);
    EXPECT_EQ(CB.ND(node(Anchor::Right, 1)), 17.0);      // the edge node is inside
    EXPECT_EQ(CB.ND(node(Anchor::Right, 1) - 1), SENTINEL + 1.0);
    EXPECT_EQ(CB.ND(1), SENTINEL);
    EXPECT_EQ(CB.NA(1), SENTINEL);
}

// ---- The width search of the erfc shape.
TEST_F(ProfilAnalyticProfiles, WidthSearchConvergesForTheDefaultP1) {
    AnalyticProfile p{CB.PROFP1, CB.DP1, CB.PRFLIM(1), CB.PRFLIM(5), Anchor::Left, true, CB.NA, " P1+",
                      true};
    ASSERT_EQ(p.type, 3);
    ASSERT_DOUBLE_EQ(p.min, 77.0);
    const double w = sim::profile::erfc_width(p, rsqpi());
    EXPECT_NEAR(w, 1.7011e-3, 0.0001e-3);
    EXPECT_NEAR(p.max * sim::ERFC(p.depth / w, rsqpi()), p.min, p.min * 1e-8);
    EXPECT_GE(CB.ITNUM, 2);
    EXPECT_LE(CB.ITNUM, 25);
}

struct WidthCase {
    double ratio;    // MIN/MAX
    double w_over_d;
};

class ProfilWidthSearch : public ProfilAnalyticProfiles, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ProfilWidthSearch, FindsTheWidthThatReachesTheMinimum) {
    const WidthCase& c = GetParam();
    AnalyticProfile p{3, 1e-3, 1e7, 1e7 * c.ratio, Anchor::Right, false, CB.ND, " N2+", false};
    const double w = sim::profile::erfc_width(p, rsqpi());
    EXPECT_NEAR(w / 1e-3, c.w_over_d, 1e-4 * c.w_over_d);
    EXPECT_NEAR(p.max * std::erfc(1e-3 / w), p.min, 1e-8 * p.min);
}

// Nearly flat when MIN is just below MAX; a small fraction of the depth when
// MIN lies many decades below.
INSTANTIATE_TEST_SUITE_P(Ratios, ProfilWidthSearch,
                         ::testing::Values(WidthCase{0.99, 112.835}, WidthCase{0.5, 2.09672},
                                           WidthCase{1e-3, 0.429783}, WidthCase{1e-8, 0.246777}));

// A search that has not settled after 25 passes ends the run with the
// profile's label; the profiles after it are not built.
TEST_F(ProfilAnalyticProfiles, UnsettledSearchEndsTheRunAfter25Passes) {
    CB.PROFP2 = 3;
    CB.DP2 = 1e-3;
    CB.PRFLIM(2) = 1e7;
    CB.PRFLIM(6) = 1e-13;  // twenty decades: the search creeps
    const auto out = capture([] { sim::profile::analytic_profiles(rsqpi()); });
    EXPECT_EQ(out.status, 7);
    EXPECT_EQ(CB.ITNUM, 26);
    const int k = out.find(" P2+" + std::string(sim::MSG(172)));
    ASSERT_GE(k, 1) << out.text;
    EXPECT_EQ(out.lines[k - 1], " ");
    EXPECT_EQ(CB.NA(1), CB.PRFLIM(1));  // P1 built, P2 not added
    for (int i = 1; i <= NMAX; ++i) EXPECT_EQ(CB.ND(i), SENTINEL) << i;  // N1 not built
}

// Donor profiles and P4 put the label behind the message.
TEST_F(ProfilAnalyticProfiles, DonorSearchFailureNamesTheDonorProfileAfterTheMessage) {
    CB.PRFLIM(9) = 1e7;
    CB.PRFLIM(13) = 1e-13;
    const auto out = capture([] { sim::profile::analytic_profiles(rsqpi()); });
    EXPECT_EQ(out.status, 7);
    EXPECT_GE(out.find(std::string(sim::MSG(172)) + " N1+"), 1) << out.text;
}

// Once both values of the secant are equal the next width would be no
// number: the run ends at once instead of building a profile of NaN.
TEST_F(ProfilAnalyticProfiles, SearchWithEqualValuesEndsTheRunAtOnce) {
    CB.PROFP4 = 3;
    CB.DP4 = 1e-3;
    CB.PRFLIM(4) = -1e3;
    CB.PRFLIM(8) = -1e4;
    const auto out = capture([] { sim::profile::analytic_profiles(rsqpi()); });
    EXPECT_EQ(out.status, 7);
    EXPECT_LT(CB.ITNUM, 25);
    EXPECT_GE(out.find(std::string(sim::MSG(172)) + " P4+"), 1) << out.text;
    for (int i = 1; i <= NMAX; ++i) EXPECT_TRUE(std::isfinite(CB.NA(i))) << i;
}

TEST_F(ProfilAnalyticProfiles, SearchFailureOnTheProtocolAnnouncesTwoLines) {
    CB.IUERR = CB.IUPROT;
    CB.LINES = 16;
    CB.PRFLIM(9) = 1e7;
    CB.PRFLIM(13) = 1e-13;
    const auto out = capture([] { sim::profile::analytic_profiles(rsqpi()); });
    EXPECT_EQ(out.status, 7);
    EXPECT_EQ(CB.LINES, 18);
}

}  // namespace

}  // namespace profil_analytic_test
