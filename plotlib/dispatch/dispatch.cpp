/*
 * Routes each colour change and each line point from the drawing routines to the writer of the
 * open device, chosen by ranges of state.deviceCode. Page coordinates are multiplied by
 * deviceScale and, per device, flipped against the page height, shifted by originShift or turned
 * for the page orientation; devices that take integers round through qqrndint. Colours arrive
 * either as explicit RGB values or as table indexes and are converted to whichever form the device
 * takes. A registered pending-line flush runs before a colour change and in sendbf, and an
 * optional test sink sees every converted point and colour just before the writer does.
 */
#include "plotlib/dispatch/dispatch.h"

#include <climits>
#include <cstdio>

#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/device_codes.h"
#include "plotlib/dispatch/nearest_colour.h"
#include "plotlib/files/ipe_writer.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/files/svg_writer.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/files/wmf_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/driver_options.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/screen_drawing.h"

namespace plotlib {

namespace {

// Set by registerPendingLineFlush; while it is null, flush_pending_line does nothing.
PendingLineFlush pendingLineFlush = nullptr;

void flush_pending_line(LibraryState& state) {
    if (pendingLineFlush != nullptr) pendingLineFlush(state);
}

// Sink and context are set together by qqdspsnk; the context goes back to the sink unchanged with
// each record.
DispatchSink dispatchSink = nullptr;
void* dispatchContext = nullptr;

// Integer device points reach here as doubles, so the sink records the same values the writer is
// given.
inline void recordPoint(const LibraryState& state, double x, double y, int op) {
    if (dispatchSink != nullptr) [[unlikely]] {
        DispatchRecord r{state.deviceCode, false, x, y, op, 0, 0, 0, 0};
        dispatchSink(dispatchContext, r);
    }
}

inline void recordColour(const LibraryState& state, int index, int red, int green, int blue) {
    if (dispatchSink != nullptr) [[unlikely]] {
        DispatchRecord r{state.deviceCode, true, 0.0, 0.0, 0, index, red, green, blue};
        dispatchSink(dispatchContext, r);
    }
}

// An explicit colour has 1 in its top byte and red, green and blue in its three low bytes, red
// lowest; any other value is read as a table index in its low byte.
inline bool explicitColour(ColourValue colour) { return (static_cast<uint32_t>(colour) >> 24) == 1u; }

// Index of a colour: its low byte, so that a negative value cannot index
// outside the table.
inline int lowByte(ColourValue colour) { return static_cast<int>(static_cast<uint32_t>(colour) & 0xFFu); }

}  // namespace

// Returns true in every case; a second registration replaces the first.
bool registerPendingLineFlush(PendingLineFlush flush) {
    pendingLineFlush = flush;
    return true;
}

void qqdspsnk(DispatchSink sink, void* context) {
    dispatchSink = sink;
    dispatchContext = context;
}

// Bytes are taken from the unsigned value, so each is 0..255 even for a negative entry; for
// example, 0x00FF8000 gives red 255, green 128 and blue 0.
void qqclrbyt(int32_t entry, int& red, int& green, int& blue) {
    red = static_cast<int>((static_cast<uint32_t>(entry) >> 16) & 0xFFu);
    green = static_cast<int>((static_cast<uint32_t>(entry) >> 8) & 0xFFu);
    blue = static_cast<int>(static_cast<uint32_t>(entry) & 0xFFu);
}

void qqsetclr(LibraryState& state, ColourValue colour) {
    // The pending line is drawn in the colour it was started with.
    if (state.noFlushOnColour == 0) flush_pending_line(state);
    // Stored before any branch, so the value holds even for device codes that no branch below
    // handles.
    state.currentColour = colour;
    const int code = state.deviceCode;
    // Screen and raster devices get the raw colour value and convert it themselves, so no colour
    // record reaches the sink for them.
    if (code <= kScreenLast) {
        qqwclr(state, colour);
        return;
    }
    if (code >= kRasterFirst && code <= kRasterLast) {
        qqvclr(state, colour);
        return;
    }

    int index = 0;
    int red = 0, green = 0, blue = 0;
    // Explicit colour: the bytes are read red-lowest, the reverse of the table's 0x00RRGGBB
    // layout, and a nearest index is looked up only for depths of 8 bits or less.
    if (explicitColour(colour)) {
        red = lowByte(colour);
        green = lowByte(colour >> 8);
        blue = lowByte(colour >> 16);
        if (state.colourDepth <= 8) index = qqnearcl(state, red, green, blue);
    } else {
        // Table index: the RGB bytes are filled only above 8 bits of depth, so at 8 bits or less
        // red, green and blue stay 0 and only the index is meaningful.
        index = lowByte(colour);
        if (state.colourDepth > 8) qqclrbyt(state.colourTable[index], red, green, blue);
    }
    recordColour(state, index, red, green, blue);

    // GRAMET and the HPGL range take only the index; every later branch takes the RGB bytes.
    if (code == kGramet) {
        qqmetclr(state, index);
    } else if (code == kCgm) {
        // LINE COLOUR with a direct colour, after the open path is drawn.
        qqvecop(state, 0.0, 0.0, kPathFlush);
        const char element[6] = {static_cast<char>(0x50), static_cast<char>(0x83), static_cast<char>(red),
                                 static_cast<char>(green), static_cast<char>(blue), 0};
        // All six bytes go to the buffer, the trailing zero included.
        qqsbuf(state, element, 6);
    } else if (code == kWmf || code == kEmf) {
        // The metafile colour call also receives the current device line width.
        qqwmfclr(state, red, green, blue, state.lineWidthDev);
    } else if (code >= kHpglFirst && code <= kHpglLast) {
        qqhpgpen(state, index);
    } else if (code == kPdf) {
        // The same colour is set twice, once with mode 0 and once with mode 1.
        qqpdfclr(state, red, green, blue, 0);
        qqpdfclr(state, red, green, blue, 1);
    } else if (code >= kPostScriptFirst && code <= kPostScriptLast) {
        // The open path is flushed first so its segments keep the previous colour; the operator
        // text follows, for example "255 0 0 f " for pure red.
        qqvecop(state, 0.0, 0.0, kPathFlush);
        char text[24];
        int len = std::snprintf(text, sizeof text, "%d %d %d f ", red, green, blue);
        qqtxtbuf(state, text, len);
    } else if (code == kJava) {
        qqjavclr(state, red, green, blue);
    } else if (code == kSvg) {
        qqsvgclr(state, red, green, blue);
    } else if (code == kIpe) {
        qqipeclr(state, red, green, blue);
    }
}

void qqdrwlin(LibraryState& state, double x, double y, int op) {
    // Only draw-to operations are counted, and the count stops at INT_MAX so it cannot overflow.
    if (op == kPathDrawTo && state.vectorCount < INT_MAX) ++state.vectorCount;
    const double s = state.deviceScale;
    const int code = state.deviceCode;
    const double w = state.pageWidthDev;
    const double h = state.pageHeightDev;

    if (code <= kScreenLast) {
        // The GL screen keeps unrounded coordinates and draws each segment itself from the last
        // stored point; a move only updates that point.
        if (code == kGlScreen) {
            const double gx = s * x;
            const double gy = s * y;
            recordPoint(state, gx, gy, op);
            if (op == kPathDrawTo) qqwglseg(state, state.glLastX, state.glLastY, gx, gy);
            state.glLastX = gx;
            state.glLastY = gy;
        } else {
            const int ix = qqrndint(s * x);
            const int iy = qqrndint(s * y);
            recordPoint(state, ix, iy, op);
            qqwline(state, ix, iy, op);
        }
    } else if (code >= kRasterFirst && code <= kRasterLast) {
        const int ix = qqrndint(s * x);
        const int iy = qqrndint(s * y);
        recordPoint(state, ix, iy, op);
        qqvline(state, ix, iy, op);
    } else if (code == kGramet) {
        // GRAMET and CGM flip y against the page height and shift x by originShift before scaling;
        // for example, with h 2000, s 0.5 and shift 0, the page point (100, 300) becomes (50,
        // 850).
        const double gx = s * (x + state.originShift);
        const double gy = s * (h - y);
        recordPoint(state, gx, gy, op);
        qqmetpnt(state, gx, gy, op);
    } else if (code == kCgm) {
        const double cx = s * (x + state.originShift);
        const double cy = s * (h - y);
        recordPoint(state, cx, cy, op);
        qqvecop(state, cx, cy, op);
    } else if (code == kWmf || code == kEmf) {
        const int ix = qqrndint(s * x);
        const int iy = qqrndint(s * y);
        recordPoint(state, ix, iy, op);
        qqvecop(state, ix, iy, op);
    } else if (code >= kHpglFirst && code <= kHpglLast) {
        int ix, iy;
        // Only the codes kHpa4..kHpa1 on a page at least as tall as it is wide are turned; for
        // example, with w 1000, h 1400 and s 1, the page point (100, 200) goes to (1200, 900).
        if (code >= kHpa4 && code <= kHpa1 && h >= w) {
            // A portrait page is turned onto the plotter's long axis.
            ix = qqrndint(s * (h - y));
            iy = qqrndint(s * (w - x));
        } else {
            ix = qqrndint(s * x);
            iy = qqrndint(s * (h - y));
        }
        recordPoint(state, ix, iy, op);
        qqhpgpnt(state, ix, iy, op);
    } else if (code >= kPostScriptFirst && code <= kPostScriptLast) {
        double px, py;
        // Portrait pages flip y against h; landscape pages exchange x and y without any flip.
        if (h >= w) {
            px = s * x;
            py = s * (h - y);
        } else {
            // A landscape page lies turned on the portrait paper.
            px = s * y;
            py = s * x;
        }
        recordPoint(state, px, py, op);
        // The PDF writer gets its own operation codes unchanged.
        qqvecop(state, px, py, op);
    } else if (code == kJava) {
        const int ix = qqrndint(s * x);
        const int iy = qqrndint(s * y);
        recordPoint(state, ix, iy, op);
        qqjavlin(state, ix, iy, op);
    } else if (code == kSvg) {
        // SVG keeps the page's y direction and is given unrounded values; IPE below flips y
        // against h.
        recordPoint(state, s * x, s * y, op);
        qqvecop(state, s * x, s * y, op);
    } else if (code == kIpe) {
        recordPoint(state, s * x, s * (h - y), op);
        qqvecop(state, s * x, s * (h - y), op);
    }
}

void qqdevvlt(LibraryState& state) {
    const int code = state.deviceCode;
    // Only palette screens and the code range from the first PostScript code to the last raster
    // code receive the table; any other device ignores the call.
    if (code <= kPaletteScreenLast) {
        qqwvlt(state, state.colourTableKind, state.colourTable);
    } else if (code >= kPostScriptFirst && code <= kRasterLast) {
        // The PostScript and PDF image routines draw on a raster page too.
        qqvvlt(state, state.colourTableKind, state.colourTable);
    }
}

// Sends op 1 carrying the vertex count (a negative n counts as 0), then one op 2 per vertex,
// shifted by originX and originY before scaling and rounding, then op 9.
void qqwmfply(LibraryState& state, const double* xs, const double* ys, int n) {
    const double s = state.deviceScale;
    const int count = n > 0 ? n : 0;
    recordPoint(state, count, 0, 1);
    qqwmfpol(state, count, 0, 1);
    for (int i = 0; i < n; ++i) {
        const int ix = qqrndint(s * (xs[i] + state.originX));
        const int iy = qqrndint(s * (ys[i] + state.originY));
        recordPoint(state, ix, iy, 2);
        qqwmfpol(state, ix, iy, 2);
    }
    recordPoint(state, 0, 0, 9);
    qqwmfpol(state, 0, 0, 9);
}

void qqdevopt(LibraryState& state, int& code, int& value) {
    // Mode 1 writes the option. code is passed by reference, so driverOption is set from code as
    // it stands after qqwopt returns.
    qqwopt(state, code, value, 1);
    if (code == 0 || code == 1) state.driverOption = code;
}

int qqdevget(LibraryState& state, int& code, int& value) {
    // Mode 0 reads the option; its result overwrites value and is also returned.
    value = qqwopt(state, code, value, 0);
    return value;
}

void sendbf() {
    // Nothing is done when qqlevel yields no state. The pending line is flushed only at a level
    // other than 0, and screens then have their events pumped.
    LibraryState* state = qqlevel(0, 3, "sendbf");
    if (state == nullptr) return;
    if (state->level != 0) flush_pending_line(*state);
    if (state->deviceCode <= kScreenLast) qqwpump(*state);
}

void winupd() {
    // Works like sendbf but never flushes the pending line.
    LibraryState* state = qqlevel(0, 3, "winupd");
    if (state == nullptr) return;
    if (state->deviceCode <= kScreenLast) qqwpump(*state);
}

}  // namespace plotlib
