/*
 * Defines the constant tables of the profile quantities and the two lookups into them. Each of the
 * 36 entries has a German and an English 40-character label and one 18-character column header.
 * Entries 1 to 32 are quantities, and 33 to 36 are the time and the three meshes. The lookups turn
 * a 1-based entry number into a view of its row. Each view covers the full padded width, so
 * callers always get the trailing blanks. The terminating NUL of each row lies outside the view.
 */
#include "postproc/profile_labels.h"

namespace postproc {

// Blank-padded to full width so that every label and header is read whole.
// The lifetimes (27, 28) are formed in microseconds, and labelled so.
const char LABPX[2 * PROFILE_ENTRIES][LABPX_LENGTH + 1] = {
    "Rekombinationszentren (cm**-3)          ", "Recombination centre (cm**-3)           ",
    "Elektronenrekombination (cm**-3/s)      ", "Electron recombination (cm**-3/s)       ",
    "Loecherrekombination (cm**-3/s)         ", "Hole recombination (cm**-3/s)           ",
    "Negative Rekombinationszentren (cm**-3) ", "Negative recombination centre (cm**-3)  ",
    "Positive Rekombinationszentren (cm**-3) ", "Positive recombination centre (cm**-3)  ",
    "Dotierungsprofil (cm**-3)               ", "Doping profile (cm**-3)                 ",
    "Ionisierte Akzeptoren (cm**-3)          ", "Ionized acceptors (cm**-3)              ",
    "Ionisierte Donatoren (cm**-3)           ", "Ionized donators (cm**-3)               ",
    "Elektronenkonzentration (cm**-3)        ", "Electron concentration (cm**-3)         ",
    "Loecherkonzentration (cm**-3)           ", "Hole concentration (cm**-3)             ",
    "Elektrisches Feld (V/cm)                ", "Electric field (V/cm)                   ",
    "Elektronenstromdichte(gesamt)(A/cm**2)  ", "Electron current density(total)(A/cm**2)",
    "Loecherstromdichte (gesamt)(A/cm**2)    ", "Hole current density (total)(A/cm**2)   ",
    "Elektronenstromdichte(Feldstr.)(A/cm**2)", "Electron current d.(field cur.)(A/cm**2)",
    "Loecherstromdichte(Feldstrom)(A/cm**2)  ", "Hole current dens. (field cur.)(A/cm**2)",
    "Elektronenstromdichte(Diff.Str)(A/cm**2)", "Electron current d.(diff. cur.)(A/cm**2)",
    "Loecherstromdichte(Diff. Strom)(A/cm**2)", "Hole current dens. (diff. cur.)(A/cm**2)",
    "Gesamte Stromdichte (A/cm**2)           ", "Total current density (A/cm**2)         ",
    "Temperaturaenderung im Silizium (K)     ", "Temperature change in the silicon (K)   ",
    "Verlustleistungsdichte im Si. (W/cm**-3)", "Power-loss density silicon (W/cm**-3)   ",
    "Temperaturaenderung im Metall links (K) ", "Temperature change metal left (K)       ",
    "Temperaturaenderung im Metall rechts(K) ", "Temperature change metal right (K)      ",
    "Quasi-Ferminiveau EC-EFN (V)            ", "QUASI Fermi level EC-EFN (V)            ",
    "Quasi-Ferminiveau EFP-EV (V)            ", "QUASI Fermi level EFP-EV (V)            ",
    "Electronenbeweglichkeit (cm**2/Vs)      ", "Electron mobility (cm**2/Vs)            ",
    "Loecherbeweglichkeit (cm**2/Vs)         ", "Hole mobility (cm**2/Vs)                ",
    "Ladungstraegerlebensdauer Elektr. (us)  ", "Carrier life time electrons (us)        ",
    "Ladungstraegerlebensdauer Loecher (us)  ", "Carrier life time holes (us)            ",
    "Leitfaehigkeit der Elektronen (1/Ohm cm)", "Conductivity of electrons (1/Ohm cm)    ",
    "Leitfaehigkeit der Loecher (1/Ohm cm)   ", "Conductivity of holes (1/Ohm cm)        ",
    "Widerst. Elektronen und Loecher (Ohm cm)", "Resist. of electrons and holes(Ohm cm)  ",
    "Verschiebungsstromdichte (A/cm**2)      ", "Displacement current density (A/cm**2)  ",
    "Zeit (S)                                ", "Time (s)                                ",
    "X-Verteilung; Hauptgitter (cm)          ", "X-distribution; main mesh (cm)          ",
    "X-Verteilung; Zwischengitter (cm)       ", "X-distribution; intermediate mesh (cm)  ",
    "X-Verteilung; Metallgitter (cm)         ", "X-distribution; metal mesh (cm)         ",
};

// One header per entry, shared by both languages. Entries 19, 21 and 22 all read "T-T0 (K)", so
// only the label tells the silicon apart from the left and right metal. Each literal is exactly 18
// characters, which keeps its NUL at index 18, beyond the view that profile_header returns.
const char HEDPX[PROFILE_ENTRIES][HEDPX_LENGTH + 1] = {
    "RZ (cm**-3)       ", "REKN (cm**-3/s)   ", "REKP (cm**-3/s)   ", "RZ- (cm**-3)      ",
    "RZ+ (cm**-3)      ", "DOT (cm**-3)      ", "NA- (cm**-3)      ", "ND+ (cm**-3)      ",
    "N (cm**-3)        ", "P (cm**-3)        ", "E (V/cm)          ", "JN (A/cm**2)      ",
    "JP (A/cm**2)      ", "JN E (A/cm**2)    ", "JP E (A/cm**2)    ", "JN DIF(A/cm**2)   ",
    "JP DIF(A/cm**2)   ", "JDI (A/cm**2)     ", "T-T0 (K)          ", "AEJ (W/cm**-3)    ",
    "T-T0 (K)          ", "T-T0 (K)          ", "EC-EFN (V)        ", "EFP-EV (V)        ",
    "MUN (cm**2/Vs)    ", "MUP (cm**2/Vs)    ", "TAUN (us)         ", "TAUP (us)         ",
    "E*MUN*N (1/Ohm cm)", "E*MUP*P (1/Ohm cm)", "1/(SN+SP) (Ohm cm)", "Jdispl (A/cm**2)  ",
    "t (s)             ", "X main mesh  (cm) ", "X interm.mesh(cm) ", "X metal mesh (cm) ",
};

// Expects q from 1 to 36 and lang 1 (German) or 2 (English). Neither value is checked here, so an
// out-of-range argument indexes outside LABPX.
std::string_view profile_label(int q, int lang) {
    // This is the 0-based form of label number 2q + lang - 2. For q = 1 and lang = 2, the index is
    // 1, "Recombination centre (cm**-3)". For q = 36 and lang = 2, the index is 71, the last row,
    // "X-distribution; metal mesh (cm)".
    return std::string_view(LABPX[2 * q + lang - 3], LABPX_LENGTH);
}

// The 1-based q becomes a 0-based row. For q = 33 this is row 32, "t (s)" padded to 18 characters.
std::string_view profile_header(int q) { return std::string_view(HEDPX[q - 1], HEDPX_LENGTH); }

}  // namespace postproc
