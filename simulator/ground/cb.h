// The simulator's global record CB and its text record CBTXT.
//
// CB holds everything the three simulator subsystems share: the mesh arrays,
// the scaled profile bounds, the scalar doubles (working values of the
// solver, derived words, named constants, deck parameters), then the 32-bit
// integers, the 32-bit logicals and three short codes.  The restart image
// writes the record in these parts, so the layout is fixed: 211,401 doubles,
// 57 integers, 29 logicals, 7 characters.  Do not reorder or resize fields.
//
// Several arrays serve two routines in phases that never overlap; the second
// name of such an array is a reference declared after the record.  A few
// scalar words are known under two names; those are anonymous unions, so both
// names denote the one word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/fortran_types.h"

namespace sim {

constexpr int NODES = 1000, INTERVALS = 1001;
using NodeArray = platform::Arr1<double, NODES>;
using IntervalArray = platform::Arr1<double, INTERVALS>;

// A band of three node columns stored column after column (LD = NODES):
// element (I, COL) is the coefficient of node I + COL - 2 in the row of node I.
struct BandArray {
    double v[3 * NODES];
    double& operator()(int i, int col) { return v[(i - 1) + (col - 1) * NODES]; }
    const double& operator()(int i, int col) const { return v[(i - 1) + (col - 1) * NODES]; }
    double* data() { return v; }
    const double* data() const { return v; }
    static constexpr int rows() { return NODES; }
};

constexpr std::size_t CB_REALS = 211401, CB_INTS = 57, CB_LOGICALS = 29;

struct CBRecord {
    // ---- Mesh arrays of one value per interval 1 .. NMAX+1 (X: node positions, cm)
    IntervalArray DX, EFELD, EPSZ, XZ, JDI, JN, JP, MUN, MUP, HBGN, TEMPZ, X;

    // ---- Mesh arrays of one value per node 1 .. NMAX
    // deck tables: acceptor, donor, centre positions (cm) and concentrations (cm**-3)
    NodeArray AKZX, AKZ0, DONX, DON0, NRZX, NRZ0;
    // deck tables: lifetime positions (cm) and lifetimes (s)
    NodeArray TAUNX, TAUN0, TAUPX, TAUP0;
    // deck tables: circuit time tables (s; H, Ohm, A)
    NodeArray LZEIT, LWERT, RZEIT, RWERT, IGZEIT, IGWERT;
    // lattice temperature of silicon nodes and of the left/right metal layer (K)
    NodeArray TNODE, TEMPLI, TEMPRE;
    // band-gap narrowing of conduction/valence band edge at 300 K (V)
    NodeArray BGNC, BGNV;
    // cell width of a node (cm), divergence factor, thermal voltage over a step (V/cm)
    NodeArray DXZ, CDIV, UTDX;
    // total impurity concentration (scaled)
    NodeArray NTOT;
    // carrier densities and their equilibrium values (scaled)
    NodeArray N, P, N0, P0;
    // doping, centre and irradiation profiles (scaled)
    NodeArray NA, ND, NRZ, NIRR, NKHE, NAHE, NVHE;
    // carrier lifetimes per node
    NodeArray TAUNM, TAUPM;
    // band gap (V), effective densities of states, intrinsic density squared
    NodeArray EG, NC, NV, NI2;
    // EC-EFN and EFP-EV (V)
    NodeArray EFN, EFP;
    // Bernoulli values of an interval and their derivatives
    NodeArray BN, BNM, DBN, DBNM, BP, BPM, DBP, DBPM;
    // emission densities n1, p1 of the nine levels (scaled)
    NodeArray KDC, KDV, KAC, KAV, KAC2, KAV2, KDC2, KDV2, KACPT, KAVPT, KDCPT, KDVPT, KACAZ;
    NodeArray KAVAZ, KACVZ, KAVVZ, KDCKZ, KDVKZ;
    // capture coefficients of the nine levels (cm**3/s)
    NodeArray RNDO, RPDO, RNAK, RPAK, ANRZ, APRZ, BNRZ, BPRZ, CNPTA, CPPTA, CNPTD, CPPTD, CNAZ;
    NodeArray CPAZ, CNVZ, CPVZ, CNKZ, CPKZ;
    // charged centre densities (scaled, non-negative); NAN_ is the ionised
    // acceptor density NAN, renamed because <cmath> defines NAN as a macro
    NodeArray NDP, NAN_, NRZN, NRZP, NPTP, NPTN, NAZN, NVZN, NKZP;
    // occupancy derivatives by N and P (the other eight share the Bernoulli arrays)
    NodeArray DNPTPN, DNPTPP, DNPTNN, DNPTNP, DNAZNN, DNAZNP, DNVZNN, DNVZNP, DNKZPN, DNKZPP;
    // charged densities at the last two accepted time levels
    NodeArray NDP1, NDP2, NAN1, NAN2, NRZN1, NRZN2, NRZP1, NRZP2, NPTP1, NPTP2, NPTN1, NPTN2;
    NodeArray NAZN1, NAZN2, NVZN1, NVZN2, NKZP1, NKZP2;
    // mobility derivatives by N and P
    NodeArray DMNDN, DMNDP, DMPDN, DMPDP;
    // derivatives of the interval currents by N and P of an end node
    NodeArray DJNDN, DJNDP, DJPDN, DJPDP;
    // net recombination rates and their derivatives
    NodeArray REKN, REKP, DRNDN, DRNDP, DRPDN, DRPDP;
    // net electron capture rate of each centre family
    NodeArray RCNDO, RCNAK, RCNRZA, RCNRZD, RCNPTA, RCNPTD, RCNAZ, RCNVZ, RCNKZ;
    // net hole capture rate of each centre family
    NodeArray RCPDO, RCPAK, RCPRZA, RCPRZD, RCPPTA, RCPPTD, RCPAZ, RCPVZ, RCPKZ;
    // right-hand sides of the Newton systems, then the corrections of N and P
    NodeArray FN, FP;
    // band blocks of the Newton matrix (three columns: node I-1, I, I+1)
    BandArray DFNDN, DFNDP, DFPDN, DFPDP;
    // field couplings of the transient Newton matrix
    NodeArray DFNDEL, DFNDER, DFPDEL, DFPDER, DFEDNL, DFEDNR, DFEDPL, DFEDPR;
    // field row of the transient Newton matrix
    NodeArray DFEDE;
    // power-loss density (W/cm**3)
    NodeArray AEJ;
    // densities and field at the earlier time levels 1..3
    NodeArray N1, N2, N3, P1, P2, P3, EFELD1, EFELD2, EFELD3;
    // temperatures at the earlier time levels 1..3
    NodeArray TNODE1, TNODE2, TNODE3, TEMPLI1, TEMPLI2, TEMPLI3, TEMPRE1, TEMPRE2, TEMPRE3;

    // ---- Scaled profile bounds: NAMAX1..4, NAMIN1..4, NDMAX1..4, NDMIN1..4 divided by CSCALE
    platform::Arr1<double, 16> PRFLIM;

    // ---- Scalar doubles
    // 0.0; nothing ever stores into it
    double ZERO;
    // plain numbers stored by the start-up
    double TENTH, FIFTH, QUART, HALF, C095, ONE, TWO, THREE, FOUR, SIX, EIGHT, NINE, TEN, C19;
    double C24, C47;
    // 1e-12, 0.01
    double EM12, EM2;
    // 1e-30 (one word, two names)
    union { double EM30; double R1DM30; };
    // 1e-4, 1e-8, 1e10
    double EM4, EM8, EP10;
    // 1e30 (one word, two names)
    union { double BIG; double R1D30; };
    // 1e6 (one word, two names); source of MAXFLD
    union { double EP6; double R1D6; };
    // 1e-300: a magnitude not above it counts as zero (one word, two names)
    union { double TINY; double R1DM300; };
    // physical constants and scales
    double PI, Q, KB, EPS0, TPMIN, TPMINC, NCPRE, QHALF, OMEGA, EPSR, TKELV, TREF, CSCALE;
    double TSCALE;
    // silicon heat capacity per volume, conductivity at TREF and its temperature exponent
    double TDP1, TDP2, TDP3;
    double EM6, EM8B, TPMAXC, TPMAX, QDK, MEGA, KB12, Q12, Q18, EP18, Q24, EP23, TSAVE;
    // smallest regular time step of the run; starts at 1e30 (one word, two names)
    union { double HSTMIN; double DTMINO; };
    // band model constants, largest field, smallest band gap
    double MNC0, MNC1, MNC2, MPC0, MPC1, MPC2, EG0, EGALF, EGBET, HALFB, MAXFLD, EGMIN;
    // clock words (s)
    double TSTART, TELAPS, TELAP0, TLSAVE;
    // output start, transient end, loop end, step bounds (internal time)
    double TANFS, TFINS, TLOOP, DTMAXS, DTMINS;
    // derived words of a new run
    double LNTREF, MOBC1, MOBC2, ALNMS, ALPMS, ALNEXT, ALPEXT, EGCARZ, EGDVRZ, DXMETL, DXMETR;
    double EAVMIN, QDKT, KTC, UTNEG, ZKS, L0I2, TI1S, TI2S, TI3S;
    // transient loop and step control (internal time)
    double T, H, DT, DTMIN, DTMAXO, DTOUTS, TNEXT, TNEXTF, DELTA;
    // earlier time levels and time-derivative coefficients
    double TOLD1, TOLD2, TOLD3, BDF0, BDF1, BDF2;
    // circuit and contact quantities
    double IDI, IG, UC, PDIO, UDIO, UAN, UG, IAN, IL, IL0, IC, UL, UDIF, UDIFA, UDIFG, QRR;
    double WDIO, WR, RTAB, LTAB, RTEXP;
    // circuit quantities at the earlier time levels 1 and 2
    double IL1, IL2, IL01, IL02, UDIO1, UDIO2, PDIO1, PDIO2, UC1, UC2, IC1, IC2, IDI1, QRR1;
    double WDIO1, WR1;
    // extremes of the run
    double IDIMIN, ILMIN, EFMAX, UDIMAX, PDIMAX, TMPMAX;
    // device scalars
    double N1SRH, P1SRH, EKONL, EKONR, NKEE, NAEE, NVEE, PTKON, MCSTAR, MVSTAR, ANAUG, APAUG;
    double GENAV1, DSNLN, DSNLP, DSPRN, DSPRP;
    // deck parameters (units of the deck until a new run converts them)
    double TANF, TFIN, CPUMAX, ZK, DTMAXI, DTMINI, FEHL2, RTHP, RTHN, RTHL, RTHR, XMETL, XMETR;
    double RHOMCL, LAMBDL, RHOMCR, LAMBDR, UD, L1, I0, TEMP0, AQUER, DXGATE, RG, DXANOD, RAN;
    double RL1PAR, TEXPRF, TEXPR0, TEXPT0, TEXPR1, TEXPT1, TEXPR2, TEXPT2, TI1, TI2, TI3, AMPL;
    double FREQ, R, C, L2, CPAR, L0, IK, IST, DN1, NDMAX1, NDMIN1, DN2, NDMAX2, NDMIN2, DN3;
    double NDMAX3, NDMIN3, DN4, NDMAX4, NDMIN4, DP1, NAMAX1, NAMIN1, DP2, NAMAX2, NAMIN2, DP3;
    double NAMAX3, NAMIN3, DP4, NAMAX4, NAMIN4, HE1, HE2, HE3, HE4, HE5, HE6, PTKONZ, AXK_HE;
    double AXK_EE, VXK_HE, VXK_EE, BAZAKZ, ECAAZ, CNAZ1, CNAZ2, CNAZ12, CNAZ22, CPAZ1, CPAZ2;
    double BVZAKZ, ECAVZ, CNVZ1, CNVZ2, CPVZ1, CPVZ2, ECAVZ2, CNVZ12, CNVZ22, CPVZ12, CPVZ22;
    double BKZDON, EDVKZ, CNKZ1, CNKZ2, CPKZ1, BPTDON, EDVPT, CNPTDMA, CNPTDEX, CPPTDMA;
    double CPPTDEX, BPTAKZ, ECAPT, CNPTAMA, CNPTAEX, CPPTAMA, CPPTAEX, DLKEXP, DLKMIN, BGNCTK;
    double BGNVTK, NREF, GAMAS, SPL0, SPLEX, SNL0, SNLEX, SPR0, SPREX, SNR0, SNREX, EFELDP;
    double EFELDN, BDONAT, ECDDO, RPDOMA, RPDOEX, RNDOMA, RNDOEX, BAKZEP, EAVAK, RPAKMA, RPAKEX;
    double RNAKMA, RNAKEX, BRZDON, EDVRZ, BPRZMA, BPRZEX, BNRZMA, BNRZEX, BRZAKZ, ECARZ, APRZMA;
    double APRZEX, ANRZMA, ANRZEX, AN0, ANTK1, ANTK2, AP0, APTK1, APTK2, ALNMA, ALNEX, ALNTK;
    double ALPMA, ALPEX, ALPTK, HSL1, HSL2, HSL3, HSL4, HSL5, HMUN1, HMUN2, HMUN3, HMUN4, HMUN5;
    double HMUN6, HMUN7, HMUN8, HMUN9, HMUP1, HMUP2, HMUP3, HMUP4, HMUP5, HMUP6, HMUP7, HMUP8;
    double HMUP9, HEN1, HEN2, HEN3, HEN4, HEP1, HEP2, HEP3, HEP4;

    // ---- 32-bit integers
    // unit numbers
    std::int32_t IUKEY, IUSCR, IUPROT, IUDECK, IUPT, IUPX, IURST, IUERR;
    // double words per restart record; protocol page line counter
    std::int32_t LREC, LINES;
    // mesh size and its neighbours
    std::int32_t NMAX, NMAXM1, NMAXP1;
    // result counters, restart flag and entry mode
    std::int32_t PTZ, PXZ, WRFLAG, ENTMOD;
    // output count, simulation type, bound of DTOUT
    std::int32_t DTOUT, SIMTYP, OUTMAX;
    // shared loop indices and iteration counters
    std::int32_t I, J, ITER, ITNUM, NITER, NSTEP, NGOOD, ITROOT;
    // node indices; largest relative density rise (percent)
    std::int32_t IANOD, IGATE, LRES1, LRES2, LRES3, KRMAX;
    // entry counts of the profile and lifetime tables
    std::int32_t NAKZ, NDON, NNRZ, NTAUN, NTAUP;
    // lengths and search segments of the circuit time tables
    std::int32_t NRTAB, NIGTAB, NLTAB, ISEGR, ISEGG, ISEGL;
    // model selectors
    std::int32_t MUTYP, MODELL, BGNTYP, EHEMODE;
    // analytic profile types
    std::int32_t PROFN1, PROFN2, PROFN3, PROFN4, PROFP1, PROFP2, PROFP3, PROFP4;

    // ---- 32-bit logicals
    // run switches and the convergence flag
    platform::Logical DIALOG, DISOUT, RSTART, WINFLG, ZKURZ, LTEMP, CONVGD;
    // six sub-flags of the convergence test
    platform::Arr1<platform::Logical, 6> KONV;
    // step control
    platform::Logical OUTDUE, HITOUT, DTCLMP;
    // circuit time table state
    platform::Logical TABINI, RSPL, LSPL;
    // RZ acceptor / donor level in use
    platform::Logical RZAON, RZBON;
    // model switches of the deck
    platform::Logical BGNNC, BGNNV, LOGEPS, TKRZD, TKRZA, LOGAUG, AVA, LOGMUE;

    // ---- Codes: free time-series quantity, left and right contact metal
    platform::FText<3> AUSTYP;
    platform::FText<2> METL, METR;
};

// Byte offsets of the parts of the record.
constexpr std::size_t CB_INTS_OFFSET = CB_REALS * sizeof(double);
constexpr std::size_t CB_LOGICALS_OFFSET = CB_INTS_OFFSET + CB_INTS * sizeof(std::int32_t);
constexpr std::size_t CB_TEXTS_OFFSET = CB_LOGICALS_OFFSET + CB_LOGICALS * sizeof(platform::Logical);

static_assert(std::is_standard_layout_v<CBRecord>);
static_assert(sizeof(NodeArray) == NODES * sizeof(double));
static_assert(sizeof(IntervalArray) == INTERVALS * sizeof(double));
static_assert(sizeof(BandArray) == 3 * sizeof(NodeArray));
static_assert(offsetof(CBRecord, DX) == 0);
static_assert(offsetof(CBRecord, PRFLIM) ==
              (12 * std::size_t(INTERVALS) + 199 * std::size_t(NODES)) * sizeof(double));
static_assert(offsetof(CBRecord, ZERO) == offsetof(CBRecord, PRFLIM) + 16 * sizeof(double));
static_assert(offsetof(CBRecord, IUKEY) == CB_INTS_OFFSET);
static_assert(offsetof(CBRecord, DIALOG) == CB_LOGICALS_OFFSET);
static_assert(offsetof(CBRecord, AUSTYP) == CB_TEXTS_OFFSET);
static_assert(offsetof(CBRecord, METL) == CB_TEXTS_OFFSET + 3);
static_assert(offsetof(CBRecord, METR) == CB_TEXTS_OFFSET + 5);
static_assert(sizeof(CBRecord) >= CB_TEXTS_OFFSET + 7);
// The heat-conduction system of the temperature step lives in the four
// Newton band matrices, which must therefore lie one after the other.
static_assert(offsetof(CBRecord, DFNDP) == offsetof(CBRecord, DFNDN) + sizeof(BandArray));
static_assert(offsetof(CBRecord, DFPDN) == offsetof(CBRecord, DFNDP) + sizeof(BandArray));
static_assert(offsetof(CBRecord, DFPDP) == offsetof(CBRecord, DFPDN) + sizeof(BandArray));

// The one global record.  Static storage starts it at zero; cb_initialize()
// stores the start values.
inline CBRecord CB;

// The three parts of the record as the restart image writes them.
inline double* cb_reals(CBRecord& r) { return reinterpret_cast<double*>(&r); }
inline std::int32_t* cb_ints(CBRecord& r) { return &r.IUKEY; }
inline platform::Logical* cb_logicals(CBRecord& r) { return &r.DIALOG; }

// ---- Arrays with two uses.
// The occupancy derivatives of the centre routines live in the Bernoulli
// arrays: every caller consumes them for its node before the next Bernoulli
// evaluation.
inline NodeArray& DNANN = CB.BN;
inline NodeArray& DNANP = CB.BNM;
inline NodeArray& DNDPN = CB.BP;
inline NodeArray& DNDPP = CB.BPM;
inline NodeArray& DNRZNN = CB.DBN;
inline NodeArray& DNRZNP = CB.DBNM;
inline NodeArray& DNRZPN = CB.DBP;
inline NodeArray& DNRZPP = CB.DBPM;
// The Scharfetter-Gummel coefficients of the time step are the transient's
// Bernoulli values; the starting solution's Bernoulli values are dead by then.
inline NodeArray& CNR = CB.BN;
inline NodeArray& CNL = CB.BNM;
inline NodeArray& DCNR = CB.DBN;
inline NodeArray& DCNL = CB.DBNM;
inline NodeArray& CPL = CB.BP;
inline NodeArray& CPR = CB.BPM;
inline NodeArray& DCPL = CB.DBP;
inline NodeArray& DCPR = CB.DBPM;
// The Jacobian construction of the starting solution keeps its saved
// densities and perturbation sizes in the recombination derivatives, which it
// rebuilds before each use.
inline NodeArray& NALT = CB.DRNDN;
inline NodeArray& PALT = CB.DRNDP;
inline NodeArray& DELN = CB.DRPDN;
inline NodeArray& DELP = CB.DRPDP;
// The doping tables are dead once the profiles are built and printed; the
// work arrays of the starting solution and of the time step take their place.
// NRZX serves three phases: the table, the diffusion factors of the starting
// solution, the field residual of the time step.
inline NodeArray& DGDN = CB.AKZX;
inline NodeArray& DGDP = CB.AKZ0;
inline NodeArray& DJNDE = CB.DONX;
inline NodeArray& DJPDE = CB.DON0;
inline NodeArray& KTDX = CB.NRZX;
inline NodeArray& FE = CB.NRZX;
inline NodeArray& GENAV = CB.NRZ0;
// The lifetime tables are dead once the lifetimes are built and printed; the
// impact-ionisation work arrays take their place.
inline NodeArray& ALPHAN = CB.TAUNX;
inline NodeArray& ALPHAP = CB.TAUN0;
inline NodeArray& GENAVZ = CB.TAUPX;
inline NodeArray& DGDE = CB.TAUP0;
// The hole capture rates are summed into REKP before the high-field routine
// writes its terms; the starting solution needs no hole rates.
inline NodeArray& HFDN = CB.RCPPTD;
inline NodeArray& HFDP = CB.RCPAZ;
inline NodeArray& HFMN = CB.RCPVZ;
inline NodeArray& HFMP = CB.RCPKZ;
// Set-up and starting-solution values that the transient no longer needs
// share the field couplings that only the time step builds.
inline NodeArray& EBGN = CB.DFEDE;
inline NodeArray& MUNND = CB.DFEDNL;
inline NodeArray& MUPND = CB.DFEDNR;
inline NodeArray& NI = CB.DFEDPL;

// The temperature step solves its 3*NMAX heat-conduction system in the
// storage of the Newton band matrices: TMAT (3000 rows, three columns) covers
// DFNDN, DFNDP and DFPDN, TRHS (3000 values) covers DFPDP.  The Newton matrix
// is rebuilt after every temperature step.
struct TempBand {
    double* p;
    static constexpr int LD = 3 * NODES;
    double& operator()(int i, int col) const { return p[(i - 1) + (col - 1) * LD]; }
    double* data() const { return p; }
};
struct TempVector {
    double* p;
    double& operator()(int i) const { return p[i - 1]; }
    double* data() const { return p; }
};
inline const TempBand TMAT{cb_reals(CB) + offsetof(CBRecord, DFNDN) / sizeof(double)};
inline const TempVector TRHS{cb_reals(CB) + offsetof(CBRecord, DFPDP) / sizeof(double)};

// Zeroes the whole record and stores the values it holds when the program
// starts: unit numbers, restart record length, page line counter, the
// integer, logical and text defaults of the deck, the convergence sub-flags
// and the time-table flag.  The constants of the start-up and the double
// defaults of the deck reader are stored by their owners.  This is the start
// of the program, which its control owns: it also forgets what the physics
// remembers of the record and registers the end of the run that PRGEND
// passes its calls on to.
void cb_initialize();

// Texts shared by the main program, the deck parser and the result writers;
// not part of the restart image.
struct CBText {
    platform::FText<48> DCKCM1;
    platform::FText<72> COMLN1;
    platform::FText<72> COMLN2;
    platform::FText<73> DCKCM2;
    platform::FText<13> HOMDIR;
    platform::FText<10> DATDIR;
    platform::FText<15> DCKNAM;
    platform::FText<16> PRTNAM;
    platform::FText<9> PTNAM;
    platform::FText<9> PXNAM;
    platform::FText<10> RSTNAM;
};

inline CBText CBTXT;

// Sets every field of CBTXT to blanks.
void cbtxt_initialize();

}  // namespace sim
