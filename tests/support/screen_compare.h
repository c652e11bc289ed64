// Screenshots of the virtual X display for the viewers' window tests: the
// place of a window's client area and how far it differs from a picture.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/display_tools.h"

namespace testsupport {

// The first of the tools these tests use that is not installed, or null.
inline const char* missingScreenTool() {
    for (const char* tool : {"xdotool", "xwd", "xwdtopnm", "pngtopnm", "ppmtoppm"})
        if (!have(tool)) return tool;
    return nullptr;
}

// The place that `xdotool getwindowgeometry --shell` wrote into a file.
inline bool readWindowPlace(const std::string& file, int& x, int& y) {
    x = y = -1;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
    }
    return x >= 0 && y >= 0;
}

// Client-area place of the first visible window whose name holds `name`
// (xdotool), or false.
inline bool windowPlace(const std::string& name, const std::string& scratch, int& x, int& y) {
    const std::string cmd = "id=$(timeout 60 xdotool search --sync --onlyvisible --name '" + name +
                            "' | head -n 1) && xdotool getwindowgeometry --shell \"$id\" > '" + scratch + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    return readWindowPlace(scratch, x, y);
}

// A saved PNG as a picture (pngtopnm, ppmtoppm for grey pictures).
inline bool readPng(const std::string& png, const std::string& scratch, Picture& picture) {
    return std::system(("pngtopnm '" + png + "' | ppmtoppm > '" + scratch + "'").c_str()) == 0 &&
           readPpm(scratch, picture);
}

// The whole screen as a picture (xwd, xwdtopnm).
inline bool screenshot(const std::string& path, Picture& screen) {
    const std::string cmd = "xwd -silent -root | xwdtopnm > '" + path + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 && readPpm(path, screen);
}

// Samples of the picture that differ by more than `tolerance` in any
// channel from the screen area at (x, y); -1 when it does not fit.
inline long differingPixels(const Picture& screen, int x, int y, const Picture& picture, int tolerance) {
    if (x < 0 || y < 0 || x + picture.width > screen.width || y + picture.height > screen.height) return -1;
    long differ = 0;
    for (int row = 0; row < picture.height; ++row)
        for (int col = 0; col < picture.width; ++col) {
            const std::size_t s = (static_cast<std::size_t>(y + row) * screen.width + x + col) * 3;
            const std::size_t p = (static_cast<std::size_t>(row) * picture.width + col) * 3;
            for (int c = 0; c < 3; ++c) {
                const int d = static_cast<int>(screen.rgb[s + c]) - static_cast<int>(picture.rgb[p + c]);
                if (d > tolerance || d < -tolerance) {
                    ++differ;
                    break;
                }
            }
        }
    return differ;
}

}  // namespace testsupport
