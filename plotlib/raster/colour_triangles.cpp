/*
 * Fills shaded triangles either through a window's triangle calls in GL mode or by scan rows.
 * qqgour3d and qqgour2d sort the corners by y and round them to pixel rows. walkTriangle then
 * steps the long and short edges, carrying x and the colour components (and z in 3-D) for each
 * row. It hands each row to a span routine: qqvspn3d or qqvspn2d on the raster page (device codes
 * above 100), otherwise the window's span callbacks. Those callbacks come from the file-wide
 * pointer set by setWindowTriangleCalls. The raster page is flushed before any span is drawn on
 * it.
 */
#include "plotlib/raster/colour_triangles.h"

#include <algorithm>
#include <cmath>

#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "plotlib/raster/edge_walk.h"

namespace plotlib {

namespace {

// Stays null until setWindowTriangleCalls is called; while it is null, GL mode draws nothing and
// window spans are skipped.
const WindowTriangleCalls* windowCalls = nullptr;

// Device codes above this draw on the raster page.
constexpr int kLastScreenDevice = 100;

// A colour component 0..255 from a double: rounded, limited to a byte.
inline uint8_t componentOf(double c) {
    // Written as !(c > 0) so that NaN also gives 0; 127.4 gives 127 and 127.5 gives 128.
    if (!(c > 0.0)) return 0;
    if (c >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(c + 0.5));
}

// Walks the rows yT..yB of a triangle whose corners T, M, B (sorted by y)
// carry K values each, calling row(y, left, right) with the two edge points
// for every row that can be visible (rows rowMin..rowMax). The long edge runs
// T->B; the short edge T->M for rows yT..yM, then M->B from one step below
// M; when yT = yM the short edge is M->B from row yT on.
template <int K, typename Row>
void walkTriangle(const double* T, const double* M, const double* B, long long yT, long long yM,
                  long long yB, long long rowMin, long long rowMax, long long walkLimit, Row row) {
    EdgeWalk<K> longEdge{}, shortEdge{};
    longEdge.start(T, B, yB - yT);
    if (yT == yM)
        shortEdge.start(M, B, yB - yT);
    else
        shortEdge.start(T, M, yM - yT);
    // Only the rows inside rowMin..rowMax are visited, so a triangle reaching far off the page
    // costs no more than its visible rows.
    const long long first = std::max(yT, rowMin);
    const long long last = std::min(yB, rowMax);
    if (first > last) return;
    // Rows above the first visible one are skipped by advancing the edges in one call. When the
    // first row lies below M, the short edge is restarted at M and advanced from yM, because T->M
    // ends there.
    if (first > yT) {
        longEdge.steps(first - yT, walkLimit);
        if (yT != yM && first > yM) {
            shortEdge.start(M, B, yB - yM);
            shortEdge.steps(first - yM, walkLimit);
        } else {
            shortEdge.steps(first - yT, walkLimit);
        }
    }
    // Each row is drawn before the edges step. At y == yM the short edge switches to M->B; for
    // example, with yT 0, yM 3 and yB 5, rows 0 to 3 use T->M and rows 4 and 5 use M->B.
    for (long long y = first;; ++y) {
        row(static_cast<int>(y), longEdge.v, shortEdge.v);
        if (y == last) break;
        longEdge.step();
        if (yT != yM && y == yM) shortEdge.start(M, B, yB - yM);
        shortEdge.step();
    }
}

// The rows a span routine may draw on: the clip rectangle cut to the page on
// the raster page; the window's clip rows otherwise.
void visibleRows(const DriverState& ds, bool rasterPage, long long& rowMin, long long& rowMax) {
    if (rasterPage) {
        const PixelBox box = drawableBox(ds);
        rowMin = box.y1;
        rowMax = box.y2;
    } else {
        rowMin = ds.clipY1;
        rowMax = ds.clipY2;
    }
}

// Red, green, blue of a ColourValue: explicit bytes or the table entry of its
// low byte.
void coloursOf(const DriverState& ds, int colour, int& r, int& g, int& b) {
    if (isExplicitColour(colour)) {
        const uint32_t v = static_cast<uint32_t>(colour);
        r = static_cast<int>(v & 0xFF);
        g = static_cast<int>((v >> 8) & 0xFF);
        b = static_cast<int>((v >> 16) & 0xFF);
    } else {
        const int i = colourIndexOf(colour);
        r = ds.red[i];
        g = ds.green[i];
        b = ds.blue[i];
    }
}

// pixelHeight - 1 - y as an int, without overflow.
inline int flippedY(const DriverState& ds, long long y) {
    return clampPixel(static_cast<long long>(ds.pixelHeight) - 1 - y);
}

}  // namespace

// Only the pointer is kept, so the calls it points to must stay valid while triangles are drawn.
void setWindowTriangleCalls(const WindowTriangleCalls* calls) { windowCalls = calls; }

// ---- spans on the raster page ----

void qqvspn3d(DriverState& ds, double xa, double xb, int y, const double* colourA,
              const double* colourB, double za, double zb) {
    const PixelBox box = drawableBox(ds);
    if (box.empty()) return;
    const int a = pixelOf(xa), b = pixelOf(xb);
    // A span whose row is outside the box, or whose columns lie wholly left or right of it, draws
    // nothing.
    if (y < box.y1 || y > box.y2 || a > box.x2 || b < box.x1) return;

    double dc[3] = {0, 0, 0}, dz = 0;
    // When both ends round to the same pixel no slope is taken, which also avoids dividing by a
    // zero xa - xb.
    if (a != b) {
        for (int k = 0; k < 3; ++k) dc[k] = (colourA[k] - colourB[k]) / (xa - xb);
        dz = (za - zb) / (xa - xb);
    }
    const double alpha = ds.alphaValue / 255.0;
    const bool swapBw = ds.whiteBackground && ds.lightingOn;
    const bool depth = ds.depthOn && ds.depthBuffer != nullptr;
    uint8_t* row = pageRow(ds, y);
    float* depthRow = depth ? ds.depthBuffer + static_cast<std::ptrdiff_t>(y) * ds.pixelWidth : nullptr;

    for (int x = std::max(a, box.x1); x <= std::min(b, box.x2); ++x) {
        double z, c[3];
        // Pixels left of xa or right of xb after rounding take the end values instead of
        // extrapolating past them.
        if (x < xa) {
            z = za;
            for (int k = 0; k < 3; ++k) c[k] = colourA[k];
        } else if (x > xb) {
            z = zb;
            for (int k = 0; k < 3; ++k) c[k] = colourB[k];
        } else {
            z = za + (x - xa) * dz;
            for (int k = 0; k < 3; ++k) c[k] = colourA[k] + (x - xa) * dc[k];
        }
        if (depth) {
            const double old = depthRow[x];
            // Smaller z is nearer. A blended pixel must be nearer by more than 0.001, while an
            // opaque one may tie within 0.000001; depth is stored only for pixels that are drawn.
            const bool draw = ds.blendOn ? z + 0.001 < old : z - 0.000001 <= old;
            if (!draw) continue;
            depthRow[x] = static_cast<float>(z);
        }
        uint8_t px[3] = {componentOf(c[0]), componentOf(c[1]), componentOf(c[2])};
        if (ds.alphaRgba) {
            uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
            if (ds.blendOn) {
                // New over old by alphaValue / 255; for example, alpha 128 puts 255 over 0 as 128.
                for (int k = 0; k < 3; ++k) px[k] = componentOf(px[k] * alpha + (1.0 - alpha) * p[k]);
            }
            // Black and white are exchanged after blending, and only on a white background with
            // lighting on.
            if (swapBw) qqbwswap(px);
            p[0] = px[0];
            p[1] = px[1];
            p[2] = px[2];
            p[3] = ds.alphaValue;
        } else {
            if (swapBw) qqbwswap(px);
            // An indexed page stores the nearest table entry to the shaded colour.
            row[x] = static_cast<uint8_t>(qqwnear(ds, px[0], px[1], px[2]));
        }
    }
}

void qqvspn2d(DriverState& ds, int xa, int xb, int y, double ca, double cb) {
    const PixelBox box = drawableBox(ds);
    if (box.empty() || y < box.y1 || y > box.y2 || xa > box.x2 || xb < box.x1) return;
    // The colour number is interpolated linearly across the span; each pixel takes the low byte of
    // its rounded value as a table entry.
    const double d = xa == xb ? 0.0 : (ca - cb) / (static_cast<double>(xa) - static_cast<double>(xb));
    uint8_t* row = pageRow(ds, y);
    for (int x = std::max(xa, box.x1); x <= std::min(xb, box.x2); ++x) {
        // The table value as a byte: its low byte, also for a negative value.
        const int v = static_cast<int>(static_cast<unsigned>(pixelOf(ca + (x - static_cast<double>(xa)) * d)) & 0xFFu);
        if (ds.alphaRgba) {
            uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
            p[0] = ds.red[v];
            p[1] = ds.green[v];
            p[2] = ds.blue[v];
            p[3] = ds.alphaValue;
        } else {
            row[x] = static_cast<uint8_t>(v);
        }
    }
}

// ---- triangles ----

void qqgour3d(LibraryState& state, const double* xs, const double* ys, const double* zs,
              const double* reds, const double* greens, const double* blues, int deviceCode) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;

    // GL mode draws directly unless drawTarget is 2. Colours go as 0..1 floats, with alpha only
    // when blending is on, and y is flipped to pixelHeight - 1 - y.
    if (ds.glMode && ds.drawTarget != 2) {
        const WindowTriangleCalls* gl = windowCalls;
        if (gl == nullptr || gl->begin == nullptr || gl->end == nullptr) return;
        gl->begin(gl->context, kGlTriangles);
        for (int i = 0; i < 3; ++i) {
            if (ds.blendOn) {
                if (gl->colour4f)
                    gl->colour4f(gl->context, static_cast<float>(reds[i]), static_cast<float>(greens[i]),
                                 static_cast<float>(blues[i]), static_cast<float>(ds.alphaValue / 255.0));
            } else if (gl->colour3f) {
                gl->colour3f(gl->context, static_cast<float>(reds[i]), static_cast<float>(greens[i]),
                             static_cast<float>(blues[i]));
            }
            if (gl->vertex3f)
                gl->vertex3f(gl->context, static_cast<float>(xs[i]),
                             static_cast<float>(ds.pixelHeight - 1 - ys[i]), static_cast<float>(zs[i]));
        }
        gl->end(gl->context);
        return;
    }

    const bool rasterPage = deviceCode > kLastScreenDevice;
    if (rasterPage) qqvflush(ds);
    const WindowTriangleCalls* window = windowCalls;
    auto span = [&](double xa, double xb, int y, const double* ca, const double* cb, double za, double zb) {
        if (rasterPage)
            qqvspn3d(ds, xa, xb, y, ca, cb, za, zb);
        else if (window != nullptr && window->span3d != nullptr)
            window->span3d(window->context, ds, xa, xb, y, ca, cb, za, zb);
    };

    // Corner i: x, z, red, green, blue (colours 0..255).
    double corner[3][5];
    for (int i = 0; i < 3; ++i) {
        corner[i][0] = xs[i];
        corner[i][1] = zs[i];
        // Colours are scaled to 0..255 to match what the span routines round to bytes.
        corner[i][2] = reds[i] * 255.0;
        corner[i][3] = greens[i] * 255.0;
        corner[i][4] = blues[i] * 255.0;
    }
    int t, m, b;
    qqsort3d(ys, t, m, b);
    const long long yT = pixelOf(ys[t]);
    // A corner within 0.1 of a row above counts as that row. For example, ys 10.0, 10.05 and 20.0
    // give yM = yT, so the short edge starts at M.
    const long long yM = std::fabs(ys[m] - ys[t]) >= 0.1 ? pixelOf(ys[m]) : yT;
    const long long yB = std::fabs(ys[b] - ys[t]) < 0.1   ? yT
                         : std::fabs(ys[b] - ys[m]) < 0.1 ? yM
                                                          : pixelOf(ys[b]);

    // A triangle on a single row becomes two spans, left to centre and centre to right, sorted by
    // x.
    if (yT == yM && yM == yB) {
        int l, c, r;
        qqsort3d(xs, l, c, r);
        span(corner[l][0], corner[c][0], static_cast<int>(yT), corner[l] + 2, corner[c] + 2, corner[l][1],
             corner[c][1]);
        span(corner[c][0], corner[r][0], static_cast<int>(yT), corner[c] + 2, corner[r] + 2, corner[c][1],
             corner[r][1]);
        return;
    }
    // A corner that is not a number, or rounding, can leave the rows out of
    // order; such a triangle has no rows to draw.
    if (yT > yM || yM > yB) return;

    long long rowMin, rowMax;
    visibleRows(ds, rasterPage, rowMin, rowMax);
    // The walk limit of pixelHeight + 2 is passed to every multi-row step of the edges.
    walkTriangle<5>(corner[t], corner[m], corner[b], yT, yM, yB, rowMin, rowMax,
                    static_cast<long long>(ds.pixelHeight) + 2,
                    [&](int y, const double* p, const double* q) {
                        // Swaps the pointers so that each span runs left to right with its own
                        // colour and z.
                        if (p[0] > q[0]) std::swap(p, q);
                        span(p[0], q[0], y, p + 2, q + 2, p[1], q[1]);
                    });
}

void qqgour2d(LibraryState& state, const int* xs, const int* ys, const int* colours, int deviceCode) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;

    // qqgour2d takes the GL path whenever glMode is set, without the drawTarget test of qqgour3d.
    if (ds.glMode) {
        const WindowTriangleCalls* gl = windowCalls;
        if (gl == nullptr || gl->begin == nullptr || gl->end == nullptr) return;
        gl->begin(gl->context, kGlTriangles);
        for (int i = 0; i < 3; ++i) {
            int r, g, b;
            // Each corner's ColourValue is resolved to bytes: explicit bytes or the table entry of
            // its low byte.
            coloursOf(ds, colours[i], r, g, b);
            if (gl->colour3f)
                gl->colour3f(gl->context, static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                             static_cast<float>(b / 255.0));
            if (gl->vertex2i) gl->vertex2i(gl->context, xs[i], flippedY(ds, ys[i]));
        }
        gl->end(gl->context);
        return;
    }

    const bool rasterPage = deviceCode > kLastScreenDevice;
    if (rasterPage) qqvflush(ds);
    const WindowTriangleCalls* window = windowCalls;
    auto span = [&](int xa, int xb, int y, double ca, double cb) {
        if (rasterPage)
            qqvspn2d(ds, xa, xb, y, ca, cb);
        else if (window != nullptr && window->span2d != nullptr)
            window->span2d(window->context, ds, xa, xb, y, ca, cb);
    };

    int t, m, b;
    qqsort3i(ys, t, m, b);
    const long long yT = ys[t], yM = ys[m], yB = ys[b];
    // A triangle whose corners share one row becomes two spans ordered by x.
    if (yT == yB) {
        int l, c, r;
        qqsort3i(xs, l, c, r);
        span(xs[l], xs[c], ys[t], colours[l], colours[c]);
        span(xs[c], xs[r], ys[t], colours[c], colours[r]);
        return;
    }

    double corner[3][2];
    for (int i = 0; i < 3; ++i) {
        corner[i][0] = xs[i];
        // The colour number itself is carried along the edges as a double and becomes a table
        // entry only in the span routine.
        corner[i][1] = colours[i];
    }
    long long rowMin, rowMax;
    visibleRows(ds, rasterPage, rowMin, rowMax);
    walkTriangle<2>(corner[t], corner[m], corner[b], yT, yM, yB, rowMin, rowMax,
                    static_cast<long long>(ds.pixelHeight) + 2,
                    [&](int y, const double* p, const double* q) {
                        // Both ends are rounded to pixels before ordering, and the colours are
                        // swapped with them so that each stays with its end.
                        int xa = pixelOf(p[0]), xb = pixelOf(q[0]);
                        double ca = p[1], cb = q[1];
                        if (xa > xb) {
                            std::swap(xa, xb);
                            std::swap(ca, cb);
                        }
                        span(xa, xb, y, ca, cb);
                    });
}

}  // namespace plotlib
