#include "simulator/results/live_plot.h"

#include "plotlib/gravex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace live_plot_test {

namespace {

struct Scales {
    double xfac = 0, yfac = 0, ufac = 0, pfac = 0;
    int nyp = 1, nxp = 1, ixoff = 0, iyoff = 0;
};

Scales livplt(double ta, double te, double imin, double imax, double& umin, double& umax, double& pmax) {
    Scales s;
    platform::FText<72> c1, c2;
    const double pmin = 0.0;
    sim::LIVPLT(ta, te, imin, imax, umin, umax, pmin, pmax, s.xfac, s.yfac, s.ufac, s.pfac, c1, c2, s.nyp, s.nxp,
                s.ixoff, s.iyoff);
    // The window LIVPLT opened is ended without a wait, for the next plot.
    plotlib::winmod("NONE");
    plotlib::grvfin();
    return s;
}

TEST(LivePlot, ScalesOfTheMainProgramsRanges) {
    // I0 = 100 A, UD = 1000 V, 2.5 us.
    double umin = -1500.0, umax = 1010.0, pmax = 2.25e5;
    const Scales s = livplt(0.0, 2.5e-6, -150.0, 100.0, umin, umax, pmax);
    EXPECT_EQ(s.nyp, 2100);
    EXPECT_EQ(s.nxp, 2970);
    EXPECT_DOUBLE_EQ(s.xfac, (2790 - 432) / 2.5e-6);
    EXPECT_DOUBLE_EQ(s.yfac, (36 - 1758) / 250.0);
    EXPECT_DOUBLE_EQ(s.ufac, 100.0 / 1010.0);
    EXPECT_DOUBLE_EQ(s.pfac, 1.0 / 2250.0);
    EXPECT_EQ(s.iyoff, 725);  // the time axis
    EXPECT_EQ(s.ixoff, 432);
}

TEST(LivePlot, TinyEndsAreReplaced) {
    double umin = 0.0, umax = 0.0, pmax = 0.0;
    const Scales s = livplt(1.0e-6, 3.0e-6, 0.0, 10.0, umin, umax, pmax);
    EXPECT_EQ(umin, -1.0e-15);
    EXPECT_EQ(umax, 1.0e-15);
    EXPECT_EQ(pmax, 1.0e-15);
    EXPECT_EQ(s.ufac, 1.0e-20);  // |0 / -1e-15| is no scale
    // No negative current part: the plot area ends higher.
    EXPECT_DOUBLE_EQ(s.yfac, (36.0 - (2100 - 28 * 18)) / 10.0);
    // Output from 1 us: the plot starts at the left edge at that time.
    EXPECT_EQ(s.ixoff, 432 - static_cast<int>(std::lround(1.0e-6 * s.xfac)));
}

}  // namespace

}  // namespace live_plot_test
