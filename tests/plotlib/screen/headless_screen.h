// Fixture for tests of the screen driver's windows without a display: the
// window layer in memory with a screen of a chosen size and depth, a fresh
// library state per test, and every window gone at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/core/plot_session.h"

namespace screentest {

class HeadlessScreen : public coretest::PlotSession {
protected:
    void SetUp() override {
        coretest::PlotSession::SetUp();
        useScreen(nullptr);
    }
    void TearDown() override {
        coretest::PlotSession::TearDown();
        ::unsetenv("KAVRO_SCREEN");
        winlayer::reloadScreen();
    }

    // A screen "WxHxD" (null: the default 1920 x 1080 x 32). Releases the
    // driver first: the layer reads its screen only while no window exists.
    void useScreen(const char* screen) {
        fresh_state();
        ::setenv("KAVRO_HEADLESS", "1", 1);
        if (screen != nullptr)
            ::setenv("KAVRO_SCREEN", screen, 1);
        else
            ::unsetenv("KAVRO_SCREEN");
        ASSERT_EQ(winlayer::windowCount(), 0);
        ASSERT_TRUE(winlayer::reloadScreen());
        // Nothing a test before left in the queue (a quit) reaches this one.
        winlayer::MSG msg;
        while (winlayer::PeekMessageA(&msg, nullptr, 0, 0, winlayer::PM_REMOVE)) {
        }
    }

    plotlib::DriverState& ds() { return *plotlib::driverStateOf(state()); }
    plotlib::WindowTable& table() { return *ds().windowTable; }

    // Opens the screen device as grvini does: page in device units, window
    // placement 0 unless given; returns the client size.
    struct Opened {
        int x, y, width, height, depth, clientWidth, clientHeight;
    };
    Opened openScreen(int deviceCode, int pageWidth = 2969, int pageHeight = 2099, int placement = 0, int x = 0,
                      int y = 0, int width = 0, int height = 0, int background = 0) {
        Opened o{x, y, width, height, 0, 0, 0};
        plotlib::qqwopen(state(), deviceCode, pageWidth, pageHeight, placement, o.x, o.y, o.width, o.height,
                         o.depth, o.clientWidth, o.clientHeight, background);
        return o;
    }

    static std::string titleOf(winlayer::HWND window) {
        char text[128] = {};
        winlayer::GetWindowTextA(window, text, sizeof text);
        return text;
    }
    static winlayer::RECT outerOf(winlayer::HWND window) {
        winlayer::RECT r{};
        winlayer::GetWindowRect(window, &r);
        return r;
    }
    static winlayer::RECT clientOf(winlayer::HWND window) {
        winlayer::RECT r{};
        winlayer::GetClientRect(window, &r);
        return r;
    }
};

}  // namespace screentest
