// Pictures drawn through the axis systems: mapimg lays a picture over the
// current map, one filled cell per pixel, and grfimg paints a picture onto
// the plane of a 3-D axis system, one device pixel per picture pixel.
#include <cmath>
#include <new>
#include <vector>

#include "plotlib/axes/axis_clipping.h"
#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/triangle_output.h"
#include "plotlib/core/state.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/gravex.h"
#include "plotlib/pictures/picture_loading.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

namespace {

// Below this a world-file rotation term counts as zero.
constexpr double kRotationEpsilon = 1.0e-35;

bool pictureKind(int kind) { return kind == 3 || kind == 4 || kind == 8 || kind == 9 || kind == 10; }

void nameRoutine(LibraryState& state, const char* routine) {
    qqscpy(state.routineName, routine, static_cast<int>(sizeof state.routineName) - 1);
}

// The picture in the state's read buffer, whole and of the size its header
// announced; null after the warnings (and with the buffer freed) otherwise.
// `row` gets room for one row of red, green, blue bytes.
ImageReadBuffer* readPicture(LibraryState& state, const char* routine, const char* fileName,
                             std::vector<uint8_t>& row) {
    int width = 0, height = 0;
    const int kind = qqfiltyp(state, fileName, width, height);
    // A BMP stored top row first gives its height negative.
    height = pictureRows(kind, height);
    nameRoutine(state, routine);
    if (kind == -1) {
        qqwarn(state, 36);
        return nullptr;
    }
    if (!pictureKind(kind)) {
        qqwarn(state, 56);
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        qqwarnt(state, 123, "Syntax error in image file");
        return nullptr;
    }
    // Refused before the row is allocated, as the readers refuse it.
    if (static_cast<long long>(width) * height > kMaxPicturePixels) {
        qqwarn(state, 53);
        return nullptr;
    }
    try {
        row.assign(static_cast<std::size_t>(width) * 3, 0);
    } catch (const std::bad_alloc&) {
        qqwarn(state, 53);
        return nullptr;
    }
    int status = kReadOk;
    qqrdpic(state, kind, fileName, 0, width, height, 0, 0, status);
    ImageReadBuffer* buffer = imageBufferOf(state);
    // A header and data that disagree about the size are no picture to draw.
    if (status == kReadOk && (buffer == nullptr || buffer->imageWidth != width || buffer->imageHeight != height))
        status = kReadSyntax;
    if (status != kReadOk) {
        qqimgfre(state, nullptr, 0, 0, -1);
        pictureReadWarning(state, routine, status, false);
        return nullptr;
    }
    return buffer;
}

ColourValue pixelColour(const uint8_t* p) { return qqrgbclr(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0); }

}  // namespace

void mapimg(const char* fileName, double a1, double a2, double a3, double a4, double a5, double a6) {
    LibraryState* found = qqlevel(2, 3, "mapimg");
    if (found == nullptr) return;
    LibraryState& state = *found;
    std::vector<uint8_t> row;
    const ImageReadBuffer* buffer = readPicture(state, "mapimg", fileName, row);
    if (buffer == nullptr) return;
    const int W = buffer->imageWidth, H = buffer->imageHeight;

    const LibraryState::AxisSystem& axis = state.axis;
    const int code = axis.projectionCode;
    const bool rotated = std::fabs(a2) > kRotationEpsilon || std::fabs(a3) > kRotationEpsilon;
    const bool world = code >= 10 && code <= 19;
    const bool azimuthalLimit = code >= 30 && code <= 39 && axis.radiusClipOff != 1;
    const double xmin = std::fmin(axis.xBegin, axis.xEnd), xmax = std::fmax(axis.xBegin, axis.xEnd);
    const double ymin = std::fmin(axis.yBegin, axis.yEnd), ymax = std::fmax(axis.yBegin, axis.yEnd);

    // World maps skip the cells beyond their box instead; every other map
    // is cut at the axis window.
    if (!world) qqclpwin(state, 0);
    for (int r = 0; r < H; ++r) {
        qqimgfre(state, row.data(), 0, r, W);
        for (int c = 0; c < W; ++c) {
            const ColourValue colour = pixelColour(row.data() + 3 * c);
            if (rotated || code > 9) {
                // The cell's four corners, in order round it: (c - 0.5,
                // r - 0.5), (c + 0.5, r - 0.5), (c + 0.5, r + 0.5),
                // (c - 0.5, r + 0.5).
                double xs[4], ys[4];
                for (int k = 0; k < 4; ++k) {
                    const double dc = k == 1 || k == 2 ? 0.5 : -0.5, dr = k >= 2 ? 0.5 : -0.5;
                    xs[k] = a5 + a1 * (c + dc) + a3 * (r + dr);
                    ys[k] = a6 + a2 * (c + dc) + a4 * (r + dr);
                }
                if (azimuthalLimit) {
                    const double cx[2] = {xs[0], xs[2]}, cy[2] = {ys[0], ys[2]};
                    if (qqazichk(state, cx, cy, 2) == 1) continue;
                }
                if (world && qqcelbox(xs, ys, 4, xmin, xmax, ymin, ymax) == 1) continue;
                // Both triangles share the diagonal between the first and
                // third corner. Each corner goes through the projection, so
                // that cells of a curved or turned grid close up without
                // gaps; on an upright cylindrical grid this is the rectangle
                // of those two corners.
                double px[4], py[4];
                for (int k = 0; k < 4; ++k) qqtrf2d(state, xs[k], ys[k], px[k], py[k]);
                const double tx1[3] = {px[0], px[1], px[2]}, ty1[3] = {py[0], py[1], py[2]};
                const double tx2[3] = {px[0], px[3], px[2]}, ty2[3] = {py[0], py[3], py[2]};
                qqfiltri(state, tx1, ty1, colour);
                qqfiltri(state, tx2, ty2, colour);
            } else {
                double x1, y1, x2, y2;
                qqtrf2d(state, a5 + a1 * (c - 0.5), a6 + a4 * (r - 0.5), x1, y1);
                qqtrf2d(state, a5 + a1 * (c + 0.5), a6 + a4 * (r + 0.5), x2, y2);
                qqfilrct(state, std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2), std::fmax(y1, y2), colour);
            }
        }
    }
    if (!world) qqclpwin(state, 1);
    qqimgfre(state, nullptr, 0, 0, -1);
}

void grfimg(const char* fileName) {
    LibraryState* found = qqlevel(1, 3, "grfimg");
    if (found == nullptr) return;
    LibraryState& state = *found;
    const LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    if (d3.planeActive != 1) {
        qqwarn(state, 34);
        return;
    }
    const int device = state.deviceCode;
    const bool screen = device <= 100;
    if (!screen && !(device >= 601 && device <= 700)) {
        qqwarn(state, 40);
        return;
    }
    std::vector<uint8_t> row;
    const ImageReadBuffer* buffer = readPicture(state, "grfimg", fileName, row);
    if (buffer == nullptr) return;
    const int W = buffer->imageWidth, H = buffer->imageHeight;

    imgini();
    nameRoutine(state, "grfimg");
    if (state.imageModeActive == 1) {
        // The off-screen buffer of a transparency level stands in for the
        // screen: its pixels are a raster page.
        const bool toWindow = state.deviceCode <= 100;
        for (int r = 0; r < H; ++r) {
            qqimgfre(state, row.data(), 0, r, W);
            // A picture one pixel wide or high keeps that pixel on the
            // plane's first edge.
            const double v = H > 1 ? static_cast<double>(r) / (H - 1) : 0.0;
            for (int c = 0; c < W; ++c) {
                const double u = W > 1 ? static_cast<double>(c) / (W - 1) : 0.0;
                double p[3];
                for (int k = 0; k < 3; ++k) p[k] = d3.planeOrigin[k] + u * d3.planeU[k] + v * d3.planeV[k];
                double hx, hy, hz, hw;
                qqhom3d(state, p[0], p[1], p[2], hx, hy, hz, hw);
                // A point at or behind the view point has no place on the page.
                if (!(hw > 0.0)) continue;
                const double x = d3.screenScale * hx / hw + d3.screenCentreX + state.originX;
                const double y = -d3.screenScale * hy / hw + d3.screenCentreY + state.originY;
                if (!std::isfinite(x) || !std::isfinite(y)) continue;
                int px = 0, py = 0;
                qqdevpnt(state, x, y, px, py);
                const ColourValue colour = pixelColour(row.data() + 3 * c);
                if (!toWindow) {
                    qqvwpix(state, px, py, colour);
                } else if (px >= 0 && px < state.windowWidth && py >= 0 && py < state.windowHeight) {
                    qqwwpix(state, px, py, colour);
                }
            }
        }
        imgfin();
    }
    qqimgfre(state, nullptr, 0, 0, -1);
}

}  // namespace plotlib
