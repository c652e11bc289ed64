// Fixture for the shielded-region and horizon tests: a plot opened on the
// GRAMET metafile device with every default of grvini, a recorder of the
// moves and draws that reach the device (page coordinates), and helpers that
// read the region store.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/shields.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace shieldtest {

using drawtest::PathPoint;

// One stored region as read back from the store.
struct Region {
    int kind, object, digit, number;
    std::vector<int> values;  // the kind's values after the number
};

class ShieldTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("GRMT");
        plotlib::grvini();
        ASSERT_EQ(st().level, 1);
        plotlib::qqdspsnk(&ShieldTest::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    plotlib::LibraryState& st() { return *plotlib::qqthrst(); }

    std::vector<Region> regions() {
        std::vector<Region> out;
        const plotlib::LibraryState::ShieldBuffer& b = st().shields;
        for (int pos = 0; pos < b.shieldValueCount; pos += plotlib::qqshdlen(b.shieldValues + pos)) {
            const int16_t* v = b.shieldValues + pos;
            Region r{v[0] / 100, (v[0] / 10) % 10, v[0] % 10, v[1], {}};
            const int len = plotlib::qqshdlen(v);
            for (int k = 2; k < len; ++k) r.values.push_back(v[k]);
            out.push_back(r);
        }
        return out;
    }

    // A page line from (x1, y1) to (x2, y2) through the pipeline.
    void page_line(double x1, double y1, double x2, double y2) {
        plotlib::qqpline(st(), x1, y1);
        plotlib::qqpadd(st(), x2, y2);
        plotlib::qqflush(st());
    }
    // The recorded points, then forgotten.
    std::vector<PathPoint> take_points() {
        plotlib::qqflush(st());
        std::vector<PathPoint> out;
        out.swap(points_);
        return out;
    }
    // Length of the drawn pieces of the recorded path.
    static double drawn_length(const std::vector<PathPoint>& pts) {
        double sum = 0.0;
        for (size_t i = 1; i < pts.size(); ++i)
            if (pts[i].op == plotlib::kPathDrawTo)
                sum += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
        return sum;
    }

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<ShieldTest*>(self);
        if (r.colour) return;
        if (r.op != plotlib::kPathDrawTo && r.op != plotlib::kPathMoveTo) return;
        const double scale = t->st().deviceScale;
        t->points_.push_back({r.op, r.x / scale, t->st().pageHeightDev - r.y / scale});
    }
    std::vector<PathPoint> points_;
};

}  // namespace shieldtest
