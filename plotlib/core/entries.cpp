/*
 * Provides the by-reference entries that programs call. Each one turns its TextDescriptor
 * arguments into terminated C texts of bounded length with Copy and qqfstr, then passes them to
 * the plotlib routine of the same name along with the integer arguments. GRVINI also calls
 * qqlang(0) after grvini.
 */
#include "plotlib/core/entries.h"

#include "plotlib/core/open_plot.h"
#include "plotlib/gravex.h"

namespace plotlib {

// Copies min(length, limit) characters and then writes a terminator; a negative length or a null
// source gives an empty text. destination needs room for limit + 1 characters, so limit 4 with
// length 10 copies 4 characters and puts the terminator at index 4.
int qqfstr(char* destination, const char* source, int limit, int length) {
    int n = length < limit ? length : limit;
    if (n < 0 || source == nullptr) n = 0;
    for (int i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = '\0';
    return n;
}

}  // namespace plotlib

namespace {

// A terminated copy of a descriptor's text, cut at Limit characters.
template <int Limit>
struct Copy {
    // The buffer holds Limit + 1 characters so that the terminator qqfstr writes at index Limit
    // fits.
    explicit Copy(TextDescriptor d) { plotlib::qqfstr(text, d.text, Limit, d.length); }
    char text[Limit + 1];
};

using Keyword = Copy<plotlib::kKeywordLimit>;

}  // namespace

// Keyword arguments are cut at kKeywordLimit characters before the routine sees them.
void COLOR(TextDescriptor keyword) { plotlib::color(Keyword(keyword).text); }
void SIMPLX() { plotlib::simplx(); }
void MESSAG(TextDescriptor text, const int32_t& x, const int32_t& y) {
    plotlib::messag(Copy<plotlib::kMessageLimit>(text).text, x, y);
}
void WINFNT(TextDescriptor name) { plotlib::winfnt(Copy<plotlib::kFontNameLimit>(name).text); }
void SHDCHA() { plotlib::shdcha(); }
void LINE(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) { plotlib::line(x1, y1, x2, y2); }
void METAFL(TextDescriptor keyword) { plotlib::metafl(Keyword(keyword).text); }
void SETPAG(TextDescriptor keyword) { plotlib::setpag(Keyword(keyword).text); }
void GETSCR(int32_t& width, int32_t& height) { plotlib::getscr(width, height); }
void WINDOW(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height) {
    plotlib::window(x, y, width, height);
}
void FILMOD(TextDescriptor keyword) { plotlib::filmod(Keyword(keyword).text); }
void GRVINI() {
    plotlib::grvini();
    plotlib::qqlang(0);
}
void WINKEY(TextDescriptor keyword) { plotlib::winkey(Keyword(keyword).text); }
void WINMOD(TextDescriptor keyword) { plotlib::winmod(Keyword(keyword).text); }
void ERRMOD(TextDescriptor item, TextDescriptor mode) { plotlib::errmod(Keyword(item).text, Keyword(mode).text); }
void PAGFLL(const int32_t& colour) { plotlib::pagfll(colour); }
void HEIGHT(const int32_t& height) { plotlib::height(height); }
void RPNG(TextDescriptor name) { plotlib::rpng(Copy<plotlib::kImageFileLimit>(name).text); }
void GRVFIN() { plotlib::grvfin(); }
void TXTJUS(TextDescriptor keyword) { plotlib::txtjus(Keyword(keyword).text); }
void WINOPT(const int32_t& value, TextDescriptor keyword) { plotlib::winopt(value, Keyword(keyword).text); }
void SENDBF() { plotlib::sendbf(); }
// The file name is cut at kMessageLimit characters.
void SETFIL(TextDescriptor name) { plotlib::setfil(Copy<plotlib::kMessageLimit>(name).text); }
