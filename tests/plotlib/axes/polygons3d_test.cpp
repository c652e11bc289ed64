// 3-D polygons: clipping against the box faces with colours, orientation of
// projected triangles, polygon colours, the shading precondition check and
// lit colours.
#include "plotlib/axes/polygons3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/draw/line_colour.h"
#include "plotlib/draw/polyline.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace polygons3d_test {

namespace {

// Box of 2 x 2 x 2; X = x, Y = y, W = 2; page point (1000 + 50 x, 1000 - 50 y).
void simple_view(plotlib::LibraryState& s) {
    // The rows map (x, y, z, 1) to (x, y, 0.25 z + 0.5, 2). The divisor is therefore 2 at every
    // point, so screenScale 100 becomes the 50 page units per box unit. Box depths -1..1 come out
    // as 0.25..0.75.
    auto& d3 = s.axis.d3;
    for (double& l : d3.boxLength) l = 2.0;
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.25, 0.5}, {0, 0, 0, 2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d3.viewMatrix[r][c] = m[r][c];
    d3.screenScale = 100.0;
    d3.screenCentreX = 1000.0;
    d3.screenCentreY = 1000.0;
    // These flags are switched off so that every test starts from plain drawing. Tests that need
    // the z-buffer, image mode or smooth shading turn them back on themselves.
    d3.userTransformOn = 0;
    d3.smoothShading = 0;
    s.zBufferActive = 0;
    s.imageModeActive = 0;
    // Axis kind 3 is the one that qqzbchk accepts. Any other kind gives the "Confusion of graf3d
    // and graf3" warning.
    s.axis.axisKind = 3;
}

// Holds a position in box units and the red, green and blue parts of its colour.
struct Vertex {
    double x, y, z, r, g, b;
};

class Polygons3d : public coretest::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        simple_view(state());
    }
    // Clips a polygon held in arrays of `room` entries; the result vertices.
    std::vector<Vertex> clip(const std::vector<Vertex>& in, int& count, int room = 8) {
        // The colour arrays start at -1, so a slot that qqclpply never writes can be told from one
        // it wrote. The copy loop fills in.size() entries, so room must be at least that large.
        std::vector<double> x(room, 0), y(room, 0), z(room, 0), r(room, -1), g(room, -1), b(room, -1);
        for (size_t i = 0; i < in.size(); ++i) {
            x[i] = in[i].x;
            y[i] = in[i].y;
            z[i] = in[i].z;
            r[i] = in[i].r;
            g[i] = in[i].g;
            b[i] = in[i].b;
        }
        // qqclpply clips in place in the six arrays and returns the new vertex count. A count of 0
        // means the polygon was dropped.
        count = plotlib::qqclpply(state(), x.data(), y.data(), z.data(), r.data(), g.data(), b.data(),
                                  static_cast<int>(in.size()));
        std::vector<Vertex> out;
        // Only the first count slots are read back, so a result of 0 gives an empty vector.
        for (int i = 0; i < count; ++i) out.push_back({x[i], y[i], z[i], r[i], g[i], b[i]});
        return out;
    }
};

TEST(BoxFaces3d, InsideIncludesThePlane) {
    // Faces 1 to 6 test x, y and z in pairs, the low side first. Only the face's own coordinate is
    // compared with the plane, and a point on the plane counts as inside. Faces 0 and 7 report
    // inside even for points far outside the box.
    struct Case {
        int face;
        double p[3];
        double plane;
        int inside;
    } cases[] = {
        {1, {-1, 5, 5}, -1, 1}, {1, {-1.01, 0, 0}, -1, 0}, {2, {1, 0, 0}, 1, 1},  {2, {1.01, 0, 0}, 1, 0},
        {3, {9, -1, 9}, -1, 1}, {3, {0, -2, 0}, -1, 0},    {4, {0, 1.5, 0}, 1, 0}, {5, {0, 0, -1}, -1, 1},
        {6, {0, 0, 2}, 1, 0},   {6, {0, 0, 1}, 1, 1},      {0, {99, 99, 99}, 1, 1}, {7, {-9, 9, -9}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " at " << c.p[0] << " " << c.p[1] << " " << c.p[2]);
        EXPECT_EQ(plotlib::qqinside(c.p[0], c.p[1], c.p[2], c.plane, c.face), c.inside);
    }
}

TEST_F(Polygons3d, TriangleInsideComesBackUnchanged) {
    int n = 0;
    // Every coordinate lies within -1..1, so no face cuts the triangle and the vertices must come
    // back bit for bit.
    const std::vector<Vertex> tri = {{0, 0, 0, 0.1, 0.2, 0.3}, {0.5, 0.9, -1, 0.4, 0.5, 0.6}, {-1, 1, 1, 0.7, 0.8, 0.9}};
    const std::vector<Vertex> out = clip(tri, n);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].x, tri[i].x);
        EXPECT_EQ(out[i].y, tri[i].y);
        EXPECT_EQ(out[i].z, tri[i].z);
    }
}

// The triangle sticks out through x = 1: the tip is replaced by two vertices
// on the face; colours are interpolated only for depth drawing.
TEST_F(Polygons3d, TriangleCrossingAFaceBecomesAQuadrilateral) {
    const std::vector<Vertex> tri = {{0, 0, 0, 0, 0, 1}, {3, 0, 0, 1, 1, 1}, {0, 1, 0, 0.5, 0, 0}};
    struct Case {
        const char* name;
        int zbuffer, image;
        bool colours;
    } cases[] = {{"plain", 0, 0, false}, {"z-buffer", 1, 0, true}, {"image mode", 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().zBufferActive = c.zbuffer;
        state().imageModeActive = c.image;
        int n = 0;
        const std::vector<Vertex> out = clip(tri, n);
        // The vertex order is kept: vertex 1 at (3, 0, 0) is replaced in place by its two cut
        // points.
        ASSERT_EQ(n, 4);
        const double want[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2.0 / 3.0, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(out[i].x, want[i][0]) << i;
            EXPECT_DOUBLE_EQ(out[i].y, want[i][1]) << i;
            EXPECT_DOUBLE_EQ(out[i].z, want[i][2]) << i;
        }
        // The cut points must sit exactly on x = 1, not just within rounding of it. The inclusive
        // plane test then keeps them inside for the later faces.
        EXPECT_EQ(out[1].x, 1.0);
        EXPECT_EQ(out[2].x, 1.0);
        if (c.colours) {
            // Two thirds of the way from (3,0,0) to (0,0,0), one third of
            // the way from (0,1,0) to (3,0,0).
            const double rgb[4][3] = {{0, 0, 1}, {1.0 / 3, 1.0 / 3, 1}, {2.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0, 0}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(out[i].r, rgb[i][0], 1e-12) << i;
                EXPECT_NEAR(out[i].g, rgb[i][1], 1e-12) << i;
                EXPECT_NEAR(out[i].b, rgb[i][2], 1e-12) << i;
            }
        } else {
            // The colour arrays are not written: they still hold the input.
            EXPECT_EQ(out[1].r, 1.0);
            EXPECT_EQ(out[3].r, -1.0);
        }
    }
}

// Regular polygons of radius 0.5 round the centre of the box, vertex 0
// pushed out to x = 1.5: the clip puts two vertices in its place.
std::vector<Vertex> spike(int n) {
    std::vector<Vertex> v;
    for (int i = 0; i < n; ++i) {
        // All vertices lie within the box except vertex 0, which is moved out through x = 1 alone.
        // With n = 7 the result has 8 vertices; with n = 8 it would need 9.
        const double a = 2.0 * 3.14159265358979 * i / n;
        v.push_back({0.5 * std::cos(a), 0.5 * std::sin(a), 0.25, 0, 0, 0});
    }
    v[0].x = 1.5;
    return v;
}

// Lies in the plane y = 0, with x and z on a circle. A radius of 0.9 keeps every vertex inside the
// box, so only the vertex count can make the clip fail.
std::vector<Vertex> regular(int n, double radius) {
    std::vector<Vertex> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        v.push_back({radius * std::cos(a), 0.0, radius * std::sin(a), 0, 0, 0});
    }
    return v;
}

// Eight vertices is the limit whatever the array room. A polygon that starts with nine, or that
// would grow to nine, gives 0, as does a polygon with no vertex inside or no vertices at all.
TEST_F(Polygons3d, NoPolygonEverHoldsANinthVertex) {
    struct Case {
        const char* name;
        std::vector<Vertex> in;
        int room;
        int count;
    } cases[] = {
        {"seven with a spike clip to eight", spike(7), 8, 8},
        {"eight with a spike would need nine", spike(8), 8, 0},
        {"eight inside", regular(8, 0.9), 8, 8},
        {"nine inside", regular(9, 0.9), 9, 0},
        {"wholly outside", {{2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}}, 8, 0},
        {"no vertices", {}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = -1;
        const std::vector<Vertex> out = clip(c.in, n, c.room);
        EXPECT_EQ(n, c.count);
        // Every vertex that is kept must lie within the 2 x 2 x 2 box.
        for (const Vertex& v : out) {
            EXPECT_LE(std::fabs(v.x), 1.0);
            EXPECT_LE(std::fabs(v.y), 1.0);
            EXPECT_LE(std::fabs(v.z), 1.0);
        }
    }
}

TEST_F(Polygons3d, OneFaceStopsAtItsCapacity) {
    // The square spans 0..0.5 in x and y, so it lies wholly on the inner side of x = 1.
    const double x[4] = {0, 0.5, 0.5, 0}, y[4] = {0, 0, 0.5, 0.5}, z[4] = {0, 0, 0, 0};
    const double c[4] = {0, 0, 0, 0};
    double xo[4], yo[4], zo[4], ro[4], go[4], bo[4];
    struct Case {
        int n, capacity, face;
        int result;
    } cases[] = {{4, 4, 2, 4}, {4, 3, 2, 0}, {0, 4, 2, 0}, {4, 4, 9, 4}, {4, 4, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.n << " " << k.capacity << " " << k.face);
        EXPECT_EQ(plotlib::qqclpfac(state(), x, y, z, c, c, c, k.n, xo, yo, zo, ro, go, bo, k.capacity, 1.0, k.face),
                  k.result);
    }
}

// With this view, z never moves the page point, so only the order of the x, y points decides the
// result. Anticlockwise gives 0, clockwise gives 1, and a zero-area triangle also gives 1.
TEST_F(Polygons3d, FrontMeansClockwiseOnThePage) {
    struct Case {
        const char* name;
        double p[3][3];
        int front;
    } cases[] = {
        {"anticlockwise in the box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
        {"clockwise in the box", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 1},
        {"collinear", {{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}}, 1},
        {"depth does not count", {{0, 0, -1}, {0, 1, 1}, {1, 0, 0.5}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double x[3] = {c.p[0][0], c.p[1][0], c.p[2][0]};
        const double y[3] = {c.p[0][1], c.p[1][1], c.p[2][1]};
        const double z[3] = {c.p[0][2], c.p[1][2], c.p[2][2]};
        EXPECT_EQ(plotlib::qqfront3(state(), x, y, z), c.front);
    }
}

// The cases cover three colour sources. Outline 0 gives the current colour. Outline 2 gives the
// background, with 0 and 255 swapped only when lighting, the z-buffer and background mode 2 are
// all set. Outline 1 with two-colour mode gives its front colour, unless that is -1 or lighting is
// on.
TEST_F(Polygons3d, PolygonColourBySettings) {
    struct Case {
        const char* name;
        int surfaceOutline, lighting, zbuffer, backgroundMode;
        plotlib::ColourValue background;
        int twoColour;
        plotlib::ColourValue front;
        plotlib::ColourValue want;
    } cases[] = {
        {"current colour", 0, 0, 0, 0, 0, 0, -1, 5},
        {"outline 2: background", 2, 0, 0, 2, 0, 0, -1, 0},
        {"outline 2, lit on a white page: 0 becomes 255", 2, 1, 1, 2, 0, 0, -1, 255},
        {"outline 2, lit on a white page: 255 becomes 0", 2, 1, 1, 2, 255, 0, -1, 0},
        {"outline 2, lit on a dark page", 2, 1, 1, 0, 0, 0, -1, 0},
        {"outline 2, white page, no depth drawing", 2, 1, 0, 2, 0, 0, -1, 0},
        {"outline 2, other colours stay", 2, 1, 1, 2, 7, 0, -1, 7},
        {"two-colour mode gives its front colour", 1, 0, 0, 0, 0, 1, 77, 77},
        {"two-colour mode without a front colour", 1, 0, 0, 0, 0, 1, -1, 5},
        {"two-colour mode ignored with lighting", 1, 1, 0, 0, 0, 1, 77, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = state();
        s.currentColour = 5;
        s.surfaceOutline = c.surfaceOutline;
        s.lightingOn = c.lighting;
        s.zBufferActive = c.zbuffer;
        s.backgroundMode = c.backgroundMode;
        s.backgroundColour = c.background;
        s.horizon.horizonColouring = c.twoColour;
        s.horizon.horizonColourAbove = c.front;
        // Starts at -9 so that a case which never writes the colour cannot pass.
        plotlib::ColourValue colour = -9;
        double r[3], g[3], b[3];
        plotlib::qqclr3d(s, colour, r, g, b, 3);
        EXPECT_EQ(colour, c.want);
    }
}

TEST_F(Polygons3d, DepthDrawingGetsTheComponentsForEveryVertex) {
    auto& s = state();
    s.currentColour = 0x01336699;  // red 0x99, green 0x66, blue 0x33
    s.surfaceOutline = 0;
    s.imageModeActive = 1;
    double r[4] = {-1, -1, -1, -1}, g[4] = {-1, -1, -1, -1}, b[4] = {-1, -1, -1, -1};
    plotlib::ColourValue colour = 0;
    // In image mode the packed colour is left unchanged. Each of the first n = 3 slots gets its
    // byte divided by 255.
    plotlib::qqclr3d(s, colour, r, g, b, 3);
    EXPECT_EQ(colour, 0x01336699);
    for (int i = 0; i < 3; ++i) {
        // 0x99 / 255 = 0.6, 0x66 / 255 = 0.4 and 0x33 / 255 = 0.2.
        EXPECT_NEAR(r[i], 0x99 / 255.0, 1e-9) << i;
        EXPECT_NEAR(g[i], 0x66 / 255.0, 1e-9) << i;
        EXPECT_NEAR(b[i], 0x33 / 255.0, 1e-9) << i;
    }
    // Slot 3 is beyond n, so it must keep its -1.
    EXPECT_EQ(r[3], -1.0);
}

TEST_F(Polygons3d, ShadingPreconditions) {
    struct Case {
        const char* name;
        // A result of 1 means the check failed and printed a warning; 0 means it passed in
        // silence. The axis kind is tested first, even with need -1.
        int axisKind, smooth, device, need, zbuffer;
        int result;
        const char* text;  // warning text, or null
    } cases[] = {
        {"not a 3-D axis system", 2, 0, 72, 0, 0, 1, "Confusion of graf3d and graf3"},
        {"axis kind checked even for need -1", 0, 1, 72, -1, 0, 1, "Confusion of graf3d and graf3"},
        {"flat shading anywhere", 3, 0, 801, 1, 0, 0, nullptr},
        {"smooth shading on SVG", 3, 1, 801, 0, 0, 1, "File format and output device are incompatible"},
        {"smooth shading on a metafile", 3, 1, 201, 0, 1, 1, "File format and output device are incompatible"},
        {"smooth shading needs the z-buffer", 3, 1, 72, 1, 0, 1, "No initialization of z-buffer"},
        {"smooth shading with the z-buffer", 3, 1, 72, 1, 1, 0, nullptr},
        {"smooth shading on PostScript, need 0", 3, 1, 501, 0, 0, 0, nullptr},
        {"smooth shading on the raster page", 3, 1, 604, 1, 1, 0, nullptr},
        {"need -1 skips the device test", 3, 1, 801, -1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = state();
        s.axis.axisKind = c.axisKind;
        s.axis.d3.smoothShading = c.smooth;
        s.deviceCode = c.device;
        s.zBufferActive = c.zbuffer;
        // Warnings go to standard output. The capture collects them so a passing case can be
        // checked for printing nothing.
        coretest::StdoutCapture out;
        EXPECT_EQ(plotlib::qqzbchk(s, c.need), c.result);
        const std::string text = out.text();
        if (c.text == nullptr) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        }
    }
}

class ShadingFlush3d : public drawtest::PipeTest {};

TEST_F(ShadingFlush3d, PendingLineIsHandedOverOnlyWhenShadingMayGoOn) {
    auto& s = state();
    s.axis.d3.smoothShading = 0;
    // Axis kind 2 makes qqzbchk fail and kind 3 lets it pass; smooth shading is off in both.
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        points.clear();
        s.axis.axisKind = kind;
        // The move and draw leave a two-point line pending. qqzbchk hands that line on only when
        // its check passes.
        plotlib::qqmove(s, 10, 10);
        plotlib::qqdraw(s, 20, 10);
        coretest::StdoutCapture out;
        plotlib::qqzbchk(s, 0);
        EXPECT_EQ(points.size(), kind == 3 ? 2u : 0u);
        // Flushing sends any line still pending, so the next round starts with only its own move
        // and draw.
        plotlib::qqflush(s);
    }
}

// Lighting with one white light above the xy plane: each vertex gets the
// scene's ambient 0.2 x 0.2 plus 0.8 times the cosine towards the light.
class Shading3d : public Polygons3d {
protected:
    void SetUp() override {
        Polygons3d::SetUp();
        auto& s = state();
        // Every light is reset to zero, so only light 0 contributes and any term not set below
        // stays 0.
        for (auto& light : s.lights) light = {};
        auto& l = s.lights[0];
        l.on = 1;
        l.position[0] = 0.25;
        l.position[1] = 0.25;
        l.position[2] = 4.0;
        // lit() takes the direction from the point to the position, which treats this light as a
        // point source.
        l.positionKind = 1;
        for (int c = 0; c < 3; ++c) {
            l.diffuse[c] = 1.0;
            l.specular[c] = 1.0;
            s.globalAmbient[c] = 0.2;
            s.frontMaterial.ambient[c] = 0.2;
            s.frontMaterial.diffuse[c] = 0.8;
            // Zero specular material with exponent 0 removes the highlight term. Constant
            // attenuation 1 with the rest reset to 0 gives no fall-off with distance.
            s.frontMaterial.specular[c] = 0.0;
        }
        l.constantAttenuation = 1.0;
        s.frontMaterial.exponent = 0.0;
        s.axis.d3.viewPoint[0] = 0.0;
        s.axis.d3.viewPoint[1] = 0.0;
        s.axis.d3.viewPoint[2] = 10.0;
    }
    // Intensity at p for the unit normal n.
    static double lit(const double p[3], const double n[3]) {
        const double l[3] = {0.25 - p[0], 0.25 - p[1], 4.0 - p[2]};
        const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        const double cosine = (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / d;
        // The cosine is clamped at 0, so a face turned away gets only the ambient 0.04. At (0, 0,
        // 0) with n = (0, 0, 1), d = sqrt(16.125) ≈ 4.0156, the cosine ≈ 0.9961, and the result ≈
        // 0.8369.
        return 0.04 + 0.8 * std::max(0.0, cosine);
    }
};

TEST_F(Shading3d, FlatAndSmoothColoursOfAPolygon) {
    const double x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0};
    struct Case {
        const char* name;
        int orientation, zbuffer, smooth;
    } cases[] = {
        {"flat, facing the light", 0, 0, 0},
        {"flat, turned away", 1, 0, 0},
        {"z-buffer, one colour", 0, 1, 0},
        {"z-buffer, smooth", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = state();
        s.zBufferActive = c.zbuffer;
        s.axis.d3.smoothShading = c.smooth;
        // Orientation 1 flips the normal away from the light, so every vertex drops to 0.04.
        const double normal[3] = {0, 0, c.orientation == 0 ? 1.0 : -1.0};
        double want[4], mean = 0;
        for (int i = 0; i < 4; ++i) {
            const double p[3] = {x[i], y[i], z[i]};
            want[i] = lit(p, normal);
            mean += want[i] / 4;
        }
        double r[4] = {}, g[4] = {}, b[4] = {};
        plotlib::ColourValue colour = -7;
        plotlib::qqshdtri(s, x, y, z, r, g, b, 4, colour, c.orientation);
        // Without the z-buffer the mean intensity is packed into the returned colour. With it, the
        // colour is left as it was and the components are written per vertex.
        if (c.zbuffer == 0) {
            EXPECT_EQ(colour, plotlib::qqrgbclr(mean, mean, mean));
            continue;
        }
        EXPECT_EQ(colour, -7);
        for (int i = 0; i < 4; ++i) {
            const double v = c.smooth != 0 ? want[i] : mean;
            EXPECT_NEAR(r[i], v, 1e-12) << i;
            EXPECT_NEAR(g[i], v, 1e-12) << i;
            EXPECT_NEAR(b[i], v, 1e-12) << i;
        }
        if (c.smooth != 0) {
            // The light stands at x = 0.25, so vertices 0 and 1 are at different distances from
            // it. Smooth shading must therefore give them different values.
            EXPECT_NE(r[0], r[1]);
        }
    }
}

TEST_F(Shading3d, NormalsFromACentrePoint) {
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0.5, 0.5};
    // Each normal runs from the centre point to its vertex and is then normalised. For vertex 0
    // that is (0, 0, 1), facing the light. inward = 1 negates it, which leaves 0.04.
    const double cx[3] = {0, 0, 0}, cy[3] = {0, 0, 0}, cz[3] = {-1, -1, -1};
    for (int inward : {0, 1}) {
        SCOPED_TRACE(inward);
        auto& s = state();
        s.zBufferActive = 1;
        s.axis.d3.smoothShading = 1;
        double r[3], g[3], b[3];
        plotlib::ColourValue colour = 0;
        plotlib::qqshdcen(s, x, y, z, cx, cy, cz, r, g, b, 3, colour, inward);
        for (int i = 0; i < 3; ++i) {
            double n[3] = {x[i] - cx[i], y[i] - cy[i], z[i] - cz[i]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& v : n) v = (inward == 1 ? -v : v) / len;
            const double p[3] = {x[i], y[i], z[i]};
            EXPECT_NEAR(r[i], lit(p, n), 1e-12) << i;
        }
    }
}

}  // namespace

}  // namespace polygons3d_test
