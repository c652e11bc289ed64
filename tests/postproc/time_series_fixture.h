// A time-series file built in a test, in the byte layout the simulator writes,
// and a run of the time-series branch on it with a scripted console.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/curve_files.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"
#include "tests/support/temp_drive.h"
#include "tests/support/file_contents.h"

namespace postproc_test {

inline constexpr std::string_view SERIES_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
inline constexpr std::string_view PLOT_DIR = "C:\\Kavro_win\\Kavro_plot\\";

using Point = std::array<double, 9>;

// Point k of a made-up run: time k * 1.0E-6 and values that tell the
// quantity and the point apart (quantity q of point k is q * 100 + k).
inline Point made_point(int k) {
    Point p{};
    p[0] = k * 1.0E-6;
    for (int q = 1; q <= 8; ++q) p[q] = q * 100.0 + k;
    return p;
}

inline std::vector<Point> made_points(int n) {
    std::vector<Point> points;
    for (int k = 1; k <= n; ++k) points.push_back(made_point(k));
    return points;
}

struct SeriesFile {
    std::vector<Point> points;
    static constexpr std::int32_t COUNT_POINTS = INT32_MIN;
    std::int32_t NT = COUNT_POINTS;  // header count; COUNT_POINTS: the number of points
    double TLAST = -1.0;       // header last time; -1: the time of the last point
    std::string label = "Voltage inductivity (V)";
    std::string header = "UL (V)";
    std::string comment1 = "Test run, one comment  date=12.12.2026 t=10:30";
    std::string comment2 = "second line, with commas";

    std::string bytes() const {
        std::string out(72 * (3 + points.size()), '\0');
        const std::int32_t nt = NT != COUNT_POINTS ? NT : static_cast<std::int32_t>(points.size());
        const double tlast = TLAST != -1.0 ? TLAST : (points.empty() ? 0.0 : points.back()[0]);
        const std::int32_t nx = 100;
        std::memcpy(&out[0], &nt, 4);
        std::memcpy(&out[4], &nx, 4);
        put(out, 8, label, 40);
        put(out, 48, header, 15);
        std::memcpy(&out[63], &tlast, 8);
        put(out, 72, comment1, 72);
        put(out, 144, comment2, 72);
        for (std::size_t k = 0; k < points.size(); ++k) std::memcpy(&out[72 * (3 + k)], points[k].data(), 72);
        return out;
    }

    static void put(std::string& out, std::size_t at, std::string_view text, std::size_t n) {
        std::string field(text.substr(0, n));
        field.resize(n, ' ');
        out.replace(at, n, field);
    }
};

inline std::string plot_name(std::string_view nn) {
    return std::string(PLOT_DIR) + "CURVIX" + std::string(nn) + ".PLT";
}

class TimeSeriesTest : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    bool stopped = false;

    void SetUp() override {
        postproc::reset_state();
        postproc::LANG = 2;
    }
    void TearDown() override { postproc::LANG = 2; }

    void write_series(const SeriesFile& f) { drive.write_file(SERIES_FILE, f.bytes()); }

    // Runs the branch with the console answers; returns the screen output.
    std::string run(std::string_view input, char delim = 'N') {
        postproc::DELIM = delim;
        testsupport::ConsoleCapture console(input);
        stopped = false;
        try {
            postproc::time_series_branch();
        } catch (const platform::ProgramStop&) {
            stopped = true;
        }
        platform::close_all_units();
        return console.output();
    }

    std::string plot(std::string_view nn) const { return drive.read_file(plot_name(nn)); }
    bool has_plot(std::string_view nn) const { return drive.exists(plot_name(nn)); }
};

}  // namespace postproc_test
