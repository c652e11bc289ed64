// Fuzz target of the raster page's drawing: the input is a small program of
// drawing operations on a page of its own size and format. Line widths 1..9
// with every cap, join and smoothing, clip rectangles of any size, polygons,
// triangles and spans with huge, infinite and NaN coordinates, symbols of
// any number and size, pixel and row access, colours and crops. Nothing may
// touch memory outside the page (the sanitizers watch) or hang, and the page
// keeps its size except through a crop.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"

namespace {

struct Input : FuzzBytes {
    // Mostly small coordinates around the page, sometimes any int.
    int coordinate() {
        const uint8_t kind = byte();
        // Four out of five cases (kind 0..199) give a value near the page: the next byte minus 40,
        // so -40..215, for example byte 50 giving 10; kinds 200..255 give any 32-bit int,
        // including values far outside any page.
        if (kind < 200) return static_cast<int>(byte()) - 40;
        return int32();
    }
    // Mostly page coordinates, sometimes any bit pattern (huge, inf, NaN).
    double real() {
        const uint8_t kind = byte();
        // For kinds 0..179 the value is a byte minus 40 plus a second byte in 256ths, so -40 up to
        // just under 216; for example bytes 100 and 128 give 60.5. Other kinds reinterpret raw
        // bits, so infinities and NaNs reach the drawing routines.
        if (kind < 180) return (static_cast<int>(byte()) - 40) + byte() / 256.0;
        return bits();
    }
};

// Always frees any previous depth buffer and turns depth off first. A new buffer is made only when
// asked for and when the page has pixels, sized width*height in size_t. If malloc fails, depth
// stays off rather than pointing at a missing buffer.
void resetDepth(plotlib::DriverState& ds, bool on) {
    std::free(ds.depthBuffer);
    ds.depthBuffer = nullptr;
    ds.depthOn = false;
    if (!on || ds.pixelBits == nullptr) return;
    const size_t n = static_cast<size_t>(ds.pixelWidth) * static_cast<size_t>(ds.pixelHeight);
    ds.depthBuffer = static_cast<float*>(std::malloc(n * sizeof(float)));
    if (ds.depthBuffer == nullptr) return;
    // Every depth entry starts at 1.0 before depth testing is switched on.
    for (size_t i = 0; i < n; ++i) ds.depthBuffer[i] = 1.0f;
    ds.depthOn = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{{data, size}};
    auto state = std::make_unique<plotlib::LibraryState>();
    int width = 1 + in.byte() % 160, height = 1 + in.byte() % 120, status = 0;
    const uint8_t format = in.byte();
    // Format bit 1 picks 2 or 0 for that argument and bit 0 is passed as is, so four page formats
    // are reachable. Width is 1..160 and height 1..120.
    plotlib::qqvopen(*state, 2969, 2099, width, height, 1, (format & 2) ? 2 : 0, format & 1, status);
    plotlib::DriverState* dsp = plotlib::driverStateOf(*state);
    // A page that failed to open is released and the input ends, so no operation runs on a null
    // driver state.
    if (status != 0 || dsp == nullptr) {
        plotlib::freeDriverState(dsp);
        return 0;
    }
    plotlib::DriverState& ds = *dsp;
    std::vector<int32_t> table(256);
    // Each entry packs i, 2i and 3i into one 24-bit value, for example i = 2 giving 0x020406.
    for (int i = 0; i < 256; ++i) table[i] = (i * 0x010203) & 0xFFFFFF;
    plotlib::qqvvlt(*state, 1, table.data());

    // At most 200 operations, stopping early once the input is used up.
    for (int ops = 0; in.more() && ops < 200; ++ops) {
        // The size before each operation is what it must be afterwards; only the crop case moves
        // these expectations.
        int expectedWidth = ds.pixelWidth, expectedHeight = ds.pixelHeight;
        switch (in.byte() % 16) {
            case 0: {  // line settings
                ds.penWidth = 1 + in.byte() % 9;
                const uint8_t b = in.byte();
                ds.lineCap = b % 4;  // 3: a value no routine sets
                ds.lineJoin = (b / 4) % 4;
                ds.smoothLines = (b & 16) != 0;
                ds.clipSaved = (b & 32) != 0;
                ds.blendOn = (b & 64) != 0;
                ds.lightingOn = (b & 128) != 0;
                break;
            }
            case 1:  // clip rectangle, inside the page or not
                ds.clipX1 = in.coordinate();
                ds.clipY1 = in.coordinate();
                ds.clipX2 = in.coordinate();
                ds.clipY2 = in.coordinate();
                break;
            case 2: {  // a polyline through the point buffer
                // One call with code 3 and then 1..120 calls with code 2 go into the point buffer;
                // the flush draws whatever it still holds.
                const int n = 1 + in.byte() % 120;
                plotlib::qqvline(*state, in.coordinate(), in.coordinate(), 3);
                for (int i = 0; i < n; ++i) plotlib::qqvline(*state, in.coordinate(), in.coordinate(), 2);
                plotlib::qqvflush(ds);
                break;
            }
            case 3: {  // polygon
                // Zero vertices is a possible count here. The overflow result is not checked.
                const int n = in.byte() % 40;
                std::vector<double> xs(n), ys(n);
                for (int i = 0; i < n; ++i) {
                    xs[i] = in.real();
                    ys[i] = in.real();
                }
                int overflow = 0;
                plotlib::qqvpoly(*state, xs.data(), ys.data(), n, overflow);
                break;
            }
            case 4: {  // symbol
                // Symbol numbers -2..25, so negative ones are tried too.
                const int symbol = static_cast<int>(in.byte() % 28) - 2;
                const int x = in.coordinate(), y = in.coordinate();
                // Sizes are 0..59 when the first byte is below 220, otherwise any int including
                // negative ones.
                const int size = in.byte() < 220 ? in.byte() % 60 : in.int32();
                plotlib::qqvsymb(*state, symbol, x, y, size);
                break;
            }
            case 5: {  // flat triangle
                int xs[3], ys[3];
                for (int i = 0; i < 3; ++i) {
                    xs[i] = in.coordinate();
                    ys[i] = in.coordinate();
                }
                plotlib::qqvtri(*state, xs, ys, in.int32());
                break;
            }
            case 6: {  // shaded triangle with depth
                double xs[3], ys[3], zs[3], r[3], g[3], b[3];
                for (int i = 0; i < 3; ++i) {
                    xs[i] = in.real();
                    ys[i] = in.real();
                    // Depth and the red and blue parts stay in 0..1, while green comes from real()
                    // and may be huge, infinite or NaN.
                    zs[i] = in.byte() / 255.0;
                    r[i] = in.byte() / 255.0;
                    g[i] = in.real();
                    b[i] = in.byte() / 255.0;
                }
                plotlib::qqgour3d(*state, xs, ys, zs, r, g, b, 603);
                break;
            }
            case 7: {  // triangle of table values
                int xs[3], ys[3], cs[3];
                for (int i = 0; i < 3; ++i) {
                    xs[i] = in.coordinate();
                    ys[i] = in.coordinate();
                    cs[i] = in.int32();
                }
                plotlib::qqgour2d(*state, xs, ys, cs, 603);
                break;
            }
            case 8: {  // crop
                const int x = in.coordinate(), y = in.coordinate(), w = in.coordinate(), h = in.coordinate();
                int cropStatus = 0;
                plotlib::qqvcrop(*state, x, y, w, h, cropStatus);
                // After a crop the page size can differ, so the depth buffer is dropped and depth
                // turned off. The new size becomes the one every later operation must keep.
                resetDepth(ds, false);
                expectedWidth = ds.pixelWidth;
                expectedHeight = ds.pixelHeight;
                break;
            }
            case 9:
                plotlib::qqvrect(*state, in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(),
                                 in.int32());
                break;
            case 10:
                plotlib::qqvpnt(*state, in.coordinate(), in.coordinate(), in.int32());
                plotlib::qqvwpix(*state, in.coordinate(), in.coordinate(), in.int32());
                break;
            case 11: {  // rows written and read
                const int count = in.byte() % 200;
                // rows is -3..3 and rgb is 0 or 1.
                const int rows = static_cast<int>(in.byte() % 7) - 3;
                const int rgb = in.byte() & 1;
                const int x = in.coordinate(), y = in.coordinate();
                // count*9+1 bytes leaves room for three bytes per pixel over up to three rows, the
                // largest |rows| asked for here.
                std::vector<uint8_t> buffer(static_cast<size_t>(count) * 3 * 3 + 1);
                for (auto& v : buffer) v = in.byte();
                plotlib::qqvwrow(*state, buffer.data(), x, y, count, rgb);
                // The read overwrites the same buffer that was just written.
                plotlib::qqvrrow(*state, buffer.data(), x, y, count, rows, rgb);
                int colour = 0;
                plotlib::qqvrpix(*state, x, y, colour, rgb);
                break;
            }
            case 12:
                plotlib::qqvclr(*state, in.int32());
                // -1..254 as the transparent colour.
                ds.transparentColour = static_cast<int>(in.byte()) - 1;
                break;
            case 13: {  // discs and circles
                const int cx = in.coordinate(), cy = in.coordinate();
                // Radius 0..255 for first bytes below 230, else any int; the disc and the circle
                // share centre and radius.
                const int r = in.byte() < 230 ? in.byte() : in.int32();
                plotlib::qqvdisc(ds, cx, cy, r, in.byte() & 1);
                plotlib::qqvcirc(ds, cx, cy, r, in.byte() & 1);
                break;
            }
            case 14: {  // spans
                const double ca[3] = {in.real(), in.real(), in.real()};
                const double cb[3] = {in.real(), in.real(), in.real()};
                double xa = in.real(), xb = in.real();
                // Ends are ordered before the span call; a NaN compares false, so a NaN end passes
                // through unswapped.
                if (xa > xb) std::swap(xa, xb);
                plotlib::qqvspn3d(ds, xa, xb, in.coordinate(), ca, cb, in.real(), in.real());
                int ia = in.coordinate(), ib = in.coordinate();
                if (ia > ib) std::swap(ia, ib);
                plotlib::qqvspn2d(ds, ia, ib, in.coordinate(), in.real(), in.real());
                break;
            }
            case 15:
                // A depth buffer is made or dropped at random, then the page is erased with it in
                // place.
                resetDepth(ds, (in.byte() & 1) != 0);
                plotlib::qqverase(*state);
                break;
        }
        // Any operation other than a crop that changes the page size ends the run through abort.
        if (ds.pixelWidth != expectedWidth || ds.pixelHeight != expectedHeight) std::abort();
    }
    // The page is released through the library first, then the driver state itself.
    plotlib::qqvfree(*state);
    plotlib::freeDriverState(dsp);
    return 0;
}
