// Lighting: the model's terms one by one, the unit normal, the setting
// routines with their checks, light positions and the front/back exchange.
#include "plotlib/axes/lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/zbuffer.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/axes/zbuffer_fixture.h"

namespace lighting_test {

namespace {

using zbuftest::printed;

// The fixture opens a VIRT plot of 100 by 80 after the base session's setup, so every test starts
// at an open level with the library state ready to change.
class Lighting : public zbuftest::Session {
protected:
    void SetUp() override {
        zbuftest::Session::SetUp();
        open("VIRT", 100, 80);
    }
    void TearDown() override {
        // grvfin runs only while the level is not 0, so a test that has already ended the plot is
        // not closed a second time.
        if (state().level != 0) plotlib::grvfin();
        zbuftest::Session::TearDown();
    }
};

struct Rgb {
    double r, g, b;
};

TEST_F(Lighting, ModelTerms) {
    // The squared length of (4, -5, 4) is 16 + 25 + 16 = 57, so this normal points straight at
    // light 1's default position and gives the full diffuse term.
    const double k = 1.0 / std::sqrt(57.0);  // unit vector towards (4, -5, 4)
    const double c30 = std::cos(30.0 * 3.14159265358979 / 180.0);
    struct Case {
        const char* what;
        std::function<void(plotlib::LibraryState&)> setup;
        double eye[3];
        double normal[3];
        // The expected sums follow from the defaults: global ambient 0.2 times material ambient
        // 0.2 gives 0.04, and light diffuse 1.0 times material diffuse 0.8 at cosine 1 gives 0.8,
        // so the total is 0.84.
        Rgb expected;
    } cases[] = {
        {"defaults, facing light 1: global ambient and diffuse", [](plotlib::LibraryState&) {}, {4, -5, 4},
         {4 * k, -5 * k, 4 * k}, {0.84, 0.84, 0.84}},
        {"turned away: global ambient only", [](plotlib::LibraryState&) {}, {4, -5, 4}, {-4 * k, 5 * k, -4 * k},
         {0.04, 0.04, 0.04}},
        {"light's ambient", [](plotlib::LibraryState&) { plotlib::litop3(1, 0.5, 0.5, 0.5, "AMBI"); }, {4, -5, 4},
         {-4 * k, 5 * k, -4 * k}, {0.14, 0.14, 0.14}},
        {"coloured diffuse light", [](plotlib::LibraryState&) { plotlib::litop3(1, 1.0, 0.5, 0.0, "DIFF"); },
         {4, -5, 4}, {4 * k, -5 * k, 4 * k}, {0.84, 0.44, 0.04}},
        {"highlight straight back: the sum is cut at 1",
         [](plotlib::LibraryState&) { plotlib::matopt(1.0, "SPEC"); }, {4, -5, 4}, {4 * k, -5 * k, 4 * k},
         {1.0, 1.0, 1.0}},
        {"highlight 30 degrees off, exponent 10",
         [](plotlib::LibraryState&) {
             // Light above the origin, normal (0,0,1) and eye 30 degrees off the z axis. With
             // material diffuse 0, only 0.04 plus the specular term cos(30°)^10 remains.
             plotlib::litpos(1, 0, 0, 5, "ABS");
             plotlib::matopt(0.0, "DIFF");
             plotlib::matopt(1.0, "SPEC");
             plotlib::matopt(10.0, "EXPO");
         },
         {5 * std::sin(30.0 * 3.14159265358979 / 180.0), 0, 5 * c30}, {0, 0, 1},
         {0.04 + std::pow(c30, 10), 0.04 + std::pow(c30, 10), 0.04 + std::pow(c30, 10)}},
        {"linear attenuation over distance 2",
         [](plotlib::LibraryState&) {
             plotlib::litpos(1, 0, 0, 2, "ABS");
             // Distance 2 with constant 1 and linear 0.5 scales the diffuse term by 1/(1 + 0.5·2)
             // = 0.5, so 0.04 + 0.4 = 0.44.
             plotlib::litopt(1, 0.5, "LINE");
         },
         {0, 0, 9}, {0, 0, 1}, {0.44, 0.44, 0.44}},
        {"quadratic attenuation over distance 2",
         [](plotlib::LibraryState&) {
             plotlib::litpos(1, 0, 0, 2, "ABS");
             // The quadratic term 0.25·2² = 1 gives the same factor 1/2 as the linear case, hence
             // the same 0.44.
             plotlib::litopt(1, 0.25, "QUAD");
         },
         {0, 0, 9}, {0, 0, 1}, {0.44, 0.44, 0.44}},
        {"a second light adds up",
         [](plotlib::LibraryState&) {
             plotlib::litmod(2, "ON");
             plotlib::litpos(2, 4, -5, 4, "ABS");
             // The second light adds 0.1·0.8 = 0.08 of diffuse to the default 0.84, giving 0.92.
             plotlib::litop3(2, 0.1, 0.1, 0.1, "DIFF");
         },
         {4, -5, 4}, {4 * k, -5 * k, 4 * k}, {0.92, 0.92, 0.92}},
        {"a light switched off adds nothing", [](plotlib::LibraryState&) { plotlib::litmod(1, "OFF"); },
         {4, -5, 4}, {4 * k, -5 * k, 4 * k}, {0.04, 0.04, 0.04}},
        {"the point at the light: its ambient term only",
         [](plotlib::LibraryState&) {
             plotlib::litpos(1, 0, 0, 0, "ABS");
             // With the point on the light there is no direction to it. Only the light's ambient
             // 0.5·0.2 = 0.1 joins the global 0.04.
             plotlib::litop3(1, 0.5, 0.5, 0.5, "AMBI");
         },
         {4, -5, 4}, {0, 0, 1}, {0.14, 0.14, 0.14}},
        {"the point at the view point: no highlight",
         [](plotlib::LibraryState&) {
             plotlib::litpos(1, 0, 0, 3, "ABS");
             // With the eye at the shaded point there is no view direction, so SPEC 1.0 adds
             // nothing. The light at distance 3 is unattenuated under the defaults, so the value
             // stays 0.84.
             plotlib::matopt(1.0, "SPEC");
         },
         {0, 0, 0}, {0, 0, 1}, {0.84, 0.84, 0.84}},
    };
    plotlib::LibraryState& s = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the defaults again, so a setting made by an earlier case never
        // leaks into the next one.
        plotlib::qqzbfdefs(s);
        c.setup(s);
        for (int a = 0; a < 3; ++a) s.axis.d3.viewPoint[a] = c.eye[a];
        // The output is seeded with -1 so that a component qqlitmdl fails to write cannot pass as
        // a match.
        Rgb got{-1, -1, -1};
        plotlib::qqlitmdl(s, 0, 0, 0, c.normal[0], c.normal[1], c.normal[2], got.r, got.g, got.b);
        EXPECT_NEAR(got.r, c.expected.r, 1e-12);
        EXPECT_NEAR(got.g, c.expected.g, 1e-12);
        EXPECT_NEAR(got.b, c.expected.b, 1e-12);
    }
}

// qqnormal takes the cross product of (p2−p1) and (p3−p1) and scales it to unit length;
// orientation 1 reverses the sign. For example, (1,0,0)×(1,1,0) = (0,0,1), and (3,0,0)×(3,0,4) =
// (0,−12,0) becomes (0,−1,0).
TEST(Normal, UnitCrossProductAndOrientation) {
    struct Case {
        double p[9];
        int orientation;
        double n[3];
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 1, 1, 0}, 0, {0, 0, 1}},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0}, 1, {0, 0, -1}},
        {{0, 0, 0, 3, 0, 0, 3, 0, 4}, 0, {0, -1, 0}},
        {{1, 1, 1, 2, 2, 2, 4, 4, 4}, 0, {0, 0, 0}},                 // collinear: zero, unchanged
        {{0, 0, 0, 1e-20, 0, 0, 1e-20, 1e-20, 0}, 0, {0, 0, 1e-40}},  // too short to divide
    };
    for (const Case& c : cases) {
        // The sevens catch any component left unwritten. The collinear and tiny cases expect the
        // raw cross product, not a divided one.
        double n[3] = {7, 7, 7};
        plotlib::qqnormal(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.p[8], n[0], n[1], n[2],
                          c.orientation);
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(n[a], c.n[a]) << a;
    }
}

TEST_F(Lighting, SettingsAndTheirChecks) {
    plotlib::LibraryState& s = state();
    struct Case {
        const char* what;
        std::function<void()> call;
        // warning is a substring searched for in the printed output; holds checks the state left
        // behind, whether or not a warning was given.
        const char* warning;  // null: none
        std::function<bool(const plotlib::LibraryState&)> holds;
    } cases[] = {
        {"constant attenuation 0 is kept off zero", [] { plotlib::litopt(1, 0.0, "CONS"); }, nullptr,
         [](const plotlib::LibraryState& t) { return t.lights[0].constantAttenuation == 1e-10; }},
        {"negative value", [] { plotlib::litopt(1, -1.0, "CONS"); }, "Warning 1: Negative parameter in litopt",
         [](const plotlib::LibraryState& t) { return t.lights[0].constantAttenuation == 1.0; }},
        {"light 9", [] { plotlib::litopt(9, 1.0, "AMBI"); }, "Warning 2: Incorrect parameter in litopt!   (9)",
         [](const plotlib::LibraryState& t) { return t.lights[0].ambient[0] == 0.0; }},
        {"unknown keyword", [] { plotlib::litopt(1, 1.0, "XYZ"); }, "XYZ",
         [](const plotlib::LibraryState& t) { return t.lights[0].ambient[0] == 0.0; }},
        {"the light number is checked first", [] { plotlib::litopt(0, -1.0, "XYZ"); }, "(0)",
         [](const plotlib::LibraryState&) { return true; }},
        {"then the keyword, then the value", [] { plotlib::litopt(1, -1.0, "XYZ"); }, "Warning 2:",
         [](const plotlib::LibraryState&) { return true; }},
        {"not a number", [] { plotlib::litopt(1, std::nan(""), "DIFF"); }, "Warning 2:",
         [](const plotlib::LibraryState& t) { return t.lights[0].diffuse[0] == 1.0; }},
        {"light option by keyword", [] { plotlib::litopt(3, 0.3, "SPECULAR"); }, nullptr,
         [](const plotlib::LibraryState& t) {
             // The full keyword SPECULAR is accepted. Only light 3 changes, and light 1 keeps its
             // default specular 1.0.
             return t.lights[2].specular[0] == 0.3 && t.lights[2].specular[2] == 0.3 && t.lights[0].specular[0] == 1.0;
         }},
        {"light colour by components", [] { plotlib::litop3(2, 0.1, 0.2, 0.3, "DIFF"); }, nullptr,
         [](const plotlib::LibraryState& t) {
             return t.lights[1].diffuse[0] == 0.1 && t.lights[1].diffuse[1] == 0.2 && t.lights[1].diffuse[2] == 0.3;
         }},
        {"one negative component", [] { plotlib::litop3(2, 0.1, -0.2, 0.3, "DIFF"); }, "Warning 1:",
         [](const plotlib::LibraryState& t) { return t.lights[1].diffuse[0] == 1.0; }},
        {"matopt changes the front only", [] { plotlib::matopt(0.5, "DIFF"); }, nullptr,
         [](const plotlib::LibraryState& t) {
             // matopt DIFF writes the front material even with the default side setting of 2
             // (both), while EXPO and matop3 below reach the back as well.
             return t.frontMaterial.diffuse[1] == 0.5 && t.backMaterial.diffuse[1] == 0.8;
         }},
        {"exponent on both sides", [] { plotlib::matopt(10.0, "EXPO"); }, nullptr,
         [](const plotlib::LibraryState& t) {
             return t.frontMaterial.exponent == 10.0 && t.backMaterial.exponent == 10.0;
         }},
        {"matop3 on both sides", [] { plotlib::matop3(0.1, 0.2, 0.3, "SPEC"); }, nullptr,
         [](const plotlib::LibraryState& t) {
             return t.frontMaterial.specular[2] == 0.3 && t.backMaterial.specular[0] == 0.1;
         }},
        {"matop3 negative", [] { plotlib::matop3(0.1, 0.2, -0.3, "SPEC"); }, "Warning 1:",
         [](const plotlib::LibraryState& t) { return t.frontMaterial.specular[0] == 0.0; }},
        {"light on", [] { plotlib::light("ON"); }, nullptr,
         [](const plotlib::LibraryState& t) { return t.lightingOn == 1; }},
        {"light by unknown keyword", [] { plotlib::light("HALF"); }, "Warning 2:",
         [](const plotlib::LibraryState& t) { return t.lightingOn == 0; }},
        {"light 8 on", [] { plotlib::litmod(8, "ON"); }, nullptr,
         [](const plotlib::LibraryState& t) { return t.lights[7].on == 1; }},
        {"light 0", [] { plotlib::litmod(0, "ON"); }, "(0)", [](const plotlib::LibraryState&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plotlib::qqzbfdefs(s);
        // The count is taken after the reset, so a faulty call must raise the warning count by
        // exactly one and a correct call by none.
        const int count = s.warningCount;
        const std::string out = printed(c.call);
        if (c.warning == nullptr) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(s.warningCount, count);
        } else {
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
            EXPECT_EQ(s.warningCount, count + 1) << out;
        }
        EXPECT_TRUE(c.holds(s));
    }
}

// The side selects which materials EXPO and matop3 change: 0 the front, 1 the back, 2 both. The
// untouched side keeps the defaults exponent 0, ambient 0.2 and diffuse 0.8.
TEST_F(Lighting, MaterialSides) {
    plotlib::LibraryState& s = state();
    struct Case {
        int side;
        bool front, back;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        plotlib::qqzbfdefs(s);
        s.materialSide = static_cast<uint8_t>(c.side);
        plotlib::matopt(5.0, "EXPO");
        plotlib::matop3(0.7, 0.6, 0.5, "AMBI");
        plotlib::matopt(0.9, "DIFF");  // the front whatever the side
        EXPECT_EQ(s.frontMaterial.exponent, c.front ? 5.0 : 0.0);
        EXPECT_EQ(s.backMaterial.exponent, c.back ? 5.0 : 0.0);
        EXPECT_EQ(s.frontMaterial.ambient[1], c.front ? 0.6 : 0.2);
        EXPECT_EQ(s.backMaterial.ambient[1], c.back ? 0.6 : 0.2);
        EXPECT_EQ(s.frontMaterial.diffuse[0], 0.9);
        EXPECT_EQ(s.backMaterial.diffuse[0], 0.8);
    }
}

TEST_F(Lighting, SwitchReachesTheDriverAndLitmodActsAtAnyLevel) {
    plotlib::LibraryState& s = state();
    plotlib::light("ON");
    // The light switch is mirrored in the driver state, not only in the library state.
    EXPECT_TRUE(plotlib::driverStateOf(s)->lightingOn);
    plotlib::light("OFF");
    EXPECT_FALSE(plotlib::driverStateOf(s)->lightingOn);
    plotlib::grvfin();
    // After grvfin, litmod warns about the level but still switches light 3 on, whereas litopt
    // warns and leaves the light's ambient at 0.
    std::string out = printed([] { plotlib::litmod(3, "ON"); });
    EXPECT_NE(out.find("Warning 3: Incorrect level in litmod"), std::string::npos) << out;
    EXPECT_EQ(s.lights[2].on, 1);
    out = printed([] { plotlib::litopt(3, 0.5, "AMBI"); });
    EXPECT_NE(out.find("Warning 3:"), std::string::npos) << out;
    EXPECT_EQ(s.lights[2].ambient[0], 0.0);
}

TEST_F(Lighting, PositionsByKindAndLevel) {
    plotlib::LibraryState& s = state();
    const double d = 3.1415927 / 180.0;
    // ANGL takes a horizontal angle, an elevation and a distance: x = r·cos(el)·sin(az), y =
    // r·cos(el)·cos(az), z = r·sin(el), with r = 10, az = 30° and el = 45°.
    const double angled[3] = {10 * std::cos(45 * d) * std::sin(30 * d), 10 * std::cos(45 * d) * std::cos(30 * d),
                              10 * std::sin(45 * d)};
    // At level 1 the values are kept with their kind ...
    plotlib::litpos(2, 30.0, 45.0, 10.0, "ANGL");
    plotlib::litpos(3, 5.0, 10.0, 0.0, "USER");
    plotlib::litpos(4, 0.5, 0.5, 9.0, "ABS");
    // At level 1 the raw values are stored with their kind code: ABS 1, USER 2, ANGL 3.
    EXPECT_EQ(s.lights[1].positionKind, 3);
    EXPECT_EQ(s.lights[1].position[0], 30.0);
    EXPECT_EQ(s.lights[2].positionKind, 2);
    EXPECT_EQ(s.lights[3].positionKind, 1);
    // ... and the 3-D axis system takes them into box coordinates.
    zbuftest::setView(s, 1485, 1050, 900);
    // Setting up the 3-D axis system converts ANGL and USER positions into box coordinates and
    // sets their kind to 1. For this 0..10 box, the user point (5, 10, 0) becomes (0, 1, −1),
    // while ABS values pass through unchanged.
    plotlib::qqview3d(s, 0, 10, 0, 10, 0, 10);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(s.lights[1].position[a], angled[a], 1e-9) << a;
    EXPECT_EQ(s.lights[1].positionKind, 1);
    const double user[3] = {0.0, 1.0, -1.0};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(s.lights[2].position[a], user[a], 1e-12) << a;
    EXPECT_EQ(s.lights[2].positionKind, 1);
    EXPECT_EQ(s.lights[3].position[2], 9.0);

    // At level 3 every kind goes into box coordinates at once.
    plotlib::litpos(5, 30.0, 45.0, 10.0, "ANGL");
    plotlib::litpos(6, 5.0, 10.0, 0.0, "USER");
    plotlib::litpos(7, 0.5, -7.0, 2.0, "ABS");
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(s.lights[4].position[a], angled[a], 1e-9) << a;
        EXPECT_NEAR(s.lights[5].position[a], user[a], 1e-12) << a;
    }
    EXPECT_EQ(s.lights[6].position[1], -7.0);
    for (int n = 4; n < 7; ++n) EXPECT_EQ(s.lights[n].positionKind, 1) << n;
    // The level is set back to 1 before the fixture's TearDown calls grvfin.
    s.level = 1;
}

// qqlitswp always exchanges the two outline colours. It moves the upper horizon colour below only
// when two-colour horizons are on, and exchanges the front and back materials only while lighting
// is on.
TEST_F(Lighting, FrontAndBackAreExchanged) {
    plotlib::LibraryState& s = state();
    struct Case {
        int lighting, twoColours;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lighting << c.twoColours);
        plotlib::qqzbfdefs(s);
        s.lightingOn = c.lighting;
        s.outlineColour = 5;
        s.backOutlineColour = 6;
        s.horizon.horizonColouring = c.twoColours;
        s.horizon.horizonColourBelow = 11;
        s.horizon.horizonColourAbove = 12;
        s.backMaterial.diffuse[0] = 0.1;
        s.backMaterial.exponent = 3.0;
        plotlib::qqlitswp(s);
        EXPECT_EQ(s.outlineColour, 6);
        EXPECT_EQ(s.backOutlineColour, 5);
        EXPECT_EQ(s.horizon.horizonColourBelow, c.twoColours ? 12 : 11);
        EXPECT_EQ(s.frontMaterial.diffuse[0], c.lighting ? 0.1 : 0.8);
        EXPECT_EQ(s.frontMaterial.exponent, c.lighting ? 3.0 : 0.0);
        EXPECT_EQ(s.backMaterial.diffuse[0], c.lighting ? 0.8 : 0.1);
    }
}

// grvfin followed by grvini restores every default checked below. For example, light 1 is on at
// (4, −5, …) with kind 1, light 5 is off, the material side is 2 and the global ambient is 0.2.
TEST_F(Lighting, EveryPlotStartsWithTheDefaults) {
    plotlib::light("ON");
    plotlib::litmod(1, "OFF");
    plotlib::litmod(5, "ON");
    plotlib::litpos(1, 1, 2, 3, "USER");
    plotlib::matopt(2.0, "EXPO");
    plotlib::litopt(1, 0.5, "LINE");
    plotlib::grvfin();
    plotlib::grvini();
    const plotlib::LibraryState& s = state();
    EXPECT_EQ(s.lightingOn, 0);
    EXPECT_EQ(s.materialSide, 2);
    EXPECT_EQ(s.lights[0].on, 1);
    EXPECT_EQ(s.lights[4].on, 0);
    EXPECT_EQ(s.lights[0].position[0], 4.0);
    EXPECT_EQ(s.lights[0].position[1], -5.0);
    EXPECT_EQ(s.lights[0].positionKind, 1);
    EXPECT_EQ(s.lights[0].linearAttenuation, 0.0);
    EXPECT_EQ(s.frontMaterial.exponent, 0.0);
    EXPECT_EQ(s.globalAmbient[2], 0.2);
    EXPECT_EQ(s.outlineColour, -1);
    EXPECT_EQ(s.zBufferResolution, 1.5);
}

}  // namespace

}  // namespace lighting_test
