// The character plot of the time curves: one protocol line per row of the
// time series, the currents IDI and IL and the voltages UDIO and UC drawn as
// letters on a common zero column, each kind of quantity on its own scale.
// The plot brings its own form feeds and leaves the page counter alone.
#include <algorithm>
#include <array>
#include <string>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/results/prplot_rows.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

using prplot::Row;
using prplot::Rows;

constexpr int WIDTH = 125;
constexpr std::string_view FF = "\f";

struct Ranges {
    double spmin = -1.0E-30, spmax = 1.0E-30;    // voltages UDIO, UC (V)
    double strmin = -1.0E-30, strmax = 1.0E-30;  // currents IDI, IL (A)
};

Ranges ranges_of(const Rows& rows) {
    Ranges g;
    for (int r = 0; r < rows.n; ++r) {
        const Row& v = rows.row[r];
        g.spmax = std::max({g.spmax, v[prplot::UDIO], v[prplot::UC]});
        g.strmax = std::max({g.strmax, v[prplot::IDI], v[prplot::IL]});
        g.spmin = std::min({g.spmin, v[prplot::UDIO], v[prplot::UC]});
        g.strmin = std::min({g.strmin, v[prplot::IDI], v[prplot::IL]});
    }
    return g;
}

// The shares of the plot width left (f) and right (g) of the zero column.
// g is taken from the ranges, not as 1 - f: when every value is negative, f
// lies within rounding of 1 and 1 - f would be 0, which would squeeze every
// curve onto the zero column.
struct Shares {
    double f, g;
};

// Columns per unit for a range that holds zero: the end that needs the larger
// share of its side of the zero column reaches the edge of the plot.
double scale(const Shares& s, double lo, double hi) {
    if (s.g / s.f > -hi / lo) return -(WIDTH - 1) * s.f / lo;
    return (WIDTH - 1) * s.g / hi;
}

// The column of a value; the ranges keep every value of the rows inside the
// plot, the bounds only catch values that are not numbers or infinite.
int column(double x) {
    if (!(x >= 1.0)) return 1;
    if (x >= WIDTH) return WIDTH;
    return static_cast<int>(x);
}

struct Axes {
    double su = 0.0, si = 0.0;  // columns per volt and per ampere
    double z = 0.0;             // position of zero
    int j0 = 1;                 // zero column

    int volt(double v) const { return column(su * v + z); }
    int amp(double i) const { return column(si * i + z); }
};

Axes axes_of(const Ranges& g) {
    const double m1 = std::min(g.spmin / (g.spmax - g.spmin), g.strmin / (g.strmax - g.strmin));
    const double m2 = std::max(g.spmax / (g.spmax - g.spmin), g.strmax / (g.strmax - g.strmin));
    const Shares s{-m1 / (m2 - m1), m2 / (m2 - m1)};
    Axes a;
    a.su = scale(s, g.spmin, g.spmax);
    a.si = scale(s, g.strmin, g.strmax);
    a.z = (WIDTH - 1) * s.f + 1.5;
    a.j0 = column(a.z);
    return a;
}

// A line of the plot: a blank and the first `used` columns.
void write_columns(const std::array<char, WIDTH>& line, int used) {
    std::string rec(" ");
    rec.append(line.data(), static_cast<std::size_t>(used));
    platform::write_record(CB.IUPROT, rec);
}

void write_header(const Rows& rows, const Ranges& g) {
    platform::write_fmt(CB.IUPROT,
                        "(A1, /, ' 2DPLOT: IDI(=I), IL(=L), UDIO(=U), UC(=C)', /,"
                        " ' -----------------------------------------', 2(/),"
                        " ' SPMIN =', 1P, E10.3, ' V', 35X, 'TANF=', E10.3, ' s', 35X, 'SPMAX =', E10.3, ' V', /,"
                        " ' STRMIN=', 1P, E10.3, ' A', 35X, 'TEND=', E10.3, ' s', 35X, 'STRMAX=', E10.3, ' A',"
                        " 2(/))",
                        {FF, g.spmin, rows.row[0][prplot::TIME], g.spmax, g.strmin,
                         rows.row[rows.n - 1][prplot::TIME], g.strmax});
}

void write_plot(const Rows& rows) {
    const Ranges g = ranges_of(rows);
    const Axes a = axes_of(g);
    write_header(rows, g);

    std::array<char, WIDTH> line;
    line.fill(' ');
    line[0] = '-';
    line[WIDTH - 1] = '+';
    line[a.j0 - 1] = '0';
    write_columns(line, WIDTH);
    line.fill('-');
    write_columns(line, WIDTH);
    line.fill(' ');

    // The circuit curves IL and UC exist only in the circuits that have them.
    const bool circuit = CB.SIMTYP == 0 || CB.SIMTYP == 2;
    for (int r = 0; r < rows.n; ++r) {
        const Row& v = rows.row[r];
        line[a.j0 - 1] = ':';
        int jc = 1, jl = 1;
        if (circuit) {
            jc = a.volt(v[prplot::UC]);
            jl = a.amp(v[prplot::IL]);
            line[jc - 1] = 'C';
            line[jl - 1] = 'L';
        }
        const int ju = a.volt(v[prplot::UDIO]);
        const int ji = a.amp(v[prplot::IDI]);
        line[ju - 1] = 'U';
        line[ji - 1] = 'I';
        write_columns(line, std::max({a.j0, jc, jl, ju, ji}));
        if (circuit) {
            line[jc - 1] = ' ';
            line[jl - 1] = ' ';
        }
        line[ju - 1] = ' ';
        line[ji - 1] = ' ';
    }
    platform::write_fmt(CB.IUPROT, "(A1)", {FF});
}

void report_read_failure(int ios) {
    set_error_unit();
    std::string name = platform::unit_name(CB.IUPT);
    name.resize(40, ' ');
    platform::write_record(CB.IUERR, std::string(" ").append(MSGT(159)).append(name));
    platform::write_fmt(CB.IUERR, "(' IOSTAT=', I4)", {ios});
    IOSMSG(ios, CB.IUERR);
}

}  // namespace

void PRPLOT() {
    // Every read comes before the first line, so a fault leaves no half plot.
    Rows rows;
    if (int ios = prplot::read_rows(CB.IUPT, CB.PTZ, rows); ios != 0) {
        report_read_failure(ios);
        return;
    }
    if (rows.n == 0) return;
    write_plot(rows);
}

}  // namespace sim
