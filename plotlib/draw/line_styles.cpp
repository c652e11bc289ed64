/*
 * Sets line styles, widths and the miter limit, and passes them on to the open device. lintyp
 * scales a predefined pattern to plot units and hands it to myline, which checks every length
 * before storing the pattern. linwid flushes pending points, stores the width and lets
 * device_width turn it into each device family's own command. lnmlt does the same for the miter
 * limit on PostScript and PDF. qqlindef restores the drawing defaults but leaves the dash pattern
 * alone.
 */
#include "plotlib/draw/line_styles.h"

#include <cstdio>
#include <string>

#include "plotlib/core/device_codes.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/ps_writer.h"
#include "plotlib/files/ipe_writer.h"
#include "plotlib/files/svg_writer.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// The qqdevopt option that carries the pen width on screens and raster devices.
constexpr int kPenWidthOption = 26;

// The predefined styles, drawn element first, in plot units.
struct Style {
    int count;
    int lengths[4];
};
// Indexed by lintyp's n, 0..7.
constexpr Style kStyles[8] = {
    {1, {1}},           {2, {1, 10}},          {2, {10, 10}}, {4, {30, 15, 10, 15}},
    {4, {1, 15, 15, 15}}, {2, {20, 15}},       {2, {1, 20}},  {2, {30, 20}},
};

// The miter limit on PostScript and PDF.
void send_miter_limit(LibraryState& state, double x) {
    // lineWidth is negative when the device draws the width itself, so its absolute value is
    // taken. The doubled width is raised to at least 5.
    double w = 2.0 * (state.lineWidth < 0 ? -static_cast<double>(state.lineWidth)
                                          : static_cast<double>(state.lineWidth));
    if (w < 5.0) w = 5.0;
    // PDF receives the limit as a value through qqdrwlin with kPathFlush instead of as text.
    if (state.deviceCode == kPdf) {
        const double v = w * x * 0.5 * 72.0 / (state.deviceScale * 254.0);
        qqdrwlin(state, v, v, kPathFlush);
        return;
    }
    // One text: the record buffer drops a text's leading blank, so " cm "
    // passed on its own would join the number into "5cm".
    char text[48];
    // Example: lineWidth 3 and x 2.0 give w = 6 and the text "12 cm setmiterlimit ".
    std::snprintf(text, sizeof text, "%d cm setmiterlimit ", qqnint(w * x));
    qqtxtbuf(state, text, static_cast<int>(std::char_traits<char>::length(text)));
}

// Saturating truncation of a positive pen width.
int truncate_width(double v) {
    // NaN, zero and negative values give 0. Values at or beyond the int range saturate instead of
    // overflowing the cast.
    if (!(v > 0.0)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}

// How the open device gets the width n that linwid just stored.
void device_width(LibraryState& state, int n) {
    const int code = state.deviceCode;
    const bool native = state.nativeWidths == 1;
    if (code <= kPaletteScreenLast || (code >= kRasterFirst && code <= kRasterLast)) {
        // Example: n = 3 with deviceScale 0.5 gives truncate(1.5 + 0.5) = 2 pixels, and the result
        // is never below 1.
        int pen = 1;
        if (native) {
            pen = truncate_width(n * state.deviceScale + 0.5);
            if (pen < 1) pen = 1;
            // The width is stored negated when the device draws it natively; send_miter_limit
            // reads it back as the absolute value.
            state.lineWidth = -n;
        }
        int option = kPenWidthOption;
        qqdevopt(state, option, pen);
    } else if (code >= kPostScriptFirst && code <= kPostScriptLast) {
        // PostScript other than PDF first flushes its path through qqpsop, then writes text.
        if (code != kPdf) qqpsop(state, 0.0, 0.0, kPathFlush);
        double w = 5.0;
        if (native) {
            // Example: n = 1 gives w = 5 (the minimum), and n = 4 gives w = 8.
            w = 2.0 * n;
            if (w < 5.0) w = 5.0;
            state.lineWidth = -n;
        }
        if (code == kPdf) {
            const double v = w * 0.5 * 72.0 / (state.deviceScale * 254.0);
            qqdrwlin(state, v, v, kPathLineWidth);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f cm setlinewidth ", w);
            qqtxtbuf(state, text, static_cast<int>(std::char_traits<char>::length(text)));
            // The miter limit depends on the width, so it is sent again under join style 0.
            if (state.joinStyle == 0) send_miter_limit(state, state.miterLimit);
        }
    } else if (code == kWmf) {
        // WMF uses the native width only from n = 3 up; thinner or non-native widths fall back to
        // 2.5 times deviceScale.
        state.lineWidthDev = n >= 3 && native ? truncate_width(n * state.deviceScale)
                                              : truncate_width(state.deviceScale * 2.5);
        qqsetclr(state, state.currentColour);
        if (native) state.lineWidth = -n;
    } else if (code == kEmf) {
        if (native) {
            state.lineWidthDev = truncate_width(n * state.deviceScale);
            if (state.lineWidthDev < 1) state.lineWidthDev = 1;
            qqsetclr(state, state.currentColour);
            state.lineWidth = -n;
        } else {
            // EMF without native widths stays at one device unit.
            state.lineWidthDev = 1;
        }
    } else if (code == kSvg) {
        double w = 1.0;
        if (native) {
            w = n;
            state.lineWidth = -n;
        }
        qqsvgop(state, w, 0.0, kPathLineWidth);
    } else if (code == kIpe) {
        qqipeop(state, 0.0, 0.0, kPathFlush);
        const double b = state.deviceScale / state.unitScale;
        double pen = 2.5 * b;
        // On IPE, n = 1 keeps the base pen and leaves lineWidth positive. A native width never
        // drops below 2.5 * b.
        if (n != 1 && native) {
            state.lineWidth = -n;
            pen = n * state.deviceScale;
            if (pen < 2.5 * b) pen = 2.5 * b;
        }
        qqipeop(state, pen, 0.0, kPathLineWidth);
    }
    // Every other device keeps the width; the pipeline draws widths above 1
    // as offset outlines.
}

}  // namespace

void qqlindef(LibraryState& state) {
    state.lineStyle = 0;
    state.lineOffset = 0.0;
    state.moveDeferred = 0;
    state.userTransform = 0;
    state.hiddenLineMode = 0;
    state.pointCount = 0;
    state.clipXMin = 0;
    state.clipYMin = 0;
    state.clipXMax = state.pageWidthDev;
    state.clipYMax = state.pageHeightDev;
    state.circleClip = 0;
    state.circleCrossing = 0;
    state.dashColourCount = 0;
    // Every dash colour is zeroed along with the count.
    for (ColourValue& c : state.dashColour) c = 0;
    state.joinStyle = 2;
    state.capStyle = 2;
    state.miterLimit = 2.0;
    state.nativeWidths = 1;
}

void myline(const int* lengths, int n) {
    LibraryState& state = qqlvany("myline");
    // An n outside 1..10 returns with nothing stored.
    if (qqrange(n, 1, 10) != 0) return;
    for (int i = 0; i < n; ++i) {
        // All lengths are checked before any is stored, so one bad entry (warned with its value)
        // leaves the old pattern whole.
        if (lengths[i] <= 0) {
            qqwarni(state, 2, lengths[i]);
            return;
        }
    }
    for (int i = 0; i < n; ++i) state.dashLength[i] = lengths[i];
    state.dashCount = n;
    qqdshrst(state);
}

void lintyp(int n) {
    LibraryState* state = qqlevel(1, 3, "lintyp");
    if (state == nullptr) return;
    if (qqrange(n, 0, 7) != 0) return;
    const Style& style = kStyles[n];
    int lengths[4];
    for (int i = 0; i < style.count; ++i) {
        // Plot units are divided by unitScale, rounded and raised to at least 1. Example:
        // unitScale 2 turns 15 into 8, and unitScale 4 turns 1 into 0, then 1.
        const int v = static_cast<int>(style.lengths[i] / state->unitScale + 0.5);
        lengths[i] = v < 1 ? 1 : v;
    }
    // The counts 1..4 and lengths of at least 1 always pass myline's checks here.
    state->lineStyle = n;
    myline(lengths, style.count);
}

// Each wrapper checks the level under its own name first; lintyp then checks it again under its
// own.
void solid() { qqlvany("solid"); lintyp(0); }
void dot() { qqlvany("dot"); lintyp(1); }
void dash() { qqlvany("dash"); lintyp(2); }
void chndsh() { qqlvany("chndsh"); lintyp(3); }
void chndot() { qqlvany("chndot"); lintyp(4); }
void dashm() { qqlvany("dashm"); lintyp(5); }
void dotl() { qqlvany("dotl"); lintyp(6); }
void dashl() { qqlvany("dashl"); lintyp(7); }

void linwid(int n) {
    LibraryState* state = qqlevel(1, 3, "linwid");
    if (state == nullptr) return;
    // Widths outside 1..32000 give warning 2 and change nothing.
    if (n < 1 || n > 32000) {
        qqwarn(*state, 2);
        return;
    }
    // Points already buffered are drawn with the old width before it changes.
    qqflush(*state);
    state->lineWidth = n;
    device_width(*state, n);
}

void lnmlt(double x) {
    LibraryState* state = qqlevel(1, 3, "lnmlt");
    if (state == nullptr) return;
    // Written as !(x >= 1.0) so that NaN is rejected as well.
    if (!(x >= 1.0)) {
        qqwarn(*state, 2);
        return;
    }
    qqflush(*state);
    // The new limit goes to the device before it is stored.
    if (state->deviceCode >= kPostScriptFirst && state->deviceCode <= kPostScriptLast)
        send_miter_limit(*state, x);
    state->miterLimit = x;
}

void pagera() {
    LibraryState* state = qqlevel(1, 3, "pagera");
    if (state == nullptr) return;
    // Five points, with the first repeated at the end, trace the border of the page.
    const double w = state->pageWidthDev, h = state->pageHeightDev;
    qqpline(*state, 0.0, 0.0);
    qqpadd(*state, 0.0, h);
    qqpadd(*state, w, h);
    qqpadd(*state, w, 0.0);
    qqpadd(*state, 0.0, 0.0);
}

}  // namespace plotlib
