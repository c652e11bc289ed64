// Edit formats of the record-oriented programs: a format text such as
// "(1X, A, F11.2, ' s', /)" turns a list of items into text records, and reads
// items back from records.
//
// Descriptors: Iw, Iw.m, Fw.d, Ew.d, Dw.d (with a scale factor kP, e.g. 1PE12.5,
// 1PD14.7), Lw, A, Aw, nX, 'text' and "text", slash, repeat counts before
// descriptors and groups, and reuse of the format from its last opening
// parenthesis when the items outrun it. A number that does not fit its width
// is written as w asterisks. An exponent above 99 is written in three digits
// without the exponent letter (1.000-100).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fortran_types.h"

namespace platform {

struct FmtItem {
    enum class Kind { Int, Real, Logical, Text };
    Kind kind;
    std::int64_t i = 0;
    double d = 0.0;
    bool l = false;
    std::string_view s;

    FmtItem(int v) : kind(Kind::Int), i(v) {}                 // NOLINT
    FmtItem(long v) : kind(Kind::Int), i(v) {}                // NOLINT
    FmtItem(long long v) : kind(Kind::Int), i(v) {}           // NOLINT
    FmtItem(double v) : kind(Kind::Real), d(v) {}             // NOLINT
    FmtItem(bool v) : kind(Kind::Logical), l(v) {}            // NOLINT
    FmtItem(std::string_view v) : kind(Kind::Text), s(v) {}   // NOLINT
    FmtItem(const char* v) : kind(Kind::Text), s(v) {}        // NOLINT
    FmtItem(const std::string& v) : kind(Kind::Text), s(v) {} // NOLINT
    FmtItem(Logical v) : kind(Kind::Logical), l(bool(v)) {}   // NOLINT
    template <std::size_t N>
    FmtItem(const FText<N>& v) : kind(Kind::Text), s(v.view()) {}  // NOLINT
};

// Writes the items with the format; returns the records (without line ends).
// A malformed format is a programming error: it aborts with a message.
std::vector<std::string> format_records(std::string_view format, std::span<const FmtItem> items);
std::vector<std::string> format_records(std::string_view format, std::initializer_list<FmtItem> items);

// A target of a formatted read.
struct FmtTarget {
    enum class Kind { Int32, Real, Logical, Text };
    Kind kind;
    void* p;
    std::size_t len = 0;  // Text: the target's length in characters

    static FmtTarget int32(std::int32_t& v) { return {Kind::Int32, &v, 0}; }
    static FmtTarget real(double& v) { return {Kind::Real, &v, 0}; }
    static FmtTarget logical(std::int32_t& v) { return {Kind::Logical, &v, 0}; }
    static FmtTarget text(char* c, std::size_t n) { return {Kind::Text, c, n}; }
};

// Reads the targets from records with the format (blanks in numeric fields are
// ignored, a field of blanks reads as zero, a short record is padded with
// blanks). Each slash or reuse of the format takes the next record. Returns 0,
// END_OF_FILE when the records run out, or a status code of a faulty field.
int read_formatted(std::string_view format, std::span<const std::string> records,
                   std::span<const FmtTarget> targets, std::size_t* records_used = nullptr);

// The same, with the records taken one at a time from a source as the format
// asks for them: next_record(line) returns 0 with the next record in line, or
// the status that ends the read (END_OF_FILE when there is none).
int read_formatted(std::string_view format, const std::function<int(std::string& line)>& next_record,
                   std::span<const FmtTarget> targets);

}  // namespace platform
