// Shared set-up of the picture tests of the 3-D viewer: a filled CB3D, a
// headless library, and the recorded library calls of the pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "viewer3d/survix_plots.h"

namespace survix_test {

inline const bool kHeadless = [] { return ::setenv("KAVRO_HEADLESS", "1", 1) == 0; }();

// A grid of nx x ny points with x = x0 + i*dx, t = t0 + j*dt and z from f.
template <typename F>
void fill_grid(int nx, int ny, double x0, double dx, double t0, double dt, F f) {
    survix::CB3DRecord& s = survix::CB3D;
    s.NX = nx;
    s.NY = ny;
    for (int i = 1; i <= nx; ++i) s.X(i) = x0 + (i - 1) * dx;
    for (int j = 1; j <= ny; ++j) s.T(j) = t0 + (j - 1) * dt;
    for (int i = 1; i <= nx; ++i) {
        for (int j = 1; j <= ny; ++j) survix::Z1[survix::zidx(i, j, ny)] = f(i, j);
    }
    s.XMIN = s.X(1);
    s.XMAX = s.X(nx);
    s.TMIN = s.T(1);
    s.TMAX = s.T(ny);
}

// Records the pictures' colour, line and text calls while it lives.
class Recording {
public:
    explicit Recording(bool pass_to_library) {
        rec_.pass_to_library = pass_to_library;
        survix::plot_recorder = &rec_;
    }
    ~Recording() { survix::plot_recorder = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<survix::PlotCall>& calls() { return rec_.calls; }

    // The lines, each with the colour set last before it.
    struct ColouredLine {
        std::string colour;
        int x1, y1, x2, y2;
    };
    std::vector<ColouredLine> lines() const {
        std::vector<ColouredLine> out;
        std::string colour;
        for (const auto& c : rec_.calls) {
            if (c.kind == 'C') colour = c.text;
            if (c.kind == 'L') out.push_back({colour, c.a, c.b, c.c, c.d});
        }
        return out;
    }
    std::vector<survix::PlotCall> texts() const {
        std::vector<survix::PlotCall> out;
        for (const auto& c : rec_.calls) {
            if (c.kind == 'M') out.push_back(c);
        }
        return out;
    }

private:
    survix::PlotRecorder rec_;
};

}  // namespace survix_test
