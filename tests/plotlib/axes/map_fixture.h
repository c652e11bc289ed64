// Fixture for the map tests: a plot opened on the GRAMET metafile device
// (DA4L, 2969 x 2099 plot units, scale 1) with every default of grvini, the
// warnings written to standard output captured, and a recorder of the
// polylines that reach the device, in page coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"

namespace maptest {

struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

class MapTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("GRMT");
        plotlib::setpag("DA4L");
        plotlib::grvini();
        plotlib::errmod("PROT", "OFF");
        plotlib::qqdspsnk(&MapTest::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    plotlib::LibraryState& st() { return *plotlib::qqthrst(); }

    // The polylines drawn so far (flushed first), then forgotten.
    std::vector<Polyline> take_lines() {
        plotlib::qqflush(st());
        std::vector<Polyline> out;
        out.swap(lines_);
        return out;
    }
    // Every point drawn so far, then forgotten.
    std::vector<Pt> take_points() {
        std::vector<Pt> out;
        for (const Polyline& l : take_lines()) out.insert(out.end(), l.begin(), l.end());
        return out;
    }

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<MapTest*>(self);
        if (r.colour) return;
        // GRAMET points are the page points times deviceScale, y turned over.
        const double scale = t->st().deviceScale;
        Pt p{r.x / scale, t->st().pageHeightDev - r.y / scale};
        if (r.op == plotlib::kPathMoveTo) {
            t->lines_.push_back({p});
        } else if (r.op == plotlib::kPathDrawTo) {
            if (t->lines_.empty()) t->lines_.push_back({});
            t->lines_.back().push_back(p);
        }
    }
    std::vector<Polyline> lines_;
};

// Straight two-point segments (the ticks) among the polylines.
struct Segment {
    double x1, y1, x2, y2;
};
inline std::vector<Segment> two_point_segments(const std::vector<Polyline>& lines) {
    std::vector<Segment> out;
    for (const Polyline& l : lines)
        if (l.size() == 2) out.push_back({l[0].x, l[0].y, l[1].x, l[1].y});
    return out;
}

}  // namespace maptest
