// The main program of the 3-D viewer: the run from the choice of a plot file
// through the cut, the z data, the z range, the logarithm, the interpolation
// and the kind of picture to the surface pictures with their turning loop or
// the intersection lines.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer3d/survix_main.h"
#include "viewer3d/survix_state.h"

namespace survix {

namespace {

constexpr std::string_view COLOURS[8] = {"BLACK  ", "RED    ", "GREEN  ", "BLUE   ",
                                         "CYAN   ", "YELLOW ", "ORANGE ", "MAGENTA"};

void fmt_line(std::string_view format, std::initializer_list<platform::FmtItem> items) {
    for (const std::string& r : platform::format_records(format, items)) write_line(r);
}

void t_line() { fmt_line("(A6, 1PE14.7, A7, 1PE14.7, A)", {" tmin=", CB3D.TMIN, " tmax=", CB3D.TMAX, " s"}); }

void x_line(bool with_defaults) {
    std::string tail = " cm";
    if (with_defaults) tail.append(MSGC(29));
    fmt_line("(A6, 1PE14.7, A7, 1PE14.7, A)", {" xmin=", CB3D.XMIN, " xmax=", CB3D.XMAX, tail});
}

void z_line(bool after_dialogue) {
    std::string tail = " ";
    if (after_dialogue) {
        tail.append(CB3D.ZUNIT.view());
    } else {
        tail.append(CB3D.ZUNIT.trimmed()).append(MSGC(29));
    }
    fmt_line("(A6, 1PE14.7, A7, 1PE14.7, A)", {" zmin=", CB3D.ZMIN, " zmax=", CB3D.ZMAX, tail});
}

// Two real-number questions for the bounds of one range, asked again from
// the first until both are read and the upper is above the lower.
void ask_bounds(int pair_min, int pair_max, double& lo, double& hi) {
    for (;;) {
        if (ask_real(pair_min, 33, lo) && ask_real(pair_max, 33, hi) && hi > lo) return;
        before_repeat();
    }
}

// Whole-number question: the prompt written by `prompt`, a field of `width`
// characters, 0 for the default, accepted lo..hi.
template <typename Prompt>
std::int32_t ask_whole(int width, std::int32_t def, std::int32_t lo, std::int32_t hi, Prompt prompt) {
    for (;;) {
        prompt();
        std::int32_t v = 0;
        if (read_whole(width, v)) {
            if (v == 0) v = def;
            if (v >= lo && v <= hi) return v;
        }
        before_repeat();
    }
}

// A real-number question repeated from its prompt until `accept` holds.
template <typename Accept>
void ask_real_until(int pair, int hint, double& target, Accept accept) {
    for (;;) {
        if (ask_real(pair, hint, target) && accept(target)) return;
        before_repeat();
    }
}

void colour_list() {
    for (int k = 70; k <= 77; ++k) write_msg(k);
}

void view_line(const RunValues& v) {
    const std::string beta = std::string(MSGC(81)) + "  BETA =";
    const std::string per = std::string(MSGC(81)) + "  PER =";
    fmt_line("(A8, 1PE10.3, A13, 1PE10.3, A12, 1PE10.3)", {" ALPHA =", v.ALPHA, beta, v.BETA, per, v.PER});
}

void default_lines(const RunValues& v) {
    fmt_line("(A, 1PE10.3, A)", {MSGC(83), v.ALPHA, ")"});
    fmt_line("(A, 1PE10.3, A)", {MSGC(84), v.BETA, ")"});
    fmt_line("(A, 1PE10.3, A)", {MSGC(85), v.PER, ")"});
}

void ask_angles(RunValues& v) {
    auto in_range = [](double a) { return a >= -360.0 && a <= 360.0; };
    ask_real_until(91, 94, v.ALPHA, in_range);
    ask_real_until(92, 94, v.BETA, in_range);
}

// Applies f to the values 1..NX*NY of Z1 and of the companion arrays in use.
template <typename F>
void each_array(const RunValues& v, F f) {
    f(Z1);
    if (v.VIDCON != 0 || v.VIDCUR != 0) f(Z2);
    if (v.VIDCUR != 0) f(Z3);
}

}  // namespace

// Equal bounds of a range, as a single grid value gives them, are widened
// to v -+ 0.1|v| (-+1 when v is 0).
void widen_equal_bounds(double& lo, double& hi) {
    if (lo != hi) return;
    const double v = lo;
    const double d = v == 0.0 ? 1.0 : 0.1 * std::fabs(v);
    lo = v - d;
    hi = v + d;
}

void banner() {
    write_msg(1);
    write_msg(2);
    write_msg(3);
    write_blank();
}

void range_step(RunValues& v) {
    CB3D.XMIN = CB3D.X(1);
    CB3D.XMAX = CB3D.X(CB3D.NX);
    CB3D.TMIN = CB3D.T(1);
    CB3D.TMAX = CB3D.T(CB3D.NY);
    if (CB3D.NX <= 1 && CB3D.NY <= 1) {
        widen_equal_bounds(CB3D.XMIN, CB3D.XMAX);
        widen_equal_bounds(CB3D.TMIN, CB3D.TMAX);
        return;
    }
    for (;;) {
        if (CB3D.NY > 1) t_line();
        if (CB3D.NX > 1) x_line(true);
        write_blank();
        if (ask_yes_no(15, 'y') == 'y') break;
        if (CB3D.NY > 1) ask_bounds(16, 17, CB3D.TMIN, CB3D.TMAX);
        if (CB3D.NX > 1) ask_bounds(38, 39, CB3D.XMIN, CB3D.XMAX);
        if (CB3D.NY > 1) t_line();
        if (CB3D.NX > 1) x_line(false);
        write_blank();
        const int nx_old = CB3D.NX;
        const int ny_old = CB3D.NY;
        const int ix1 = IXFIND(CB3D.XMIN, CB3D.X.data(), nx_old, 0);
        const int ix2 = IXFIND(CB3D.XMAX, CB3D.X.data(), nx_old, 1);
        const int it1 = IXFIND(CB3D.TMIN, CB3D.T.data(), ny_old, 0);
        const int it2 = IXFIND(CB3D.TMAX, CB3D.T.data(), ny_old, 1);
        const int nx = ix2 - ix1 + 1;
        const int ny = it2 - it1 + 1;
        if (nx < 1 || ny < 1) {
            // Both bounds between the same two grid values: nothing would be
            // left. The bounds go back to the whole grid and the question
            // is asked again.
            write_msg(35);
            before_repeat();
            CB3D.XMIN = CB3D.X(1);
            CB3D.XMAX = CB3D.X(nx_old);
            CB3D.TMIN = CB3D.T(1);
            CB3D.TMAX = CB3D.T(ny_old);
            continue;
        }
        for (int i = 1; i <= nx; ++i) CB3D.X(i) = CB3D.X(i + ix1 - 1);
        for (int j = 1; j <= ny; ++j) CB3D.T(j) = CB3D.T(j + it1 - 1);
        each_array(v, [&](double* z) {
            for (int i = 1; i <= nx; ++i) {
                for (int j = 1; j <= ny; ++j) z[zidx(i, j, ny)] = z[zidx(i + ix1 - 1, j + it1 - 1, ny_old)];
            }
        });
        CB3D.NX = nx;
        CB3D.NY = ny;
        break;
    }
    // A single value left on an axis gives equal bounds.
    if (CB3D.NX == 1) widen_equal_bounds(CB3D.XMIN, CB3D.XMAX);
    if (CB3D.NY == 1) widen_equal_bounds(CB3D.TMIN, CB3D.TMAX);
}

void z_range(const RunValues& v) {
    const int n = CB3D.NX * CB3D.NY;
    double zmax = Z1[0];
    double zmin = Z1[0];
    each_array(v, [&](double* z) {
        for (int k = 0; k < n; ++k) {
            zmax = std::max(zmax, z[k]);
            zmin = std::min(zmin, z[k]);
        }
    });
    if (std::fabs(zmax - zmin) <= 1e-15) {
        zmin = 0.0;
        if (std::fabs(zmax) <= 1e-15) zmax = 1.0;
        // Equal negative values would put the upper bound below the lower.
        if (zmax < zmin) std::swap(zmin, zmax);
    }
    CB3D.ZMAX = zmax;
    CB3D.ZMIN = zmin;
}

void z_range_question() {
    if (CB3D.NX <= 1 && CB3D.NY <= 1) return;
    z_line(false);
    write_blank();
    if (ask_yes_no(15, 'y') == 'y') return;
    ask_bounds(40, 41, CB3D.ZMIN, CB3D.ZMAX);
    z_line(true);
    write_blank();
}

void logarithm(const RunValues& v) {
    CB3D.LOGZ = false;
    if (ask_yes_no(42, 'n') != 'y') return;
    CB3D.LOGZ = true;
    const int n = CB3D.NX * CB3D.NY;
    auto lg = [](double z) { return std::fabs(z) < 1e-80 ? -80.0 : std::log10(std::fabs(z)); };
    const double zmin = CB3D.ZMIN;
    const double zmax = CB3D.ZMAX;
    double lo = std::log10(std::max(std::fabs(zmin), 1e-80));
    double hi = std::log10(std::max(std::fabs(zmax), 1e-80));
    // Negative bounds come out of the logarithm reversed (-100..-10 gives 2
    // and 1); the limit to the range would then put every value on one
    // bound and leave an empty picture.
    if (lo > hi) std::swap(lo, hi);
    // A range that holds zero (-100..10, or -100..100, which gives 2 and 2)
    // bounds the magnitudes inside it from above only: the values near zero
    // would all lie below the smaller bound's logarithm and be drawn on it.
    // The range is then the one of the values' logarithms, each value taken
    // within the linear range first. A zero has no logarithm: its stand-in
    // at the floor would squeeze every curve into the top of the range, so
    // zeros stay out of it and are drawn on its lower bound.
    const bool from_values = lo == hi || (zmin < 0.0 && zmax > 0.0);
    double vlo = HUGE_VAL;
    double vhi = -HUGE_VAL;
    each_array(v, [&](double* z) {
        for (int k = 0; k < n; ++k) {
            const double limited = std::max(zmin, std::min(zmax, z[k]));
            if (from_values && std::fabs(limited) >= 1e-80) {
                const double l = lg(limited);
                vlo = std::min(vlo, l);
                vhi = std::max(vhi, l);
            }
            z[k] = lg(z[k]);
        }
    });
    if (from_values && vlo <= vhi) {
        lo = vlo;
        hi = vhi;
    }
    CB3D.ZMIN = lo;
    CB3D.ZMAX = hi;
}

void interpolation(const RunValues& v) {
    if (CB3D.NX <= 1 || CB3D.NY <= 1) return;
    const std::string joined = std::string(MSGC(43)).append(MSGC(44));
    const std::string_view lines[1] = {joined};
    if (ask_choice(lines, 1, 'n') != 'y') return;
    const std::string_view def_text = MSGT(47).substr(0, 10);
    // The default is the file's count, within the grid's bound (a file can
    // hold one value more per axis than the equidistant grid).
    const int nx = std::min<int>(CB3D.NX, MAXEQ);
    const int ny = std::min<int>(CB3D.NY, MAXEQ);
    const std::int32_t intx = ask_whole(4, nx, 2, MAXEQ, [&] {
        fmt_line("(A, A, I4, A, I4, A)", {MSGC(45), ".LE.", MAXEQ, def_text, nx, ")"});
    });
    const std::int32_t inty = ask_whole(4, ny, 2, MAXEQ, [&] {
        fmt_line("(A, A, I4, A, I4, A)", {MSGC(46), ".LE.", MAXEQ, def_text, ny, ")"});
    });
    INTEQU(Z1, XEQ, TEQ, ZW, 0, intx, inty);
    if (v.VIDCON != 0 || v.VIDCUR != 0) INTEQU(Z2, XEQ, TEQ, ZW, 1, intx, inty);
    if (v.VIDCUR != 0) INTEQU(Z3, XEQ, TEQ, ZW, 1, intx, inty);
    for (int i = 1; i <= intx; ++i) CB3D.X(i) = XEQ(i);
    for (int j = 1; j <= inty; ++j) CB3D.T(j) = TEQ(j);
    CB3D.NX = intx;
    CB3D.NY = inty;
}

void expansion(RunValues& v) {
    const int nx = CB3D.NX;
    const int ny = CB3D.NY;
    v.DT = std::fabs(CB3D.T(ny) - CB3D.T(1));
    v.DX = std::fabs(CB3D.X(nx) - CB3D.X(1));
    v.DTDX = v.DT / v.DX;
    fmt_line("(A5, 1PE10.3, A6, 1PE10.3, A10, 1PE10.3, A)",
             {" dt= ", v.DT, "  dx= ", v.DX, "   dt/dx= ", v.DTDX, MSGC(50)});
    write_blank();
    const std::string joined = std::string(MSGC(51)).append(MSGC(49));
    const std::string_view lines[1] = {joined};
    if (ask_choice(lines, 1, 'y') == 'y') return;
    ask_real_until(52, 0, v.DTDX, [](double d) { return d > 0.0; });
}

void scaling(RunValues& v) {
    const int nx = CB3D.NX;
    const int ny = CB3D.NY;
    const double midx = (CB3D.X(nx) + CB3D.X(1)) * 0.5;
    const double midt = (CB3D.T(ny) + CB3D.T(1)) * 0.5;
    double scale = 2.0 * (CB3D.ZMAX - CB3D.ZMIN) / (CB3D.T(ny) - CB3D.T(1));
    for (int j = 1; j <= ny; ++j) CB3D.T(j) = (CB3D.T(j) - midt) * scale;
    scale = scale * v.DTDX;
    for (int i = 1; i <= nx; ++i) CB3D.X(i) = (CB3D.X(i) - midx) * scale;
    double xmax = CB3D.X(1);
    for (int i = 2; i <= nx; ++i) xmax = std::max(xmax, CB3D.X(i));
    v.RBOX = 1.649999976158142 * xmax;
    if (std::fabs(v.RBOX) <= 1e-15) v.RBOX = std::max(std::fabs(midx), std::fabs(midt));
}

void view_record(double ALPHA, double BETA, double PER, double RBOX) {
    const double pi = std::atan2(0.0, -1.0);
    const double a = ALPHA * pi / 180.0;
    const double b = BETA * pi / 180.0;
    CB3D.VDIST = PER * RBOX;
    CB3D.VSCAL = 0.5 * std::sqrt(PER * PER - 1.0);
    CB3D.VDX = std::sin(b) * std::cos(a);
    CB3D.VDY = std::sin(b) * std::sin(a);
    CB3D.VDZ = std::cos(b);
    CB3D.VHX = -std::sin(a);
    CB3D.VHY = std::cos(a);
    CB3D.VVX = -std::cos(a) * std::cos(b);
    CB3D.VVY = -std::sin(a) * std::cos(b);
    CB3D.VVZ = std::sin(b);
}

void colour_question(RunValues& v) {
    write_msg(57);
    colour_list();
    write_blank();
    v.colour1 = ask_whole(2, 1, 1, v.NCOL, [] { write_msg(79); });
    v.COL1 = COLOURS[v.colour1 - 1];
    v.COL2 = v.COL1;
    v.HIDDEN = 0;
    v.LINX = 1;
    v.LINT = 1;
}

void view_questions(RunValues& v) {
    v.ALPHA = 45.0;
    v.BETA = 60.0;
    v.PER = 200.0;
    write_msg(80);
    view_line(v);
    write_blank();
    if (ask_yes_no(82, 'y') == 'y') return;
    default_lines(v);
    for (int k = 86; k <= 90; ++k) write_msg(k);
    write_blank();
    ask_angles(v);
    ask_real_until(93, 94, v.PER, [](double p) { return p > 1.0; });
    view_line(v);
    write_blank();
}

void line_questions(RunValues& v) {
    const std::string_view hidden[2] = {MSGT(95), MSGT(96)};
    if (ask_choice(hidden, 2, 'n') == 'y') {
        v.HIDDEN = 1;
        write_msg(97);
        write_msg(98);
        write_msg(149);
        write_msg(150);
        write_blank();
        fmt_line("(A, I2)", {MSGC(99), v.colour1});
        write_blank();
        colour_list();
        write_blank();
        const std::int32_t c2 = ask_whole(2, 2, 1, 8, [] { write_msg(100); });
        v.COL2 = COLOURS[c2 - 1];
    }
    write_msg(101);
    write_msg(102);
    const int nx = CB3D.NX;
    const int ny = CB3D.NY;
    v.LINX = ask_whole(2, 1, 1, nx, [&] { fmt_line("(A, I4, A)", {MSGC(104), nx, MSGC(105)}); });
    write_msg(103);
    write_msg(102);
    v.LINT = ask_whole(2, 1, 1, ny, [&] { fmt_line("(A, I4, A)", {MSGC(106), ny, MSGC(105)}); });
}

void turning_loop(RunValues& v) {
    for (;;) {
        view_record(v.ALPHA, v.BETA, v.PER, v.RBOX);
        PLTSRF(Z1, v.ALPHA, v.BETA, v.PER, v.HIDDEN, v.LINX, v.LINT, v.PLTDIR, v.COL1, v.COL2, v.PAGEW, v.PAGEH);
        if (v.HIDDEN != 0) return;
        if (ask_yes_no(108, 'n') != 'y') return;
        default_lines(v);
        write_msg(86);
        write_msg(87);
        write_msg(107);
        write_blank();
        ask_angles(v);
    }
}

void SURVIX() {
    RunValues v;
    banner();
    const platform::FText<6> stem("SURVIX");
    const platform::FText<4> ext(".PLT");
    RDPLT3(Z1, Z2, Z3, stem, ext, v.PLTDIR, 0, v.VIDCON, v.VIDCUR, CB3D.FEXIST);
    range_step(v);
    if (v.VIDCON == 0 && v.VIDCUR == 0) {
        if (ask_yes_no(34, 'n') == 'y') ZEDIT(Z1);
    }
    z_range(v);
    z_range_question();
    logarithm(v);
    interpolation(v);
    char secsw = 'y';
    if (CB3D.NX > 1 && CB3D.NY > 1 && v.VIDCON == 0 && v.VIDCUR == 0) {
        const std::string joined = std::string(MSGC(48)).append(MSGC(49));
        const std::string_view lines[1] = {joined};
        if (ask_choice(lines, 1, 'y') == 'n') secsw = 'n';
    }
    const int n = CB3D.NX * CB3D.NY;
    each_array(v, [&](double* z) {
        for (int k = 0; k < n; ++k) z[k] = std::max(CB3D.ZMIN, std::min(CB3D.ZMAX, z[k]));
    });
    if (secsw == 'n') {
        for (int k = 0; k < n; ++k) {
            Z1[k] -= CB3D.ZMIN;
            ZW[k] = Z1[k];
        }
        expansion(v);
        scaling(v);
    }
    colour_question(v);
    if (secsw == 'n') {
        view_questions(v);
        line_questions(v);
        turning_loop(v);
    } else {
        SECLIN(v.PLTDIR, Z1, Z2, Z3, v.COL1, v.NSEC, v.NCOL, v.PAGEW, v.PAGEH, v.VIDCON, v.VIDCUR);
    }
    write_msg(26);
    write_msg(10);
    read_line();
    platform::stop_program(0);
}

}  // namespace survix
