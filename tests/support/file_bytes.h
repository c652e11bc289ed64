// Reading values out of the bytes of a binary result file, and texts the
// failure reports of the file layer write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace testsupport {

inline std::int32_t int_at(const std::string& b, std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

inline double double_at(const std::string& b, std::size_t off) {
    double v;
    std::memcpy(&v, b.data() + off, 8);
    return v;
}

inline std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// " IOSTAT=" and the code in four columns.
inline std::string iostat_text(int ios) {
    char b[32];
    std::snprintf(b, sizeof b, " IOSTAT=%4d", ios);
    return b;
}

}  // namespace testsupport
