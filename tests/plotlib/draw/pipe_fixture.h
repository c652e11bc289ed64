// Fixture for the line-drawing tests: a fresh state at level 1 on the GRAMET
// metafile device (scale 1, page 2969 x 2099), whose device points are the
// page points with y turned over, and a recorder of what reaches the device.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/draw/polyline.h"
#include "tests/support/plot_device.h"

namespace drawtest {

struct PathPoint {
    int op;  // 3 move, 2 draw
    double x, y;
};

inline bool near(const PathPoint& p, int op, double x, double y, double tol = 1e-6) {
    return p.op == op && std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol;
}

class PipeTest : public ::testing::Test {
protected:
    static constexpr int kPageHeight = 2099;

    PipeTest() : dev_(201, 1.0, 2969, kPageHeight, 24) {
        plotlib::LibraryState& s = dev_.state();
        s.unitScale = 1.0;
        plotlib::qqlindef(s);
        s.dashCount = 1;
        s.dashLength[0] = 1;
        plotlib::qqdshrst(s);
        s.lineWidth = 1;
        plotlib::qqdspsnk(&PipeTest::take, this);
    }
    ~PipeTest() override { plotlib::qqdspsnk(nullptr, nullptr); }

    plotlib::LibraryState& state() { return dev_.state(); }

    // Page points that reached the device, in order.
    std::vector<PathPoint> points;
    int colourChanges = 0;

    testsupport::PlotDevice dev_;

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<PipeTest*>(self);
        if (r.colour) {
            ++t->colourChanges;
            return;
        }
        if (r.op == plotlib::kPathDrawTo || r.op == plotlib::kPathMoveTo)
            t->points.push_back({r.op, r.x, kPageHeight - r.y});
    }
};

}  // namespace drawtest
