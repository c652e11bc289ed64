// The 3-D plot files: inventory of SURVIX01..34.PLT, the choice of one file or
// a combined choice, and the reading of a file into the record and a z array.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "viewer3d/survix_state.h"
#include "viewer3d/survix_reader.h"

namespace survix {

namespace {

constexpr int FIELD = 14;       // columns of one value
constexpr int PER_RECORD = 9;   // values per record
constexpr int DECIMALS = 7;     // implied decimals of a field without a point

// Quantity labels of the files 01 to 34, German first. The lifetimes (27,
// 28) are in microseconds, as the post-processor writes and labels them.
constexpr std::string_view LABELS[2 * NFILES] = {
    "Rekombinationszentren (cm**-3)",           "Recombination center (cm**-3)",
    "Elektronenrekombination (cm**-3/s)",       "Electron recombination (cm**-3/s)",
    "Loecherrekombination (cm**-3/s)",          "Hole recombination (cm**-3/s)",
    "Negative Rekombinationszentren (cm**-3)",  "Negative recombination center (cm**-3)",
    "Positive Rekombinationszentren (cm**-3)",  "Positive recombination center (cm**-3)",
    "Dotierungsprofil (cm**-3)",                "Doping profile (cm**-3)",
    "Ionisierte Akzeptoren (cm**-3)",           "Ionized acceptors (cm**-3)",
    "Ionisierte Donatoren (cm**-3)",            "Ionized donators (cm**-3)",
    "Elektronenkonzentration (cm**-3)",         "Electron concentration (cm**-3)",
    "Loecherkonzentration (cm**-3)",            "Hole concentration (cm**-3)",
    "Elektrisches Feld (V/cm)",                 "Electric field (V/cm)",
    "Elektronenstromdichte(gesamt)(A/cm**2)",   "Electron current density(total)(A/cm**2)",
    "Loecherstromdichte (gesamt)(A/cm**2)",     "Hole current density (total)(A/cm**2)",
    "Elektronenstromdichte(Feldstr.)(A/cm**2)", "Electron current d.(field cur.)(A/cm**2)",
    "Loecherstromdichte(Feldstrom)(A/cm**2)",   "Hole current dens. (field cur.)(A/cm**2)",
    "Elektronenstromdichte(Diff.Str)(A/cm**2)", "Electron current d.(diff. cur.)(A/cm**2)",
    "Loecherstromdichte(Diff. Strom)(A/cm**2)", "Hole current dens. (diff. cur.)(A/cm**2)",
    "Gesamte Stromdichte (A/cm**2)",            "Total current density (A/cm**2)",
    "Temperaturaenderung im Silizium (K)",      "Temperature change in the silicon (K)",
    "Verlustleistungsdichte im Si. (W/cm**-3)", "Powerloss density silicon (W/cm**-3)",
    "Temperaturaenderung im Metall links (K)",  "Temperature change metal left (K)",
    "Temperaturaenderung im Metall rechts(K)",  "Temperature change metal right (K)",
    "Quasi-ferminiveau EC-EFN (V)",             "QUASI Fermi level EC-EFN (V)",
    "Quasi-ferminiveau EFP-EV (V)",             "QUASI Fermi level EFP-EV (V)",
    "Electronenbeweglichkeit (cm**2/Vs)",       "Electron mobility (cm**2/Vs)",
    "Loecherbeweglichkeit (cm**2/Vs)",          "Hole mobility (cm**2/Vs)",
    "Ladungstraegerlebensdauer Elektr. (us)",   "Carrier life time electrons (us)",
    "Ladungstraegerlebensdauer Loecher (us)",   "Carrier life time holes (us)",
    "Leitfaehigkeit der Elektronen (1/Ohm cm)", "Conductivity of electrons (1/Ohm cm)",
    "Leitfaehigkeit der Loecher (1/Ohm cm)",    "Conductivity of holes (1/Ohm cm)",
    "Widerst. Elektronen und Loecher (Ohm cm)", "Resist. of electrons and holes(Ohm cm)",
    "Verschiebungsstromdichte (A/cm**2)",       "Displacement current density (A/cm**2)",
    "Electronen- & Loecher-Konzentration (cm*", "Electron and Hole concentration (cm**-3)",
    "Electronen- & Loecher-Stromdichte (A/cm*", "Electron & Hole current density(A/cm**2)",
};

std::string two_digits(int nn) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + nn / 10);
    s[1] = static_cast<char>('0' + nn % 10);
    return s;
}

std::string file_name(const Text24& PLTDIR, const platform::FText<6>& STEM, std::string_view nn,
                      const platform::FText<4>& EXT) {
    std::string name = PLTDIR.str();
    name.append(STEM.view()).append(nn).append(EXT.view());
    return name;
}

// The state of the file being read, for the stops.
struct Source {
    std::string name;
    std::string line;
};

int next_record(Source& src) { return platform::read_record(PLOT_UNIT, src.line); }

[[noreturn]] void read_error(const Source& src) {
    write_msg(13);
    write_line(" " + src.name);
    final_stop();
}

bool blank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\r') return false;
    }
    return true;
}

// Reads n values into v[0..n-1], nine fields per record, the list starting on
// a new record; a field that is no number ends the run through the file
// facility's report, a value that is not finite through message 13. The
// writer fills the last record of a list with zeros, which are not values;
// a non-zero field there (or anything past the nine fields of a record)
// means that the counts of the file are smaller than its lists: message 13,
// before values that belong to another list are taken for these.
void read_values(Source& src, double* v, int n) {
    int k = 0;
    while (k < n) {
        const int ios = next_record(src);
        if (ios != 0) file_fault_stop(src.name, ios);
        const std::string_view record(src.line);
        for (int f = 0; f < PER_RECORD; ++f) {
            const std::size_t start = static_cast<std::size_t>(f * FIELD);
            const std::string_view field = start < record.size() ? record.substr(start, FIELD) : std::string_view();
            int status = 0;
            const double value = read_e_field(field, DECIMALS, status);
            if (k < n) {
                if (status != 0) file_fault_stop(src.name, status);
                if (!std::isfinite(value)) read_error(src);
                v[k++] = value;
            } else if (status != 0 || value != 0.0) {
                read_error(src);
            }
        }
        const std::size_t used = static_cast<std::size_t>(PER_RECORD * FIELD);
        if (used < record.size() && !blank(record.substr(used))) read_error(src);
    }
}

// A record of nine numbers reaching the last of its 126 columns: what every
// record of a value list is, and what no title or comment line (90 and 72
// columns) can be. Met where a text is due, it shows a list longer than its
// count.
bool value_record(std::string_view record) {
    constexpr std::size_t LAST_FIELD = static_cast<std::size_t>((PER_RECORD - 1) * FIELD);
    if (record.size() <= LAST_FIELD || blank(record.substr(LAST_FIELD, FIELD))) return false;
    for (int f = 0; f < PER_RECORD; ++f) {
        int status = 0;
        read_e_field(record.substr(static_cast<std::size_t>(f * FIELD), FIELD), DECIMALS, status);
        if (status != 0) return false;
    }
    return true;
}

// After the comment lines the file ends (blank records aside); anything more
// means that the counts left values unread and the texts were read from the
// wrong records.
void expect_end(Source& src) {
    for (;;) {
        const int ios = next_record(src);
        if (ios == platform::iostat::END_OF_FILE) return;
        if (ios != 0) file_fault_stop(src.name, ios);
        if (!blank(src.line)) read_error(src);
    }
}

// Reads one file into the record and the array Z. `first` holds the grid of
// the first file of a combined choice (null for the first file itself).
void read_one(const Text24& PLTDIR, const platform::FText<6>& STEM, const platform::FText<4>& EXT, double* Z,
              bool two_blank_lines, const CB3DRecord* first) {
    Source src;
    src.name = file_name(PLTDIR, STEM, CB3D.FILNUM.view(), EXT);
    platform::OpenSpec spec;
    spec.name = src.name;
    spec.status = platform::FileStatus::Old;
    spec.action = platform::FileAction::Read;
    int ios = platform::open_unit(PLOT_UNIT, spec);
    if (ios != 0) file_fault_stop(src.name, ios);

    ios = next_record(src);
    if (ios != 0) file_fault_stop(src.name, ios);
    std::int32_t nx = 0, ny = 0;
    {
        const std::string records[1] = {src.line};
        const platform::FmtTarget targets[2] = {platform::FmtTarget::int32(nx), platform::FmtTarget::int32(ny)};
        ios = platform::read_formatted("(2I4)", records, targets);
        if (ios != 0) file_fault_stop(src.name, ios);
    }
    CB3D.NX = nx;
    CB3D.NY = ny;
    platform::write_fmt(platform::SCREEN_UNIT, "(' Nx=', I4, '  Ny=', I4, A)", {nx, ny, MSGT(37).substr(0, 33)});
    write_line(" " + src.name);
    write_blank();
    if (two_blank_lines) write_blank();
    if (nx < 1 || nx > MAXN || ny < 1 || ny > MAXN) error_stop(13);

    read_values(src, CB3D.X.data(), nx);
    read_values(src, CB3D.T.data(), ny);
    // The grid must increase strictly along both axes: every later step
    // divides by the steps between neighbouring values.
    for (int i = 2; i <= nx; ++i) {
        if (!(CB3D.X(i) > CB3D.X(i - 1))) read_error(src);
    }
    for (int j = 2; j <= ny; ++j) {
        if (!(CB3D.T(j) > CB3D.T(j - 1))) read_error(src);
    }
    // A companion file must describe the same grid as the first file, or
    // its values would be misplaced in the shared layout.
    if (first != nullptr) {
        bool same = first->NX == nx && first->NY == ny;
        for (int i = 1; same && i <= nx; ++i) same = first->X(i) == CB3D.X(i);
        for (int j = 1; same && j <= ny; ++j) same = first->T(j) == CB3D.T(j);
        if (!same) read_error(src);
    }
    read_values(src, Z, nx * ny);

    Text90 lines[3];
    for (Text90& text : lines) {
        ios = next_record(src);
        if (ios != 0) file_fault_stop(src.name, ios);
        if (value_record(src.line)) read_error(src);
        text = src.line;
    }
    expect_end(src);
    CB3D.TXT1 = merge_header(lines[0], lines[1]);
    CB3D.TXT2 = lines[2];
    CB3D.TXT3 = lines[2];
    CB3D.ZUNIT = unit_text(LAB3D(std::atoi(std::string(CB3D.FILNUM.view()).c_str())));
    platform::close_unit(PLOT_UNIT);
}

}  // namespace

double read_e_field(std::string_view field, int decimals, int& status) {
    status = 0;
    // The field's characters without blanks, as the edit format ignores them.
    char mant[FIELD + 1];
    int nm = 0;
    bool negative = false;
    bool point = false;
    int digits_after_point = 0;
    int exponent = 0;
    bool has_exponent = false;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < field.size() && field[i] == ' ') ++i;
    };
    skip();
    if (i == field.size()) return 0.0;
    std::size_t first = i;
    if (first < field.size() && (field[first] == '+' || field[first] == '-')) ++first;
    while (first < field.size() && field[first] == ' ') ++first;
    if (first < field.size() && (field[first] == 'N' || field[first] == 'n' || field[first] == 'I' || field[first] == 'i')) {
        // The names of the special values, as the run-time library reads
        // them; the reader refuses such values afterwards.
        std::string word;
        for (std::size_t k = i; k < field.size(); ++k) {
            if (field[k] != ' ') word.push_back(static_cast<char>(field[k] >= 'a' && field[k] <= 'z' ? field[k] - 32 : field[k]));
        }
        bool minus = false;
        if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
            minus = word[0] == '-';
            word.erase(0, 1);
        }
        if (word == "NAN") return std::nan("");
        if (word == "INF" || word == "INFINITY") return minus ? -HUGE_VAL : HUGE_VAL;
    }
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
    }
    int ndigits = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (c >= '0' && c <= '9') {
            if (nm < FIELD) mant[nm++] = c;
            ++ndigits;
            if (point) ++digits_after_point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i < field.size()) {
        char c = field[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
            ++i;
            skip();
            if (i == field.size()) {
                status = platform::iostat::INVALID_CHARACTER;
                return 0.0;
            }
            c = field[i];
        }
        int sign = 1;
        if (c == '+' || c == '-') {
            sign = c == '-' ? -1 : 1;
            ++i;
        } else if (!(c >= '0' && c <= '9')) {
            status = platform::iostat::INVALID_CHARACTER;
            return 0.0;
        }
        int ne = 0;
        for (; i < field.size(); ++i) {
            const char d = field[i];
            if (d == ' ') continue;
            if (d < '0' || d > '9') {
                status = platform::iostat::INVALID_CHARACTER;
                return 0.0;
            }
            if (exponent < 100000) exponent = exponent * 10 + (d - '0');
            ++ne;
        }
        if (ne == 0) {
            status = platform::iostat::INVALID_CHARACTER;
            return 0.0;
        }
        exponent *= sign;
        has_exponent = true;
    }
    (void)has_exponent;
    if (ndigits == 0) {
        // A sign or a point alone reads as zero; a lone exponent has no
        // mantissa to scale.
        if (has_exponent) status = platform::iostat::INVALID_CHARACTER;
        return 0.0;
    }
    const int scale = exponent - (point ? digits_after_point : decimals);
    char text[FIELD + 16];
    int n = 0;
    for (int k = 0; k < nm; ++k) text[n++] = mant[k];
    text[n++] = 'e';
    const std::to_chars_result tr = std::to_chars(text + n, text + sizeof text, scale);
    n = static_cast<int>(tr.ptr - text);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + n, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity (refused by the reader) or
        // a value too small to hold, which is zero.
        value = scale > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

std::string_view LAB3D(int nn) { return LABELS[2 * nn + LANG - 3]; }

platform::FText<8> unit_text(std::string_view label) {
    const int L = static_cast<int>(platform::rtrim(label).size());
    int i = L - 10;
    for (int c = L - 1; c >= L - 9 && c >= 1; --c) {
        if (label[static_cast<std::size_t>(c - 1)] == '(') {
            i = c;
            break;
        }
    }
    if (i < 0) i = 0;
    const int from = i + 1;  // first column of the unit
    const int to = L - 1;    // last column of the unit
    std::string unit;
    for (int c = from; c <= to; ++c) unit.push_back(label[static_cast<std::size_t>(c - 1)]);
    return platform::FText<8>(unit);
}

Text90 merge_header(const Text90& title, const Text90& comment1) {
    // Comment line 1 keeps its columns 1 to 72 (date and time of the run);
    // the title's short header goes into the same columns at its end. The
    // header stands right-aligned in columns 73 to 90, after the name of the
    // profile file, which ends in column 73. A header of 18 characters
    // starts in column 73 itself, in place of the name's last letter; a
    // shorter one leaves column 74 blank and starts at the first letter
    // after it, so that the name's last letter stays out even where a
    // single blank separates it from the header.
    constexpr int FIRST = 73;
    int p = FIRST;
    if (title(FIRST + 1) == ' ') {
        p = FIRST + 1;
        while (p <= 90 && title(p) == ' ') ++p;
    }
    Text90 out = comment1;
    for (int c = p; c <= 90; ++c) out(c) = title(c);
    return out;
}

void RDPLT3(double* Z1A, double* Z2A, double* Z3A, const platform::FText<6>& STEM, const platform::FText<4>& EXT,
            const Text24& PLTDIR, std::int32_t /*MODE*/, std::int32_t& VIDCON, std::int32_t& VIDCUR,
            platform::Arr1<platform::Logical, NFILES>& FEXIST) {
    int count = 0;
    for (int nn = 1; nn <= NFILES; ++nn) {
        FEXIST(nn) = platform::file_exists(file_name(PLTDIR, STEM, two_digits(nn), EXT));
        if (FEXIST(nn)) ++count;
    }
    if (count == 0) {
        write_msg(4);
        final_stop();
    }
    write_msg(30);
    for (int nn = 1; nn <= NFILES; ++nn) {
        if (!FEXIST(nn)) continue;
        std::string line = " ";
        line.append(STEM.view()).append(two_digits(nn)).append(EXT.view()).append(" = ");
        line.append(platform::rtrim(LAB3D(nn)));
        write_line(line);
    }
    const bool choice33 = FEXIST(9) && FEXIST(10);
    const bool choice34 = FEXIST(12) && FEXIST(13) && FEXIST(32);
    if (choice33) write_line(std::string("       33     =").append(MSGC(31)));
    if (choice34) write_line(std::string("       34     =").append(MSGC(32)));

    int chosen = 0;
    for (;;) {
        write_msg(36);
        std::string answer = read_line();
        answer.resize(2, ' ');
        if (answer == "  ") answer = "09";
        const bool digits = answer[0] >= '0' && answer[0] <= '9' && answer[1] >= '0' && answer[1] <= '9';
        const int nn = digits ? (answer[0] - '0') * 10 + (answer[1] - '0') : 0;
        if ((nn == 33 && choice33) || (nn == 34 && choice34) || (nn >= 1 && nn <= 32 && FEXIST(nn))) {
            chosen = nn;
            break;
        }
        write_msg(35);
        before_repeat();
    }
    VIDCON = 0;
    VIDCUR = 0;
    if (chosen == 33) {
        chosen = 9;
        VIDCON = 1;
    } else if (chosen == 34) {
        chosen = 12;
        VIDCUR = 1;
    }
    CB3D.FILNUM = two_digits(chosen);
    read_one(PLTDIR, STEM, EXT, Z1A, false, nullptr);
    if (VIDCON != 0 || VIDCUR != 0) {
        const CB3DRecord first = CB3D;
        CB3D.FILNUM = VIDCON != 0 ? "10" : "13";
        read_one(PLTDIR, STEM, EXT, Z2A, false, &first);
        if (VIDCUR != 0) {
            CB3D.FILNUM = "32";
            read_one(PLTDIR, STEM, EXT, Z3A, true, &first);
        }
    }
    if (CB3D.FILNUM == "06") {
        for (int k = 0; k < CB3D.NX * CB3D.NY; ++k) Z1A[k] = std::fabs(Z1A[k]);
    }
}

}  // namespace survix
