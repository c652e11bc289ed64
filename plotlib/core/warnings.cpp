/*
 * Builds warning lines and routes them to the error output, and matches option keywords. qqwarn,
 * qqwarnt, qqwarni and qqwarns build " <<<< Warning n: text in routine!" with bounded appends and
 * raise warningCount. Then emit decides whether the line is written: notes (negative numbers) pass
 * even when warningsOn is 0. Before a written line goes out, qqerrfil opens the error file if the
 * state asks for one, and qqwrerr then writes to errorFile, or to stdout when none is open. qqkeyw
 * matches four-letter keywords and raises warning 2 on a miss; errmod uses it to set warningsOn,
 * checkMode and protocolMode.
 */
#include "plotlib/core/warnings.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/drive_path.h"
#include "plotlib/core/file_versions.h"
#include "plotlib/core/utilities.h"
#include "plotlib/gravex.h"

namespace plotlib {

// Entry i is the text of warning i; entry 0, a blank, is what qqwtxt returns for numbers it cannot
// map.
const char* const warningTable[kWarningTableSize] = {
    " ",
    "Negative parameter",
    "Incorrect parameter",
    "Incorrect level",
    "X coordinate out of page",
    "Y coordinate out of page",
    "Same tick number as in a call before",
    "First radius greater than second radius",
    "Start angle greater/equal end angle",
    "Step equal zero",
    "Begin and end of scaling are equal",
    "Axis length < 2",
    "Startlabel out of scaling",
    "Linear scaling must be used",
    "Linear interpolation must be used",
    "No call to legini before",
    "Too long string for legend line",
    "Not enough store for the legend buffer",
    "Incorrect character after the eushft operator",
    "The basealphabet cannot be used",
    "No metafile",
    "The routine must be called after grvfin",
    "The metafile is deleted before",
    "Non positive minimum for log scaling (set to 0.1)",
    "Non positive maximum for log scaling (set to 1.0)",
    "Minimum equal maximum (added -1 and +1)",
    "Too many intersections",
    "Non positive values for log scaling",
    "Number of bars unequal number of main ticks",
    "Sum of data is zero",
    "Incorrect number of points",
    "Incorrect number of points for spline interpolation",
    "No increasing x coordinates for spline interpolation",
    "Incorrect viewpoint",
    "No call to grfini before",
    "Confusion of graf3d and graf3",
    "File error",
    "Incorrect filename",
    "Singular matrix",
    "Too many pages for CGM file (max. length 327 cm)",
    "File format and output device are incompatible",
    "Incorrect device for HPGL file",
    "More legend lines than calls to curve",
    "Instruction code: incorrect parameter",
    "Instruction code: incorrect tabulator index",
    "Instruction code: no integer value",
    "Instruction code: unknown command",
    "Blanking buffer overflow",
    "No call to psfont",
    "Fileformat is not PostScript",
    "Incorrect sign for step",
    "Non positive parameter",
    "Hiddenline overflow",
    "Not enough memory",
    "No call to imgfin",
    "No call to imgini",
    "Incorrect file format",
    "Control characters must be different",
    "Array is out of screen",
};

namespace {

// Warning lines are built in 132 characters; the newline always stays, so a
// cut line never runs into the next one.
constexpr int kLineMax = 132;
// One character is kept back for the newline emit appends; the buffer's extra byte holds the
// terminator.
constexpr int kBodyMax = kLineMax - 1;

// Keywords are matched without regard to case in the C locale, where only
// the ASCII letters have other cases; done inline because colour keywords are
// matched for every segment the live plot draws.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The first four characters, upper-cased and blank-filled, packed into one
// word (kept in registers: byte stores read back as a word stall the CPU);
// `taken` tells how many came from the text before a terminator.
uint32_t packed_keyword(const char* text, int& taken) {
    // Example: "red" packs as "RED " with taken 3, and "WHITE" packs as "WHIT" with taken 4. Only
    // the first four characters matter, so "WHITEX" matches "WHIT".
    uint32_t word = 0;
    int i = 0;
    if (text != nullptr)
        for (; i < 4 && text[i] != '\0'; ++i)
            word |= static_cast<uint32_t>(static_cast<unsigned char>(upper_ascii(text[i]))) << (8 * i);
    taken = i;
    for (; i < 4; ++i) word |= static_cast<uint32_t>(' ') << (8 * i);
    return word;
}

void start_numbered(char* line, int number, const char* text, const char* routine) {
    line[0] = '\0';
    // Each append stops at kBodyMax, so a long text or routine name is cut rather than overrunning
    // the line.
    qqscat(line, " <<<< Warning", kBodyMax);
    qqsaddi(line, number, kBodyMax);
    qqscat(line, ": ", kBodyMax);
    qqscat(line, text, kBodyMax);
    qqscat(line, " in ", kBodyMax);
    qqscat(line, routine, kBodyMax);
}

// Counting is done by the caller; this decides whether the line is written.
void emit(LibraryState& state, char* line, bool note) {
    // A warningUnit of 0 silences everything, notes included; the warning count has still been
    // raised by then.
    if (state.warningUnit == 0) return;
    if (state.warningsOn == 0 && !note) return;
    // The line is finished before the error file is opened: opening may store
    // its own refusal text in errorText, which the line may have quoted.
    qqscat(line, "\n", kLineMax);
    qqerrfil(state);
    qqwrerr(state, line);
}

void with_parameter(LibraryState& state, int number, const char* parameter) {
    char line[kLineMax + 1];
    // For example, warning 2 in errmod for "blue" reads " <<<< Warning 2: Incorrect parameter in
    // errmod!   (blue)".
    start_numbered(line, number, qqwtxt(state, number), state.routineName);
    qqscat(line, "!   (", kBodyMax);
    qqscat(line, parameter, kBodyMax);
    qqscat(line, ")", kBodyMax);
    emit(state, line, false);
}

}  // namespace

// The result is the 1-based index of the matching entry, or 0 after warning 2 quoting arg. At most
// count entries are examined.
int qqkeyw(LibraryState& state, const char* list, int count, const char* arg) {
    int taken = 0;
    const uint32_t key = packed_keyword(arg, taken);
    if (list != nullptr) {
        // Entries are five characters apart ("WHIT+RED +..."); the list
        // ends at its terminator, also in the middle of an entry.
        const char* entry = list;
        for (int j = 1; j <= count; ++j) {
            if (entry[0] == '\0') break;
            if (packed_keyword(entry, taken) == key) return j;
            // A taken below 4 means the entry ended early, and entry[4] being the terminator means
            // no entry follows, so the scan stops either way.
            if (taken < 4 || entry[4] == '\0') break;
            entry += 5;
        }
    }
    qqwarns(state, 2, arg != nullptr ? arg : "");
    return 0;
}

const char* qqwtxt(LibraryState& state, int number) {
    // Numbers above 100 use the text stored by qqerrtxt. Zero, negatives and
    // kWarningTableSize..100 give the blank entry.
    if (number >= 1 && number < kWarningTableSize) return warningTable[number];
    if (number > 100) return state.errorText;
    return warningTable[0];
}

void qqerrtxt(LibraryState& state, const char* text) {
    qqscpy(state.errorText, text, static_cast<int>(sizeof state.errorText) - 1);
}

void qqwarn(LibraryState& state, int number) { qqwarnt(state, number, qqwtxt(state, number)); }

void qqwarnt(LibraryState& state, int number, const char* text) {
    // Negative numbers are notes: they are not counted and carry no "Warning n:" prefix.
    if (number >= 0) ++state.warningCount;
    char line[kLineMax + 1];
    if (number >= 0) {
        start_numbered(line, number, text, state.routineName);
    } else {
        line[0] = '\0';
        qqscat(line, " <<<< ", kBodyMax);
        qqscat(line, text, kBodyMax);
        qqscat(line, " in ", kBodyMax);
        qqscat(line, state.routineName, kBodyMax);
    }
    qqscat(line, "!", kBodyMax);
    emit(state, line, number < 0);
}

void qqwarni(LibraryState& state, int number, int value) {
    // Counted here because with_parameter does not count.
    ++state.warningCount;
    char text[16];
    qqfmti(value, text, sizeof text, 0, 0);
    with_parameter(state, number, text);
}

void qqwarns(LibraryState& state, int number, const char* text) {
    ++state.warningCount;
    with_parameter(state, number, text != nullptr ? text : "");
}

void qqwrerr(LibraryState& state, const char* line) {
    std::FILE* out = state.errorFile != nullptr ? state.errorFile : stdout;
    std::fputs(line, out);
}

void qqerrfil(LibraryState& state) {
    // Nothing is opened unless windowMode is 1 or errorFileMode is set. After one successful open,
    // errorFileOpen stops further attempts; a failed open leaves it 0, so the next written line
    // tries again.
    if (state.windowMode != 1 && state.errorFileMode == 0) return;
    if (state.errorFileOpen != 0) return;
    bool devNull = false;
    if (state.errorFileNameSet == 0)
        qqscpy(state.errorFileName, "gravex.err", static_cast<int>(sizeof state.errorFileName) - 1);
    else
        devNull = std::strncmp(state.errorFileName, "/dev/null", 9) == 0;
    // Every path from here calls qqlock(1) before returning.
    qqlock(0);
    // When qqfilver returns non-zero for the name, no file is opened. That check is skipped for
    // /dev/null and in append mode 2.
    if (!devNull && state.errorFileMode != 2 && qqfilver(state, state.errorFileName) != 0) {
        qqlock(1);
        return;
    }
    const std::string path = platform::host_path(state.errorFileName);
    // Mode 2 appends to an existing file; the other modes truncate it. An empty host path opens
    // nothing.
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), state.errorFileMode == 2 ? "a" : "w");
    if (file != nullptr) {
        state.errorFile = file;
        state.errorFileKept = file;
        state.errorFileOpen = 1;
    }
    qqlock(1);
}

void errmod(const char* item, const char* mode) {
    LibraryState& state = qqlvany("errmod");
    const int which = qqkeyw(state, "WARN+CHEC+PROT+ALL ", 4, item);
    // Only PROT accepts FILE, which gives protocolMode 2. The mode is looked up even when the item
    // is unknown, so a bad item and a bad mode each raise warning 2.
    const int how = which == 3 ? qqkeyw(state, "OFF +ON  +FILE", 3, mode) : qqkeyw(state, "OFF +ON  ", 2, mode);
    if (which == 0 || how == 0) return;
    const int m = how - 1;
    switch (which) {
        case 1:
            state.warningsOn = static_cast<uint8_t>(m);
            break;
        case 2:
            state.checkMode = m;
            break;
        case 3:
            state.protocolMode = static_cast<uint8_t>(m);
            break;
        default:
            state.warningsOn = static_cast<uint8_t>(m);
            state.checkMode = m;
            state.protocolMode = static_cast<uint8_t>(m);
            break;
    }
}

void qqmsgbox(const char* text, const char* caption) {
    // A null caption or text prints as an empty line, and the flush makes the message appear at
    // once.
    std::fprintf(stderr, "%s\n%s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    std::fflush(stderr);
}

}  // namespace plotlib
