// The surface picture: base frame, surface lines (plain or with hidden lines
// removed), annotation and axis box in one window, saved as a PNG picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "plotlib/life/entries.h"
#include "viewer3d/survix_plots.h"
#include "viewer_common/number_texts.h"
#include "viewer_common/picture_files.h"
#include "viewer_common/viewer_window.h"

namespace survix {

namespace {

constexpr std::int32_t PAGE_W = 2970;
constexpr std::int32_t PAGE_H = 2100;
// Projected v values this close count as equal corners.
constexpr double TIE = 1.0e-15;

// A number text of RTOTXT without a leading blank.
std::string number_text(double value) {
    platform::FText<10> text;
    viewer::RTOTXT(value, text);
    std::string s = text.str();
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return s;
}

// Appends a piece, cut or padded to its slot, after the last non-blank
// character of the line.
void append_slot(std::string& line, const std::string& piece, std::size_t slot) {
    // A piece longer than its slot is cut to the slot width. Trailing blanks of the line are
    // dropped before the piece is appended.
    std::string p = piece;
    p.resize(slot, ' ');
    line = std::string(platform::rtrim(line)) + p;
}

// The yes/no line questions of the plain drawing.
char line_question(int pair, int default_pair, char def) {
    const std::string prompt = std::string(MSGC(pair)) + std::string(MSGC(default_pair));
    const std::string_view lines[1] = {prompt};
    return ask_choice(lines, 1, def);
}

// count grid points from (ix0, it0), stepping by (dix, dit), are projected and joined, giving
// count − 1 segments. Each point is projected only once and then carried over as the start of the
// next segment.
void line_through(const double* Z, int ix0, int it0, int dix, int dit, int count) {
    const CB3DRecord& s = CB3D;
    double ua = 0.0, va = 0.0;
    PROJ3(s.X(ix0), s.T(it0), Z[zidx(ix0, it0, s.NY)], ua, va);
    for (int k = 1; k < count; ++k) {
        const int ix = ix0 + k * dix, it = it0 + k * dit;
        double ub = 0.0, vb = 0.0;
        PROJ3(s.X(ix), s.T(it), Z[zidx(ix, it, s.NY)], ub, vb);
        DRWSEG(ua, va, ub, vb);
        ua = ub;
        va = vb;
    }
}

}  // namespace

void surface_area() {
    CB3DRecord& s = CB3D;
    const std::int32_t k = PAGE_W / 160;
    s.PXLFT = 24 * k;
    s.PXRGT = PAGE_W - 25 * k;
    s.PYTOP = 2 * k;
    // With k 18 the bottom is 1686 for non-negative z and 1848 otherwise. SCY is negative because
    // page y grows downwards.
    s.PYBOT = s.ZMIN >= 0.0 ? PAGE_H - 23 * k : PAGE_H - 14 * k;
    s.SCX = s.PXRGT - s.PXLFT;
    s.SCY = s.PYTOP - s.PYBOT;
}

std::int32_t lowest_corner() {
    const CB3DRecord& s = CB3D;
    // Index 0 is padding for 1-based corners. Corners are 1 (X1,T1), 2 (X1,TNY), 3 (XNX,T1) and 4
    // (XNX,TNY), as PLTSRF projects them.
    const double u[5] = {0.0, s.CU1, s.CU2, s.CU3, s.CU4};
    const double v[5] = {0.0, s.CV1, s.CV2, s.CV3, s.CV4};
    double vmin = v[1];
    for (int c = 2; c <= 4; ++c) vmin = std::fmin(vmin, v[c]);
    std::int32_t low = 1;
    for (int c = 1; c <= 4; ++c) {
        // The first corner within TIE of the smallest v wins; the edge passes below can then move
        // it along 1→2→4 or 1→3→4.
        if (std::fabs(v[c] - vmin) <= TIE) {
            low = c;
            break;
        }
    }
    // Ties along an edge: the smaller u, the later corner on equal u.
    constexpr int pairs[4][2] = {{1, 2}, {1, 3}, {2, 4}, {3, 4}};
    for (const auto& p : pairs) {
        const int a = p[0], b = p[1];
        if (low == a && std::fabs(v[b] - v[a]) <= TIE && u[b] <= u[a]) low = b;
    }
    return low;
}

std::int32_t octant(std::int32_t ILOW) {
    const CB3DRecord& s = CB3D;
    switch (ILOW) {
        // Each corner compares the u of its two neighbours. Any value other than 1, 2 or 3 is
        // handled as corner 4.
        case 1: return s.CU3 < s.CU2 ? 1 : 2;
        case 2: return s.CU4 < s.CU1 ? 5 : 6;
        case 3: return s.CU4 < s.CU1 ? 3 : 4;
        default: return s.CU3 < s.CU2 ? 7 : 8;
    }
}

void plain_lines(const double* Z, std::int32_t LINX, std::int32_t LINT, char ANSX, char ANST) {
    const CB3DRecord& s = CB3D;
    const int NX = s.NX, NY = s.NY;
    // LINX or LINT below 1 is treated as 1.
    const int lx = std::max<std::int32_t>(LINX, 1), lt = std::max<std::int32_t>(LINT, 1);
    if (ANST == 'y') {
        for (int ix = 1; ix <= NX; ix += lx) line_through(Z, ix, 1, 0, 1, NY);
        // The last grid line is added when the step misses it. With NX 10 and lx 4, lines are
        // drawn at 1, 5 and 9, then 10.
        if ((NX - 1) % lx != 0) line_through(Z, NX, 1, 0, 1, NY);
    }
    if (ANSX == 'y') {
        for (int it = 1; it <= NY; it += lt) line_through(Z, 1, it, 1, 0, NX);
        if ((NY - 1) % lt != 0) line_through(Z, 1, NY, 1, 0, NX);
    }
}

std::string surface_ranges_line() {
    const CB3DRecord& s = CB3D;
    const double z0 = s.LOGZ ? std::pow(10.0, s.ZMIN) : s.ZMIN;
    const double z1 = s.LOGZ ? std::pow(10.0, s.ZMAX) : s.ZMAX;
    // The first append trims the blank start away, so the text begins at column one.
    std::string annot(90, ' ');
    append_slot(annot, "x=" + number_text(s.XMIN) + ":" + number_text(s.XMAX) + "cm", 28);
    append_slot(annot, " t=" + number_text(s.TMIN) + ":" + number_text(s.TMAX) + "s", 28);
    append_slot(annot, " z=" + number_text(z0) + ":" + number_text(z1) + s.ZUNIT.str(), 32);
    return std::string(platform::rtrim(annot));
}

std::string surface_view_line(double ALPHA, double BETA, double PER) {
    std::string annot(90, ' ');
    append_slot(annot, "Alpha=" + number_text(ALPHA) + "deg", 28);
    append_slot(annot, " Beta=" + number_text(BETA) + "deg", 28);
    append_slot(annot, " Per=" + number_text(PER), 32);
    if (CB3D.LOGZ) append_slot(annot, "      plotting of z with logarithm", 34);
    return std::string(platform::rtrim(annot));
}

void PLTSRF(double* Z, double& ALPHA, double& BETA, double& PER, std::int32_t& HIDDEN, std::int32_t& LINX,
            std::int32_t& LINT, const Text24& PLTDIR, Text7& COL1, Text7& COL2, std::int32_t& PAGEW,
            std::int32_t& PAGEH) {
    CB3DRecord& s = CB3D;

    // 1. Line questions of the plain drawing.
    char ANSX = 'y', ANST = 'n';
    // In hidden mode no question is asked, and plain_lines is not used.
    if (HIDDEN == 0) {
        ANSX = line_question(128, 49, 'y');
        ANST = line_question(129, 96, 'n');
    }

    // 2.-3. Page and window.
    PAGEW = PAGE_W;
    PAGEH = PAGE_H;
    METAFL(textDescriptor("XWIN"));
    viewer::open_page_window();
    note_library_open(true);
    WINKEY(textDescriptor("RETURN"));
    WINMOD(textDescriptor("NOERASE"));
    ERRMOD(textDescriptor("PROTOCOL"), textDescriptor("OFF"));
    PAGFLL(255);
    WINFNT(textDescriptor("Arial"));
    SHDCHA();
    HEIGHT(36);

    // 4. Plot area.
    const std::int32_t k = PAGEW / 160;
    surface_area();

    // 5. Base rectangle and the vertical corner edges.
    const int NX = s.NX, NY = s.NY;
    // The base corners are projected at z = 0 into CU/CV. lowest_corner and octant read them
    // below.
    PROJ3(s.X(1), s.T(1), 0.0, s.CU1, s.CV1);
    PROJ3(s.X(NX), s.T(1), 0.0, s.CU3, s.CV3);
    PROJ3(s.X(1), s.T(NY), 0.0, s.CU2, s.CV2);
    PROJ3(s.X(NX), s.T(NY), 0.0, s.CU4, s.CV4);
    DRWSEG(s.CU1, s.CV1, s.CU2, s.CV2);
    DRWSEG(s.CU1, s.CV1, s.CU3, s.CV3);
    DRWSEG(s.CU4, s.CV4, s.CU2, s.CV2);
    DRWSEG(s.CU4, s.CV4, s.CU3, s.CV3);
    const struct {
        int ix, it;
        double u, v;
    } corners[4] = {{1, 1, s.CU1, s.CV1}, {1, NY, s.CU2, s.CV2}, {NX, 1, s.CU3, s.CV3}, {NX, NY, s.CU4, s.CV4}};
    // Each vertical edge runs from a base corner up to the surface value at that corner.
    for (const auto& c : corners) {
        double u = 0.0, v = 0.0;
        PROJ3(s.X(c.ix), s.T(c.it), Z[zidx(c.ix, c.it, NY)], u, v);
        DRWSEG(c.u, c.v, u, v);
    }

    // 6.-7. Lowest corner and octant.
    const std::int32_t IOCT = octant(lowest_corner());

    // 8.-9. Surface lines.
    if (HIDDEN == 0) {
        plain_lines(Z, LINX, LINT, ANSX, ANST);
    } else {
        hidden_surface(Z, IOCT, LINX, LINT, COL1, COL2);
    }

    // 10. Annotation.
    plot_colour("BLACK");
    plot_text(s.TXT1.view(), k, PAGEH - 17 * k);
    plot_text(s.TXT2.view(), k, PAGEH - 13 * k);
    plot_text(surface_ranges_line(), k, PAGEH - 9 * k);
    plot_text(surface_view_line(ALPHA, BETA, PER), k, PAGEH - 5 * k);

    // 11. Axis box.
    AXBOX3(IOCT, k);

    // 12. Picture and end.
    const std::string name = picture_name(PLTDIR);
    write_line(" " + name);
    write_blank();
    SENDBF();
    // A picture that could not be written stops the program as its other
    // file faults do.
    if (const int status = viewer::save_picture(name); status != 0) file_fault_stop(name, status);
    // The library is marked closed before GRVFIN ends the plot.
    note_library_open(false);
    GRVFIN();
}

}  // namespace survix
