/*
 * Fills the screen window with colour 0; the GL device instead clears its colour buffer. Colour 0
 * is worked out in two forms: a COLORREF for the GDI brush, and raw bytes for the direct-access
 * copy. For palette kinds 1 and 2 these are a palette index and a stored byte; otherwise they are
 * RGB and blue-green-red bytes. The copy is filled first, then the whole client area of the
 * drawing context.
 */
#include "plotlib/screen/window_erase.h"

#include <GL/gl.h>

#include <cstring>

#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace wl = winlayer;

void qqwerase(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    WindowTable& t = *ds->windowTable;
    if (ds->glMode) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Colour 0 as the display shows it: its palette slot, or its RGB.
    wl::COLORREF ref;
    uint8_t bytes[3];
    uint8_t stored;
    // For palette kinds 1 and 2, the stored byte is the slot moved past systemPaletteOffset.
    if (t.paletteKind == 1 || t.paletteKind == 2) {
        const int slot = qqwslot(*ds, t, 0);
        ref = wl::PALETTEINDEX(slot);
        stored = static_cast<uint8_t>(wl::systemPaletteOffset() + slot);
        bytes[0] = bytes[1] = bytes[2] = 0;
    } else {
        const wl::PALETTEENTRY& e = t.paletteEntries[0];
        ref = wl::RGB(e.peRed, e.peGreen, e.peBlue);
        bytes[0] = e.peBlue;
        bytes[1] = e.peGreen;
        bytes[2] = e.peRed;
        stored = 0;
    }
    if (ds->directAccess && t.pixelCopy != nullptr) {
        // The copy is what the window gets back at the end of direct access.
        const BackBufferInfo& b = t.bitmapInfo;
        for (int y = 0; y < b.height; ++y) {
            uint8_t* row = t.pixelCopy + static_cast<std::ptrdiff_t>(y) * b.rowBytes;
            // Only 24, 32 and 8 bits per pixel are filled; any other depth leaves the copy
            // unchanged.
            if (b.bitsPerPixel == 32 || b.bitsPerPixel == 24) {
                const int step = b.bitsPerPixel / 8;
                for (int x = 0; x < b.width; ++x) std::memcpy(row + static_cast<std::ptrdiff_t>(x) * step, bytes, 3);
            } else if (b.bitsPerPixel == 8) {
                std::memset(row, stored, static_cast<size_t>(b.width));
            }
        }
    }
    if (t.drawContext == nullptr) return;
    const wl::RECT r{0, 0, ds->pixelWidth, ds->pixelHeight};
    wl::HBRUSH brush = wl::CreateSolidBrush(ref);
    if (brush == nullptr) return;
    wl::FillRect(t.drawContext, &r, brush);
    wl::DeleteObject(brush);
}

}  // namespace plotlib
