// The axes drawn by hand on the page: the first axis along the zero line of
// the vertical range, the vertical axis at the first axis' zero, in mode n
// the voltage scale on the same line and the power axis at the right end of
// the plot area; then the comment lines and the line of the shown ranges.
#include <cmath>
#include <string>

#include "plotlib/life/entries.h"
#include "viewer2d/curvix_state.h"
#include "viewer_common/number_texts.h"

namespace curvix {

namespace {

// The power axis is drawn only when the power scale factor exceeds this.
constexpr double TINY = 1.0e-15;

// One AXSCAL result; the step starts at 1, the value AXSCAL leaves when a range has no finite
// span.
struct Ticks {
    viewer::TickValues values{};
    viewer::TickTexts texts;
    std::int32_t count = 0, exponent = 0;
    double step = 1.0;
};

// AXSCAL rewrites its bounds in decade units, so it gets copies here and the CB2D and PLTGEO
// ranges stay as they are.
Ticks ticks(double low, double high) {
    Ticks t;
    viewer::AXSCAL(low, high, t.values, t.texts, t.count, t.exponent, t.step);
    return t;
}

// The title: its text followed directly by the decade exponent's text.
std::string title(std::string_view head, std::int32_t exponent) {
    // The exponent text comes from ITOTXT, for example "+2    ", and directly follows the head
    // such as "t in s /1E" in a 14-character field.
    platform::FText<6> e;
    viewer::ITOTXT(exponent, e);
    platform::FText<14> t(std::string(head) + e.str());
    return t.str();
}

void colour(std::string_view name) { COLOR(textDescriptor(name)); }

// Drawn through drawn_text, so NUL bytes become blanks before the library sees them.
void text_at(std::string_view text, std::int32_t x, std::int32_t y) {
    const std::string t = drawn_text(text);
    MESSAG(textDescriptor(t), x, y);
}

// "   0.5" becomes "0.5", and an all-blank text becomes empty.
std::string without_leading_blanks(const platform::FText<6>& text) {
    const std::string_view v = text.view();
    const std::size_t first = v.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(platform::rtrim(v.substr(first)));
}

// Horizontal axis along YZERO across the plot width; each tick sits at XORG plus its value times
// SCALX.
void first_axis() {
    const CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    const bool mode_y = s.MODE == 'y';
    const Ticks t = ticks(s.TMIN, s.TMAX);
    colour("BLACK");
    LINE(g.XLEFT, g.YZERO, g.XRIGHT, g.YZERO);
    // One-decimal texts such as "   0.2" are shifted four layout units left, and integer texts
    // three.
    const std::int32_t f = t.step < 1.0 ? 4 : 3;
    for (int j = 1; j <= t.count; ++j) {
        const std::int32_t x = g.XORG + nint_plot(t.values(j) * g.SCALX);
        colour("BLACK");
        LINE(x, g.YZERO - g.DU, x, g.YZERO + g.DU);
        std::int32_t d;
        if (mode_y) {
            // In mode y a label whose second character is '0', such as "+0    ", moves 70 units
            // right. In mode n the first label moves 25 right and the rest 10 left.
            d = t.texts(j)(2) == '0' ? 70 : 10;
        } else {
            d = j == 1 ? 25 : -10;
        }
        text_at(t.texts(j).view(), x - f * g.DU + d, g.YZERO + g.DU + 15);
    }
    colour(mode_y ? "BLUE" : "BLACK");
    // The title sits above the right end of the axis, and its decade exponent is the one used by
    // the tick texts.
    text_at(title(mode_y ? "i in A /1E" : "t in s /1E", t.exponent), g.XRIGHT - 25 * g.DU, g.YZERO + 5 * g.DU);
}

void vertical_axis() {
    const CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    const bool mode_y = s.MODE == 'y';
    // The vertical range comes from the geometry's YLO..YHI, not from the CB2D ranges.
    const Ticks t = ticks(g.YLO, g.YHI);
    colour("BLACK");
    LINE(g.XZERO, g.YBOT, g.XZERO, g.YTOP);
    // Labels are right-justified to end left of the axis; justification is set back to LEFT
    // afterwards because every later text assumes it.
    TXTJUS(textDescriptor("RIGHT"));
    for (int j = 1; j <= t.count; ++j) {
        const std::int32_t y = g.YORG + nint_plot(t.values(j) * g.SCALY);
        colour("BLACK");
        // With the voltage scale shown, the tick only reaches the axis from the left, leaving the
        // right side to the voltage ticks.
        LINE(g.XZERO - g.DU, y, s.UFLAG == 1 ? g.XZERO : g.XZERO + g.DU, y);
        std::int32_t d = 20;
        if (mode_y && t.texts(j)(2) == '0') d = 70;
        colour(mode_y ? "BLACK" : "BLUE");
        text_at(platform::rtrim(t.texts(j).view()), g.XZERO - 12 * g.DU + 180, y - 2 * g.DU + d);
    }
    TXTJUS(textDescriptor("LEFT"));
    // In mode y the vertical axis is labelled as voltage, and in mode n as current.
    if (mode_y) {
        colour("RED");
        text_at(title("u in V /1E", t.exponent), g.XZERO - 22 * g.DU, g.YZERO + 7 * g.DU);
    } else {
        colour("BLUE");
        text_at(title("i in A /1E", t.exponent), g.XZERO - 22 * g.DU, g.YTOP + 3 * g.DU + 2);
    }
}

// The voltage ticks share the vertical axis line but use their own scale SCALU from the same
// origin YORG.
void voltage_scale() {
    const CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    const Ticks t = ticks(s.UMIN, s.UMAX);
    std::int32_t last = 0;
    for (int j = 1; j <= t.count; ++j) {
        const std::int32_t y = g.YORG + nint_plot(t.values(j) * g.SCALU);
        // Ticks closer than one layout unit to the last drawn one would overprint it.
        if (std::llabs(static_cast<long long>(y) - last) < g.DU) continue;
        last = y;
        colour("BLACK");
        // When IFLAG is 1 the tick runs only from the axis to the right.
        LINE(s.IFLAG == 1 ? g.XZERO : g.XZERO - g.DU, y, g.XZERO + g.DU, y);
        const std::string label = without_leading_blanks(t.texts(j));
        // A label starting with "0.0" sits 5 units higher instead of 20 lower.
        const std::int32_t d = label.rfind("0.0", 0) == 0 ? -5 : 20;
        colour("RED");
        text_at(label, g.XZERO + 2 * g.DU, y - 2 * g.DU + d);
    }
    colour("RED");
    text_at(title("u in V /1E", t.exponent), g.XZERO + 11 * g.DU, g.YTOP + 5 * g.DU);
}

// The power ticks start from YZERO rather than YORG, at the right edge of the plot area.
void power_axis() {
    const CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    const Ticks t = ticks(s.PMIN, s.PMAX);
    colour("BLACK");
    LINE(g.XRIGHT, g.YZERO, g.XRIGHT, g.YTOP);
    for (int j = 1; j <= t.count; ++j) {
        // The tick positions come from the power values times SCALP.
        const std::int32_t y = g.YZERO + nint_plot(t.values(j) * g.SCALP);
        colour("BLACK");
        LINE(g.XRIGHT - g.DU, y, g.XRIGHT + g.DU, y);
        colour("ORANGE");
        text_at(without_leading_blanks(t.texts(j)), g.XRIGHT + 2 * g.DU, y - 2 * g.DU + 20);
    }
    colour("ORANGE");
    text_at(title("p in W /1E", t.exponent), g.XRIGHT - 28 * g.DU + 100, g.YTOP + 3 * g.DU);
}

// The ten-column E form, for example 0.5 gives "5.0000E-01".
std::string number_text(double v) {
    platform::FText<10> t;
    viewer::RTOTXT(v, t);
    return t.str();
}

// A bound's text in the range line of mode n: from its second character
// when its first is blank.
std::string bound_text(double v) {
    std::string t = number_text(v);
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

// Puts a piece one column after the last non-blank character of the line,
// within the line's length.
void append_after_last(platform::FText<90>& line, std::string_view piece, std::size_t field) {
    // Short pieces are padded to the field width, so with 26 each flag's piece takes at least 26
    // columns. Characters beyond column 90 are dropped.
    std::string p(piece);
    if (p.size() < field) p.resize(field, ' ');
    // The trimmed length is the index just after the last non-blank character, and each piece
    // starts with its own blank as the separator.
    std::size_t at = line.trimmed().size();
    for (std::size_t c = 0; c < p.size() && at + c < 90; ++c) line.c[at + c] = p[c];
}

void comment_and_range_lines() {
    CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    colour("BLACK");
    const std::int32_t y_comment = g.PAGEH - 14 * g.DU + 30;
    if (s.MODE == 'y') {
        const std::string_view words = MSGT(70);
        // Message 70's first 18 characters, padded with blanks, overwrite NAMSRC columns 73 to 90,
        // which changes the state record itself.
        for (std::size_t c = 0; c < 18; ++c) s.NAMSRC(73 + c) = c < words.size() ? words[c] : ' ';
        text_at(s.NAMSRC.view(), g.DU, y_comment);
    } else {
        // Mode n shows only the first 72 columns, the ones copied from the first comment line.
        text_at(s.NAMSRC.view().substr(0, 72), g.DU, y_comment);
    }
    text_at(s.COMNT2.view(), g.DU, g.PAGEH - 10 * g.DU + 30);

    const std::int32_t y_range = g.PAGEH - 6 * g.DU + 30;
    if (s.MODE == 'y') {
        auto word = [](int k) { return std::string(platform::rtrim(MSGT(k))) + " "; };
        // The words come from messages 71 to 74, each trimmed and followed by one blank, and the
        // line is cut or padded to 80 characters.
        std::string line = word(71) + number_text(s.TMIN) + word(72) + number_text(s.TMAX) + word(73) +
                           number_text(s.UMIN) + word(72) + number_text(s.UMAX) +
                           std::string(platform::rtrim(MSGT(74)));
        line.resize(80, ' ');
        text_at(line, g.DU, y_range);
    } else {
        // For example, 0 to 0.5 gives "t=0.0000E+00:5.0000E-01s"; the i, u and p pieces follow in
        // that order, each only when its flag is 1.
        platform::FText<90> line("t=" + bound_text(s.TMIN) + ":" + bound_text(s.TMAX) + "s");
        if (s.IFLAG == 1) append_after_last(line, " i=" + number_text(s.IMIN) + ":" + number_text(s.IMAX) + "A", 26);
        if (s.UFLAG == 1) append_after_last(line, " u=" + number_text(s.UMIN) + ":" + number_text(s.UMAX) + "V", 26);
        // The power piece always starts from 0 rather than PMIN, and a field of 0 adds no padding.
        if (s.PFLAG == 1) append_after_last(line, " p=0:" + number_text(s.PMAX) + "W", 0);
        text_at(line.view(), g.DU, y_range);
    }
}

}  // namespace

// The axes come first, the mode n scales next, and the texts last; the power axis also needs a
// power factor above TINY.
void plot_axes_and_texts() {
    const CB2DRecord& s = CB2D;
    first_axis();
    vertical_axis();
    if (s.MODE == 'n') {
        if (s.UFLAG == 1) voltage_scale();
        if (s.PFLAG == 1 && PLTGEO.FACP > TINY) power_axis();
    }
    comment_and_range_lines();
}

}  // namespace curvix
