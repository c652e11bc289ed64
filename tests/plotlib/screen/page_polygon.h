// A polygon filled on a raster page of its own, the reference for the screen
// devices' polygon fills: the page's pixels as red, green, blue rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"

namespace screentest {

inline std::vector<uint8_t> pagePolygonRgb(int width, int height, plotlib::ColourValue colour,
                                           const std::vector<double>& xs, const std::vector<double>& ys,
                                           int& overflow) {
    auto page = std::make_unique<plotlib::LibraryState>();
    int w = width, h = height, status = -1;
    plotlib::qqvopen(*page, 2969, 2099, w, h, 1, 0, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    plotlib::qqvclr(*page, colour);
    plotlib::qqvpoly(*page, xs.data(), ys.data(), static_cast<int>(xs.size()), overflow);
    plotlib::DriverState& ds = *plotlib::driverStateOf(*page);
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = plotlib::pageRow(ds, y) + 4 * x;
            rgb.insert(rgb.end(), p, p + 3);
        }
    plotlib::freeDriverState(&ds);
    page->driverRecords[plotlib::kDriverState] = nullptr;
    return rgb;
}

}  // namespace screentest
