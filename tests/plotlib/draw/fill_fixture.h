// Fixture for the fill, symbol and coordinate tests: the line-drawing
// fixture (GRAMET device, recorder of device points) with the fill, symbol,
// arc and axis settings as every plot starts with them, and helpers that
// cut the recorded path into its segments.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plotlib/axes/axis_system.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/plot_coordinates.h"
#include "plotlib/draw/symbols.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace drawtest {

struct Segment {
    double x1, y1, x2, y2;
    double length() const { return std::hypot(x2 - x1, y2 - y1); }
    // Direction in degrees 0..180 on the page (y down), as a line has no sense.
    double direction() const {
        double a = std::atan2(y2 - y1, x2 - x1) * 180.0 / 3.14159265358979;
        if (a < 0.0) a += 180.0;
        if (a >= 179.5) a -= 180.0;
        return a;
    }
};

class FillTest : public PipeTest {
protected:
    FillTest() {
        plotlib::LibraryState& s = state();
        plotlib::qqfildef(s);
        plotlib::qqsymdef(s);
        plotlib::qqcrddef(s);
        plotlib::qqaxsdefs(s);
        // User coordinates are page coordinates with y upwards.
        s.axis.xFactor = 1.0;
        s.axis.yFactor = 1.0;
        s.axis.plotOriginY = s.pageHeightDev;
        plotlib::qqselpat(s, 0);
    }

    // The drawn segments of the recorded path, in page coordinates.
    std::vector<Segment> segments() const {
        std::vector<Segment> out;
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].op == plotlib::kPathDrawTo)
                out.push_back({points[i - 1].x, points[i - 1].y, points[i].x, points[i].y});
        return out;
    }
    int moves() const {
        int n = 0;
        for (const PathPoint& p : points) n += p.op == plotlib::kPathMoveTo;
        return n;
    }
};

}  // namespace drawtest
