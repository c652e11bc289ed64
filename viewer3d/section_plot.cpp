// The intersection-line plot: the chosen lines of z over x or t in a window
// of their own with both axes, the plot file's text lines, the ranges and the
// lines' parameter values; and the frames of the picture sequences.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "plotlib/life/entries.h"
#include "viewer3d/survix_plots.h"
#include "viewer_common/number_texts.h"
#include "viewer_common/viewer_window.h"

namespace survix {

namespace {

constexpr std::int32_t PAGE_W = 2970;
constexpr std::int32_t PAGE_H = 2100;
// Integer division gives D = 18, the unit of every page offset below.
constexpr std::int32_t D = PAGE_W / 160;

constexpr const char* CYCLE[8] = {"BLACK  ", "RED    ", "GREEN  ", "BLUE   ",
                                  "CYAN   ", "YELLOW ", "ORANGE ", "MAGENTA"};

// Values are held to ±1e6 before rounding, so far-off points still fit an int32.
std::int32_t nint_limited(double p) { return static_cast<std::int32_t>(std::lround(std::clamp(p, -1.0e6, 1.0e6))); }

// A range without width gets one (v -+ 0.1|v|, or -+1 around 0), so that no
// scale divides by zero.
void widen(double& lo, double& hi) {
    // This widens a reversed range too, around lo; 5..5 becomes 4.5..5.5.
    if (hi > lo) return;
    const double v = lo;
    const double d = v == 0.0 ? 1.0 : 0.1 * std::fabs(v);
    lo = v - d;
    hi = v + d;
}

std::string rtotxt(double value) {
    platform::FText<10> text;
    viewer::RTOTXT(value, text);
    return text.str();
}

std::string itotxt(std::int32_t value) {
    platform::FText<6> text;
    viewer::ITOTXT(value, text);
    return text.str();
}

// Frame, scales and axis positions of the page.
struct Layout {
    // The page frame in pixels, with y growing downwards.
    std::int32_t left, right, top, bottom;
    // The abscissa and z ranges, each widened to a non-zero width.
    double a0, a1, zmin, zmax;
    double sx, sz;
    // ox and oz are the pixels of value 0. p0 is the x pixel of the z axis, and ay is the y pixel
    // of the abscissa axis.
    std::int32_t ox, oz, p0, ay;

    std::int32_t px(double a) const { return ox + nint_limited(a * sx); }
    std::int32_t pz(double z) const { return oz + nint_limited(z * sz); }
};

Layout layout(char direction) {
    const CB3DRecord& s = CB3D;
    Layout g{};
    // With D 18 the frame is x 432..2520 and y 36..1848.
    g.left = 24 * D;
    g.right = PAGE_W - 25 * D;
    g.top = 2 * D;
    g.bottom = PAGE_H - 14 * D;
    // When z has no negative part, or its negative part is at most 6% of the range, the bottom
    // rises by 9D to 1686. This leaves room for the abscissa labels.
    if (s.ZMIN >= 0.0 || -s.ZMIN <= 0.06 * std::fabs(s.ZMAX - s.ZMIN)) g.bottom -= 9 * D;
    g.a0 = direction == 'x' ? s.XMIN : s.TMIN;
    g.a1 = direction == 'x' ? s.XMAX : s.TMAX;
    widen(g.a0, g.a1);
    g.zmin = s.ZMIN;
    g.zmax = s.ZMAX;
    widen(g.zmin, g.zmax);
    // sz is negative because top < bottom, so larger z is drawn higher.
    g.sx = (g.right - g.left) / (g.a1 - g.a0);
    // Either branch puts a0 at left and a1 at right, up to rounding. It anchors the end that keeps
    // the origin term smaller.
    g.ox = g.a0 > 0.0 ? g.left - nint_limited(g.a0 * g.sx) : g.right - nint_limited(g.a1 * g.sx);
    g.sz = (g.top - g.bottom) / (g.zmax - g.zmin);
    g.oz = g.top - nint_limited(g.zmax * g.sz);
    // The z axis stands at x = 0 when the range holds zero, otherwise at the nearer frame edge.
    // The abscissa axis is placed at z = 0 in the same way.
    g.p0 = g.a0 > 0.0 ? g.left : (g.a1 < 0.0 ? g.right : g.px(0.0));
    g.ay = g.zmin > 0.0 ? g.bottom : (g.zmax < 0.0 ? g.top : g.pz(0.0));
    return g;
}

void open_window(bool frame, const std::string& png_file) {
    // A sequence frame with EARLY set goes to a PNG file and sets no font. Every other picture
    // opens a screen window.
    const bool fonts = !(frame && EARLY);
    if (frame && EARLY) {
        METAFL(textDescriptor("PNG"));
        SETFIL(textDescriptor(png_file));
    } else {
        METAFL(textDescriptor("XWIN"));
    }
    viewer::open_page_window();
    note_library_open(true);
    // The screen plot waits for RETURN and does not erase the page.
    if (!frame) {
        WINKEY(textDescriptor("RETURN"));
        WINMOD(textDescriptor("NOERASE"));
    }
    ERRMOD(textDescriptor("PROTOCOL"), textDescriptor("OFF"));
    PAGFLL(255);
    if (fonts) WINFNT(textDescriptor("Arial"));
    SHDCHA();
    HEIGHT(36);
}

// The points of one line: over x at t number j, or over t at x number j.
void draw_line(const Layout& g, char direction, const double* Z, int j, std::string_view colour_each_segment) {
    const CB3DRecord& s = CB3D;
    const bool over_x = direction == 'x';
    const int count = over_x ? s.NX : s.NY;
    // The first point's abscissa is kept at or above min − 1e5·range.
    auto abscissa = [&](int i) {
        double a = over_x ? s.X(i) : s.T(i);
        if (i == 1) {
            const double floor_ = over_x ? s.XMIN - 100000.0 * (s.XMAX - s.XMIN) : s.TMIN - 100000.0 * (s.TMAX - s.TMIN);
            a = std::max(a, floor_);
        }
        return a;
    };
    // zidx(i, j, NY) indexes grid point x i, t j. Over x the fixed index j is the t number, over t
    // it is the x number.
    auto value = [&](int i) { return over_x ? Z[zidx(i, j, s.NY)] : Z[zidx(j, i, s.NY)]; };
    // count − 1 segments are drawn, so an axis with one value draws nothing.
    for (int i = 1; i < count; ++i) {
        // Frames set their colour per segment; the plain plot keeps the colour set by its caller.
        if (!colour_each_segment.empty()) plot_colour(colour_each_segment);
        plot_line(g.px(abscissa(i)), g.pz(value(i)), g.px(abscissa(i + 1)), g.pz(value(i + 1)));
    }
}

void axes(const Layout& g, char direction) {
    const CB3DRecord& s = CB3D;
    Ticks TICKV{};
    TickLabels TLAB;
    std::int32_t N = 0, IEXP = 0;
    double STEP = 0.0;

    // Abscissa.
    double a = g.a0, b = g.a1;
    // AXSCL3 returns the ticks, labels, count N, exponent IEXP and STEP; the last argument is 0
    // for a linear scale and 1 for a log scale.
    AXSCL3(a, b, TICKV, TLAB, N, IEXP, STEP, 0);
    plot_colour("BLACK");
    plot_line(g.left, g.ay, g.right, g.ay);
    // Labels are shifted left by 3D when STEP ≥ 1 and by 6D otherwise.
    const std::int32_t k = STEP >= 1.0 ? 3 : 6;
    const std::int32_t shift = TLAB(1).view().substr(3, 3) == "0.0" ? 60 : 20;
    for (int j = 1; j <= N; ++j) {
        const std::int32_t xp = g.px(TICKV(j));
        plot_line(xp, g.ay - D, xp, g.ay + D);
        plot_text(TLAB(j).view(), xp - k * D + shift, g.ay + 2 * D);
    }
    const std::string title = std::string(direction == 'x' ? "x in cm /1E" : "t in s /1E") + itotxt(IEXP);
    plot_text(title, g.right - 25 * D, g.ay + 6 * D);

    // z axis.
    a = g.zmin;
    b = g.zmax;
    TLAB = TickLabels{};
    AXSCL3(a, b, TICKV, TLAB, N, IEXP, STEP, s.LOGZ ? 1 : 0);
    plot_colour("BLACK");
    plot_line(g.p0, g.bottom, g.p0, g.top);
    // z labels are right-justified 2D left of the axis; the justification goes back to LEFT
    // afterwards.
    TXTJUS(textDescriptor("RIGHT"));
    for (int j = 1; j <= N; ++j) {
        const std::int32_t yp = g.pz(TICKV(j));
        plot_line(g.p0 - D, yp, g.p0 + D, yp);
        plot_text(TLAB(j).view(), g.p0 - 2 * D, yp - 2 * D + 20);
    }
    TXTJUS(textDescriptor("LEFT"));
    // The title carries the exponent only on a linear z axis.
    plot_text(s.LOGZ ? std::string("log(z)") : "z/1E" + itotxt(IEXP), g.p0 - 23 * D, 2 * D);
    plot_text("z/" + s.ZUNIT.str(), g.p0 - 23 * D, 5 * D);
}

}  // namespace

std::string_view frame_notice() {
    // The text is built once, padded to 72 characters, and kept for the whole run.
    static const std::string notice = [] {
        std::string t = "SURVIX picture sequence: one intersection line per frame, in list order";
        t.resize(72, ' ');
        return t;
    }();
    return notice;
}

void section_plot(const SectionChoice& choice, const double* Z1A, Text7& COL1) {
    const CB3DRecord& s = CB3D;
    open_window(false, {});
    const Layout g = layout(choice.direction);

    for (int k = 1; k <= choice.count; ++k) {
        // COL1 of the caller is overwritten, so it holds the last line's colour afterwards.
        if (choice.colours == 'y') COL1 = CYCLE[(k - 1) % 8];
        plot_colour(COL1.view());
        draw_line(g, choice.direction, Z1A, choice.list(k), {});
    }
    axes(g, choice.direction);

    // Text lines.
    plot_text(s.TXT1.view(), D, PAGE_H - 13 * D);
    plot_text(s.TXT2.view(), D, PAGE_H - 9 * D);
    // Under LOGZ the bounds hold logarithms, and 10^ gives back the linear range.
    const double z0 = s.LOGZ ? std::pow(10.0, s.ZMIN) : s.ZMIN;
    const double z1 = s.LOGZ ? std::pow(10.0, s.ZMAX) : s.ZMAX;
    const std::string ranges = "x=" + rtotxt(s.XMIN) + ":" + rtotxt(s.XMAX) + "cm" + " t=" + rtotxt(s.TMIN) + ":" +
                               rtotxt(s.TMAX) + "s" + " z=" + rtotxt(z0) + ":" + rtotxt(z1) + s.ZUNIT.str();
    plot_text(ranges, D, PAGE_H - 5 * D);

    // Parameters of the lines.
    SIMPLX();
    HEIGHT(18);
    WINFNT(textDescriptor("Courier New"));
    if (choice.parameters == 'y') {
        const bool over_x = choice.direction == 'x';
        plot_colour("BLACK");
        plot_text(MSGT(over_x ? 151 : 152), PAGE_W - 21 * D, 2 * D);
        // At most 56 values are listed, 2D apart from y 4D. The 56th lands at 2052 on the
        // 2100-pixel page.
        const int shown = std::min<std::int32_t>(choice.count, 56);
        for (int k = 1; k <= shown; ++k) {
            const int j = choice.list(k);
            plot_colour(choice.colours == 'y' ? std::string_view(CYCLE[(k - 1) % 8]) : COL1.view());
            // Each value is the fixed coordinate of its line: T(j) over x, X(j) over t.
            plot_text(rtotxt(over_x ? s.T(j) : s.X(j)), PAGE_W - 20 * D, 2 * D + 2 * D * k);
        }
    }
}

void section_frame(const SectionChoice& choice, int frame, const double* Z1A, const double* Z2A, const double* Z3A,
                   std::int32_t VIDCON, std::int32_t VIDCUR, const std::string& name) {
    CB3DRecord& s = CB3D;
    open_window(true, name);
    // Frames always show one line over x, whatever direction was chosen.
    const Layout g = layout('x');
    const int j = choice.list(frame);

    draw_line(g, 'x', Z1A, j, "BLUE");
    // Z2A is drawn when either switch is set; Z3A only with VIDCUR.
    if (VIDCON != 0 || VIDCUR != 0) draw_line(g, 'x', Z2A, j, "RED");
    if (VIDCUR != 0) draw_line(g, 'x', Z3A, j, "GREEN");
    axes(g, 'x');

    SIMPLX();
    if (!EARLY) WINFNT(textDescriptor("Arial"));
    HEIGHT(36);
    std::string unit;
    if (VIDCON != 0) unit = EARLY ? "P&N(cm**-3)" : "p&n(cm**-3)";
    // With both switches set, the current text wins because it is assigned last.
    if (VIDCUR != 0) unit = EARLY ? " J(A/cm**2)" : " j(A/cm**2)";
    // The unit overwrites TXT1 from its 80th character and stays in the shared record after the
    // frame.
    if (!unit.empty()) std::copy(unit.begin(), unit.end(), s.TXT1.c + 79);
    plot_text(s.TXT1.view(), D, PAGE_H - 13 * D);
    plot_text(s.TXT2.view(), D, PAGE_H - 9 * D);
    plot_text(frame_notice(), D, PAGE_H - 5 * D);

    SIMPLX();
    HEIGHT(18);
    if (!EARLY) WINFNT(textDescriptor("Courier New"));
    plot_colour("BLACK");
    plot_text(MSGT(151), PAGE_W - 21 * D, 2 * D);
    // The t value of this frame's line sits under the heading, at 4D.
    plot_text(rtotxt(s.T(j)), PAGE_W - 20 * D, 4 * D);
}

}  // namespace survix
