#include "simulator/physics/mobil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "tests/simulator/physics/models_fixture.h"

namespace models_mobility_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;

class Mobility : public ModelsTest {
protected:
    // Node K of a device with the given state.
    void node(int k, double T, double n, double p, double na, double nd) {
        CB.TNODE(k) = T;
        CB.N(k) = n;
        CB.P(k) = p;
        CB.NA(k) = na;
        CB.ND(k) = nd;
        CB.NTOT(k) = na + nd + CB.NRZ(k) + CB.NIRR(k) + CB.PTKON;
    }
};

// Reference values of the default parameters (model 1 is the default).
TEST_F(Mobility, Model1ValuesOfTheDefaultParameters) {
    ASSERT_EQ(CB.MUTYP, 1);
    struct Case {
        double T, n, p, na, nd, nrz, nirr;
        double mun, mup;
    } cases[] = {
        {300.0, 1e4, 1e4, 1e3, 1e2, 0.0, 0.0, 670.9179115272497, 230.72703849083246},
        {420.0, 1e7, 2e5, 5e6, 3e3, 47.0, 1.0, 62.98640674632887, 39.965507863916116},
    };
    CB.PTKON = 0.5;
    for (const auto& c : cases) {
        CB.NRZ(4) = c.nrz;
        CB.NIRR(4) = c.nirr;
        node(4, c.T, c.n, c.p, c.na, c.nd);
        if (c.nirr == 0.0) CB.PTKON = 0.0;
        sim::MOBIL1(4);
        EXPECT_NEAR(CB.MUN(4) / c.mun, 1.0, 1e-13) << c.T;
        EXPECT_NEAR(CB.MUP(4) / c.mup, 1.0, 1e-13) << c.T;
        CB.PTKON = 0.5;
    }
}

// The derivatives are those of the carrier-carrier term, checked against
// central differences for both models.
TEST_F(Mobility, DerivativesMatchDifferenceQuotients) {
    for (int model : {1, 0}) {
        CB.MUTYP = model;
        // model 1: densities at which the carrier-carrier term is comparable
        // to the impurity term
        const double scale = model == 1 ? 1.0e10 : 1.0;
        node(3, 380.0, 4.0e5 * scale, 9.0e4 * scale, 2.0e3, 7.0e1);
        const int k = 3;
        sim::MOBIL1(k);
        const double dnn = CB.DMNDN(k), dnp = CB.DMNDP(k), dpn = CB.DMPDN(k), dpp = CB.DMPDP(k);
        auto diff = [&](double& x, double& mu) {
            const double x0 = x, h = 1e-5 * x0;
            x = x0 + h;
            sim::MOBIL1(k);
            const double up = mu;
            x = x0 - h;
            sim::MOBIL1(k);
            const double down = mu;
            x = x0;
            return (up - down) / (2.0 * h);
        };
        EXPECT_NEAR(dnn / diff(CB.N(k), CB.MUN(k)), 1.0, 1e-6) << model;
        EXPECT_NEAR(dnp / diff(CB.P(k), CB.MUN(k)), 1.0, 1e-6) << model;
        EXPECT_NEAR(dpn / diff(CB.N(k), CB.MUP(k)), 1.0, 1e-6) << model;
        EXPECT_NEAR(dpp / diff(CB.P(k), CB.MUP(k)), 1.0, 1e-6) << model;
        if (model == 0) {
            EXPECT_EQ(dnn, dnp);
            EXPECT_EQ(dpn, dpp);
        }
    }
}

TEST_F(Mobility, Model0AtTheReferenceConcentration) {
    CB.MUTYP = 0;
    CB.HMUN9 = 0.0;
    CB.HMUP9 = 0.0;
    node(2, 300.0, 5e3, 7e3, 0.0, 0.0);
    CB.NTOT(2) = CB.HMUN8;
    sim::MOBIL1(2);
    EXPECT_NEAR(CB.MUN(2), 44.0 + 625.905 / 2.0, 1e-11);  // HMUN1 + HMUN2 / 2, halved values
    node(3, 300.0, 5e3, 7e3, 0.0, 0.0);
    CB.NTOT(3) = CB.HMUP8;
    sim::MOBIL1(3);
    EXPECT_NEAR(CB.MUP(3), 27.15 + 203.485 / 2.0, 1e-11);
    // without the carriers' share nothing depends on N or P
    EXPECT_EQ(CB.DMNDN(2), 0.0);
    EXPECT_EQ(CB.DMNDP(2), 0.0);
    EXPECT_EQ(CB.DMPDN(3), 0.0);
    EXPECT_EQ(CB.DMPDP(3), 0.0);
}

TEST_F(Mobility, Model0ValueAndAnyOtherSelector) {
    node(5, 350.0, 1e4, 2e4, 1e5, 2e5);
    CB.MUTYP = 0;
    sim::MOBIL1(5);
    const double mun = CB.MUN(5);
    EXPECT_NEAR(mun / 304.8171550953343, 1.0, 1e-13);
    CB.MUTYP = 2;  // not accepted by the deck, but selects model 0
    CB.MUN(5) = 0.0;
    sim::MOBIL1(5);
    EXPECT_EQ(CB.MUN(5), mun);
}

TEST_F(Mobility, Model1Limits) {
    // negligible scattering: F(0) = 0.0477/0.0956 of the lattice mobility
    node(1, 300.0, 1e-30, 1e-30, 1e-20, 1e-20);
    sim::MOBIL1(1);
    EXPECT_NEAR(CB.MUN(1), 0.0477 / 0.0956 * 1437.0, 1e-6);
    EXPECT_NEAR(CB.MUP(1), 0.0477 / 0.0956 * 469.0, 1e-6);
    // very strong carrier-carrier scattering: nothing left
    node(2, 300.0, 1e27, 1e27, 1e3, 1e3);
    sim::MOBIL1(2);
    EXPECT_LT(CB.MUN(2), 1e-4 * 1437.0);
    EXPECT_LT(CB.MUP(2), 1e-4 * 469.0);
}

TEST_F(Mobility, WritesOnlyItsOwnNode) {
    for (auto m : {&sim::CBRecord::MUN, &sim::CBRecord::MUP}) (CB.*m)(4) = (CB.*m)(6) = -1.0;
    for (auto m : {&sim::CBRecord::DMNDN, &sim::CBRecord::DMNDP, &sim::CBRecord::DMPDN, &sim::CBRecord::DMPDP})
        (CB.*m)(4) = (CB.*m)(6) = -1.0;
    node(5, 300.0, 1e4, 1e4, 1e3, 1e2);
    for (int model : {0, 1}) {
        CB.MUTYP = model;
        sim::MOBIL1(5);
        for (int k : {4, 6}) {
            EXPECT_EQ(CB.MUN(k), -1.0);
            EXPECT_EQ(CB.MUP(k), -1.0);
            EXPECT_EQ(CB.DMNDN(k), -1.0);
            EXPECT_EQ(CB.DMPDP(k), -1.0);
        }
    }
}

// A node without any impurity has no impurity scattering in model 1: the run
// ends as a profile fault instead of going on with NaN.
TEST_F(Mobility, ZeroImpuritySumEndsTheRun) {
    node(3, 300.0, 1e4, 1e4, 0.0, 0.0);
    auto stop = run_to_end([] { sim::MOBIL1(3); });
    EXPECT_EQ(stop.status, 7);
    EXPECT_NE(stop.screen.find("\n Electron impurity sum of mobility model MUTYP=1 is zero, L=   3\n"),
              std::string::npos)
        << stop.screen;
    // only the holes' sum empty: acceptors that the electrons do not see
    CB.HSL4 = 0.0;
    node(3, 300.0, 1e4, 1e4, 0.0, 5.0);
    stop = run_to_end([] { sim::MOBIL1(3); });
    EXPECT_EQ(stop.status, 7);
    EXPECT_NE(stop.screen.find(" Hole impurity sum of mobility model MUTYP=1 is zero, L=   3"), std::string::npos);
}

// MOBIL1_ALL keeps what depends on the temperature (and, with model 0, on
// unchanged scattering densities) from one call to the next: every call must
// still give, bit for bit, what MOBIL1 gives node by node, also after a
// node's temperature, its densities or a parameter changed.
TEST_F(Mobility, AllNodesMatchNodeByNodeAfterEveryChange) {
    const int n = 5;
    CB.NMAX = n;
    auto setup = [&] {
        for (int k = 1; k <= n; ++k) node(k, 300.0 + 10.0 * k, 1e4 * k, 2e4 / k, 1e5 * k, 2e5);
    };
    auto expect_node_by_node = [&](const char* what) {
        double all[6][n + 1];
        sim::MOBIL1_ALL(n);
        for (int k = 1; k <= n; ++k) {
            all[0][k] = CB.MUN(k), all[1][k] = CB.MUP(k), all[2][k] = CB.DMNDN(k);
            all[3][k] = CB.DMNDP(k), all[4][k] = CB.DMPDN(k), all[5][k] = CB.DMPDP(k);
        }
        for (int k = 1; k <= n; ++k) {
            sim::MOBIL1(k);
            EXPECT_EQ(all[0][k], CB.MUN(k)) << what << " node " << k;
            EXPECT_EQ(all[1][k], CB.MUP(k)) << what << " node " << k;
            EXPECT_EQ(all[2][k], CB.DMNDN(k)) << what << " node " << k;
            EXPECT_EQ(all[3][k], CB.DMNDP(k)) << what << " node " << k;
            EXPECT_EQ(all[4][k], CB.DMPDN(k)) << what << " node " << k;
            EXPECT_EQ(all[5][k], CB.DMPDP(k)) << what << " node " << k;
        }
    };
    for (int model : {0, 1}) {
        for (double share : {0.0, 0.5}) {
            CB.MUTYP = model;
            CB.HMUN9 = CB.HMUP9 = share;
            setup();
            expect_node_by_node("first call");
            expect_node_by_node("unchanged");
            CB.TNODE(3) = 420.0;
            expect_node_by_node("temperature of node 3");
            CB.N(2) *= 3.0;
            expect_node_by_node("density of node 2");
            CB.NTOT(4) *= 2.0;
            expect_node_by_node("doping of node 4");
            CB.HMUN3 += 0.25;
            expect_node_by_node("electron parameter");
            CB.HMUP8 *= 1.5;
            expect_node_by_node("hole parameter");
            CB.LNTREF += 0.01;
            expect_node_by_node("reference temperature");
        }
    }
}

// ---- High-field mobility

class HighField : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        CB.NMAX = 4;
        for (int i = 1; i <= 5; ++i) {
            CB.TEMPZ(i) = 300.0;
            CB.MUN(i) = 1300.0;
            CB.MUP(i) = 450.0;
            CB.EFELD(i) = 3.0e4;
            CB.JN(i) = 2.0;
            CB.JP(i) = 0.5;
        }
    }
};

TEST_F(HighField, UnitExponentHalvesAtTheSaturationField) {
    CB.HEN1 = 1.0;
    CB.HEN2 = 0.0;
    CB.HEN3 = 1.3e7;
    CB.HEN4 = 0.0;
    CB.EFELD(2) = 1.0e4;  // mu0 * E = v
    sim::HIFLD1(2);
    EXPECT_NEAR(CB.MUN(2), 650.0, 1e-10);
    CB.MUN(3) = 1300.0;
    CB.EFELD(3) = -2.5e4;
    CB.JN(3) = -1.0;
    sim::HIFLD1(3);
    EXPECT_NEAR(CB.MUN(3), 1300.0 / (1.0 + 1300.0 * 2.5e4 / 1.3e7), 1e-10);
}

// Beyond 1e30 V/cm the mobility is v/|E|: this shows the saturation velocity
// of the default parameters.
TEST_F(HighField, SaturationVelocitiesOfTheDefaults) {
    for (int i = 2; i <= 4; ++i) CB.EFELD(i) = 2.0e30;
    sim::HIFLD0();
    EXPECT_NEAR(CB.MUN(2) * 2.0e30 / 1.0033527832608760e7, 1.0, 1e-13);
    EXPECT_NEAR(CB.MUP(2) * 2.0e30 / 8.365327968530389e6, 1.0, 1e-13);
    EXPECT_DOUBLE_EQ(sim::HFDN(2), -2.0 / 2.0e30);
    const double r = 1300.0 * 2.0e30 / 1.0033527832608760e7;
    EXPECT_NEAR(sim::HFMN(2) / (2.0 / (r * r)), 1.0, 1e-12);
}

// HFDN is JN times the relative change of the mobility with the signed field,
// HFMN JN times its derivative by the low-field mobility.
TEST_F(HighField, SensitivityTermsMatchDifferenceQuotients) {
    CB.TEMPZ(2) = 410.0;
    CB.TEMPZ(3) = 410.0;
    for (double field : {8.0e4, -8.0e4}) {
        const double sgn = field > 0 ? 1.0 : -1.0;
        CB.JN(2) = 3.0 * sgn;
        CB.JP(2) = 0.7 * sgn;
        auto run = [&](double e, double mun, double mup) {
            CB.EFELD(2) = e;
            CB.MUN(2) = mun;
            CB.MUP(2) = mup;
            sim::HIFLD0();
        };
        run(field, 1300.0, 450.0);
        const double mun = CB.MUN(2), mup = CB.MUP(2);
        const double hfdn = sim::HFDN(2), hfdp = sim::HFDP(2), hfmn = sim::HFMN(2), hfmp = sim::HFMP(2);
        const double h = 1e-4 * std::fabs(field);
        run(field + h, 1300.0, 450.0);
        const double mun_up = CB.MUN(2), mup_up = CB.MUP(2);
        run(field - h, 1300.0, 450.0);
        const double dmun_de = (mun_up - CB.MUN(2)) / (2 * h), dmup_de = (mup_up - CB.MUP(2)) / (2 * h);
        EXPECT_NEAR(hfdn / (CB.JN(2) * dmun_de / mun), 1.0, 1e-6) << field;
        EXPECT_NEAR(hfdp / (CB.JP(2) * dmup_de / mup), 1.0, 1e-6) << field;
        run(field, 1300.0 * (1 + 1e-5), 450.0 * (1 + 1e-5));
        const double mun_mu = CB.MUN(2), mup_mu = CB.MUP(2);
        run(field, 1300.0 * (1 - 1e-5), 450.0 * (1 - 1e-5));
        EXPECT_NEAR(hfmn / (CB.JN(2) * (mun_mu - CB.MUN(2)) / (2e-5 * 1300.0)), 1.0, 1e-6) << field;
        EXPECT_NEAR(hfmp / (CB.JP(2) * (mup_mu - CB.MUP(2)) / (2e-5 * 450.0)), 1.0, 1e-6) << field;
        // the same interval through HIFLD1
        run(field, 1300.0, 450.0);
        CB.MUN(2) = 1300.0;
        CB.MUP(2) = 450.0;
        sim::HIFLD1(2);
        EXPECT_EQ(CB.MUN(2), mun);
        EXPECT_EQ(sim::HFDN(2), hfdn);
    }
}

// With a fixed exponent of 1 or 2 the intervals are saturated all at once;
// that must give what the closed formula gives interval by interval, in every
// sign case, and what HIFLD1 gives (bit for bit).
TEST_F(HighField, FixedExponentsMatchTheFormulaInEverySignCase) {
    struct Case {
        double e, jn, jp;
    };
    const Case cases[] = {{3.0e4, 2.0, 0.5},  {-3.0e4, -2.0, -0.5}, {3.0e4, -2.0, 0.5}, {-3.0e4, 2.0, -0.5},
                          {3.0e4, 0.0, -0.0}, {1e-301, 2.0, 0.5},   {-8.0e5, -1.0, 3.0}};
    const int n = static_cast<int>(std::size(cases)) + 1;
    for (double bn : {1.0, 2.0}) {
        for (double bp : {1.0, 2.0}) {
            CB.NMAX = n;
            CB.HEN1 = bn;
            CB.HEN2 = 0.0;
            CB.HEP1 = bp;
            CB.HEP2 = 0.0;
            auto load = [&] {
                for (int i = 2; i <= n; ++i) {
                    const Case& k = cases[i - 2];
                    CB.TEMPZ(i) = 280.0 + 20.0 * i;
                    CB.EFELD(i) = k.e;
                    CB.JN(i) = k.jn;
                    CB.JP(i) = k.jp;
                    CB.MUN(i) = 1300.0 - 10.0 * i;
                    CB.MUP(i) = 450.0 + 5.0 * i;
                }
            };
            load();
            sim::HIFLD0();
            EXPECT_EQ(CB.I, n + 1);
            for (int i = 2; i <= n; ++i) {
                const Case& k = cases[i - 2];
                const double E = std::fabs(k.e);
                auto expect = [&](double beta, double p3, double p4, double mu0, double j, double mu, double hfd,
                                  double hfm, const char* who) {
                    const bool on = E > CB.TINY && ((j >= 0) == (k.e >= 0));
                    if (!on) {
                        EXPECT_EQ(mu, mu0) << who << " interval " << i;
                        EXPECT_EQ(hfd, 0.0) << who << " interval " << i;
                        EXPECT_EQ(hfm, j) << who << " interval " << i;
                        return;
                    }
                    const double v = p3 * std::pow(CB.TEMPZ(i), p4);
                    const double q = std::pow(mu0 * E / v, beta);
                    const double w = std::pow(1.0 + q, 1.0 / beta);
                    EXPECT_NEAR(mu / (mu0 / w), 1.0, 1e-14) << who << " interval " << i;
                    EXPECT_NEAR(hfd, -q * j / ((1.0 + q) * k.e), 1e-14 * std::fabs(j / k.e)) << who << " " << i;
                    EXPECT_NEAR(hfm, j / (1.0 + q) / w, 1e-14 * std::fabs(j)) << who << " interval " << i;
                };
                expect(bn, CB.HEN3, CB.HEN4, 1300.0 - 10.0 * i, k.jn, CB.MUN(i), sim::HFDN(i), sim::HFMN(i),
                       "electrons");
                expect(bp, CB.HEP3, CB.HEP4, 450.0 + 5.0 * i, k.jp, CB.MUP(i), sim::HFDP(i), sim::HFMP(i),
                       "holes");
            }
            // HIFLD1 of each interval alone gives the same mobilities and
            // field terms
            double mun[16], hfdn[16], mup[16], hfdp[16];
            for (int i = 2; i <= n; ++i) {
                mun[i] = CB.MUN(i);
                hfdn[i] = sim::HFDN(i);
                mup[i] = CB.MUP(i);
                hfdp[i] = sim::HFDP(i);
            }
            load();
            for (int i = 2; i <= n; ++i) {
                sim::HIFLD1(i);
                EXPECT_EQ(CB.MUN(i), mun[i]) << i;
                EXPECT_EQ(sim::HFDN(i), hfdn[i]) << i;
                EXPECT_EQ(CB.MUP(i), mup[i]) << i;
                EXPECT_EQ(sim::HFDP(i), hfdp[i]) << i;
            }
        }
    }
}

TEST_F(HighField, OnlyCarriersFlowingWithTheFieldSaturate) {
    CB.JN(2) = -2.0;  // against the field
    CB.JP(2) = 0.0;   // zero counts as positive
    sim::HIFLD1(2);
    EXPECT_EQ(CB.MUN(2), 1300.0);
    EXPECT_EQ(sim::HFDN(2), 0.0);
    EXPECT_LT(CB.MUP(2), 450.0);
    EXPECT_EQ(sim::HFDP(2), 0.0);
    CB.MUN(3) = 1300.0;
    CB.JN(3) = -2.0;
    sim::HIFLD0();
    EXPECT_EQ(CB.MUN(3), 1300.0);
    EXPECT_EQ(sim::HFMN(3), -2.0);
}

TEST_F(HighField, NeutralValuesWithoutFieldOrModel) {
    sim::HFDN(1) = sim::HFDN(5) = 9.0;
    sim::HFMN(1) = sim::HFMN(5) = 9.0;
    CB.EFELD(3) = 1e-301;
    sim::HIFLD0();
    EXPECT_EQ(CB.MUN(3), 1300.0);
    EXPECT_EQ(sim::HFDN(3), 0.0);
    EXPECT_EQ(sim::HFMN(3), CB.JN(3));
    EXPECT_LT(CB.MUN(2), 1300.0);
    EXPECT_EQ(CB.MUN(1), 1300.0);  // the contact intervals stay as they are
    EXPECT_EQ(CB.MUN(5), 1300.0);
    EXPECT_EQ(sim::HFDN(1), 9.0);
    EXPECT_EQ(sim::HFMN(5), 9.0);
    EXPECT_EQ(CB.I, 5);

    CB.LOGMUE = false;
    for (int i = 2; i <= 4; ++i) CB.MUN(i) = 1300.0, sim::HFDP(i) = 9.0, sim::HFMP(i) = 9.0;
    sim::HIFLD0();
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(CB.MUN(i), 1300.0);
        EXPECT_EQ(sim::HFDP(i), 0.0);
        EXPECT_EQ(sim::HFMP(i), CB.JP(i));
    }
    sim::HFDN(2) = 9.0;
    sim::HIFLD1(2);
    EXPECT_EQ(sim::HFDN(2), 0.0);
    EXPECT_EQ(CB.MUN(2), 1300.0);
}

// The deck accepts HEN3 = 0; the electrons then have no saturation velocity.
TEST_F(HighField, ZeroElectronSaturationVelocityEndsTheRun) {
    CB.HEN3 = 0.0;
    CB.JN(2) = -1.0;  // not saturated: no fault
    sim::HIFLD1(2);
    EXPECT_EQ(CB.MUN(2), 1300.0);
    auto stop = run_to_end([] { sim::HIFLD0(); });
    EXPECT_EQ(stop.status, 7);
    EXPECT_NE(stop.screen.find("\n wrong input HEN3.EQ.0D0: zero saturation velocity in HIFLD\n"),
              std::string::npos)
        << stop.screen;
}

}  // namespace

}  // namespace models_mobility_test
