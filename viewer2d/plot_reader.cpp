// Reading one 2-D plot file of the list: the list line, the point count and
// its checks (before any value is read), the two value blocks of nine 14-column
// fields per record, the title line and the two comment lines.
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "viewer2d/curvix_state.h"

namespace curvix {

namespace {

constexpr int LABEL_LENGTH = 30;

// List-line labels of the files 01 to 08, German first.
constexpr std::string_view LAB2D[2 * MAXFIL] = {
    "Strom Diode (A)",               "Current diode (A)",
    "Verlustleistung Diode (W)",     "Power losses diode (W)",
    "Spannung Diode (V)",            "Voltage diode (V)",
    "Strom Induktivitaet (A)",       "Current inductivity (A)",
    "Spannung Kondensator (V)",      "Voltage capacitor (V)",
    "UL,UAN,UTR(V) oder IAN,IRG(A)", "UL,UAN,UTR (V) or IAN,IRG (A)",
    "Strom Basis / Gate (A)",        "Current base / gate (A)",
    "Spannung Basis / Gate (V)",     "Voltage base / gate (V)",
};

std::string label(int nn) {
    std::string text(LAB2D[2 * nn + LANG - 3]);
    text.resize(LABEL_LENGTH, ' ');
    return text;
}

constexpr std::size_t FIELD = 14;
constexpr int FIELDS_PER_RECORD = 9;
// A mantissa written without a decimal point has this many decimals.
constexpr double IMPLIED_SCALE = 1.0e7;

// One field of 14 columns in exponent form, read as the file facility reads
// it: blanks are ignored and a blank field is 0; the exponent letter may be
// E or D, or left out before a signed exponent of three digits; a mantissa
// without a decimal point has its last 7 digits as decimals. NaN and
// infinities are taken as such (the caller refuses them); false when the
// field holds anything else.
bool read_field(std::string_view field, double& value) {
    char text[2 * FIELD + 4];
    std::size_t n = 0;
    bool point = false, exponent = false, digit = false;
    for (char c : field) {
        if (c == ' ') continue;
        if (c == 'D' || c == 'd') c = 'E';
        if (c == 'e') c = 'E';
        if (c == '.' && !exponent) point = true;
        if (c == 'E') exponent = true;
        // A sign after the mantissa's digits starts the exponent.
        if ((c == '+' || c == '-') && digit && !exponent) {
            text[n++] = 'E';
            exponent = true;
        }
        if (c >= '0' && c <= '9') digit = true;
        text[n++] = c;
    }
    text[n] = '\0';
    if (n == 0) {
        value = 0.0;
        return true;
    }
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E')) plain = false;
    }
    if (!plain) {
        // Not a number: the words of NaN and the infinities alone are told apart.
        std::string word(text + (text[0] == '+' || text[0] == '-' ? 1 : 0));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "nan" && word != "inf" && word != "infinity") return false;
    }
    char* end = nullptr;
    value = std::strtod(text, &end);
    if (end == text || *end != '\0') return false;
    if (plain && !point) value /= IMPLIED_SCALE;
    return true;
}

// Reads the next value block: n values, nine fields of 14 columns per record,
// each block beginning on a new record; a short record counts as padded with
// blanks. Returns the file facility's status.
template <typename Target>
int read_block(int n, Target target) {
    std::string line;
    int k = 1;
    while (k <= n) {
        const int ios = platform::read_record(PLOT_UNIT, line);
        if (ios != 0) return ios == platform::iostat::END_OF_FILE ? platform::iostat::READ_PAST_EOF : ios;
        const std::string_view record(line);
        for (int f = 0; f < FIELDS_PER_RECORD && k <= n; ++f, ++k) {
            const std::size_t from = static_cast<std::size_t>(f) * FIELD;
            const std::string_view field = from < record.size() ? record.substr(from, FIELD) : std::string_view();
            if (!read_field(field, *target(k))) return platform::iostat::INVALID_CHARACTER;
        }
    }
    return 0;
}

int read_text(platform::FText<90>& text) {
    std::string line;
    const int ios = platform::read_record(PLOT_UNIT, line);
    if (ios == 0) text = line;
    return ios == platform::iostat::END_OF_FILE ? platform::iostat::READ_PAST_EOF : ios;
}

}  // namespace

void read_plot_file(int i, bool first, std::int32_t& first_count) {
    const int nn = CB2D.FILENO(i);
    const std::string name = CB2D.PLTNAM(nn).str();

    // 1. List line.
    write_line(" " + name + " = " + label(nn));

    // 2. Open.
    platform::OpenSpec spec;
    spec.name = name;
    spec.status = platform::FileStatus::Old;
    spec.action = platform::FileAction::Read;
    int ios = platform::open_unit(PLOT_UNIT, spec);
    if (ios != 0) file_fault_stop(name, ios);
    auto fault = [&](int status) {
        platform::close_unit(PLOT_UNIT);
        file_fault_stop(name, status);
    };
    auto stop = [&](int k) {
        platform::close_unit(PLOT_UNIT);
        error_stop(k);
    };

    // 3. The point count; a count that is no number is refused like one out of range.
    std::string record;
    ios = platform::read_record(PLOT_UNIT, record);
    if (ios != 0) fault(ios);
    std::int32_t n = 0;
    const std::string records[1] = {record};
    const platform::FmtTarget count_target[1] = {platform::FmtTarget::int32(n)};
    const bool count_read = platform::read_formatted("(I5)", records, count_target) == 0;
    CB2D.NPT = count_read ? n : 0;

    // 4. to 7. The checks, before any value is read.
    if (first) first_count = CB2D.NPT;
    if (first && nn != 1) stop(11);
    if (!first && count_read && CB2D.NPT != first_count) stop(12);
    if (!count_read || CB2D.NPT <= 0 || CB2D.NPT > MAXPTS) stop(13);

    // 8. The values.
    ios = read_block(CB2D.NPT, [](int k) { return &CB2D.TVAL(k); });
    if (ios != 0) fault(ios);
    ios = read_block(CB2D.NPT, [i](int k) { return &CB2D.YVAL(i, k); });
    if (ios != 0) fault(ios);
    // A value that is not a finite number has no place on an axis.
    for (int k = 1; k <= CB2D.NPT; ++k) {
        if (!std::isfinite(CB2D.TVAL(k)) || !std::isfinite(CB2D.YVAL(i, k))) stop(13);
    }

    // 9. Title and comment lines.
    if ((ios = read_text(CB2D.TITLE(i))) != 0) fault(ios);
    if ((ios = read_text(CB2D.COMNT1)) != 0) fault(ios);
    if ((ios = read_text(CB2D.COMNT2)) != 0) fault(ios);

    // 10. The unit letter stands before the closing parenthesis; a blank or
    // one-character title has none.
    const int last = static_cast<int>(CB2D.TITLE(i).trimmed().size());
    CB2D.UNITCH(i) = last - 1 >= 1 ? CB2D.TITLE(i)(static_cast<std::size_t>(last - 1)) : ' ';

    // 11. Close.
    platform::close_unit(PLOT_UNIT);
}

void write_point_count() {
    write_blank();
    platform::write_fmt(platform::SCREEN_UNIT, "(A4, I6)", {" nt=", CB2D.NPT});
    write_blank();
}

}  // namespace curvix
