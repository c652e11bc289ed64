/*
 * Builds a binary CGM metafile through qqsbuf. qqcgmhdr writes the metafile header or closes the
 * current picture, then opens a picture with its name, scaling, colour mode, VDC extent and
 * background, and resets the path buffer. Drawing then goes through qqcgmop, which gathers points
 * in the shared state.cgmPath buffer and writes each finished run as one POLYLINE element of
 * 16-bit coordinates. qqcgmhdr must be called before any qqcgmop point is kept, since the path
 * buffer exists only after it; op 999 writes what is held and frees the buffer.
 */
#include "plotlib/files/cgm_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "plotlib/core/library_version.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/files/byte_order.h"
#include "plotlib/files/vector_writer.h"

namespace plotlib {

namespace {

// Element header words.
constexpr uint16_t kBeginMetafile = 0x003F;
constexpr uint16_t kMetafileVersion = 0x1022;
constexpr uint16_t kMetafileDescription = 0x105F;
constexpr uint16_t kElementList = 0x1166;
constexpr uint16_t kBeginPicture = 0x007F;
constexpr uint16_t kScalingMode = 0x2026;
constexpr uint16_t kColourSelectionMode = 0x2042;
constexpr uint16_t kVdcExtent = 0x20C8;
constexpr uint16_t kBackgroundColour = 0x20E4;
constexpr uint16_t kBeginPictureBody = 0x0080;
constexpr uint16_t kEndPicture = 0x00A0;
constexpr uint16_t kPolyline = 0x403F;

// 16-bit words in the file's order: swapped when swapBytes asks for it.
void put_words(LibraryState& state, uint16_t* words, int n) {
    // The array is swapped in place, so callers pass words they no longer need; with swapBytes 1
    // the machine words are reordered into the file's big-endian order.
    if (state.swapBytes == 1) qqswap2(words, n);
    qqsbuf(state, reinterpret_cast<const char*>(words), 2 * n);
}

void put_word(LibraryState& state, uint16_t word) { put_words(state, &word, 1); }

void put_bytes(LibraryState& state, const uint8_t* bytes, int n) {
    qqsbuf(state, reinterpret_cast<const char*>(bytes), n);
}

// A CGM unit: v + 0.5 truncated toward zero, held to the 16-bit range.
int16_t cgm_unit(double v) {
    // Example: 2.5 gives 3, -2.5 gives -2 and 40000 gives 32767; NaN fails the first test and
    // gives -32768.
    const double t = std::trunc(v + 0.5);
    if (!(t >= -32768.0)) return -32768;
    if (t > 32767.0) return 32767;
    return static_cast<int16_t>(t);
}

// Writes the held points as one POLYLINE; a single point is no line and
// writes nothing.
void flush_path(LibraryState& state) {
    CgmPathBuffer* path = state.cgmPath;
    if (path == nullptr || path->count < 2) return;
    uint16_t words[2 + 2 * CgmPathBuffer::kCapacity];
    words[0] = kPolyline;
    // The parameter length in bytes, two 16-bit coordinates per point.
    words[1] = static_cast<uint16_t>(4 * path->count);
    for (int i = 0; i < path->count; ++i) {
        words[2 + 2 * i] = static_cast<uint16_t>(path->x[i]);
        words[3 + 2 * i] = static_cast<uint16_t>(path->y[i]);
    }
    put_words(state, words, 2 + 2 * path->count);
}

void flush_keep_last(LibraryState& state) {
    CgmPathBuffer* path = state.cgmPath;
    if (path == nullptr) return;
    flush_path(state);
    // The last point is kept so that a following draw-to (op 2) starts its polyline there.
    if (path->count > 0) {
        path->lastX = path->x[path->count - 1];
        path->lastY = path->y[path->count - 1];
    }
    path->count = 0;
}

// The metafile description: profile, edition, source, date, colour class,
// each in double quotes and separated by commas.
void description(char* out, std::size_t size, int profile) {
    const char* d = qqdate();  // dd.mm.yyyy
    char date[9] = "00000000";
    // Reorders a date given as dd.mm.yyyy into yyyymmdd; a shorter string leaves the eight zeros.
    if (std::strlen(d) >= 10) {
        std::memcpy(date, d + 6, 4);
        std::memcpy(date + 4, d + 3, 2);
        std::memcpy(date + 6, d, 2);
    }
    char version[16];
    std::snprintf(version, sizeof version, "%.1f", qqvers());
    std::snprintf(out, size, "\"ProfileId:%s\",\"ProfileEd:1.0\",\"Source:GRAVEX %s\",\"Date:%s\",\"ColourClass:colour\"",
                  profile == 1 ? "CALS" : "WebCGM", version, date);
}

void picture_header(LibraryState& state) {
    put_word(state, kBeginPicture);
    // A nonzero cgmFlagB selects the stored picture name; otherwise the name is Picture followed
    // by the running picture count.
    if (state.cgmFlagB != 0) {
        qqcgmstr(state, state.cgmPictureName);
    } else {
        char name[24];
        std::snprintf(name, sizeof name, "Picture %d", state.cgmPictureCount);
        qqcgmstr(state, name);
    }
    if (state.cgmVersion != 1) {
        // Metric scaling, 1 unit = 0.05 mm (a 32-bit real).
        uint16_t words[2] = {kScalingMode, 1};
        put_words(state, words, 2);
        static const uint8_t factor[4] = {0x3D, 0x4C, 0xCC, 0xC8};
        put_bytes(state, factor, 4);
    }
    uint16_t selection[2] = {kColourSelectionMode, 1};
    put_words(state, selection, 2);
    const double s = state.deviceScale;
    // The extent runs from the origin to the page size in device units times deviceScale, each
    // through cgm_unit, so a page too large is held at 32767.
    uint16_t extent[5] = {kVdcExtent, 0, 0, static_cast<uint16_t>(cgm_unit(state.pageWidthDev * s)),
                          static_cast<uint16_t>(cgm_unit(state.pageHeightDev * s))};
    put_words(state, extent, 5);
    // With cgmFlagA 0, the stored background is overwritten with white before it is written.
    if (state.cgmFlagA == 0) {
        state.cgmBackground[0] = 255;
        state.cgmBackground[1] = 255;
        state.cgmBackground[2] = 255;
    }
    put_word(state, kBackgroundColour);
    // Three colour bytes and a zero pad byte keep the element on a word boundary.
    const uint8_t background[4] = {static_cast<uint8_t>(state.cgmBackground[0]),
                                   static_cast<uint8_t>(state.cgmBackground[1]),
                                   static_cast<uint8_t>(state.cgmBackground[2]), 0};
    put_bytes(state, background, 4);
    put_word(state, kBeginPictureBody);
}

}  // namespace

void qqcgmstr(LibraryState& state, const char* text) {
    const std::size_t length = std::strlen(text);
    // A plot file name or picture name has at most 256 characters; the
    // element stays far below the 32767 bytes of one partition.
    const int n = length < 4096 ? static_cast<int>(length) : 4096;
    if (n <= 254) {
        // Short form: the length word counts the count byte and the characters. For "ab" it is 3,
        // and the pad byte below makes 4 bytes.
        put_word(state, static_cast<uint16_t>(n + 1));
        const uint8_t count = static_cast<uint8_t>(n);
        put_bytes(state, &count, 1);
    } else {
        // Long string form: 255, then the length in a 16-bit word.
        put_word(state, static_cast<uint16_t>(n + 3));
        const uint8_t mark = 255;
        put_bytes(state, &mark, 1);
        put_word(state, static_cast<uint16_t>(n));
    }
    qqsbuf(state, text, n);
    // Odd parameter length: a pad byte ends the element on a word boundary.
    if (n % 2 == 0) {
        const uint8_t pad = 0;
        put_bytes(state, &pad, 1);
    }
}

void qqcgmhdr(LibraryState& state, int kind) {
    if (kind == 1) {
        put_word(state, kBeginMetafile);
        qqcgmstr(state, state.plotFileName);
        uint16_t version[2] = {kMetafileVersion, static_cast<uint16_t>(state.cgmVersion)};
        put_words(state, version, 2);
        char text[160];
        description(text, sizeof text, state.cgmVersion);
        put_word(state, kMetafileDescription);
        qqcgmstr(state, text);
        uint16_t list[4] = {kElementList, 1, 0xFFFF, 1};
        put_words(state, list, 4);
        state.cgmPictureCount = 1;
    } else if (kind == 2) {
        // Points still held go into the picture being closed, before END PICTURE.
        qqcgmop(state, 0.0, 0.0, 9);
        put_word(state, kEndPicture);
        ++state.cgmPictureCount;
    }
    // Every kind, including any other than 1 or 2, writes a picture header and replaces the path
    // buffer. As a result, the remembered last point of the previous picture is dropped.
    picture_header(state);
    qqcgmop(state, 0.0, 0.0, 0);
}

void qqcgmop(LibraryState& state, double x, double y, int op) {
    CgmPathBuffer* path = state.cgmPath;
    switch (op) {
        case 0:
            delete state.cgmPath;
            // Without memory the buffer stays null, and ops 2 and 3 then do nothing.
            state.cgmPath = new (std::nothrow) CgmPathBuffer{};
            return;
        case 2:
            if (path == nullptr || std::isnan(x) || std::isnan(y)) return;
            // An empty buffer continues from the remembered last point, so a draw-to right after
            // op 9 joins the end of the previous line.
            if (path->count == 0) {
                path->x[0] = path->lastX;
                path->y[0] = path->lastY;
                path->count = 1;
            }
            path->x[path->count] = cgm_unit(x);
            path->y[path->count] = cgm_unit(y);
            ++path->count;
            // A full buffer is written and its last point starts the next polyline, so a long line
            // stays joined.
            if (path->count == CgmPathBuffer::kCapacity) {
                flush_path(state);
                path->x[0] = path->x[CgmPathBuffer::kCapacity - 1];
                path->y[0] = path->y[CgmPathBuffer::kCapacity - 1];
                path->count = 1;
            }
            return;
        case 3:
            if (path == nullptr || std::isnan(x) || std::isnan(y)) return;
            flush_path(state);
            path->x[0] = cgm_unit(x);
            path->y[0] = cgm_unit(y);
            path->count = 1;
            return;
        case 9:
            flush_keep_last(state);
            return;
        case 999:
            flush_keep_last(state);
            delete state.cgmPath;
            state.cgmPath = nullptr;
            return;
        default:
            return;
    }
}

}  // namespace plotlib
