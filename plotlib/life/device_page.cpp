/*
 * Turns device and page keywords into the state's settings and stores the window, wait and text
 * options that later calls read. metafl maps a format keyword through kFormatKeywords to a device
 * code and records that a device was chosen. setpag looks the page up in kPageSizes, swaps the
 * sides for portrait, and selects the GRAMET metafile only when no device was chosen. The wait
 * settings stored by winkey, winmod and winopt are what qqwaitcod turns into the page end's wait
 * code.
 */
#include "plotlib/life/device_page.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "plotlib/core/file_versions.h"
#include "plotlib/core/state.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace {

struct FormatKeyword {
    const char* keyword;  // four characters, short ones padded with blanks
    int code;
};

// In the order of the search: the first equal keyword decides.
constexpr FormatKeyword kFormatKeywords[] = {
    {"GRMT", 201}, {"CGM ", 211}, {"HPGL", 401}, {"HPA4", 402}, {"HPA3", 403}, {"HPA2", 404},
    {"HPA1", 405}, {"CONS", 101}, {"POST", 501}, {"PSCL", 502}, {"XWIN", 72},  {"XWI1", 72},
    {"XWI2", 73},  {"XWI3", 74},  {"XWI4", 75},  {"XWI5", 76},  {"XWI6", 77},  {"XWI7", 78},
    {"XWI8", 79},  {"XWND", 80},  {"TIFF", 601}, {"IMAG", 602}, {"VIRT", 603}, {"PNG ", 604},
    {"JAVA", 701}, {"WMF ", 221}, {"EMF ", 231}, {"PPM ", 605}, {"PDF ", 511}, {"EPS ", 503},
    {"BMP ", 606}, {"PS  ", 504}, {"SVG ", 801}, {"IPE ", 802}, {"GIF ", 607}, {"GL  ", 81},
};
// The entry count is fixed so an added or dropped entry is caught at compile time; XWIN and XWI1
// both give 72, and CONS gives 101, which metafl turns into 80.
static_assert(sizeof kFormatKeywords / sizeof kFormatKeywords[0] == 36);

struct PageSize {
    const char* keyword;
    int16_t longSide, shortSide;  // plot units, each the size minus one
};

// Only landscape keywords are listed; setpag finds a portrait page by turning its final P into L.
constexpr PageSize kPageSizes[] = {
    {"DA4L", 2969, 2099},   {"DA3L", 4199, 2969},  {"DA2L", 5939, 4199}, {"DA1L", 8409, 5939},
    {"DA0L", 11889, 8409},  {"HP4L", 2716, 1899},  {"HP3L", 3989, 2716}, {"HP2L", 5339, 3359},
    {"HP1L", 7569, 5339},   {"KY4L", 2869, 1999},  {"PS4L", 2799, 1949}, {"USAL", 2789, 2159},
    {"USBL", 4319, 2789},   {"USCL", 5589, 4319},  {"USDL", 8639, 5589}, {"USEL", 11179, 8639},
};

// At most four characters of `text`, upper-cased; returns their count.
int upper4(const char* text, char out[5]) {
    // A null text gives an empty result with count 0; out needs five bytes, four characters plus
    // the terminator.
    int n = 0;
    if (text != nullptr)
        for (; n < 4 && text[n] != '\0'; ++n) out[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
    out[n] = '\0';
    return n;
}

}  // namespace

int qqfmtcod(const char* keyword) {
    char key[5];
    const int n = upper4(keyword, key);
    // Padding with blanks lets short keywords match: pdf becomes "PDF " and gives 511, while a
    // null or empty keyword becomes four blanks and gives 0.
    for (int i = n; i < 4; ++i) key[i] = ' ';
    key[4] = '\0';
    // The string range accepts MET1 to MET9, since a fourth character from 1 to 9 sorts between
    // them and MET0 or MET: does not.
    if (std::strcmp(key, "MET1") >= 0 && std::strcmp(key, "MET9") <= 0) return 80;
    for (const FormatKeyword& f : kFormatKeywords)
        if (std::memcmp(key, f.keyword, 4) == 0) return f.code;
    return 0;
}

const char* qqfilext(int deviceCode) {
    switch (deviceCode) {
        case 201: return "met";
        case 211: return "cgm";
        case 401: case 402: case 403: case 404: case 405: return "hpg";
        case 501: case 502: return "psc";
        case 601: return "tif";
        case 602: return "img";
        case 604: return "png";
        case 221: return "wmf";
        case 231: return "emf";
        case 605: return "ppm";
        case 511: return "pdf";
        case 503: return "eps";
        case 606: return "bmp";
        case 504: return "ps";
        case 801: return "svg";
        case 802: return "ipe";
        case 607: return "gif";
        case 701: return "java";
        // Codes with no file of their own, such as screens, VIRT and any unlisted code, get three
        // blanks.
        default: return "   ";
    }
}

bool qqpagsiz(const char* keyword4, int& longSide, int& shortSide) {
    // Exactly four characters are required, so a shorter keyword from setpag fails here and gets a
    // warning.
    if (keyword4 == nullptr || std::strlen(keyword4) != 4) return false;
    for (const PageSize& p : kPageSizes) {
        if (std::memcmp(keyword4, p.keyword, 4) == 0) {
            longSide = p.longSide;
            shortSide = p.shortSide;
            return true;
        }
    }
    return false;
}

void metafl(const char* keyword) {
    LibraryState* state = qqlevel(0, 0, "metafl");
    if (state == nullptr) return;
    int code = qqfmtcod(keyword);
    if (code == 0) {
        qqwarns(*state, 2, keyword != nullptr ? keyword : "");
        return;
    }
    if (code == 101) code = 80;  // the console device is the largest window
    state->deviceCode = code;
    // The protocol shows the keyword as the caller wrote it (CONS, not XWND).
    upper4(keyword, state->fileFormat);
    // deviceChosen stops a later setpag from replacing this device with the metafile.
    state->deviceChosen = 1;
}

void setpag(const char* keyword) {
    LibraryState* state = qqlevel(0, 0, "setpag");
    if (state == nullptr) return;
    char key[5];
    const int n = upper4(keyword, key);
    // Only a four-letter keyword ending in P is portrait: DA4P searches DA4L, gets 2969 and 2099,
    // and stores width 2099, height 2969 and format DA4P.
    const bool portrait = n == 4 && key[3] == 'P';
    char search[5];
    std::memcpy(search, key, 5);
    if (portrait) search[3] = 'L';
    int longSide = 0, shortSide = 0;
    if (!qqpagsiz(search, longSide, shortSide)) {
        qqwarns(*state, 2, keyword != nullptr ? keyword : "");
        return;
    }
    if (portrait) {
        state->pageWidth = shortSide;
        state->pageHeight = longSide;
    } else {
        state->pageWidth = longSide;
        state->pageHeight = shortSide;
    }
    std::memcpy(state->pageFormat, search, 5);
    state->pageFormat[3] = portrait ? 'P' : 'L';
    // A page format alone makes the output a GRAMET metafile.
    if (state->deviceChosen == 0) {
        state->deviceCode = 201;
        std::memcpy(state->fileFormat, "GRMT", 5);
    }
}

void setfil(const char* name) {
    LibraryState* state = qqlevel(0, 0, "setfil");
    if (state == nullptr) return;
    // A null name stores an empty one; the flag records that a name was set.
    qqscpy(state->plotFileName, name != nullptr ? name : "", kPlotFileNameMax);
    state->plotFileNameSet = 1;
}

void getscr(int& width, int& height) {
    LibraryState* state = qqlevel(0, 3, "getscr");
    if (state == nullptr) return;
    int depth = 0;
    // The depth that qqwscrsz reports is discarded; when qqlevel fails, width and height keep the
    // caller's values.
    qqwscrsz(*state, width, height, depth, 0);
}

void window(int x, int y, int width, int height) {
    LibraryState* state = qqlevel(0, 3, "window");
    if (state == nullptr) return;
    // A negative position is warned with the smaller of x and y, so (-5, 10) gives -5; a width or
    // height below 1 is warned the same way, and nothing is stored in either case.
    if (x < 0 || y < 0) {
        qqwarni(*state, 2, std::min(x, y));
    } else if (width > 0 && height > 0) {
        state->windowPlacement = 1;
        state->userWindowX = x;
        state->userWindowY = y;
        state->userWindowWidth = width;
        state->userWindowHeight = height;
    } else {
        qqwarni(*state, 2, std::min(width, height));
    }
}

void filmod(const char* keyword) {
    LibraryState* state = qqlevel(0, 3, "filmod");
    if (state == nullptr) return;
    const int k = qqkeyw(*state, "COUN+DELE+BREA+VERS", 4, keyword);
    // qqkeyw's index is stored minus one, so COUN becomes mode 0; a result of 0 leaves the mode
    // unchanged.
    if (k != 0) state->fileExistsMode = static_cast<uint8_t>(k - 1);
}

void winkey(const char* keyword) {
    LibraryState& state = qqlvany("winkey");
    const int k = qqkeyw(state, "NONE+RETU+ESCA", 3, keyword);
    if (k != 0) state.waitKey = static_cast<uint8_t>(k - 1);
}

void winmod(const char* keyword) {
    LibraryState& state = qqlvany("winmod");
    // DELA, the fifth keyword, is stored as 4, the mode in which qqwaitcod passes the delay
    // instead of the key.
    const int k = qqkeyw(state, "FULL+NOER+NONE+NOHO+DELA+NOMB", 6, keyword);
    if (k != 0) state.waitMode = static_cast<uint8_t>(k - 1);
}

void winopt(int value, const char* keyword) {
    LibraryState& state = qqlvany("winopt");
    if (qqrange(value, 0, -1) != 0) return;
    const int k = qqkeyw(state, "DELA+MDEL", 2, keyword);
    // The page end passes the delay as delay * 10 + 4 in an int: longer
    // delays (over 214,748 s) stop at the longest one that still fits.
    const int64_t ms = k == 1 ? static_cast<int64_t>(value) * 1000 : value;
    if (k != 0) state.waitDelay = static_cast<int>(std::min<int64_t>(ms, kMaxWaitDelay));
}

void txtjus(const char* keyword) {
    LibraryState& state = qqlvany("txtjus");
    const int k = qqkeyw(state, "LEFT+CENT+RIGH+TOP +MIDD+BOTT", 6, keyword);
    // Indices 1 to 3 set the horizontal justification to 0..2 and indices 4 to 6 the vertical one
    // to 0..2; 0 changes neither.
    if (k >= 1 && k <= 3) state.textJustH = k - 1;
    if (k >= 4) state.textJustV = k - 4;
}

void shdcha() {
    LibraryState& state = qqlvany("shdcha");
    state.filledGlyphs = 1;
}

void pagfll(int colour) {
    LibraryState* state = qqlevel(1, 3, "pagfll");
    if (state == nullptr) return;
    if (qqrange(colour, 0, -1) != 0) return;
    const ColourValue before = state->currentColour;
    // The rectangle covers the whole page in device units; the colour that was current before is
    // set again so later drawing keeps it.
    qqfilrct(*state, 0.0, 0.0, state->pageWidthDev, state->pageHeightDev, colour);
    qqsetclr(*state, before);
}

}  // namespace plotlib
