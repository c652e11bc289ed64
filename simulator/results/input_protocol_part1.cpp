// Input-data protocol, part 1: mesh, mesh check, dopant and centre levels,
// diffusion regions, metals, mobility, recombination and avalanche
// parameters, circuit and control data, switches and the circuit tables.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/physics/derived_arrays.h"
#include "simulator/results/input_protocol.h"
#include "simulator/results/input_protocol_detail.h"

namespace sim {

namespace {

using protocol::FF;
using protocol::padded;
using protocol::put;
using protocol::underline;

// Bytes of the double part of CB, which the protocol reports as its size.
constexpr int CB_REAL_BYTES = static_cast<int>(CB_REALS * sizeof(double));

// A heading of one message with its underline, between empty lines as the
// block asks: the message line and the underline line.
void heading(int message) {
    put(MSGT(message));
    // The underline is as long as the message text, a blank followed by length-1 dashes: a message
    // of 20 characters gets a blank and 19 dashes.
    put(underline(MSGT(message).size()));
}

// Prints NMAX+1 values, read at indices 1..NMAX+1, ten to a line, after an empty line, the title
// and another empty line.
void mesh_values(const char* title, const IntervalArray& values) {
    const CBRecord& c = CB;
    // The page request covers the value lines plus the three header lines: NMAX=25 gives 26
    // values, (25+10)/10=3 value lines and a request of 6.
    NEWPAG(c.IUPROT, CB.LINES, (c.NMAX + 10) / 10 + 3);
    put("");
    put(title);
    put("");
    protocol::value_lines(1, c.NMAX + 1, "1X, 1PD12.5", [&](int i) { return values(i); });
}

// Writes the KREL percentages ten nodes to a line. They go to the screen when both DIALOG and
// DISOUT are set and to the protocol otherwise. Only the protocol path asks NEWPAG for room. Only
// the screen path drops lines whose values add up to zero and ends with the position of the last
// mesh point.
void mesh_check() {
    const CBRecord& c = CB;
    const bool on_screen = c.DIALOG && c.DISOUT;
    const int u = on_screen ? c.IUSCR : c.IUPROT;
    // For NMAX=25 this asks for (25+9)/10=3 value lines plus 4, that is 7.
    if (!on_screen) NEWPAG(c.IUPROT, CB.LINES, (c.NMAX + 9) / 10 + 4);
    platform::write_record(u, MSG(31));
    platform::write_record(u, padded(std::string(MSGT(32)) + " in % (IDI=0A):", 65));
    const auto& krel = NEWRUN.KREL;
    // l1 steps 1, 11, 21 and so on, and l2 is capped at NMAX: NMAX=25 gives the ranges 1-10, 11-20
    // and 21-25, so the last line holds only five values.
    for (int l1 = 1; l1 <= c.NMAX; l1 += 10) {
        const int l2 = std::min(l1 + 9, static_cast<int>(c.NMAX));
        // The two range bounds fill the two I4 fields ahead of the values. The sum is used only to
        // skip lines on the screen.
        std::vector<platform::FmtItem> items{l1, l2};
        int sum = 0;
        for (int l = l1; l <= l2; ++l) {
            items.emplace_back(krel(l));
            sum += krel(l);
        }
        // A line is skipped when its values add up to zero, not only when each is zero; the
        // protocol keeps every line.
        if (on_screen && sum == 0) continue;
        platform::write_fmt(u, "(' L=', I4, '-', I4, ':', 10I5)", items);
    }
    // A KRMAX of 100 or more is also reported on the error unit, whichever unit the table went to.
    if (c.KRMAX >= 100) {
        platform::write_record(c.IUERR, "");
        const std::string text = std::string(MSGT(33)) + std::string(MSGT(32)) + " =";
        // The label is padded to 102 characters, so the I4 value always lands in the same column.
        platform::write_fmt(c.IUERR, "(A, I4, ' % (IDI=0A)')", {padded(text, 102), c.KRMAX});
    }
    if (on_screen) {
        platform::write_record(c.IUSCR, "");
        platform::write_fmt(c.IUSCR, "(' X(', I4, ')=', 1PD12.5, ' cm')", {c.NMAX + 1, c.X(c.NMAX + 1)});
    }
}

// One level: degeneracy and energy line, then the two capture lines.
struct LevelLines {
    // The message numbers index the message table, and the doubles are printed in the order the
    // fields are declared.
    int title;
    double beta;
    int energy_message;
    double energy;
    const platform::Logical* tk;  // printed after the energy when given
    // Each capture pair is a pre-factor, printed in exponent form, and an exponent, printed fixed
    // with four decimals after message 42.
    int p_message;
    double p_pre, p_exp;
    int n_message;
    double n_pre, n_exp;
};

// Writes a heading, an empty line, the degeneracy and energy line, another empty line and then the
// p and n capture lines. A null tk leaves out the whole TK= field, so the dopant levels, which
// pass null, get a shorter energy line than the centre levels.
void level(const LevelLines& l) {
    heading(l.title);
    put("");
    if (l.tk)
        put("(A, F8.4, A, F10.6, ' V  TK=', L1)", {MSGT(38), l.beta, MSGT(l.energy_message), l.energy, *l.tk});
    else
        put("(A, F8.4, A, F10.6, ' V')", {MSGT(38), l.beta, MSGT(l.energy_message), l.energy});
    put("");
    put("(A, 1PD12.5, A, 0PF8.4)", {MSGT(l.p_message), l.p_pre, MSGT(42), l.p_exp});
    put("(A, 1PD12.5, A, 0PF8.4)", {MSGT(l.n_message), l.n_pre, MSGT(42), l.n_exp});
}

void dopant_levels() {
    const CBRecord& c = CB;
    // The dopant levels start a new page; the centre levels follow on the same page after an empty
    // line.
    put(FF);
    // The braces fill LevelLines in field order. The donor uses message 39 for its energy and the
    // acceptor uses 46, while both share capture messages 40 and 41.
    level({34, c.BDONAT, 39, c.ECDDO, nullptr, 40, c.RPDOMA, c.RPDOEX, 41, c.RNDOMA, c.RNDOEX});
    put("");
    level({43, c.BAKZEP, 46, c.EAVAK, nullptr, 40, c.RPAKMA, c.RPAKEX, 41, c.RNAKMA, c.RNAKEX});
}

void centre_levels() {
    const CBRecord& c = CB;
    put("");
    // The centre levels pass their TK switches, so their energy lines end with TK=.
    level({48, c.BRZDON, 52, c.EDVRZ, &c.TKRZD, 54, c.BPRZMA, c.BPRZEX, 55, c.BNRZMA, c.BNRZEX});
    put("");
    level({51, c.BRZAKZ, 53, c.ECARZ, &c.TKRZA, 56, c.APRZMA, c.APRZEX, 57, c.ANRZMA, c.ANRZEX});
}

void diffusion_regions() {
    const CBRecord& c = CB;
    put("");
    heading(28);
    put("");
    // Region k draws its messages from fixed offsets. For the p-type regions the type is 70+k, the
    // depth 74+k and the maximum and minimum 86+k and 90+k. For the n-type regions they are 78+k,
    // 82+k, 94+k and 98+k. For example, k=1 uses messages 71, 75, 87 and 91.
    const int ptype[4] = {c.PROFP1, c.PROFP2, c.PROFP3, c.PROFP4};
    const double pdepth[4] = {c.DP1, c.DP2, c.DP3, c.DP4};
    for (int k = 0; k < 4; ++k)
        put("(A, I1, A, 1PD12.5, ' cm')", {MSGT(70 + k), ptype[k], MSGT(74 + k), pdepth[k]});
    put("");
    const double amax[4] = {c.NAMAX1, c.NAMAX2, c.NAMAX3, c.NAMAX4};
    const double amin[4] = {c.NAMIN1, c.NAMIN2, c.NAMIN3, c.NAMIN4};
    for (int k = 0; k < 4; ++k)
        put("(A, 1PD12.5, ' 1/cm**3', A, 1PD12.5, ' 1/cm**3')", {MSGT(86 + k), amax[k], MSGT(90 + k), amin[k]});

    put("");
    const int ntype[4] = {c.PROFN1, c.PROFN2, c.PROFN3, c.PROFN4};
    const double ndepth[4] = {c.DN1, c.DN2, c.DN3, c.DN4};
    for (int k = 0; k < 4; ++k)
        put("(A, I1, A, 1PD12.5, ' cm')", {MSGT(78 + k), ntype[k], MSGT(82 + k), ndepth[k]});
    put("");
    const double dmax[4] = {c.NDMAX1, c.NDMAX2, c.NDMAX3, c.NDMAX4};
    const double dmin[4] = {c.NDMIN1, c.NDMIN2, c.NDMIN3, c.NDMIN4};
    for (int k = 0; k < 4; ++k)
        put("(A, 1PD12.5, ' 1/cm**3', A, 1PD12.5, ' 1/cm**3')", {MSGT(94 + k), dmax[k], MSGT(98 + k), dmin[k]});
}

void metals_and_mesh() {
    const CBRecord& c = CB;
    put(FF);
    heading(238);
    put("");
    // The last mesh position X(NMAX+1) is printed together with NMAX on one line.
    put("(A, 1PD12.5, ' cm    NMAX =', I4)", {MSGT(239), c.X(c.NMAX + 1), c.NMAX});
    put("");
    put("(A, A2)", {MSGT(240), c.METL});
    put("(A, A2)", {MSGT(241), c.METR});
    put("");
    put("(A, 1PD12.5, ' cm  DX-Met.l.=', 1PD12.5, ' cm')", {MSGT(242), c.XMETL, c.DXMETL});
    put("(A, 1PD12.5, ' cm  DX-Met.r.=', 1PD12.5, ' cm')", {MSGT(243), c.XMETR, c.DXMETR});
    put("");
    put("(A, 1PD12.5, ' (K*cm**2)/W')", {MSGT(244), c.RTHP});
    put("(A, 1PD12.5, ' (K*cm**2)/W')", {MSGT(245), c.RTHN});
    put("(A, 1PD12.5, ' (K*cm**2)/W')", {MSGT(246), c.RTHL});
    put("(A, 1PD12.5, ' (K*cm**2)/W')", {MSGT(247), c.RTHR});
    // Only a metal whose properties the deck gives ("XX", case as written).
    if (c.METL.view() == "XX") {
        put("");
        put("(A, 1PD12.5, ' J/K/cm**3   LAMBDA=', 1PD12.5, ' W/cm/K')", {MSGT(248), c.RHOMCL, c.LAMBDL});
    }
    if (c.METR.view() == "XX") {
        put("");
        put("(A, 1PD12.5, ' J/K/cm**3   LAMBDA=', 1PD12.5, ' W/cm/K')", {MSGT(249), c.RHOMCR, c.LAMBDR});
    }
}

void mobility_heading(const char* model) {
    put("");
    // The heading and its underline are both padded to 52 characters. The underline is at most the
    // first 36 characters of MSG(16) plus two dashes.
    put(padded(std::string(MSGT(250)) + model, 52));
    put(padded(std::string(MSG(16).substr(0, 36)) + "--", 52));
    put("");
}

// The low-field mobility lines of one carrier; the stored values are turned
// back into the deck's.
void carrier_mobility(char carrier, const double h[9]) {
    // h holds HMU1..HMU9 in order. HMU1 and HMU2 are printed doubled, HMU8 is printed multiplied
    // by CSCALE, and the rest are printed as stored.
    const CBRecord& c = CB;
    // For carrier 'N' and k=3 this gives " HMUN3 =".
    auto name = [carrier](int k) { return std::string(" HMU") + carrier + std::to_string(k) + " ="; };
    const std::string f2 = std::string(" cm**2/(V*s)   HMU") + carrier + "2 =";
    put("(A, 1PD12.5, A, 1PD12.5, ' cm**2/(V*s)')", {name(1), 2.0 * h[0], f2, 2.0 * h[1]});
    auto pair_line = [&](int k) {
        const std::string mid = std::string("               HMU") + carrier + std::to_string(k + 1) + " =";
        put("(A, 1PD12.5, A, 1PD12.5)", {name(k), h[k - 1], mid, h[k]});
    };
    // pair_line(k) prints HMUk from h[k-1] next to HMU(k+1) from h[k], so these two calls cover
    // HMU3 through HMU6.
    pair_line(3);
    pair_line(5);
    const std::string mid8 = std::string("               HMU") + carrier + "8 =";
    put("(A, 1PD12.5, A, 1PD12.5, ' cm**(-3)')", {name(7), h[6], mid8, c.CSCALE * h[7]});
    put("(A, 1PD12.5)", {name(9), h[8]});
}

void mobility() {
    // CB is taken non-const because HSL1 and HSL2 are rescaled after they are printed.
    CBRecord& c = CB;
    mobility_heading("0:");
    put("(' HEN1  =', 1PD12.5, '               HEN2  =', 1PD12.5)", {c.HEN1, c.HEN2});
    put("(' HEN3  =', 1PD12.5, ' cm/s          HEN4  =', 1PD12.5)", {c.HEN3, c.HEN4});
    put("");
    put("(' HEP1  =', 1PD12.5, '               HEP2  =', 1PD12.5)", {c.HEP1, c.HEP2});
    put("(' HEP3  =', 1PD12.5, ' cm/s          HEP4  =', 1PD12.5)", {c.HEP3, c.HEP4});
    put("");
    const double hn[9] = {c.HMUN1, c.HMUN2, c.HMUN3, c.HMUN4, c.HMUN5, c.HMUN6, c.HMUN7, c.HMUN8, c.HMUN9};
    carrier_mobility('N', hn);
    put("");
    const double hp[9] = {c.HMUP1, c.HMUP2, c.HMUP3, c.HMUP4, c.HMUP5, c.HMUP6, c.HMUP7, c.HMUP8, c.HMUP9};
    carrier_mobility('P', hp);

    mobility_heading("1:");
    put("(' HSL1  =', 1PD12.5, '               HSL2  =', 1PD12.5)", {c.HSL1, c.HSL2});
    put("(' HSL3  =', 1PD12.5, '               HSL4  =', 1PD12.5)", {c.HSL3, c.HSL4});
    put("(' HSL5  =', 1PD12.5)", {c.HSL5});
    // From here on the mobility model reads them in internal units.
    c.HSL1 = c.HSL1 / c.CSCALE;
    // The division comes after the print so the protocol shows the unscaled values. CSCALE=1e15
    // divides HSL1 by 1e15 and HSL2 by 1e10. A second call would divide them again.
    c.HSL2 = c.HSL2 / std::pow(c.CSCALE, 0.6666666666666667);
}

void recombination_and_avalanche() {
    const CBRecord& c = CB;
    // Each Auger coefficient is printed divided by CSCALE: with CSCALE=1e15, a stored 1e-16
    // appears as 1e-31.
    const double s = c.CSCALE;
    put(FF);
    heading(251);
    put("");
    put("(' AN0 =', 1PD12.5, ' cm**6/s    ANTK1 =', 1PD12.5, ' cm**6/(s*K)    ANTK2 =', 1PD12.5, "
        "' cm**6/(s*K*K)')",
        {c.AN0 / s, c.ANTK1 / s, c.ANTK2 / s});
    put("(' AP0 =', 1PD12.5, ' cm**6/s    APTK1 =', 1PD12.5, ' cm**6/(s*K)    APTK2 =', 1PD12.5, "
        "' cm**6/(s*K*K)')",
        {c.AP0 / s, c.APTK1 / s, c.APTK2 / s});
    put("");
    heading(252);
    put("");
    put("(' SPL0 =', 1PD12.5, ' cm/s    SPLEX =', 1PD12.5, '    SNL0 =', 1PD12.5, ' cm/s    SNLEX =', 1PD12.5)",
        {c.SPL0, c.SPLEX, c.SNL0, c.SNLEX});
    put("(' SPR0 =', 1PD12.5, ' cm/s    SPREX =', 1PD12.5, '    SNR0 =', 1PD12.5, ' cm/s    SNREX =', 1PD12.5)",
        {c.SPR0, c.SPREX, c.SNR0, c.SNREX});
    put("");
    heading(253);
    put("");
    put("(' ALNMA =', 1PD12.5, ' 1/cm    ALNEX =', 1PD12.5, ' V/cm    ALNTK =', 1PD12.5, ' V/(cm*K)')",
        {c.ALNMA, c.ALNEX, c.ALNTK});
    put("(' ALPMA =', 1PD12.5, ' 1/cm    ALPEX =', 1PD12.5, ' V/cm    ALPTK =', 1PD12.5, ' V/(cm*K)')",
        {c.ALPMA, c.ALPEX, c.ALPTK});
    put("");
}

void more_input_data() {
    const CBRecord& c = CB;
    put("");
    heading(270);
    put("");
    // NREF is printed multiplied by CSCALE.
    put("(A, 1PD12.5, A, 1PD12.5)", {MSGT(271), c.CSCALE * c.NREF, MSGT(272), c.GAMAS});
    put("(' EFELDP                  =', 1PD12.5, ' V/cm    EFELDN               =', 1PD12.5, ' V/cm')",
        {c.EFELDP, c.EFELDN});
    put("");
    put("(A, 1PD12.5, A, 1PD12.5, ' OHM')", {MSGT(273), c.L1, MSGT(274), c.RL1PAR});
    put("(A, 1PD12.5, ' H')", {MSGT(275), c.L0});
    put("(A, 1PD12.5, A, 1PD12.5, ' A')", {MSGT(276), c.IK, MSGT(277), c.IST});
    put("(A, 1PD12.5, A, 1PD12.5, ' F')", {MSGT(278), c.R, MSGT(279), c.C});
    put("(A, 1PD12.5, A, 1PD12.5, ' F')", {MSGT(280), c.L2, MSGT(281), c.CPAR});
    put("");
    put("(A, 1PD12.5, A, 1PD12.5, ' A')", {MSGT(282), c.UD, MSGT(283), c.I0});
    put("(' DLKEXP                  =', 1PD12.5, '         DLKMIN               =', 1PD12.5, ' A')",
        {c.DLKEXP, c.DLKMIN});
    put("(A, 1PD12.5, A, 1PD12.5, ' Hz')", {MSGT(284), c.AMPL, MSGT(285), c.FREQ});
    put("(A, 1PD12.5, A, 1PD12.5, ' s')", {MSGT(286), c.TI1, MSGT(287), c.TI2});
    put("(A, 1PD12.5, ' s')", {MSGT(288), c.TI3});
    // The temperature is printed as TEMP0 minus TKELV, in fixed rather than exponent form,
    // followed by message 207.
    put("(A, 1PD12.5, A, 0PF12.5, A)", {MSGT(289), c.AQUER, MSGT(290), c.TEMP0 - c.TKELV, MSGT(207)});

    put("");
    put("(' BGNCTK                  =', 1PD12.5, ' V/K     BGNVTK               =', 1PD12.5, ' V/K')",
        {c.BGNCTK, c.BGNVTK});
    put("(' TANF                    =', 1PD12.5, ' s.      DTOUT                =', I4)", {c.TANF, c.DTOUT});
    put("(' TFIN                    =', 1PD12.5, ' s.      CPUMAX               = ', 0PF12.5, ' s.')",
        {c.TFIN, c.CPUMAX});
    put("(' DTMAXI                  =', 1PD12.5, ' s.      DTMINI               =', 1PD12.5, ' s.')",
        {c.DTMAXI, c.DTMINI});
    put("");
    put("(' ZK                      =', 1PD12.5, ' s.      FEHL2                =', 1PD12.5)", {c.ZK, c.FEHL2});
    put("(' NMAX                    =', I4, '                 AUSTYP               = ', A3)", {c.NMAX, c.AUSTYP});
    put("");
    put("(' DXGATE                  =', 1PD12.5, ' cm      IGATE                =', I4)", {c.DXGATE, c.IGATE});
    put("(A, 1PD12.5, ' OHM')", {MSGT(291), c.RG});
    put("");
    put("(' DXANOD                  =', 1PD12.5, ' cm      IANOD                =', I4)", {c.DXANOD, c.IANOD});
    put("(A, 1PD12.5, ' OHM')", {MSGT(292), c.RAN});

    put("");
    put("(' DIALOG = ', L1, '     DISOUT = ', L1, '     ZKURZ  = ', L1, '     LTEMP  = ', L1)",
        {c.DIALOG, c.DISOUT, c.ZKURZ, c.LTEMP});
    put("(' LOGAUG = ', L1, '     BGNNC  = ', L1, '     BGNNV  = ', L1, '     LOGEPS = ', L1)",
        {c.LOGAUG, c.BGNNC, c.BGNNV, c.LOGEPS});
    put("('                RSTART = ', L1, '     AVA    = ', L1, '     LOGMUE =', L1)", {c.RSTART, c.AVA, c.LOGMUE});
    put("");
    put("(' MODELL = ', I1, '     BGNTYP = ', I1, '     SIMTYP = ', I1, '     MUTYP  = ', I1)",
        {c.MODELL, c.BGNTYP, c.SIMTYP, c.MUTYP});
    // The byte count of CB's double part goes into an I7 field after a label padded to 51
    // characters.
    put("(A, I7, ' byte')", {padded(std::string(MSGT(293)) + " ", 51), CB_REAL_BYTES});
}

void circuit_tables() {
    const CBRecord& c = CB;
    put(FF);
    heading(268);
    put("");
    put("(' TEXPRF =', 1PD12.5, ' Ohm  TEXPR0 =', 1PD12.5, ' Ohm')", {c.TEXPRF, c.TEXPR0});
    put("(' TEXPR1 =', 1PD12.5, ' Ohm  TEXPR2 =', 1PD12.5, ' Ohm')", {c.TEXPR1, c.TEXPR2});
    put("(' TEXPT0 =', 1PD12.5, ' Sek  TEXPT1 =', 1PD12.5, ' Sek')", {c.TEXPT0, c.TEXPT1});
    put("(' TEXPT2 =', 1PD12.5, ' Sek')", {c.TEXPT2});
    put("");
    put(MSG(269));
    for (int i = 1; i <= c.NRTAB; ++i) put("(1X, 1PD12.5, 1X, 1PD12.5)", {c.RZEIT(i), c.RWERT(i)});
    // CB.LINES is assigned here, not increased. It becomes NRTAB+11 after the R table and NLTAB+4
    // after the L table, which replaces the first count: NRTAB=5 and NLTAB=3 leave LINES at 7.
    CB.LINES = c.NRTAB + 11;

    put(" ");
    put(MSG(267));
    for (int i = 1; i <= c.NLTAB; ++i) put("(1X, 1PD12.5, 1X, 1PD12.5)", {c.LZEIT(i), c.LWERT(i)});
    CB.LINES = c.NLTAB + 4;
}

}  // namespace

// The sections appear in the protocol in the order they are called here. HSL1 and HSL2 are in
// internal units only after mobility has run.
void input_protocol_part1() {
    mesh_values(" DELTA-X in cm:", CB.DX);
    mesh_values(" X in cm:", CB.X);
    mesh_check();
    dopant_levels();
    centre_levels();
    diffusion_regions();
    metals_and_mesh();
    mobility();
    recombination_and_avalanche();
    more_input_data();
    circuit_tables();
}

}  // namespace sim
