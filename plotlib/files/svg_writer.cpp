/*
 * Writes the drawing as an SVG document. Lines arrive as points through qqsvgop and are held in
 * the path buffer until a flush writes them as a line or polyline. Every element goes inside the
 * one open group that qqsvggrp keeps in state.svgGroup. Changing colour, font or line width closes
 * that group, so the next one opens with the new attributes. Rectangles, polygons and text first
 * flush the pending path, so the file keeps the drawing order. Op 1 must come first to write the
 * header and allocate the buffer; op 999 ends the document and frees it.
 */
#include "plotlib/files/svg_writer.h"

#include <cmath>
#include <new>

#include "plotlib/core/library_version.h"
#include "plotlib/files/vector_writer.h"
#include "plotlib/files/xml_text.h"

namespace plotlib {

namespace {

// Values of state.svgGroup. Only one group is open at a time, so a stroke group and a font group
// are never nested.
constexpr int kNoGroup = 0;
constexpr int kStrokeGroup = 1;
constexpr int kFontGroup = 2;

// Family, weight and style of the 35 PostScript fonts in a font group.
struct FontStyle {
    const char* family;
    const char* weight;
    const char* style;
};

// Indices that are not listed, among them 0 and the numbers between the listed ones, fall back to
// the plain Times face.
FontStyle font_style(int index) {
    switch (index) {
        case 1: return {"Times", "bold", "normal"};
        case 2: return {"Times", "normal", "italic"};
        case 3: return {"Times", "bold", "italic"};
        case 4: case 8: return {"Helvetica", "normal", "normal"};
        case 5: case 9: return {"Helvetica", "bold", "normal"};
        case 6: case 10: return {"Helvetica", "normal", "oblique"};
        case 7: case 11: return {"Helvetica", "bold", "oblique"};
        case 18: return {"Courier", "normal", "normal"};
        case 19: return {"Courier", "bold", "normal"};
        case 20: return {"Courier", "normal", "oblique"};
        case 21: return {"Courier", "bold", "oblique"};
        case 34: return {"Symbol", "normal", "normal"};
        default: return {"Times", "normal", "normal"};
    }
}

// Points of a polyline or polygon, times `scale`: " x, y" with a line break
// after every fifth point but the last.
void write_points(XmlOut& out, const double* xs, const double* ys, int n, double scale) {
    // The break test makes, for n = 7, a newline after the fifth point only; for n = 5 there is
    // none, because the fifth point is the last.
    for (int i = 0; i < n; ++i) {
        out.byte(' ').fixed(xs[i] * scale, 2).text(", ").fixed(ys[i] * scale, 2);
        if ((i + 1) % 5 == 0 && i + 1 < n) out.byte('\n');
    }
}

// Writes the held points (two as a line, more as a polyline); a single
// point writes nothing.
void flush_path(LibraryState& state) {
    SvgPathBuffer* path = state.svgPath;
    // A single held point is not written.
    if (path == nullptr || path->count < 2) return;
    // The line takes its colour and width from the stroke group, so that group is opened, or kept
    // if it is already open, before the element is written.
    qqsvggrp(state, kStrokeGroup);
    XmlOut out(state.plotFile);
    if (path->count == 2) {
        out.text("<line x1=\"").fixed(path->x[0], 2).text("\" y1=\"").fixed(path->y[0], 2);
        out.text("\" x2=\"").fixed(path->x[1], 2).text("\" y2=\"").fixed(path->y[1], 2).text("\"/>\n");
        return;
    }
    out.text("<polyline points=\"\n");
    // The held points are already in device units, so the scale is 1.
    write_points(out, path->x, path->y, path->count, 1.0);
    out.text("\"/>\n");
}

void write_header(LibraryState& state, double width, double height) {
    XmlOut out(state.plotFile);
    out.text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n");
    out.text("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n");
    out.text("  \"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n");
    out.text("<!-- Created by GRAVEX (local build)\n");
    out.text("Version: ").fixed(qqvers(), 1).byte('\n');
    out.text("Date   : ").text(qqdate()).byte(' ').text(qqtime()).byte('\n');
    out.text("-->\n");
    // The size of the drawing: held to the int range, a NaN as 0.
    auto size = [](double v) {
        const double t = v + 1.5;
        if (!(t > 0.0)) return 0L;
        return t < 2147483647.0 ? static_cast<long>(t) : 2147483647L;
    };
    out.text("<svg width=\"").integer(size(width)).text("\" height=\"").integer(size(height)).text("\"\n");
    out.text("  xmlns=\"http://www.w3.org/2000/svg\"\n");
    out.text("  xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n\n");
}

}  // namespace

void qqsvgop(LibraryState& state, double x, double y, int op) {
    switch (op) {
        case 1: {
            write_header(state, x, y);
            state.svgGroup = kNoGroup;
            state.svgStrokeWidth = 1.0;
            // Deleting first means a second header does not leak the buffer of an earlier
            // document.
            delete state.svgPath;
            // With nothrow a failed allocation leaves svgPath null. flush_path then writes
            // nothing, and the ground rectangle is skipped.
            state.svgPath = new (std::nothrow) SvgPathBuffer{};
            // A page that is not white gets a black ground first.
            if (state.svgPath != nullptr && state.backgroundMode != 2)
                qqsvgrct(state, 0.0, 0.0, x + 1.0, y + 1.0, 0, 0, 0);
            return;
        }
        case 2:
            qqxmldrw(state, x, y, flush_path);
            return;
        case 3:
            qqxmlmov(state, x, y, flush_path);
            return;
        case 6:
            // The group is closed after the flush so that the next stroke group opens with the new
            // stroke-width. The width itself is stored only after the flushed line has been
            // written with the old one.
            qqxmlend(state, flush_path);
            qqsvggrp(state, kNoGroup);
            state.svgStrokeWidth = x;
            return;
        case 9:
            qqxmlend(state, flush_path);
            return;
        case 999:
            qqxmlend(state, flush_path);
            qqsvggrp(state, kNoGroup);
            if (state.plotFile != nullptr) std::fputs("</svg>\n", state.plotFile);
            delete state.svgPath;
            state.svgPath = nullptr;
            return;
        default:
            return;
    }
}

void qqsvggrp(LibraryState& state, int kind) {
    // A repeated request for the open kind returns without writing, so consecutive lines share one
    // group. A font group of a different font is closed by the caller before this call.
    if (kind == state.svgGroup && kind != kNoGroup) return;
    XmlOut out(state.plotFile);
    if (state.svgGroup != kNoGroup) {
        out.text("</g>\n");
        state.svgGroup = kNoGroup;
    }
    if (kind == kStrokeGroup) {
        // The group's colour and width are read now, so later changes to them take effect only
        // after the group is closed.
        out.text("<g fill=\"none\" stroke=\"").hexColour(state.svgColour);
        out.text("\" stroke-width=\"").fixed(state.svgStrokeWidth, 3).text("\">\n");
        state.svgGroup = kStrokeGroup;
    } else if (kind == kFontGroup) {
        const FontStyle font = font_style(state.psFontNumber);
        // The font size is charHeight times 22/15 times the device scale, rounded. For example,
        // charHeight 30 at scale 1 gives 44.5, which becomes 44 points. A non-positive result
        // becomes 0, and a result too large for an int is held at its maximum.
        const double size = state.charHeight * 22.0 * state.deviceScale / 15.0 + 0.5;
        const long points = size > 0.0 ? (size < 2147483647.0 ? static_cast<long>(size) : 2147483647L) : 0L;
        out.text("<g font-family=\"").text(font.family).text("\" font-weight=\"").text(font.weight);
        out.text("\" font-style=\"").text(font.style).text("\"\n");
        out.text("font-size=\"").integer(points).text("\" stroke=\"none\" fill=\"").hexColour(state.svgColour);
        out.text("\">\n");
        state.svgGroup = kFontGroup;
        // The font is remembered so that qqsvgtxt can tell when the open font group no longer
        // matches the current font.
        state.svgGroupFont = state.psFontNumber;
    }
}

void qqsvgclr(LibraryState& state, int red, int green, int blue) {
    // The pending line is written in the old colour before the group that carries that colour is
    // closed.
    qqsvgop(state, 0.0, 0.0, 9);
    qqsvggrp(state, kNoGroup);
    // Each component is truncated to a byte, so a value of 256 becomes 0.
    state.svgColour[0] = static_cast<uint8_t>(red);
    state.svgColour[1] = static_cast<uint8_t>(green);
    state.svgColour[2] = static_cast<uint8_t>(blue);
}

void qqsvgrct(LibraryState& state, double x, double y, double width, double height, int red, int green,
              int blue) {
    // A pending line is written first, so the drawing order is kept.
    qqsvgop(state, 0.0, 0.0, 9);
    // The rectangle sits in the stroke group, but its own fill and stroke="none" override the
    // group's attributes.
    qqsvggrp(state, kStrokeGroup);
    const unsigned char rgb[3] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                  static_cast<unsigned char>(blue)};
    XmlOut out(state.plotFile);
    out.text("<rect x=\"").fixed(x, 2).text("\" y=\"").fixed(y, 2).text("\" ");
    out.text("width=\"").fixed(width, 2).text("\" height=\"").fixed(height, 2).text("\"\n");
    out.text(" fill=\"").hexColour(rgb).text("\" stroke=\"none\"").text("/>\n");
}

void qqsvgtxt(LibraryState& state, int code, double x, double y) {
    // A pending line is written first, so the drawing order is kept.
    qqsvgop(state, 0.0, 0.0, 9);
    // A stroke group must be closed before text, because the font group sets stroke="none" and its
    // own fill.
    if (state.svgGroup == kStrokeGroup) qqsvggrp(state, kNoGroup);
    if (state.svgGroup == kFontGroup && state.svgGroupFont != state.psFontNumber) qqsvggrp(state, kNoGroup);
    qqsvggrp(state, kFontGroup);

    const double s = state.deviceScale;
    XmlOut out(state.plotFile);
    // Text positions come in page units and are scaled here. Rectangles, in contrast, arrive
    // already in device units.
    out.text("<text x=\"").fixed(x * s, 2).text("\" y=\"").fixed(y * s, 2).byte('"');
    // SVG's rotate attribute turns each glyph. The sign is flipped because SVG angles run
    // clockwise with y pointing downwards.
    if (state.textAngle != 0)
        out.text(" rotate=\"").integer(-static_cast<long>(state.textAngle)).text("\">");
    else
        out.byte('>');
    const int c = qqlatin1(code);
    // These three characters would break the XML, so they are written as entities. Any other
    // character is written as one byte, which matches the ISO-8859-1 encoding declared in the
    // header.
    if (c == '&')
        out.text("&amp;");
    else if (c == '<')
        out.text("&lt;");
    else if (c == '>')
        out.text("&gt;");
    else
        out.byte(static_cast<char>(c));
    out.text("</text>\n");
}

void qqsvgply(LibraryState& state, const double* xs, const double* ys, int n) {
    if (n < 1) return;
    // A pending line is written first, so the drawing order is kept.
    qqsvgop(state, 0.0, 0.0, 9);
    // The polygon has no stroke attribute of its own, so it inherits the group's stroke and its
    // outline is drawn in the same colour and width.
    qqsvggrp(state, kStrokeGroup);
    XmlOut out(state.plotFile);
    out.text("<polygon fill=\"").hexColour(state.svgColour).text("\" points=\"\n");
    // Unlike the path points, the polygon's points are in page units and are scaled by the device
    // scale here.
    write_points(out, xs, ys, n, state.deviceScale);
    out.text("\"/>\n");
}

}  // namespace plotlib
