// PNG files built byte by byte: chunks with their CRC, and a whole file of a
// given header and raw (filtered) rows.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace filestest {

inline std::string chunk(const std::string& type, const std::string& data) {
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be(static_cast<uint32_t>(data.size())) + body + be(static_cast<uint32_t>(crc));
}

// A PNG of the given header and raw (filtered) rows, with extra chunks
// before the data.
inline std::string makePng(uint32_t w, uint32_t h, int depth, int type, const std::string& raw,
                           const std::string& extra = "", int interlace = 0) {
    std::string ihdr = {static_cast<char>(w >> 24), static_cast<char>(w >> 16), static_cast<char>(w >> 8),
                        static_cast<char>(w),       static_cast<char>(h >> 24), static_cast<char>(h >> 16),
                        static_cast<char>(h >> 8),  static_cast<char>(h),       static_cast<char>(depth),
                        static_cast<char>(type),    0,                          0,
                        static_cast<char>(interlace)};
    std::vector<Bytef> z(compressBound(static_cast<uLong>(raw.size())));
    uLongf n = static_cast<uLongf>(z.size());
    compress(z.data(), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extra +
           chunk("IDAT", std::string(reinterpret_cast<char*>(z.data()), n)) + chunk("IEND", "");
}

}  // namespace filestest
