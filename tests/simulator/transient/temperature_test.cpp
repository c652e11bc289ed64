// The lattice-temperature step TDYN, checked against an independent model of
// the thermal stack: its heat balance is written down node by node from the
// physics, differentiated numerically and solved densely, so the residual, the
// Jacobian and the chaining of the three layers are all put to the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/program_stop.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/transient/update_stages.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace temperature_test {

namespace {

using sim::CB;

struct StackCase {
    const char* metl;
    const char* metr;
    double rthp;
    int n;
    bool second_order;
};

// ---- The reference model: nodes of the stack in order, left metal 1..N,
// silicon 1..N, right metal 1..N; u holds their temperatures.
struct Reference {
    int n = 0;

    double lam_si(double t) const { return CB.TDP2 * std::pow(t / CB.TREF, CB.TDP3); }
    double lam_left(double t) const { return CB.METL.view() == "SI" ? lam_si(t) : CB.LAMBDL; }
    double lam_right(double t) const { return CB.METR.view() == "SI" ? lam_si(t) : CB.LAMBDR; }

    // Conductance between stack node k and k+1 (0-based, k = 0..3N-2).
    double link(const std::vector<double>& u, int k) const {
        const double hl = CB.DXMETL, hr = CB.DXMETR;
        if (k < n - 1) return lam_left(0.5 * (u[k] + u[k + 1])) / hl;
        if (k == n - 1)
            return 1.0 / (0.5 * hl / lam_left(u[k]) + CB.DX(1) / lam_si(u[k + 1]) + CB.RTHP);
        if (k < 2 * n - 1) {
            const int i = k - n + 2;  // silicon interval between nodes i-1 and i
            return lam_si(0.5 * (u[k] + u[k + 1])) / CB.DX(i);
        }
        if (k == 2 * n - 1)
            return 1.0 / (CB.DX(n + 1) / lam_si(u[k]) + 0.5 * hr / lam_right(u[k + 1]) + CB.RTHN);
        return lam_right(0.5 * (u[k] + u[k + 1])) / hr;
    }
    double to_left_sink(const std::vector<double>& u) const {
        return 1.0 / (0.5 * CB.DXMETL / lam_left(u[0]) + CB.RTHL);
    }
    double to_right_sink(const std::vector<double>& u) const {
        return 1.0 / (0.5 * CB.DXMETR / lam_right(u[3 * n - 1]) + CB.RTHR);
    }

    // Heat balance of every node (W/cm**2): inflow minus outflow plus source,
    // minus the heat stored per unit time.
    std::vector<double> residual(const std::vector<double>& u, const std::vector<double>& u1,
                                 const std::vector<double>& u2) const {
        const int m = 3 * n;
        std::vector<double> f(m, 0.0);
        for (int k = 0; k + 1 < m; ++k) {
            const double q = link(u, k) * (u[k + 1] - u[k]);  // flow from node k+1 into node k
            f[k] += q;
            f[k + 1] -= q;
        }
        f[0] -= to_left_sink(u) * (u[0] - CB.TEMP0);
        f[m - 1] -= to_right_sink(u) * (u[m - 1] - CB.TEMP0);
        for (int k = 0; k < m; ++k) {
            double rho = 0.0, w = 0.0, q = 0.0;
            if (k < n) {
                if (k == 0) continue;  // the outer metal node stores nothing
                rho = CB.RHOMCL, w = CB.DXMETL;
            } else if (k < 2 * n) {
                rho = CB.TDP1, w = CB.DXZ(k - n + 1), q = CB.AEJ(k - n + 1);
            } else {
                if (k == m - 1) continue;
                rho = CB.RHOMCR, w = CB.DXMETR;
            }
            const double dudt = CB.BDF0 * u[k] + CB.BDF1 * u1[k] + CB.BDF2 * u2[k];
            f[k] += (q - rho / CB.TSCALE * dudt) * w;
        }
        return f;
    }

    // The Jacobian of the residual by central difference quotients.
    std::vector<std::vector<double>> jacobian(const std::vector<double>& u, const std::vector<double>& u1,
                                              const std::vector<double>& u2) const {
        const int m = 3 * n;
        std::vector<std::vector<double>> j(m, std::vector<double>(m, 0.0));
        for (int c = 0; c < m; ++c) {
            const double d = 1e-5 * u[c];
            std::vector<double> up = u, dn = u;
            up[c] += d;
            dn[c] -= d;
            const auto fp = residual(up, u1, u2), fm = residual(dn, u1, u2);
            for (int r = 0; r < m; ++r) j[r][c] = (fp[r] - fm[r]) / (2 * d);
        }
        return j;
    }

    // One Newton step: u - J^-1 F with the difference-quotient Jacobian.
    std::vector<double> newton(std::vector<double> u, const std::vector<double>& u1,
                               const std::vector<double>& u2) const {
        const int m = 3 * n;
        const std::vector<double> f = residual(u, u1, u2);
        std::vector<std::vector<double>> j = jacobian(u, u1, u2);
        std::vector<double> x = f;
        for (int c = 0; c < m; ++c) {  // Gauss elimination with partial pivoting
            int p = c;
            for (int r = c + 1; r < m; ++r)
                if (std::fabs(j[r][c]) > std::fabs(j[p][c])) p = r;
            std::swap(j[p], j[c]);
            std::swap(x[p], x[c]);
            for (int r = c + 1; r < m; ++r) {
                const double g = j[r][c] / j[c][c];
                for (int k = c; k < m; ++k) j[r][k] -= g * j[c][k];
                x[r] -= g * x[c];
            }
        }
        for (int r = m - 1; r >= 0; --r) {
            for (int k = r + 1; k < m; ++k) x[r] -= j[r][k] * x[k];
            x[r] /= j[r][r];
        }
        for (int k = 0; k < m; ++k) u[k] -= x[k];
        return u;
    }
};

class TransientTemperature : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        CB.DTOUT = 0;  // no final picture when the step ends the run
        CB.TEMP0 = 125.0 + CB.TKELV;
        CB.TPMIN = 0.5 * CB.TEMP0;
        CB.LAMBDL = 1.35, CB.LAMBDR = 3.981, CB.RHOMCL = 2.703, CB.RHOMCR = 3.513;
        CB.RTHP = 0.0, CB.RTHN = 0.16129, CB.RTHL = 0.16129, CB.RTHR = 0.16129;
        CB.METL = "MO";
        CB.METR = "CU";
        CB.XMETL = 0.15, CB.XMETR = 0.1;
        mesh(6);
        everything_at(CB.TEMP0);
        first_order(0.5);
    }

    void mesh(int n) {
        CB.NMAX = n;
        for (int i = 1; i <= n + 1; ++i) CB.DX(i) = 1e-3 * (1.0 + 0.37 * i);
        CB.DXZ(1) = CB.DX(1) + 0.5 * CB.DX(2);
        for (int i = 2; i < n; ++i) CB.DXZ(i) = 0.5 * (CB.DX(i) + CB.DX(i + 1));
        CB.DXZ(n) = 0.5 * CB.DX(n) + CB.DX(n + 1);
        CB.DXMETL = CB.XMETL / n;
        CB.DXMETR = CB.XMETR / n;
    }

    void everything_at(double t) {
        for (int i = 1; i <= CB.NMAX; ++i) {
            for (auto* a : {&CB.TEMPLI, &CB.TEMPLI1, &CB.TEMPLI2, &CB.TNODE, &CB.TNODE1, &CB.TNODE2, &CB.TEMPRE,
                            &CB.TEMPRE1, &CB.TEMPRE2})
                (*a)(i) = t;
            CB.AEJ(i) = 0.0;
        }
        refresh_tm();
    }

    static void refresh_tm() {
        for (int i = 2; i <= CB.NMAX; ++i) CB.TEMPZ(i) = 0.5 * (CB.TNODE(i - 1) + CB.TNODE(i));
    }

    static void first_order(double h) { CB.BDF0 = 1.0 / h, CB.BDF1 = -1.0 / h, CB.BDF2 = 0.0; }
    static void second_order(double h) { CB.BDF0 = 1.5 / h, CB.BDF1 = -2.0 / h, CB.BDF2 = 0.5 / h; }

    // A stack out of balance: heated silicon, unequal metals, moving levels.
    static void uneven_state() {
        const int n = CB.NMAX;
        for (int i = 1; i <= n; ++i) {
            CB.TEMPLI(i) = CB.TEMP0 + 4.0 + 1.5 * i;
            CB.TNODE(i) = CB.TEMP0 + 30.0 + 12.0 * std::sin(0.9 * i);
            CB.TEMPRE(i) = CB.TEMP0 + 9.0 - 1.2 * i;
            CB.TEMPLI1(i) = CB.TEMPLI(i) - 0.7, CB.TEMPLI2(i) = CB.TEMPLI(i) - 1.1;
            CB.TNODE1(i) = CB.TNODE(i) - 2.5 + 0.1 * i, CB.TNODE2(i) = CB.TNODE(i) - 4.0;
            CB.TEMPRE1(i) = CB.TEMPRE(i) - 0.4, CB.TEMPRE2(i) = CB.TEMPRE(i) - 0.9;
            CB.AEJ(i) = 2e4 * (1.0 + i * (n - i));
        }
        refresh_tm();
    }

    static std::vector<double> stack(const sim::NodeArray& l, const sim::NodeArray& s, const sim::NodeArray& r) {
        std::vector<double> u;
        for (const auto* a : {&l, &s, &r})
            for (int i = 1; i <= CB.NMAX; ++i) u.push_back((*a)(i));
        return u;
    }
    static std::vector<double> present() { return stack(CB.TEMPLI, CB.TNODE, CB.TEMPRE); }

    // Runs TDYN, which must end the run; returns the exit status and the screen.
    static std::pair<int, std::string> expect_stop() {
        testsupport::ConsoleCapture console("\n");
        int status = -1;
        try {
            sim::TDYN();
            ADD_FAILURE() << "TDYN returned";
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        return {status, console.output()};
    }
};

TEST_F(TransientTemperature, StackInEquilibriumStaysPutAndConverges) {
    CB.KONV(3) = false;
    sim::TDYN();
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_NEAR(CB.TEMPLI(i), CB.TEMP0, 1e-9) << i;
        EXPECT_NEAR(CB.TNODE(i), CB.TEMP0, 1e-9) << i;
        EXPECT_NEAR(CB.TEMPRE(i), CB.TEMP0, 1e-9) << i;
    }
    EXPECT_TRUE(bool(CB.KONV(3)));
    EXPECT_EQ(CB.I, CB.NMAX + 1);
}

class TransientTemperatureStack : public TransientTemperature,
                                  public ::testing::WithParamInterface<StackCase> {};

TEST_P(TransientTemperatureStack, NewtonStepMatchesTheHeatBalanceOfTheStack) {
    const StackCase& p = GetParam();
    CB.METL = p.metl;
    CB.METR = p.metr;
    CB.LAMBDL = 0.77;  // unused by a layer that follows the silicon law
    CB.RTHP = p.rthp;
    mesh(p.n);
    uneven_state();
    if (p.second_order) second_order(0.05);

    Reference ref{p.n};
    const auto expected = ref.newton(present(), stack(CB.TEMPLI1, CB.TNODE1, CB.TEMPRE1),
                                     stack(CB.TEMPLI2, CB.TNODE2, CB.TEMPRE2));
    const auto before = present();
    CB.KONV(3) = true;
    sim::TDYN();
    const auto after = present();
    for (std::size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k], expected[k], 1e-6 * (1.0 + std::fabs(before[k] - expected[k]))) << "stack node " << k;
    EXPECT_FALSE(bool(CB.KONV(3)));
    EXPECT_EQ(CB.I, p.n + 1);
}

// The Newton matrix itself, row by row, against difference quotients of the
// heat balance: the heat storage of every node with its time derivative, the
// conductances and their temperature slopes, the couplings across the
// interfaces. The elimination leaves the two off-diagonals as they were and
// the diagonal reduced, which gives the matrix back.
TEST_P(TransientTemperatureStack, JacobianMatchesDifferenceQuotients) {
    const StackCase& p = GetParam();
    CB.METL = p.metl;
    CB.METR = p.metr;
    CB.RTHP = p.rthp;
    mesh(p.n);
    uneven_state();
    // fast-moving levels: the stored heat weighs in every row
    for (int i = 1; i <= p.n; ++i) {
        CB.TNODE1(i) = CB.TNODE(i) - 20.0 - 3.0 * i;
        CB.TEMPLI1(i) = CB.TEMPLI(i) - 15.0;
        CB.TEMPRE1(i) = CB.TEMPRE(i) - 12.0 + i;
    }
    if (p.second_order) second_order(0.05);

    Reference ref{p.n};
    const auto u = present(), u1 = stack(CB.TEMPLI1, CB.TNODE1, CB.TEMPRE1),
               u2 = stack(CB.TEMPLI2, CB.TNODE2, CB.TEMPRE2);
    const int m = 3 * p.n;
    const std::vector<std::vector<double>> j = ref.jacobian(u, u1, u2);

    sim::TDYN();
    std::vector<double> diag(m);
    for (int k = 1; k <= m; ++k) {
        diag[k - 1] = sim::TMAT(k, 2);
        if (k > 1) diag[k - 1] += sim::TMAT(k, 1) * sim::TMAT(k - 1, 3) / sim::TMAT(k - 1, 2);
    }
    for (int r = 0; r < m; ++r) {
        SCOPED_TRACE("stack row " + std::to_string(r + 1));
        const double scale = std::fabs(j[r][r]);
        EXPECT_NEAR(diag[r], j[r][r], 1e-8 * scale);
        if (r > 0) {
            EXPECT_NEAR(sim::TMAT(r + 1, 1), j[r][r - 1], 1e-8 * scale);
        }
        if (r + 1 < m) {
            EXPECT_NEAR(sim::TMAT(r + 1, 3), j[r][r + 1], 1e-8 * scale);
        }
        // the system is tridiagonal: nothing beyond the neighbours
        for (int c = 0; c < m; ++c) {
            if (c + 1 < r || c > r + 1) {
                EXPECT_EQ(j[r][c], 0.0) << c + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, TransientTemperatureStack,
                         ::testing::Values(StackCase{"MO", "CU", 0.0, 6, false},
                                           StackCase{"SI", "CU", 0.05, 6, true},
                                           StackCase{"MO", "SI", 0.0, 5, true},
                                           StackCase{"Si", "SI", 0.3, 4, false}));

TEST_F(TransientTemperature, SteadyStateSendsTheGeneratedHeatToTheSinks) {
    // No storage: the iteration converges to the steady state of the stack.
    CB.BDF0 = CB.BDF1 = CB.BDF2 = 0.0;
    CB.METL = "SI";
    CB.RTHP = 0.02;
    uneven_state();
    int calls = 0;
    do {
        sim::TDYN();
        refresh_tm();
    } while (!bool(CB.KONV(3)) && ++calls < 30);
    ASSERT_TRUE(bool(CB.KONV(3)));
    EXPECT_GT(calls, 0);

    Reference ref{CB.NMAX};
    const auto u = present();
    double generated = 0.0;
    for (int i = 1; i <= CB.NMAX; ++i) generated += CB.AEJ(i) * CB.DXZ(i);
    const double removed = ref.to_left_sink(u) * (u.front() - CB.TEMP0) +
                           ref.to_right_sink(u) * (u.back() - CB.TEMP0);
    EXPECT_NEAR(removed, generated, 1e-6 * generated);
    // Heat flows downhill: the hottest point is inside the silicon.
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_GT(CB.TEMPLI(i), CB.TEMP0);
        EXPECT_GT(CB.TEMPRE(i), CB.TEMP0);
    }
    EXPECT_LT(CB.TEMPLI(1), CB.TEMPLI(CB.NMAX));
    EXPECT_GT(CB.TEMPRE(1), CB.TEMPRE(CB.NMAX));
}

TEST_F(TransientTemperature, OuterMetalNodesStoreNoHeat) {
    // Heat the outer metal nodes only, with a tiny step: a node with storage
    // barely moves, the outer nodes jump to the balance of their flows.
    first_order(1e-6);
    CB.TEMPLI(1) = CB.TEMPLI1(1) = CB.TEMPLI2(1) = CB.TEMP0 + 50.0;
    const int n = CB.NMAX;
    CB.TEMPRE(n) = CB.TEMPRE1(n) = CB.TEMPRE2(n) = CB.TEMP0 + 50.0;
    sim::TDYN();
    EXPECT_LT(CB.TEMPLI(1), CB.TEMP0 + 30.0);
    EXPECT_LT(CB.TEMPRE(n), CB.TEMP0 + 30.0);
    EXPECT_NEAR(CB.TEMPLI(2), CB.TEMP0, 1e-3);
    EXPECT_NEAR(CB.TEMPRE(n - 1), CB.TEMP0, 1e-3);
    EXPECT_NEAR(CB.TNODE(1), CB.TEMP0, 1e-3);
}

TEST_F(TransientTemperature, CorrectionsWithinTheToleranceConverge) {
    // A disturbance whose correction stays well inside EPS6*TEMP0 ...
    CB.TNODE(3) += 1e-6;
    refresh_tm();
    CB.KONV(3) = false;
    sim::TDYN();
    EXPECT_TRUE(bool(CB.KONV(3)));
    // ... and one whose correction does not.
    CB.TNODE(3) += 1e-3;
    refresh_tm();
    sim::TDYN();
    EXPECT_FALSE(bool(CB.KONV(3)));
}

TEST_F(TransientTemperature, SiliconTemperatureOnALimitEndsTheRun) {
    // The stack rests at a temperature equal to the limit itself.
    {
        everything_at(1000.0);
        CB.TEMP0 = 1000.0;
        const auto [status, out] = expect_stop();
        EXPECT_EQ(status, 4);
        EXPECT_NE(out.find("\n TEMP(   1) = 1000.000 K .GE. TPMAX = 1000.000 K\n"), std::string::npos) << out;
    }
    {
        SetUp();
        CB.TPMIN = CB.TEMP0;
        const auto [status, out] = expect_stop();
        EXPECT_EQ(status, 4);
        EXPECT_NE(out.find("\n TEMP(   1) = 398.150 K .LE. TPMIN = 398.150 K\n"), std::string::npos) << out;
    }
}

TEST_F(TransientTemperature, SiliconNodeBeyondTheLimitLeavesTheLastAcceptedProfile) {
    uneven_state();
    const auto accepted = stack(CB.TEMPLI1, CB.TNODE1, CB.TEMPRE1);
    sim::TDYN();  // the corrected state, within the limits
    const auto corrected = present();
    // With the limit just below the hottest corrected node k, node k is the
    // first to violate it.
    const int n = CB.NMAX;
    int k = 1;
    for (int i = 2; i <= n; ++i)
        if (corrected[n + i - 1] > corrected[n + k - 1]) k = i;
    ASSERT_LT(k, n);
    const double limit = corrected[n + k - 1] - 1e-6;

    SetUp();
    uneven_state();
    CB.TPMAX = limit;
    const auto [status, out] = expect_stop();
    EXPECT_EQ(status, 4);
    // The message names the node and its new temperature ...
    char line[80];
    std::snprintf(line, sizeof line, "\n TEMP(%4d) =%9.3f K .GE. TPMAX =%9.3f K\n", k, corrected[n + k - 1], limit);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // ... and the end of the run finds the whole profile of the last accepted
    // step, not a mix of new and old nodes.
    EXPECT_EQ(present(), accepted);
}

TEST_F(TransientTemperature, MetalTemperaturesAreNotLimited) {
    first_order(1e-3);
    for (int i = 1; i <= CB.NMAX; ++i) {
        CB.TEMPLI(i) = CB.TEMPLI1(i) = CB.TEMPLI2(i) = 1100.0;
        CB.TEMPRE(i) = CB.TEMPRE1(i) = CB.TEMPRE2(i) = 150.0;
    }
    sim::TDYN();
    EXPECT_GT(CB.TEMPLI(CB.NMAX), CB.TPMAX);
    EXPECT_LT(CB.TEMPRE(1), CB.TPMIN);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_GT(CB.TNODE(i), CB.TPMIN) << i;
        EXPECT_LT(CB.TNODE(i), CB.TPMAX) << i;
    }
}

TEST_F(TransientTemperature, SingularSystemIsReportedUnderTheRoutinesName) {
    // A left metal that conducts nothing leaves row 1 without any coupling.
    CB.LAMBDL = 0.0;
    const auto [status, out] = expect_stop();
    EXPECT_EQ(status, 4);
    EXPECT_NE(out.find(" DFNDN(   1,2) is zero in subroutine GLMAT1"), std::string::npos) << out;
    EXPECT_NE(out.find(" Call from subroutine GLMAT1 in subroutine TDYN  "), std::string::npos) << out;
}

TEST_F(TransientTemperature, PowerLossThatIsNotANumberEndsTheRun) {
    // Without this the corrections would pass both the limits and the
    // convergence test.
    CB.AEJ(3) = std::numeric_limits<double>::quiet_NaN();
    const auto [status, out] = expect_stop();
    EXPECT_EQ(status, 4);
    EXPECT_NE(out.find(" TEMP(   1) ="), std::string::npos) << out;
    EXPECT_FALSE(bool(CB.KONV(3)));
}

}  // namespace

}  // namespace temperature_test
