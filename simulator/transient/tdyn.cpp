// The lattice-temperature step: one Newton correction of the temperatures of
// the thermal stack left metal | silicon | right metal, which lies between two
// heat sinks at the ambient temperature TEMP0.
//
// The three layers are chained into one row sequence (left metal nodes 1..N,
// silicon nodes 1..N, right metal nodes 1..N) so that the couplings across the
// interfaces keep the system tridiagonal. Row k holds the heat balance of its
// node in W/cm**2:
//   F = Gu*(uu - u) - Gl*(u - ul) + (c*D + q)*w
// with D the time derivative of the node temperature, c = -(heat capacity per
// volume)/TSCALE, q the power-loss density (silicon only) and w the width of
// the node's cell. The system lives in the storage of the Newton band
// matrices (TMAT, TRHS), which the time step rebuilds after this step.
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/glmat.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

constexpr int WORK = INTERVALS;  // interval conductances 2..N and half cells 1, N+1

// Conductances of one layer: element i (2..N) the interval between nodes i-1
// and i, elements 1 and N+1 the half cells at the two ends of the layer; DGTH
// is the derivative of GTH(i) by the temperature of either node it depends on.
struct LayerConductances {
    platform::Arr1<double, WORK> GTH, DGTH;
};
LayerConductances left_metal, silicon, right_metal;

// Thermal conductivity at temperature t: the silicon law LAMBDS*(t/TREF)**LAMEXP,
// or a constant for a metal that does not follow it.
struct Conductivity {
    bool law;
    double constant;
    double operator()(double t) const { return law ? CB.TDP2 * std::pow(t / CB.TREF, CB.TDP3) : constant; }
    // Derivative of a conductance g that is lambda(t)/h, by t, times dt/dnode.
    double slope(double g, double t, double dt_dnode) const { return law ? dt_dnode * CB.TDP3 * g / t : 0.0; }
};

// A metal layer of N equal cells of width h with one node in the middle of each.
void fill_metal(LayerConductances& L, const NodeArray& u, double h, const Conductivity& lam, int n) {
    for (int i = 2; i <= n; ++i) {
        const double m = 0.5 * (u(i - 1) + u(i));
        L.GTH(i) = lam(m) / h;
        L.DGTH(i) = lam.slope(L.GTH(i), m, 0.5);
    }
    L.GTH(1) = lam(u(1)) / (0.5 * h);
    L.DGTH(1) = lam.slope(L.GTH(1), u(1), 1.0);
    L.GTH(n + 1) = lam(u(n)) / (0.5 * h);
    L.DGTH(n + 1) = lam.slope(L.GTH(n + 1), u(n), 1.0);
}

// The silicon: intervals at their temperature TM, half cells at their node's.
void fill_silicon(LayerConductances& L, const Conductivity& lam, int n) {
    for (int i = 2; i <= n; ++i) {
        const double tm = CB.TEMPZ(i);
        L.GTH(i) = lam(tm) / CB.DX(i);
        L.DGTH(i) = lam.slope(L.GTH(i), tm, 0.5);
    }
    L.GTH(1) = lam(CB.TNODE(1)) / CB.DX(1);
    L.DGTH(1) = lam.slope(L.GTH(1), CB.TNODE(1), 1.0);
    L.GTH(n + 1) = lam(CB.TNODE(n)) / CB.DX(n + 1);
    L.DGTH(n + 1) = lam.slope(L.GTH(n + 1), CB.TNODE(n), 1.0);
}

// A coupling of a row to one neighbour: the conductance and its derivatives by
// the row's own temperature and by the neighbour's.
struct Coupling {
    double g = 0.0, by_own = 0.0, by_other = 0.0;
};

Coupling interval(const LayerConductances& L, int i) { return {L.GTH(i), L.DGTH(i), L.DGTH(i)}; }

// Two conductances h1, h2 and a resistance r in series: 1/(1/h1 + 1/h2 + r),
// with the derivatives by the temperatures of h1's and h2's nodes.
struct Series {
    double g, by_first, by_second;
};
Series series(double h1, double dh1, double h2, double dh2, double r) {
    const double g = 1.0 / (1.0 / h1 + 1.0 / h2 + r);
    return {g, g * g * dh1 / (h1 * h1), g * g * dh2 / (h2 * h2)};
}
// One conductance h and a resistance r in series (the path to a heat sink).
Series series(double h, double dh, double r) {
    const double g = 1.0 / (1.0 / h + r);
    return {g, g * g * dh / (h * h), 0.0};
}

// Heat storage of a node: capacity coefficient c, its derivative, time
// derivative D of the node temperature and cell width w.
struct Storage {
    double c = 0.0, dc = 0.0, d = 0.0, w = 0.0;
};

// The time derivative of a node temperature from its present value and its
// values at time levels 1 and 2.
double time_derivative(double u, double u1, double u2) { return CB.BDF0 * u + CB.BDF1 * u1 + CB.BDF2 * u2; }

// Stores residual and Jacobian of row k. A row next to a heat sink has no
// lower (row 1) or upper (row 3N) entry; rows without storage pass nullptr.
void set_row(int k, double u, double ul, const Coupling& lo, double uu, const Coupling& up, const Storage* s,
             double q, bool lower_entry, bool upper_entry) {
    double f = up.g * (uu - u) - lo.g * (u - ul);
    double diag = (uu - u) * up.by_own - up.g - lo.g - (u - ul) * lo.by_own;
    if (s != nullptr) {
        f += (s->c * s->d + q) * s->w;
        diag += (s->c * CB.BDF0 + s->d * s->dc) * s->w;
    }
    TRHS(k) = f;
    TMAT(k, 2) = diag;
    if (lower_entry) TMAT(k, 1) = lo.g - (u - ul) * lo.by_other;
    if (upper_entry) TMAT(k, 3) = up.g + (uu - u) * up.by_other;
}

// Rows of a metal layer whose node temperatures are u (levels u1, u2), placed
// from row base+1 on. The couplings of its end nodes are given: one faces the
// heat sink (outer_first: node 1, else node N), the other the silicon. The
// outer node stores no heat and has no matrix entry towards the sink.
void metal_rows(int base, const LayerConductances& L, const NodeArray& u, const NodeArray& u1, const NodeArray& u2,
                double c, double h, int n, bool outer_first, const Coupling& first_lo, double first_ul,
                const Coupling& last_up, double last_uu) {
    for (int i = 1; i <= n; ++i) {
        const Coupling lo = i == 1 ? first_lo : interval(L, i);
        const Coupling up = i == n ? last_up : interval(L, i + 1);
        const double ul = i == 1 ? first_ul : u(i - 1);
        const double uu = i == n ? last_uu : u(i + 1);
        const bool outer = outer_first ? i == 1 : i == n;
        const Storage s{c, 0.0, time_derivative(u(i), u1(i), u2(i)), h};
        set_row(base + i, u(i), ul, lo, uu, up, outer ? nullptr : &s, 0.0, !(outer_first && i == 1),
                !(!outer_first && i == n));
    }
}

// Reports a new silicon temperature outside its range and ends the run with
// the temperature profile of the last accepted step.
[[noreturn]] void temperature_out_of_range(int i, double value, const char* format, double limit) {
    CBRecord& c = CB;
    for (int k = 1; k <= c.NMAX; ++k) {
        c.TEMPLI(k) = c.TEMPLI1(k);
        c.TNODE(k) = c.TNODE1(k);
        c.TEMPRE(k) = c.TEMPRE1(k);
    }
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 2);
    platform::write_fmt(c.IUERR, format, {i, value, limit});
    PRGEND(4);
}

}  // namespace

void TDYN() {
    CBRecord& c = CB;
    const int n = c.NMAX;

    const Conductivity lam_si{true, 0.0};
    const Conductivity lam_l{c.METL.view() == "SI", c.LAMBDL};
    const Conductivity lam_r{c.METR.view() == "SI", c.LAMBDR};
    const double cl = -c.RHOMCL / c.TSCALE, cs = -c.TDP1 / c.TSCALE, cr = -c.RHOMCR / c.TSCALE;

    fill_metal(left_metal, c.TEMPLI, c.DXMETL, lam_l, n);
    fill_silicon(silicon, lam_si, n);
    fill_metal(right_metal, c.TEMPRE, c.DXMETR, lam_r, n);

    // The row of silicon node N takes its lower interval from the node
    // temperatures themselves; rows 1..N-1 use TM.
    Coupling si_last_lo;
    {
        const double m = 0.5 * (c.TNODE(n - 1) + c.TNODE(n));
        si_last_lo.g = lam_si(m) / c.DX(n);
        si_last_lo.by_own = si_last_lo.by_other = lam_si.slope(si_last_lo.g, m, 0.5);
    }

    // Couplings across the interfaces and to the heat sinks.
    const Series ga = series(left_metal.GTH(1), left_metal.DGTH(1), c.RTHL);
    const Series gp = series(left_metal.GTH(n + 1), left_metal.DGTH(n + 1), silicon.GTH(1), silicon.DGTH(1), c.RTHP);
    const Series gn = series(silicon.GTH(n + 1), silicon.DGTH(n + 1), right_metal.GTH(1), right_metal.DGTH(1), c.RTHN);
    const Series gb = series(right_metal.GTH(n + 1), right_metal.DGTH(n + 1), c.RTHR);

    // Left metal, rows 1..N: ambient below node 1, GP to silicon node 1 above node N.
    metal_rows(0, left_metal, c.TEMPLI, c.TEMPLI1, c.TEMPLI2, cl, c.DXMETL, n, true, {ga.g, ga.by_first, 0.0},
               c.TEMP0, {gp.g, gp.by_first, gp.by_second}, c.TNODE(1));

    // Silicon, rows N+1..2N.
    for (int i = 1; i <= n; ++i) {
        const Coupling lo = i == 1 ? Coupling{gp.g, gp.by_second, gp.by_first}
                            : i == n ? si_last_lo
                                     : interval(silicon, i);
        const Coupling up = i == n ? Coupling{gn.g, gn.by_first, gn.by_second} : interval(silicon, i + 1);
        const double ul = i == 1 ? c.TEMPLI(n) : c.TNODE(i - 1);
        const double uu = i == n ? c.TEMPRE(1) : c.TNODE(i + 1);
        const Storage s{cs, 0.0, time_derivative(c.TNODE(i), c.TNODE1(i), c.TNODE2(i)), c.DXZ(i)};
        set_row(n + i, c.TNODE(i), ul, lo, uu, up, &s, c.AEJ(i), true, true);
    }

    // Right metal, rows 2N+1..3N: GN to silicon node N below node 1, ambient above node N.
    metal_rows(2 * n, right_metal, c.TEMPRE, c.TEMPRE1, c.TEMPRE2, cr, c.DXMETR, n, false,
               {gn.g, gn.by_second, gn.by_first}, c.TNODE(n), {gb.g, gb.by_first, 0.0}, c.TEMP0);

    const int rows = 3 * n;
    GLMAT1(TRHS.data(), TMAT.data(), c.IUERR, 1, rows, TempBand::LD, c.LINES, c.TINY, c.IUPROT, "TDYN  ");

    // Newton update, computed apart: the temperatures are stored only when
    // every silicon node stays within its limits. A correction that is not a
    // number counts as too large, and a silicon temperature that is not a
    // number as out of range.
    const double tol = c.EM6 * c.TEMP0;
    c.KONV(3) = true;
    auto corrected = [&](double t, int k) {
        const double x = TRHS(k);
        if (!(std::fabs(x) <= tol)) c.KONV(3) = false;
        return t - x;
    };
    static platform::Arr1<double, NODES> new_li, new_si, new_re;
    for (int i = 1; i <= n; ++i) {
        new_li(i) = corrected(c.TEMPLI(i), i);
        new_re(i) = corrected(c.TEMPRE(i), 2 * n + i);
    }
    for (c.I = 1; c.I <= n; ++c.I) {
        const int i = c.I;
        new_si(i) = corrected(c.TNODE(i), n + i);
        if (!(new_si(i) < c.TPMAX))
            temperature_out_of_range(i, new_si(i), "(/, ' TEMP(', I4, ') =', F9.3, ' K .GE. TPMAX =', F9.3, ' K')",
                                     c.TPMAX);
        if (new_si(i) <= c.TPMIN)
            temperature_out_of_range(i, new_si(i), "(/, ' TEMP(', I4, ') =', F8.3, ' K .LE. TPMIN =', F8.3, ' K')",
                                     c.TPMIN);
    }
    for (int i = 1; i <= n; ++i) {
        c.TEMPLI(i) = new_li(i);
        c.TNODE(i) = new_si(i);
        c.TEMPRE(i) = new_re(i);
    }
}

}  // namespace sim
