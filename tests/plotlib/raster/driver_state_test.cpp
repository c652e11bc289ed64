/*
 * Checks the three ways a driver state comes into being. qqwstate creates a fresh state, qqwdefs
 * resets it to its defaults, and ensureDriverState creates one lazily and attaches it to the
 * library state. The first two tests build a standalone state with qqwstate(nullptr, 1) and must
 * release it with freeDriverState. The third uses the state held by the page fixture.
 */
#include <gtest/gtest.h>

#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace driver_state_test {

namespace {

using plotlib::DriverState;

// A new state owns no buffers and has zero counters. All its flags are false except
// callbackByReference, and it also carries the values that qqwdefs sets.
TEST(DriverStateTest, CreationGivesTheDefaultsOfEveryPlot) {
    DriverState* ds = plotlib::qqwstate(nullptr, 1);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->windowTable, nullptr);
    EXPECT_EQ(ds->pixelBits, nullptr);
    EXPECT_EQ(ds->pageBits, nullptr);
    EXPECT_EQ(ds->alphaBuffer, nullptr);
    EXPECT_EQ(ds->glRowBuffer, nullptr);
    EXPECT_EQ(ds->rasterCount, 0);
    EXPECT_EQ(ds->bitmapWindowCount, 0);
    EXPECT_FALSE(ds->screenOpen || ds->glMode || ds->directAccess || ds->clipSaved || ds->rasterPending ||
                 ds->blendOn || ds->smoothLines || ds->depthOn || ds->alphaRgba);
    EXPECT_EQ(ds->drawTarget, 0);
    EXPECT_TRUE(ds->callbackByReference);
    // Every bitmap font slot starts empty.
    for (void* font : ds->bdfFonts) EXPECT_EQ(font, nullptr);
    // The defaults of qqwdefs.
    EXPECT_EQ(ds->penWidth, 1);
    EXPECT_EQ(ds->lineCap, 2);
    EXPECT_EQ(ds->lineJoin, 2);
    EXPECT_EQ(ds->transparentColour, -1);
    EXPECT_EQ(ds->alphaValue, 255);
    EXPECT_EQ(ds->alphaRule, 1);
    EXPECT_FLOAT_EQ(ds->depthTolerance, 0.001f);
    plotlib::freeDriverState(ds);
}

void dummyProjection(double*, double*) {}
void dummyCallback() {}

// qqwdefs clears the three callbacks and restores the pen, cap, join, alpha, transparency,
// lighting, character-map, moved-window, alpha-rule and depth-tolerance settings. The colour table
// and rasterCount are left as they were.
TEST(DriverStateTest, DefaultsForgetCallbacksAndLineSettingsButKeepThePage) {
    DriverState* ds = plotlib::qqwstate(nullptr, 1);
    ds->projectionCallback = dummyProjection;
    ds->pieCallback = dummyCallback;
    ds->windowCallback = dummyCallback;
    ds->penWidth = 7;
    ds->lineCap = 0;
    ds->lineJoin = 1;
    ds->alphaValue = 10;
    ds->transparentColour = 4;
    ds->lightingOn = true;
    ds->charMapMode = 3;
    ds->movedWindow = 2;
    ds->alphaRule = 0;
    ds->depthTolerance = 5.0f;
    ds->red[7] = 99;
    ds->rasterCount = 3;
    plotlib::qqwdefs(*ds);
    EXPECT_EQ(ds->projectionCallback, nullptr);
    EXPECT_EQ(ds->pieCallback, nullptr);
    EXPECT_EQ(ds->windowCallback, nullptr);
    EXPECT_EQ(ds->penWidth, 1);
    EXPECT_EQ(ds->lineCap, 2);
    EXPECT_EQ(ds->lineJoin, 2);
    EXPECT_EQ(ds->alphaValue, 255);
    EXPECT_EQ(ds->transparentColour, -1);
    EXPECT_FALSE(ds->lightingOn);
    EXPECT_EQ(ds->charMapMode, 0);
    EXPECT_EQ(ds->movedWindow, 0);
    EXPECT_EQ(ds->alphaRule, 1);
    EXPECT_FLOAT_EQ(ds->depthTolerance, 0.001f);
    // Not a default: the colour table and the point buffer carry over.
    EXPECT_EQ(ds->red[7], 99);
    EXPECT_EQ(ds->rasterCount, 3);
    plotlib::freeDriverState(ds);
}

class EnsureDriverStateTest : public rastertest::PageTest {};

// driverStateOf only looks the state up, while ensureDriverState creates it on the first call. A
// later call returns the same object, so the penWidth of 3 is still there.
TEST_F(EnsureDriverStateTest, MadeOnceAndKeptInTheLibraryState) {
    EXPECT_EQ(plotlib::driverStateOf(state()), nullptr);
    DriverState& first = plotlib::ensureDriverState(state());
    EXPECT_EQ(plotlib::driverStateOf(state()), &first);
    first.penWidth = 3;
    DriverState& again = plotlib::ensureDriverState(state());
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.penWidth, 3);
}

}  // namespace

}  // namespace driver_state_test
