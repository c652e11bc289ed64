// Circuit time tables: transistor resistance R(t), gate current IG(t) and
// inductance L(t) from the deck's tables. The set-up (while TABINI is true)
// finds each table's length, checks its points and chooses between straight
// lines and a natural cubic spline; every call evaluates the three tables at
// the present time.
//
// The spline coefficients are kept here between calls and are not part of
// CB: the main program sets TABINI again after loading a restart image, so
// the next call rebuilds them.
#include "simulator/physics/timtab.h"

#include <cmath>
#include <string_view>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/spline.h"

namespace sim {

namespace {

constexpr int TABLE_DIM = NODES;

// Spline state of one table; element 1 of every array is index 0.
struct SplineState {
    double b[TABLE_DIM], c[TABLE_DIM], d[TABLE_DIM];  // linear, quadratic, cubic coefficients
    double step[TABLE_DIM];                           // time(i) - time(i-1); step(1) = 0
    double work[3 * TABLE_DIM];                       // the spline's linear system
};

SplineState RSPLINE, LSPLINE;
double RLOG[TABLE_DIM];  // log10 of max(RWERT(i), EPSMIN)
bool RLOGON = false;     // the R spline is the spline of RLOG

// A failed check: " wrong input" and the check's text, then end code 7.
[[noreturn]] void table_fault(std::string_view text) {
    CBRecord& c = CB;
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 2);
    platform::write_fmt(c.IUERR, "(/, A, A)", {MSGT(35), text});
    PRGEND(7);
}

// Number of points: the first always counts; the table ends before the first
// later point whose time and value are both zero, and has at most NMAX points.
int table_length(const NodeArray& x, const NodeArray& v) {
    const CBRecord& c = CB;
    int i = 2;
    while (i <= c.NMAX && (std::fabs(x(i)) > c.TINY || std::fabs(v(i)) > c.TINY)) ++i;
    return i - 1;
}

// Spline choice of the R and L tables: a table of four or more points that
// starts at time 0 and has no jump (two equal times with different values)
// gets the natural cubic spline. Fills the steps on the way.
bool spline_eligible(const NodeArray& x, const NodeArray& v, int n, SplineState& s) {
    const double tiny = CB.TINY;
    if (n < 4 || !(x(1) < tiny)) return false;
    bool jump = false;
    for (int i = 1; i <= n - 1; ++i) {
        s.step[i] = x(i + 1) - x(i);
        if (std::fabs(x(i) - x(i + 1)) < tiny && std::fabs(v(i) - v(i + 1)) > tiny) jump = true;
    }
    s.step[0] = CB.ZERO;
    return !jump;
}

void fit_spline(const double* y, SplineState& s, int n) {
    CBRecord& c = CB;
    const int natural = 2, dim = TABLE_DIM;
    SPLINE(y, s.b, s.c, s.d, s.step, s.work, c.IUERR, dim, n, c.LINES, c.ZERO, c.IUPROT, natural, c.TINY);
}

// The R spline counts as unstable when a straight line between two
// successive points reaches zero or below anywhere inside the segment.
bool resistance_unstable(int n) {
    const CBRecord& c = CB;
    for (int i = 2; i <= n; ++i) {
        const double dt = c.RZEIT(i) - c.RZEIT(i - 1);
        const double dv = c.RWERT(i) - c.RWERT(i - 1);
        for (int k = 1; k <= 999; ++k)
            if (c.RWERT(i - 1) + ((double(k) * dt / 1000.0) * dv) / dt <= 0.0) return true;
    }
    return false;
}

void setup_resistance() {
    CBRecord& c = CB;
    const int n = table_length(c.RZEIT, c.RWERT);
    c.NRTAB = n;
    c.ISEGR = 1;
    c.RSPL = false;
    RLOGON = false;
    double prev = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (c.RZEIT(i) < prev) table_fault(MSGT(147));
        if (c.RZEIT(i) > 100.0 * c.TFIN) table_fault(" RZEIT > 100*TFIN");
        if (c.RWERT(i) < 0.0) table_fault(" RWERT.LT.0D0");
        RLOG[i - 1] = std::log10(c.RWERT(i) > c.TINY ? c.RWERT(i) : c.TINY);
        prev = c.RZEIT(i);
    }
    if (!spline_eligible(c.RZEIT, c.RWERT, n, RSPLINE)) return;
    c.RSPL = true;
    fit_spline(c.RWERT.data(), RSPLINE, n);
    if (resistance_unstable(n)) {
        // a spline through zeros would swing below zero: spline the logarithm
        fit_spline(RLOG, RSPLINE, n);
        RLOGON = true;
        platform::write_fmt(c.IUERR, "(A, A)", {MSGT(107), MSGT(150)});
    }
}

void setup_gate_current() {
    CBRecord& c = CB;
    const int n = table_length(c.IGZEIT, c.IGWERT);
    c.NIGTAB = n;
    c.ISEGG = 1;
    double prev = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (c.IGZEIT(i) < prev) table_fault(MSGT(151));
        if (c.IGZEIT(i) > c.TFIN) table_fault(MSGT(152));
        if (std::fabs(c.IGWERT(i) / c.AQUER) > 1.0e5) table_fault(MSGT(153));
        prev = c.IGZEIT(i);
    }
}

void setup_inductance() {
    CBRecord& c = CB;
    const int n = table_length(c.LZEIT, c.LWERT);
    c.NLTAB = n;
    c.ISEGL = 1;
    c.LSPL = false;
    double prev = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (c.LZEIT(i) < prev) table_fault(MSGT(154));
        if (c.LZEIT(i) > 100.0 * c.TFIN) table_fault(" LZEIT > 100*TFIN");
        if (c.LWERT(i) < 0.0) table_fault(" LWERT.LT.0D0");
        if (c.LWERT(i) > 1.0) table_fault(" LWERT.GT.1D0");
        // the table itself keeps the smallest inductance, for every later reader
        if (c.LWERT(i) < c.TINY) c.LWERT(i) = c.TINY;
        prev = c.LZEIT(i);
    }
    if (!spline_eligible(c.LZEIT, c.LWERT, n, LSPLINE)) return;
    c.LSPL = true;
    fit_spline(c.LWERT.data(), LSPLINE, n);
}

// Where the time tt falls in a table of n >= 2 points.
enum class Where { First, Last, Inside };

// Finds the segment of tt from the stored index: on return X(seg-1) <= tt <=
// X(seg). A time at or before the first point, or at or after the last,
// takes that point's value.
Where locate(const NodeArray& x, int n, double tt, std::int32_t& seg) {
    if (tt <= x(1)) return Where::First;
    if (tt >= x(n)) return Where::Last;
    int k = seg;
    while (tt > x(k)) ++k;
    while (tt < x(k - 1)) --k;
    seg = k;
    return Where::Inside;
}

inline double straight(const NodeArray& x, const NodeArray& v, int i, double dt) {
    return v(i) + ((v(i + 1) - v(i)) * dt) / (x(i + 1) - x(i));
}

inline double cubic(const SplineState& s, double y0, int i, double dt) {
    return ((s.d[i - 1] * dt + s.c[i - 1]) * dt + s.b[i - 1]) * dt + y0;
}

void evaluate_resistance(double tt) {
    CBRecord& c = CB;
    const int n = c.NRTAB;
    if (n == 1) {
        c.RTAB = c.RWERT(1);
        return;
    }
    switch (locate(c.RZEIT, n, tt, c.ISEGR)) {
        case Where::First: c.RTAB = c.RWERT(1); return;
        case Where::Last: c.RTAB = c.RWERT(n); return;
        case Where::Inside: break;
    }
    const int i = c.ISEGR - 1;
    const double dt = tt - c.RZEIT(i);
    double value;
    if (!bool(c.RSPL))
        value = straight(c.RZEIT, c.RWERT, i, dt);
    else if (RLOGON)
        value = std::pow(10.0, cubic(RSPLINE, RLOG[i - 1], i, dt));
    else
        value = cubic(RSPLINE, c.RWERT(i), i, dt);
    if (value < 0.0) value = 0.0;
    c.RTEXP = c.TEXPRF + c.TEXPR0 * std::exp(-tt / c.TEXPT0) + c.TEXPR1 * std::exp(-tt / c.TEXPT1) +
              c.TEXPR2 * std::exp(-tt / c.TEXPT2);
    c.RTAB = value + c.RTEXP;
}

void evaluate_gate_current(double tt) {
    CBRecord& c = CB;
    const int n = c.NIGTAB;
    if (n == 1) {
        c.IG = c.IGWERT(1);
        return;
    }
    switch (locate(c.IGZEIT, n, tt, c.ISEGG)) {
        case Where::First: c.IG = c.IGWERT(1); return;
        case Where::Last: c.IG = c.IGWERT(n); return;
        case Where::Inside: break;
    }
    const int i = c.ISEGG - 1;
    c.IG = straight(c.IGZEIT, c.IGWERT, i, tt - c.IGZEIT(i));
}

void evaluate_inductance(double tt) {
    CBRecord& c = CB;
    const int n = c.NLTAB;
    if (n == 1) {
        c.LTAB = c.LWERT(1);
        return;
    }
    switch (locate(c.LZEIT, n, tt, c.ISEGL)) {
        case Where::First: c.LTAB = c.LWERT(1); return;
        case Where::Last: c.LTAB = c.LWERT(n); return;
        case Where::Inside: break;
    }
    const int i = c.ISEGL - 1;
    const double dt = tt - c.LZEIT(i);
    double value = bool(c.LSPL) ? cubic(LSPLINE, c.LWERT(i), i, dt) : straight(c.LZEIT, c.LWERT, i, dt);
    if (value < 0.0) value = 0.0;
    c.LTAB = value;
}

}  // namespace

void TIMTAB() {
    CBRecord& c = CB;
    const bool setup = bool(c.TABINI);
    const double tt = c.T * c.TSCALE;
    if (setup) setup_resistance();
    evaluate_resistance(tt);
    if (setup) setup_gate_current();
    evaluate_gate_current(tt);
    if (setup) setup_inductance();
    evaluate_inductance(tt);
    c.TABINI = false;
}

}  // namespace sim
