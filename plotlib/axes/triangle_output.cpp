/*
 * Draws 3-D polygons, outlines, markers and depth lines, and fills single page triangles. A point
 * is clipped against the box (clipMode3d 0) or in homogeneous coordinates (clipMode3d 1), passed
 * through qqhom3d, divided by W and mapped to the page. While z-buffer or image mode is on,
 * positions become image pixels and drawing goes through the depth-aware Gouraud and z-line
 * routines. qqpol3d may also copy a polygon to PLY output, or hand it to the depth sort buffer
 * instead of drawing it.
 */
#include "plotlib/axes/triangle_output.h"

#include <cstdio>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/clipping3d.h"
#include "plotlib/axes/depth_sort.h"
#include "plotlib/axes/ply_output.h"
#include "plotlib/axes/polygons3d.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/depth_buffer.h"
#include "plotlib/screen/screen_drawing.h"

namespace plotlib {

namespace {

// qqclpply writes its result back into arrays of this size, so qqpol3d rejects larger n.
constexpr int kMaxVertices = kClipPolygonCapacity;

bool screenDevice(int code) { return code <= 100; }
bool rasterDevice(int code) { return code >= 601 && code <= 700; }

// 3-D output draws into the pixel image with depths.
bool imageDrawing(const LibraryState& state) { return state.zBufferActive == 1 || state.imageModeActive == 1; }

// The pixel position in the image of a page point (plot units without the
// page origin), not rounded.
void imagePixel(const LibraryState& state, double x, double y, double& px, double& py) {
    // k turns plot units into image pixels. With pageRotation 1, image x comes from page y, and
    // image y from the distance to the right page edge.
    const double k = state.deviceScale * state.imageScale;
    if (state.pageRotation == 1) {
        px = (y + state.originY) * k;
        py = (state.pageWidthDev - x - state.originX) * k;
    } else {
        px = (x + state.originX) * k;
        py = (y + state.originY) * k;
    }
}

// A projected point: page position (or image pixel position while drawing
// into the image) and depth.
struct Projected {
    double x, y, depth;
};

// Division by W and the page position; false for a point at or behind the
// view point (W not above 0), which has no place on the page.
bool toPage(const LibraryState& state, double X, double Y, double Z, double W, Projected& p) {
    if (!(W > 0.0)) return false;
    const auto& d3 = state.axis.d3;
    // Page y runs opposite to projected y, hence the subtraction.
    p.x = d3.screenScale * (X / W) + d3.screenCentreX;
    p.y = d3.screenCentreY - d3.screenScale * (Y / W);
    p.depth = Z / W;
    if (imageDrawing(state)) imagePixel(state, p.x, p.y, p.x, p.y);
    return true;
}

// Any non-zero region code from qqreg3d means the point lies outside the box; the codes themselves
// are discarded.
bool outsideBox(LibraryState& state, double x, double y, double z) {
    int cx = 0, cy = 0, cz = 0;
    return qqreg3d(state, x, y, z, cx, cy, cz) != 0;
}

// Clipping, view matrix and projection of one segment; false when nothing
// of it is left.
bool projectSegment(LibraryState& state, double x1, double y1, double z1, double x2, double y2, double z2,
                    Projected out[2]) {
    double xs[2] = {x1, x2}, ys[2] = {y1, y2}, zs[2] = {z1, z2};
    const int mode = state.axis.d3.clipMode3d;
    // qqclp3d shortens xs, ys and zs in place, and 0 means the segment misses the box.
    if (mode == 0 && (outsideBox(state, x1, y1, z1) || outsideBox(state, x2, y2, z2))) {
        if (qqclp3d(state, xs, ys, zs) == 0) return false;
    }
    double X[2], Y[2], Z[2], W[2];
    for (int i = 0; i < 2; ++i) qqhom3d(state, xs[i], ys[i], zs[i], X[i], Y[i], Z[i], W[i]);
    if (mode == 1 && (qqouthom(X[0], Y[0], Z[0], W[0]) != 0 || qqouthom(X[1], Y[1], Z[1], W[1]) != 0)) {
        if (qqclphom(X, Y, Z, W) == 0) return false;
    }
    // A segment with an end at or behind the view point is dropped whole.
    return toPage(state, X[0], Y[0], Z[0], W[0], out[0]) && toPage(state, X[1], Y[1], Z[1], W[1], out[1]);
}

// View matrix and projection of one point already inside the box (or not
// to be clipped); false when it is dropped.
bool projectPoint(LibraryState& state, double x, double y, double z, Projected& out) {
    double X, Y, Z, W;
    qqhom3d(state, x, y, z, X, Y, Z, W);
    // In mode 0, callers have already skipped or clipped points outside the box.
    if (state.axis.d3.clipMode3d == 1 && qqouthom(X, Y, Z, W) != 0) return false;
    return toPage(state, X, Y, Z, W, out);
}

// -1 stands for "no colour of its own": the colour in force.
ColourValue outlineOrCurrent(ColourValue outline, ColourValue current) { return outline != -1 ? outline : current; }

void zline(LibraryState& state, const Projected& a, const Projected& b, ColourValue colour) {
    const double xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y}, zs[2] = {a.depth, b.depth};
    qqwzline(state, xs, ys, zs, colour, state.deviceCode);
}

}  // namespace

// Screen and raster devices get rounded device-pixel corners, with axes swapped under pageRotation
// 1, and a device triangle call. Devices 501..600 except 511 get a "tri" command in the text
// output, with y measured from the bottom edge. Everything else falls back to qqfilply. The device
// paths apply only with no shield regions, no active plane and projection code below 30.
void qqfiltri(LibraryState& state, const double* x, const double* y, ColourValue colour) {
    const int code = state.deviceCode;
    const bool primitive = state.shields.shieldRegionCount == 0 && state.axis.d3.planeActive != 1 &&
                           state.axis.projectionCode < 30;
    const double s = state.deviceScale;
    const double ox = state.originX, oy = state.originY;
    if (primitive && (screenDevice(code) || rasterDevice(code))) {
        int px[3], py[3];
        for (int i = 0; i < 3; ++i) {
            if (state.pageRotation == 1) {
                px[i] = qqrndint((y[i] + oy) * s);
                py[i] = qqrndint((state.pageWidthDev - x[i] - ox) * s);
            } else {
                px[i] = qqrndint((x[i] + ox) * s);
                py[i] = qqrndint((y[i] + oy) * s);
            }
        }
        // The pending line keeps its colour; afterwards the device draws in
        // the current colour again.
        qqflush(state);
        if (screenDevice(code) && state.offscreenDepth == 0) {
            qqwtri(state, px, py, colour);
            if (colour != state.currentColour) qqwclr(state, state.currentColour);
        } else {
            qqvtri(state, px, py, colour);
            if (colour != state.currentColour) qqvclr(state, state.currentColour);
        }
        return;
    }
    if (primitive && code >= 501 && code <= 600 && code != 511) {
        // Landscape pages swap x and y instead of measuring y from the bottom.
        const bool landscape = state.pageWidthDev > state.pageHeightDev && state.pageRotation != 2;
        int p[6];
        for (int i = 0; i < 3; ++i) {
            if (landscape) {
                p[2 * i] = qqrndint((y[i] + oy) * s);
                p[2 * i + 1] = qqrndint((x[i] + ox) * s);
            } else {
                p[2 * i] = qqrndint((x[i] + ox) * s);
                p[2 * i + 1] = qqrndint((state.pageHeightDev - y[i] - oy) * s);
            }
        }
        qqsetclr(state, colour);
        char text[96];
        // Six ints of at most 11 characters, plus spaces and "tri ", need under 80 characters.
        const int n = std::snprintf(text, sizeof text, "%d %d %d %d %d %d tri ", p[0], p[1], p[2], p[3], p[4], p[5]);
        qqtxtbuf(state, text, n);
        return;
    }
    qqsetclr(state, colour);
    double xs[3] = {x[0], x[1], x[2]}, ys[3] = {y[0], y[1], y[2]};
    qqfilply(state, xs, ys, 3);
}

void qqtrigr2(LibraryState& state, const double* x, const double* y, const ColourValue* colours) {
    int px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        double fx, fy;
        imagePixel(state, x[i], y[i], fx, fy);
        px[i] = qqrndint(fx);
        py[i] = qqrndint(fy);
    }
    const int c[3] = {colours[0], colours[1], colours[2]};
    qqgour2d(state, px, py, c, state.deviceCode);
}

// Like qqtrigr2, but unrounded, with all depths 0 and colours split into RGB for the depth-aware
// routine.
void qqtrigr3(LibraryState& state, const double* x, const double* y, const ColourValue* colours) {
    double px[3], py[3], depth[3] = {0.0, 0.0, 0.0}, r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) {
        imagePixel(state, x[i], y[i], px[i], py[i]);
        qqclrrgb(state, colours[i], r[i], g[i], b[i]);
    }
    qqgour3d(state, px, py, depth, r, g, b, state.deviceCode);
}

// Without all three per-vertex colour arrays, every vertex takes the RGB of colour. The steps run
// in this order: PLY copy, box clipping, projection, then either sort-buffer entry or a triangle
// fan fill with an optional outline.
void qqpol3d(LibraryState& state, const double* x, const double* y, const double* z, const double* red,
             const double* green, const double* blue, int n, ColourValue colour) {
    if (n < 3 || n > kMaxVertices || x == nullptr || y == nullptr || z == nullptr) return;
    const bool image = imageDrawing(state);
    const bool perVertex = red != nullptr && green != nullptr && blue != nullptr;
    double fr = 0.0, fg = 0.0, fb = 0.0;
    qqclrrgb(state, colour, fr, fg, fb);
    double vx[kMaxVertices], vy[kMaxVertices], vz[kMaxVertices];
    double vr[kMaxVertices], vg[kMaxVertices], vb[kMaxVertices];
    for (int i = 0; i < n; ++i) {
        vx[i] = x[i];
        vy[i] = y[i];
        vz[i] = z[i];
        vr[i] = perVertex ? red[i] : fr;
        vg[i] = perVertex ? green[i] : fg;
        vb[i] = perVertex ? blue[i] : fb;
    }

    // The PLY copy uses unclipped vertices converted by qqboxusr. It carries per-vertex colours
    // only while image drawing.
    if (state.plyOutput == 1) {
        double ux[kMaxVertices], uy[kMaxVertices], uz[kMaxVertices];
        double pr[kMaxVertices], pg[kMaxVertices], pb[kMaxVertices];
        for (int i = 0; i < n; ++i) {
            ux[i] = vx[i];
            uy[i] = vy[i];
            uz[i] = vz[i];
            qqboxusr(state, ux[i], uy[i], uz[i]);
            pr[i] = image ? vr[i] : fr;
            pg[i] = image ? vg[i] : fg;
            pb[i] = image ? vb[i] : fb;
        }
        int result = 0;
        qqplyadd(state, ux, uy, uz, pr, pg, pb, n, result);
        if (result != 0) qqwarn(state, 53);
    }

    // a. Clipping against the box.
    int m = n;
    if (state.axis.d3.clipMode3d == 0) {
        bool outside = false;
        for (int i = 0; i < n && !outside; ++i) outside = outsideBox(state, vx[i], vy[i], vz[i]);
        // Vertices and their colours are clipped together; fewer than 3 left means nothing to
        // fill.
        if (outside) m = qqclpply(state, vx, vy, vz, vr, vg, vb, n);
        if (m < 3) return;
    }
    // b, c. View matrix and projection; one point that cannot be projected
    // drops the polygon.
    Projected p[kMaxVertices];
    for (int i = 0; i < m; ++i) {
        if (!projectPoint(state, vx[i], vy[i], vz[i], p[i])) return;
    }

    // The sort key is the mean projected depth; for example, depths 0.2, 0.4, 0.6 give 0.4.
    if (state.depthSortActive == 1 && !image) {
        if (state.driverRecords[kPolySortBuffer] == nullptr) {
            // The buffer could not be made: the polygon is dropped, with one
            // warning for the whole collection.
            if (state.depthSortLost == 0) qqwarn(state, 53);
            state.depthSortLost = 1;
            return;
        }
        double px[kMaxVertices], py[kMaxVertices], depth = 0.0;
        for (int i = 0; i < m; ++i) {
            px[i] = p[i].x;
            py[i] = p[i].y;
            depth += p[i].depth;
        }
        depth /= m;
        const int attribute = state.outlineEdge != 0 ? state.outlineEdge : state.outlineColour;
        int result = 0;
        qqsrtadd(state, px, py, m, depth, colour, attribute, result);
        if (result != 0) qqwarn(state, 53);
        return;
    }

    // Taken before filling, which can change the colour in force, so a -1 outline colour means the
    // colour from before this polygon.
    const ColourValue current = state.currentColour;
    // Fan: (1,2,3), then vertex k replaces vertex 2 of the working triangle
    // when k is even and vertex 3 when k is odd.
    int t[3] = {0, 1, 2};
    for (int k = 3; k <= m; ++k) {
        // For m = 5 the triangles are (0,1,2), (0,3,2), (0,3,4).
        if (k > 3) t[k % 2 == 0 ? 1 : 2] = k - 1;
        if (image) {
            double tx[3], ty[3], tz[3], tr[3], tg[3], tb[3];
            for (int j = 0; j < 3; ++j) {
                tx[j] = p[t[j]].x;
                ty[j] = p[t[j]].y;
                tz[j] = p[t[j]].depth;
                tr[j] = vr[t[j]];
                tg[j] = vg[t[j]];
                tb[j] = vb[t[j]];
            }
            qqgour3d(state, tx, ty, tz, tr, tg, tb, state.deviceCode);
        } else {
            const double tx[3] = {p[t[0]].x, p[t[1]].x, p[t[2]].x};
            const double ty[3] = {p[t[0]].y, p[t[1]].y, p[t[2]].y};
            qqfiltri(state, tx, ty, colour);
        }
    }

    // outlineEdge 0 outlines every edge. A value e in 1..m outlines only the edge from vertex e to
    // the next, and a value above m outlines nothing.
    if (state.surfaceOutline != 1 && state.surfaceOutline != 2) return;
    const ColourValue outline = outlineOrCurrent(state.outlineColour, current);
    const int edge = state.outlineEdge;
    if (edge > m) return;
    if (image) {
        for (int i = 0; i < m; ++i) {
            if (edge != 0 && i != edge - 1) continue;
            zline(state, p[i], p[(i + 1) % m], outline);
        }
        return;
    }
    qqsetclr(state, outline);
    if (edge == 0) {
        double px[kMaxVertices], py[kMaxVertices];
        for (int i = 0; i < m; ++i) {
            px[i] = p[i].x;
            py[i] = p[i].y;
        }
        qqpolout(state, px, py, m);
    } else {
        qqmove(state, p[edge - 1].x, p[edge - 1].y);
        qqdraw(state, p[edge % m].x, p[edge % m].y);
    }
    qqflush(state);
}

// Each edge of the closed outline is clipped and projected separately, and an edge that vanishes
// is skipped. With depth sorting, no image and surfaceOutline below 3, nothing is drawn.
void qqout3d(LibraryState& state, const double* x, const double* y, const double* z, int n, ColourValue colour) {
    if (n < 2 || x == nullptr || y == nullptr || z == nullptr) return;
    const bool image = imageDrawing(state);
    if (state.depthSortActive == 1 && !image && state.surfaceOutline < 3) return;
    if (!image && colour != state.currentColour) qqsetclr(state, colour);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Projected e[2];
        if (!projectSegment(state, x[i], y[i], z[i], x[j], y[j], z[j], e)) continue;
        if (image) {
            zline(state, e[0], e[1], colour);
        } else {
            qqmove(state, e[0].x, e[0].y);
            qqdraw(state, e[1].x, e[1].y);
        }
    }
}

// The plus-sign half-width q is symbolSize / 5 made odd; for example, 20 gives 4, then 5. In the
// image it is scaled to pixels.
void qqmrk3d(LibraryState& state, const double* x, const double* y, const double* z, const ColourValue* colours,
             int n) {
    if (n < 1 || x == nullptr || y == nullptr || z == nullptr || colours == nullptr) return;
    const bool image = imageDrawing(state);
    int q = state.symbolSize / 5;
    if (q % 2 == 0) ++q;
    for (int i = 0; i < n; ++i) {
        if (state.axis.d3.clipMode3d == 0 && outsideBox(state, x[i], y[i], z[i])) continue;
        Projected p;
        if (!projectPoint(state, x[i], y[i], z[i], p)) continue;
        if (image) {
            const double h = q * state.deviceScale * state.imageScale;
            zline(state, {p.x - h, p.y, p.depth}, {p.x + h, p.y, p.depth}, colours[i]);
            zline(state, {p.x, p.y - h, p.depth}, {p.x, p.y + h, p.depth}, colours[i]);
        } else {
            if (colours[i] != state.currentColour) qqsetclr(state, colours[i]);
            qqmove(state, p.x - q, p.y);
            qqdraw(state, p.x + q, p.y);
            qqmove(state, p.x, p.y - q);
            qqdraw(state, p.x, p.y + q);
        }
    }
}

void qqzlin3d(LibraryState& state, double x1, double y1, double z1, double x2, double y2, double z2,
              ColourValue colour) {
    Projected e[2];
    if (!projectSegment(state, x1, y1, z1, x2, y2, z2, e)) return;
    // Positions are image pixels only while the image is drawn into.
    if (!imageDrawing(state)) return;
    zline(state, e[0], e[1], colour);
}

}  // namespace plotlib
