/*
 * Writes and reads the 80-byte text header of the library's raster file and reorders the bytes of
 * 4-byte pixels. qqbmphdw writes a 20-byte lead (the name text and a five-character kind name),
 * the nine values and seven trailing blanks. qqbmphdr reads exactly 80 bytes back, compares the
 * first 14 characters and parses the values from byte 20 on. checkBitmapHeader then vets those
 * values before rows are loaded. qqpxswap and qqpx4to3 act by layout code on pixel bytes already
 * in memory.
 */
#include "plotlib/raster/bitmap_file.h"

#include <cstring>

#include "plotlib/core/utilities.h"

namespace plotlib {

namespace {

constexpr char kBitmapText[] = "!Bitmap GRAVEX ";
constexpr int kCheckedChars = 14;  // the blank after the name is not checked

const char* kindName(int kind) {
    static const char* const names[] = {"GL   ", "WIN  ", "VIRT ", "X11  ", "OSX  "};
    // An unknown kind still gives five characters, so the lead keeps its 20 bytes.
    return kind >= 0 && kind <= 4 ? names[kind] : "     ";
}

}  // namespace

void qqbmphdw(std::FILE* file, const int values[kBitmapValues], int kind) {
    char lead[21];
    // The 15 characters of the name text and the 5 of the kind name fill exactly the 20 bytes
    // written; the 21st byte of lead holds the terminator.
    qqscpy(lead, kBitmapText, 20);
    qqscat(lead, kindName(kind), 20);
    std::fwrite(lead, 1, 20, file);
    // Nine values of at least five characters, blank-separated; a wider
    // value is written in full and makes the line longer.
    char line[kBitmapValues * 13 + 1];
    int length = 0;
    for (int i = 0; i < kBitmapValues; ++i) {
        char field[16];
        const int n = qqfmti(values[i], field, sizeof field, 5, 0);
        std::memcpy(line + length, field, static_cast<size_t>(n));
        length += n;
        if (i < kBitmapValues - 1) line[length++] = ' ';
    }
    std::fwrite(line, 1, static_cast<size_t>(length), file);
    // Nine five-character values and eight blanks make 53 characters; these seven blanks bring the
    // line to 60, and with the lead the header is 80.
    std::fwrite("       ", 1, 7, file);
}

int qqbmphdr(std::FILE* file, int values[kBitmapValues]) {
    char header[kBitmapHeaderBytes + 1];
    // A short read, such as an empty or truncated file, counts as no header.
    if (std::fread(header, 1, kBitmapHeaderBytes, file) != static_cast<size_t>(kBitmapHeaderBytes)) return 1;
    if (std::memcmp(header, kBitmapText, kCheckedChars) != 0) return 1;
    // Terminated so the fields after the 20-byte lead can be parsed as one string; field numbers
    // passed to qqnthint start at 1.
    header[kBitmapHeaderBytes] = '\0';
    const char* fields = header + 20;
    for (int i = 0; i < kBitmapValues; ++i) values[i] = qqnthint(fields, i + 1);
    return 0;
}

int checkBitmapHeader(int values[kBitmapValues]) {
    // 64-bit so that width x bytes per pixel cannot overflow; for example, width 100 at 24 bits
    // needs at least 300 row bytes.
    const int64_t width = values[kBmpWidth];
    const int64_t height = values[kBmpHeight];
    const int bits = values[kBmpBitsPerPixel];
    if (width <= 0 || height <= 0) return 3;
    if (bits != 8 && bits != 24 && bits != 32) return 3;
    if (static_cast<int64_t>(values[kBmpRowBytes]) < width * (bits / 8)) return 3;
    if (bits == 32 && (values[kBmpLayout] < 4 || values[kBmpLayout] > 7)) values[kBmpLayout] = 4;
    return 0;
}

void qqpxswap(uint8_t* pixels, int count, int layout) {
    // Swapping bytes 0 and 2 turns blue, green, red, unused into red, green, blue, unused; other
    // layouts are left as they are.
    if (layout != 4 && layout != 7) return;
    for (int i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * static_cast<std::ptrdiff_t>(i);
        const uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

int qqpx4to3(const uint8_t* source, uint8_t* destination, int count, int layout) {
    int r, g, b;
    if (layout == 4 || layout == 7) {
        r = 2; g = 1; b = 0;
    } else if (layout == 5 || layout == 6) {
        r = 0; g = 1; b = 2;
    } else {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* s = source + 4 * static_cast<std::ptrdiff_t>(i);
        uint8_t* d = destination + 3 * static_cast<std::ptrdiff_t>(i);
        d[0] = s[r];
        d[1] = s[g];
        d[2] = s[b];
    }
    // A count of zero or less writes nothing and returns 0.
    return count > 0 ? 3 * count : 0;
}

}  // namespace plotlib
