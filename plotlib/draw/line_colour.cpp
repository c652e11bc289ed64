/*
 * Converts between colour components 0..1 and ColourValues, and implements color and setrgb, both
 * of which end in qqsetclr. qqrgbclr packs an explicit colour whose top byte is 1. qqclrrgb reads
 * such a colour back byte by byte and sends every other value through the colour table. The HALF
 * keyword of color uses both to average the current and the background colour.
 */
#include "plotlib/draw/line_colour.h"

#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// The 0.001 tolerance lets rounding noise just past 0 or 1 through as valid input.
inline bool in_component_range(double v) { return v >= -0.001 && v <= 1.001; }

inline int component_byte(double v) {
    // Example: 0.5 gives 127.5 + 0.5 = 128 after truncation, and -0.001 gives 0.245, which
    // truncates to 0.
    const int b = static_cast<int>(v * 255.0 + 0.5);
    return b < 0 ? 0 : b > 255 ? 255 : b;
}

}  // namespace

ColourValue qqrgbclr(double r, double g, double b) {
    if (!in_component_range(r) || !in_component_range(g) || !in_component_range(b)) return -1;
    // Red goes to the low byte and blue to the third. Example: (1, 0, 0) gives 0x010000FF.
    return 0x01000000 + component_byte(b) * 65536 + component_byte(g) * 256 + component_byte(r);
}

void qqclrrgb(const LibraryState& state, ColourValue colour, double& r, double& g, double& b) {
    int red, green, blue;
    // A top byte of 1 marks an explicit colour. Any other value is a table index; only its low
    // byte is used, so larger values wrap.
    if (((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1) {
        red = colour & 0xFF;
        green = (colour >> 8) & 0xFF;
        blue = (colour >> 16) & 0xFF;
    } else {
        qqclrbyt(state.colourTable[static_cast<uint32_t>(colour) % 256], red, green, blue);
    }
    r = red / 255.0;
    g = green / 255.0;
    b = blue / 255.0;
}

void color(const char* keyword) {
    LibraryState* state = qqlevel(1, 3, "color");
    if (state == nullptr) return;
    // k is the 1-based position of the keyword among the 13 entries; 0 means nothing is changed.
    const int k = qqkeyw(*state, "WHIT+RED +GREE+YELL+BLUE+ORAN+CYAN+MAGE+BLAC+FORE+BACK+GRAY+HALF",
                         13, keyword);
    if (k == 0) return;
    ColourValue colour;
    if (k <= 9) {
        colour = state->keywordColours[k - 1];
    } else if (k == 10) {
        colour = state->foregroundColour;
    } else if (k == 11) {
        colour = state->backgroundColour;
    } else if (k == 12) {
        colour = 0x01808080;
    } else {
        // HALF: each component is the mean of the current and the background colour.
        double r1, g1, b1, r2, g2, b2;
        qqclrrgb(*state, state->currentColour, r1, g1, b1);
        qqclrrgb(*state, state->backgroundColour, r2, g2, b2);
        colour = qqrgbclr((r1 + r2) * 0.5, (g1 + g2) * 0.5, (b1 + b2) * 0.5);
    }
    qqsetclr(*state, colour);
}

void setrgb(double r, double g, double b) {
    LibraryState* state = qqlevel(1, 3, "setrgb");
    if (state == nullptr) return;
    const ColourValue colour = qqrgbclr(r, g, b);
    // A component out of range gives warning 2 and leaves the colour as it was.
    if (colour == -1) {
        qqwarn(*state, 2);
        return;
    }
    qqsetclr(*state, colour);
}

}  // namespace plotlib
