// Geometry of the surface picture: the perspective projection, segments in
// black, and the floating-horizon drawing that removes hidden lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plotlib/life/entries.h"
#include "viewer3d/survix_plots.h"

namespace survix {

namespace {

// Page positions are clamped to ±1e6 before rounding, so that the later conversion to 32-bit
// integers stays in range even for points projected far off the page.
constexpr double PAGE_LIMIT = 1.0e6;  // page positions are limited to this before rounding

double limited(double p) { return std::clamp(p, -PAGE_LIMIT, PAGE_LIMIT); }
// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t nint_limited(double p) { return static_cast<std::int32_t>(std::lround(limited(p))); }

// Integer division: with PXLFT 0 and PXRGT 1023 the centre is column 511.
std::int32_t centre_x() { return (CB3D.PXLFT + CB3D.PXRGT) / 2; }
std::int32_t centre_y() { return (CB3D.PYTOP + CB3D.PYBOT) / 2; }

// Work data of one hidden-line picture: the reordered z values and the page
// positions of every grid point.
double ZH[MAXZ];
// Page positions of the grid points, in the same layout as ZH. They are filled by hidden_surface
// and are NaN where the projection fails.
double UH[MAXZ];
double VH[MAXZ];
// Shared top and bottom horizons, one entry per page column. Each call of hidden_surface resets
// and overwrites them.
Horizon HTOP_;
Horizon HBOT_;

}  // namespace

// ---- the pictures' library calls ------------------------------------------------

void plot_colour(std::string_view keyword) {
    // With a recorder set, each call is logged as a 'C' entry. It reaches the library only if
    // pass_to_library is set.
    if (plot_recorder != nullptr) {
        plot_recorder->calls.push_back({'C', std::string(platform::rtrim(keyword))});
        if (!plot_recorder->pass_to_library) return;
    }
    COLOR(textDescriptor(keyword));
}

void plot_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (plot_recorder != nullptr) {
        // Line calls are logged as 'L' entries with both end points.
        plot_recorder->calls.push_back({'L', {}, x1, y1, x2, y2});
        if (!plot_recorder->pass_to_library) return;
    }
    LINE(x1, y1, x2, y2);
}

void plot_text(std::string_view text, std::int32_t x, std::int32_t y) {
    if (plot_recorder != nullptr) {
        // Text calls are logged as 'M' entries with trailing blanks trimmed.
        plot_recorder->calls.push_back({'M', std::string(platform::rtrim(text)), x, y});
        if (!plot_recorder->pass_to_library) return;
    }
    MESSAG(textDescriptor(text), x, y);
}

// ---- projection ---------------------------------------------------------------------

bool PROJ3(double x, double t, double z, double& u, double& v) {
    const CB3DRecord& s = CB3D;
    // Perspective divisor: VDIST less the point's component along the viewing direction.
    const double divisor = s.VDIST - s.VDX * x - s.VDY * t - s.VDZ * z;
    // A point on the eye's side of the picture has no image; a division by
    // (nearly) zero would throw it to infinity.
    if (!(divisor > 1.0e-9 * std::fabs(s.VDIST))) {
        u = v = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    // Horizontal position u depends on x and t only, while v also takes z. Both are scaled by
    // VSCAL over the divisor.
    const double f = s.VSCAL / divisor;
    u = (s.VHX * x + s.VHY * t) * f;
    v = (s.VVX * x + s.VVY * t + s.VVZ * z) * f;
    // An overflow in the products also counts as a failed projection.
    if (!std::isfinite(u) || !std::isfinite(v)) {
        u = v = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    return true;
}

// Example: with u = 0.1, SCX = 1000 and centre 500, the result is column 600.
std::int32_t page_x(double u) { return centre_x() + nint_limited(u * CB3D.SCX); }
std::int32_t page_y(double v) { return centre_y() + nint_limited(v * CB3D.SCY); }

void DRWSEG(double ua, double va, double ub, double vb) {
    if (!std::isfinite(ua) || !std::isfinite(va) || !std::isfinite(ub) || !std::isfinite(vb)) return;
    // The rounded end points stay in LNX1..LNY2 of the shared record after the call.
    CB3DRecord& s = CB3D;
    s.LNX1 = page_x(ua);
    s.LNY1 = page_y(va);
    s.LNX2 = page_x(ub);
    s.LNY2 = page_y(vb);
    plot_colour("BLACK");
    plot_line(s.LNX1, s.LNY1, s.LNX2, s.LNY2);
}

// ---- hidden lines -----------------------------------------------------------------------

namespace {

struct Pt {
    std::int32_t x, y;
};

// Manhattan length, so pieces that collapse to a single page point are never drawn.
bool has_length(Pt a, Pt b) { return std::abs(b.x - a.x) + std::abs(b.y - a.y) > 0; }

void draw_piece(Pt a, Pt b, const Text7& colour) {
    plot_colour(colour.view());
    plot_line(a.x, a.y, b.x, b.y);
}

}  // namespace

// Floating-horizon drawing of one segment. HBOT holds the largest y and HTOP the smallest y drawn
// so far in each column, and a column counts as empty while HTOP exceeds HBOT. Parts beyond HBOT
// are drawn in COL1, parts short of HTOP in COL2, and the rest is hidden. LASTC and LASTY carry
// the end of the previous sloped segment from call to call.
void HIDLIN(double UA, double VA, double UB, double VB, std::int32_t& LASTC, std::int32_t& LASTY, Horizon& HTOP,
            Horizon& HBOT, const Text7& COL1, const Text7& COL2) {
    if (!std::isfinite(UA) || !std::isfinite(VA) || !std::isfinite(UB) || !std::isfinite(VB)) return;

    // 1. Order by page x (positions limited as everywhere in the picture, so
    // that the clipping below stays finite).
    double ax = limited(UB), ay = limited(VB), bx = limited(UA), by = limited(VA);
    // After this swap, a is the end with the smaller page x.
    if (UA < UB) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // The horizons know the page columns 1..PAGE_COLUMNS only: the segment is
    // clipped to them; a segment wholly beside the page draws nothing.
    constexpr double first = 1.0, last = PAGE_COLUMNS;
    if (bx < first || ax > last) return;
    if (ax < first) {
        // Example: a = (-1, 0) and b = (3, 8) gives ay = 0 + 2·8/4 = 4 at ax = 1.
        ay += (first - ax) * (by - ay) / (bx - ax);
        ax = first;
    }
    if (bx > last) {
        by = ay + (last - ax) * (by - ay) / (bx - ax);
        bx = last;
    }
    // Clipped x values are at least 1, so truncation here acts as a floor.
    const std::int32_t x1 = static_cast<std::int32_t>(ax), y1 = static_cast<std::int32_t>(ay);
    const std::int32_t x2 = static_cast<std::int32_t>(bx), y2 = static_cast<std::int32_t>(by);
    const std::int32_t DX = x2 - x1, DY = y2 - y1;
    auto empty = [&](std::int32_t c) { return HTOP(c) > HBOT(c); };

    // 7. Vertical case.
    if (DX == 0) {
        // Example: with HBOT(X) = 50, y1 = 80 and y2 = 30, the piece from 80 to 50 is drawn in
        // COL1 and HBOT(X) becomes 80.
        const std::int32_t X = x1;
        // A segment that collapses to one point draws nothing and leaves the horizons unchanged.
        if (DY == 0) return;
        if (y1 > y2) {
            if (y1 > HBOT(X)) {
                draw_piece({X, y1}, {X, std::max(y2, HBOT(X))}, COL1);
                HBOT(X) = y1;
            }
            if (y2 < HTOP(X)) {
                draw_piece({X, std::min(y1, HTOP(X))}, {X, y2}, COL2);
                HTOP(X) = y2;
            }
        } else {
            if (y1 < HTOP(X)) {
                draw_piece({X, y1}, {X, std::min(y2, HTOP(X))}, COL2);
                HTOP(X) = y1;
            }
            if (y2 > HBOT(X)) {
                draw_piece({X, std::max(y1, HBOT(X))}, {X, y2}, COL1);
                HBOT(X) = y2;
            }
        }
        return;
    }

    // 3. The end column of the previous sloped segment, if still empty, takes
    // its end point.
    if (LASTC >= 1 && LASTC <= PAGE_COLUMNS && empty(LASTC)) {
        // Column x2 of the previous segment is never written by its own loop, so it is seeded
        // here.
        HTOP(LASTC) = LASTY;
        HBOT(LASTC) = LASTY;
    }

    // 4. Start of the running piece and the visibility there.
    Pt S{x1, y1}, E{x1, y1}, C{x1, y1};
    int VIS;
    // Starting visibility: 1 above the lower horizon, 2 beyond the upper one, 0 hidden. When y
    // equals a horizon at x1, the far end x2 decides.
    if (empty(x1) || empty(x2) || y1 > HBOT(x1) || (y1 == HBOT(x1) && y2 > HBOT(x2))) {
        VIS = 1;
    } else if (y1 < HTOP(x1) || (y1 == HTOP(x1) && y2 < HTOP(x2))) {
        VIS = 2;
    } else {
        VIS = 0;
    }

    // 5. Column by column.
    for (std::int32_t I = x1 + 1; I <= x2; ++I) {
        // The product is taken in 64 bits and the division truncates toward zero. Example: from
        // (1, 10) to (5, 20), column 3 gets 10 + 2·10/4 = 15.
        const std::int32_t yI =
            y1 + static_cast<std::int32_t>((static_cast<std::int64_t>(I - x1) * DY) / DX);
        bool crossed = false;
        if (!empty(I)) {
            auto enter_lower = [&] {
                S = {I, std::min(yI, HBOT(I))};
                E = {I, yI};
                if (has_length(S, E)) {
                    draw_piece(S, E, COL1);
                    S = E;
                }
                VIS = 1;
            };
            auto enter_upper = [&] {
                S = {I, std::max(yI, HTOP(I))};
                E = {I, yI};
                if (has_length(S, E)) {
                    draw_piece(S, E, COL2);
                    S = E;
                }
                VIS = 2;
            };
            // Each branch compares the new column with the horizons of the previous column C.x,
            // which this segment has not yet updated.
            if (yI <= HBOT(I) && C.y > HBOT(C.x)) {  // leaving the lower region
                E = {I, std::max(yI, HBOT(I))};
                if (has_length(S, E)) {
                    // The visible piece is drawn through the corner C, so a piece that bends at
                    // one column keeps its shape.
                    draw_piece(S, C, COL1);
                    draw_piece(C, E, COL1);
                    S = E;
                }
                VIS = 0;
                if (yI < HTOP(I)) enter_upper();
                crossed = true;
            } else if (yI >= HTOP(I) && C.y < HTOP(C.x)) {  // leaving the upper region
                E = {I, std::min(yI, HTOP(I))};
                if (has_length(S, E)) {
                    draw_piece(S, C, COL2);
                    draw_piece(C, E, COL2);
                    S = E;
                }
                VIS = 0;
                if (yI > HBOT(I)) enter_lower();
                crossed = true;
            } else if (yI >= HBOT(I) && C.y < HBOT(C.x)) {
                enter_lower();
                crossed = true;
            } else if (yI <= HTOP(I) && C.y > HTOP(C.x)) {
                enter_upper();
                crossed = true;
            }
        }
        // Without a crossing, the running piece just extends its end to this column while it stays
        // visible.
        if (!crossed && ((VIS == 1 && yI > HBOT(I)) || (VIS == 2 && yI < HTOP(I)))) E = {I, yI};
        // Update one column behind: every column passed is recorded.
        HBOT(C.x) = std::max(HBOT(C.x), C.y);
        HTOP(C.x) = std::min(HTOP(C.x), C.y);
        C = {I, yI};
    }

    // 6. The rest of the running piece.
    LASTC = x2;
    LASTY = y2;
    // Only the open piece is drawn here, in the colour of the region it ends in.
    if (VIS == 1 && has_length(S, E)) draw_piece(S, E, COL1);
    if (VIS == 2 && has_length(S, E)) draw_piece(S, E, COL2);
}

// The picture is drawn front to back: the grid is reordered so that point (1, 1) is the lowest
// corner, then projected, and then segments are drawn along anti-diagonals moving away from that
// corner. This order lets the horizons hide what nearer lines cover.
void hidden_surface(const double* Z, std::int32_t IOCT, std::int32_t LINX, std::int32_t LINT, const Text7& COL1,
                    const Text7& COL2) {
    CB3DRecord& s = CB3D;
    const int NX = s.NX, NY = s.NY;
    if (NX < 1 || NY < 1 || NX > MAXN || NY > MAXN) return;
    // Both steps are at least 1, so the modulo tests below never divide by zero.
    const int lx = std::max<std::int32_t>(LINX, 1), lt = std::max<std::int32_t>(LINT, 1);

    // 1.-2. The grid reordered so that point (1, 1) is the lowest corner.
    const bool flip_x = IOCT == 3 || IOCT == 4 || IOCT == 7 || IOCT == 8;
    const bool flip_t = IOCT == 5 || IOCT == 6 || IOCT == 7 || IOCT == 8;
    for (int ix = 1; ix <= NX; ++ix) {
        const int sx = flip_x ? NX + 1 - ix : ix;
        for (int it = 1; it <= NY; ++it) {
            const int st = flip_t ? NY + 1 - it : it;
            ZH[zidx(ix, it, NY)] = Z[zidx(sx, st, NY)];
        }
    }
    // The axes are reversed in CB3D itself, so that PROJ3 sees coordinates matching ZH. They stay
    // reversed after the call.
    if (flip_x) std::reverse(s.X.data(), s.X.data() + NX);
    if (flip_t) std::reverse(s.T.data(), s.T.data() + NY);

    // 3. Page positions of every grid point, with their fractions.
    const double xc = centre_x(), yc = centre_y();
    for (int ix = 1; ix <= NX; ++ix) {
        for (int it = 1; it <= NY; ++it) {
            double u, v;
            const int n = zidx(ix, it, NY);
            if (PROJ3(s.X(ix), s.T(it), ZH[n], u, v)) {
                UH[n] = limited(s.SCX * u + xc);
                VH[n] = limited(s.SCY * v + yc);
            } else {
                // A point without an image gets NaN, so HIDLIN skips every segment that touches
                // it.
                UH[n] = VH[n] = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }

    // 4. Empty horizons.
    for (int c = 1; c <= PAGE_COLUMNS; ++c) {
        // HTOP above HBOT marks every column as empty.
        HTOP_(c) = PAGE_COLUMNS;
        HBOT_(c) = -PAGE_COLUMNS;
    }
    // LASTC -1 means there is no previous sloped segment yet.
    std::int32_t LASTC = -1, LASTY = 0;

    auto segment = [&](int ia, int ta, int ib, int tb) {
        const int a = zidx(ia, ta, NY), b = zidx(ib, tb, NY);
        HIDLIN(UH[a], VH[a], UH[b], VH[b], LASTC, LASTY, HTOP_, HBOT_, COL1, COL2);
    };
    auto t_segment = [&](int ix, int it) {
        // Lines of constant x are drawn at the first, the last and every lx-th column. Example: NX
        // = 10 and lx = 3 give 1, 3, 6, 9 and 10.
        if (it < NY && (ix == 1 || ix == NX || ix % lx == 0)) segment(ix, it, ix, it + 1);
    };
    auto x_segment = [&](int ix, int it) {
        if (ix < NX && (it == 1 || it == NY || it % lt == 0)) segment(ix, it, ix + 1, it);
    };

    // 5. Anti-diagonals from the lowest corner backward.
    const bool upward = IOCT == 2 || IOCT == 3 || IOCT == 6 || IOCT == 7;
    // Anti-diagonal k holds the points with ix + it = k. Example: NX = 3, NY = 2 and k = 4 give lo
    // = 2 and hi = 3, that is (2, 2) and (3, 1).
    for (int k = 2; k <= NX + NY - 1; ++k) {
        const int lo = std::max(k - NY, 1), hi = std::min(k - 1, NX);
        // The octant decides the direction along each anti-diagonal and which of the two segments
        // at a point comes first.
        if (upward) {
            for (int ix = lo; ix <= hi; ++ix) {
                t_segment(ix, k - ix);
                x_segment(ix, k - ix);
            }
        } else {
            for (int ix = hi; ix >= lo; --ix) {
                x_segment(ix, k - ix);
                t_segment(ix, k - ix);
            }
        }
    }
}

}  // namespace survix
