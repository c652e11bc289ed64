// A raster page for tests: a library state of its own (not the thread's
// record), a page opened on it, pixel readers, and a writer of the page as
// a netpbm picture for independent readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"

namespace rastertest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

class PageTest : public ::testing::Test {
protected:
    void TearDown() override {
        plotlib::freeDriverState(plotlib::driverStateOf(*state_));
        state_->driverRecords[plotlib::kDriverState] = nullptr;
    }

    plotlib::LibraryState& state() { return *state_; }
    plotlib::DriverState& ds() { return plotlib::ensureDriverState(*state_); }

    // Opens a page of the given size: colourMode 0 indexed, 1 RGBA.
    void open(int width, int height, int colourMode, int background = 0) {
        int w = width, h = height, status = -1;
        plotlib::qqvopen(*state_, 2969, 2099, w, h, 1, background, colourMode, status);
        ASSERT_EQ(status, 0);
    }

    // A grey-ramp table with a few distinct entries: entry i is (i, i, i)
    // except 1 red, 2 green, 3 blue.
    void loadTestTable() {
        std::vector<int32_t> table(256);
        for (int i = 0; i < 256; ++i) table[i] = i * 65536 + i * 256 + i;
        table[1] = 0xFF0000;
        table[2] = 0x00FF00;
        table[3] = 0x0000FF;
        plotlib::qqvvlt(*state_, 1, table.data());
    }

    uint8_t index(int x, int y) { return plotlib::pageRow(ds(), y)[x]; }
    Rgba rgba(int x, int y) {
        const uint8_t* p = plotlib::pageRow(ds(), y) + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    // Whether pixel (x, y) differs from a freshly erased black page.
    bool drawn(int x, int y) {
        if (!ds().alphaRgba) return index(x, y) != 0;
        const Rgba p = rgba(x, y);
        return p.r != 0 || p.g != 0 || p.b != 0 || p.a != 0;
    }
    // Every drawn pixel of the page, row by row.
    std::vector<std::pair<int, int>> drawnPixels() {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < ds().pixelHeight; ++y)
            for (int x = 0; x < ds().pixelWidth; ++x)
                if (drawn(x, y)) out.emplace_back(x, y);
        return out;
    }

    // The page as a PGM (indexed, the index as grey) or PPM (RGBA, alpha
    // dropped) picture.
    bool writeNetpbm(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return false;
        const bool rgb = ds().alphaRgba;
        std::fprintf(f, "%s\n%d %d\n255\n", rgb ? "P6" : "P5", ds().pixelWidth, ds().pixelHeight);
        for (int y = 0; y < ds().pixelHeight; ++y) {
            for (int x = 0; x < ds().pixelWidth; ++x) {
                if (rgb) {
                    const Rgba p = rgba(x, y);
                    std::fputc(p.r, f);
                    std::fputc(p.g, f);
                    std::fputc(p.b, f);
                } else {
                    std::fputc(index(x, y), f);
                }
            }
        }
        return std::fclose(f) == 0;
    }

    std::unique_ptr<plotlib::LibraryState> state_ = std::make_unique<plotlib::LibraryState>();
};

}  // namespace rastertest
