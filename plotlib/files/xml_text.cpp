/*
 * Builds SVG and IPE text in XmlOut's 4096-byte buffer, which is written to the file when the next
 * piece would not fit, on flush, and on destruction. Numbers are formatted with std::to_chars,
 * which ignores the locale. The path helpers work on state.svgPath: qqxmldrw appends points, while
 * qqxmlmov and qqxmlend hand the held points to the writer's flush callback before restarting.
 * qqxmlend also keeps the last point for the next draw.
 */
#include "plotlib/files/xml_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "plotlib/files/vector_writer.h"
#include "plotlib/raster/colour_helpers.h"

namespace plotlib {

// Writes out the whole buffer when n more bytes would not fit. It does not make room for n above
// 4096, which is why text() copies in parts.
void XmlOut::room(std::size_t n) {
    if (fill_ + n > sizeof buf_) flush();
}

void XmlOut::flush() {
    if (fill_ > 0 && file_ != nullptr) std::fwrite(buf_, 1, fill_, file_);
    fill_ = 0;
}

// For example, 5000 bytes into an empty buffer are written as 4096 bytes, then a flush, then 904
// bytes.
XmlOut& XmlOut::text(const char* s, std::size_t n) {
    while (n > 0) {
        room(n);
        const std::size_t part = n < sizeof buf_ - fill_ ? n : sizeof buf_ - fill_;
        std::memcpy(buf_ + fill_, s, part);
        fill_ += part;
        s += part;
        n -= part;
    }
    return *this;
}

XmlOut& XmlOut::text(const char* s) { return text(s, std::strlen(s)); }

XmlOut& XmlOut::byte(char c) {
    room(1);
    buf_[fill_++] = c;
    return *this;
}

// NaN is written as 0, and 3e20 as 1000000000000000 with the decimals. The 40 bytes hold the sign,
// 16 digits and the point, with up to 21 decimals.
XmlOut& XmlOut::fixed(double value, int decimals) {
    constexpr double kLimit = 1e15;
    if (std::isnan(value)) value = 0.0;
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
    room(40);
    const auto result = std::to_chars(buf_ + fill_, buf_ + sizeof buf_, value, std::chars_format::fixed, decimals);
    fill_ = static_cast<std::size_t>(result.ptr - buf_);
    return *this;
}

// 24 bytes hold the 20 characters of any 64-bit long.
XmlOut& XmlOut::integer(long value) {
    room(24);
    const auto result = std::to_chars(buf_ + fill_, buf_ + sizeof buf_, value);
    fill_ = static_cast<std::size_t>(result.ptr - buf_);
    return *this;
}

// For example, {255, 128, 0} is written as #ff8000.
XmlOut& XmlOut::hexColour(const unsigned char rgb[3]) {
    static const char digits[] = "0123456789abcdef";
    room(7);
    buf_[fill_++] = '#';
    for (int i = 0; i < 3; ++i) {
        buf_[fill_++] = digits[rgb[i] >> 4];
        buf_[fill_++] = digits[rgb[i] & 15];
    }
    return *this;
}

int qqlatin1(int code) {
    if (code >= 32 && code <= 126) return code;
    if (code >= 127 && code <= 186) return qqchrmap(code, 0, 1);
    return ' ';
}

void qqxmldrw(LibraryState& state, double x, double y, XmlPathFlush flush) {
    SvgPathBuffer* path = state.svgPath;
    if (path == nullptr || !std::isfinite(x) || !std::isfinite(y)) return;
    // The first draw after a move or an end starts from the kept last point, so the line continues
    // from there.
    if (path->count == 0) {
        path->x[0] = path->lastX;
        path->y[0] = path->lastY;
        path->count = 1;
    }
    path->x[path->count] = x;
    path->y[path->count] = y;
    ++path->count;
    // The 100th point is flushed and also becomes point 0 of the next batch, so the written pieces
    // join.
    if (path->count == SvgPathBuffer::kCapacity) {
        flush(state);
        path->x[0] = x;
        path->y[0] = y;
        path->count = 1;
    }
}

void qqxmlmov(LibraryState& state, double x, double y, XmlPathFlush flush) {
    SvgPathBuffer* path = state.svgPath;
    if (path == nullptr || !std::isfinite(x) || !std::isfinite(y)) return;
    // The held points are written before the new point replaces them.
    flush(state);
    path->x[0] = x;
    path->y[0] = y;
    path->count = 1;
}

void qqxmlend(LibraryState& state, XmlPathFlush flush) {
    SvgPathBuffer* path = state.svgPath;
    if (path == nullptr) return;
    flush(state);
    // An empty buffer keeps the previous last point unchanged.
    if (path->count > 0) {
        path->lastX = path->x[path->count - 1];
        path->lastY = path->y[path->count - 1];
    }
    path->count = 0;
}

}  // namespace plotlib
