// The record the drawing benchmarks work on: level 1 on a device whose writer
// takes the points without output of its own (SVG), scale 1 on A4 landscape,
// the line defaults and a solid line.
#pragma once

#include "plotlib/core/state.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/draw/polyline.h"

inline plotlib::LibraryState& sink_plot_state() {
    plotlib::LibraryState* s = plotlib::qqlevel(0, 3, "bench");
    s->level = 1;
    s->deviceCode = 801;
    s->deviceScale = 1.0;
    s->unitScale = 1.0;
    s->pageWidthDev = 2969;
    s->pageHeightDev = 2099;
    plotlib::qqlindef(*s);
    s->lineWidth = 1;
    s->dashCount = 1;
    s->dashLength[0] = 1;
    plotlib::qqdshrst(*s);
    return *s;
}
