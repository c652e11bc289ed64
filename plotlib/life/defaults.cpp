#include "plotlib/life/defaults.h"

#include "plotlib/dispatch/dispatch.h"
#include "plotlib/core/utilities.h"
#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/clipping3d.h"
#include "plotlib/axes/curves.h"
#include "plotlib/axes/zbuffer.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/plot_coordinates.h"
#include "plotlib/draw/shields.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// The core's own settings. The error file stays in use when one was kept open
// from the previous plot; everything a plot may switch is switched back.
void core_defaults(LibraryState& state) {
    state.errorFile = state.errorFileKept;
    state.warningUnit = state.errorFileKept != nullptr ? 17 : 6;
    state.warningsOn = 1;
    state.protocolMode = 1;
    state.checkMode = 1;
    state.originX = 0;
    state.originY = 0;
    state.originShift = 0.0;
    state.waitMode = 0;
    state.waitKey = 0;
    state.waitDelay = 10000;
    state.yFlipOn = 0;
    state.depthSortActive = 0;
    state.zBufferActive = 0;
    state.imageModeActive = 0;
    state.pixelFormat = 0;
    state.includePlacement = 0;
    state.includeSizeSwap = 0;
    state.includeBoxSet = 0;
    state.includeFitMode = 0;
    state.includeCropSet = 0;
    state.colourImportOff = 0;
    state.wtiffPosition[0] = 0;
    state.wtiffPosition[1] = 0;
    state.offscreenDepth = 0;
    state.plyOutput = 0;
    state.popupWindow = 0;
    // grvini sets -1 just before; any other value switches the check off.
    if (state.nanCheck != -1) state.nanCheck = 0;
}

// Text settings that the text routines read.
void text_defaults(LibraryState& state) {
    state.textJustH = 0;
    state.textJustV = 0;
    state.filledGlyphs = 0;
}

}  // namespace

void qqdefs(LibraryState& state) {
    static const int solid[1] = {1};
    myline(solid, 1);
    state.currentColour = 0;
    setvlt(state.deviceCode == 501 ? "rgrey" : "rainbo");
    core_defaults(state);
    qqfildef(state);
    qqsymdef(state);
    qqshddef(state);
    qqcrddef(state);
    qqaxsdefs(state);
    qqaxddefs(state);
    qqmapdefs(state);
    qqzbfdefs(state);
    qqview3ddefs(state);
    qqclp3ddefs(state);
    qqlindef(state);
    qqtxtdef(state);
    height(qqdevu(state, 36));
    angle(0);
    qqtrfrst(state);
    qqcrvdefs(state);
    qqselpat(state, 0);
    text_defaults(state);
    int option = 99, value = 99;
    qqdevopt(state, option, value);
    linwid(1);
    grvalf();
}

}  // namespace plotlib
