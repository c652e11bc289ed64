// Glyph outlines of a context's font for the OpenGL font display lists.
#pragma once

#include <utility>
#include <vector>

#include "platform/window/window.h"

namespace winlayer {

struct Outline {
    std::vector<std::vector<std::pair<double, double>>> contours;  // em units, y up
    double advance;                                                 // em units
};

// The outline of a character of the context's font: codes below 256 are
// Windows-1252 bytes, larger ones 16-bit characters (curves flattened);
// false without a font or glyph.
bool glyphOutline(HDC hdc, unsigned code, Outline& out);

}  // namespace winlayer
