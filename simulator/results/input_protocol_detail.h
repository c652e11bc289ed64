// Writing helpers shared by the three parts of the input-data protocol.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"

namespace sim::protocol {

inline const std::string FF = "\f";

// One or more protocol records from an edit format.
inline void put(std::string_view format, std::initializer_list<platform::FmtItem> items) {
    platform::write_fmt(CB.IUPROT, format, items);
}
// A free line: the text as it stands.
inline void put(std::string_view text) { platform::write_record(CB.IUPROT, text); }

// The underline of a heading of n characters: a blank and dashes.
inline std::string underline(std::size_t n) { return n == 0 ? std::string() : std::string(" ").append(n - 1, '-'); }

// The text filled with blanks to n characters.
inline std::string padded(std::string text, std::size_t n) {
    if (text.size() < n) text.append(n - text.size(), ' ');
    return text;
}

// Value lines: the values of first..last, ten to a line, each in the
// format's one-value field (e.g. "1X, 1PD12.5").
template <class Value>
void value_lines(int first, int last, std::string_view field, Value value) {
    if (last < first) return;
    std::vector<platform::FmtItem> items;
    items.reserve(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) items.emplace_back(static_cast<double>(value(i)));
    const std::string format = "(10(" + std::string(field) + "))";
    platform::write_fmt(CB.IUPROT, format, items);
}

}  // namespace sim::protocol
