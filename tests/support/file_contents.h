// Reading the contents of the programs' files in tests: values out of the
// bytes of a binary result file, the lines of a text, and texts the failure
// reports of the file layer write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The lines of a text (file records end with CR LF, screen lines with LF); a
// last line without an end is a line too.
inline std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace testsupport
