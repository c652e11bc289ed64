// The defaults of every deck parameter, as the input protocol of a new run
// shows them for a deck that names nothing but its mesh: one table to read
// against the defaults a user expects, value by value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace deck_defaults_protocol_test {

namespace {

// The deck path on the temporary drive, read by the program as its input.
constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PROTOCOL = "C:\\Kavro_win\\Kavro-output.dat";

// The example deck's mesh, and no other line.
constexpr const char* MESH_ONLY =
    "DX=10*2.0E-5\n"
    "DX=25*2.0E-4\n"
    "DX=40*3.0E-4\n"
    "DX=30*2.0E-4\n"
    "DX=10*1.0E-4\n"
    "DX=10*2.0E-5\n";

// Splits protocol bytes at each CR LF into records. A CR LF pair with nothing between gives an
// empty record, a last record without CR LF is kept, and a trailing CR LF adds no empty record.
// For example "a\r\n\r\nb" gives "a", "", "b".
std::vector<std::string> records(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        // Skips both bytes of the CR LF; when end is the size, pos passes the size and the loop
        // stops.
        pos = end + 2;
    }
    return out;
}

// From the page of the donor level to the hole life-time table: every
// parameter block of the protocol, with the derived values of this mesh
// (metal steps, gate and anode nodes) and the first entries of the tables.
const std::vector<std::string> DEFAULTS = {
        "\f",
        " Donor:",
        " ------",
        "",
        " Spin degeneracy factor BETHA=  2.0000   Energy gap EC-ED=  0.044000 V",
        "",
        " Recombination parameter RP= 2.00000D-13 * (Temp/300K) **  0.5000",
        " Recombination parameter RN= 2.00000D-13 * (Temp/300K) ** -1.0000",
        "",
        " Acceptor:",
        " ---------",
        "",
        " Spin degeneracy factor BETHA=  2.0000   Energy gap EA-EV=  0.045000 V",
        "",
        " Recombination parameter RP= 2.00000D-13 * (Temp/300K) ** -1.0000",
        " Recombination parameter RN= 2.00000D-13 * (Temp/300K) **  0.5000",
        "",
        " Recombination centre Donor level:",
        " ---------------------------------",
        "",
        " Spin degeneracy factor BETHA=  2.0000   Energy gap ED-EV=  0.350000 V  TK=T",
        "",
        " Recombination parameter BP= 6.75500D-08 * (Temp/300K) **  0.5000",
        " Recombination parameter BN= 1.73700D-08 * (Temp/300K) ** -1.6000",
        "",
        " Recombination centre Acceptor level:",
        " ------------------------------------",
        "",
        " Spin degeneracy factor BETHA=  2.0000   Energy gap EC-EA=  0.550000 V  TK=T",
        "",
        " Recombination parameter AP= 1.73700D-07 * (Temp/300K) ** -0.8000",
        " Recombination parameter AN= 1.64000D-09 * (Temp/300K) **  0.5000",
        "",
        " Diffusion regions:",
        " ------------------",
        "",
        " Type P1+ profile=3  thickness P1+ region= 5.58000D-03 cm",
        " Type P2+ profile=3  thickness P2+ region= 1.00000D-30 cm",
        " Type P3+ profile=3  thickness P3+ region= 1.00000D-30 cm",
        " Type P4+ profile=3  thickness P4+ region= 1.00000D-30 cm",
        "",
        " Max. Acceptor 1 conc. = 2.20000D+19 1/cm**3  Min. Acceptor 1 conc. = 7.70000D+13 1/cm**3",
        " Max. Acceptor 2 conc. = 0.00000D+00 1/cm**3  Min. Acceptor 2 conc. = 0.00000D+00 1/cm**3",
        " Max. Acceptor 3 conc. = 0.00000D+00 1/cm**3  Min. Acceptor 3 conc. = 0.00000D+00 1/cm**3",
        " Max. Acceptor 4 conc. = 0.00000D+00 1/cm**3  Min. Acceptor 4 conc. = 0.00000D+00 1/cm**3",
        "",
        " Type N1+ profile=3  thickness N1+ region= 6.00000D-03 cm",
        " Type N2+ profile=3  thickness N2+ region= 1.00000D-30 cm",
        " Type N3+ profile=3  thickness N3+ region= 1.00000D-30 cm",
        " Type N4+ profile=3  thickness N4+ region= 1.00000D-30 cm",
        "",
        " Max. Donor 1 conc. = 7.50000D+19 1/cm**3  Min. Donor 1 conc. = 7.70000D+13 1/cm**3",
        " Max. Donor 2 conc. = 0.00000D+00 1/cm**3  Min. Donor 2 conc. = 0.00000D+00 1/cm**3",
        " Max. Donor 3 conc. = 0.00000D+00 1/cm**3  Min. Donor 3 conc. = 0.00000D+00 1/cm**3",
        " Max. Donor 4 conc. = 0.00000D+00 1/cm**3  Min. Donor 4 conc. = 0.00000D+00 1/cm**3",
        "\f",
        " Metals and mesh:",
        " ----------------",
        "",
        " total thickness of the silicon= 2.44000D-02 cm    NMAX = 124",
        "",
        " Metal left,  type=MO",
        " Metal right, type=CU",
        "",
        " Metal thickness left = 1.50000D-01 cm  DX-Met.l.= 1.20968D-03 cm",
        " Metal thickness right= 1.50000D-01 cm  DX-Met.r.= 1.20968D-03 cm",
        "",
        " Thermal resistance Si-Met. left      = 0.00000D+00 (K*cm**2)/W",
        " Thermal resistance Si-Met. right     = 1.61290D-01 (K*cm**2)/W",
        " Thermal resistance Met.-ambient left = 1.61290D-01 (K*cm**2)/W",
        " Thermal resistance Met.-ambient right= 1.61290D-01 (K*cm**2)/W",
        "",
        " Mobility parameter for Model MUTYP=0:              ",
        " -------------------------------------              ",
        "",
        " HEN1  = 2.57000D-02               HEN2  = 6.60000D-01",
        " HEN3  = 1.43400D+09 cm/s          HEN4  =-8.70000D-01",
        "",
        " HEP1  = 4.60000D-01               HEP2  = 1.70000D-01",
        " HEP3  = 1.62400D+08 cm/s          HEP4  =-5.20000D-01",
        "",
        " HMUN1 = 8.80000D+01 cm**2/(V*s)   HMUN2 = 1.25181D+03 cm**2/(V*s)",
        " HMUN3 =-5.70000D-01               HMUN4 =-2.33000D+00",
        " HMUN5 = 8.80000D-01               HMUN6 =-1.46000D-01",
        " HMUN7 =-2.40000D+00               HMUN8 = 1.26000D+17 cm**(-3)",
        " HMUN9 = 7.00000D-01",
        "",
        " HMUP1 = 5.43000D+01 cm**2/(V*s)   HMUP2 = 4.06970D+02 cm**2/(V*s)",
        " HMUP3 =-5.70000D-01               HMUP4 =-2.23000D+00",
        " HMUP5 = 8.80000D-01               HMUP6 =-1.46000D-01",
        " HMUP7 =-2.40000D+00               HMUP8 = 2.35000D+17 cm**(-3)",
        " HMUP9 = 7.00000D-01",
        "",
        " Mobility parameter for Model MUTYP=1:              ",
        " -------------------------------------              ",
        "",
        " HSL1  = 1.48800D+21               HSL2  = 7.87000D+08",
        " HSL3  = 1.00000D+00               HSL4  = 1.00000D+00",
        " HSL5  =-5.20000D-01",
        "\f",
        " Auger recombination:",
        " --------------------",
        "",
        " AN0 = 6.70000D-32 cm**6/s    ANTK1 = 8.16000D-34 cm**6/(s*K)    ANTK2 =-2.44000D-37 cm**6/(s*K*K)",
        " AP0 = 7.20000D-32 cm**6/s    APTK1 = 1.50000D-35 cm**6/(s*K)    APTK2 = 2.92000D-37 cm**6/(s*K*K)",
        "",
        " Surface recombination velocity:",
        " -------------------------------",
        "",
        " SPL0 = 1.00000D+07 cm/s    SPLEX =-1.00000D+00    SNL0 = 1.00000D+07 cm/s    SNLEX =-1.00000D+00",
        " SPR0 = 1.00000D+07 cm/s    SPREX =-1.00000D+00    SNR0 = 1.00000D+07 cm/s    SNREX =-1.00000D+00",
        "",
        " Avalanche:",
        " ----------",
        "",
        " ALNMA = 7.03000D+05 1/cm    ALNEX =-1.23100D+06 V/cm    ALNTK =-1.10000D+03 V/(cm*K)",
        " ALPMA = 1.58200D+06 1/cm    ALPEX =-2.03600D+06 V/cm    ALPTK =-1.10000D+03 V/(cm*K)",
        "",
        "",
        " More input data:",
        " ----------------",
        "",
        " NREF (SRH equation)     = 2.50000D+15 cm**-3  GAMAS (SRH equation) = 6.00000D-01",
        " EFELDP                  = 0.00000D+00 V/cm    EFELDN               = 0.00000D+00 V/cm",
        "",
        " L1(linear inductivity  )= 3.00000D-06 H       RL1PAR(parallel resistor to L1)= 1.00000D+12 OHM",
        " L0(nonlinear inductiv.) = 0.00000D+00 H",
        " Coercive cur. (nonlin.L)= 2.00000D+00 A       Step curr. (nonlin.L)= 1.00000D+01 A",
        " R(Snubber)              = 1.00000D+01 OHM     C(Snubber)           = 2.20000D-07 F",
        " L(Snubber)              = 0.00000D+00 H       C-parallel           = 0.00000D+00 F",
        "",
        " Battery voltage (UD)    = 6.00000D+02 V       Init. current (I0)   = 3.00000D+02 A",
        " DLKEXP                  = 2.00000D+00         DLKMIN               = 1.00000D-03 A",
        " Oscillation Ampl. (AMPL)= 0.00000D+00 V       Oscill. Freq. (FREQ) = 0.00000D+00 Hz",
        " Oscill. Start. time(TI1)= 0.00000D+00 s       Oscill. Duration(TI2)= 0.00000D+00 s",
        " Oscillation slope  (TI3)= 0.00000D+00 s",
        " Cross-section (AQUER)   = 1.66000D+00 cm**2   Initial temperature  =   125.00000 \xBA" "C",
        "",
        " BGNCTK                  = 0.00000D+00 V/K     BGNVTK               = 0.00000D+00 V/K",
        " TANF                    = 0.00000D+00 s.      DTOUT                =   2",
        " TFIN                    = 0.00000D+00 s.      CPUMAX               =  32000.00000 s.",
        " DTMAXI                  = 1.00000D-03 s.      DTMINI               = 1.00000D-16 s.",
        "",
        " ZK                      = 2.50000D-08 s.      FEHL2                = 1.00000D-03",
        " NMAX                    = 124                 AUSTYP               = UL ",
        "",
        " DXGATE                  = 1.00000D-03 cm      IGATE                = 106",
        " Gate resistor (RG)      = 1.00000D+06 OHM",
        "",
        " DXANOD                  = 1.00000D-03 cm      IANOD                =  15",
        " Anode resistor(RAN)     = 1.00000D+06 OHM",
        "",
        " DIALOG = T     DISOUT = F     ZKURZ  = F     LTEMP  = T",
        " LOGAUG = T     BGNNC  = T     BGNNV  = T     LOGEPS = F",
        "                RSTART = F     AVA    = T     LOGMUE =T",
        "",
        " MODELL = 0     BGNTYP = 0     SIMTYP = 0     MUTYP  = 1",
        " size of common block /CB/ =                       1691208 byte",
        "\f",
        " Resistance transistor switch:",
        " -----------------------------",
        "",
        " TEXPRF = 0.00000D+00 Ohm  TEXPR0 = 0.00000D+00 Ohm",
        " TEXPR1 = 0.00000D+00 Ohm  TEXPR2 = 0.00000D+00 Ohm",
        " TEXPT0 = 5.00000D-09 Sek  TEXPT1 = 1.23000D-08 Sek",
        " TEXPT2 = 1.18000D-07 Sek",
        "",
        " T in s.       Resistance in Ohm                  ",
        "  0.00000D+00  0.00000D+00",
        " ",
        " T in s.       Induktivity in Henry               ",
        "  0.00000D+00  1.00000-300",
        "",
        " Gate current:",
        " -------------",
        "",
        " T in sec      Current in A                       ",
        "  0.00000D+00  0.00000D+00",
        "",
        " Donor:",
        " ------",
        "",
        " X in cm       concentration in cm**(-3)          ",
        "  2.00000D-05  7.70000D+13",
        "",
        " Acceptor:",
        " ---------",
        "",
        " X in cm       concentration in cm**(-3)          ",
        "  2.00000D-05  0.00000D+00",
        "",
        " Recomb.centres, E- and HE-Radiation and Platinum:",
        " -------------------------------------------------",
        " HE1 = 0.00000D+00 cm**-3  HE2 = 0.00000D+00 cm**-3",
        " HE3 = 1.70800D-03 cm      HE4 = 6.92000D-05 cm",
        " HE5 = 6.47000D-01         HE6 = 1.72300D+01",
        "",
        " PTKONZ = 0.00000D+00 cm**-3",
        "",
        " AXK_HE = 5.37000D-01         AXK_EE = 5.37000D-01",
        " VXK_HE = 1.22000D-01         VXK_EE = 0.00000D+00",
        " EHEMODE = 1",
        "",
        " E(90K)  A-Centre  acceptor-Level                 ",
        " BAZAKZ = 2.00000D+00          ECAAZ  = 1.67000D-01 V",
        " CNAZ1  = 1.15000D-07 cm**3/s  CNAZ2  = 3.55400D+02 K",
        " CNAZ12 = 8.72000D-08 cm**3/s  CNAZ22 = 4.74000D+02 K",
        " CPAZ1  = 6.39000D-07 cm**3/s  CPAZ2  =-6.15000D-03 V",
        "",
        " E(230K) VV-Centre Multivacancy  acceptor-Level   ",
        " BVZAKZ = 2.00000D+00          ECAVZ  = 4.47000D-01 V",
        " CNVZ1  = 3.41000D-08 cm**3/s  CNVZ2  =-2.21300D-02 V",
        " CPVZ1  = 2.79000D-08 cm**3/s  CPVZ2  = 2.21300D-02 V",
        " ECAVZ2 = 5.53000D-01 V        CNVZ12 = 4.98000D-06 cm**3/s",
        " CNVZ22 = 2.73150D+02 K        CPVZ12 = 4.58000D-10 cm**3/s",
        " CPVZ22 = 3.12500D+01 K",
        "",
        " H(195K) K-Centre  donor-Level                    ",
        " BKZDON = 2.00000D+00          EDVKZ  = 3.51000D-01 V",
        " CNKZ1  = 9.85000D-09 cm**3/s  CNKZ2  = 8.50000D-02 V",
        " CPKZ1  = 4.30000D-09 cm**3/s",
        "",
        " PT-Donor-Level                                   ",
        " BPTDON  = 2.00000D+00          EDVPT   = 3.20000D-01 V",
        " CNPTDMA = 3.34000D-08 cm**3/s  CNPTDEX =-3.50000D+00",
        " CPPTDMA = 3.02300D-08 cm**3/s  CPPTDEX = 4.11000D-01",
        "",
        " PT-Acceptor-Level                                ",
        " BPTAKZ  = 2.00000D+00          ECAPT   = 2.28000D-01 V",
        " CNPTAMA = 1.48400D-07 cm**3/s  CNPTAEX = 2.50000D+00",
        " CPPTAMA = 8.94300D-08 cm**3/s  CPPTAEX =-3.90000D+00",
        " ",
        " X in cm       concentration of RZ in cm**(-3)    ",
        "  2.00000D-05  4.70000D+13",
        "",
        " TAUN0 (SRH equation):",
        " ---------------------",
        "",
        " X in cm       life time in s.",
        "  2.00000D-05  3.00000D-06",
        "",
        " TAUP0 (SRH equation):",
        " ---------------------",
        "",
        " X in cm       life time in s.",
        "  2.00000D-05  6.00000D-07",
        "",
};

TEST(DeckDefaults, TheProtocolShowsEveryDefault) {
    testsupport::TempDrive drive;
    // The six DX lines add up to 10*2.0E-5 + 25*2.0E-4 + 40*3.0E-4 + 30*2.0E-4 + 10*1.0E-4 +
    // 10*2.0E-5 = 2.44E-2 cm, the silicon thickness the table expects.
    drive.write_file(DECK, MESH_ONLY);
    // Twenty newlines on standard input answer any prompts the run shows, so it does not wait for
    // the keyboard.
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), std::string(20, '\n'));
    ASSERT_EQ(run.status, 0) << run.output;

    const auto lines = records(drive.read_file(PROTOCOL));
    std::size_t first = 0;
    while (first < lines.size() && lines[first] != " Donor:") ++first;
    ASSERT_LT(first, lines.size());
    // A donor heading in the very first record would leave no room for the form feed before it.
    ASSERT_GT(first, 0u);
    --first;  // the form feed of its page
    // Guards the index arithmetic of the loop below, so every table entry has a record to compare
    // with.
    ASSERT_LE(first + DEFAULTS.size(), lines.size());
    for (std::size_t i = 0; i < DEFAULTS.size(); ++i)
        EXPECT_EQ(lines[first + i], DEFAULTS[i]) << "protocol line " << first + i + 1;
    // The record right after the table must be the donor concentration heading, so no line may be
    // added or lost after the last life time entry.
    ASSERT_LT(first + DEFAULTS.size(), lines.size());
    EXPECT_EQ(lines[first + DEFAULTS.size()], " Concentrations of the donors ND in cm**-3:");
}

}  // namespace

}  // namespace deck_defaults_protocol_test
