// The node tables of the result block: on the screen the most important
// profiles at five mesh positions, in the protocol whole profiles ten values
// to a record, each table announced to the page counter.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/results/resout_detail.h"

namespace sim::resout {

namespace {

// ---- Screen

using Column = std::array<int, 5>;

// A label of seven characters and the values at five indices.
void screen_row(const char* label, const Column& at, const char* format, double (*value)(int)) {
    platform::write_fmt(CB.IUSCR, format,
                        {label, value(at[0]), value(at[1]), value(at[2]), value(at[3]), value(at[4])});
}

constexpr const char* SCREEN_E = "(A, 1PE12.5, 4(1X, E12.5))";

// ---- Protocol

enum class Extent { Nodes, Links };  // NMAX or NMAX+1 values
enum class Edit { E, F };
enum class When { Always, PositiveCentres, NegativeCentres, Platinum, Irradiation, Full, FullLattice };

struct Table {
    const char* title;
    Extent extent;
    Edit edit;
    When when;
    double (*value)(int);
};

// Life time of the excess carriers of a node in s; 0 where the node does
// not recombine.
double electron_life_time(int i) {
    return std::fabs(CB.REKN(i)) > CB.TINY ? (CB.N(i) - CB.N0(i)) * CB.TSCALE / CB.REKN(i) : 0.0;
}
double hole_life_time(int i) {
    return std::fabs(CB.REKP(i)) > CB.TINY ? (CB.P(i) - CB.P0(i)) * CB.TSCALE / CB.REKP(i) : 0.0;
}

// Tables in the order of the block.
const Table TABLES[] = {
    {"N in cm**-3", Extent::Nodes, Edit::E, When::Always, [](int i) { return CB.CSCALE * CB.N(i); }},
    {"P in cm**-3", Extent::Nodes, Edit::E, When::Always, [](int i) { return CB.CSCALE * CB.P(i); }},
    {"NDP in cm**-3", Extent::Nodes, Edit::E, When::Always, [](int i) { return CB.CSCALE * CB.NDP(i); }},
    {"NAN in cm**-3", Extent::Nodes, Edit::E, When::Always, [](int i) { return CB.CSCALE * CB.NAN_(i); }},
    {"NRZP in cm**-3", Extent::Nodes, Edit::E, When::PositiveCentres, [](int i) { return CB.CSCALE * CB.NRZP(i); }},
    {"NRZN in cm**-3", Extent::Nodes, Edit::E, When::NegativeCentres, [](int i) { return CB.CSCALE * CB.NRZN(i); }},
    {"NPTP in cm**-3", Extent::Nodes, Edit::E, When::Platinum, [](int i) { return CB.CSCALE * CB.NPTP(i); }},
    {"NPTN in cm**-3", Extent::Nodes, Edit::E, When::Platinum, [](int i) { return CB.CSCALE * CB.NPTN(i); }},
    {"NAZN in cm**-3", Extent::Nodes, Edit::E, When::Irradiation, [](int i) { return CB.CSCALE * CB.NAZN(i); }},
    {"NVZN in cm**-3", Extent::Nodes, Edit::E, When::Irradiation, [](int i) { return CB.CSCALE * CB.NVZN(i); }},
    {"NKZP in cm**-3", Extent::Nodes, Edit::E, When::Irradiation, [](int i) { return CB.CSCALE * CB.NKZP(i); }},
    {"JN in A/cm**2", Extent::Links, Edit::E, When::Full, [](int i) { return CB.JN(i); }},
    {"JP in A/cm**2", Extent::Links, Edit::E, When::Full, [](int i) { return CB.JP(i); }},
    {"JDI in A/cm**2", Extent::Links, Edit::E, When::Full, [](int i) { return CB.JDI(i); }},
    {"EFELD in V/cm", Extent::Links, Edit::E, When::Always, [](int i) { return CB.EFELD(i); }},
    {"AEJ in W/cm**3", Extent::Nodes, Edit::E, When::Full, [](int i) { return CB.AEJ(i); }},
    {"TEMPLI in K", Extent::Nodes, Edit::F, When::FullLattice, [](int i) { return CB.TEMPLI(i); }},
    {"TEMP in K", Extent::Nodes, Edit::F, When::FullLattice, [](int i) { return CB.TNODE(i); }},
    {"TEMPRE in K", Extent::Nodes, Edit::F, When::FullLattice, [](int i) { return CB.TEMPRE(i); }},
    {"REKN in cm**-3/s", Extent::Nodes, Edit::E, When::Full, [](int i) { return CB.EP18 * CB.REKN(i); }},
    {"REKP in cm**-3/s", Extent::Nodes, Edit::E, When::Full, [](int i) { return CB.EP18 * CB.REKP(i); }},
    {"TAUN in s.", Extent::Nodes, Edit::E, When::Full, electron_life_time},
    {"TAUP in s.", Extent::Nodes, Edit::E, When::Full, hole_life_time},
    {"MUN in cm**2/Vs", Extent::Links, Edit::E, When::Full, [](int i) { return CB.MUN(i); }},
    {"MUP in cm**2/Vs", Extent::Links, Edit::E, When::Full, [](int i) { return CB.MUP(i); }},
    {"EC-EFN in V", Extent::Nodes, Edit::F, When::Always, [](int i) { return CB.EFN(i); }},
    {"EFP-EV in V", Extent::Nodes, Edit::F, When::Always, [](int i) { return CB.EFP(i); }},
};

bool wanted(When when, bool full) {
    switch (when) {
        case When::Always: return true;
        case When::PositiveCentres: return bool(CB.RZBON);  // the donor level makes the centres positive
        case When::NegativeCentres: return bool(CB.RZAON);  // the acceptor level makes them negative
        case When::Platinum: return CB.PTKONZ > CB.ZERO;
        case When::Irradiation: return CB.HE1 > CB.ZERO || CB.HE2 > CB.ZERO;
        case When::Full: return full;
        case When::FullLattice: return full && bool(CB.LTEMP);
    }
    return false;
}

constexpr int PER_RECORD = 10;

void write_table(const Table& t) {
    const int u = CB.IUPROT;
    const int count = t.extent == Extent::Nodes ? CB.NMAX : CB.NMAX + 1;
    const int lines = (count + PER_RECORD - 1) / PER_RECORD + 3;
    NEWPAG(u, CB.LINES, lines);

    const platform::FText<16> title(t.title);
    platform::write_fmt(u, "(/, 1X, A, /)", {title});

    const char* format = t.edit == Edit::E ? "(10(1X, 1PE12.5))" : "(10(1X, F12.7))";
    // The work line: the values of one record, computed before it is written.
    std::array<platform::FmtItem, PER_RECORD> line{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (int first = 1; first <= count; first += PER_RECORD) {
        const int n = std::min(PER_RECORD, count - first + 1);
        for (int k = 0; k < n; ++k) line[k] = platform::FmtItem(t.value(first + k));
        platform::write_fmt(u, format, std::span<const platform::FmtItem>(line.data(), n));
    }
}

}  // namespace

void screen_table(const MonitorNodes& m) {
    // A block written before the mesh exists (a failure of the set-up) still
    // reads only nodes of the arrays.
    const int nmax = std::clamp(CB.NMAX, 1, NODES);
    const Column nodes{1, m.l1, m.l2, m.l3, nmax};
    const Column field{2, m.l1, m.l2, m.l3, nmax};
    const Column links{1, m.l1, m.l2, m.l3, nmax + 1};

    platform::write_record(CB.IUSCR, " " + std::string(76, '='));
    // The first and the last column name both indices their rows use.
    platform::write_fmt(CB.IUSCR, "(A, A4, A, 3('L=', I4, 7X), 'L=', I4, 1X, A4, 1X, I4)",
                        {" L=1 ", MSG(218), " 2  ", m.l1, m.l2, m.l3, nmax, MSG(218), nmax + 1});
    platform::write_record(CB.IUSCR, "");
    screen_row(" N    =", nodes, SCREEN_E, [](int i) { return CB.CSCALE * CB.N(i); });
    screen_row(" P    =", nodes, SCREEN_E, [](int i) { return CB.CSCALE * CB.P(i); });
    screen_row(" EFELD=", field, SCREEN_E, [](int i) { return CB.EFELD(i); });
    screen_row(" JN   =", links, SCREEN_E, [](int i) { return CB.JN(i); });
    screen_row(" JP   =", links, SCREEN_E, [](int i) { return CB.JP(i); });
    screen_row(" TEMP =", nodes, "(A, F12.7, 4(1X, F12.7))", [](int i) { return CB.TNODE(i); });
    screen_row(" X/um =", nodes, "(A, F12.5, 4(1X, F12.5))", [](int i) { return CB.X(i) / CB.EM4; });
}

void protocol_tables(bool full) {
    for (const Table& t : TABLES)
        if (wanted(t.when, full)) write_table(t);
}

}  // namespace sim::resout
