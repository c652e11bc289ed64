/*
 * Gives each routine an upper-case entry that takes texts as descriptors of a pointer and a
 * length. Each entry first hands its arguments to the recorder installed through qqentrec, if
 * there is one. It then copies each text into a terminated buffer cut at a limit set per argument
 * and calls the plotlib routine. GETSCR records after its call, so the numbers it records are the
 * results.
 */
#include "plotlib/life/entries.h"

#include <initializer_list>
#include <string_view>

#include "plotlib/gravex.h"
#include "plotlib/life/entry_seam.h"
#include "plotlib/life/open_plot.h"

namespace plotlib {

// Copies min(length, limit) characters and terminates them: length 10 with limit 4 copies 4, and a
// negative count or a null source gives an empty string; destination needs n + 1 bytes.
int qqfstr(char* destination, const char* source, int limit, int length) {
    int n = length < limit ? length : limit;
    if (n < 0 || source == nullptr) n = 0;
    for (int i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = '\0';
    return n;
}

namespace {

// A single recorder serves the whole process and every entry; a null recorder passed to qqentrec
// turns recording off.
EntryRecorder gRecorder = nullptr;
void* gRecorderContext = nullptr;

}  // namespace

void qqentrec(EntryRecorder recorder, void* context) {
    gRecorder = recorder;
    gRecorderContext = context;
}

}  // namespace plotlib

namespace {

// A terminated copy of a descriptor's text, cut at Limit characters.
template <int Limit>
struct Copy {
    // The buffer has Limit + 1 bytes for the cut text and its terminator.
    explicit Copy(TextDescriptor d) { plotlib::qqfstr(text, d.text, Limit, d.length); }
    char text[Limit + 1];
};

using Keyword = Copy<plotlib::kKeywordLimit>;

// The characters the descriptor names (none for a null text or a length
// below 1).
std::string_view whole(TextDescriptor d) {
    // Unlike Copy, the view is not cut at any limit and points into the caller's text, so the
    // recorder sees the full argument, valid only during the call.
    if (d.text == nullptr || d.length <= 0) return {};
    return {d.text, static_cast<std::size_t>(d.length)};
}

// Hands one call to the test recorder when one is installed.
void note(const char* name, std::initializer_list<TextDescriptor> texts = {},
          std::initializer_list<int32_t> numbers = {}) {
    if (plotlib::gRecorder == nullptr) return;
    plotlib::EntryCall call{name, 0, {}, 0, {}};
    for (TextDescriptor d : texts) call.texts[call.textCount++] = whole(d);
    for (int32_t v : numbers) call.numbers[call.numberCount++] = v;
    plotlib::gRecorder(plotlib::gRecorderContext, call);
}

}  // namespace

void COLOR(TextDescriptor keyword) {
    note("COLOR", {keyword});
    plotlib::color(Keyword(keyword).text);
}
void SIMPLX() {
    note("SIMPLX");
    plotlib::simplx();
}
void MESSAG(TextDescriptor text, const int32_t& x, const int32_t& y) {
    note("MESSAG", {text}, {x, y});
    plotlib::messag(Copy<plotlib::kMessageLimit>(text).text, x, y);
}
void WINFNT(TextDescriptor name) {
    note("WINFNT", {name});
    plotlib::winfnt(Copy<plotlib::kFontNameLimit>(name).text);
}
void SHDCHA() {
    note("SHDCHA");
    plotlib::shdcha();
}
void LINE(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) {
    note("LINE", {}, {x1, y1, x2, y2});
    plotlib::line(x1, y1, x2, y2);
}
void METAFL(TextDescriptor keyword) {
    note("METAFL", {keyword});
    plotlib::metafl(Keyword(keyword).text);
}
void SETPAG(TextDescriptor keyword) {
    note("SETPAG", {keyword});
    plotlib::setpag(Keyword(keyword).text);
}
void GETSCR(int32_t& width, int32_t& height) {
    plotlib::getscr(width, height);
    note("GETSCR", {}, {width, height});
}
void WINDOW(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height) {
    note("WINDOW", {}, {x, y, width, height});
    plotlib::window(x, y, width, height);
}
void FILMOD(TextDescriptor keyword) {
    note("FILMOD", {keyword});
    plotlib::filmod(Keyword(keyword).text);
}
void GRVINI() {
    note("GRVINI");
    plotlib::grvini();
    // Every call through GRVINI also runs qqlang(0) after grvini.
    plotlib::qqlang(0);
}
void WINKEY(TextDescriptor keyword) {
    note("WINKEY", {keyword});
    plotlib::winkey(Keyword(keyword).text);
}
void WINMOD(TextDescriptor keyword) {
    note("WINMOD", {keyword});
    plotlib::winmod(Keyword(keyword).text);
}
void ERRMOD(TextDescriptor item, TextDescriptor mode) {
    note("ERRMOD", {item, mode});
    plotlib::errmod(Keyword(item).text, Keyword(mode).text);
}
void PAGFLL(const int32_t& colour) {
    note("PAGFLL", {}, {colour});
    plotlib::pagfll(colour);
}
void HEIGHT(const int32_t& height) {
    note("HEIGHT", {}, {height});
    plotlib::height(height);
}
void RPNG(TextDescriptor name) {
    note("RPNG", {name});
    plotlib::rpng(Copy<plotlib::kImageFileLimit>(name).text);
}
void GRVFIN() {
    note("GRVFIN");
    plotlib::grvfin();
}
void TXTJUS(TextDescriptor keyword) {
    note("TXTJUS", {keyword});
    plotlib::txtjus(Keyword(keyword).text);
}
void WINOPT(const int32_t& value, TextDescriptor keyword) {
    note("WINOPT", {keyword}, {value});
    plotlib::winopt(value, Keyword(keyword).text);
}
void SENDBF() {
    note("SENDBF");
    plotlib::sendbf();
}
void SETFIL(TextDescriptor name) {
    note("SETFIL", {name});
    plotlib::setfil(Copy<plotlib::kMessageLimit>(name).text);
}
