/*
 * Keeps an RGBA transparency buffer the size of the window or raster page, and later blends it
 * into the picture. qqwalpha op 1 flushes pending drawing and makes the buffer on first use. It
 * then points pixelBits at the buffer and sets drawTarget to 2, so later pixel writes land in the
 * buffer; op 2 calls qqwcaptr and restores the page bits and the saved target. qqwcaptr finds the
 * bounding box of drawn pixels and blends every buffer pixel with nonzero alpha into whichever
 * picture is live: the raster page, the GL frame buffer, the direct-access copy, or a bitmap
 * copied out of the drawing context. Each pixel blended resets its buffer alpha to 0, so the next
 * use starts with nothing drawn there.
 */
#include "plotlib/screen/transparency.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

// Blends one buffer pixel (red, green, blue, alpha) into a destination
// pixel given as red, green, blue; background is the grey that alphaRule 0
// replaces instead of blending.
void blendPixel(const DriverState& ds, const uint8_t* source, int& r, int& g, int& b, int background) {
    const int a = source[3];
    // Opaque source pixels replace the destination. Under alphaRule 0 a destination still exactly
    // at the background grey is replaced too, so a drawing over empty background keeps its own
    // colour instead of fading into the background.
    const bool replace = a == 255 || (ds.alphaRule == 0 && r == background && g == background && b == background);
    int* t[3] = {&r, &g, &b};
    // Mixing uses (a + 1) >> 8 as the weight. Example: destination 0, source 200, alpha 127 gives
    // 0 + (200 * 128) >> 8 = 100; destination 200, source 0 gives 200 - 100 = 100.
    for (int k = 0; k < 3; ++k) {
        if (replace)
            *t[k] = source[k];
        else
            *t[k] = *t[k] + (((source[k] - *t[k]) * (a + 1)) >> 8);
    }
}

// Fills the buffer with its empty content.
void clearBuffer(const DriverState& ds, uint8_t* buffer, std::size_t bytes) {
    // With a white background and an RGBA buffer, the colour bytes start white and alpha starts 0;
    // otherwise every byte is 0. Either way alpha 0 marks a pixel as not drawn.
    if (ds.whiteBackground && ds.alphaRgba) {
        for (std::size_t k = 0; k + 4 <= bytes; k += 4) {
            buffer[k] = buffer[k + 1] = buffer[k + 2] = 255;
            buffer[k + 3] = 0;
        }
    } else {
        std::memset(buffer, 0, bytes);
    }
}

// Red, green, blue of a destination byte group of the window by the path of
// its pixels, and back.
void windowRgb(const DriverState& ds, const uint8_t* p, bool stored, int& r, int& g, int& b) {
    // A stored pixel (one byte) is a palette value turned by qqwunidx into an index of the red,
    // green and blue tables. Wider pixels hold blue, green, red in that byte order.
    if (stored) {
        const int index = qqwunidx(ds, *p);
        r = ds.red[index];
        g = ds.green[index];
        b = ds.blue[index];
    } else {
        b = p[0];
        g = p[1];
        r = p[2];
    }
}

// The reverse of windowRgb: a blended colour goes back as the nearest palette colour's stored
// value, or as blue, green, red bytes.
void putWindowRgb(const DriverState& ds, uint8_t* p, bool stored, int r, int g, int b) {
    if (stored) {
        *p = static_cast<uint8_t>(qqwindex(ds, qqwnear(ds, r, g, b)));
    } else {
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
}

// Blends the box of the buffer into window bits of the given layout whose
// pixel (0, 0) is the box's top left corner.
void blendIntoBits(DriverState& ds, int x1, int y1, int x2, int y2, uint8_t* bits, int rowBytes,
                   int bytesPerPixel, int background) {
    // Fewer than 3 bytes per pixel is read and written as a single palette byte.
    const bool stored = bytesPerPixel < 3;
    for (int y = y1; y <= y2; ++y) {
        // Buffer rows are addressed by absolute y, destination rows by y - y1, because bits starts
        // at the box's corner.
        uint8_t* src = ds.alphaBuffer + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
        uint8_t* dst = bits + static_cast<std::ptrdiff_t>(y - y1) * rowBytes;
        for (int x = x1; x <= x2; ++x) {
            uint8_t* s = src + 4 * static_cast<std::ptrdiff_t>(x);
            // Untouched buffer pixels leave the destination unchanged; blended ones get alpha 0 so
            // a later capture skips them.
            if (s[3] == 0) continue;
            uint8_t* p = dst + static_cast<std::ptrdiff_t>(x - x1) * bytesPerPixel;
            int r, g, b;
            windowRgb(ds, p, stored, r, g, b);
            blendPixel(ds, s, r, g, b, background);
            putWindowRgb(ds, p, stored, r, g, b);
            s[3] = 0;
        }
    }
}

// GL frame buffer: each row of the box read, blended and drawn back.
int blendIntoGl(DriverState& ds, int x1, int y1, int x2, int y2, int background) {
    // The row buffer is made once at the full window width, so any box row fits, and is kept in
    // the driver state for later captures; without it the capture returns 1.
    if (ds.glRowBuffer == nullptr && ds.pixelWidth > 0)
        ds.glRowBuffer = static_cast<uint8_t*>(std::malloc(4 * static_cast<std::size_t>(ds.pixelWidth)));
    uint8_t* row = ds.glRowBuffer;
    if (row == nullptr) return 1;
    const int w = x2 - x1 + 1;
    // Byte alignment keeps rows of any width packed for both the read and the draw-back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = y1; y <= y2; ++y) {
        // GL counts rows from the bottom: in a 480-pixel-high window, buffer row 0 is GL row 479.
        const int glY = ds.pixelHeight - 1 - y;
        std::memset(row, 0, 4 * static_cast<std::size_t>(w));
        glReadPixels(x1, glY, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        uint8_t* src = ds.alphaBuffer + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
        for (int x = x1; x <= x2; ++x) {
            uint8_t* s = src + 4 * static_cast<std::ptrdiff_t>(x);
            uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x - x1);
            // Alpha is forced to 255 before the skip, so every pixel drawn back is opaque, also
            // the unchanged ones.
            p[3] = 255;
            if (s[3] == 0) continue;
            int r = p[0], g = p[1], b = p[2];
            blendPixel(ds, s, r, g, b, background);
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
            s[3] = 0;
        }
        // The row goes back to the same place it was read from, one row per draw.
        glRasterPos2i(x1, glY);
        glDrawPixels(w, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    }
    return 0;
}

// GDI window without direct access: the box copied out of the drawing
// context into a bitmap of its own, blended and copied back.
int blendIntoWindow(DriverState& ds, int x1, int y1, int x2, int y2, int background) {
    // Without a drawing context nothing can be read, and 1 is returned.
    WindowTable* t = ds.windowTable;
    if (t == nullptr || t->drawContext == nullptr) return 1;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The box is copied into a memory bitmap of its own size, so pixel (0, 0) of the bits is the
    // box's top left corner, as blendIntoBits expects.
    HDC memory = CreateCompatibleDC(t->drawContext);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(t->drawContext, w, h) : nullptr;
    int result = 1;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, t->drawContext, x1, y1, SRCCOPY);
        BITMAP bm{};
        // The bitmap's real row length and depth come from GDI, not from the window's settings.
        GetObjectA(bitmap, sizeof bm, &bm);
        const std::size_t size = static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(bm.bmHeight);
        auto* bits = static_cast<uint8_t*>(size > 0 ? std::malloc(size) : nullptr);
        if (bits != nullptr) {
            GetBitmapBits(bitmap, static_cast<long>(size), bits);
            // Bytes per pixel is the bitmap's bit depth divided by 8.
            blendIntoBits(ds, x1, y1, x2, y2, bits, bm.bmWidthBytes, bm.bmBitsPixel / 8, background);
            SetBitmapBits(bitmap, static_cast<DWORD>(size), bits);
            BitBlt(t->drawContext, x1, y1, w, h, memory, 0, 0, SRCCOPY);
            std::free(bits);
            result = 0;
        }
        // The old bitmap is selected back before the new one is deleted, since a bitmap still
        // selected into a context is not deleted by GDI.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory != nullptr) DeleteDC(memory);
    return result;
}

}  // namespace

// Without a driver state, only op 1 reports an error; the other ops do nothing.
void qqwalpha(LibraryState& state, int op, int& error) {
    error = 0;
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) {
        if (op == 1) error = 1;
        return;
    }
    DriverState& ds = *dsp;
    const bool screen = ds.screenOpen;
    switch (op) {
        case 1: {
            // Drawing already queued is flushed first, so it lands in the picture rather than in
            // the buffer.
            if (screen)
                qqwflush(state, 1);
            else
                qqvflush(ds);
            // An indexed raster page has no room for alpha: what is drawn
            // goes straight onto the page, opaque.
            if (!screen && !ds.alphaRgba) return;
            // The buffer is made once and kept for later op 1 calls. The screen buffer is always 4
            // bytes per pixel; a raster page uses its own row length, which qqwcaptr also uses for
            // the page bits.
            if (ds.alphaBuffer == nullptr) {
                if (screen) {
                    ds.alphaRowBytes = 4 * ds.pixelWidth;
                    ds.alphaRgba = true;
                }
                // A zero or negative size leaves no buffer and reports error 1.
                if (ds.alphaRowBytes <= 0 || ds.pixelHeight <= 0) {
                    error = 1;
                    return;
                }
                const std::size_t bytes = static_cast<std::size_t>(ds.alphaRowBytes) * static_cast<std::size_t>(ds.pixelHeight);
                ds.alphaBuffer = static_cast<uint8_t*>(std::malloc(bytes));
                if (ds.alphaBuffer == nullptr) {
                    error = 1;
                    return;
                }
                clearBuffer(ds, ds.alphaBuffer, bytes);
            }
            // A second op 1 while already in the buffer must not overwrite the saved target with
            // 2, or op 2 could never restore the real target.
            if (ds.drawTarget != 2) ds.savedTarget = ds.drawTarget;
            ds.pixelBits = ds.alphaBuffer;
            ds.drawTarget = 2;
            if (screen) {
                // The window's pen, and the buffer's colour for the raster
                // writers that now draw into it.
                qqwclr(state, ds.currentColour);
                // qqvclr gives the raster writers the current colour for the buffer they now write
                // into.
                qqvclr(state, ds.currentColour);
            }
            return;
        }
        // Ends the buffer: flushes into it, blends it, then points drawing back at the page bits.
        // If the buffer was not the target, this returns at once.
        case 2:
            qqvflush(ds);
            if (ds.drawTarget != 2) return;
            error = qqwcaptr(state);
            ds.pixelBits = ds.pageBits;
            ds.drawTarget = ds.savedTarget;
            if (screen) qqwclr(state, ds.currentColour);
            return;
        // Ops 3 and 4 only set the flag, and for GL switch standard source-alpha blending on or
        // off.
        case 3:
            ds.blendOn = true;
            if (ds.glMode) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            return;
        case 4:
            ds.blendOn = false;
            if (ds.glMode) glDisable(GL_BLEND);
            return;
        default:
            return;
    }
}

// Reports 0 when there is no buffer, when nothing was drawn, or when the raster page cannot take
// the blend.
int qqwcaptr(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->alphaBuffer == nullptr) return 0;
    DriverState& ds = *dsp;
    int x1, y1, x2, y2;
    // qqalfbox gives the bounding box of drawn pixels; x2 < 0 means nothing was drawn.
    qqalfbox(ds, x1, y1, x2, y2);
    if (x2 < 0) return 0;
    // The background grey that alphaRule 0 replaces is white (255) only for a white background
    // with an RGBA buffer, else black.
    const int background = ds.whiteBackground && ds.alphaRgba ? 255 : 0;

    if (!ds.screenOpen) {
        // Raster page: straight into its pixels; the page pixel takes the
        // buffer pixel's alpha.
        if (ds.pageBits == nullptr || !ds.alphaRgba) return 0;
        for (int y = y1; y <= y2; ++y) {
            uint8_t* src = ds.alphaBuffer + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
            uint8_t* dst = ds.pageBits + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
            for (int x = x1; x <= x2; ++x) {
                uint8_t* s = src + 4 * static_cast<std::ptrdiff_t>(x);
                if (s[3] == 0) continue;
                uint8_t* p = dst + 4 * static_cast<std::ptrdiff_t>(x);
                int r = p[0], g = p[1], b = p[2];
                blendPixel(ds, s, r, g, b, background);
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(g);
                p[2] = static_cast<uint8_t>(b);
                p[3] = s[3];
                s[3] = 0;
            }
        }
        return 0;
    }
    // GL blends through the frame buffer; its result (1 without a row buffer) is returned.
    if (ds.glMode) return blendIntoGl(ds, x1, y1, x2, y2, background);

    // While direct access holds a copy, the copy is the picture (it goes
    // back to the window at the end of the access).
    CopyBits copy;
    // The box is clipped to the copy's size, since the buffer may be larger than the copy.
    if (directCopy(ds, copy) && copy.bits != nullptr) {
        x2 = std::min(x2, copy.width - 1);
        y2 = std::min(y2, copy.height - 1);
        if (x1 > x2 || y1 > y2) return 0;
        blendIntoBits(ds, x1, y1, x2, y2, copy.at(x1, y1), copy.rowBytes, copy.bytesPerPixel, background);
        return 0;
    }
    return blendIntoWindow(ds, x1, y1, x2, y2, background);
}

}  // namespace plotlib
