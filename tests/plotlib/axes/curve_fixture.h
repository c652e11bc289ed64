// Fixture for the curve tests: a plot opened on the GRAMET metafile device
// with every default of grvini, an axis system set up through the scaling
// store and the axis window (no axes drawn), and a recorder of the moves,
// draws and colours that reach the device (page coordinates).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/axes/axis_system.h"
#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace curvetest {

using drawtest::PathPoint;

class CurveTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("GRMT");
        plotlib::grvini();
        ASSERT_EQ(st().level, 1);
        plotlib::qqdspsnk(&CurveTest::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    plotlib::LibraryState& st() { return *plotlib::qqthrst(); }

    // A cartesian axis system at level 2 whose lower left corner is (ox, oy)
    // with axes of nx and ny plot units; (xa, ya) lies on the corner.
    void open_axes(double xa, double xe, double ya, double ye, int nx = 1001, int ny = 1001,
                   int ox = 500, int oy = 1500) {
        plotlib::LibraryState& s = st();
        s.axis.axisKind = 0;
        s.axis.axisLength[0] = nx;
        s.axis.axisLength[1] = ny;
        s.axis.axisOriginX = ox;
        s.axis.axisOriginY = oy;
        plotlib::qqaxsto(s, xa, xe, xa, (xe - xa) / 5, ya, ye, ya, (ye - ya) / 5);
        plotlib::qqaxwin(s, nx, ny);
        s.level = 2;
    }

    // The recorded points and colours, then forgotten.
    std::vector<PathPoint> take_points() {
        plotlib::qqflush(st());
        std::vector<PathPoint> out;
        out.swap(points_);
        return out;
    }
    std::vector<int> take_colours() {
        std::vector<int> out;
        out.swap(colours_);
        return out;
    }
    // Number of draws in a recorded path.
    static int draws(const std::vector<PathPoint>& pts) {
        int n = 0;
        for (const PathPoint& p : pts) n += p.op == plotlib::kPathDrawTo;
        return n;
    }
    // The path written as "M x y" / "D x y" items rounded to integers.
    static std::string path_text(const std::vector<PathPoint>& pts) {
        std::string out;
        for (const PathPoint& p : pts) {
            if (!out.empty()) out += ' ';
            out += p.op == plotlib::kPathMoveTo ? 'M' : 'D';
            out += std::to_string(static_cast<long>(std::lround(p.x))) + "," +
                   std::to_string(static_cast<long>(std::lround(p.y)));
        }
        return out;
    }

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<CurveTest*>(self);
        if (r.colour) {
            t->colours_.push_back(r.index);
            return;
        }
        if (r.op != plotlib::kPathDrawTo && r.op != plotlib::kPathMoveTo) return;
        const double scale = t->st().deviceScale;
        t->points_.push_back({r.op, r.x / scale, t->st().pageHeightDev - r.y / scale});
    }
    std::vector<PathPoint> points_;
    std::vector<int> colours_;
};

}  // namespace curvetest
