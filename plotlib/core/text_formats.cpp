#include "plotlib/core/text_formats.h"

#include <cstdio>
#include <cstring>

#include "plotlib/core/library_version.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

constexpr int kCgmDevice = 211;

// Writes the waiting record as one text line and empties the buffer.
void writeRecord(LibraryState& state) {
    if (state.plotFile != nullptr) {
        std::fwrite(state.recordBuffer, 1, static_cast<size_t>(state.recordFill), state.plotFile);
        std::fputc('\n', state.plotFile);
    }
    state.recordFill = 0;
}

// Writes a full CGM block of recordLength bytes and empties the buffer.
void writeBlock(LibraryState& state) {
    if (state.plotFile != nullptr) {
        std::fwrite(state.recordBuffer, 1, static_cast<size_t>(state.recordLength), state.plotFile);
    }
    state.recordFill = 0;
}

// The record buffer holds 80 characters, a newline and a terminator: a
// record length beyond that (or none) would make every append unsafe.
bool bufferUsable(const LibraryState& state) {
    return state.recordBuffer != nullptr && state.recordLength > 0 && state.recordLength <= 80 &&
           state.recordFill >= 0 && state.recordFill <= state.recordLength;
}

// Decimal digits of v into `out` (no terminator); returns the count.
int putInt(char* out, int v) {
    char digits[12];
    int n = 0;
    unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10u);
        u /= 10u;
    } while (u != 0u);
    int len = 0;
    if (v < 0) out[len++] = '-';
    while (n > 0) out[len++] = digits[--n];
    return len;
}

// One GRAMET field: the value with 7 decimals right-aligned in 10 characters.
void metField(LibraryState& state, double value) {
    char field[48];
    int len = qqfmtf(value, 7, field, static_cast<int>(sizeof field), 10);
    qqsbuf(state, field, len);
}

}  // namespace

// ---- record buffer ----

void qqsbuf(LibraryState& state, const char* bytes, int length) {
    if (!bufferUsable(state) || length < 0) return;
    if (state.deviceCode == kCgmDevice) {
        // Binary blocks of exactly recordLength bytes, filled as they come.
        while (state.recordFill + length > state.recordLength) {
            int room = state.recordLength - state.recordFill;
            std::memcpy(state.recordBuffer + state.recordFill, bytes, static_cast<size_t>(room));
            state.recordFill = state.recordLength;
            writeBlock(state);
            bytes += room;
            length -= room;
        }
        std::memcpy(state.recordBuffer + state.recordFill, bytes, static_cast<size_t>(length));
        state.recordFill += length;
        return;
    }
    // Text formats: a record never splits an item. An item longer than a
    // record cannot be written at all; what waits stays waiting.
    if (length > state.recordLength) {
        qqwarnt(state, 176, "Internal overflow in qqsbuf");
        return;
    }
    if (state.recordFill + length > state.recordLength) writeRecord(state);
    std::memcpy(state.recordBuffer + state.recordFill, bytes, static_cast<size_t>(length));
    state.recordFill += length;
}

void qqtxtbuf(LibraryState& state, const char* text, int length) {
    if (!bufferUsable(state)) return;
    if (length == -1) {
        writeRecord(state);
        return;
    }
    int start = 0;
    while (start < length) {
        // A word runs up to and including a blank, or to the end of the text.
        int end = start;
        while (end < length - 1 && text[end] != ' ') ++end;
        int wordLength = end - start + 1;
        bool lone = wordLength == 1 && text[start] == ' ';
        if (lone && end != length - 1) {
            start = end + 1;  // a second blank in a row, or a leading blank
            continue;
        }
        if (state.recordFill + wordLength > state.recordLength && state.recordFill > 0) writeRecord(state);
        if (wordLength > state.recordLength) {
            // Longer than a record: out on a line of its own, unbroken.
            if (state.plotFile != nullptr) {
                std::fwrite(text + start, 1, static_cast<size_t>(wordLength), state.plotFile);
                std::fputc('\n', state.plotFile);
            }
        } else {
            std::memcpy(state.recordBuffer + state.recordFill, text + start, static_cast<size_t>(wordLength));
            state.recordFill += wordLength;
        }
        start = end + 1;
    }
}

void qqbufend(LibraryState& state) {
    if (!bufferUsable(state) || state.recordFill <= 0) return;
    if (state.deviceCode == kCgmDevice) {
        std::memset(state.recordBuffer + state.recordFill, ' ',
                    static_cast<size_t>(state.recordLength - state.recordFill));
        writeBlock(state);
    } else {
        writeRecord(state);
    }
}

// ---- GRAMET metafile ----

void qqmethdr(LibraryState& state, double widthCm, double heightCm) {
    if (state.plotFile != nullptr) std::fprintf(state.plotFile, "%10.1f%10.1f\n", widthCm, heightCm);
}

void qqmetclr(LibraryState& state, int index) {
    // The reader adds 89 per field 99 to the colour of the field that
    // follows, so every index 1..256 fits fields 10..98.
    int c = index & 0xFF;
    if (c == 0) c = 256;
    for (int k = (c - 1) / 89; k > 0; --k) qqsbuf(state, "99.0000000", 10);
    int r = c % 89;
    if (r == 0) r = 89;
    metField(state, 9.0 + r);
}

void qqmetpnt(LibraryState& state, double x, double y, int op) {
    metField(state, x);
    metField(state, y);
    int kind = op == 2 ? 2 : 3;
    if (kind != state.grametLastOp) {
        qqsbuf(state, kind == 2 ? " 2.0000000" : " 3.0000000", 10);
        state.grametLastOp = kind;
    }
}

void qqmetend(LibraryState& state) {
    qqsbuf(state, " 9.0000000", 10);
    state.grametLastOp = 0;
}

// ---- HPGL ----

void qqhpghdr(LibraryState& state) {
    if (state.plotFile != nullptr) std::fputs(" SP1;\n", state.plotFile);
}

void qqhpgpen(LibraryState& state, int index) {
    char item[24] = {'S', 'P'};
    int len = 2 + putInt(item + 2, index);
    item[len++] = ';';
    qqsbuf(state, item, len);
}

void qqhpgpnt(LibraryState& state, int x, int y, int op) {
    char item[32] = {'P', op == 2 ? 'D' : 'U'};
    int len = 2 + putInt(item + 2, x);
    item[len++] = ',';
    len += putInt(item + len, y);
    item[len++] = ';';
    qqsbuf(state, item, len);
}

void qqhpgend(LibraryState& state) { qqsbuf(state, "PU0,0;", 6); }

// ---- Java applet source ----

void qqjavcls(const char* fileName, char* out) {
    const char* base = fileName;
    for (const char* p = fileName; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    }
    int n = 0;
    while (n < 60 && base[n] != '\0' && base[n] != '.') {
        out[n] = base[n];
        ++n;
    }
    out[n] = '\0';
}

void qqjavhdr(LibraryState& state) {
    std::FILE* f = state.plotFile;
    if (f == nullptr) return;
    char className[61];
    qqjavcls(state.plotFileName, className);
    std::fputs("// GRAVEX Java Metafile\n", f);
    std::fprintf(f, "// Creator: GRAVEX %4.1f\n", qqvers());
    const char* date = qqdate();
    std::fprintf(f, "// Date   : %s, ", date);
    std::fprintf(f, "%s\n", qqtime());
    std::fprintf(f, "// Size   : %d %d\n", state.windowWidth, state.windowHeight);
    std::fputs("\n", f);
    std::fputs("import java.applet.*;\n", f);
    std::fputs("import java.awt.*;\n\n", f);
    std::fprintf(f, "public class %s extends Applet {\n", className);
    std::fputs("public void paint(Graphics g) {\n", f);
}

void qqjavclr(LibraryState& state, int red, int green, int blue) {
    if (state.plotFile != nullptr) {
        std::fprintf(state.plotFile, "  g.setColor (new Color (%d,%d,%d));\n", red, green, blue);
    }
}

void qqjavlin(LibraryState& state, int x, int y, int op) {
    if (op == 2 && state.plotFile != nullptr) {
        std::fprintf(state.plotFile, "  g.drawLine (%d,%d,%d,%d);\n", state.javaLastX, state.javaLastY, x, y);
    }
    state.javaLastX = x;
    state.javaLastY = y;
}

void qqjavers(LibraryState& state) {
    if (state.plotFile != nullptr) {
        std::fprintf(state.plotFile, "  g.clearRect (0,0,%d,%d);\n", state.windowWidth, state.windowHeight);
    }
}

void qqjavend(LibraryState& state) {
    if (state.plotFile != nullptr) std::fputs("  }\n}\n", state.plotFile);
}

}  // namespace plotlib
