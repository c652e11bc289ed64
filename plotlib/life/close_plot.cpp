/*
 * Ends a plot. grvfin first finishes any pending depth sort, z-buffer, image, off-screen or PLY
 * output. It then lets the device end its page, closes the plot file, frees the record buffer and
 * fonts, marks the state finished, and writes the end-of-run protocol as a text box or a message
 * box. end_page picks the device's ending from ranges of the device code and returns the protocol
 * kind, and grvfin adds 10 to that kind when an error file is open. The file helpers clear the
 * state's handles and names, so a repeated close finds nothing left to do.
 */
#include "plotlib/life/close_plot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plotlib/axes/depth_sort.h"
#include "plotlib/axes/ply_output.h"
#include "plotlib/axes/zbuffer.h"
#include "plotlib/core/library_version.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/offscreen_buffer.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/life/device_page.h"
#include "plotlib/pictures/page_export.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/window_table.h"
#include "plotlib/text/truetype_fonts.h"

namespace plotlib {

namespace {

// Calls qqlock(0) on construction and qqlock(1) when the scope ends, so the two calls bracket the
// protocol output on every path out of the block; copying is deleted so each pair runs exactly
// once.
struct LibraryLock {
    LibraryLock() { qqlock(0); }
    ~LibraryLock() { qqlock(1); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
};

// Closes the plot file and gives it its name. A file whose bytes could not
// all be written is removed and reported, so a full disk never passes for a
// finished plot; `failure` is the errno of a writer that failed and warned
// already (0 when none did).
void close_plot_file(LibraryState& state, int failure = 0) {
    // Without an open plot file there is nothing to close; since plotFile is reset below, a
    // repeated call does nothing.
    if (state.plotFile == nullptr) return;
    const bool whole = qqoutcls(state, state.plotFile, state.plotFileTemp, state.plotFileHost, failure);
    state.plotFile = nullptr;
    state.plotFileTemp.clear();
    state.plotFileHost.clear();
    // A nonzero failure means the writer has warned already, so warning 36 is given here only for
    // an incomplete file that no earlier warning reported.
    if (!whole && failure == 0) qqwarns(state, 36, state.plotFileName);
}

// The end of a vector file through its writer's entry: CGM's end elements,
// the metafile close, the PDF finish, the PostScript trailer, the SVG and
// IPE document ends.
void end_vector_file(LibraryState& state) {
    const VectorWriter* writer = qqvecwrt(state.deviceCode);
    if (writer != nullptr) writer->end(state);
}

// The device's end of the page (step 8 of grvfin); returns the protocol kind.
int end_page(LibraryState& state) {
    const int code = state.deviceCode;
    int protocolKind = 1;
    // Codes up to 200 are screen devices: their page end gets the wait code, and kind 0 shows no
    // plot file name in the protocol.
    if (code <= 200) {
        protocolKind = 0;
        qqwendpg(state, qqwaitcod(state));
    } else if (code <= 300) {
        qqmove(state, 0.0, 0.0);
        if (code == 211 || code == 221 || code == 231) {
            end_vector_file(state);
        } else if (code == 201) {
            qqmetend(state);
        }
    } else if (code <= 500) {
        qqhpgend(state);
    } else if (code <= 600) {
        // Codes 501 to 600 end through their vector writer; grvfin closes their file afterwards,
        // except for 511.
        end_vector_file(state);
    } else if (code <= 700) {
        if (code == 603) {
            protocolKind = 0;  // the page stays in memory, no file
        } else {
            // Raster codes 601 to 607 write the page with their index (604 passes 4), and the
            // returned failure is handed on so close_plot_file does not warn a second time; VIRT
            // writes nothing, and each code in this range frees the in-memory page.
            const int failure = qqexprst(state, state.plotFile, state.plotFileName, code - 600);
            close_plot_file(state, failure);
        }
        qqvfree(state);
    } else if (code == 701) {
        qqjavend(state);
        close_plot_file(state);
    } else if (code == 801 || code == 802) {
        end_vector_file(state);
        close_plot_file(state);
    }
    // Codes 702 to 800 and above 802 get no ending here and keep kind 1.
    return protocolKind;
}

void close_error_file(LibraryState& state) {
    std::FILE* file = state.errorFileKept;
    // The handle is closed unless it is stdout.
    if (file != nullptr && file != stdout) std::fclose(file);
    // Nothing may keep the closed handle: the next plot's defaults take
    // errorFileKept as the file that stays open.
    state.errorFileKept = nullptr;
    state.errorFileOpen = 0;
    // core_defaults sends warnings to unit 17 when an error file was kept, so with that file gone
    // they fall back to unit 6; errorFile is dropped when it is the closed handle, so any protocol
    // written afterwards goes to stdout.
    if (state.warningUnit == 17 || state.errorFile == file) {
        if (state.warningUnit == 17) state.warningUnit = 6;
        state.errorFile = nullptr;
    }
}

// Copies at most n characters of src behind label into out (size bytes).
void label_and_name(char* out, std::size_t size, const char* label, const char* src, int n) {
    // n is capped at 80 to fit name's 81 bytes; callers pass 48, so the ten-character label
    // "Metafile: " plus 48 characters exactly fills the %-58s field.
    char name[81];
    qqscpy(name, src, std::min(n, 80));
    std::snprintf(out, size, "%s%s", label, name);
}

}  // namespace

int qqwaitcod(const LibraryState& state) {
    // Mode 4 (DELA, the fifth winmod keyword) carries the delay in place of the key: 10000 ms
    // gives 100004. Computing in int64 and clamping keeps the largest result, 214748364 * 10 + 4 =
    // 2147483644, below INT_MAX. Every other mode gives key * 10 + mode, so key 1 with mode 2
    // gives 12.
    if (state.waitMode == 4) {
        // The delay stays within what the code can carry in an int.
        const int64_t delay = std::clamp<int64_t>(state.waitDelay, 0, kMaxWaitDelay);
        return static_cast<int>(delay * 10 + 4);
    }
    return state.waitKey * 10 + state.waitMode;
}

void qqprotbx(LibraryState& state, int protocolKind) {
    // Warning unit 0 or protocol mode 0 suppresses the protocol.
    if (state.warningUnit == 0 || state.protocolMode == 0) return;
    // A line of 66 "<" after a blank.
    char rule[69] = "\n ";
    std::memset(rule + 2, '<', 66);
    rule[68] = '\0';
    char box[650];
    int used = 0;
    // snprintf truncates at the end of the buffer, and used is held at size - 1 at most, so the
    // box stays terminated and any later additions are skipped.
    auto add = [&](const char* format, auto... args) {
        if (used >= static_cast<int>(sizeof box) - 1) return;
        const int n = std::snprintf(box + used, sizeof box - used, format, args...);
        if (n > 0) used = std::min(used + n, static_cast<int>(sizeof box) - 1);
    };
    char vectors[16], warnings[16], nan[16];
    std::snprintf(vectors, sizeof vectors, "%d", state.vectorCount);
    std::snprintf(warnings, sizeof warnings, "%d", state.warningCount);
    std::snprintf(nan, sizeof nan, "%d", state.nanCount);

    add("%s", rule);
    add("\n <<                END OF GRAVEX / VERSION %4.1f%s               <<", qqvers(), "   ");
    add("\n <<  Date    : %10s  Time    : %8s  Pageformat: %4s  <<", qqdate(), qqtime(), state.pageFormat);
    add("\n <<  Vectors : %-10s  Warnings: %-8s  Fileformat: %4s  <<", vectors, warnings, state.fileFormat);
    if (state.nanCount != 0) add("\n <<  NaN     : %-48s  <<", nan);
    char line[160];
    // Kind 10 leaves out the metafile line, kind 0 shows the label with an empty name, kinds 1 and
    // 11 show plotFileName, and kinds 10 and 11 also add the error file line.
    if (protocolKind != 10) {
        label_and_name(line, sizeof line, "Metafile: ", protocolKind != 0 ? state.plotFileName : "", 48);
        add("\n <<  %-58s  <<", line);
    }
    if (protocolKind >= 10) {
        label_and_name(line, sizeof line, "Err-file: ", state.errorFileName, 48);
        add("\n <<  %-58s  <<", line);
    }
    add("%s\n\n", rule);

    // The box goes to the error file when one is set, otherwise to stdout, and is flushed so it
    // appears ahead of any later output.
    std::FILE* out = state.errorFile != nullptr ? state.errorFile : stdout;
    std::fputs(box, out);
    std::fflush(out);
}

void qqprotmb(LibraryState& state, int protocolKind) {
    if (state.warningUnit == 0 || state.protocolMode == 0) return;
    char text[301];
    int used = 0;
    auto add = [&](const char* format, auto... args) {
        if (used >= static_cast<int>(sizeof text) - 1) return;
        const int n = std::snprintf(text + used, sizeof text - used, format, args...);
        if (n > 0) used = std::min(used + n, static_cast<int>(sizeof text) - 1);
    };
    add("           END OF GRAVEX / VERSION %.1f%s\n", qqvers(), "   ");
    add("\n Date          : %s", qqdate());
    add("\n Time          : %s", qqtime());
    add("\n Pageformat: %s", state.pageFormat);
    add("\n Vectors      : %d", state.vectorCount);
    if (state.nanCount != 0) add("\n NaN          : %d", state.nanCount);
    add("\n Warnings  : %d", state.warningCount);
    add("\n Fileformat  : %s", state.fileFormat);
    // Label and name together at most 80 characters.
    char line[81];
    // Unlike the box, the message box shows the metafile only for kinds 1 and 11 and gives screens
    // no empty line.
    if (protocolKind == 1 || protocolKind == 11) {
        qqscpy(line, "Metafile     : ", 80);
        qqscat(line, state.plotFileName, 80);
        add("\n %s", line);
    }
    if (protocolKind > 9) {
        qqscpy(line, "Error file    : ", 80);
        qqscat(line, state.errorFileName, 80);
        add("\n %s", line);
    }
    qqmsgbox(text, "grvfin");
}

void grvfin() {
    LibraryState* found = qqlevel(1, 3, "grvfin");
    if (found == nullptr) return;
    LibraryState& state = *found;

    // Pending output and the 3D, image, off-screen and PLY modes are finished first, so their last
    // drawing reaches the page before the device ends it.
    qqflush(state);
    int status = 0;
    if (state.depthSortActive != 0) qqdepout(state, 1, 0, status);
    if (state.zBufferActive != 0) qqzbuf(state, 1, status);
    if (state.imageModeActive != 0) imgfin();
    if (state.offscreenDepth != 0) qqoffbuf(state, 2);
    if (state.plyOutput != 0) qqplywrt(state, "", "", 1, status);

    int protocolKind = end_page(state);

    const int code = state.deviceCode;
    // Devices 101 to 600 flush a partly filled record buffer and close their file here; 221, 231
    // and 511 are left out.
    if (code >= 101 && code <= 600 && code != 221 && code != 231 && code != 511) {
        if (state.recordFill > 0) qqbufend(state);
        close_plot_file(state);
    }

    std::free(state.recordBuffer);
    state.recordBuffer = nullptr;
    qqttffre(state);

    // Level 0 and finished = 1 record in the state that the plot is over.
    state.level = 0;
    state.finished = 1;

    bool boxWritten = false;
    // With an error file in play, protocol mode 2 writes the box into it, opening one first if
    // none is open, before close_error_file closes it; otherwise the protocol comes below, after
    // the close, on stdout or in a message box.
    if (state.windowMode == 1 || state.errorFileMode != 0) {
        if (state.errorFileOpen != 0) protocolKind += 10;
        if (state.protocolMode == 2) {
            if (state.errorFileOpen == 0) qqerrfil(state);
            LibraryLock lock;
            qqprotbx(state, protocolKind);
            boxWritten = true;
        }
        if (state.errorFileOpen != 0) close_error_file(state);
    }
    if (!boxWritten) {
        if (state.windowMode == 1) {
            qqprotmb(state, protocolKind);
        } else {
            LibraryLock lock;
            qqprotbx(state, protocolKind);
        }
    }

    // Codes up to 100 get qqcbwinc last, after the protocol.
    if (code <= 100) qqcbwinc(state);
}

}  // namespace plotlib
