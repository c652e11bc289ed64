#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "bench/recovery/datpt_tools.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_writers.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace datpt_tools_test {

namespace {

using sim::CB;

constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct ToolRun {
    int status;
    std::string output;
};

// Runs a tool with arguments through the shell, its output collected.
ToolRun run_tool(const std::string& command) {
    ToolRun r{-1, {}};
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string in_quotes(const std::string& s) { return "'" + s + "'"; }

// A time-series file written by the simulator's own writer: three points of a
// diode that switches at time 0 (the stationary point, then two in reverse).
class DatptTools : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    std::string file;  // host path

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {false, false, false};
        CB.NMAX = 7;
        CB.TANFS = 0.0;
        CB.TFINS = 2.0;
        CB.AUSTYP = "UL ";
        std::memset(sim::CBTXT.COMLN1.c, ' ', 72);
        std::memcpy(sim::CBTXT.COMLN1.c + 47, "  date=05.03.2024 t=14:07", 25);
        sim::CBTXT.COMLN2 = "second comment line";
        ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec(PT, 72)), 0);
        point(0.0, 100.0, 0.875);
        point(0.5, -40.0, -2.5);
        point(1.25, -12.5, -101.0);
        platform::close_unit(CB.IUPT);
        file = drive.host(PT);
    }

    void point(double t, double current, double voltage) {
        CB.T = t;
        CB.IDI = current;
        CB.IL = current;
        CB.UDIO = voltage;
        CB.PDIO = current * voltage;
        CB.UC = 3.0 * t;
        CB.UL = -voltage;
        int flag = 0;
        sim::WRDATT(flag);
    }

    // A copy of the file under another name with bytes replaced at offset.
    std::string variant(const std::string& name, std::size_t offset, const std::string& bytes) {
        std::string content = drive.read_file(PT);
        content.replace(offset, bytes.size(), bytes);
        const std::string windows = std::string("C:\\Kavro_win\\Kavro_dat\\") + name;
        drive.write_file(windows, content);
        return drive.host(windows);
    }

    // The bytes of a double at point k (1-based), value c of the nine.
    static std::size_t value_offset(int k, int c) { return static_cast<std::size_t>(k + 2) * 72 + 8 * c; }
    static std::string bytes_of(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
};

TEST_F(DatptTools, ReadsWhatTheSimulatorWrote) {
    recovery::DatptFile f;
    std::string error;
    ASSERT_TRUE(recovery::read_datpt(file, f, error)) << error;
    EXPECT_EQ(f.points, 3);
    EXPECT_EQ(f.nodes, 7);
    EXPECT_EQ(f.free_column.substr(0, 6), "UL (V)");
    EXPECT_DOUBLE_EQ(f.last_time, 1.25e-6);
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(f.rows[1][recovery::TIME], 0.5e-6);
    EXPECT_EQ(f.rows[1][recovery::DIODE_CURRENT], -40.0);
    EXPECT_EQ(f.rows[2][recovery::DIODE_VOLTAGE], -101.0);
    EXPECT_EQ(f.rows[2][6], 101.0);  // the free quantity UL
    EXPECT_EQ(f.comment2.substr(0, 19), "second comment line");

    std::ostringstream rows;
    recovery::write_peer_rows(f, 1.0e-6, rows);
    EXPECT_EQ(rows.str(),
              "1.0000000000e-06 1.0000000000e+02 1.0000000000e-06 8.7500000000e-01\n"
              "1.5000000000e-06 -4.0000000000e+01 1.5000000000e-06 -2.5000000000e+00\n"
              "2.2500000000e-06 -1.2500000000e+01 2.2500000000e-06 -1.0100000000e+02\n");
    ASSERT_TRUE(recovery::forward_voltage(f).has_value());
    EXPECT_EQ(*recovery::forward_voltage(f), 0.875);
}

// A header that counts more points than the file holds (a cut file) or a
// count below zero is refused before anything is sized by it.
TEST_F(DatptTools, RefusesCountsTheFileDoesNotHold) {
    const struct {
        const char* name;
        std::int32_t count;
    } cases[] = {{"cut.dat", 4}, {"huge.dat", 0x7fffffff}, {"negative.dat", -1}};
    for (const auto& c : cases) {
        const std::string path = variant(c.name, 0, std::string(reinterpret_cast<const char*>(&c.count), 4));
        recovery::DatptFile f;
        std::string error;
        EXPECT_FALSE(recovery::read_datpt(path, f, error)) << c.name;
        EXPECT_NE(error.find("the file holds 3"), std::string::npos) << error;
    }
    recovery::DatptFile f;
    std::string error;
    EXPECT_FALSE(recovery::read_datpt(file + ".missing", f, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(RelativeDifference, Cases) {
    const struct {
        double a, b, floor, expected;
    } cases[] = {
        {1.0, 1.0, 0.0, 0.0},
        {-2.0, -2.0 * (1 + 4e-6), 0.0, 4e-6 / (1 + 4e-6)},
        {0.0, 1e-20, 0.0, 1.0},    // strict without a floor
        {0.0, 1e-20, 1e-15, 0.0},  // noise around zero under the floor
        {1.0, -1.0, 0.0, 2.0},
        {NaN, NaN, 0.0, 0.0},
        {NaN, 1.0, 1e30, INF},
        {INF, INF, 0.0, 0.0},
        {INF, -INF, 0.0, INF},
        {1.0, INF, 0.0, INF},
    };
    for (const auto& c : cases) {
        const double rel = recovery::relative_difference(c.a, c.b, c.floor);
        if (std::isinf(c.expected)) {
            EXPECT_EQ(rel, INF) << c.a << " " << c.b;
        } else {
            EXPECT_NEAR(rel, c.expected, 1e-15) << c.a << " " << c.b << " floor " << c.floor;
        }
        EXPECT_EQ(recovery::relative_difference(c.a, c.b, c.floor), recovery::relative_difference(c.b, c.a, c.floor));
    }
}

TEST_F(DatptTools, CompareProgramIgnoresTheDateAndCatchesAnyValue) {
    const std::string tool = DATPT_COMPARE_PATH;
    // Another run's date and time in comment line 1: the same results.
    const std::string redated = variant("redated.dat", 72 + 47, "  date=06.03.2024 t=09:15");
    ToolRun r = run_tool(tool + " " + in_quotes(file) + " " + in_quotes(redated));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("within"), std::string::npos) << r.output;

    // One diode voltage off by 2e-6: beyond the default, within 1e-5; the
    // place is named.
    const std::string moved = variant("moved.dat", value_offset(2, recovery::DIODE_VOLTAGE), bytes_of(-2.5 * (1 + 2e-6)));
    r = run_tool(tool + " " + in_quotes(file) + " " + in_quotes(moved));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("point 2 (t = 5.000000e-07 s) UDIO"), std::string::npos) << r.output;
    r = run_tool(tool + " --rel 1e-5 " + in_quotes(file) + " " + in_quotes(moved));
    EXPECT_EQ(r.status, 0) << r.output;

    // The last point's time, and a NaN where a number was, are values too.
    const std::string late = variant("late.dat", value_offset(3, recovery::TIME), bytes_of(1.3e-6));
    EXPECT_EQ(run_tool(tool + " --rel 1e-3 " + in_quotes(file) + " " + in_quotes(late)).status, 1);
    const std::string nan = variant("nan.dat", value_offset(1, 8), bytes_of(NaN));
    EXPECT_EQ(run_tool(tool + " --rel 1 " + in_quotes(file) + " " + in_quotes(nan)).status, 1);

    // One point fewer: the shared points agree, the files still differ.
    const std::int32_t two = 2;
    const std::string shorter = variant("shorter.dat", 0, std::string(reinterpret_cast<const char*>(&two), 4));
    r = run_tool(tool + " --rel 1 " + in_quotes(file) + " " + in_quotes(shorter));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("point count 3 against 2"), std::string::npos) << r.output;

    // A file that cannot be read is no verdict.
    EXPECT_EQ(run_tool(tool + " " + in_quotes(file) + " " + in_quotes(file + ".missing")).status, 2);
    EXPECT_EQ(run_tool(tool + " --rel x " + in_quotes(file) + " " + in_quotes(file)).status, 2);
}

TEST_F(DatptTools, ConverterWritesRowsAndForwardVoltage) {
    const std::string tool = DATPT_TO_TEXT_PATH;
    const std::string rows = drive.root() + "/rows.txt";
    ToolRun r = run_tool(tool + " " + in_quotes(file) + " " + in_quotes(rows));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "vf = 8.7500000e-01\n");
    const std::string text = drive.read_file("C:\\rows.txt");
    EXPECT_EQ(text.substr(0, text.find('\n')), "1.0000000000e-06 1.0000000000e+02 1.0000000000e-06 8.7500000000e-01");

    // A file that starts after the switch has no forward voltage: a failure.
    const std::string late = variant("late.dat", value_offset(1, recovery::TIME), bytes_of(1e-9));
    r = run_tool(tool + " " + in_quotes(late) + " " + in_quotes(rows));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no time point at or before the switch"), std::string::npos) << r.output;
}

}  // namespace

}  // namespace datpt_tools_test
