// Value types with the storage of the record-oriented programs: fixed-length
// blank-padded texts, 32-bit logicals and 1-based arrays.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// A text of exactly N characters, padded with blanks on the right.
template <std::size_t N>
struct FText {
    char c[N];

    FText() { std::memset(c, ' ', N); }
    FText(std::string_view s) { assign(s); }  // NOLINT: implicit by design
    FText& operator=(std::string_view s) { assign(s); return *this; }

    void assign(std::string_view s) {
        std::size_t n = std::min(N, s.size());
        if (n > 0) std::memcpy(c, s.data(), n);
        std::memset(c + n, ' ', N - n);
    }
    static constexpr std::size_t size() { return N; }
    std::string_view view() const { return std::string_view(c, N); }
    std::string str() const { return std::string(c, N); }
    // The text without its trailing blanks.
    std::string_view trimmed() const {
        std::size_t n = N;
        while (n > 0 && c[n - 1] == ' ') --n;
        return std::string_view(c, n);
    }
    char& operator()(std::size_t i) { return c[i - 1]; }  // 1-based character
    char operator()(std::size_t i) const { return c[i - 1]; }
    bool operator==(std::string_view s) const { return view() == FText<N>(s).view(); }
};

// A 32-bit logical word: 0 false, 1 true.
struct Logical {
    std::int32_t v = 0;
    Logical() = default;
    Logical(bool b) : v(b ? 1 : 0) {}  // NOLINT: implicit by design
    Logical& operator=(bool b) { v = b ? 1 : 0; return *this; }
    operator bool() const { return v != 0; }
};
static_assert(sizeof(Logical) == 4);

// A 1-based array of N elements whose storage is exactly N elements.
template <typename T, int N>
struct Arr1 {
    T v[N];
    T& operator()(int i) { return v[i - 1]; }
    const T& operator()(int i) const { return v[i - 1]; }
    T* data() { return v; }
    const T* data() const { return v; }
    static constexpr int size() { return N; }
};

// Trim trailing blanks of any text.
inline std::string_view rtrim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

}  // namespace platform
