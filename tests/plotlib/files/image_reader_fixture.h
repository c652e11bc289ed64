// Fixture of the picture readers' tests: a reader run into the read buffer
// or onto a true-colour raster page, the result as a picture, and pictures
// made and decoded by netpbm for comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "plotlib/draw/polyline.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"

namespace filestest {

using testsupport::Picture;

using Reader = void (*)(plotlib::LibraryState&, const char*, int, int, int, int, int, int&);

inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

class ImageReaderTest : public coretest::PlotSession {
protected:
    // Skips (fails on CI) when a tool is missing.
    static bool haveTools(std::initializer_list<const char*> tools) {
        for (const char* t : tools) {
            if (!testsupport::have(t)) {
                if (std::getenv("CI") != nullptr) ADD_FAILURE() << t << " is not installed";
                return false;
            }
        }
        return true;
    }

    // Reads into the buffer; the buffer's pixels as a picture, which is then
    // freed. A failing read must leave no buffer.
    int readIntoBuffer(Reader reader, const std::string& file, Picture& p) {
        int status = 99;
        reader(state(), file.c_str(), 0, 1000, 1000, 0, 0, status);
        plotlib::ImageReadBuffer* b = plotlib::imageBufferOf(state());
        if (status != 0) {
            EXPECT_EQ(b, nullptr);
            return status;
        }
        EXPECT_NE(b, nullptr);
        if (b == nullptr) return status;
        EXPECT_EQ(b->clipWidth, 1000);
        EXPECT_EQ(b->clipHeight, 1000);
        p.width = b->imageWidth;
        p.height = b->imageHeight;
        p.rgb.assign(b->pixels, b->pixels + 3 * static_cast<size_t>(p.width) * p.height);
        plotlib::qqimgfre(state(), nullptr, 0, 0, -1);
        return status;
    }

    // A true-colour raster page of width x height pixels, all black.
    void openPage(int width, int height) {
        plotlib::metafl("PPM");
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
    }
    // Pixels of row y of the page from column x on.
    std::vector<uint8_t> pageRow(int x, int y, int count) {
        std::vector<uint8_t> row(3 * static_cast<size_t>(count));
        plotlib::qqvrrow(state(), row.data(), x, y, count, 1, 1);
        return row;
    }

    // Opens the in-memory raster page (VIRT) of width x height pixels and
    // fills it: kind 0 lines and an area in colours, 1 nothing (one colour),
    // 2 pseudo-random colour indices. The page's pixels; the page stays open.
    Picture openFilledPage(int kind, int width, int height) {
        plotlib::metafl("VIRT");
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        EXPECT_EQ(state().level, 1);
        if (kind == 0) {
            plotlib::color("RED");
            plotlib::linwid(5);
            plotlib::line(100, 100, 2800, 1900);
            plotlib::color("GREEN");
            const int xs[4] = {1200, 1800, 1800, 1200}, ys[4] = {700, 700, 1400, 1400};
            plotlib::areaf(xs, ys, 4);
        } else if (kind == 2) {
            std::vector<uint8_t> noise(static_cast<size_t>(width));
            uint32_t seed = 12345;
            for (int y = 0; y < height; ++y) {
                for (uint8_t& v : noise) {
                    seed = seed * 1103515245u + 12345u;
                    v = static_cast<uint8_t>(seed >> 24);
                }
                plotlib::qqvwrow(state(), noise.data(), 0, y, width, 0);
            }
        }
        plotlib::qqflush(state());
        Picture page;
        page.width = state().windowWidth;
        page.height = state().windowHeight;
        page.rgb.resize(3 * static_cast<size_t>(page.width) * page.height);
        plotlib::qqimgrow(state(), state().deviceCode, page.rgb.data(), 0, 0, page.width, page.height, 1);
        return page;
    }

    static Picture netpbm(const std::string& command) {
        Picture p;
        EXPECT_TRUE(run(command + " > expected.ppm 2>/dev/null")) << command;
        EXPECT_TRUE(testsupport::readPpm("expected.ppm", p));
        return p;
    }
    static void expectSame(const Picture& got, const Picture& expected) {
        ASSERT_EQ(got.width, expected.width);
        ASSERT_EQ(got.height, expected.height);
        size_t differ = 0;
        for (size_t k = 0; k < got.rgb.size(); ++k) differ += got.rgb[k] != expected.rgb[k];
        EXPECT_EQ(differ, 0u);
    }

    // A 37 x 23 colour ramp with flat areas, as PPM.
    static void writeTestPpm(const std::string& name, int width = 37, int height = 23) {
        std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char p[3] = {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 11),
                                      static_cast<unsigned char>((x + y) * 4)};
                if (x < 5) p[0] = 255, p[1] = 0, p[2] = 0;
                if (y < 3) p[0] = p[1] = p[2] = 0;
                bytes.append(reinterpret_cast<const char*>(p), 3);
            }
        write(name, bytes);
    }
};

}  // namespace filestest
