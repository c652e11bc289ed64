// The programs' road through the upper-case entries on the screen: a plot in
// an XWIN window with a filled page, lines of one colour and a centred text
// in a Windows font of another, ended by a RETURN queued before GRVFIN's
// wait. The window stays (NOERASE) and its image is checked: pixels of the
// line colour along each line, pixels of the text colour inside the text's
// box and nowhere else. Shared by the headless test and the one under
// xvfb-run.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/gravex.h"
#include "plotlib/life/entries.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/window_table.h"

namespace roadtest {

// A text as a program passes it: blank-padded to `width` characters.
struct Padded {
    Padded(const char* text, int width) : s(text) {
        if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
    }
    TextDescriptor d() const { return {s.data(), static_cast<int32_t>(s.size())}; }
    std::string s;
};

struct Rgb {
    int r, g, b;
};

inline Rgb rgbOf(const plotlib::LibraryState& state, plotlib::ColourValue colour) {
    double r = 0, g = 0, b = 0;
    plotlib::qqclrrgb(state, colour, r, g, b);
    return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
            static_cast<int>(std::lround(b * 255))};
}

struct Line {
    int x1, y1, x2, y2;
};

// What the road drew, in page units, and what the window shows.
struct Road {
    Line lines[3] = {{200, 300, 2700, 300}, {200, 600, 2700, 1900}, {1500, 1950, 2800, 400}};
    const char* text = "GRAVEX road";
    int textX = 1480, textY = 900, textHeight = 90;
    int textLength = 0;  // nlmess of the text
    double scale = 0;    // deviceScale
    Rgb page{}, line{}, ink{};
    winlayer::HWND window = nullptr;
    int level = -1;  // after GRVFIN
};

// Runs the road; the window is left open.
inline Road runRoad() {
    Road road;
    METAFL(Padded("XWIN", 8).d());
    SETPAG(Padded("DA4L", 8).d());
    GRVINI();
    plotlib::LibraryState* s = plotlib::qqthrst();
    if (s == nullptr || s->level != 1) return road;
    plotlib::DriverState* ds = plotlib::driverStateOf(*s);
    if (ds == nullptr || ds->windowTable == nullptr) return road;
    WINKEY(Padded("RETURN", 8).d());
    WINMOD(Padded("NOERASE", 8).d());
    ERRMOD(Padded("PROTOCOL", 8).d(), Padded("OFF", 8).d());
    const int32_t white = 255;
    PAGFLL(white);
    road.page = rgbOf(*s, white);
    WINFNT(Padded("Arial", 20).d());
    HEIGHT(road.textHeight);
    COLOR(Padded("RED", 8).d());
    road.line = rgbOf(*s, s->currentColour);
    for (const Line& l : road.lines) LINE(l.x1, l.y1, l.x2, l.y2);
    COLOR(Padded("BLUE", 8).d());
    road.ink = rgbOf(*s, s->currentColour);
    TXTJUS(Padded("CENT", 8).d());
    road.textLength = plotlib::nlmess(road.text);
    MESSAG(Padded(road.text, 40).d(), road.textX, road.textY);
    road.scale = s->deviceScale;
    road.window = ds->windowTable->currentWindow;
    // The key that ends the page's wait, queued before the wait starts.
    winlayer::PostMessageA(road.window, winlayer::WM_KEYDOWN, winlayer::VK_RETURN, 0);
    GRVFIN();
    road.level = s->level;
    return road;
}

inline bool near(const uint8_t rgb[3], const Rgb& c, int tolerance) {
    return std::abs(rgb[0] - c.r) <= tolerance && std::abs(rgb[1] - c.g) <= tolerance &&
           std::abs(rgb[2] - c.b) <= tolerance;
}

// Checks the window's image against what the road drew.
inline void checkRoadImage(const Road& road) {
    ASSERT_EQ(road.level, 0);
    ASSERT_TRUE(winlayer::IsWindow(road.window)) << "NOERASE keeps the window";
    ASSERT_GT(road.scale, 0.2);
    ASSERT_GT(road.textLength, 0);
    const winlayer::ImageView image = winlayer::windowImage(road.window);
    ASSERT_NE(image.bits, nullptr);
    ASSERT_GT(image.width, 0);
    auto at = [&](int x, int y, uint8_t rgb[3]) { winlayer::imageRgb(image, x, y, rgb); };
    auto px = [&](double page) { return static_cast<int>(std::lround(page * road.scale)); };

    // The page is filled: a corner far from all drawing has the page colour.
    uint8_t rgb[3];
    at(3, 3, rgb);
    EXPECT_TRUE(near(rgb, road.page, 0)) << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);

    // Every line: the line colour within a pixel of 40 points along it.
    for (const Line& l : road.lines) {
        int found = 0;
        for (int k = 0; k <= 40; ++k) {
            const double t = k / 40.0;
            const int x = px(l.x1 + t * (l.x2 - l.x1)), y = px(l.y1 + t * (l.y2 - l.y1));
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy)
                for (int dx = -1; dx <= 1 && !hit; ++dx) {
                    at(x + dx, y + dy, rgb);
                    hit = near(rgb, road.line, 0);
                }
            found += hit ? 1 : 0;
        }
        EXPECT_EQ(found, 41) << "line " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
    }

    // The text: centred on textX, its top at textY. Ink of the text colour
    // inside its box, in its left and right halves; none outside the box
    // widened by a margin.
    const int left = px(road.textX - road.textLength / 2.0), right = px(road.textX + road.textLength / 2.0);
    const int top = px(road.textY), bottom = px(road.textY + road.textHeight);
    const int margin = px(road.textHeight);
    int inLeft = 0, inRight = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            at(x, y, rgb);
            if (!near(rgb, road.ink, 40)) continue;
            if (x >= left && x <= right && y >= top && y <= bottom) {
                (x < (left + right) / 2 ? inLeft : inRight) += 1;
            } else if (x < left - margin || x > right + margin || y < top - margin || y > bottom + margin) {
                ++outside;
            }
        }
    EXPECT_GT(inLeft, 50);
    EXPECT_GT(inRight, 50);
    EXPECT_EQ(outside, 0);
}

}  // namespace roadtest
