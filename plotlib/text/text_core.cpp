// The text core: messag, height, angle, nlmess and the internal text
// routines. The pen is held in page coordinates (plot coordinates plus the
// origin offsets, y downwards); a text at angle a runs along (cos a, -sin a).
#include "plotlib/text/text_core.h"

#include <cmath>
#include <cstring>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"
#include "plotlib/text/control_codes.h"
#include "plotlib/text/formulas.h"
#include "plotlib/text/hardware_fonts.h"
#include "plotlib/text/postscript_fonts.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/truetype_fonts.h"

namespace plotlib {

namespace {

// Plot units to a device-style int: add 0.5 and cut toward zero, saturating.
int trunc_sat(double v) {
    // The function does not round. Callers that want rounding add 0.5 first, as messag does. NaN
    // gives 0.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Per-text state shared by qqtxt and nlmess.
void begin_text(LibraryState& state) {
    // A text works on cur* copies of the settings, which control sequences may change. Each text
    // starts again from the persistent values.
    state.measureOnly = 0;
    state.loadedAlphabet = 0;
    // The saved height and colour let end_text undo changes made inside the text.
    state.savedHeight = state.charHeight;
    state.savedColour = state.currentColour;
    state.curAlphabet = state.textAlphabet = state.baseAlphabet;
    state.curWidthFactor = state.widthFactor;
    state.curSpacingFactor = state.spacingFactor;
    state.curSlant = state.slant;
    state.curFixedPitch = state.fixedPitch;
    state.curFixedPitchFactor = state.fixedPitchFactor;
    state.baseOffset = state.raiseOffset = 0.0;
    // -1 marks that no character has been drawn yet, so qqstkchr adds no script gap at the start.
    state.fallbackState = -1;
    state.inSequence = 0;
}

// Height and colour back to their values at the start of the text.
void end_text(LibraryState& state) {
    // qqsethgt is used rather than a plain assignment so device fonts are selected again at the
    // old height.
    if (state.charHeight != state.savedHeight) qqsethgt(state, state.savedHeight);
    if (state.currentColour != state.savedColour) qqsetclr(state, state.savedColour);
}

void page_check(LibraryState& state, const char* what, int x, int y) {
    // No page check is made while a 3D plane is active.
    if (state.axis.d3.planeActive != 0) return;
    if (x >= 0 && x <= state.pageWidthDev && y >= 0 && y <= state.pageHeightDev) return;
    char text[81];
    std::snprintf(text, sizeof text, "%s (%5d/%5d) out of page", what, x, y);
    qqwarnt(state, 193, text);
}

// Whether the exponent and index characters occur in the codes (mixMode).
void scan_mix(const LibraryState& state, int n, int& e, int& i) {
    // Each flag adds one index band to the box height in text_box.
    e = i = 0;
    if (state.mixMode != 1) return;
    for (int k = 0; k < n; ++k) {
        if (state.codes[k] == state.expChar) e = 1;
        if (state.codes[k] == state.indexChar) i = 1;
    }
}

struct TextBox {
    int x0, y0, width, height;
};

// H, D and W come from a full measuring pass, which also overwrites state.codes.
TextBox text_box(LibraryState& state, const char* text, int nx, int ny, int e, int i) {
    int H = 0, D = 0, W = 0;
    qqtxtext(state, text, H, D, W);
    double h = state.charHeight;
    // A is the height that a raised or lowered part adds: with the defaults 0.8 + 0.6 - 1 = 0.4h.
    double A = (state.indexSize + state.indexShift - 1.0) * h;
    // F is the margin before the text. With box factor 1.5 and h 36, F = -18 and K = 36, so the
    // box is 36 wider and taller than the text.
    double F = -(state.boxMarginFactor - 1.0) * h;
    // G also lifts the box top for text taller than h and for each index band.
    double G = F - (H - h) - e * A - i * A;
    double K = 2.0 * (state.boxMarginFactor - 1.0) * h;
    TextBox b;
    // The offset (F along the text, G across it) is rotated and added to the start point.
    b.x0 = trunc_sat(F * state.angleCos + nx + G * state.angleSin);
    b.y0 = trunc_sat(ny - F * state.angleSin + G * state.angleCos);
    b.height = trunc_sat(H + K + D + e * A + i * A);
    b.width = trunc_sat(static_cast<double>(W) + trunc_sat(K));
    return b;
}

void fill_box(LibraryState& state, const TextBox& b) {
    double xs[4] = {0, 0, b.width - 1.0, b.width - 1.0};
    double ys[4] = {0, b.height - 1.0, b.height - 1.0, 0};
    for (int k = 0; k < 4; ++k) {
        double x = xs[k], y = ys[k];
        // Corners are rotated about the box origin in page coordinates, with y downward.
        xs[k] = state.angleCos * x + state.angleSin * y + b.x0;
        ys[k] = -state.angleSin * x + state.angleCos * y + b.y0;
    }
    ColourValue oldColour = state.currentColour;
    int oldPattern = state.fillPattern;
    // Colour and pattern 16 are switched only when they differ, and are put back after the fill.
    if (oldColour != state.textBgColour) qqsetclr(state, state.textBgColour);
    if (oldPattern != 16) qqselpat(state, 16);
    qqfilply(state, xs, ys, 4);
    if (oldPattern != 16) qqselpat(state, oldPattern);
    if (oldColour != state.textBgColour) qqsetclr(state, oldColour);
}

// The pen without the gap after the last character, rounded.
double pen_length(const LibraryState& state) {
    // The trailing gap after the last character is removed: three characters of width 20 with
    // spacing 4 leave the pen at 72 and give 68.
    double x = state.penX - state.angleCos * state.charSpacing;
    double y = state.penY + state.angleSin * state.charSpacing;
    return std::sqrt(x * x + y * y);
}

// Returns 0 when decoding fails or leaves nothing.
int measure(LibraryState& state, const char* text) {
    int n = qqutf8d(state, text, state.codes, 256, state.encodingSelector);
    if (n < 1) return 0;
    n = qqeushft(state, state.codes, n);
    if (n < 1) return 0;
    state.codeCount = n;
    // Pen and start are saved because measure may run in the middle of a drawn or continued text.
    double px = state.penX, py = state.penY, sx = state.startX, sy = state.startY;
    begin_text(state);
    state.measureOnly = 1;
    // The start point too: tabulator instructions measure from it.
    state.penX = state.penY = 0.0;
    state.startX = state.startY = 0.0;
    int length = 0;
    // A formula is measured by both passes of its reader.
    if (state.texMode == 1 && qqtexmsr(state) == 1) length = qqnint(pen_length(state));
    for (int k = 0; state.texMode != 1 && k < n; ++k) {
        int c = state.codes[k];
        // Exponent and index characters change only the height, not the pen, so the length stays
        // along the text.
        if (state.mixMode == 1 && (c == state.expChar || c == state.indexChar)) {
            qqsethgt(state, qqnint(state.charHeight * state.indexSize));
            continue;
        }
        if (state.mixMode == 1 && c == state.resetChar) {
            qqsethgt(state, state.savedHeight);
            continue;
        }
        qqdchar(state, c);
        int l = qqnint(pen_length(state));
        // The maximum is kept because tabulators can move the pen back.
        if (l > length) length = l;
    }
    end_text(state);
    state.penX = px;
    state.penY = py;
    state.startX = sx;
    state.startY = sy;
    state.measureOnly = 0;
    return length;
}

}  // namespace

void qqtxtdef(LibraryState& state) {
    state.fontMode = 0;
    // -1 means no background box.
    state.textBgColour = -1;
    state.textFrame = 0;
    state.mixMode = 0;
    state.expChar = '[';
    state.indexChar = ']';
    state.resetChar = '$';
    state.texCommandChar = '\\';
    state.indexShift = 0.6;
    state.indexSize = 0.8;
    state.boxMarginFactor = 1.5;
    state.texMode = 0;
    state.widthFactor = state.curWidthFactor = 1.0;
    state.spacingFactor = state.curSpacingFactor = 0.0;
    state.slant = state.curSlant = 0.0;
    state.fixedPitch = state.curFixedPitch = 0;
    state.fixedPitchFactor = state.curFixedPitchFactor = 0.0;
    state.fixedCellFactor = 1.4;
    state.baseOffset = state.raiseOffset = 0.0;
    state.baseAlphabet = state.curAlphabet = state.textAlphabet = 1;
    state.measureOnly = 0;
    state.encodingSelector = 0;
    state.hardwareFontKind = 1;
    state.fallbackState = -1;
    state.loadedAlphabet = 0;
    qqctldef(state);
    qqtexdef(state);
}

void qqsethgt(LibraryState& state, int n) {
    state.charHeight = n;
    // Resetting loadedAlphabet makes qqalpset recompute the stroke scales for the new height.
    state.loadedAlphabet = 0;
    // During measuring no device font is selected again.
    if (state.measureOnly == 1) return;
    if (state.fontMode == 2 && state.hardwareFontKind == 1) {
        char name[81];
        std::memcpy(name, state.fontName, sizeof name);
        winfnt(name);
    } else if (state.fontMode == 3) {
        char name[81];
        std::memcpy(name, state.fontName, sizeof name);
        BMPFNT(name);
    }
    if (state.fontMode == 1) qqpshgt(state);
}

void height(int n) {
    LibraryState* st = qqlevel(1, 3, "height");
    if (st == nullptr) return;
    // Heights outside 1..10000 are refused and nothing changes.
    if (qqrange(n, 1, 10000) != 0) return;
    qqsethgt(*st, n);
}

void angle(int degrees) {
    LibraryState& state = qqlvany("angle");
    state.textAngle = degrees;
    // A zero degToRad falls back to pi/180. The text then runs along (cos a, -sin a) on the y-down
    // page, so positive angles turn counterclockwise.
    double a = degrees * (state.degToRad != 0.0 ? state.degToRad : 3.14159265358979 / 180.0);
    state.angleSin = std::sin(a);
    state.angleCos = std::cos(a);
    // The rotation is part of this hardware font's selection, so it is selected again.
    if (state.fontMode == 2 && state.hardwareFontKind == 1) {
        char name[81];
        std::memcpy(name, state.fontName, sizeof name);
        winfnt(name);
    }
}

void messag(const char* text, int nx, int ny) {
    LibraryState* st = qqlevel(1, 3, "messag");
    if (st == nullptr || text == nullptr) return;
    LibraryState& state = *st;
    // 999, 999 means continue at the pen, and those coordinates are not flipped.
    if (!(nx == 999 && ny == 999)) ny = qqyflip(state, ny);
    double c = 0.0, v = 0.0;
    // Measured without the public entry, which would leave its own name for
    // the warnings of the drawing.
    if (state.textJustH == 1) c = measure(state, text) * 0.5;
    if (state.textJustH == 2) c = measure(state, text);
    // Vertical justification moves the start by half or all of the height across the text.
    if (state.textJustV == 1) v = state.charHeight * 0.5;
    if (state.textJustV == 2) v = state.charHeight;
    // 0.5 plus truncation rounds non-negative values.
    int x = trunc_sat(nx - c * state.angleCos - v * state.angleSin + 0.5);
    int y = trunc_sat(ny + c * state.angleSin - v * state.angleCos + 0.5);
    qqtxt(state, text, x, y);
}

int nlmess(const char* text) {
    LibraryState* st = qqlevel(1, 3, "nlmess");
    if (st == nullptr || text == nullptr) return 0;
    // The same length messag justifies by, or 0 for a null or undecodable text.
    return measure(*st, text);
}

void qqtxt(LibraryState& state, const char* text, int nx, int ny) {
    bool cont = nx == 999 && ny == 999;
    // The given point is the text's top. The pen sits h - 1 further across the text, on the
    // baseline: penY = ny + h - 1 at angle 0.
    double h1 = state.charHeight - 1.0;
    // A continued text's box lies at the continued text's start, the pen.
    int bx = cont ? qqnint(state.penX - state.originX - state.angleSin * h1) : nx;
    int by = cont ? qqnint(state.penY - state.originY - state.angleCos * h1) : ny;

    // The background is filled before the characters so the text lies on top. Its codes are
    // decoded only to find the mix characters.
    if (state.textBgColour != -1) {
        int n = qqutf8d(state, text, state.codes, 256, state.encodingSelector);
        if (n < 1) return;
        int e = 0, i = 0;
        scan_mix(state, n, e, i);
        fill_box(state, text_box(state, text, bx, by, e, i));
    }

    // Decoded again because text_box's measuring pass overwrote state.codes.
    int n = qqutf8d(state, text, state.codes, 256, state.encodingSelector);
    if (n < 1) return;
    n = qqeushft(state, state.codes, n);
    if (n < 1) return;
    state.codeCount = n;
    begin_text(state);
    if (!cont) {
        // In doubles: a coordinate near the int limits plus the origin must
        // not overflow.
        const double sx = static_cast<double>(nx) + state.originX;
        const double sy = static_cast<double>(ny) + state.originY;
        state.penX = sx + state.angleSin * h1;
        state.penY = sy + state.angleCos * h1;
        state.startX = state.penX;
        state.startY = state.penY;
        if (state.ctrlSeqOn == 1) {
            for (double& t : state.tabPositions) t = 0.0;
        }
        // The check uses the given start point, not the pen moved to the baseline.
        page_check(state, "Startpoint", qqnint(sx), qqnint(sy));
    }
    int e = 0, i = 0;
    if (state.texMode == 1) {
        qqtexdrw(state);
    } else if (state.mixMode == 1) {
        double shiftX = 0.0, shiftY = 0.0;
        for (int k = 0; k < n; ++k) {
            int c = state.codes[k];
            // An exponent raises the pen at the current height first and then shrinks. With h 40
            // and indexShift 0.6 it rises 24, and the height becomes 32.
            if (c == state.expChar) {
                double b = state.charHeight * state.indexShift;
                state.penX -= b * state.angleSin;
                state.penY -= b * state.angleCos;
                shiftX += b * state.angleSin;
                shiftY += b * state.angleCos;
                qqsethgt(state, qqnint(state.charHeight * state.indexSize));
                e = 1;
            } else if (c == state.indexChar) {
                // An index shrinks first and then lowers by the smaller shift: 0.6 * 32 = 19.2
                // from h 40.
                qqsethgt(state, qqnint(state.charHeight * state.indexSize));
                double b = state.charHeight * state.indexShift;
                state.penX += b * state.angleSin;
                state.penY += b * state.angleCos;
                shiftX -= b * state.angleSin;
                shiftY -= b * state.angleCos;
                i = 1;
            } else if (c == state.resetChar) {
                // The accumulated opposite shift takes the pen back to the baseline, also at the
                // end of the text.
                qqsethgt(state, state.savedHeight);
                state.penX += shiftX;
                state.penY += shiftY;
                shiftX = shiftY = 0.0;
            } else {
                qqdchar(state, c);
            }
        }
        state.penX += shiftX;
        state.penY += shiftY;
    } else {
        for (int k = 0; k < n; ++k) qqdchar(state, state.codes[k]);
    }
    page_check(state, "Endpoint", qqnint(state.penX - state.angleCos * state.charSpacing),
               qqnint(state.penY + state.angleSin * state.charSpacing));
    // The height is restored before the frame and shield, so their boxes are measured at the base
    // height.
    end_text(state);

    if (state.textFrame != 0) {
        TextBox b = text_box(state, text, bx, by, e, i);
        double px = state.penX, py = state.penY;
        qqframe(state, b.x0, b.y0, b.width, b.height, state.textFrame, state.textAngle);
        // The pen is put back so a continued text (999, 999) resumes right after this text.
        state.penX = px;
        state.penY = py;
    }
    // Automatic shielding (switch MESS): the same box becomes a region of
    // object kind 1, so that later lines pass behind the text.
    if (state.shields.autoShield[0] == 1) {
        TextBox b = text_box(state, text, bx, by, e, i);
        double px = state.penX, py = state.penY;
        // The kind is 1 only for this call and 0 again afterwards.
        state.shields.shieldAutoKind = 1;
        shlrct(b.x0, b.y0, b.width, b.height, state.textAngle);
        state.shields.shieldAutoKind = 0;
        state.penX = px;
        state.penY = py;
    }
}

void qqmessah(LibraryState& state, const char* text, int nx, int ny, int angleDeg, int heightValue) {
    int oldAngle = state.textAngle, oldHeight = state.charHeight;
    if (angleDeg != oldAngle) angle(angleDeg);
    if (heightValue != oldHeight) qqsethgt(state, heightValue);
    // Changing 999 to 1000 keeps the point from counting as a continuation, so the text is placed
    // at the given point.
    if (nx == 999 && ny == 999) nx = 1000;
    qqtxt(state, text, nx, ny);
    if (angleDeg != oldAngle) angle(oldAngle);
    if (heightValue != oldHeight) qqsethgt(state, oldHeight);
}

void qqtxtext(LibraryState& state, const char* text, int& outHeight, int& outDescent, int& outLength) {
    outLength = measure(state, text);
    outHeight = state.charHeight;
    outDescent = 0;
    // A formula's extents as its layout recorded them.
    if (state.texMode == 1 && outLength != 0) {
        // texBottom is below the baseline when negative, so the descent is its rounded magnitude:
        // -7.3 gives 7.
        outHeight = trunc_sat(state.texTop + 0.5);
        outDescent = trunc_sat(0.5 - state.texBottom);
    }
}

void qqdchar(LibraryState& state, int code) {
    // A code that a control sequence consumes draws nothing and leaves the pen in place.
    if (state.ctrlSeqOn == 1 && qqctlchr(state, code, state.curAlphabet) == 1) return;
    int f = state.fontMode;
    // 3D planes, user transforms, hardware fonts in image mode on devices up to 100, and every
    // alphabet but 1 use the stroke font.
    if (state.axis.d3.planeActive != 0 || state.userTransform != 0 ||
        (state.deviceCode <= 100 && state.fontMode == 2 && state.imageModeActive != 0)) {
        f = 0;
    } else if (state.curAlphabet != 1) {
        f = 0;
    }
    // TrueType characters need loaded tables; without them the stroke font
    // stands in.
    if (f == 4 && state.driverRecords[kTrueTypeState] == nullptr) f = 0;
    // PostScript fonts have no character above 186: a blank goes instead.
    if (f == 1 && code > 186) code = 32;
    int alphabet = state.curAlphabet;
    int k = alphabet >= 1 && alphabet <= 6 ? alphabet : 1;
    int index = code - 31;
    // Codes the alphabet lacks become index 1, a blank.
    if (index < 1 || index > state.alphabets[k - 1].charCount) index = 1;
    qqalpset(state, k);
    double h = state.charHeight;
    double w = 0.0;
    if (f == 0) {
        w = qqstkchr(state, index);
    } else if (f == 4) {
        qqttfglf(state, index + 31, state.penX, state.penY, w);
        state.charSpacing = state.curFixedPitch == 1 ? h * state.curSpacingFactor
                                                     : h * (state.curSpacingFactor + 0.18);
    } else {
        double scale = state.deviceScale > 0.0 ? state.deviceScale : 1.0;
        int slot = index - 1;
        // Device widths live in slot code - 32, in tenths of device units, here divided by the
        // device scale.
        w = (slot >= 0 && slot < 240) ? state.charWidths[slot] / (scale * 10.0) : 0.0;
        if (f == 1) {
            // Width bytes are the advance in 1/40 of a point per point of
            // cap height.
            int cap = state.psCapHeight > 0 ? state.psCapHeight : 1000;
            int byte = slot >= 0 && slot < 240 ? state.charWidths[slot] : 0;
            // With cap 1000, h 36, width factor 1 and a byte of 40: 36 * 0.28346458 = 10.20 page
            // units.
            w = (1000.0 / cap) * h * 0.28346458 * state.curWidthFactor * (byte / 40.0);
        }
        if (f == 1 || f == 2) {
            state.charSpacing = h * (state.curSpacingFactor + 0.1);
        } else {
            // The gap of these fonts is truncated to whole units, with 0.15h at device scale 0.3
            // and above and 0.18h below it.
            state.charSpacing = state.deviceScale >= 0.3
                                    ? static_cast<int>(h * (state.curSpacingFactor + 0.15))
                                    : static_cast<int>(h * (state.curSpacingFactor + 0.18));
        }
        double drawnWidth = w;
        if (state.curFixedPitch == 1) {
            // In fixed pitch the pen advances by the cell, but the writer still gets the glyph's
            // own width to centre it.
            w = state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor * (h - 1.0);
            state.charSpacing = h * state.curSpacingFactor;
        }
        bool skip = false;
        if (state.circleClip == 1) {
            // Only the centre of the character cell is tested. A skipped character still advances
            // the pen.
            double cx = state.penX + w * 0.5 * state.angleCos - h * 0.5 * state.angleSin;
            double cy = state.penY - w * 0.5 * state.angleSin - h * 0.5 * state.angleCos;
            double dx = cx - state.clipCentreX, dy = cy - state.clipCentreY;
            skip = std::sqrt(dx * dx + dy * dy) > state.clipRadius;
        }
        if (!skip && state.measureOnly != 1) {
            if (f == 1) {
                qqpschr(state, code, drawnWidth);
            } else {
                qqhwtext(state, code, drawnWidth);
            }
        }
    }
    state.penX += (w + state.charSpacing) * state.angleCos;
    state.penY -= (w + state.charSpacing) * state.angleSin;
    state.curAlphabet = alphabet;
}

void qqtxtnum(LibraryState& state, double value, int decimals, int nx, int ny) {
    char buf[42];
    // The number is formatted with `decimals` places into a 42-byte buffer and drawn like any
    // text.
    qqfmtf(value, decimals, buf, sizeof buf, 0);
    qqtxt(state, buf, nx, ny);
}

int qqutf8d(LibraryState& state, const char* text, int* codes, int max, int mode) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0, kept = 0;
    while (*p != 0) {
        int b = *p++;
        int code = b;
        // Mode 6 decodes UTF-8. Other modes take each byte as its own code.
        if (mode == 6 && b >= 128) {
            // Lead bytes C0..DF take one continuation byte, E0..EF two and F0..F7 three. Any other
            // byte from 128 up is an error.
            int more = b >= 0xC0 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF7 ? 3 : -1;
            int c[3] = {0, 0, 0};
            bool bad = more < 0;
            for (int k = 0; !bad && k < more; ++k) {
                if (*p < 0x80 || *p > 0xBF) {
                    bad = true;
                } else {
                    c[k] = *p++;
                }
            }
            if (bad) {
                qqerrtxt(state, "Syntax error in UTF string");
                qqwarn(state, 174);
                return -1;
            }
            // C3 A9 gives (0xC3 << 6 & 0x7FF) | 0x29 = 0xC0 | 0x29 = 233.
            if (more == 1) code = ((b << 6) & 0x7FF) | (c[0] & 0x3F);
            if (more == 2) code = ((c[0] << 6) & 0xFFF) | (c[1] & 0x3F) | ((b << 12) & 0xFFFF);
            if (more == 3)
                code = ((c[1] << 6) & 0xFFF) | (c[2] & 0x3F) | ((c[0] << 12) & 0x3FFFF) | ((b << 18) & 0x1FFFFF);
        }
        // Codes past max are counted but not stored.
        if (count < max) codes[count] = code;
        ++count;
        // kept stops at the last non-blank code, so trailing blanks are dropped from the result.
        if (code != 32) kept = count;
    }
    // Trailing blanks never count against the limit.
    if (kept > max) {
        qqerrtxt(state, "Not enough space in array");
        qqwarn(state, 174);
        return -2;
    }
    return kept;
}

int qqutf8e(LibraryState& state, const int* codes, int n, char* buffer, int size, int mode) {
    int len = 0;
    for (int k = 0; k < n; ++k) {
        unsigned c = static_cast<unsigned>(codes[k]);
        unsigned char bytes[4];
        int m = 0;
        // Outside mode 6 each code is written as its low byte only.
        if (mode != 6 || c < 128) {
            bytes[m++] = static_cast<unsigned char>(c);
        } else if (c < 2048) {
            // 233 becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
            bytes[m++] = static_cast<unsigned char>(0xC0 | ((c >> 6) & 0x1F));
            bytes[m++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c <= 0xFFFF) {
            bytes[m++] = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
            bytes[m++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[m++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c <= 0x1FFFFF) {
            bytes[m++] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 7));
            bytes[m++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[m++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[m++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            qqerrtxt(state, "Number too big for UTF8 conversion");
            qqwarn(state, 174);
            return -1;
        }
        // One byte is always kept free for the terminating NUL.
        if (len + m + 1 > size) {
            qqerrtxt(state, "Not enough space in string");
            qqwarn(state, 174);
            return -1;
        }
        std::memcpy(buffer + len, bytes, static_cast<size_t>(m));
        len += m;
    }
    if (size < 1) {
        qqerrtxt(state, "Not enough space in string");
        qqwarn(state, 174);
        return -1;
    }
    buffer[len] = '\0';
    // The returned count excludes the NUL.
    return len;
}

int qqtrmlen(const char* text) {
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

void qqupcase(char* text) {
    for (; *text != 0; ++text) {
        // Only ASCII letters change.
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

int qqnoblk(char* text, int n) {
    int out = 0;
    for (int k = 0; k < n && text[k] != 0; ++k) {
        if (text[k] != ' ') text[out++] = text[k];
    }
    // The terminator goes to position out, which is at most n, so the buffer needs room for n + 1
    // characters.
    text[out] = '\0';
    return out;
}

int qqnanchk(const LibraryState& state, double x) {
    // The result is 1 only when NaN checking is on and x is NaN.
    return state.nanCheck == 1 && x != x ? 1 : 0;
}

}  // namespace plotlib
