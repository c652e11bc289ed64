// Parameter defaults of every plot.
#include "plotlib/life/defaults.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "plotlib/axes/axis_system.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"

namespace defaults_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;

class Defaults : public PlotSession {};

// Each case calls winmod("NOERASE") on one side of grvini. Set before it, waitMode comes back as
// the default 0, because grvini's defaults write over it. Set after it, the 1 stays for the plot.
TEST_F(Defaults, WaitSettingsBeforeGrviniAreLostAfterItKept) {
    struct Case {
        bool afterGrvini;
        int waitMode;
    } cases[] = {{false, 0}, {true, 1}};
    // Swallows whatever the calls print; the captured text is never checked.
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterGrvini);
        fresh_state();
        if (!c.afterGrvini) plotlib::winmod("NOERASE");
        plotlib::grvini();
        if (c.afterGrvini) plotlib::winmod("NOERASE");
        EXPECT_EQ(state().waitMode, c.waitMode);
        plotlib::grvfin();
    }
}

// All three errmod items are switched off inside one plot and must read 1 again after the next
// grvini, so errmod holds for one plot only.
TEST_F(Defaults, ErrmodOfOnePlotDoesNotCarryOver) {
    StdoutCapture quiet;
    plotlib::grvini();
    plotlib::errmod("WARN", "OFF");
    plotlib::errmod("CHECK", "OFF");
    plotlib::errmod("PROT", "OFF");
    EXPECT_EQ(state().warningsOn, 0);
    plotlib::grvfin();
    plotlib::grvini();
    EXPECT_EQ(state().warningsOn, 1);
    EXPECT_EQ(state().checkMode, 1);
    EXPECT_EQ(state().protocolMode, 1);
    plotlib::grvfin();
}

TEST_F(Defaults, EverySettingAPlotMayChangeIsSetBack) {
    StdoutCapture quiet;
    plotlib::grvini();
    // s is taken once and still read after grvfin and the next grvini, so the test relies on
    // state() giving the same object across plots.
    plotlib::LibraryState& s = state();
    // Odd values are written straight into the state. After the next grvini each must be back at
    // its default, e.g. waitDelay 3 becomes 10000 and warningUnit 0 becomes 6.
    s.warningUnit = 0;
    s.originX = 5;
    s.originY = 6;
    s.originShift = 7.5;
    s.waitKey = 2;
    s.waitMode = 4;
    s.waitDelay = 3;
    s.yFlipOn = 1;
    s.textJustH = 2;
    s.textJustV = 2;
    s.filledGlyphs = 1;
    s.popupWindow = 1;
    s.currentColour = 77;
    s.cycleIndex = 9;
    s.cycleCounter = 9;
    s.legendPending = 9;
    s.symbolNumber = 9;
    plotlib::grvfin();
    plotlib::grvini();
    EXPECT_EQ(s.warningUnit, 6);
    EXPECT_EQ(s.errorFile, nullptr);
    EXPECT_EQ(s.originX, 0);
    EXPECT_EQ(s.originY, 0);
    EXPECT_EQ(s.originShift, 0.0);
    EXPECT_EQ(s.waitKey, 0);
    EXPECT_EQ(s.waitMode, 0);
    EXPECT_EQ(s.waitDelay, 10000);
    EXPECT_EQ(s.yFlipOn, 0);
    EXPECT_EQ(s.textJustH, 0);
    EXPECT_EQ(s.textJustV, 0);
    EXPECT_EQ(s.filledGlyphs, 0);
    EXPECT_EQ(s.popupWindow, 0);
    // The colour table loaded by the defaults ends on its foreground colour.
    EXPECT_EQ(s.currentColour, s.foregroundColour);
    // nanCheck is not touched here; -1 is the one value the defaults keep, as
    // NanCheckKeepsMinusOneAndSwitchesAnyOtherValueOff shows.
    EXPECT_EQ(s.nanCheck, -1);
    EXPECT_EQ(s.cycleIndex, 1);
    EXPECT_EQ(s.cycleCounter, 1);
    EXPECT_EQ(s.legendPending, 1);
    EXPECT_EQ(s.symbolNumber, 0);
    plotlib::grvfin();
}

TEST_F(Defaults, PendingWorkFlagsAreClear) {
    plotlib::LibraryState& s = state();
    s.depthSortActive = 1;
    s.zBufferActive = 1;
    s.imageModeActive = 1;
    s.offscreenDepth = 2;
    s.plyOutput = 1;
    s.level = 1;
    // qqdefs is called directly with level 1, and each flag set to a non-zero value must come back
    // 0; level is set back to 0 by hand afterwards.
    plotlib::qqdefs(s);
    EXPECT_EQ(s.depthSortActive, 0);
    EXPECT_EQ(s.zBufferActive, 0);
    EXPECT_EQ(s.imageModeActive, 0);
    EXPECT_EQ(s.offscreenDepth, 0);
    EXPECT_EQ(s.plyOutput, 0);
    s.level = 0;
}

TEST_F(Defaults, NanCheckKeepsMinusOneAndSwitchesAnyOtherValueOff) {
    struct Case {
        int before, after;
    } cases[] = {{-1, -1}, {1, 0}, {0, 0}, {5, 0}};
    plotlib::LibraryState& s = state();
    s.level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        s.nanCheck = c.before;
        plotlib::qqdefs(s);
        EXPECT_EQ(s.nanCheck, c.after);
    }
    s.level = 0;
}

TEST_F(Defaults, WarningsGoToAnErrorFileKeptOpen) {
    plotlib::LibraryState& s = state();
    std::FILE* kept = std::tmpfile();
    ASSERT_NE(kept, nullptr);
    s.level = 1;
    s.errorFileKept = kept;
    // With errorFileKept set, qqdefs points errorFile at that stream and uses warning unit 17
    // instead of the default 6.
    plotlib::qqdefs(s);
    EXPECT_EQ(s.errorFile, kept);
    EXPECT_EQ(s.warningUnit, 17);
    // Both pointers are cleared before fclose, so nothing later in the state refers to the closed
    // stream.
    s.errorFileKept = nullptr;
    s.errorFile = nullptr;
    s.level = 0;
    std::fclose(kept);
}

TEST_F(Defaults, TrfrstResetsTheAttributeCycle) {
    plotlib::LibraryState& s = state();
    s.cycleIndex = 4;
    s.cycleCounter = 0;
    s.legendPending = 0;
    s.symbolNumber = 3;
    // qqtrfrst gives the same four values that the grvini defaults give in
    // EverySettingAPlotMayChangeIsSetBack.
    plotlib::qqtrfrst(s);
    EXPECT_EQ(s.cycleIndex, 1);
    EXPECT_EQ(s.cycleCounter, 1);
    EXPECT_EQ(s.legendPending, 1);
    EXPECT_EQ(s.symbolNumber, 0);
}

TEST_F(Defaults, LevelZeroSettingsSurviveThePlot) {
    StdoutCapture quiet;
    plotlib::setpag("USAL");
    plotlib::metafl("HPA4");
    plotlib::filmod("VERS");
    plotlib::window(3, 4, 500, 300);
    plotlib::grvini();
    plotlib::grvfin();
    plotlib::grvini();
    plotlib::LibraryState& s = state();
    EXPECT_STREQ(s.pageFormat, "USAL");
    EXPECT_EQ(s.deviceCode, 402);
    EXPECT_EQ(s.fileExistsMode, 3);
    EXPECT_EQ(s.userWindowWidth, 500);
    // Level-0 settings hold across plots. Device 402 writes .hpg files, and VERS mode found the
    // first plot's gravex.hpg, so the second plot's file is gravex_1.hpg.
    EXPECT_STREQ(s.plotFileName, "gravex_1.hpg");
    plotlib::grvfin();
}

}  // namespace

}  // namespace defaults_test
