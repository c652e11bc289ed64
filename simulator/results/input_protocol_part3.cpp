// Input-data protocol, part 3: carrier life times at the initial
// temperature, emission constants, the smallest allowable time step and the
// band quantities over the mesh.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/derived_arrays.h"
#include "simulator/physics/mobil.h"
#include "simulator/results/input_protocol.h"
#include "simulator/results/input_protocol_detail.h"

namespace sim {

namespace {

using protocol::put;
using protocol::underline;

// 1/(N*c) with N in units of CSCALE and c in cm**3/s is KAPPA/(N*c) in units
// of TSCALE.
constexpr double KAPPA = 1.0e-6;

// A life time KAPPA/(concentration * coefficient). A product that is zero
// (no concentration, or no capture) has no life time: it is printed as 0 and
// never limits the time step.
struct LifeTime {
    double value = 0.0;
    bool defined = false;
};

LifeTime life_time(double concentration, double coefficient) {
    const double d = concentration * coefficient;
    if (!(std::fabs(d) > CB.TINY)) return {};
    return {KAPPA / d, true};
}

// The running smallest life time, which becomes DTMIN.
struct Shortest {
    double value;
    void take(const LifeTime& t) {
        if (t.defined) value = std::min(value, t.value);
    }
};

// Node of the largest and of the smallest nonzero value (the last of equal
// extremes); 0 when no node has a nonzero value.
struct Extremes {
    int max_node = 0, min_node = 0;
};

Extremes extremes(const NodeArray& q) {
    const CBRecord& c = CB;
    Extremes e;
    double vmax = c.ZERO, vmin = c.BIG;
    for (int i = 1; i <= c.NMAX; ++i) {
        vmax = std::max(vmax, q(i));
        if (std::fabs(vmax - q(i)) <= c.TINY) e.max_node = i;
        if (std::fabs(q(i)) > c.TINY) {
            vmin = std::min(vmin, q(i));
            if (std::fabs(vmin - q(i)) <= c.TINY) e.min_node = i;
        }
    }
    return e;
}

// Life times at the node of the smallest concentration: both 0 unless the
// concentration times the smaller coefficient is nonzero.
std::pair<LifeTime, LifeTime> at_smallest(int node, const NodeArray& q, const NodeArray& cp, const NodeArray& cn) {
    if (node < 1) return {};
    if (!(std::fabs(q(node) * std::min(cp(node), cn(node))) > CB.TINY)) return {};
    return {life_time(q(node), cp(node)), life_time(q(node), cn(node))};
}

std::pair<LifeTime, LifeTime> at_largest(int node, const NodeArray& q, const NodeArray& cp, const NodeArray& cn) {
    if (node < 1) return {};
    return {life_time(q(node), cp(node)), life_time(q(node), cn(node))};
}

double seconds(const LifeTime& t) { return t.value * CB.TSCALE; }

void life_time_line(const std::string& label, const char* which, int node, const std::pair<LifeTime, LifeTime>& t) {
    put("(A, A, I4, ' TAUP =', 1PD12.5, 's. TAUN =', 1PD12.5, 's.')",
        {label, which, node, seconds(t.first), seconds(t.second)});
}

std::string acceptor_label() { return std::string(MSGT(192)); }
std::string donor_label() { return protocol::padded(std::string(MSGT(193)), MSGT(192).size()); }
std::string centre_label(const std::string& level) { return std::string(MSGT(194)) + level; }

struct DopingNodes {
    Extremes a, d;
};

DopingNodes doping_life_times(Shortest& dt) {
    const CBRecord& c = CB;
    put("(A1, /, A, F9.4, A)", {protocol::FF, std::string(MSGT(202)) + std::string(MSGT(203)) + std::string(MSGT(204)),
                                c.TEMP0 - c.TKELV, MSGT(207)});
    const DopingNodes nodes{extremes(c.NA), extremes(c.ND)};
    const auto t1 = at_largest(nodes.a.max_node, c.NA, c.RPAK, c.RNAK);
    const auto t2 = at_smallest(nodes.a.min_node, c.NA, c.RPAK, c.RNAK);
    const auto t3 = at_largest(nodes.d.max_node, c.ND, c.RPDO, c.RNDO);
    const auto t4 = at_smallest(nodes.d.min_node, c.ND, c.RPDO, c.RNDO);
    dt.take(t1.first);
    dt.take(t1.second);
    dt.take(t3.first);
    dt.take(t3.second);

    const std::string title = std::string(MSGT(197)) + " in s.:";
    put("");
    put(title);
    put(underline(title.size()));
    put("");
    // Min marks the shortest life time, found at the largest concentration.
    life_time_line(acceptor_label(), "    Min  L=", nodes.a.max_node, t1);
    life_time_line(acceptor_label(), "    Max  L=", nodes.a.min_node, t2);
    life_time_line(donor_label(), "    Min  L=", nodes.d.max_node, t3);
    life_time_line(donor_label(), "    Max  L=", nodes.d.min_node, t4);
    CB.LINES = 11;
    return nodes;
}

// High-injection life time of the two-level centre at node l.
LifeTime high_injection(int l) {
    const CBRecord& c = CB;
    if (l < 1) return {};
    const double d = c.NRZ(l) * (c.ANRZ(l) + c.BPRZ(l));
    if (!(std::fabs(d) > c.TINY)) return {};
    return {KAPPA * (1.0 + c.ANRZ(l) / c.APRZ(l) + c.BPRZ(l) / c.BNRZ(l)) / d, true};
}

void centre_life_times(Shortest& dt) {
    const CBRecord& c = CB;
    const bool acc = bool(c.RZAON), don = bool(c.RZBON);
    if (!acc && !don) return;
    const Extremes r = extremes(c.NRZ);
    auto level = [&](const std::string& label, const NodeArray& cp, const NodeArray& cn) {
        const auto big = at_largest(r.max_node, c.NRZ, cp, cn);
        const auto small = at_smallest(r.min_node, c.NRZ, cp, cn);
        dt.take(big.first);
        dt.take(big.second);
        life_time_line(label, " Min  L=", r.max_node, big);
        life_time_line(label, " Max  L=", r.min_node, small);
        CB.LINES += 2;
    };
    if (acc) level(centre_label(acceptor_label()), c.APRZ, c.ANRZ);
    if (don) level(centre_label(donor_label()), c.BPRZ, c.BNRZ);
    if (acc && don && c.MODELL == 0) {
        const LifeTime hi_max = high_injection(r.max_node);
        const LifeTime hi_min = high_injection(r.min_node);
        dt.take(hi_max);
        put("");
        put(std::string(MSGT(197)) + std::string(MSGT(201)) + ":");
        put("(' L=', I4, '   Min.:', 1PD12.5, ' s.   L=', I4, '   Max.:', 1PD12.5, ' s.')",
            {r.max_node, seconds(hi_max), r.min_node, seconds(hi_min)});
        CB.LINES += 3;
    }
}

void platinum_life_times(Shortest& dt) {
    const CBRecord& c = CB;
    if (!(c.PTKON > c.ZERO)) return;
    const double pt = c.PTKON;
    const LifeTime pa = life_time(pt, c.CPPTA(1)), na = life_time(pt, c.CNPTA(1));
    const LifeTime pd = life_time(pt, c.CPPTD(1)), nd = life_time(pt, c.CNPTD(1));
    for (const LifeTime& t : {pa, na, pd, nd}) dt.take(t);
    put("(' PT', A, ' TAUP =', 1PD12.5, ' s. TAUN =', 1PD12.5, ' s.')",
        {acceptor_label(), seconds(pa), seconds(na)});
    put("(' PT', A, ' TAUP =', 1PD12.5, ' s. TAUN =', 1PD12.5, ' s.')", {donor_label(), seconds(pd), seconds(nd)});
    CB.LINES += 2;
    if (c.MODELL == 0) {
        LifeTime hi;
        const double d = (c.CNPTA(1) + c.CPPTD(1)) * pt;
        if (std::fabs(d) > c.TINY)
            hi = {KAPPA * (1.0 + c.CNPTA(1) / c.CPPTA(1) + c.CPPTD(1) / c.CNPTD(1)) / d, true};
        dt.take(hi);
        put("");
        put("(A, 1PD12.5, ' s.')", {std::string(MSGT(197)) + std::string(MSGT(200)), seconds(hi)});
        CB.LINES += 2;
    }
}

// The K, A and V centre lines of one irradiation kind; the concentration and
// the coefficients of each centre are given by the caller.
struct Centre {
    double conc;
    double cp, cn;
};

void irradiation_block(int message, const char* tag, const Centre& k, const Centre& a, bool with_a, const Centre& v,
                       bool with_v, Shortest& dt) {
    auto centre_line = [&](const char* prefix, const Centre& ctr) {
        const LifeTime tp = life_time(ctr.conc, ctr.cp), tn = life_time(ctr.conc, ctr.cn);
        dt.take(tp);
        dt.take(tn);
        put("(A, A, A, 1PD12.5, 's. TAUN =', 1PD12.5, 's.')", {prefix, MSGT(196), tag, seconds(tp), seconds(tn)});
    };
    const std::string title = std::string(MSGT(197)) + std::string(MSGT(message));
    put("");
    put(title);
    put(underline(title.size()));
    put("");
    centre_line(" K-", k);
    CB.LINES += 5;
    if (with_a) {
        centre_line(" A-", a);
        CB.LINES += 1;
    }
    if (with_v) {
        centre_line(" V-", v);
        CB.LINES += 1;
    }
}

void irradiation_life_times(Shortest& dt) {
    const CBRecord& c = CB;
    if (c.HE2 > c.ZERO) {
        const int l = extremes(c.NIRR).max_node;
        if (l >= 1) {
            irradiation_block(199, " Min TAUP =", {c.NKHE(l), c.CPKZ(l), c.CNKZ(l)}, {c.NAHE(l), c.CPAZ(l), c.CNAZ(l)},
                              c.NAHE(l) > c.ZERO, {c.NVHE(l), c.CPVZ(l), c.CNVZ(l)}, c.NVHE(l) > c.ZERO, dt);
        }
    }
    if (c.HE1 > c.ZERO) {
        irradiation_block(198, " TAUP =", {c.NKEE, c.CPKZ(1), c.CNKZ(1)}, {c.NAEE, c.CPAZ(1), c.CNAZ(1)},
                          c.NAEE > c.ZERO, {c.NVEE, c.CPVZ(1), c.CNVZ(1)}, c.NVEE > c.ZERO, dt);
    }
}

// One emission line: the constants of a level at a node (0 without a node).
void emission_line(const std::string& label, const char* which, int node, const char* first, const NodeArray& q1,
                   const char* second, const NodeArray& q2) {
    const double s = CB.CSCALE;
    const double v1 = node >= 1 ? s * q1(node) : 0.0, v2 = node >= 1 ? s * q2(node) : 0.0;
    put("(A, A, I4, A, 1PD12.5, A, 1PD12.5)", {label, which, node, first, v1, second, v2});
}

void emission_constants(const DopingNodes& n) {
    const CBRecord& c = CB;
    put("");
    put(MSGT(195));
    put(underline(MSGT(195).size()));
    put("");
    // Max and Min mark the nodes of the largest and the smallest concentration.
    emission_line(donor_label(), "    Max  L=", n.d.max_node, "   KDC=", c.KDC, "   KDV=", c.KDV);
    emission_line(donor_label(), "    Min  L=", n.d.min_node, "   KDC=", c.KDC, "   KDV=", c.KDV);
    emission_line(acceptor_label(), "    Max  L=", n.a.max_node, "   KAC=", c.KAC, "   KAV=", c.KAV);
    emission_line(acceptor_label(), "    Min  L=", n.a.min_node, "   KAC=", c.KAC, "   KAV=", c.KAV);
    CB.LINES += 7;
    // The centre levels at the nodes of the doping extremes.
    if (c.RZBON) {
        const std::string label = centre_label(donor_label());
        emission_line(label, " Max  L=", n.d.max_node, "   KDC=", c.KDC2, "   KDV=", c.KDV2);
        emission_line(label, " Min  L=", n.d.min_node, "   KDC=", c.KDC2, "   KDV=", c.KDV2);
        CB.LINES += 2;
    }
    if (c.RZAON) {
        const std::string label = centre_label(acceptor_label());
        emission_line(label, " Max  L=", n.a.max_node, "   KAC=", c.KAC2, "   KAV=", c.KAV2);
        emission_line(label, " Min  L=", n.a.min_node, "   KAC=", c.KAC2, "   KAV=", c.KAV2);
        CB.LINES += 2;
    }
}

// The dielectric relaxation time of the lowest doping with the highest
// concentration's conductivity bound, in units of TSCALE. Node 1 lends its
// words to the mobility routine and gets them back; its mobilities stay 0.
double dielectric_relaxation_time() {
    CBRecord& c = CB;
    const double ntot1 = c.NTOT(1), n1 = c.N(1), p1 = c.P(1);
    c.NTOT(1) = NEWRUN.NTMIN;
    c.N(1) = c.EM30;
    c.P(1) = c.EM30;
    const int node = 1;
    MOBIL1(node);
    const double s = 2.0 * c.MUN(1) + 2.0 * c.MUP(1);
    c.MUN(1) = c.ZERO;
    c.MUP(1) = c.ZERO;
    const double tau = c.EPS0 * c.EPSR / (c.Q * c.TSCALE * c.CSCALE * s * NEWRUN.CMAX);
    c.NTOT(1) = ntot1;
    c.N(1) = n1;
    c.P(1) = p1;
    return tau;
}

void complete_dtmin(double shortest) {
    CBRecord& c = CB;
    double dt = shortest;
    if (c.MODELL >= 1) {
        // The table values enter in seconds, as the deck gives them.
        for (int i = 1; i <= c.NTAUN; ++i) dt = std::min(dt, c.TAUN0(i));
        for (int i = 1; i <= c.NTAUP; ++i) dt = std::min(dt, c.TAUP0(i));
        dt = dt / c.TSCALE;
    }
    if (c.SIMTYP == 1 || c.SIMTYP == 2) dt = std::min(dt, c.EM8 * c.ZK / c.TSCALE);
    const double tau_d = dielectric_relaxation_time();
    dt = std::min(c.EM4 * dt, tau_d) / 10000.0;
    c.DTMIN = nearest_power_of_ten(dt);
}

void others() {
    const CBRecord& c = CB;
    put("");
    put("(' NC(1)=', 1PD12.5, ' cm**-3    NV(1)=', 1PD12.5, ' cm**-3    K * TEMP0 / E =', 1PD12.5, ' V')",
        {c.CSCALE * c.NC(1), c.CSCALE * c.NV(1), c.KB * c.TEMP0 / c.Q});
    put("(' MC*  =', 1PD12.5, '           MV*  =', 1PD12.5)", {c.MCSTAR, c.MVSTAR});
    put("");
    put(MSGT(229));
    put(underline(MSGT(229).size()));
    put("");
    put("(' ANAUG  =', 1PD12.5, ' cm**6/s    APAUG  =', 1PD12.5, ' cm**6/s')",
        {c.ANAUG / c.CSCALE, c.APAUG / c.CSCALE});
    put("");
    put("(A, 1PD10.3, ' s.')", {MSGT(230), c.DTMIN * c.TSCALE});
    CB.LINES += 10;
}

template <class Value>
void band_table(int message, int count, const char* field, Value value) {
    NEWPAG(CB.IUPROT, CB.LINES, (count + 9) / 10);
    put("(/, A, /, A, /)", {MSGT(message), underline(MSGT(message).size())});
    protocol::value_lines(1, count, field, value);
}

void band_tables() {
    const CBRecord& c = CB;
    const int nni = (c.BGNNC || c.BGNNV) ? c.NMAX : 1;
    const int neps = c.LOGEPS ? c.NMAX + 1 : 1;
    const double s = c.CSCALE;
    band_table(228, nni, "1X, 1PD12.5", [&](int i) { return s * NI(i); });
    band_table(227, nni, "1X, 1PD12.5", [&](int i) { return s * s * c.NI2(i); });
    band_table(226, nni, "1X, F12.7", [&](int i) { return c.EG(i); });
    band_table(225, neps, "1X, 1PD12.5", [&](int i) { return c.EPSZ(i); });
}

}  // namespace

double nearest_power_of_ten(double dt) {
    if (!(dt > 0.0)) return dt;
    // Halves of the exponent go away from zero.
    const long k = std::lround(std::log10(dt));
    return std::pow(10.0, static_cast<double>(k));
}

void input_protocol_part3() {
    Shortest dt{CB.BIG};
    const DopingNodes nodes = doping_life_times(dt);
    centre_life_times(dt);
    platinum_life_times(dt);
    irradiation_life_times(dt);
    emission_constants(nodes);
    complete_dtmin(dt.value);
    CB.I = 1;
    AUGER1();
    others();
    band_tables();
    put(" ");
}

}  // namespace sim
