#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/results/prplot_rows.h"
#include "simulator/results/result_writers.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace prplot_test {

namespace {

using sim::CB;

constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* SERIES = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";

// One time point as the series file stores it.
struct Point {
    double t, idi, pdio, udio, il, uc, free, ig, ug;
};

// A point with the plotted values; the others carry marks of their own.
Point pt(double t, double idi, double udio, double il, double uc) {
    return {t, idi, 7.0, udio, il, uc, 0.5, 0.25, -3.0};
}

std::vector<std::string> split(const std::string& bytes, const std::string& end) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t stop = bytes.find(end, pos);
        if (stop == std::string::npos) stop = bytes.size();
        out.push_back(bytes.substr(pos, stop - pos));
        pos = stop + end.size();
    }
    return out;
}

std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// A plot line: a blank, then the marks at their columns (1-based) up to the
// rightmost one.
std::string marks(std::initializer_list<std::pair<int, char>> at) {
    int last = 0;
    for (const auto& [col, ch] : at) last = std::max(last, col);
    std::string s(static_cast<std::size_t>(last), ' ');
    for (const auto& [col, ch] : at) s[col - 1] = ch;
    return " " + s;
}

// The scale line for a zero column j0.
std::string scale_line(int j0) {
    std::string s(125, ' ');
    s[0] = '-';
    s[124] = '+';
    s[j0 - 1] = '0';
    return " " + s;
}

const std::string HYPHENS = " " + std::string(125, '-');

// A protocol on a fresh drive and the series file on IUPT, opened the way the
// start-up opens them.
class CharacterPlot : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        CB.NMAX = 40;
        CB.SIMTYP = 0;
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec(SERIES, 72)), 0);
    }

    void put(int rec, const void* data, std::size_t bytes) {
        ASSERT_EQ(platform::write_direct(CB.IUPT, rec, data, bytes), 0);
    }

    // The file as the time-series writer leaves it after these points: the
    // header, the two comment records and one record per point. CB.PTZ counts
    // them.
    void write_series(const std::vector<Point>& points) {
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Point& p = points[k];
            const double values[9] = {p.t, p.idi, p.pdio, p.udio, p.il, p.uc, p.free, p.ig, p.ug};
            put(static_cast<int>(k) + 4, values, sizeof values);
        }
        const std::int32_t ptz = static_cast<std::int32_t>(points.size());
        unsigned char header[72] = {};
        std::memcpy(header, &ptz, 4);
        std::memcpy(header + 4, &CB.NMAX, 4);
        std::memcpy(header + 8, padded("Voltage inductivity (V)", 40).data(), 40);
        std::memcpy(header + 48, padded("UL (V)", 15).data(), 15);
        if (!points.empty()) std::memcpy(header + 63, &points.back().t, 8);
        put(1, header, sizeof header);
        put(2, padded("test run of the character plot", 72).data(), 72);
        put(3, padded("second comment", 72).data(), 72);
        CB.PTZ = ptz;
    }

    std::vector<std::string> protocol() {
        platform::flush_unit(CB.IUPROT);
        return split(drive.read_file(PROT), "\r\n");
    }

    // The protocol lines of the plot after its eight header lines.
    std::vector<std::string> plot_body() {
        std::vector<std::string> p = protocol();
        if (p.size() < 9) return {};
        return {p.begin() + 8, p.end()};
    }
};

// Three points; the middle row lies between the second and the third point.
// Voltages -100..300 V and currents -50..50 A put zero at 0.4 of the width:
// zero column 51, 0.248 columns per volt, 0.992 columns per ampere.
std::vector<Point> three_points() {
    return {pt(0.0, 50.0, 0.0, 50.0, 300.0),        //
            pt(0.5e-6, 20.0, 30.0, 20.0, 300.0),    //
            pt(2.0e-6, -50.0, -100.0, -10.0, 200.0)};
}

TEST_F(CharacterPlot, ThreePointsGiveTheWholePlotLineByLine) {
    write_series(three_points());
    CB.LINES = 17;
    sim::PRPLOT();

    // Row 2 at 1.0E-6 s, a third of the way from point 2 to point 3:
    // IDI -3.33 and UDIO -13.3 share column 47, IL 10 A, UC 266.7 V.
    const std::vector<std::string> expected = {
        "\f",
        " 2DPLOT: IDI(=I), IL(=L), UDIO(=U), UC(=C)",
        " -----------------------------------------",
        "",
        " SPMIN =-1.000E+02 V" + std::string(35, ' ') + "TANF= 0.000E+00 s" + std::string(35, ' ') +
            "SPMAX = 3.000E+02 V",
        " STRMIN=-5.000E+01 A" + std::string(35, ' ') + "TEND= 2.000E-06 s" + std::string(35, ' ') +
            "STRMAX= 5.000E+01 A",
        "",
        "",
        scale_line(51),
        HYPHENS,
        marks({{51, 'U'}, {100, 'I'}, {125, 'C'}}),
        marks({{47, 'I'}, {51, ':'}, {61, 'L'}, {117, 'C'}}),
        marks({{1, 'I'}, {26, 'U'}, {41, 'L'}, {51, ':'}, {100, 'C'}}),
        "\f",
    };
    EXPECT_EQ(protocol(), expected);
    EXPECT_EQ(expected[4].size(), 126u);
    // The plot brings its own form feeds; the page counter stays as it was.
    EXPECT_EQ(CB.LINES, 17);
}

// Only the circuits of type 0 and 2 have the inductor current and the
// capacitor voltage; the others get the diode's curves alone.
TEST_F(CharacterPlot, CircuitCurvesOnlyForCircuitTypesZeroAndTwo) {
    const struct {
        int simtyp;
        std::vector<std::string> rows;
    } cases[] = {
        {2,
         {marks({{51, 'U'}, {100, 'I'}, {125, 'C'}}), marks({{47, 'I'}, {51, ':'}, {61, 'L'}, {117, 'C'}}),
          marks({{1, 'I'}, {26, 'U'}, {41, 'L'}, {51, ':'}, {100, 'C'}})}},
        {1, {marks({{51, 'U'}, {100, 'I'}}), marks({{47, 'I'}, {51, ':'}}), marks({{1, 'I'}, {26, 'U'}, {51, ':'}})}},
        {3, {marks({{51, 'U'}, {100, 'I'}}), marks({{47, 'I'}, {51, ':'}}), marks({{1, 'I'}, {26, 'U'}, {51, ':'}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simtyp);
        ASSERT_EQ(platform::open_unit(CB.IUPROT, {PROT, platform::FileStatus::Replace}), 0);
        write_series(three_points());
        CB.SIMTYP = c.simtyp;
        sim::PRPLOT();
        std::vector<std::string> body = plot_body();
        ASSERT_EQ(body.size(), 6u);
        EXPECT_EQ(body[0], scale_line(51));
        EXPECT_EQ(std::vector<std::string>(body.begin() + 2, body.begin() + 5), c.rows);
        EXPECT_EQ(body[5], "\f");
        ASSERT_EQ(platform::close_unit(CB.IUPROT), 0);
    }
}

// Where zero stands when the curves keep to one side of it, or vanish.
TEST_F(CharacterPlot, ZeroColumnFollowsTheSignsOfTheCurves) {
    const struct {
        const char* name;
        std::vector<Point> points;
        std::string ranges;  // the SPMIN line of the header
        int j0;
        std::vector<std::string> rows;
    } cases[] = {
        // Ranges stay at +-1.0E-30: zero in the middle, every mark there.
        {"all zero",
         {pt(0.0, 0, 0, 0, 0), pt(1.0, 0, 0, 0, 0), pt(2.0, 0, 0, 0, 0)},
         " SPMIN =-1.000E-30 V",
         63,
         {marks({{63, 'I'}}), marks({{63, 'I'}}), marks({{63, 'I'}})}},
        // Zero at column 1; 1.24 columns per volt, 12.4 per ampere.
        {"only positive",
         {pt(0.0, 0, 0, 0, 0), pt(1.0, 2, 30, 4, 60), pt(2.0, 10, 100, 5, 80)},
         " SPMIN =-1.000E-30 V",
         1,
         {marks({{1, 'I'}}), marks({{1, ':'}, {26, 'I'}, {38, 'U'}, {51, 'L'}, {75, 'C'}}),
          marks({{1, ':'}, {63, 'L'}, {100, 'C'}, {125, 'I'}})}},
        // The mirror image: zero at column 125, the minima reach column 1.
        {"only negative",
         {pt(0.0, 0, 0, 0, 0), pt(1.0, -2, -30, -4, -60), pt(2.0, -10, -100, -5, -80)},
         " SPMIN =-1.000E+02 V",
         125,
         {marks({{125, 'I'}}), marks({{51, 'C'}, {75, 'L'}, {88, 'U'}, {100, 'I'}, {125, ':'}}),
          marks({{1, 'I'}, {26, 'C'}, {63, 'L'}, {125, ':'}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(platform::open_unit(CB.IUPROT, {PROT, platform::FileStatus::Replace}), 0);
        write_series(c.points);
        sim::PRPLOT();
        std::vector<std::string> p = protocol();
        ASSERT_EQ(p.size(), 14u);
        EXPECT_EQ(p[4].substr(0, 20), c.ranges);
        EXPECT_EQ(p[8], scale_line(c.j0));
        EXPECT_EQ(p[9], HYPHENS);
        EXPECT_EQ(std::vector<std::string>(p.begin() + 10, p.begin() + 13), c.rows);
        ASSERT_EQ(platform::close_unit(CB.IUPROT), 0);
    }
}

// A point between two rows does not take part in the ranges.
TEST_F(CharacterPlot, RangesComeFromTheRowsOnly) {
    std::vector<Point> points;
    for (int k = 0; k < 250; ++k) points.push_back(pt(k * 1.0e-6, 1.0, 10.0, 1.0, 10.0));
    points[1].udio = 5000.0;  // at 1 us; rows lie at 0, 2.008 us, ...
    write_series(points);
    sim::PRPLOT();
    std::vector<std::string> p = protocol();
    ASSERT_EQ(p.size(), 8u + 2 + 125 + 1);
    EXPECT_EQ(p[4].substr(p[4].size() - 19), "SPMAX = 1.000E+01 V");
    EXPECT_EQ(p[5].substr(55, 17), "TEND= 2.490E-04 s");
}

TEST_F(CharacterPlot, ManyPointsGiveAtMost125Rows) {
    for (int ptz : {125, 1000}) {
        SCOPED_TRACE(ptz);
        ASSERT_EQ(platform::open_unit(CB.IUPROT, {PROT, platform::FileStatus::Replace}), 0);
        std::vector<Point> points;
        for (int k = 0; k < ptz; ++k) points.push_back(pt(k * 1.0e-6, 1.0, 10.0, 1.0, 10.0));
        write_series(points);
        sim::PRPLOT();
        std::vector<std::string> p = protocol();
        ASSERT_EQ(p.size(), 8u + 2 + 125 + 1);
        EXPECT_EQ(p.back(), "\f");
        ASSERT_EQ(platform::close_unit(CB.IUPROT), 0);
    }
}

// The rows themselves: evenly spaced times, values on the straight line
// between the enclosing points.
class PlotRows : public CharacterPlot {
protected:
    sim::prplot::Rows rows;

    int read() { return sim::prplot::read_rows(CB.IUPT, CB.PTZ, rows); }
};

TEST_F(PlotRows, RowsLieAtEvenlySpacedTimes) {
    for (int ptz : {3, 125, 1000}) {
        SCOPED_TRACE(ptz);
        // Points at uneven times on straight lines, so the interpolated rows
        // are known exactly.
        std::vector<Point> points;
        for (int k = 0; k < ptz; ++k) {
            const double t = 1.0e-6 * (k + 0.001 * k * k);
            points.push_back({t, 2.0e6 * t, 3.0, -1.0e7 * t, 4.0, 5.0e6 * t, 6.0, 99.0, 99.0});
        }
        write_series(points);
        ASSERT_EQ(read(), 0);
        const int n = std::min(ptz, 125);
        ASSERT_EQ(rows.n, n);
        const double t1 = points.front().t, tn = points.back().t;
        const double dt = (tn - t1) / (n - 1);
        for (int r = 0; r < n - 1; ++r) {
            const double t = t1 + r * dt;
            const sim::prplot::Row& row = rows.row[r];
            EXPECT_NEAR(row[sim::prplot::TIME], t, 1e-12 * tn) << r;
            EXPECT_NEAR(row[sim::prplot::IDI], 2.0e6 * t, 1e-9) << r;
            EXPECT_NEAR(row[sim::prplot::PDIO], 3.0, 1e-9) << r;
            EXPECT_NEAR(row[sim::prplot::UDIO], -1.0e7 * t, 1e-8) << r;
            EXPECT_NEAR(row[sim::prplot::IL], 4.0, 1e-9) << r;
            EXPECT_NEAR(row[sim::prplot::UC], 5.0e6 * t, 1e-8) << r;
            EXPECT_NEAR(row[sim::prplot::FREE], 6.0, 1e-9) << r;
        }
        const Point& last = points.back();
        const sim::prplot::Row stored = {last.t, last.idi, last.pdio, last.udio, last.il, last.uc, last.free};
        EXPECT_EQ(rows.row[n - 1], stored);
    }
}

// The end of a run stores the final state at the time of the last step.
TEST_F(PlotRows, PointsAtTheSameTimeNeedNoDivision) {
    write_series({pt(0.0, 0, 0, 0, 0), pt(1.0, 1, 10, 1, 10), pt(2.0, 2, 20, 2, 20), pt(2.0, 3, 30, 3, 30),
                  pt(4.0, 5, 50, 5, 50)});
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(rows.n, 5);
    // The row at 2.0 takes the earlier of the two points, the row at 3.0 lies
    // between the later one and the last point.
    EXPECT_EQ(rows.row[2][sim::prplot::TIME], 2.0);
    EXPECT_EQ(rows.row[2][sim::prplot::UDIO], 20.0);
    EXPECT_EQ(rows.row[3][sim::prplot::TIME], 3.0);
    EXPECT_EQ(rows.row[3][sim::prplot::UDIO], 40.0);
    EXPECT_EQ(rows.row[3][sim::prplot::IDI], 4.0);
}

TEST_F(PlotRows, AllPointsAtOneTimeRepeatTheFirst) {
    write_series({pt(1.0, 1, 10, 1, 10), pt(1.0, 2, 20, 2, 20), pt(1.0, 3, 30, 3, 30)});
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(rows.n, 3);
    EXPECT_EQ(rows.row[1][sim::prplot::UDIO], 10.0);
    EXPECT_EQ(rows.row[2][sim::prplot::UDIO], 30.0);
}

// Times that run backwards leave rows the scan cannot place; they come out
// as zero rows, not as whatever the memory held.
TEST_F(PlotRows, RowsTheScanCannotPlaceAreZero) {
    write_series({pt(0.0, 1, 10, 1, 10), pt(-5.0, 2, 20, 2, 20), pt(-2.0, 3, 30, 3, 30)});
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(rows.n, 3);
    EXPECT_EQ(rows.row[1], sim::prplot::Row{});
    EXPECT_EQ(rows.row[2][sim::prplot::UDIO], 30.0);
}

// A run that ends on a failed step may store values that are not numbers;
// the plot still keeps every mark inside its 125 columns.
TEST_F(CharacterPlot, ValuesThatAreNotNumbersStayInsideThePlot) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    write_series({pt(0.0, 1, 10, 1, 10), pt(1.0, inf, 20, 2, -inf), pt(2.0, 3, nan, nan, 30)});
    sim::PRPLOT();
    std::vector<std::string> body = plot_body();
    ASSERT_EQ(body.size(), 6u);
    for (int r = 2; r < 5; ++r) {
        EXPECT_LE(body[r].size(), 126u);
        EXPECT_EQ(body[r][0], ' ');
    }
}

// A file cut short: the report on the error unit of the mode, no plot, and
// a normal return to the end of the run.
TEST_F(CharacterPlot, MissingRecordIsReportedAndThePlotLeftOut) {
    std::string ios_lines;
    {
        testsupport::ConsoleCapture screen;
        sim::IOSMSG(95, CB.IUSCR);
        ios_lines = screen.output();
    }
    const std::vector<std::string> explanation = split(ios_lines, "\n");
    ASSERT_FALSE(explanation.empty());

    std::vector<std::string> report = {
        "  Error during reading of file" + padded(SERIES, 40),
        " IOSTAT=  95",
    };
    report.insert(report.end(), explanation.begin(), explanation.end());

    for (bool screen_mode : {false, true}) {
        SCOPED_TRACE(screen_mode);
        ASSERT_EQ(platform::open_unit(CB.IUPROT, {PROT, platform::FileStatus::Replace}), 0);
        write_series(three_points());
        CB.PTZ = 5;  // the header promises two points more than the file holds
        CB.DIALOG = screen_mode;
        CB.IUERR = 0;
        CB.LINES = 30;
        testsupport::ConsoleCapture screen;
        EXPECT_NO_THROW(sim::PRPLOT());
        EXPECT_EQ(CB.IUERR, screen_mode ? CB.IUSCR : CB.IUPROT);
        if (screen_mode) {
            EXPECT_EQ(split(screen.output(), "\n"), report);
            EXPECT_EQ(protocol(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(protocol(), report);
            EXPECT_EQ(screen.output(), "");
        }
        EXPECT_EQ(CB.LINES, 30);
        ASSERT_EQ(platform::close_unit(CB.IUPROT), 0);
    }
}

TEST_F(CharacterPlot, FileWithoutItsFirstPointIsReported) {
    write_series({});
    CB.PTZ = 3;
    CB.DIALOG = false;
    sim::PRPLOT();
    std::vector<std::string> p = protocol();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0], "  Error during reading of file" + padded(SERIES, 40));
    EXPECT_EQ(p[1], " IOSTAT=  95");
}

}  // namespace

}  // namespace prplot_test
