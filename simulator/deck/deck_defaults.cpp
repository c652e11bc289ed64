/*
 * Writes the default of each real deck parameter listed here into the shared record CB, grouped
 * under the deck keyword that sets it. Node tables are zeroed over their whole range 1..NODES.
 * Some of them then get a single first entry, so a base doping, a centre concentration or a life
 * time starts as one value. The circuit time tables keep no entry.
 */
#include "simulator/deck/deck_defaults.h"

#include "simulator/ground/cb.h"

namespace sim {

namespace {

// NodeArray is indexed from 1, so this clears entries 1 to NODES inclusive.
void clear(NodeArray& table) {
    for (int i = 1; i <= NODES; ++i) table(i) = 0.0;
}

}  // namespace

// The integer, logical and text defaults are the program-start values of CB
// (cb_initialize); only EHEMODE is stored here as well.
void set_deck_defaults() {
    // TI
    CB.TANF = 0.0;
    // With TANF also 0, the time-window rows pass: TANF.GT.TFIN is strict and TFIN.LT.0D0 lets
    // zero through.
    CB.TFIN = 0.0;
    CB.CPUMAX = 32000.0;
    // Lies inside the run-control range for ZK, below the upper bound of 1e-3.
    CB.ZK = 2.5e-8;
    CB.DTMAXI = 0.001;
    CB.DTMINI = 1e-16;
    // LO
    CB.FEHL2 = 0.001;
    // RT
    CB.RTHP = 0.0;
    CB.RTHN = 0.16129;
    CB.RTHL = 0.16129;
    CB.RTHR = 0.16129;
    // ME: the constants of the default metals, molybdenum left, copper right
    CB.XMETL = 0.15;
    CB.XMETR = 0.15;
    CB.RHOMCL = 2.703;
    CB.LAMBDL = 1.35;
    CB.RHOMCR = 3.513;
    CB.LAMBDR = 3.981;
    // UI
    CB.UD = 600.0;
    CB.L1 = 3e-6;
    // With AQUER = 1.66, the current density row sees 300 / 1.66 ≈ 180.7, far below its bound of
    // 1e5.
    CB.I0 = 300.0;
    CB.TEMP0 = 125.0;
    CB.AQUER = 1.66;
    CB.DXGATE = 0.001;
    CB.RG = 1e6;
    CB.DXANOD = 0.001;
    CB.RAN = 1e6;
    // Lies between the bounds 1e-12 and 1e30 of the RL1PAR rows.
    CB.RL1PAR = 1e12;
    // TREXP
    CB.TEXPRF = 0.0;
    CB.TEXPR0 = 0.0;
    // Each time constant lies in [1e-12, ONE), as the TREXP rows demand, and the three resistances
    // at 0 pass their not-negative rows.
    CB.TEXPT0 = 5e-9;
    CB.TEXPR1 = 0.0;
    CB.TEXPT1 = 1.23e-8;
    CB.TEXPR2 = 0.0;
    CB.TEXPT2 = 1.18e-7;
    // OS
    CB.TI1 = 0.0;
    CB.TI2 = 0.0;
    CB.TI3 = 0.0;
    // Zero lies inside [-UD, UD] = [-600, 600] and inside the FREQ bounds of ±1e11.
    CB.AMPL = 0.0;
    CB.FREQ = 0.0;
    // RC
    CB.R = 10.0;
    CB.C = 2.2e-7;
    CB.L2 = 0.0;
    CB.CPAR = 0.0;
    // ST
    CB.L0 = 0.0;
    CB.IK = 2.0;
    CB.IST = 10.0;
    // N1 .. N4: one donor region by default
    CB.DN1 = 0.006;
    // NDMAX1 is above NDMIN1 and both are non-negative, as the unsigned profile rows demand.
    CB.NDMAX1 = 7.5e19;
    CB.NDMIN1 = 7.7e13;
    // A depth of 1e-30 is positive, so it passes DN2.LE.0D0, and max = min = 0 passes the signed
    // rows: both signs count as positive, 0 is not above 0, and 0 < EM8 * 0 is false.
    CB.DN2 = 1e-30;
    CB.NDMAX2 = 0.0;
    CB.NDMIN2 = 0.0;
    CB.DN3 = 1e-30;
    CB.NDMAX3 = 0.0;
    CB.NDMIN3 = 0.0;
    CB.DN4 = 1e-30;
    CB.NDMAX4 = 0.0;
    CB.NDMIN4 = 0.0;
    // P1 .. P4: one acceptor region by default
    CB.DP1 = 0.00558;
    CB.NAMAX1 = 2.2e19;
    CB.NAMIN1 = 7.7e13;
    CB.DP2 = 1e-30;
    CB.NAMAX2 = 0.0;
    CB.NAMIN2 = 0.0;
    CB.DP3 = 1e-30;
    CB.NAMAX3 = 0.0;
    CB.NAMIN3 = 0.0;
    CB.DP4 = 1e-30;
    CB.NAMAX4 = 0.0;
    CB.NAMIN4 = 0.0;
    // Profile tables: a uniform base doping and centre concentration
    for (NodeArray* table : {&CB.DONX, &CB.DON0, &CB.AKZX, &CB.AKZ0, &CB.NRZX, &CB.NRZ0}) clear(*table);
    // Only entry 1 is set, to the same value as NDMIN1 and NAMIN1.
    CB.DON0(1) = 7.7e13;
    CB.NRZ0(1) = 4.7e13;
    // HE
    CB.HE1 = 0.0;
    CB.HE2 = 0.0;
    CB.HE3 = 0.001708;
    CB.HE4 = 6.92e-5;
    CB.HE5 = 0.647;
    CB.HE6 = 17.23;
    CB.PTKONZ = 0.0;
    // EHE
    CB.AXK_HE = 0.537;
    CB.AXK_EE = 0.537;
    CB.VXK_HE = 0.122;
    CB.VXK_EE = 0.0;
    CB.EHEMODE = 1;
    // AZ
    CB.BAZAKZ = 2.0;
    CB.ECAAZ = 0.167;
    CB.CNAZ1 = 1.15e-7;
    CB.CNAZ2 = 355.4;
    CB.CNAZ12 = 8.72e-8;
    CB.CNAZ22 = 474.0;
    CB.CPAZ1 = 6.39e-7;
    CB.CPAZ2 = -0.00615;
    // V1Z
    CB.BVZAKZ = 2.0;
    CB.ECAVZ = 0.447;
    CB.CNVZ1 = 3.41e-8;
    // Inside the CNVZ2 range [-10, 0]; the CPVZ2 value below lies in its range [0, 10].
    CB.CNVZ2 = -0.02213;
    CB.CPVZ1 = 2.79e-8;
    CB.CPVZ2 = 0.02213;
    // V2Z
    CB.ECAVZ2 = 0.553;
    CB.CNVZ12 = 4.98e-6;
    // CNVZ22 = 273.15 and CPVZ22 = 31.25 both lie in the range [10, 1000] that their rows require.
    CB.CNVZ22 = 273.15;
    CB.CPVZ12 = 4.58e-10;
    CB.CPVZ22 = 31.25;
    // KZ
    CB.BKZDON = 2.0;
    CB.EDVKZ = 0.351;
    CB.CNKZ1 = 9.85e-9;
    CB.CNKZ2 = 0.085;
    CB.CPKZ1 = 4.3e-9;
    // PTD
    CB.BPTDON = 2.0;
    CB.EDVPT = 0.32;
    CB.CNPTDMA = 3.34e-8;
    CB.CNPTDEX = -3.5;
    CB.CPPTDMA = 3.023e-8;
    CB.CPPTDEX = 0.411;
    // PTA
    CB.BPTAKZ = 2.0;
    CB.ECAPT = 0.228;
    CB.CNPTAMA = 1.484e-7;
    CB.CNPTAEX = 2.5;
    CB.CPPTAMA = 8.943e-8;
    CB.CPPTAEX = -3.9;
    // DL
    CB.DLKEXP = 2.0;
    CB.DLKMIN = 0.001;
    // Circuit time tables: empty
    for (NodeArray* table : {&CB.LZEIT, &CB.LWERT, &CB.RZEIT, &CB.RWERT, &CB.IGZEIT, &CB.IGWERT}) clear(*table);
    // BG
    CB.BGNCTK = 0.0;
    CB.BGNVTK = 0.0;
    // SR
    CB.NREF = 2.5e15;
    CB.GAMAS = 0.6;
    // Life-time tables: uniform life times
    for (NodeArray* table : {&CB.TAUNX, &CB.TAUN0, &CB.TAUPX, &CB.TAUP0}) clear(*table);
    // Entry 1 of each zero-order life-time table; all other entries stay 0 from the clear above.
    CB.TAUN0(1) = 3e-6;
    CB.TAUP0(1) = 6e-7;
    // SU
    CB.SPL0 = 1e7;
    CB.SPLEX = -1.0;
    CB.SNL0 = 1e7;
    CB.SNLEX = -1.0;
    CB.SPR0 = 1e7;
    CB.SPREX = -1.0;
    CB.SNR0 = 1e7;
    CB.SNREX = -1.0;
    // EF
    CB.EFELDP = 0.0;
    CB.EFELDN = 0.0;
    // DON
    CB.BDONAT = 2.0;
    CB.ECDDO = 0.044;
    CB.RPDOMA = 2e-13;
    CB.RPDOEX = 0.5;
    CB.RNDOMA = 2e-13;
    CB.RNDOEX = -1.0;
    // AKZ
    CB.BAKZEP = 2.0;
    CB.EAVAK = 0.045;
    CB.RPAKMA = 2e-13;
    CB.RPAKEX = -1.0;
    CB.RNAKMA = 2e-13;
    CB.RNAKEX = 0.5;
    // RZD
    CB.BRZDON = 2.0;
    CB.EDVRZ = 0.35;
    CB.BPRZMA = 6.755e-8;
    CB.BPRZEX = 0.5;
    CB.BNRZMA = 1.737e-8;
    CB.BNRZEX = -1.6;
    // RZA
    CB.BRZAKZ = 2.0;
    CB.ECARZ = 0.55;
    CB.APRZMA = 1.737e-7;
    CB.APRZEX = -0.8;
    CB.ANRZMA = 1.64e-9;
    CB.ANRZEX = 0.5;
    // AU
    CB.AN0 = 6.7e-32;
    CB.ANTK1 = 8.16e-34;
    CB.ANTK2 = -2.44e-37;
    CB.AP0 = 7.2e-32;
    CB.APTK1 = 1.5e-35;
    CB.APTK2 = 2.92e-37;
    // AV
    CB.ALNMA = 7.03e5;
    CB.ALNEX = -1.231e6;
    CB.ALNTK = -1100.0;
    CB.ALPMA = 1.582e6;
    CB.ALPEX = -2.036e6;
    CB.ALPTK = -1100.0;
    // MUT
    CB.HSL1 = 1.488e21;
    CB.HSL2 = 7.87e8;
    CB.HSL3 = 1.0;
    CB.HSL4 = 1.0;
    CB.HSL5 = -0.52;
    // MUN
    CB.HMUN1 = 88.0;
    CB.HMUN2 = 1251.81;
    CB.HMUN3 = -0.57;
    CB.HMUN4 = -2.33;
    CB.HMUN5 = 0.88;
    CB.HMUN6 = -0.146;
    CB.HMUN7 = -2.4;
    CB.HMUN8 = 1.26e17;
    CB.HMUN9 = 0.7;
    // MUP
    CB.HMUP1 = 54.3;
    CB.HMUP2 = 406.97;
    CB.HMUP3 = -0.57;
    CB.HMUP4 = -2.23;
    CB.HMUP5 = 0.88;
    CB.HMUP6 = -0.146;
    CB.HMUP7 = -2.4;
    CB.HMUP8 = 2.35e17;
    CB.HMUP9 = 0.7;
    // MUE
    CB.HEN1 = 0.0257;
    CB.HEN2 = 0.66;
    CB.HEN3 = 1.434e9;
    CB.HEN4 = -0.87;
    CB.HEP1 = 0.46;
    CB.HEP2 = 0.17;
    CB.HEP3 = 1.624e8;
    CB.HEP4 = -0.52;
}

}  // namespace sim
