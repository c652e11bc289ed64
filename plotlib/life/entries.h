// The upper-case entries through which the programs call the library: every
// number by reference, every text as a TextDescriptor (pointer and length,
// not terminated, usually blank-padded). Each entry copies its texts into
// terminated buffers of the routine's limit and calls the lower-case routine.
#pragma once

#include <cstdint>
#include <string_view>

struct TextDescriptor {
    const char* text;
    int32_t length;
};

// The descriptor of a text that outlives the call (a literal, a string).
inline TextDescriptor textDescriptor(std::string_view text) {
    return {text.data(), static_cast<int32_t>(text.size())};
}

namespace plotlib {

// Copy limits of the entries' text arguments (characters, terminator apart).
inline constexpr int kKeywordLimit = 4;
inline constexpr int kFontNameLimit = 80;
inline constexpr int kImageFileLimit = 132;
inline constexpr int kMessageLimit = 256;

// Copies min(limit, length) characters of `source` into `destination` (limit
// + 1 bytes) and terminates; a zero or negative length gives "". Returns the
// number copied. Nothing beyond `length` characters of `source` is read.
int qqfstr(char* destination, const char* source, int limit, int length);

}  // namespace plotlib

void COLOR(TextDescriptor keyword);
void SIMPLX();
void MESSAG(TextDescriptor text, const int32_t& x, const int32_t& y);
void WINFNT(TextDescriptor name);
void SHDCHA();
void LINE(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2);
void METAFL(TextDescriptor keyword);
void SETPAG(TextDescriptor keyword);
void GETSCR(int32_t& width, int32_t& height);
void WINDOW(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height);
void FILMOD(TextDescriptor keyword);
// Opens the plot; user callbacks then receive their arguments by reference.
void GRVINI();
void WINKEY(TextDescriptor keyword);
void WINMOD(TextDescriptor keyword);
void ERRMOD(TextDescriptor item, TextDescriptor mode);
void PAGFLL(const int32_t& colour);
void HEIGHT(const int32_t& height);
void RPNG(TextDescriptor name);
// Ends the open plot; with a screen window, waits for its closing key.
void GRVFIN();
void TXTJUS(TextDescriptor keyword);
void WINOPT(const int32_t& value, TextDescriptor keyword);
// Hands the buffered polyline to the device and serves pending window events.
void SENDBF();
void SETFIL(TextDescriptor name);
