/*
 * Fills the 256-entry colour table and the nine keyword colours, either with the predefined tables
 * that setvlt picks by keyword or with the fractions given to myvlt. setvlt chooses a kind, and
 * keyword_colours and load_table adjust it for the device code. It then sets the foreground and
 * background indices and fills the 30 curve colours from the keyword colours, and only after that
 * hands the table to the device and selects the foreground. Table entries are 0xRRGGBB words,
 * while keyword colours are ColourValues with 1 in the top byte and red in the low byte. myvlt at
 * level 0 marks its table so that the next setvlt keeps it instead of loading a predefined one.
 */
#include "plotlib/draw/colour_tables.h"

#include <array>
#include <cmath>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// One fixed point of a table: its index and its red, green and blue values, each from 0 to 255.
struct Anchor {
    int index;
    int red, green, blue;
};

// A table that runs straight, channel by channel, between its anchors;
// entry 0 is black and entry 255 white.
template <int N>
constexpr std::array<int32_t, 256> interpolate(const Anchor (&anchors)[N]) {
    // Each pair of neighbouring anchors fills the indices between them, both ends included, with
    // each channel rounded to nearest. Between {1, 34, 0, 68} and {8, 51, 0, 128}, index 4 has t =
    // 3/7, so red 41.29 rounds to 41 and blue 93.71 to 94, giving 0x29005E. An anchor shared by
    // two pairs is written twice with the same value.
    std::array<int32_t, 256> table{};
    for (int k = 0; k + 1 < N; ++k) {
        const Anchor& a = anchors[k];
        const Anchor& b = anchors[k + 1];
        for (int i = a.index; i <= b.index; ++i) {
            const double t = static_cast<double>(i - a.index) / (b.index - a.index);
            const int red = static_cast<int>(a.red + t * (b.red - a.red) + 0.5);
            const int green = static_cast<int>(a.green + t * (b.green - a.green) + 0.5);
            const int blue = static_cast<int>(a.blue + t * (b.blue - a.blue) + 0.5);
            table[i] = red << 16 | green << 8 | blue;
        }
    }
    // The two ends are set last, so they hold black and white whatever the anchors cover.
    table[0] = 0x000000;
    table[255] = 0xFFFFFF;
    return table;
}

constexpr Anchor kRainbowAnchors[] = {
    {1, 34, 0, 68},    {8, 51, 0, 128},    {30, 0, 0, 255},  {96, 0, 255, 255},
    {138, 0, 255, 0},  {192, 255, 255, 0}, {254, 255, 0, 0},
};
constexpr Anchor kSpectrumAnchors[] = {
    {1, 255, 0, 255}, {52, 0, 0, 255},   {102, 0, 255, 255},
    {153, 0, 255, 0}, {204, 255, 255, 0}, {254, 255, 0, 0},
};
// Both tables are built at compile time; qqrainbw and qqspectr hand them out.
constexpr std::array<int32_t, 256> kRainbow = interpolate(kRainbowAnchors);
constexpr std::array<int32_t, 256> kSpectrum = interpolate(kSpectrumAnchors);

// The order matches the keyword list in setvlt, whose 1-based qqkeyw result less 1 is the kind.
enum Kind { kSmal = 0, kRain, kSpec, kGrey, kRrai, kRspe, kRgre, kVga, kTemp };

// A top byte of 1 marks a direct colour (colour_bytes in fills.cpp reads red from the low byte);
// kWhit and kBlac are the places of white and black among the nine keyword colours.
constexpr ColourValue kBlack = 0x01000000;
constexpr ColourValue kWhite = 0x01FFFFFF;
constexpr int kWhit = 0, kBlac = 8;

// In this byte order entry 1 is red and entry 4 blue; entries 0 and 8 are the white and black that
// kWhit and kBlac point to.
constexpr ColourValue kStandardColours[9] = {0x01FFFFFF, 0x010000FF, 0x0100FF00,
                                             0x0100FFFF, 0x01FF0000, 0x010080FF,
                                             0x01FFFF00, 0x01FF00FF, 0x01000000};
constexpr ColourValue kGreyColours[9] = {0x01FFFFFF, 0x01E6E6E6, 0x01B9B9B9,
                                         0x01969696, 0x015F5F5F, 0x01D7D7D7,
                                         0x01AFAFAF, 0x016E6E6E, 0x01000000};
// The SMAL table in 0xRRGGBB order: entry 0 black, entry 1 white.
constexpr int32_t kSmall[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                               0xFFFF00, 0xFF8000, 0x00FFFF, 0xFF00FF};
constexpr int32_t kVgaTable[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The device codes for which several kinds swap or darken their black and white entries.
inline bool paper(int code) { return code == 501 || code == 211 || code == 221; }

template <typename T>
inline void exchange(T& a, T& b) {
    const T t = a;
    a = b;
    b = t;
}

// SMAL, GREY and RGRE first copy white into the black entry, so both entries are white until the
// device switch changes them; reversed kinds turn both black on the paper codes, and on other
// devices with a colour depth of 8 or less they swap white and black.
void keyword_colours(LibraryState& state, int kind) {
    const int code = state.deviceCode;
    ColourValue* kc = state.keywordColours;
    const ColourValue* set = (kind == kGrey || kind == kRgre) ? kGreyColours : kStandardColours;
    for (int i = 0; i < 9; ++i) kc[i] = set[i];
    if (kind == kSmal || kind == kGrey || kind == kRgre) kc[kBlac] = kc[kWhit];
    switch (kind) {
        case kSmal:
            if (paper(code)) kc[kWhit] = kc[kBlac] = kBlack;
            break;
        case kRain:
        case kSpec:
        case kGrey:
        case kTemp:
            if (code == 211 || code == 221) kc[kWhit] = kBlack;
            break;
        case kRrai:
        case kRspe:
        case kRgre:
            if (paper(code)) kc[kWhit] = kc[kBlac] = kBlack;
            else if (state.colourDepth <= 8) exchange(kc[kWhit], kc[kBlac]);
            break;
        case kVga:
            if (paper(code)) {
                kc[kWhit] = kBlack;
                kc[kBlac] = kWhite;
            }
            break;
        default:
            break;
    }
}

// All 256 entries are cleared first, so SMAL leaves entries 9 and up at 0 (black), and VGA leaves
// entries 16 and up at 0.
void load_table(LibraryState& state, int kind) {
    int32_t* t = state.colourTable;
    for (int i = 0; i < 256; ++i) t[i] = 0;
    switch (kind) {
        case kSmal:
            for (int i = 0; i < 9; ++i) t[i] = kSmall[i];
            if (paper(state.deviceCode)) exchange(t[0], t[1]);
            break;
        case kRain:
        case kRrai:
            for (int i = 0; i < 256; ++i) t[i] = kRainbow[i];
            break;
        case kSpec:
        case kRspe:
            for (int i = 0; i < 256; ++i) t[i] = kSpectrum[i];
            break;
        case kGrey:
        case kRgre:
            // Equal channels, e.g. index 128 gives 0x808080.
            for (int i = 0; i < 256; ++i) t[i] = i * 0x010101;
            break;
        case kVga:
            for (int i = 0; i < 16; ++i) t[i] = kVgaTable[i];
            if (paper(state.deviceCode)) {
                t[0] = 0xFFFFFF;
                t[15] = 0x000000;
            }
            break;
        default:  // kTemp
            // Red rises first, green from 120 and blue from 190, each reaching 255 at the top: at
            // 255 green is 135 × 1.889 ≈ 255 and blue 65 × 3.923 ≈ 255, while index 100 is red 170
            // only.
            for (int i = 0; i < 256; ++i) {
                const int red = i < 150 ? static_cast<int>(i * 1.7 + 0.5) : 255;
                const int green =
                    i < 120 ? 0 : static_cast<int>((i - 120) * 1.888888888888889 + 0.5);
                const int blue =
                    i < 190 ? 0 : static_cast<int>((i - 190) * 3.923076923076923 + 0.5);
                t[i] = red << 16 | green << 8 | blue;
            }
            break;
    }
    // Swapping i with 255 − i over the lower half reverses the whole table, so reversed kinds
    // start white at index 0 and end black at 255.
    if (kind == kRrai || kind == kRspe || kind == kRgre)
        for (int i = 0; i < 128; ++i) exchange(t[i], t[255 - i]);
}

}  // namespace

// Pointers to the compile-time tables, 256 entries each.
const int32_t* qqrainbw() { return kRainbow.data(); }
const int32_t* qqspectr() { return kSpectrum.data(); }

void setvlt(const char* keyword) {
    LibraryState* sp = qqlevel(1, 3, "setvlt");
    if (sp == nullptr) return;
    LibraryState& state = *sp;
    // A result below 1 leaves every setting unchanged.
    int kind = qqkeyw(state, "SMAL+RAIN+SPEC+GREY+RRAI+RSPE+RGRE+VGA +TEMP", 9, keyword) - 1;
    if (kind < 0) return;
    const int code = state.deviceCode;
    // Device codes 301 to 400 always take SMAL, whatever keyword is given.
    if (code >= 301 && code <= 400) kind = kSmal;
    state.colourTableKind = kind;

    keyword_colours(state, kind);
    // A table set by myvlt at level 0 survives one setvlt: the keyword colours and indices are
    // still set, but the table is not reloaded and the flag is cleared.
    if (state.keepUserTable == 1) {
        state.keepUserTable = 0;
    } else {
        load_table(state, kind);
    }

    // Foreground and background are table indices; the defaults 255 and 0 change below for the
    // light-page codes with RAIN, SPEC, GREY or TEMP, for SMAL (1), for VGA (15) and for reversed
    // kinds on deeper colour.
    state.foregroundColour = 255;
    state.backgroundColour = 0;
    const bool reversed = kind == kRrai || kind == kRspe || kind == kRgre;
    if ((code == 501 || code == 211 || code == 221 || code == 701) &&
        (kind == kRain || kind == kSpec || kind == kGrey || kind == kTemp)) {
        state.foregroundColour = 0;
        state.backgroundColour = 255;
    } else if (kind == kSmal) {
        state.foregroundColour = 1;
    } else if (kind == kVga) {
        state.foregroundColour = 15;
    } else if (reversed && state.colourDepth > 8 && !paper(code) && code != 231) {
        state.foregroundColour = 0;
        state.backgroundColour = 255;
    }

    // With background mode 2 on these codes, entry 0 swaps with the kind's foreground index (1 for
    // SMAL, 15 for VGA, 255 otherwise), and keyword white and black swap, or both become black for
    // SMAL, GREY and RGRE.
    const bool whitePageDevice = code <= 100 || code == 231 || code == 502 || code == 503 ||
                                 code == 504 || code == 511 || code > 600;
    if (state.backgroundMode == 2 && whitePageDevice) {
        const int other = kind == kSmal ? 1 : kind == kVga ? 15 : 255;
        exchange(state.colourTable[0], state.colourTable[other]);
        ColourValue* kc = state.keywordColours;
        if (kind == kSmal || kind == kGrey || kind == kRgre) kc[kWhit] = kc[kBlac] = kBlack;
        else exchange(kc[kWhit], kc[kBlac]);
    }

    // Curve colours 1 to 30 cycle through keyword colours 0 to 7: i = 8 takes entry 7 and i = 9
    // takes entry 0 again, so entry 8 is never used here.
    for (int i = 1; i <= 30; ++i) {
        const int k = i % 8 == 0 ? 8 : i % 8;
        state.curveColours[i] = state.keywordColours[k - 1];
    }

    // The device gets the table before the foreground is selected from it.
    qqdevvlt(state);
    qqsetclr(state, state.foregroundColour);
}

void myvlt(const double* r, const double* g, const double* b, int n) {
    LibraryState* sp = qqlevel(0, 3, "myvlt");
    if (sp == nullptr) return;
    LibraryState& state = *sp;
    if (qqrange(n, 1, 256) != 0) return;
    const double lo = -state.epsilon, hi = 1.0 + state.epsilon;
    // Every component is checked before any is stored, so one value outside 0 to 1 (widened by
    // epsilon), or a NaN, gives warning 2 and leaves the table unchanged.
    for (int i = 0; i < n; ++i) {
        const double c[3] = {r[i], g[i], b[i]};
        for (double v : c) {
            if (!(v >= lo && v <= hi)) {
                qqwarn(state, 2);
                return;
            }
        }
    }
    // For example, 0.2 becomes 51; the clamp catches values up to epsilon beyond 0 or 1. Entries
    // from n upward keep their values.
    auto byte = [](double v) {
        const int x = qqnint(v * 255.0);
        return x < 0 ? 0 : x > 255 ? 255 : x;
    };
    for (int i = 0; i < n; ++i)
        state.colourTable[i] = byte(r[i]) << 16 | byte(g[i]) << 8 | byte(b[i]);
    // At level 0 the table is only marked, so the next setvlt keeps it; at other levels it goes to
    // the device at once.
    if (state.level == 0) state.keepUserTable = 1;
    else qqdevvlt(state);
}

}  // namespace plotlib
