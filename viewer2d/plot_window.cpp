// The plot window: the library opened on a screen window of 5/8 of the
// screen's width, the plot area laid out on the page, every quantity brought
// onto the one vertical scale of the current (mode n) or of the voltage
// (mode y), the legend of the column headers, and the curves clipped to the
// ranges segment by segment.
#include <algorithm>
#include <cmath>
#include <string>

#include "plotlib/life/entries.h"
#include "viewer2d/curvix_state.h"
#include "viewer_common/viewer_window.h"

namespace curvix {

namespace {

constexpr double TINY = 1.0e-15;

// Colour keywords of the files 01 to 08.
constexpr std::string_view FILE_COLOURS[MAXFIL] = {"BLUE   ", "ORANGE ", "RED    ", "GREEN  ",
                                                   "MAGENTA", "CYAN   ", "YELLOW ", "BLACK  "};

void open_window() {
    METAFL(textDescriptor("XWIN"));
    viewer::open_page_window();
    note_library_open(true);
    WINKEY(textDescriptor("RETURN"));
    WINMOD(textDescriptor("NOHOLD"));
    ERRMOD(textDescriptor("PROTOCOL"), textDescriptor("OFF"));
    PAGFLL(255);
    WINFNT(textDescriptor("Arial"));
    SHDCHA();
    HEIGHT(36);
}

void layout() {
    CB2DRecord& s = CB2D;
    PlotGeometry& g = PLTGEO;
    g.DU = g.PAGEW / 160;
    g.XLEFT = 24 * g.DU;
    g.XRIGHT = g.PAGEW - 9 * g.DU;
    g.YTOP = g.DU;
    g.YLO = s.MODE == 'y' ? s.UMIN : s.IMIN;
    g.YHI = s.MODE == 'y' ? s.UMAX : s.IMAX;
    g.YBOT = g.PAGEH - (s.MODE == 'y' ? 14 : 19) * g.DU;
    // Room below the first axis only when the range reaches well below zero.
    if (!(g.YLO < 0.0 && -g.YLO > 0.06 * std::fabs(g.YHI - g.YLO))) g.YBOT -= 9 * g.DU;
    g.SCALX = (g.XRIGHT - g.XLEFT) / (s.TMAX - s.TMIN);
    g.SCALY = (g.YTOP - g.YBOT) / (g.YHI - g.YLO);
}

// A factor that is not a positive finite number cannot be divided out again.
double usable_factor(double f) { return f > 0.0 && std::isfinite(f) ? f : 1.0e-20; }

void scale_rules() {
    CB2DRecord& s = CB2D;
    PlotGeometry& g = PLTGEO;
    s.PMIN = 0.0;
    if (s.UFLAG == 1 && s.UMAX > 0.0 && s.UMIN > 0.0) s.UMIN = 0.0;
    if (std::fabs(s.IMIN) <= TINY) s.IMIN = -TINY;
    if (s.UFLAG == 1) {
        if (std::fabs(s.UMIN) <= TINY) s.UMIN = -TINY;
        if (std::fabs(s.UMAX) <= TINY) s.UMAX = TINY;
        double f;
        if (std::fabs(s.IMAX) <= TINY) {
            f = std::fabs(s.IMIN / s.UMIN);
        } else if (std::fabs(s.IMIN) <= TINY) {
            f = std::fabs(s.IMAX / s.UMAX);
        } else {
            f = std::fmin(std::fabs(s.IMIN / s.UMIN), std::fabs(s.IMAX / s.UMAX));
        }
        g.FACU = usable_factor(f);
        for (int i = 1; i <= s.NFILES; ++i) {
            if (s.UNITCH(i) != 'V') continue;
            for (int k = 1; k <= s.NPT; ++k) s.YVAL(i, k) *= g.FACU;
        }
        g.SCALU = g.SCALY * g.FACU;
    }
    if (s.PFLAG == 1) {
        if (std::fabs(s.PMAX) <= TINY) s.PMAX = TINY;
        g.FACP = std::fabs(s.IMAX / s.PMAX);
        if (!std::isfinite(g.FACP)) g.FACP = 0.0;
        if (g.FACP > TINY) {
            for (int i = 1; i <= s.NFILES; ++i) {
                if (s.UNITCH(i) != 'W') continue;
                for (int k = 1; k <= s.NPT; ++k) s.YVAL(i, k) *= g.FACP;
            }
        }
        g.SCALP = g.SCALY * g.FACP;
    }
}

void origins() {
    const CB2DRecord& s = CB2D;
    PlotGeometry& g = PLTGEO;
    g.YORG = g.YTOP - nint_plot(g.YHI * g.SCALY);
    g.YZERO = g.YORG;
    if (g.YHI < 0.0) g.YZERO = g.YTOP;
    if (g.YLO > 0.0) g.YZERO = g.YBOT;
    g.XZERO = g.XRIGHT - nint_plot(s.TMAX * g.SCALX);
    if (s.TMAX < 0.0) g.XZERO = g.XRIGHT;
    if (s.TMIN > 0.0) g.XZERO = g.XLEFT;
    g.XORG = s.TMIN > 0.0 ? g.XLEFT - nint_plot(s.TMIN * g.SCALX) : g.XRIGHT - nint_plot(s.TMAX * g.SCALX);
}

}  // namespace

void build_legend() {
    CB2DRecord& s = CB2D;
    PlotGeometry& g = PLTGEO;
    g.LEGEND = "";
    int fill = 1;
    int previous = 0;
    for (int i = 1; i <= s.NFILES; ++i) {
        platform::FText<90>& title = s.TITLE(i);
        const std::string_view v = title.view();
        const std::size_t lead = v.find_first_not_of(' ');
        title = lead == std::string_view::npos ? std::string_view() : std::string(v.substr(lead));
        const int last = static_cast<int>(title.trimmed().size());
        int found = 0;
        for (int l = last - 1; l >= 2; --l) {
            if (title(static_cast<std::size_t>(l) - 1) == ' ' && title(static_cast<std::size_t>(l)) == ' ') {
                found = l;
                break;
            }
        }
        if (found > 0) {
            std::string entry(title.view().substr(static_cast<std::size_t>(found), static_cast<std::size_t>(last - found)));
            if (entry.size() > 9) entry.resize(9);
            const std::string_view trimmed = platform::rtrim(entry);
            for (std::size_t c = 0; c < trimmed.size() && fill + static_cast<int>(c) <= 90; ++c) {
                g.LEGEND(static_cast<std::size_t>(fill) + c) = trimmed[c];
            }
            previous = std::min(fill + static_cast<int>(trimmed.size()), 90);
            fill += static_cast<int>(trimmed.size()) + 2;
        }
        g.LEGPOS(i) = previous;
    }
}

void draw_curve(int position, std::string_view colour) {
    const CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;
    const bool mode_n = s.MODE == 'n';
    for (int k = 2; k <= s.NPT; ++k) {
        const double t0 = s.TVAL(k - 1), t1 = s.TVAL(k);
        const double v0 = s.YVAL(position, k - 1), v1 = s.YVAL(position, k);
        if (mode_n && (t0 >= s.TMAX || t1 <= s.TMIN)) continue;
        double at = t0, av = v0, bt = t1, bv = v1;
        // The ends at the bounds of the first axis.
        if (at < s.TMIN && t1 != t0) {
            av = v0 + (s.TMIN - t0) * (v1 - v0) / (t1 - t0);
            at = s.TMIN;
        }
        if (bt > s.TMAX && t1 != t0) {
            bv = v0 + (s.TMAX - t0) * (v1 - v0) / (t1 - t0);
            bt = s.TMAX;
        }
        if ((av > g.YHI && bv > g.YHI) || (av < g.YLO && bv < g.YLO)) continue;
        // The ends at the vertical bounds, on the line through the data points.
        auto at_level = [&](double level, double& t, double& v) {
            if (v1 != v0) t = t0 + (level - v0) * (t1 - t0) / (v1 - v0);
            v = level;
        };
        if (av > g.YHI) at_level(g.YHI, at, av);
        else if (av < g.YLO) at_level(g.YLO, at, av);
        if (bv > g.YHI) at_level(g.YHI, bt, bv);
        else if (bv < g.YLO) at_level(g.YLO, bt, bv);
        COLOR(textDescriptor(colour));
        LINE(g.XORG + nint_plot(at * g.SCALX), g.YORG + nint_plot(av * g.SCALY), g.XORG + nint_plot(bt * g.SCALX),
             g.YORG + nint_plot(bv * g.SCALY));
    }
}

void plot_curves() {
    CB2DRecord& s = CB2D;
    PlotGeometry& g = PLTGEO;
    // 1. The characteristic keeps its points on the window's border.
    if (s.MODE == 'y') {
        for (int k = 1; k <= s.NPT; ++k) {
            s.TVAL(k) = std::clamp(s.TVAL(k), s.TMIN, s.TMAX);
            s.YVAL(s.IU, k) = std::clamp(s.YVAL(s.IU, k), s.UMIN, s.UMAX);
        }
    }
    // 2. to 5.
    open_window();
    layout();
    scale_rules();
    origins();

    if (s.MODE == 'y') {
        draw_curve(s.IU, FILE_COLOURS[0]);
        COLOR(textDescriptor(FILE_COLOURS[0]));
        return;
    }
    // 6. and 7. The curves from the last list position to the first; each
    // writes the legend up to its own entry in its colour.
    build_legend();
    const std::string legend = drawn_text(g.LEGEND.view());
    for (int i = s.NFILES; i >= 1; --i) {
        const std::string_view colour = FILE_COLOURS[s.FILENO(i) - 1];
        draw_curve(i, colour);
        COLOR(textDescriptor(colour));
        if (g.LEGPOS(i) > 0) {
            MESSAG(textDescriptor(std::string_view(legend).substr(0, static_cast<std::size_t>(g.LEGPOS(i)))), g.DU,
                   g.PAGEH - 18 * g.DU + 30);
        }
    }
}

}  // namespace curvix
