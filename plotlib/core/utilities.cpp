/*
 * Bounded string building, integer and fixed-point formatting, field parsing, array extremes and
 * small coordinate helpers. Each formatter takes a buffer size that includes the terminator,
 * writes at most size - 1 characters and always terminates. qqsaddi and qqsaddf join qqfmti or
 * qqfmtf with qqscat to append numbers to a growing line. Conversions from double to int go
 * through saturate, which clamps instead of overflowing. qqdevu and qqyflip read unitScale,
 * pageHeightDev, yFlipOn and yFlipOff from LibraryState.
 */
#include "plotlib/core/utilities.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace plotlib {

namespace {

// Truncation toward zero with the ends of the int range as limits.
int saturate(double v) {
    // NaN fails every comparison, so it has to be caught before the range tests below.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    // The cast truncates toward zero: -7.9 gives -7, and 3e9 was already clamped to INT32_MAX
    // above.
    return static_cast<int>(v);
}

// Writes `count` copies of `c` at buf[pos] without reaching `limit`.
int put_fill(char* buf, int pos, int limit, char c, long long count) {
    while (count-- > 0 && pos < limit) buf[pos++] = c;
    // A count of zero or less writes nothing, so callers may pass a negative fill when the text is
    // wider than the requested width.
    return pos;
}

// No terminator is written here; every caller terminates after its last put.
int put_text(char* buf, int pos, int limit, const char* text) {
    while (*text != '\0' && pos < limit) buf[pos++] = *text++;
    return pos;
}

}  // namespace

int qqscpy(char* dst, const char* src, int n) {
    int i = 0;
    if (src != nullptr)
        for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    // With a null src, or with n <= 0, only the terminator is written, so dst becomes empty.
    dst[i] = '\0';
    return i;
}

int qqscat(char* dst, const char* src, int n) {
    // dst must already be terminated; when its length already reaches n, nothing is appended.
    int len = static_cast<int>(std::strlen(dst));
    if (src != nullptr)
        while (len < n && *src != '\0') dst[len++] = *src++;
    dst[len] = '\0';
    return len;
}

int qqfmti(int value, char* buf, int size, int width, int zeroFill) {
    if (size <= 0) return 0;
    // The last byte of buf is kept for the terminator.
    const int limit = size - 1;
    // In 64 bits so that the most negative int has a magnitude too.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    char digits[12];
    int ndigits = 0;
    do {
        digits[ndigits++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && ndigits < 12);
    const int sign = value < 0 ? 1 : 0;
    int pos = 0;
    if (width > 0) {
        // The width is capped at limit. For example, -42 with width 6 has 2 digits and a sign, so
        // 3 fill characters give "   -42", or "000-42" when zeroFill is 1.
        const long long fill = static_cast<long long>(width < limit ? width : limit) - ndigits - sign;
        pos = put_fill(buf, pos, limit, zeroFill == 1 ? '0' : ' ', fill);
    }
    if (sign != 0 && pos < limit) buf[pos++] = '-';
    while (ndigits > 0 && pos < limit) buf[pos++] = digits[--ndigits];
    buf[pos] = '\0';
    return pos;
}

int qqfmtf(double value, int decimals, char* buf, int size, int width) {
    if (size <= 0) return 0;
    const int limit = size - 1;
    int pos = 0;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
        if (width > 0) pos = put_fill(buf, pos, limit, ' ', static_cast<long long>(width) - static_cast<long long>(std::strlen(text)));
        pos = put_text(buf, pos, limit, text);
        buf[pos] = '\0';
        return pos;
    }
    const bool negative = value < 0;
    double v = negative ? -value : value;
    // Scaling puts every wanted digit before the point: 3.14159 with 2 decimals becomes 314.159,
    // which rounds half up to 314.
    if (decimals > 0) v *= std::pow(10.0, decimals);
    v = std::floor(v + 0.5);
    // Beyond 1e18 the digits would not fit the integer that carries them.
    if (!(v <= 1e18)) v = 1e18;
    unsigned long long n = static_cast<unsigned long long>(v);
    char digits[20];
    int ndigits = 0;
    do {
        digits[ndigits++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    const int sign = negative ? 1 : 0;
    long long natural;
    // This is the text's length before any fill is added. For 314 with 2 decimals it is 4
    // ("3.14"). For 0.05 with 2 decimals, v is 5, so it is 0 + 2 + 2 = 4 ("0.05"). With negative
    // decimals no point is counted or written.
    if (decimals < ndigits)
        natural = ndigits + sign + (decimals >= 0 ? 1 : 0);
    else
        natural = static_cast<long long>(sign) + decimals + 2;
    if (width > 0) pos = put_fill(buf, pos, limit, ' ', width - natural);
    if (negative && pos < limit) buf[pos++] = '-';
    if (decimals >= ndigits) {
        // For 0.05 with 2 decimals, this writes "0.", then one zero, and the loop adds "5".
        pos = put_text(buf, pos, limit, "0.");
        pos = put_fill(buf, pos, limit, '0', static_cast<long long>(decimals) - ndigits);
    }
    for (int i = ndigits; i > 0 && pos < limit; --i) {
        buf[pos++] = digits[i - 1];
        // The point follows the digit that leaves exactly `decimals` digits to go: for 314 this
        // writes 3, then ".", then 1 and 4.
        if (decimals > 0 && decimals < ndigits && i - 1 == decimals && pos < limit) buf[pos++] = '.';
    }
    // With 0 decimals the point still ends the number: 3.7 becomes "4.".
    if (decimals == 0 && pos < limit) buf[pos++] = '.';
    buf[pos] = '\0';
    // A negative number that shows as zero loses its sign.
    if (width == 0 && pos > 0 && buf[0] == '-' && std::strspn(buf + 1, "0.") == static_cast<size_t>(pos - 1)) {
        std::memmove(buf, buf + 1, static_cast<size_t>(pos));
        --pos;
    }
    return pos;
}

int qqsaddi(char* text, int value, int n) {
    // 16 bytes hold any int and its sign.
    char number[16];
    qqfmti(value, number, sizeof number, 0, 0);
    if (text[0] != '\0') qqscat(text, " ", n);
    return qqscat(text, number, n);
}

int qqsaddf(char* text, double value, int decimals, int n) {
    char number[64];
    qqfmtf(value, decimals, number, sizeof number, 0);
    if (text[0] != '\0') qqscat(text, " ", n);
    return qqscat(text, number, n);
}

// Example: for "12  -3x4 7" and k = 2, the field "-3x4" gives -34 because the x is skipped. A
// field past the end gives 0.
int qqnthint(const char* text, int k) {
    if (text == nullptr || k < 1) return 0;
    const auto ends_field = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\0'; };
    const char* p = text;
    for (int field = 1;; ++field) {
        while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
        if (*p == '\0') return 0;
        if (field == k) break;
        while (!ends_field(*p)) ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; !ends_field(*p); ++p) {
        if (*p < '0' || *p > '9') continue;
        // Digits beyond the int range change nothing any more.
        if (value <= 2147483648LL) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

int qqspos(const char* text, const char* part) {
    const char* found = std::strstr(text, part);
    return found == nullptr ? 0 : static_cast<int>(found - text) + 1;
}

double qqmin2(double a, double b) { return a < b ? a : b; }

// Ties keep the earliest element, and n < 1 returns 0 without reading values.
int qqimax(const int* values, int n) {
    if (n < 1) return 0;
    int best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] > best) best = values[i];
    return best;
}

int qqimin(const int* values, int n) {
    if (n < 1) return 0;
    int best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] < best) best = values[i];
    return best;
}

double qqdmax(const double* values, int n) {
    if (n < 1) return 0.0;
    double best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] > best) best = values[i];
    return best;
}

double qqdmin(const double* values, int n) {
    if (n < 1) return 0.0;
    double best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] < best) best = values[i];
    return best;
}

// 2.5 becomes 3.0 and gives 3; -2.5 becomes -3.0 and gives -3.
int qqnint(double x) { return saturate(x < 0 ? x - 0.5 : x + 0.5); }

int qqdevu(LibraryState& state, int n) { return saturate(n / state.unitScale + 0.5); }

int qqyflip(LibraryState& state, int y) {
    if (state.yFlipOn == 0 || state.yFlipOff == 1) return y;
    // The subtraction is done in 64 bits, so pageHeightDev - y cannot overflow before it is
    // clamped.
    const long long flipped = static_cast<long long>(state.pageHeightDev) - y;
    if (flipped > INT32_MAX) return INT32_MAX;
    if (flipped < INT32_MIN) return INT32_MIN;
    return static_cast<int>(flipped);
}

void qqrotpts(double* xs, double* ys, int n, double s, double c) {
    for (int i = 0; i < n; ++i) {
        // The old x and y are copied first, so ys[i] uses the x from before the rotation.
        const double x = xs[i];
        const double y = ys[i];
        xs[i] = c * x - s * y;
        ys[i] = s * x + c * y;
    }
}

void qqbytes(int word, short& low, short& high) {
    // Each byte passes through int8_t, so 0x80..0xFF become -128..-1. For example, 0x12F0 gives
    // low -16 and high 18. Bits above the low 16 are ignored.
    low = static_cast<short>(static_cast<int8_t>(word & 0xff));
    high = static_cast<short>(static_cast<int8_t>((word >> 8) & 0xff));
}

}  // namespace plotlib
