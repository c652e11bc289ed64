/*
 * Provides depth-tested 3-D drawing for the screen and the raster page. qqwdepth turns the depth
 * test on and off: on the GL path it maps each op to OpenGL state and clears, otherwise it
 * allocates, fills and frees a float array of pixelWidth*pixelHeight in ds.depthBuffer. qqwzline
 * and qqwzspan test and update that array through depthAt only while depthOn is set and a buffer
 * exists, writing either raster page rows or the copied screen bits from directCopy via
 * putWindowPixel. qqwispan writes colour-table spans with no depth test. Ops 1 to 3 of the
 * software path expect an earlier op 0 to have made the buffer.
 */
#include "plotlib/screen/depth_buffer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace {

// Device codes up to this value are screens; larger codes draw into the raster page.
constexpr int kLastScreenDevice = 100;
// The value fillDepth writes into every cell of the software buffer.
constexpr float kEmptyDepth = 2.0f;

// A colour component 0..255 from a double: add 0.5, truncate, limited to a
// byte.
inline int componentOf(double c) {
    // The negated test also sends NaN to 0. For example 127.4 gives 127 and 127.5 gives 128.
    if (!(c > 0.0)) return 0;
    if (c >= 255.0) return 255;
    return static_cast<int>(c + 0.5);
}

// Keeps only the low eight bits: 257 gives 1 and -1 gives 255.
inline int lowByte(int v) { return static_cast<int>(static_cast<unsigned>(v) & 0xFFu); }

// drawTarget 2 keeps the software path even in GL mode.
bool usesGl(const DriverState& ds) { return ds.glMode && ds.drawTarget != 2; }

void fillDepth(DriverState& ds) {
    // The product is taken in size_t, so large pages do not overflow int.
    const std::size_t n = static_cast<std::size_t>(ds.pixelWidth) * static_cast<std::size_t>(ds.pixelHeight);
    std::fill(ds.depthBuffer, ds.depthBuffer + n, kEmptyDepth);
}

// The depth value of a pixel inside the page; null when there is no buffer
// to test (depth off).
inline float* depthAt(DriverState& ds, int x, int y) {
    if (!ds.depthOn || ds.depthBuffer == nullptr) return nullptr;
    // No bounds check; callers test the pixel against their box first.
    return ds.depthBuffer + static_cast<std::ptrdiff_t>(y) * ds.pixelWidth + x;
}

// The pixels a software writer may touch on the screen: the clip rectangle
// cut to the window and to the copy; empty without direct access.
PixelBox screenBox(DriverState& ds, CopyBits& copy) {
    // The box {0, 0, -1, -1} is returned when direct access is unavailable.
    if (!directCopy(ds, copy)) return {0, 0, -1, -1};
    PixelBox b{std::max(ds.clipX1, 0), std::max(ds.clipY1, 0), ds.clipX2, ds.clipY2};
    // With clipX2 999, a window 800 wide and a copy 640 wide, x2 becomes 639.
    b.x2 = std::min({b.x2, ds.pixelWidth - 1, copy.width - 1});
    b.y2 = std::min({b.y2, ds.pixelHeight - 1, copy.height - 1});
    return b;
}

}  // namespace

void qqwdepth(LibraryState& state, int op, int deviceCode, int& error) {
    error = 0;
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) {
        // Without a driver, op 0 reports 1 and every other op reports 2.
        error = op == 0 ? 1 : 2;
        return;
    }
    DriverState& ds = *dsp;
    if (usesGl(ds)) {
        switch (op) {
            case 0:
                glEnable(GL_DEPTH_TEST);
                // LEQUAL lets equal depths pass, as the software test passes a depth that is not
                // above the stored one.
                glDepthFunc(GL_LEQUAL);
                glClear(GL_DEPTH_BUFFER_BIT);
                ds.depthOn = true;
                break;
            case 1:
                glDisable(GL_DEPTH_TEST);
                ds.depthOn = false;
                break;
            case 2:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case 3:
                glClear(GL_COLOR_BUFFER_BIT);
                break;
            default:
                error = 2;
        }
        return;
    }
    if (op == 0) {
        // A second op 0 while the buffer exists is error 2; op 1 must free it first.
        if (ds.depthBuffer != nullptr) {
            error = 2;
            return;
        }
        if (ds.pixelWidth <= 0 || ds.pixelHeight <= 0) {
            error = 1;
            return;
        }
        const std::size_t n = static_cast<std::size_t>(ds.pixelWidth) * static_cast<std::size_t>(ds.pixelHeight);
        ds.depthBuffer = static_cast<float*>(std::malloc(n * sizeof(float)));
        if (ds.depthBuffer == nullptr) {
            error = 1;
            return;
        }
        fillDepth(ds);
        ds.depthOn = true;
        return;
    }
    // Ops 1 to 3 need an existing buffer, and ops outside 0..3 are rejected as well.
    if (ds.depthBuffer == nullptr || op < 0 || op > 3) {
        error = 2;
        return;
    }
    switch (op) {
        case 1:
            std::free(ds.depthBuffer);
            ds.depthBuffer = nullptr;
            ds.depthOn = false;
            break;
        case 2:
            fillDepth(ds);
            break;
        default:  // 3: clear the picture
            // On the raster page an RGBA white background becomes 255, 255, 255 with alpha 0 in
            // each pixel, and everything else is zero bytes over the whole rows. The screen clears
            // with a rectangle on the SetPixel path and with qqwbgclr otherwise.
            if (deviceCode > kLastScreenDevice) {
                if (ds.pixelBits == nullptr || ds.alphaRowBytes <= 0 || ds.pixelHeight <= 0) break;
                const std::size_t n = static_cast<std::size_t>(ds.alphaRowBytes) * static_cast<std::size_t>(ds.pixelHeight);
                if (ds.whiteBackground && ds.alphaRgba) {
                    // k + 4 <= n stops before any incomplete pixel at the end.
                    for (std::size_t k = 0; k + 4 <= n; k += 4) {
                        ds.pixelBits[k] = ds.pixelBits[k + 1] = ds.pixelBits[k + 2] = 255;
                        ds.pixelBits[k + 3] = 0;
                    }
                } else {
                    std::memset(ds.pixelBits, 0, n);
                }
            } else if (pixelPathOf(ds) == PixelPath::SetPixel) {
                qqwrect(state, 0, 0, ds.pixelWidth, ds.pixelHeight, 0);
            } else {
                qqwbgclr(state);
            }
    }
}

// The Stored path fills with the table index nearest the grey, the SetPixel path does nothing, and
// other paths fill every byte with 0 or 255.
void qqwbgclr(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    CopyBits copy;
    if (!directCopy(ds, copy) || copy.bits == nullptr) return;
    const int grey = ds.whiteBackground ? 255 : 0;
    int value = grey;
    if (pixelPathOf(ds) == PixelPath::Stored) value = qqwindex(ds, qqwnear(ds, grey, grey, grey));
    else if (pixelPathOf(ds) == PixelPath::SetPixel) return;
    std::memset(copy.bits, value, static_cast<std::size_t>(copy.rowBytes) * static_cast<std::size_t>(copy.height));
}

void qqwzline(LibraryState& state, const double* xs, const double* ys, const double* zs, ColourValue colour,
              int deviceCode) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || xs == nullptr || ys == nullptr || zs == nullptr) return;
    DriverState& ds = *dsp;
    if (usesGl(ds)) {
        // Only the first two points are used; GL gets y flipped to pixelHeight-1-y and z lowered
        // by 0.001.
        qqwclr(state, colour);
        glBegin(GL_LINE_STRIP);
        glVertex3d(xs[0], ds.pixelHeight - 1 - ys[0], zs[0] - 0.001);
        glVertex3d(xs[1], ds.pixelHeight - 1 - ys[1], zs[1] - 0.001);
        glEnd();
        return;
    }
    int r, g, b;
    qqclrunp(ds, colour, r, g, b);

    const bool rasterPage = deviceCode > kLastScreenDevice;
    CopyBits copy{};
    const PixelBox box = rasterPage ? drawableBox(ds) : screenBox(ds, copy);
    if (box.empty()) return;
    // The nearest table index, for the targets that keep indices.
    const bool needIndex = rasterPage ? !ds.alphaRgba : pixelPathOf(ds) == PixelPath::Stored;
    const int index = needIndex ? qqwnear(ds, r, g, b) : 0;
    const double tolerance = ds.depthTolerance;

    auto plot = [&](int x, int y, double z) {
        if (x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) return;
        float* d = depthAt(ds, x, y);
        // A pixel is skipped when its depth less the tolerance lies above the stored one: with
        // tolerance 0.01 and stored 0.5, a z of 0.505 is still drawn.
        if (d != nullptr && z - tolerance > *d) return;
        if (rasterPage) {
            uint8_t* row = pageRow(ds, y);
            if (ds.alphaRgba) {
                uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(g);
                p[2] = static_cast<uint8_t>(b);
                p[3] = ds.alphaValue;
            } else {
                row[x] = static_cast<uint8_t>(index);
            }
        } else {
            putWindowPixel(ds, copy, x, y, r, g, b, index);
        }
        // The depth is written only after the pixel is drawn, so a skipped pixel leaves the buffer
        // unchanged.
        if (d != nullptr) *d = static_cast<float>(z);
    };

    const int x1 = pixelOf(xs[0]), y1 = pixelOf(ys[0]);
    const int x2 = pixelOf(xs[1]), y2 = pixelOf(ys[1]);
    if (x1 == x2 && y1 == y2) {
        plot(x1, y1, zs[0]);
        return;
    }
    // Step along the longer axis from the end with the smaller coordinate;
    // only the steps inside the box are walked.
    const bool alongX = std::abs(static_cast<long long>(x2) - x1) >= std::abs(static_cast<long long>(y2) - y1);
    int a0 = alongX ? x1 : y1, a1 = alongX ? x2 : y2;
    int m0 = alongX ? y1 : x1, m1 = alongX ? y2 : x2;
    double z0 = zs[0], z1 = zs[1];
    // The ends are swapped so the loop always steps upwards along the major axis.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(m0, m1);
        std::swap(z0, z1);
    }
    // The length is never zero: equal ends returned above, and a zero major difference would make
    // the other axis the major one.
    const double length = static_cast<double>(a1) - a0;
    const double minorStep = (static_cast<double>(m1) - m0) / length;
    const double depthStep = (z1 - z0) / length;
    // Only steps inside the box are walked; with a0 at -50 and box.x1 at 0, the loop starts at t =
    // 50.
    const int first = std::max(a0, alongX ? box.x1 : box.y1);
    const int last = std::min(a1, alongX ? box.x2 : box.y2);
    for (int i = first; i <= last; ++i) {
        const double t = static_cast<double>(i) - a0;
        const int m = pixelOf(m0 + t * minorStep);
        const double z = z0 + t * depthStep;
        if (alongX)
            plot(i, m, z);
        else
            plot(m, i, z);
    }
}

void qqwzspan(DriverState& ds, double x1, double x2, int y, const double* rgb1, const double* rgb2, double z1,
              double z2) {
    if (rgb1 == nullptr || rgb2 == nullptr) return;
    CopyBits copy;
    const PixelBox box = screenBox(ds, copy);
    const int a = pixelOf(x1), b = pixelOf(x2);
    if (box.empty() || y < box.y1 || y > box.y2 || a > box.x2 || b < box.x1) return;

    double dc[3] = {0, 0, 0}, dz = 0;
    // Per-pixel steps of colour and depth; when both ends fall on one pixel they stay 0 and the
    // pixel takes rgb1 and z1.
    if (a != b) {
        for (int k = 0; k < 3; ++k) dc[k] = (rgb1[k] - rgb2[k]) / (x1 - x2);
        dz = (z1 - z2) / (x1 - x2);
    }
    const PixelPath path = pixelPathOf(ds);
    const bool blend = ds.blendOn && path == PixelPath::Rgb && copy.bytesPerPixel >= 3;
    const double alpha = ds.alphaValue / 255.0;
    const bool swapBw = ds.whiteBackground && ds.lightingOn;
    for (int i = std::max(a, box.x1); i <= std::min(b, box.x2); ++i) {
        double z, c[3];
        // Pixels outside x1..x2 take the end values rather than extrapolated ones.
        if (i < x1) {
            z = z1;
            for (int k = 0; k < 3; ++k) c[k] = rgb1[k];
        } else if (i > x2) {
            z = z2;
            for (int k = 0; k < 3; ++k) c[k] = rgb2[k];
        } else {
            z = z1 + (i - x1) * dz;
            for (int k = 0; k < 3; ++k) c[k] = rgb1[k] + (i - x1) * dc[k];
        }
        float* d = depthAt(ds, i, y);
        if (d != nullptr) {
            // Blended pixels must be nearer by more than 0.001, while opaque ones pass when equal
            // within 1e-6.
            const bool pass = blend ? z + 0.001 < *d : z - 0.000001 <= *d;
            if (!pass) continue;
        }
        uint8_t px[3] = {static_cast<uint8_t>(componentOf(c[0])), static_cast<uint8_t>(componentOf(c[1])),
                         static_cast<uint8_t>(componentOf(c[2]))};
        if (swapBw) qqbwswap(px);
        if (blend) {
            // The copy holds blue, green, red, so the old pixel is reordered to red, green, blue
            // before blending.
            uint8_t* p = copy.at(i, y);  // blue, green, red
            const uint8_t old[3] = {p[2], p[1], p[0]};
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<uint8_t>(componentOf(px[k] * alpha + (1.0 - alpha) * old[k]));
        }
        const int index = path == PixelPath::Stored ? qqwnear(ds, px[0], px[1], px[2]) : 0;
        putWindowPixel(ds, copy, i, y, px[0], px[1], px[2], index);
        if (d != nullptr) *d = static_cast<float>(z);
    }
}

// Forwards to the DriverState overload only when a driver exists.
void qqwzspan(LibraryState& state, double x1, double x2, int y, const double* rgb1, const double* rgb2,
              double z1, double z2) {
    DriverState* ds = driverStateOf(state);
    if (ds != nullptr) qqwzspan(*ds, x1, x2, y, rgb1, rgb2, z1, z2);
}

// Ends are taken in increasing order: with x1 above x2 the loop runs zero times.
void qqwispan(DriverState& ds, int x1, int x2, int y, double c1, double c2) {
    CopyBits copy;
    const PixelBox box = screenBox(ds, copy);
    if (box.empty() || y < box.y1 || y > box.y2 || x1 > box.x2 || x2 < box.x1) return;
    const double d = x1 == x2 ? 0.0 : (c1 - c2) / (static_cast<double>(x1) - static_cast<double>(x2));
    for (int i = std::max(x1, box.x1); i <= std::min(x2, box.x2); ++i) {
        // The interpolated index wraps into 0..255, then selects the table colour: c1 10, c2 20,
        // x1 0, x2 10 gives index 15 at pixel 5.
        const int v = lowByte(pixelOf(c1 + (static_cast<double>(i) - x1) * d));
        putWindowPixel(ds, copy, i, y, ds.red[v], ds.green[v], ds.blue[v], v);
    }
}

void qqwispan(LibraryState& state, int x1, int x2, int y, double c1, double c2) {
    DriverState* ds = driverStateOf(state);
    if (ds != nullptr) qqwispan(*ds, x1, x2, y, c1, c2);
}

}  // namespace plotlib
