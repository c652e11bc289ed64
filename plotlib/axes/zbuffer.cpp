/*
 * Begins and ends the z-buffer of the 3-D routines and stores the defaults of its outlines, depth
 * sort and lighting. qqzbuf sends mode 0 to begin, 1 to end and 2 to clearing the depths through
 * qqwdepth; zbfini and zbffin check the level and the device before calling it. On PostScript and
 * PDF pages, begin enlarges the window size to an image of the page and saves the old size, and
 * end restores it, so the two must come in pairs. zBufferActive lets each of them refuse a
 * repeated call.
 */
#include "plotlib/axes/zbuffer.h"

#include <cstring>
#include <initializer_list>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/screen/depth_buffer.h"

namespace plotlib {

namespace {

// Codes 501 to 600 are the PostScript range, and PDF (511) lies inside it.
bool onPostScriptOrPdf(const LibraryState& state) { return state.deviceCode >= 501 && state.deviceCode <= 600; }

// Image mode is begun and ended through its public routines; the routine
// name of the warnings stays the caller's.
void imageMode(LibraryState& state, bool begin) {
    // imgini and imgfin may replace routineName, so the caller's name is copied out first and
    // written back afterwards.
    char name[sizeof state.routineName];
    std::memcpy(name, state.routineName, sizeof name);
    if (begin)
        imgini();
    else
        imgfin();
    std::memcpy(state.routineName, name, sizeof name);
}

// Refuses a second begin with warning 120 and status 1. Otherwise it marks image use, sizes the
// page image on PostScript and PDF, starts image mode if needed and sets up the depth buffer with
// qqwdepth op 0.
void begin(LibraryState& state, int& status) {
    if (state.zBufferActive == 1) {
        qqwarnt(state, 120, "z-buffer is already in use");
        status = 1;
        return;
    }
    state.zBufferImage = 1;
    if (onPostScriptOrPdf(state)) {
        // The image of the page, zBufferResolution pixels per device unit
        // (PostScript device units are points of 0.1417 mm).
        const bool pdf = state.deviceCode == 511;
        const double factor = pdf ? 1.0 : 0.1417322834645669;
        state.savedImageWidth = state.windowWidth;
        state.savedImageHeight = state.windowHeight;
        // With deviceScale 1, the default resolution 1.5 and PostScript, k = 1.5 × 0.14173 ≈
        // 0.2126. A pageWidthDev of 1000 then gives windowWidth int(212.6 + 0.5) = 213, because
        // the + 0.5 rounds to the nearest pixel.
        const double k = state.deviceScale * state.zBufferResolution * factor;
        state.windowWidth = static_cast<int>(k * state.pageWidthDev + 0.5);
        state.windowHeight = static_cast<int>(k * state.pageHeightDev + 0.5);
        // imageScale leaves out deviceScale; end sets it back to 1.0.
        state.imageScale = state.zBufferResolution * factor;
        // Only PDF gets qqpdfop operation 15, here with 1.0 and with 0.0 when the z-buffer ends.
        if (pdf) qqpdfop(state, 1.0, 0.0, 15);
    }
    // Image mode is started only when it is not already active.
    if (state.imageModeActive != 1) imageMode(state, true);
    int error = 0;
    qqwdepth(state, 0, state.deviceCode, error);
    // The z-buffer counts as begun even without its depth buffer: drawing
    // then goes on without the depth test.
    state.zBufferActive = 1;
    if (error == 1) {
        qqwarn(state, 53);
        status = 1;
    }
}

// Refuses with warning 115 when no z-buffer is active. It releases the depth buffer (qqwdepth op
// 1) before image mode ends, then restores the window size and imageScale that begin changed. The
// error of qqwdepth is not examined here.
void end(LibraryState& state, int& status) {
    if (state.zBufferActive == 0) {
        qqwarnt(state, 115, "No initialization of z-buffer");
        status = 1;
        return;
    }
    int error = 0;
    qqwdepth(state, 1, state.deviceCode, error);
    if (state.imageModeActive == 1) imageMode(state, false);
    if (onPostScriptOrPdf(state)) {
        state.windowWidth = state.savedImageWidth;
        state.windowHeight = state.savedImageHeight;
        state.imageScale = 1.0;
        if (state.deviceCode == 511) qqpdfop(state, 0.0, 0.0, 15);
    }
    state.zBufferImage = 0;
    state.zBufferActive = 0;
}

}  // namespace

// status is set to 0 first, so a mode other than 0, 1 or 2 does nothing and reports success. A
// failed clear in mode 2 gives the same warning 115 as ending a z-buffer that was never begun.
void qqzbuf(LibraryState& state, int mode, int& status) {
    status = 0;
    if (mode == 0) {
        begin(state, status);
    } else if (mode == 1) {
        end(state, status);
    } else if (mode == 2) {
        int error = 0;
        qqwdepth(state, 2, state.deviceCode, error);
        if (error != 0) {
            qqwarnt(state, 115, "No initialization of z-buffer");
            status = 1;
        }
    }
}

// Only levels 1 to 3 are allowed; otherwise qqlevel gives the level warning and the result is 1.
// Otherwise it returns the status of qqzbuf.
int zbfini() {
    LibraryState* found = qqlevel(1, 3, "zbfini");
    if (found == nullptr) return 1;
    LibraryState& state = *found;
    const int code = state.deviceCode;
    // Metafiles, HPGL, the console, the applet source, SVG and IPE have no
    // pixels to draw into.
    if ((code >= 101 && code <= 500) || code > 700) {
        qqwarn(state, 40);
        return 1;
    }
    int status = 0;
    qqzbuf(state, 0, status);
    return status;
}

// The status is dropped, since every refusal has already given its warning inside qqzbuf.
void zbffin() {
    LibraryState* found = qqlevel(1, 3, "zbffin");
    if (found == nullptr) return;
    int status = 0;
    qqzbuf(*found, 1, status);
}

// Only light 0 is switched on. All eight lights share position (4, -5, 4) with positionKind 1, no
// ambient, full diffuse and specular, and constant attenuation 1. Both materials get ambient 0.2,
// diffuse 0.8, no specular and exponent 0.
void qqzbfdefs(LibraryState& state) {
    state.zBufferResolution = 1.5;
    state.zBufferImage = 0;
    state.offscreenDepth = 0;
    state.surfaceOutline = 0;
    state.outlineEdge = 0;
    state.outlineColour = -1;
    state.backOutlineColour = -1;
    state.depthSortActive = 0;
    state.depthSortLost = 0;
    state.materialSide = 2;
    state.lightingOn = 0;
    for (double& c : state.globalAmbient) c = 0.2;
    for (int i = 0; i < 8; ++i) {
        LibraryState::LightSource& l = state.lights[i];
        l.on = i == 0 ? 1 : 0;
        l.position[0] = 4.0;
        l.position[1] = -5.0;
        l.position[2] = 4.0;
        l.positionKind = 1;
        for (int c = 0; c < 3; ++c) {
            l.ambient[c] = 0.0;
            l.diffuse[c] = 1.0;
            l.specular[c] = 1.0;
        }
        l.constantAttenuation = 1.0;
        l.linearAttenuation = 0.0;
        l.quadraticAttenuation = 0.0;
    }
    for (LibraryState::Material* m : {&state.frontMaterial, &state.backMaterial}) {
        for (int c = 0; c < 3; ++c) {
            m->ambient[c] = 0.2;
            m->diffuse[c] = 0.8;
            m->specular[c] = 0.0;
        }
        m->exponent = 0.0;
    }
}

}  // namespace plotlib
