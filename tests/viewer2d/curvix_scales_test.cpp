// The common vertical scale of the 2-D viewer and the labels of its axes.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simulator/results/entry_recording.h"
#include "tests/viewer2d/curvix_fixture.h"

namespace curvixtest {
namespace curvix_scales_test {
namespace {

using curvix::CB2D;
using curvix::PLTGEO;

PlotFile from_to(double lo, double hi, const char* header) {
    return curve(11, 1e-7, [=](int k) { return lo + (hi - lo) * k / 10.0; }, header);
}

TEST_F(CurvixTest, VoltageAndPowerAreBroughtOntoTheCurrentScale) {
    struct Case {
        const char* name;
        double ilo, ihi, ulo, uhi, plo, phi;
        double facu, facp, umin_after;
    };
    const Case cases[] = {
        {"both ratios", -40, 200, -400, 1000, 0, 5000, 0.1, 0.04, -400},
        {"positive voltages", -40, 200, 10, 1000, 0, 5000, 0.2, 0.04, -1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(1, from_to(c.ilo, c.ihi, "IDI (A)"));
        put(2, from_to(c.plo, c.phi, "PDIO (W)"));
        put(3, from_to(c.ulo, c.uhi, "UDIO (V)"));
        const RunResult r = run("\n\n\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NEAR(PLTGEO.FACU, c.facu, 1e-12);
        EXPECT_NEAR(PLTGEO.FACP, c.facp, 1e-12);
        EXPECT_DOUBLE_EQ(CB2D.UMIN, c.umin_after);
        EXPECT_DOUBLE_EQ(PLTGEO.SCALU, PLTGEO.SCALY * PLTGEO.FACU);
        // 1000 V at the height of 100 A (or 200 A); 5000 W at the height of 200 A.
        EXPECT_EQ(PLTGEO.YORG + curvix::nint_plot(c.uhi * PLTGEO.SCALU),
                  PLTGEO.YORG + curvix::nint_plot(c.uhi * c.facu * PLTGEO.SCALY));
        EXPECT_EQ(PLTGEO.YZERO + curvix::nint_plot(c.phi * PLTGEO.SCALP), PLTGEO.YTOP);
        // The data file holds volts and watts again.
        const auto rec = lines(drive.read_file(PLOT_DIR + "DATA2D-2024.07.05-09.30.DAT"));
        ASSERT_EQ(rec.size(), 11u);
        EXPECT_NEAR(std::stod(rec[10].substr(30, 14)), c.phi, 1e-6 * c.phi);
        EXPECT_NEAR(std::stod(rec[10].substr(45, 14)), c.uhi, 1e-6 * c.uhi);
    }
}

// The MESSAG calls of the picture, with the colour current at each.
std::vector<std::string> texts(const livetest::EntryRecording& rec) {
    std::vector<std::string> out;
    std::string colour;
    for (const std::string& c : rec.calls) {
        if (c.rfind("COLOR ", 0) == 0) colour = c.substr(6);
        if (c.rfind("MESSAG ", 0) == 0) out.push_back(colour + " " + c.substr(7));
    }
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST_F(CurvixTest, FirstAxisLabelsAndTitles) {
    // Time 0 .. 1.5E-5 s: decade -5, step 0.2, labels 0.0 .. 1.4; the first
    // label 25 units right of its place, the others 10 units left.
    put(1, curve(16, 1e-6, [](int k) { return 10.0 * k; }, "IDI (A)"));
    livetest::EntryRecording rec;
    RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    auto t = texts(rec);
    const auto& g = PLTGEO;
    auto x_of = [&](double v) { return g.XORG + curvix::nint_plot(v * g.SCALX); };
    // The vertical axis stands at time 0, here the left border.
    EXPECT_EQ(g.XZERO, g.XLEFT);
    const int y = g.YZERO + g.DU + 15;
    EXPECT_TRUE(has(t, "\"BLACK\" \"   0.0\" " + std::to_string(x_of(0) - 4 * g.DU + 25) + " " + std::to_string(y)));
    EXPECT_TRUE(has(t, "\"BLACK\" \"   1.4\" " + std::to_string(x_of(1.4e-5) - 4 * g.DU - 10) + " " + std::to_string(y)));
    EXPECT_TRUE(has(t, "\"BLACK\" \"t in s /1E-5  \" " + std::to_string(g.XRIGHT - 25 * g.DU) + " " +
                           std::to_string(g.YZERO + 5 * g.DU)));

    // Mode y, currents -300 .. 200: integer labels, the zero label moved to D = 70.
    put(1, from_to(-300, 200, "IDI (A)"));
    put(3, from_to(1, 3, "UDIO (V)"));
    livetest::EntryRecording rec_y;
    r = run("y\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    t = texts(rec_y);
    // The vertical axis stands at zero current, inside the window.
    EXPECT_EQ(g.XZERO, x_of(0));
    EXPECT_GT(g.XZERO, g.XLEFT);
    const int yy = g.YZERO + g.DU + 15;
    EXPECT_TRUE(has(t, "\"BLACK\" \"+0    \" " + std::to_string(x_of(0) - 3 * g.DU + 70) + " " + std::to_string(yy)));
    EXPECT_TRUE(has(t, "\"BLACK\" \"-3    \" " + std::to_string(x_of(-300) - 3 * g.DU + 10) + " " + std::to_string(yy)));
    EXPECT_TRUE(has(t, "\"BLUE\" \"i in A /1E+2  \" " + std::to_string(g.XRIGHT - 25 * g.DU) + " " +
                           std::to_string(g.YZERO + 5 * g.DU)));
    // The comment line ends with the words of the characteristic in columns 73..90.
    EXPECT_EQ(CB2D.NAMSRC.view().substr(72), " ui-characteristic");
}

TEST_F(CurvixTest, VerticalMarksAndTheVoltageScale) {
    // Voltages -1 .. 1000 V against currents -1000 .. 10 A: the voltage ticks
    // crowd within a few plot units and all but one are left out.
    put(1, from_to(-1000, 10, "IDI (A)"));
    put(3, from_to(-1, 1000, "UDIO (V)"));
    livetest::EntryRecording rec;
    RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto& g = PLTGEO;
    int red_labels = 0;
    std::vector<int> ys;
    for (const std::string& s : texts(rec)) {
        if (s.rfind("\"RED\" ", 0) == 0 && s.find("u in V") == std::string::npos) {
            ++red_labels;
            ys.push_back(std::stoi(s.substr(s.rfind(' ') + 1)));
        }
    }
    EXPECT_GE(red_labels, 1);
    for (std::size_t a = 1; a < ys.size(); ++a) EXPECT_GE(std::abs(ys[a] - ys[a - 1]), g.DU);
    // With a voltage file the current marks end at the axis.
    int left_marks = 0;
    for (const std::string& c : rec.calls) {
        const std::string left = "LINE " + std::to_string(g.XZERO - g.DU) + " ";
        if (c.rfind(left, 0) != 0) continue;
        std::istringstream in(c.substr(5));
        int x1, y1, x2, y2;
        in >> x1 >> y1 >> x2 >> y2;
        if (y1 != y2) continue;
        if (x2 == g.XZERO) ++left_marks;
    }
    EXPECT_GT(left_marks, 0);

    // Without a voltage file they reach across the axis, and nothing is red.
    std::remove(drive.host(plot_name(3)).c_str());
    livetest::EntryRecording rec2;
    r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    int across = 0, half = 0;
    for (const std::string& c : rec2.calls) {
        std::istringstream in(c.rfind("LINE ", 0) == 0 ? c.substr(5) : "");
        int x1, y1, x2, y2;
        if (!(in >> x1 >> y1 >> x2 >> y2) || y1 != y2 || x1 != g.XZERO - g.DU) continue;
        if (x2 == g.XZERO + g.DU) ++across;
        if (x2 == g.XZERO) ++half;
    }
    EXPECT_GT(across, 0);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(count(std::string([&] {
                  std::string all;
                  for (const auto& s : texts(rec2)) all += s + "\n";
                  return all;
              }()),
                    "\"RED\""),
              0);
}

TEST_F(CurvixTest, RangeLineAfterTheNegativeCurrentRule) {
    put(1, from_to(-40, 200, "IDI (A)"));
    put(2, from_to(0, 5000, "PDIO (W)"));
    put(3, from_to(-400, 1000, "UDIO (V)"));
    livetest::EntryRecording rec;
    const RunResult r = run("\nn\n\n\n-50\n0\n-100\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto t = texts(rec);
    EXPECT_TRUE(has(t, "\"BLACK\" \"t=0.0000E+00:1.0000E-06s i=-5.000E+01:5.0000E-02A u=-1.000E+02:1.0000E-01V" +
                           std::string(16, ' ') + "\" 18 2022"))
        << r.output;
    // No power axis.
    for (const std::string& s : t) EXPECT_EQ(s.find("p in W"), std::string::npos);
}

}  // namespace
}  // namespace curvix_scales_test
}  // namespace curvixtest
