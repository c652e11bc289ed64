// What the SVG and IPE writers share: text output, in which elements are
// assembled in a small buffer and written to the plot file in one piece with
// numbers in the C locale and a fixed count of decimals (as "%.nf" writes
// them); the Latin-1 letters of the character codes; and the steps of their
// common path buffer.
#pragma once

#include <cstddef>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

class XmlOut {
public:
    explicit XmlOut(std::FILE* file) : file_(file) {}
    ~XmlOut() { flush(); }
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    XmlOut& text(const char* s);
    XmlOut& text(const char* s, std::size_t n);
    XmlOut& byte(char c);
    // A double with `decimals` decimals; magnitudes are held to 1e15 so that
    // a wild coordinate still gives a short number.
    XmlOut& fixed(double value, int decimals);
    XmlOut& integer(long value);
    // A colour as "#rrggbb".
    XmlOut& hexColour(const unsigned char rgb[3]);
    void flush();

private:
    void room(std::size_t n);
    std::FILE* file_;
    std::size_t fill_ = 0;
    char buf_[4096];
};

// The Latin-1 byte of an internal character code for the SVG and IPE text
// elements: 32..126 themselves, the accented letters 127..186 their
// Latin-1 letters, anything else (control codes, codes above 186) a blank.
int qqlatin1(int code);

// Path steps of the buffer shared by SVG and IPE (state.svgPath); `flush`
// is the writer's own output of the held points. Non-finite points are
// dropped.
using XmlPathFlush = void (*)(LibraryState& state);
// Draw to: an empty buffer starts at the kept last point; a full buffer is
// written and the next batch starts at its last point.
void qqxmldrw(LibraryState& state, double x, double y, XmlPathFlush flush);
// Move to: the held points are written and the new point starts the path.
void qqxmlmov(LibraryState& state, double x, double y, XmlPathFlush flush);
// The held points are written; the last one is kept and the buffer emptied.
void qqxmlend(LibraryState& state, XmlPathFlush flush);

}  // namespace plotlib
