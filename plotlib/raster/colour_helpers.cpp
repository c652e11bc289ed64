#include "plotlib/raster/colour_helpers.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "plotlib/raster/driver_state.h"

namespace plotlib {

namespace {

// Library character codes 127..190 in the Windows code page 1252.
constexpr int kTableA[64] = {
    196, 214, 220, 228, 246, 252, 223, 197, 216, 198, 229, 248, 230, 209, 241, 199,  // 127..142
    231, 203, 207, 235, 239, 193, 201, 205, 211, 218, 225, 233, 237, 243, 250, 192,  // 143..158
    200, 204, 210, 217, 224, 232, 236, 242, 249, 194, 202, 206, 212, 219, 226, 234,  // 159..174
    238, 244, 251, 195, 227, 213, 245, 221, 253, 255, 161, 191, 208, 240, 222, 254,  // 175..190
};

// Library character codes 191..264 as Unicode code points.
constexpr int kTableU[74] = {
    260, 321, 317, 346, 352, 350, 356, 377, 381, 379, 261, 322, 318, 347, 353, 351,  // 191..206
    357, 378, 382, 380, 340, 258, 313, 262, 268, 280, 282, 270, 323, 327, 336, 344,  // 207..222
    366, 368, 354, 341, 259, 314, 263, 269, 281, 283, 271, 324, 328, 337, 345, 367,  // 223..238
    369, 355, 286, 304, 287, 305, 288, 289, 292, 293, 294, 295, 308, 309, 364, 365,  // 239..254
    264, 265, 266, 267, 284, 285, 348, 349, 164, 169,                                // 255..264
};

// Last entry of the colour table in use.
int lastTableEntry(const DriverState& ds) {
    if (ds.driverTableKind == 0) return 8;
    if (ds.driverTableKind == 7) return 15;
    return 255;
}

bool entryIs(const DriverState& ds, int i, int value) {
    return ds.red[i] == value && ds.green[i] == value && ds.blue[i] == value;
}

template <typename T>
void sort3(const T v[3], int& lo, int& mid, int& hi) {
    const T a = v[0], b = v[1], c = v[2];
    if (a < b) {
        if (c <= a) {
            lo = 2; mid = 0; hi = 1;
        } else if (c >= b) {
            lo = 0; mid = 1; hi = 2;
        } else {
            lo = 0; mid = 2; hi = 1;
        }
    } else {
        if (c <= b) {
            lo = 2; mid = 1; hi = 0;
        } else if (c >= a) {
            lo = 1; mid = 0; hi = 2;
        } else {
            lo = 1; mid = 2; hi = 0;
        }
    }
}

// The nearest entry for components of whole bytes.
int nearestOfBytes(const DriverState& ds, int last, int red, int green, int blue) {
    // Every distance at once (byte differences, a loop of vector
    // instructions), then the smallest, then the entry met first with it in
    // the direction of the search. That is the entry the search one by one
    // finds: it keeps the first of equal distances and ends at a distance 0,
    // which is the smallest. Bytes keep the distances below its start of
    // 1000, so some entry is always found.
    const auto r = static_cast<uint8_t>(red), g = static_cast<uint8_t>(green), b = static_cast<uint8_t>(blue);
    const bool upwards = blue > 0;
    int16_t distance[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t dr = r > ds.red[i] ? r - ds.red[i] : ds.red[i] - r;
        const uint8_t dg = g > ds.green[i] ? g - ds.green[i] : ds.green[i] - g;
        const uint8_t db = b > ds.blue[i] ? b - ds.blue[i] : ds.blue[i] - b;
        distance[i] = static_cast<int16_t>(dr + dg + db);
    }
    int16_t best = distance[0];
    for (int i = 1; i <= last; ++i) best = distance[i] < best ? distance[i] : best;
    if (upwards) {
        int i = 0;
        while (distance[i] != best) ++i;
        return i;
    }
    int i = last;
    while (distance[i] != best) --i;
    return i;
}

}  // namespace

int qqwnear(const DriverState& ds, int red, int green, int blue) {
    const int last = lastTableEntry(ds);
    // Black and white are looked for first at both ends of the table, where
    // the predefined tables keep them.
    for (int value : {0, 255}) {
        if (red == value && green == value && blue == value) {
            if (entryIs(ds, 0, value)) return 0;
            if (entryIs(ds, last, value)) return last;
        }
    }
    const bool upwards = blue > 0;
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
        // Components beyond a byte: the search one entry after the other.
        int best = 1000;
        int found = 0;
        for (int i = upwards ? 0 : last; i >= 0 && i <= last; i += upwards ? 1 : -1) {
            const int d = std::abs(red - ds.red[i]) + std::abs(green - ds.green[i]) + std::abs(blue - ds.blue[i]);
            if (d < best) {
                best = d;
                found = i;
                if (d == 0) break;
            }
        }
        return found;
    }
    // The same colour in the same table has the same answer: asked again,
    // the answer is taken from the memo (a direct-mapped table by colour),
    // provided the table has not changed since.
    NearestColourMemo& memo = ds.nearestMemo;
    if (!memo.filled || memo.tableKind != ds.driverTableKind || std::memcmp(memo.red, ds.red, 256) != 0 ||
        std::memcmp(memo.green, ds.green, 256) != 0 || std::memcmp(memo.blue, ds.blue, 256) != 0) {
        std::memcpy(memo.red, ds.red, 256);
        std::memcpy(memo.green, ds.green, 256);
        std::memcpy(memo.blue, ds.blue, 256);
        std::memset(memo.key, 0, sizeof memo.key);
        memo.tableKind = ds.driverTableKind;
        memo.filled = true;
    }
    const uint32_t key = 1u << 24 | static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 |
                         static_cast<uint32_t>(red);
    const uint32_t slot = (key * 2654435761u) >> 24;
    if (memo.key[slot] == key) return memo.index[slot];
    const int found = nearestOfBytes(ds, last, red, green, blue);
    memo.key[slot] = key;
    memo.index[slot] = static_cast<uint8_t>(found);
    return found;
}

void qqsort3i(const int v[3], int& lo, int& mid, int& hi) { sort3(v, lo, mid, hi); }
void qqsort3d(const double v[3], int& lo, int& mid, int& hi) { sort3(v, lo, mid, hi); }

void qqalfbox(const DriverState& ds, int& x1, int& y1, int& x2, int& y2) {
    x1 = ds.pixelWidth;
    y1 = ds.pixelHeight;
    x2 = -1;
    y2 = -1;
    if (ds.alphaBuffer == nullptr) return;
    for (int y = 0; y < ds.pixelHeight; ++y) {
        const uint8_t* row = ds.alphaBuffer + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
        for (int x = 0; x < ds.pixelWidth; ++x) {
            if (row[4 * static_cast<std::ptrdiff_t>(x) + 3] == 0) continue;
            if (x < x1) x1 = x;
            if (x > x2) x2 = x;
            if (y1 == ds.pixelHeight) y1 = y;
            y2 = y;
        }
    }
}

void qqclrunp(const DriverState& ds, ColourValue colour, int& red, int& green, int& blue) {
    const uint32_t c = static_cast<uint32_t>(colour);
    if ((c >> 24) == 1u) {
        red = static_cast<int>(c & 0xFFu);
        green = static_cast<int>((c >> 8) & 0xFFu);
        blue = static_cast<int>((c >> 16) & 0xFFu);
        return;
    }
    const int index = static_cast<int>(c & 0xFFu);  // the low byte, also of a negative value
    red = ds.red[index];
    green = ds.green[index];
    blue = ds.blue[index];
}

void qqbwswap(uint8_t pixel[3]) {
    if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) {
        pixel[0] = pixel[1] = pixel[2] = 0;
    } else if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) {
        pixel[0] = pixel[1] = pixel[2] = 255;
    }
}

int qqchrmap(int code, int keep, int mode) {
    if (code < 127 || keep != 0) return code;
    if (code <= 190) return kTableA[code - 127];
    if (mode == 1) return code == 264 ? 169 : 32;
    if (code <= 264) return kTableU[code - 191];
    return 32;
}

}  // namespace plotlib
