#include "plotlib/life/open_plot.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drive_path.h"
#include "platform/whole_file.h"
#include "plotlib/core/file_versions.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/life/defaults.h"
#include "plotlib/life/device_page.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_erase.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace {

// Page units of a length in plot units: add 0.5 and cut toward zero.
int round_down(double v) { return qqrndint(v); }

// The library lock around the existing-file rule and the opening of a file.
struct LibraryLock {
    LibraryLock() { qqlock(0); }
    ~LibraryLock() { qqlock(1); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
};

// Scale that fits the page into a window of ww x wh pixels, never larger
// than an A4 page (2969 plot units on its long side) would be drawn in it.
double fit_scale(double n, int w, int h, int ww, int wh) {
    double scale = std::min((ww - 1.0) / w, (wh - 1.0) / h);
    const double limit = h < w ? n * (ww - 1.0) / 2969.0 : n * (wh - 1.0) / 2969.0;
    return std::min(scale, limit);
}

void free_record_buffer(LibraryState& state) {
    std::free(state.recordBuffer);
    state.recordBuffer = nullptr;
}

// A plot file given up before its end: its temporary file goes.
void drop_plot_file(LibraryState& state) {
    if (state.plotFile != nullptr) platform::fclose_whole(state.plotFile, state.plotFileTemp, state.plotFileHost, false);
    state.plotFile = nullptr;
    state.plotFileTemp.clear();
    state.plotFileHost.clear();
}

// A refused or failed opening: the warning, level 0 and nothing left open.
void open_failed(LibraryState& state, int warning) {
    qqwarn(state, warning);
    if (warning == 53) qqoutflt(state, ENOMEM);
    drop_plot_file(state);
    free_record_buffer(state);
    state.level = 0;
}

// The header of a vector writer, through its entry of the writer table.
// Writers that open their own output (PDF, WMF, EMF) are first given the
// existing-file rule. Failures leave level 0 with warning 36 (the output
// cannot be opened) or 53 (no memory).
void vector_header(LibraryState& state, int width, int height, int option, bool ownOutput) {
    const VectorWriter* writer = qqvecwrt(state.deviceCode);
    if (writer == nullptr) return;
    int status = 0;
    if (ownOutput) {
        // The check and the opening under the library lock, as for the
        // files opened here.
        LibraryLock lock;
        const int refused = qqfilver(state, state.plotFileName);
        if (refused != 0) {
            open_failed(state, refused);
            return;
        }
        status = writer->header(state, width, height, option);
    } else {
        status = writer->header(state, width, height, option);
    }
    if (status == -1) open_failed(state, 36);
    if (status == -2) open_failed(state, 53);
}

}  // namespace

bool qqdevok(int deviceCode) {
    // The devices whose driver or writer this build has: screen windows
    // (XWIN, XWI1..XWI8, XWND, GL), GRAMET, CGM, WMF, EMF, HPGL, PostScript
    // and EPS, PDF, the raster pages, Java source, SVG and IPE.
    return (deviceCode >= 72 && deviceCode <= 81) || deviceCode == 201 ||
           (deviceCode >= 501 && deviceCode <= 504) ||
           (deviceCode >= 401 && deviceCode <= 405) || (deviceCode >= 601 && deviceCode <= 607) || deviceCode == 701 ||
           deviceCode == 211 || deviceCode == 801 || deviceCode == 802 ||
           deviceCode == 511 || deviceCode == 221 || deviceCode == 231;
}

void qqpagpix(LibraryState& state) {
    const int w = round_down(state.pageWidth / state.unitScale);
    const int h = round_down(state.pageHeight / state.unitScale);
    state.pageWidthDev = w;
    state.pageHeightDev = h;
    LibraryState::AxisSystem& axis = state.axis;
    axis.defaultAxisLength[0] = round_down((w + 1.0) * 2.0 / 3.0);
    axis.defaultAxisLength[1] = round_down((h + 1.0) * 2.0 / 3.0);
    axis.defaultOriginX = (w - axis.defaultAxisLength[0]) / 2;
    axis.defaultOriginY = h - qqdevu(state, 300);
    state.axisDefaultsSet = 1;
}

void qqpagini(LibraryState& state) {
    const int code = state.deviceCode;
    state.windowNumber = code >= 72 && code <= 79 ? code - 71 : 1;
    const int w = state.pageWidthDev;
    const int h = state.pageHeightDev;
    int depth = 0, cw = 0, ch = 0;
    // Popup and placement digit are 0 in this library: the option code is the
    // background mode.
    qqwopen(state, code, w, h, state.windowPlacement, state.windowX, state.windowY, state.windowWidth,
            state.windowHeight, depth, cw, ch, state.backgroundMode);
    state.colourDepth = depth;
    state.deviceScale = fit_scale(state.plotScale * state.unitScale, w, h, cw, ch);
    LibraryState::WindowPage& page = state.windowPages[state.windowNumber - 1];
    page.deviceScale = state.deviceScale;
    page.x = static_cast<int16_t>(state.windowX);
    page.y = static_cast<int16_t>(state.windowY);
    page.width = static_cast<int16_t>(state.windowWidth);
    page.height = static_cast<int16_t>(state.windowHeight);
    page.pageWidthDev = w;
    page.pageHeightDev = h;
}

void qqopnfil(LibraryState& state) {
    const int code = state.deviceCode;
    if (state.plotFileNameSet == 1) {
        std::memcpy(state.userPlotFileName, state.plotFileName, sizeof state.plotFileName);
        state.plotFileNameSet = 2;
    } else if (state.plotFileNameSet == 2) {
        std::memcpy(state.plotFileName, state.userPlotFileName, sizeof state.plotFileName);
    } else {
        qqscpy(state.plotFileName, "gravex.", kPlotFileNameMax);
        qqscat(state.plotFileName, qqfilext(code), kPlotFileNameMax);
    }
    state.recordLength = 80;
    state.recordFill = 0;

    // These writers open their own output when the header is written.
    if (code == 221 || code == 231 || code == 511 || code == 603) return;

    const bool rasterFile = code >= 601 && code <= 700;
    if (!(rasterFile && code != 603)) {
        free_record_buffer(state);
        state.recordBuffer = static_cast<char*>(std::calloc(82, 1));
        if (state.recordBuffer == nullptr) {
            open_failed(state, 53);
            return;
        }
    }

    LibraryLock lock;
    const int refused = qqfilver(state, state.plotFileName);
    if (refused != 0) {
        open_failed(state, refused);
        return;
    }
    const std::string path = platform::host_path(state.plotFileName);
    const bool binary = code == 211 || rasterFile;
    // Written under a temporary name, so that the plot file's name never
    // holds a cut file (close_plot.cpp gives it its name).
    state.plotFile = qqoutopn(state, path, binary ? "wb" : "w", state.plotFileTemp);
    if (state.plotFile == nullptr) {
        open_failed(state, 36);
        return;
    }
    state.plotFileHost = path;
}

void qqfilhdr(LibraryState& state) {
    const int code = state.deviceCode;
    const double n = state.plotScale * state.unitScale;
    const int w = state.pageWidthDev;
    const int h = state.pageHeightDev;
    const double l = std::max(w, h);
    const double s = std::min(w, h);

    if (code == 201) {
        state.colourDepth = 8;
        state.deviceScale = 1.0 / l;
        qqmethdr(state, n * w / 100.0, n * h / 100.0);
    } else if (code == 211) {
        state.colourDepth = 24;
        state.deviceScale = 2.0 * n;
        vector_header(state, 0, 0, 0, false);
    } else if (code == 221 || code == 231) {
        state.colourDepth = 24;
        state.deviceScale = code == 221 ? 5.669291338582677 * n
                                        : fit_scale(n, w, h, state.windowWidth, state.windowHeight);
        int r = round_down(w * state.deviceScale);
        int u = round_down(h * state.deviceScale);
        int resolution = 0;
        if (code == 221 && (r > 32700 || u > 32700)) {
            // Too large for 16-bit metafile coordinates: 254 units per inch.
            state.deviceScale = n;
            r = round_down(w * state.deviceScale);
            u = round_down(h * state.deviceScale);
            resolution = 1;
        }
        vector_header(state, r, u, resolution, true);
    } else if (code >= 301 && code <= 500) {
        state.colourDepth = 8;
        switch (code) {
            case 402: state.deviceScale = std::min(10870.0 / l, 7600.0 / s); break;
            case 403: state.deviceScale = std::min(15970.0 / l, 10870.0 / s); break;
            case 404: state.deviceScale = std::min(21360.0 / l, 13440.0 / s); break;
            case 405: state.deviceScale = std::min(30280.0 / l, 21360.0 / s); break;
            default: state.deviceScale = 4.0 * n; break;
        }
        state.deviceScale = std::min(state.deviceScale, 4.0 * n);
        qqhpghdr(state);
    } else if (code >= 501 && code <= 600) {
        state.colourDepth = 24;
        // Paper of 3900 x 5600 units; a landscape page lies turned on it.
        double paperW = 3900.0, paperH = 5600.0, most = 2.0 * n;
        if (code == 511) {
            paperW *= 0.5 * 72.0 / 254.0;
            paperH *= 0.5 * 72.0 / 254.0;
            most = n * 72.0 / 254.0;
        }
        const double fit = h >= w ? std::min(paperW / w, paperH / h) : std::min(paperW / h, paperH / w);
        state.deviceScale = std::min(fit, most);
        if (code != 511) {
            vector_header(state, 0, 0, 0, false);
            return;
        }
        int r = static_cast<int>(state.deviceScale * w + 1.0);
        int u = static_cast<int>(state.deviceScale * h + 1.0);
        const int landscape = w > h ? 1 : 0;
        if (landscape != 0) std::swap(r, u);
        vector_header(state, r, u, landscape, true);
    } else if (code >= 601 && code <= 700) {
        state.colourDepth = code == 605 ? 24 : 8;
        int status = 0;
        qqvopen(state, w, h, state.windowWidth, state.windowHeight, state.windowPlacement, state.backgroundMode,
                code == 605 ? 1 : state.rasterColourMode, status);
        if (status != 0) {
            open_failed(state, 53);
            return;
        }
        state.deviceScale = fit_scale(n, w, h, state.windowWidth, state.windowHeight);
    } else if (code == 701) {
        state.colourDepth = 24;
        state.deviceScale = fit_scale(n, w, h, state.windowWidth, state.windowHeight);
        qqjavhdr(state);
    } else if (code == 801) {
        state.colourDepth = 24;
        state.deviceScale = fit_scale(n, w, h, state.windowWidth, state.windowHeight);
        vector_header(state, state.windowWidth - 1, state.windowHeight - 1, 0, false);
    } else if (code == 802) {
        state.colourDepth = 24;
        state.deviceScale = n * 72.0 / 254.0;
        vector_header(state, 0, 0, 0, false);
    }
}

void grvini() {
    LibraryState* found = qqlevel(0, 0, "grvini");
    if (found == nullptr) return;
    LibraryState& state = *found;

    state.level = 1;
    state.vectorCount = 0;
    state.warningCount = 0;
    state.finished = 0;
    state.nanCount = 0;
    state.nanCountAxes = 0;

    state.backgroundMode = state.backgroundSetting;
    if (state.backgroundSetting == 4) {
        const int c = state.deviceCode;
        // Formats whose page is white paper get no painted background.
        const bool whitePaper = c == 231 || c == 503 || c == 504 || c == 511 || c == 801 || c == 802;
        state.backgroundMode = whitePaper ? 2 : 0;
    }

    if (state.deviceCode == 0) {
        state.deviceCode = 201;
        std::memcpy(state.fileFormat, "GRMT", 5);
    }
    state.swapBytes = 1;
    state.fontSystem = 1;
    state.exportRegionSet = 0;

    qqpagpix(state);

    state.plotFile = nullptr;
    state.windowX = 0;
    state.windowY = 0;
    if (state.windowPlacement == 0) {
        const bool landscape = state.pageWidthDev > state.pageHeightDev;
        state.windowWidth = landscape ? 853 : 603;
        state.windowHeight = landscape ? 603 : 853;
    } else {
        if (state.windowPlacement == 1) {
            state.windowX = state.userWindowX;
            state.windowY = state.userWindowY;
        }
        state.windowWidth = state.userWindowWidth;
        state.windowHeight = state.userWindowHeight;
    }

    state.colourDepth = 8;

    if (!qqdevok(state.deviceCode)) {
        qqwarn(state, 40);
        state.level = 0;
        return;
    }
    if (state.deviceCode < 101) {
        qqpagini(state);
    } else {
        qqopnfil(state);
        if (state.level != 0) qqfilhdr(state);
    }
    if (state.level == 0) return;

    if (state.windowMode != 1 && state.errorFileMode == 0) state.errorFileKept = nullptr;
    state.nanCheck = -1;
    qqdefs(state);
    if (state.firstBackground == -1) state.firstBackground = state.backgroundMode;
    if (state.colourDepth > 8 && state.deviceCode < 201 && state.driverOption == 0 &&
        state.backgroundMode != state.firstBackground)
        erase();

    // Callbacks by value inside the library; the GRVINI entry switches back.
    int option = 31, value = 1;
    qqdevopt(state, option, value);
}

void qqlang(int language) {
    LibraryState* state = qqlevel(1, 3, "qqlang");
    if (state == nullptr) return;
    int option = 31;
    qqdevopt(*state, option, language);
}

void erase() {
    LibraryState* found = qqlevel(1, 3, "erase");
    if (found == nullptr) return;
    LibraryState& state = *found;
    qqflush(state);
    const int code = state.deviceCode;
    if (code <= 200) {
        qqwclr(state, 0);
        qqwerase(state);
        qqwclr(state, state.currentColour);
    } else if (code >= 601 && code <= 700) {
        qqverase(state);
    } else if (code == 701) {
        qqjavers(state);
    }
}

}  // namespace plotlib
