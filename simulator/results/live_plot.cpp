// The live plot window of a new run: the screen device and the page, a
// window of 5/8 of the screen's width at its top right, one plot area with a
// time axis and three value axes (current, voltage, power) that share one
// vertical scale, the legend, the run's comment lines and a line with the
// four ranges. The scale words it leaves place every later point.
#include <cmath>
#include <string>
#include <string_view>

#include "plotlib/life/entries.h"
#include "simulator/results/live_plot.h"
#include "simulator/results/live_plot_detail.h"

namespace sim {

namespace {

using live::descriptor;
using live::nint;

// a/b, or 0 for an empty range (a run without transient has TE = TA).
double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

const platform::FText<7>& BLACK = live::curve_colour(8);
const platform::FText<7>& BLUE = live::curve_colour(1);
const platform::FText<7>& RED = live::curve_colour(3);
const platform::FText<7>& ORANGE = live::curve_colour(2);

void colour(const platform::FText<7>& name) { COLOR(descriptor(name)); }

// Page geometry of the plot area, in plot units.
struct Frame {
    int k = 0;                   // layout unit
    int xl = 0, xr = 0, yt = 0, yb = 0;
    int xax = 0, yax = 0;        // page x of the value axes, page y of the time axis
};

// One axis as AXSCAL gives it.
struct Axis {
    TickValues ticks{};
    TickTexts texts;
    int count = 0, n = 0;
    double step = 1.0;
};

Axis scaled(double low, double high) {
    Axis a;
    AXSCAL(low, high, a.ticks, a.texts, a.count, a.n, a.step);
    return a;
}

// The 14-character title: its text and the decade, "/1E" and the sign with
// up to three digits of the exponent.
platform::FText<14> title(std::string_view head, int n) {
    platform::FText<6> exponent;
    ITOTXT(n, exponent);
    return platform::FText<14>(std::string(head) + exponent.str());
}

// A tick text shifted left until it starts with a non-blank (blanks fill in
// at its end), passed without its trailing blanks.
platform::FText<6> left_shifted(const platform::FText<6>& text) {
    std::string_view v = text.view();
    const std::size_t first = v.find_first_not_of(' ');
    return platform::FText<6>(first == std::string_view::npos ? std::string_view() : v.substr(first));
}

void message(const platform::FText<6>& text, std::size_t length, int x, int y) {
    MESSAG(descriptor(text, length), x, y);
}

void time_axis(const Frame& f, double ta, double te, double xfac, int ixoff) {
    const Axis a = scaled(ta, te);
    colour(BLACK);
    LINE(f.xl, f.yax, f.xr, f.yax);
    const int shift = a.step == 1.0 ? 3 * f.k : 4 * f.k;
    for (int j = 1; j <= a.count; ++j) {
        const int x = nint(xfac * a.ticks(j)) + ixoff;
        colour(BLACK);
        LINE(x, f.yax - f.k, x, f.yax + f.k);
        message(a.texts(j), 6, j == 1 ? x - shift + 25 : x - shift - 10, f.yax + f.k + 15);
    }
    const platform::FText<14> t = title("t in s /1E", a.n);
    colour(BLACK);
    MESSAG(descriptor(t), f.xr - 25 * f.k, f.yax + 5 * f.k + 2);
}

void current_axis(const Frame& f, double imin, double imax, double yfac, int iyoff) {
    const Axis a = scaled(imin, imax);
    colour(BLACK);
    LINE(f.xax, f.yb, f.xax, f.yt);
    TXTJUS(descriptor("RIGHT"));
    for (int j = 1; j <= a.count; ++j) {
        const int y = nint(yfac * a.ticks(j)) + iyoff;
        colour(BLACK);
        LINE(f.xax - f.k, y, f.xax, y);
        colour(BLUE);
        message(a.texts(j), 6, f.xax - 12 * f.k + 180, y - 2 * f.k + 20);
    }
    TXTJUS(descriptor("LEFT"));
    const platform::FText<14> t = title("i in A /1E", a.n);
    colour(BLUE);
    MESSAG(descriptor(t), f.xax - 22 * f.k, f.yt + 3 * f.k + 2);
}

// The voltage ticks point right from the current axis. D is the vertical
// offset of the last drawn label, against which a tick is tested.
void voltage_axis(const Frame& f, double umin, double umax, double yfac, double ufac, int iyoff) {
    const Axis a = scaled(umin, umax);
    int d = 0;
    for (int j = 1; j <= a.count; ++j) {
        const int y = nint(yfac * a.ticks(j) * ufac) + iyoff;
        if (std::abs(static_cast<long long>(y) - d) < f.k) continue;
        colour(BLACK);
        LINE(f.xax, y, f.xax + f.k, y);
        const platform::FText<6> text = left_shifted(a.texts(j));
        d = text.view().substr(0, 3) == "0.0" ? -5 : 20;
        colour(RED);
        message(text, text.trimmed().size(), f.xax + 2 * f.k, y - 2 * f.k + d);
    }
    const platform::FText<14> t = title("u in V /1E", a.n);
    colour(RED);
    MESSAG(descriptor(t), f.xax + 11 * f.k, f.yt + 3 * f.k);
}

void power_axis(const Frame& f, double pmin, double pmax, double yfac, double pfac) {
    const Axis a = scaled(pmin, pmax);
    colour(BLACK);
    LINE(f.xr, f.yax, f.xr, f.yt);
    for (int j = 1; j <= a.count; ++j) {
        const int y = nint(yfac * a.ticks(j) * pfac) + f.yax;
        colour(BLACK);
        LINE(f.xr - f.k, y, f.xr + f.k, y);
        const platform::FText<6> text = left_shifted(a.texts(j));
        colour(ORANGE);
        message(text, text.trimmed().size(), f.xr + 2 * f.k, y - 2 * f.k + 20);
    }
    const platform::FText<14> t = title("p in W /1E", a.n);
    colour(ORANGE);
    MESSAG(descriptor(t), f.xr - 28 * f.k + 100, f.yt + 3 * f.k);
}

// Puts text at characters from+1 ... of the work line (cut at its end).
void put(platform::FText<90>& line, std::size_t from, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && from + i < 90; ++i) line.c[from + i] = text[i];
}

// "t=TA:TEs i=IMIN:IMAXA u=UMIN:UMAXV p=0:PMAXW", each number in the ten
// characters of RTOTXT.
platform::FText<90> range_line(double ta, double te, double imin, double imax, double umin, double umax,
                               double pmax) {
    auto r = [](double x) {
        platform::FText<10> t;
        RTOTXT(x, t);
        return t.str();
    };
    platform::FText<90> line("t=" + r(ta) + ":" + r(te) + "s");
    put(line, line.trimmed().size(), " i=" + r(imin) + ":" + r(imax) + "A ");
    put(line, line.trimmed().size(), " u=" + r(umin) + ":" + r(umax) + "V ");
    put(line, line.trimmed().size(), " p=0:" + r(pmax) + "W");
    return line;
}

}  // namespace

void LIVPLT(const double& TA, const double& TE, const double& IMIN, const double& IMAX, double& UMIN, double& UMAX,
            const double& PMIN, double& PMAX, double& XFAC, double& YFAC, double& UFAC, double& PFAC,
            const platform::FText<72>& COMLN1, const platform::FText<72>& COMLN2, int& NYP, int& NXP, int& IXOFF,
            int& IYOFF) {
    // 1. Page and window: 5/8 of the screen's width with the page's aspect
    // ratio, 24 pixels below the top and 5 from the right edge.
    NYP = 2100;
    NXP = 2970;
    METAFL(descriptor("XWIN"));
    SETPAG(descriptor("DA4L"));
    int32_t w = 1600, h = 900;
    GETSCR(w, h);
    const int iw = static_cast<int>(w / 1.6);
    const int ih = static_cast<int>(w / (1.6 * std::sqrt(2.0)));
    WINDOW(w - iw - 5, 24, iw, ih);
    GRVINI();
    WINKEY(descriptor("RETURN"));
    WINMOD(descriptor("NOERASE"));
    ERRMOD(descriptor("PROTOCOL"), descriptor("OFF"));
    PAGFLL(255);
    WINFNT(descriptor("Arial"));
    SHDCHA();
    HEIGHT(36);

    // 2. Plot area; a current range without a negative part worth showing
    // leaves room for a taller legend block.
    Frame f;
    f.k = NXP / 160;
    f.xl = 24 * f.k;
    f.xr = NXP - 10 * f.k;
    f.yt = 2 * f.k;
    f.yb = NYP - 19 * f.k;
    if (IMIN >= 0.0 || -IMIN <= 0.06 * std::fabs(IMAX - IMIN)) f.yb = NYP - 28 * f.k;

    // 3. Scales: voltage and power are placed on the current's scale.
    XFAC = ratio(f.xr - f.xl, TE - TA);
    YFAC = ratio(f.yt - f.yb, IMAX - IMIN);
    if (std::fabs(UMIN) <= 1.0e-15) UMIN = -1.0e-15;
    if (std::fabs(UMAX) <= 1.0e-15) UMAX = 1.0e-15;
    UFAC = std::fmin(std::fabs(IMIN / UMIN), std::fabs(IMAX / UMAX));
    if (!(UFAC > 0.0)) UFAC = 1.0e-20;
    if (std::fabs(PMAX) <= 1.0e-15) PMAX = 1.0e-15;
    PFAC = std::fabs(IMAX / PMAX);

    // 4. Offsets and axis positions.
    IYOFF = f.yt - nint(IMAX * YFAC);
    f.yax = IYOFF;
    if (IMAX < 0.0) f.yax = f.yt;
    if (IMIN > 0.0) f.yax = f.yb;
    f.xax = f.xr - nint(TE * XFAC);
    if (TE < 0.0) f.xax = f.xr;
    if (TA > 0.0) f.xax = f.xl;
    IXOFF = (TA > 0.0) ? f.xl - nint(TA * XFAC) : f.xax;

    // 5. Legend: eight prints of ever shorter heads of one line, so that each
    // item ends up in the colour of its curve.
    const platform::FText<90> legend(
        "IDI (A)  PDIO (W)  UDIO (V)  IL (A)    UC (V)    UTR(V)    IG (A)    UG (V)    ");
    for (int kl = 8; kl >= 1; --kl) {
        colour(live::curve_colour(kl));
        MESSAG(descriptor(legend, static_cast<std::size_t>(10 * kl - 1)), f.k, NYP - 18 * f.k + 30);
    }

    // 6.-9. The axes.
    time_axis(f, TA, TE, XFAC, IXOFF);
    current_axis(f, IMIN, IMAX, YFAC, IYOFF);
    voltage_axis(f, UMIN, UMAX, YFAC, UFAC, IYOFF);
    power_axis(f, PMIN, PMAX, YFAC, PFAC);

    // 10. The run's comment lines.
    colour(BLACK);
    MESSAG(descriptor(COMLN1), f.k, NYP - 14 * f.k + 30);
    MESSAG(descriptor(COMLN2), f.k, NYP - 10 * f.k + 30);

    // 11. The ranges.
    const platform::FText<90> ranges = range_line(TA, TE, IMIN, IMAX, UMIN, UMAX, PMAX);
    colour(BLACK);
    MESSAG(descriptor(ranges), f.k, NYP - 6 * f.k + 30);

    // 12. The frame shows at once.
    SENDBF();
}

}  // namespace sim
