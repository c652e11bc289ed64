// Fixture for the text tests: a plot opened on the GRAMET metafile device
// (page 2969 x 2099, scale 1) with every default set by grvini, and a
// recorder of the polylines that reach the device, in page coordinates.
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

namespace texttest {

struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

class TextTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("GRMT");
        plotlib::grvini();
        plotlib::qqdspsnk(&TextTest::take, this);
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
    static size_t point_count(const std::vector<Polyline>& ls) {
        size_t n = 0;
        for (const Polyline& l : ls) n += l.size();
        return n;
    }

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<TextTest*>(self);
        if (r.colour) return;
        // GRAMET points are the page points times deviceScale, y turned over.
        double scale = t->st().deviceScale;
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

}  // namespace texttest
