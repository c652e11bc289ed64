#include "simulator/results/input_protocol.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "simulator/control/run_decision.h"
#include "simulator/physics/derived_arrays.h"
#include "tests/simulator/newrun/newrun_fixture.h"

namespace input_protocol_test {

namespace {

using newruntest::find_record;
using newruntest::NewRunTest;
using sim::CB;

TEST(SmallestTimeStep, RoundsToTheNearestPowerOfTen) {
    const struct {
        double in, out;
    } cases[] = {
        {3.1e-6, 1e-6}, {3.2e-6, 1e-5}, {1e-5, 1e-5}, {0.5, 1.0}, {0.2, 0.1}, {7e-3, 1e-2}, {4.0e3, 1e4}, {0.0, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(sim::nearest_power_of_ten(c.in), c.out) << c.in;
}

// An n-type device of 19 nodes (20 intervals) at 125 C after its derived
// arrays, as the protocol finds it.
class InputProtocol : public NewRunTest {
protected:
    static constexpr int NODES = 19;

    void SetUp() override {
        NewRunTest::SetUp();
        uniform_mesh(NODES, 1e-4);
        CB.MODELL = 1;
        CB.BGNNC = false;
        CB.BGNNV = false;
        CB.LOGEPS = false;
        CB.TEMP0 = 125.0;
        CB.DP1 = 5e-4;
        CB.DN1 = 5e-4;
        sim::derive_new_run_words();
        for (int i = 1; i <= NODES; ++i) {
            CB.ND(i) = 1e4;
            CB.NRZ(i) = 47.0;
            CB.TAUNM(i) = 3e-6;
            CB.TAUPM(i) = 6e-7;
        }
        // The table counts that PROFIL and TIMTAB leave.
        CB.NIGTAB = CB.NDON = CB.NAKZ = CB.NNRZ = CB.NTAUN = CB.NTAUP = 1;
        CB.NRTAB = CB.NLTAB = 1;
        sim::derived_arrays_from_profiles();
        protocol_start = static_cast<int>(protocol().size());
    }

    // The records that the protocol writers added.
    std::vector<std::string> written() {
        const auto all = protocol();
        return std::vector<std::string>(all.begin() + protocol_start, all.end());
    }

    int protocol_start = 0;
};

TEST_F(InputProtocol, PartOneMeshBlocksAndTheirAnnouncements) {
    CB.LINES = 16;
    sim::input_protocol_part1();
    const auto r = written();
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(r[0], "");
    EXPECT_EQ(r[1], " DELTA-X in cm:");
    EXPECT_EQ(r[2], "");
    EXPECT_EQ(r[3].substr(0, 26), "  1.00000D-04  1.00000D-04");
    EXPECT_EQ(r[5], "");  // two full lines of ten
    EXPECT_EQ(r[6], " X in cm:");
    EXPECT_EQ(r[9].substr(0, 13), "  1.10000D-03");
    EXPECT_EQ(r[10], " calculation at IDI=0A for checking the mesh      ");
    EXPECT_EQ(r[11], " (N(L)-N(L-1))/(.5D0*(N(L)+N(L-1))) in % (IDI=0A):" + std::string(15, ' '));
    EXPECT_EQ(r[12], " L=   1-  10:    0    0    0    0    0    0    0    0    0    0");
    EXPECT_EQ(r[13], " L=  11-  19:    0    0    0    0    0    0    0    0    0");
    EXPECT_EQ(r[14], "\f");  // the donor block starts its own page
    EXPECT_EQ(r[15], " Donor:");
}

TEST_F(InputProtocol, MeshTablesAnnounceTheirLines) {
    // (19 + 10) / 10 + 3 = 5 lines do not fit behind line 100: a new page.
    CB.LINES = 100;
    sim::input_protocol_part1();
    const auto r = written();
    EXPECT_EQ(r[0], "\f");
    EXPECT_EQ(r[2], " DELTA-X in cm:");
    EXPECT_EQ(r[7], " X in cm:");  // 7 + 5 fit
}

TEST_F(InputProtocol, PartOneModelAndControlLines) {
    sim::input_protocol_part1();
    const auto r = written();
    const int size_line = find_record(r, " size of common block /CB/ =" + std::string(23, ' ') + "1691208 byte");
    EXPECT_GE(size_line, 0);
    const int t = find_record(r, " Cross-section (AQUER)   = 1.66000D+00 cm**2   Initial temperature  =   125.00000 \xBA"
                                 "C");
    EXPECT_GE(t, 0);
    EXPECT_GE(find_record(r, " NMAX                    =  19                 AUSTYP               = UL "), 0);
    EXPECT_GE(find_record(r, " MODELL = 1     BGNTYP = 0     SIMTYP = 0     MUTYP  = 1"), 0);
    EXPECT_GE(find_record(r, " HMUN1 = 8.80000D+01 cm**2/(V*s)   HMUN2 = 1.25181D+03 cm**2/(V*s)"), 0);
    EXPECT_GE(find_record(r, " Mobility parameter for Model MUTYP=1:" + std::string(14, ' ')), 0);
    EXPECT_GE(find_record(r, " " + std::string(35, '-') + "--" + std::string(14, ' ')), 0);
    // The mobility constants stay in internal units from here on.
    EXPECT_DOUBLE_EQ(CB.HSL1, 1.488e21 / 1e12);
    EXPECT_NEAR(CB.HSL2, 7.87e8 / std::pow(1e12, 2.0 / 3.0), 1e-9);
    // The circuit tables close the part and set the counter directly.
    EXPECT_EQ(r.back().substr(0, 13), "  0.00000D+00");
    EXPECT_EQ(CB.LINES, 1 + 4);
}

TEST_F(InputProtocol, OnlyAMetalOfTheDeckShowsItsProperties) {
    const struct {
        const char *left, *right;
        bool left_line, right_line;
    } cases[] = {{"XX", "CU", true, false}, {"xx", "XX", false, true}, {"MO", "CU", false, false}};
    for (const auto& c : cases) {
        CB.METL = c.left;
        CB.METR = c.right;
        CB.RHOMCL = 2.5;
        protocol_start = static_cast<int>(protocol().size());
        sim::input_protocol_part1();
        const auto r = written();
        bool l = false, rr = false;
        for (const auto& s : r) {
            l = l || s.rfind(" Metal left:  RHOMC= 2.50000D+00 J/K/cm**3   LAMBDA=", 0) == 0;
            rr = rr || s.rfind(" Metal right: RHOMC=", 0) == 0;
        }
        EXPECT_EQ(l, c.left_line) << c.left;
        EXPECT_EQ(rr, c.right_line) << c.right;
    }
}

TEST_F(InputProtocol, LargeDensityRiseWarnsOnTheErrorUnit) {
    for (int krmax : {99, 100}) {
        CB.KRMAX = krmax;
        protocol_start = static_cast<int>(protocol().size());
        sim::input_protocol_part1();
        const auto r = written();
        const std::string warning = " Warning: maximum value of (N(L)-N(L-1))/(.5D0*(N(L)+N(L-1))) =" +
                                    std::string(39, ' ') + " " + std::to_string(krmax) + " % (IDI=0A)";
        EXPECT_EQ(find_record(r, warning) >= 0, krmax >= 100) << krmax;
    }
}

TEST_F(InputProtocol, MeshCheckOnTheScreenLeavesOutQuietRows) {
    CB.DIALOG = true;
    CB.DISOUT = true;
    CB.IUERR = CB.IUSCR;
    sim::NEWRUN.KREL(12) = 5;
    CB.LINES = 16;
    const auto stop = run([] { sim::input_protocol_part1(); });
    EXPECT_EQ(stop.status, -1);
    const std::string expected = " calculation at IDI=0A for checking the mesh      \n"
                                 " (N(L)-N(L-1))/(.5D0*(N(L)+N(L-1))) in % (IDI=0A):               \n"
                                 " L=  11-  19:    0    5    0    0    0    0    0    0    0\n"
                                 "\n"
                                 " X(  20)= 2.00000D-03 cm\n";
    EXPECT_EQ(stop.screen, expected);
    // The two mesh tables are announced, the check on the screen is not.
    const auto r = written();
    EXPECT_EQ(r[10], "\f");
}

TEST_F(InputProtocol, PartTwoTablesAndConcentrations) {
    CB.HE2 = 1e10;  // the irradiation sub-block too
    CB.RZAON = true;
    CB.LINES = 16;
    sim::input_protocol_part2();
    const auto r = written();
    EXPECT_EQ(r[0], "");
    EXPECT_EQ(r[1], " Gate current:");
    EXPECT_EQ(r[2], " -------------");
    EXPECT_EQ(r[4], " T in sec      Current in A                       ");
    const int b4 = find_record(r, " Recomb.centres, E- and HE-Radiation and Platinum:");
    ASSERT_GE(b4, 0);
    EXPECT_EQ(r[b4 + 1], " -------------------------------------------------");
    const int irr = find_record(r, " Concentrations of the e- and He-irradiation centres in cm**-3:");
    ASSERT_GE(irr, 0);
    EXPECT_EQ(r[irr + 1], " " + std::string(62, '-'));
    const int donors = find_record(r, " Concentrations of the donors ND in cm**-3:");
    ASSERT_GE(donors, 0);
    EXPECT_EQ(r[donors + 3].substr(0, 13), "  1.00000D+16");
    EXPECT_GE(find_record(r, " Concentrations of the recombination centres RZ in cm**-3:"), 0);
    // From the acceptor sub-block on: r + 5, then three announced blocks of r + 4.
    EXPECT_EQ(CB.LINES, (2 + 5) + 3 * (2 + 4));
}

TEST_F(InputProtocol, AcceptorSubBlockRestartsTheCounter) {
    uniform_mesh(100, 1e-5);
    for (int i = 1; i <= 100; ++i) CB.ND(i) = 1e4;
    CB.LINES = 100;
    CB.RZAON = false;
    CB.RZBON = false;
    CB.HE1 = CB.HE2 = 0.0;
    sim::input_protocol_part2();
    EXPECT_EQ(CB.LINES, 29);
    const auto r = written();
    const int acc = find_record(r, " Concentrations of the acceptors NA in cm**-3:");
    ASSERT_GE(acc, 1);
    EXPECT_NE(r[acc - 2], "\f");  // no new page there
    EXPECT_EQ(find_record(r, " Concentrations of the recombination centres RZ in cm**-3:"), -1);
}

TEST_F(InputProtocol, PartThreeWithoutAcceptorsUsesNoUndefinedNode) {
    CB.LINES = 50;
    sim::input_protocol_part3();
    const auto r = written();
    EXPECT_EQ(r[0], "\f");
    EXPECT_EQ(r[1], " The following values for carrier life times and concentrations are for the initial temperature"
                    " of 125.0000 \xBA"
                    "C");
    EXPECT_EQ(r[3], " Carrier life time in s.:");
    EXPECT_EQ(r[4], " " + std::string(24, '-'));
    // No acceptor anywhere: the largest is the last node at zero, no life
    // time; the smallest has no node.
    EXPECT_EQ(r[6], " Acceptor    Min  L=  19 TAUP = 0.00000D+00s. TAUN = 0.00000D+00s.");
    EXPECT_EQ(r[7], " Acceptor    Max  L=   0 TAUP = 0.00000D+00s. TAUN = 0.00000D+00s.");
    EXPECT_EQ(r[8].substr(0, 20), " Donor       Min  L=");
    EXPECT_GE(find_record(r, " Acceptor    Min  L=   0   KAC= 0.00000D+00   KAV= 0.00000D+00"), 0);
    // The time step is a power of ten, and the Others block prints it.
    EXPECT_GT(CB.DTMIN, 0.0);
    EXPECT_DOUBLE_EQ(sim::nearest_power_of_ten(CB.DTMIN), CB.DTMIN);
    char line[80];
    std::snprintf(line, sizeof line, " smallest allowable time step: DTMIN= 1.000D%+03d s.",
                  static_cast<int>(std::lround(std::log10(CB.DTMIN * CB.TSCALE))));
    EXPECT_GE(find_record(r, line), 0) << line;
    // Node 1 got its words back; its mobilities stay 0.
    EXPECT_EQ(CB.MUN(1), 0.0);
    EXPECT_EQ(CB.MUP(1), 0.0);
    EXPECT_DOUBLE_EQ(CB.NTOT(1), 1e4 + 47.0);
    EXPECT_EQ(CB.I, 1);
    // Band tables of one value without narrowing and doping-dependent permittivity.
    const int eps = find_record(r, " EPS in F/cm:");
    ASSERT_GE(eps, 0);
    EXPECT_EQ(r[eps + 3], "  1.03594D-12");
    EXPECT_EQ(r.back(), " ");
}

TEST_F(InputProtocol, LifeTimeTablesAndTheSwitchingTimeBoundTheStep) {
    // A lightly doped device (1E12 cm**-3): the dielectric relaxation time
    // (some 1E-3 in units of 1E-6 s) stays out of the way.
    for (int i = 1; i <= NODES; ++i) {
        CB.ND(i) = 1.0;
        CB.NRZ(i) = 0.0;
    }
    sim::derived_arrays_from_profiles();
    // MODELL 1: the table values enter in seconds against life times in
    // 1E-6 s (here some 1E6): 6E-7 wins and becomes 0.6 after the division.
    CB.TAUN0(1) = 3e-6;
    CB.TAUP0(1) = 6e-7;
    struct Case {
        int simtyp;
        double dtmin;
    };
    for (const Case& c : {Case{0, 1e-8},      // 1E-4 * 0.6 / 1E4 = 6E-9
                          Case{1, 1e-18}}) {  // the switching bound 1E-8 * ZK: 2.5E-10 * 1E-4 / 1E4
        CB.SIMTYP = c.simtyp;
        CB.ZK = 2.5e-8;
        sim::input_protocol_part3();
        EXPECT_DOUBLE_EQ(CB.DTMIN, c.dtmin) << "SIMTYP " << c.simtyp;
    }
}

}  // namespace

}  // namespace input_protocol_test
