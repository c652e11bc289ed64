// Shared pieces of the z-buffer, triangle, lighting and depth-sort tests: a
// plot session on any device (screens headless), warnings caught from
// standard output, the "tri" records of a PostScript file, and a fixed 3-D
// view set straight into the state (box 2 x 2 x 2 seen from (4, -5, 4)).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/support/display_tools.h"

// A test that needs a tool fails without it in CI and is skipped elsewhere.
#define ZBUF_NEED_TOOL(tool)                                                     \
    do {                                                                         \
        if (!testsupport::have(tool)) {                                          \
            if (std::getenv("CI") != nullptr) FAIL() << tool << " is not installed"; \
            GTEST_SKIP() << tool << " is not installed";                         \
        }                                                                        \
    } while (0)

namespace zbuftest {

template <typename F>
std::string printed(F&& call) {
    coretest::StdoutCapture out;
    call();
    return out.text();
}

inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The six coordinates in front of each "tri" of a PostScript file (the
// procedure's definition in the prologue is not one).
inline std::vector<std::array<int, 6>> triRecords(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream in(text);
    std::string t;
    while (in >> t) tokens.push_back(t);
    std::vector<std::array<int, 6>> out;
    for (std::size_t i = 6; i < tokens.size(); ++i) {
        if (tokens[i] != "tri") continue;
        std::array<int, 6> r{};
        bool numbers = true;
        for (int k = 0; k < 6; ++k) {
            const std::string& s = tokens[i - 6 + k];
            char* end = nullptr;
            r[k] = static_cast<int>(std::strtol(s.c_str(), &end, 10));
            numbers = numbers && !s.empty() && *end == '\0';
        }
        if (numbers) out.push_back(r);
    }
    return out;
}

// The 3-D axis system's view as graf3d leaves it with the default box and
// view point, projected around the page point (cx, cy) with the given
// scale; user ranges 0..10 on every axis. Level 3.
inline void setView(plotlib::LibraryState& s, double cx, double cy, double scale) {
    auto& d = s.axis.d3;
    for (int a = 0; a < 3; ++a) {
        d.boxLength[a] = 2.0;
        d.scale3d[a][0] = 0.0;
        d.scale3d[a][1] = 10.0;
        d.scale3d[a][2] = 0.0;
        d.scale3d[a][3] = 2.0;
        d.logFlags3d[a] = 0;
        d.focusPoint[a] = 0.0;
    }
    d.viewPoint[0] = 4.0;
    d.viewPoint[1] = -5.0;
    d.viewPoint[2] = 4.0;
    plotlib::qqmat3d(d.viewPoint, d.focusPoint, 0.0, 0.2449787, 1.0, -1.0, 1.0, 0, d.viewMatrix);
    d.screenScale = scale;
    d.screenCentreX = cx;
    d.screenCentreY = cy;
    d.clipMode3d = 0;
    d.planeActive = 0;
    d.userTransformOn = 0;
    s.axis.axisKind = 3;
    s.level = 3;
}

// Page position (plot units, without the page origin) and depth of a box
// point under that view.
inline void project(const plotlib::LibraryState& s, double x, double y, double z, double& px, double& py,
                    double& depth) {
    double X, Y, Z, W;
    plotlib::qqhom3d(s, x, y, z, X, Y, Z, W);
    const auto& d = s.axis.d3;
    px = d.screenCentreX + d.screenScale * X / W;
    py = d.screenCentreY - d.screenScale * Y / W;
    depth = Z / W;
}

class Session : public screentest::HeadlessScreen {
protected:
    // Opens a plot on the device; the picture size is the window's.
    void open(const char* device, int width = 300, int height = 200) {
        plotlib::metafl(device);
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1) << device;
    }
};

}  // namespace zbuftest
