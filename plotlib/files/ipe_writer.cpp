/*
 * Writes an XML document for the Ipe editor, driven through qqipeop. Op 1 writes the header and
 * allocates the point buffer in state.svgPath. Ops 2 and 3 pass points to the shared XML path
 * routines, each handed flush_path to write the held points in this format. Op 999 flushes, closes
 * the page and document and frees the buffer. Colour changes, rectangles, labels and polygons each
 * flush the held path first (op 9), so elements reach the file in drawing order. The colour in
 * state.ipeColour and the width in state.svgStrokeWidth are shared by all of them.
 */
#include "plotlib/files/ipe_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "plotlib/core/library_version.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/files/xml_text.h"

namespace plotlib {

namespace {

// Truncated page size in points, held to the int range.
long page_points(double v) {
    // Adding 0.5 before truncation rounds to the nearest point: 595.3 gives 595 and 595.6 gives
    // 596.
    const double t = v + 0.5;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 along with
    // zero and negative sizes.
    if (!(t > 0.0)) return 0;
    return t < 2147483647.0 ? static_cast<long>(t) : 2147483647L;
}

// The IPE colour as text.
struct ColourText {
    // 24 bytes hold the longest text qqipergb builds, "0.502 0.502 0.502" (17 characters), with
    // its terminator.
    char text[24];
};
ColourText colour_text(int red, int green, int blue) {
    ColourText c;
    qqipergb(red, green, blue, c.text, sizeof c.text);
    return c;
}
ColourText current_colour(const LibraryState& state) {
    return colour_text(state.ipeColour[0], state.ipeColour[1], state.ipeColour[2]);
}

// Writes the held points as one stroked path; a single point writes nothing.
void flush_path(LibraryState& state) {
    SvgPathBuffer* path = state.svgPath;
    // There is no buffer before op 1 or after op 999, and a path needs a start and at least one
    // more point to draw anything.
    if (path == nullptr || path->count < 2) return;
    XmlOut out(state.plotFile);
    out.text("<path layer=\"alpha\" stroke=\"").text(current_colour(state).text);
    out.text("\" pen=\"").fixed(state.svgStrokeWidth, 3).text("\">\n");
    // The first point is a move ("m") and each later one a line ("l"): three held points give one
    // m line and two l lines.
    for (int i = 0; i < path->count; ++i)
        out.fixed(path->x[i], 1).byte(' ').fixed(path->y[i], 1).text(i == 0 ? " m\n" : " l\n");
    out.text("</path>\n");
}

// "D:" and the date and time as yyyymmddhhmmss, from the library's date
// (dd.mm.yyyy) and time (hh:mm:ss).
void date_text(char out[17]) {
    const char* d = qqdate();
    const char* t = qqtime();
    // Prefilled with zeros, so a date or time string that is too short leaves its part as zeros
    // instead of garbage.
    char digits[15] = "00000000000000";
    if (std::strlen(d) >= 10) {
        // From dd.mm.yyyy: the year at offset 6, the month at 3 and the day at 0, giving yyyymmdd.
        std::memcpy(digits, d + 6, 4);
        std::memcpy(digits + 4, d + 3, 2);
        std::memcpy(digits + 6, d, 2);
    }
    if (std::strlen(t) >= 8) {
        // From hh:mm:ss: hours at offset 0, minutes at 3 and seconds at 6, appended after the date
        // digits.
        std::memcpy(digits + 8, t, 2);
        std::memcpy(digits + 10, t + 3, 2);
        std::memcpy(digits + 12, t + 6, 2);
    }
    std::memcpy(out, "D:", 2);
    // 15 bytes copies the 14 digits and their terminator, filling the 17-byte buffer after "D:".
    std::memcpy(out + 2, digits, 15);
}

void write_header(LibraryState& state) {
    // The page size in points is its size in device units times deviceScale, rounded; the same
    // numbers are written as paper and as frame.
    const double s = state.deviceScale;
    const long width = page_points(state.pageWidthDev * s);
    const long height = page_points(state.pageHeightDev * s);
    // One timestamp is used for both created and modified.
    char date[17];
    date_text(date);
    XmlOut out(state.plotFile);
    out.text("<?xml version=\"1.0\"?>\n");
    out.text("<!DOCTYPE ipe SYSTEM \"ipe.dtd\">\n");
    out.text("<ipe version=\"70010\" creator=\"Gravex ").fixed(qqvers(), 1).text("\">\n");
    out.text("<info created=\"").text(date).text("\" modified=\"").text(date).text("\"/>\n");
    out.text("<preamble>\\usepackage{times,graphicx}</preamble>\n");
    out.text("<ipestyle name=\"basic\">\n");
    out.text("<layout paper=\"").integer(width).byte(' ').integer(height);
    out.text("\" frame=\"").integer(width).byte(' ').integer(height).text("\" origin=\"0 0\"/>\n");
    out.text("</ipestyle>\n");
    out.text("<page>\n");
    out.text("<layer name=\"alpha\"/>\n");
    out.text("<view layers=\"alpha\" active=\"alpha\"/>\n");
}

// The character of a label: LaTeX specials escaped, XML delimiters as
// entities, accented letters in UTF-8 (the document's encoding).
void write_character(XmlOut& out, int code) {
    // Characters are first mapped by qqlatin1; the LaTeX specials are escaped afterwards, on the
    // mapped value.
    const int c = qqlatin1(code);
    switch (c) {
        case '$': out.text("\\$"); return;
        case '%': out.text("\\%"); return;
        // The ampersand needs both escapes: LaTeX's backslash and the XML entity, so the file
        // holds "\&amp;", which an XML reader turns into "\&".
        case '&': out.text("\\&amp;"); return;
        case '{': out.text("\\{"); return;
        case '}': out.text("\\}"); return;
        case '#': out.text("\\#"); return;
        case '_': out.text("\\_"); return;
        // These become LaTeX commands, so no raw XML delimiter or LaTeX special reaches the label.
        case '<': out.text("\\textless"); return;
        case '>': out.text("\\textgreater"); return;
        case '\\': out.text("\\textbackslash"); return;
        case '~': out.text("\\textasciitilde"); return;
        case '^': out.text("\\textasciicircum"); return;
        default: break;
    }
    // Values of 128 and up get the two-byte UTF-8 form: 233 gives 0xC0|3 = 0xC3 and 0x80|41 =
    // 0xA9.
    if (c < 128) {
        out.byte(static_cast<char>(c));
    } else {
        out.byte(static_cast<char>(0xC0 | (c >> 6)));
        out.byte(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// The text is built in a local buffer and then copied cut to size - 1 bytes, so a short `text`
// still ends with a terminator; size 0 writes nothing.
void qqipergb(int red, int green, int blue, char* text, std::size_t size) {
    if (size == 0) return;
    char buf[24];
    std::size_t n = 0;
    const int parts[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) buf[n++] = ' ';
        // Only the low 8 bits count: 256 acts as 0 and -1 as 255.
        const int c = parts[i] & 0xFF;
        if (c == 0) {
            buf[n++] = '0';
        } else if (c == 255) {
            buf[n++] = '1';
        } else {
            // A fixed three-decimal fraction: 128 gives 128 / 255 = 0.50196, written "0.502".
            const auto r = std::to_chars(buf + n, buf + sizeof buf, c / 255.0, std::chars_format::fixed, 3);
            n = static_cast<std::size_t>(r.ptr - buf);
        }
    }
    if (n >= size) n = size - 1;
    std::memcpy(text, buf, n);
    text[n] = '\0';
}

void qqipeop(LibraryState& state, double x, double y, int op) {
    switch (op) {
        case 1:
            write_header(state);
            // The pen width is 2.5 times deviceScale divided by unitScale; op 6 replaces it later.
            state.svgStrokeWidth = 2.5 * state.deviceScale / state.unitScale;
            // A buffer left by an earlier document is freed before the new one is made.
            delete state.svgPath;
            state.svgPath = new (std::nothrow) SvgPathBuffer{};
            // A page that is not white gets a black ground first.
            if (state.svgPath != nullptr && state.backgroundMode != 2) {
                const double s = state.deviceScale;
                // qqiperct flushes (op 9) before it writes; the buffer exists at that point, so
                // the flush finds it.
                qqiperct(state, 0.0, 0.0, state.pageWidthDev * s, state.pageHeightDev * s, 0, 0, 0);
            }
            return;
        case 2:
            // flush_path is passed so that the shared XML routines write any held path in IPE
            // syntax.
            qqxmldrw(state, x, y, flush_path);
            return;
        case 3:
            qqxmlmov(state, x, y, flush_path);
            return;
        case 6:
            qqxmlend(state, flush_path);
            // The held path is flushed with the old width before x becomes the new one.
            state.svgStrokeWidth = x;
            return;
        case 9:
            qqxmlend(state, flush_path);
            return;
        case 999:
            qqxmlend(state, flush_path);
            // The closing tags are written only when a file is open; the buffer is freed either
            // way.
            if (state.plotFile != nullptr) std::fputs("</page>\n</ipe>\n", state.plotFile);
            delete state.svgPath;
            state.svgPath = nullptr;
            return;
        default:
            return;
    }
}

void qqipeclr(LibraryState& state, int red, int green, int blue) {
    // The flush writes the held path in the colour it was drawn with, before the new colour takes
    // over.
    qqipeop(state, 0.0, 0.0, 9);
    // The cast keeps the low 8 bits of each component.
    state.ipeColour[0] = static_cast<uint8_t>(red);
    state.ipeColour[1] = static_cast<uint8_t>(green);
    state.ipeColour[2] = static_cast<uint8_t>(blue);
}

void qqiperct(LibraryState& state, double x1, double y1, double x2, double y2, int red, int green, int blue) {
    // Unlike labels and polygons, the corners arrive in IPE units and are written as given.
    qqipeop(state, 0.0, 0.0, 9);
    XmlOut out(state.plotFile);
    out.text("<path layer=\"alpha\" fill=\"").text(colour_text(red, green, blue).text).text("\">\n");
    // Five points: from (x1, y1) through (x1, y2), (x2, y2) and (x2, y1), back to the start.
    out.fixed(x1, 1).byte(' ').fixed(y1, 1).text(" m\n");
    out.fixed(x1, 1).byte(' ').fixed(y2, 1).text(" l\n");
    out.fixed(x2, 1).byte(' ').fixed(y2, 1).text(" l\n");
    out.fixed(x2, 1).byte(' ').fixed(y1, 1).text(" l\n");
    out.fixed(x1, 1).byte(' ').fixed(y1, 1).text(" l\n");
    out.text("</path>\n");
}

void qqipetxt(LibraryState& state, int code, double x, double y) {
    qqipeop(state, 0.0, 0.0, 9);
    const double s = state.deviceScale;
    // A cap height of zero or below would break the size division, so 1000 is used.
    const double capHeight = state.psCapHeight > 0 ? state.psCapHeight : 1000.0;
    XmlOut out(state.plotFile);
    // Page y runs downwards, IPE y upwards: the point is (x * s, (pageHeightDev - y) * s).
    out.text("<text pos=\"").fixed(x * s, 1).byte(' ').fixed((state.pageHeightDev - y) * s, 1);
    out.text("\" type=\"label\" valign=\"baseline\" ");
    // Black labels get no stroke attribute; any other colour is written out.
    if (state.ipeColour[0] != 0 || state.ipeColour[1] != 0 || state.ipeColour[2] != 0)
        out.text("stroke=\"").text(current_colour(state).text).text("\" ");
    // The label size is the character height in points scaled by 1000 / capHeight: height 10,
    // scale 1 and cap height 700 give 14.3.
    out.text("size=\"").fixed(state.charHeight * s * 1000.0 / capHeight, 1).byte('"');
    const int angle = state.textAngle;
    if (angle != 0) {
        out.byte('\n');
        // Angles 90 and 180 are right-aligned; other nonzero angles get only the rotation.
        if (angle == 90 || angle == 180) out.text("halign=\"right\" ");
        out.text(">\\rotatebox{").integer(angle).byte('}');
    } else {
        out.byte('>');
    }
    write_character(out, code);
    out.text("</text>\n");
}

void qqipeply(LibraryState& state, const double* xs, const double* ys, int n) {
    // Fewer than one point writes nothing, not even the flush.
    if (n < 1) return;
    qqipeop(state, 0.0, 0.0, 9);
    const double s = state.deviceScale;
    const double h = state.pageHeightDev;
    const ColourText colour = current_colour(state);
    XmlOut out(state.plotFile);
    out.text("<path layer=\"alpha\" fill=\"").text(colour.text).text("\" stroke=\"").text(colour.text).text("\">\n");
    // The loop runs n + 1 times and the last pass repeats point 0 to close the outline: n = 3
    // writes points 0, 1, 2, 0.
    for (int i = 0; i <= n; ++i) {
        const int k = i < n ? i : 0;
        out.fixed(xs[k] * s, 1).byte(' ').fixed((h - ys[k]) * s, 1).text(i == 0 ? " m\n" : " l\n");
    }
    out.text("</path>\n");
}

}  // namespace plotlib
