// Fixture of the 3-D axis tests: a plot opened on a plotter file (HPGL, whose
// pen moves are read back as segments) or on the raster page, warnings
// captured from standard output, and the label and name texts the axis
// drawing hands to the text routine.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_system3d.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/support/temp_drive.h"

namespace view3dtest {

struct Text {
    std::string text;
    int x, y, angle, height;
};

// A pen-down segment in plot coordinates.
struct Segment {
    double x0, y0, x1, y1;
};

class Plot3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        plotlib::qqaxtsnk(&Plot3dTest::sink, this);
    }
    void TearDown() override {
        plotlib::qqaxtsnk(nullptr, nullptr);
        if (plotlib::qqthrst() != nullptr && plotlib::qqthrst()->level > 0) close();
        reset();
    }
    static void reset() {
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    static void sink(void* context, const char* text, int x, int y, int angle, int height) {
        static_cast<Plot3dTest*>(context)->texts.push_back({text, x, y, angle, height});
    }

    // Opens a plot on "HPGL" (file c:\plot.hpg) or "VIRT".
    void open(const char* device = "HPGL") {
        plotlib::metafl(device);
        hpgl_ = std::string(device) == "HPGL";
        if (hpgl_) plotlib::setfil("c:\\plot.hpg");
        plotlib::grvini();
        plotlib::errmod("PROT", "OFF");
        ASSERT_NE(plotlib::qqthrst(), nullptr);
    }
    // Ends the plot; the segments of an HPGL plot are then in `segments`.
    void close() {
        scale_ = state().deviceScale;
        height_ = state().pageHeightDev;
        plotlib::grvfin();
        if (!hpgl_) return;
        hpgl_ = false;
        read_segments(drive.read_file("c:\\plot.hpg"));
        // The next plot of the test writes the same name anew.
        std::remove(drive.host("c:\\plot.hpg").c_str());
    }
    plotlib::LibraryState& state() { return *plotlib::qqthrst(); }
    plotlib::LibraryState::AxisSystem& axis() { return state().axis; }
    plotlib::LibraryState::AxisSystem::AxisSystem3d& d3() { return state().axis.d3; }

    // The twelve scaling values, the same on every axis.
    static void graf3d_all(double a, double e, double first, double step) {
        plotlib::graf3d(a, e, first, step, a, e, first, step, a, e, first, step);
    }

    // Plot coordinates of a box point.
    static void project(double x, double y, double z, double& px, double& py) {
        plotlib::qqtrf3d(x, y, z, px, py);
    }

    // Whether a segment joins the two plot points (either way), within tol
    // plot units.
    bool has_segment(double ax, double ay, double bx, double by, double tol = 1.5) const {
        for (const Segment& s : segments) {
            const bool forward = std::fabs(s.x0 - ax) < tol && std::fabs(s.y0 - ay) < tol &&
                                 std::fabs(s.x1 - bx) < tol && std::fabs(s.y1 - by) < tol;
            const bool backward = std::fabs(s.x0 - bx) < tol && std::fabs(s.y0 - by) < tol &&
                                  std::fabs(s.x1 - ax) < tol && std::fabs(s.y1 - ay) < tol;
            if (forward || backward) return true;
        }
        return false;
    }
    // Whether a segment starts or ends at the plot point.
    bool touches(double x, double y, double tol = 1.5) const {
        for (const Segment& s : segments) {
            if (std::fabs(s.x0 - x) < tol && std::fabs(s.y0 - y) < tol) return true;
            if (std::fabs(s.x1 - x) < tol && std::fabs(s.y1 - y) < tol) return true;
        }
        return false;
    }

    std::vector<Text> texts;
    std::vector<Segment> segments;
    testsupport::TempDrive drive;

private:
    // HPGL pen moves: device units, y upward from the page's lower edge.
    void read_segments(const std::string& file) {
        const double scale = scale_;
        const int height = height_;
        std::regex item("P([UD])(-?[0-9]+),(-?[0-9]+);");
        double x = 0, y = 0;
        for (std::sregex_iterator it(file.begin(), file.end(), item), end; it != end; ++it) {
            const double nx = std::stoi((*it)[2]) / scale;
            const double ny = height - std::stoi((*it)[3]) / scale;
            if ((*it)[1] == "D") segments.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }

    bool hpgl_ = false;
    double scale_ = 1.0;
    int height_ = 0;
};

// Whether the captured standard output holds a line with warning n of the
// routine.
inline bool warned(const std::string& out, int n, const char* routine = "graf3d") {
    const std::string number = " <<<< Warning " + std::to_string(n) + ":";
    const std::string name = std::string(" in ") + routine + "!";
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.find(number) != std::string::npos && line.find(name) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace view3dtest
