// Texts of axis labels.
#include "plotlib/axes/axis_labels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plotlib/axes/calendar.h"
#include "plotlib/core/utilities.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Direction letters of map degrees by 2 * form + axis: positive and negative
// values.
const char kDirectionPositive[] = "    ENen";
// The letter for a value is taken at 2 * form + (axis - 1), so forms 0 and 1 fall on the blank
// entries, form 2 on capitals and form 3 on small letters; for example form 2, X axis, value -30
// gives index 4, 'W'.
const char kDirectionNegative[] = "    WSws";

// Month and weekday names: English, German, Spanish. "!" escapes the
// following letter into an umlaut (German) or an accented one (Spanish).
const char* const kMonthNames[3][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Januar", "Februar", "M!arz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre", "Octubre",
     "Noviembre", "Diciembre"}};
const char* const kWeekdayNames[3][7] = {
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Sonnabend", "Sonntag"},
    {"Lunes", "Martes", "Mi!ercoles", "Jueves", "Viernes", "S!abado", "Domingo"}};

// Part of a date text: up to 32 characters and the terminator.
constexpr int kPart = 33;

// Copies the first `letters` letters of a name; an escape and the letter it
// changes count as one letter, so that a cut name shows as many letters as
// an unaccented one. letters < 0 copies the whole name.
void cut_name(const char* name, int letters, char* out) {
    // n counts bytes written and shown counts visible letters; out must hold kPart bytes, and at
    // most 32 are copied.
    int n = 0, shown = 0;
    for (int k = 0; name[k] != '\0' && n < kPart - 1; ++k) {
        if (letters >= 0 && shown >= letters) break;
        out[n++] = name[k];
        // An escape does not raise shown, so "M!arz" cut to 3 letters copies "M!ar". A "!" at the
        // very end of a name counts as a letter.
        if (name[k] == '!' && name[k + 1] != '\0') continue;
        ++shown;
    }
    out[n] = '\0';
}

// Appends one character within `size` (terminator included).
void add_char(char* buf, int size, char c) {
    // buf must already be terminated; a character that does not fit is dropped silently.
    const int n = static_cast<int>(std::strlen(buf));
    if (n + 1 < size) {
        buf[n] = c;
        buf[n + 1] = '\0';
    }
}

void add_text(char* buf, int size, const char* text) {
    // The bound size - 1 is passed, as with the other copy calls here.
    if (size > 0) qqscat(buf, text, size - 1);
}

// Two decimal digits with leading zero.
void two_digits(int v, char* out) { qqfmti(v, out, kPart, 2, 1); }

// Time-of-day text (value in seconds) in form c.
void time_text(const LibraryState& state, double value, int c, char* buf, int size) {
    // Non-finite or huge values add nothing, so buf stays as the caller left it.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return;
    // Rounds to the nearest whole second.
    long long s = static_cast<long long>(value >= 0.0 ? value + 0.5 : value - 0.5);
    // Negative times are moved forward by whole days into the positive range; for example -60 s
    // becomes 86340 s, which is 23:59.
    if (s < 0) s += 86400LL * ((-s + 86399) / 86400);
    long long h = s / 3600;
    const long long r = s - 3600 * h;
    // Form 2 truncates the minutes because the seconds are shown as well. The other forms round to
    // the nearest minute, which can give 60; for example 3599 s gives m = 60, carried below to
    // "01:00".
    long long m = c == 2 ? r / 60 : qqnint(static_cast<double>(r) / 60.0);
    const long long sec = r - 60 * m;
    if (m == 60) {
        m = 0;
        h += 1;
    }
    // Keeps the hours in 0..23 after the carry.
    h %= 24;
    const bool colons = state.axis.timeColons == 1;
    char part[kPart];
    if (c == 0) {
        two_digits(static_cast<int>(h), part);
        add_text(buf, size, part);
        if (colons) add_char(buf, size, ':');
        two_digits(static_cast<int>(m), part);
        add_text(buf, size, part);
    } else if (c == 1) {
        // Form 1 rounds the hours straight from s, so 5400 s (1.5 h) shows as "2". Forms other
        // than 0..2 add nothing.
        const long long hours = static_cast<long long>(std::floor(static_cast<double>(s) / 3600.0 + 0.5)) % 24;
        qqfmti(static_cast<int>(hours), part, kPart, 0, 0);
        add_text(buf, size, part);
    } else if (c == 2) {
        const long long parts[3] = {h, m, sec};
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && colons) add_char(buf, size, ':');
            two_digits(static_cast<int>(parts[k]), part);
            add_text(buf, size, part);
        }
    }
}

// Map-degree text of value v on the axis in form u.
void degree_text(const LibraryState& state, double v, int axis, int t, int d, char* buf, int size) {
    int u = state.mapLabelForm;
    // Label types 6, 15, 7 and 8 override the stored form.
    if (t == 6 || t == 15) u = 2;
    if (t == 7) u = 1;
    if (t == 8) u = 3;
    double value = v;
    double written = v;
    // Form 1 keeps the signed, unfolded value and gets no letter, because its table entries are
    // blanks. The other forms fold the value into range and write its absolute value, for example
    // X 200 gives -160, written "160" with 'W'; Y 100 gives 80, and Y -100 gives -80.
    if (u != 1) {
        if (axis == 1) {
            // The 0.001 slack keeps exactly 180 or 90, and values with rounding noise near them,
            // unfolded.
            if (value > 180.001) value -= 360.0;
            else if (value < -180.001) value += 360.0;
        } else {
            if (value > 90.001) value = 180.0 - value;
            else if (value < -90.001) value = -180.0 - value;
        }
        written = std::fabs(value);
    }
    char number[kPart];
    qqfmtf(written, d, number, kPart, 0);
    add_text(buf, size, number);
    // Type 15 writes no degree mark; the others write a raised 'o' between the raise and return
    // control characters.
    if (t != 15) {
        add_char(buf, size, static_cast<char>(state.expChar));
        add_char(buf, size, 'o');
        add_char(buf, size, static_cast<char>(state.resetChar));
    }
    // Forms outside 0..3 have no letters.
    if (u < 0 || u > 3) return;
    // The third axis uses the second axis's letters.
    const int i = axis == 3 ? 2 * u + 1 : 2 * u + (axis - 1);
    // Values within 0.001 of zero get no letter.
    if (value > 0.001) {
        add_char(buf, size, ' ');
        add_char(buf, size, kDirectionPositive[i]);
    } else if (value < -0.001) {
        add_char(buf, size, ' ');
        add_char(buf, size, kDirectionNegative[i]);
    }
}

}  // namespace

// A size of 12 bytes fits the longest int, "-2147483648", with its terminator. The return value is
// snprintf's count.
int qqitxt(int n, char* buf) { return std::snprintf(buf, 12, "%d", n); }

void qqjoin3(const char* s1, int l1, const char* s2, int l2, const char* s3, int l3, int sep, char* out,
             int size) {
    if (out == nullptr || size < 1) return;
    out[0] = '\0';
    const char* parts[3] = {s1, s2, s3};
    const int lengths[3] = {l1, l2, l3};
    int n = 0;
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        // Parts that are null, empty or of non-positive length are skipped, so no separator is
        // doubled; for example "12", "" and "99" joined with '-' give "12-99".
        if (parts[k] == nullptr || lengths[k] <= 0 || parts[k][0] == '\0') continue;
        if (any && sep != 0 && n + 1 < size) out[n++] = static_cast<char>(sep);
        // Each part ends at its length or its terminator, and the output stops at size - 1
        // characters.
        for (int j = 0; j < lengths[k] && parts[k][j] != '\0' && n + 1 < size; ++j) out[n++] = parts[k][j];
        any = true;
    }
    out[n] = '\0';
}

void qqnumtxt(LibraryState& state, double v, int digits, char* buf, int size, int mode) {
    if (buf == nullptr || size < 1) return;
    buf[0] = '\0';
    char t[21];
    // Non-finite values go straight to qqfmtf without an exponent.
    if (!std::isfinite(v)) {
        qqfmtf(v, digits, t, sizeof t, 0);
        add_text(buf, size, t);
        return;
    }
    double m = std::fabs(v);
    int e = 0;
    // Normalises |v| to a mantissa in [1, 10) with exponent e; zero keeps m = 0 and e = 0.
    if (m != 0.0) {
        while (m < 1.0) {
            m *= 10.0;
            e -= 1;
        }
        while (m >= 10.0) {
            m /= 10.0;
            e += 1;
        }
    }
    if (v < 0.0) m = -m;
    qqfmtf(m, digits, t, sizeof t, 0);
    // Rounding can carry the mantissa up to 10; for example 9.996 with 2 decimals prints "10.00",
    // so it is divided again to give "1.00" with e = 1.
    if (std::strncmp(t, "10.", 3) == 0 || std::strncmp(t, "-10.", 4) == 0) {
        m /= 10.0;
        e += 1;
        qqfmtf(m, digits, t, sizeof t, 0);
    }
    char x[12];
    qqitxt(e, x);
    add_text(buf, size, t);
    // In modes 1 and 4 the exponent is raised between expChar and resetChar.
    if (mode == 1 || mode == 4) {
        add_text(buf, size, mode == 1 ? "*10" : "{D}10");
        add_char(buf, size, static_cast<char>(state.expChar));
        add_text(buf, size, x);
        add_char(buf, size, static_cast<char>(state.resetChar));
    } else {
        add_char(buf, size, 'E');
        add_text(buf, size, x);
    }
}

void qqdattxt(LibraryState& state, int day, int month, int year, int axis, char* buf, int size) {
    if (buf == nullptr || size < 1) return;
    buf[0] = '\0';
    int dayForm = 0, monthForm = 0, yearForm = 0, language = 0, order = 0, separator = 0, upper = 0;
    // An axis outside 1..3 leaves every form 0.
    if (axis >= 1 && axis <= 3) {
        const auto& a = state.axis;
        const int k = axis - 1;
        dayForm = a.dateDayForm[k];
        monthForm = a.dateMonthForm[k];
        yearForm = a.dateYearForm[k];
        language = a.dateLanguage[k];
        order = a.dateOrder[k];
        separator = a.dateSeparator[k];
        upper = a.dateUpperCase[k];
    }
    // Language 0 is English, 1 is German, and any other value is Spanish.
    const int row = language == 0 ? 0 : language == 1 ? 1 : 2;

    char dayPart[kPart] = "", monthPart[kPart] = "", yearPart[kPart] = "";
    // Day forms: 1 is a plain number, 4 is two digits, 2 shows no day, and any other form shows
    // the weekday name.
    if (dayForm == 1) {
        qqfmti(day, dayPart, kPart, 0, 0);
    } else if (dayForm == 4) {
        two_digits(day, dayPart);
    } else if (dayForm != 2) {
        // A weekday outside 1..7 leaves the day part empty.
        const int w = nwkday(state, day, month, year);
        if (w >= 1 && w <= 7) {
            const char* name = kWeekdayNames[row][w - 1];
            // German: two letters, and Saturday ("Sonnabend") as "Sa".
            if (dayForm == 3) cut_name(name, -1, dayPart);
            else if (row == 1 && w == 6 && dayForm == 0) qqscpy(dayPart, "Sa", kPart - 1);
            else cut_name(name, row == 1 ? 2 : 3, dayPart);
        }
    }
    // Month forms: 0 is three letters, 3 is the full name, 5 is the initial, 1 is a number and 4
    // is two digits. Other forms, or a month outside 1..12, leave the part empty.
    if (month >= 1 && month <= 12) {
        if (monthForm == 0) {
            cut_name(kMonthNames[row][month - 1], 3, monthPart);
        } else if (monthForm == 3) {
            cut_name(kMonthNames[row][month - 1], -1, monthPart);
        } else if (monthForm == 5) {
            // German initials come from the English row.
            monthPart[0] = kMonthNames[row == 2 ? 2 : 0][month - 1][0];
            monthPart[1] = '\0';
        } else if (monthForm == 1) {
            qqfmti(month, monthPart, kPart, 0, 0);
        } else if (monthForm == 4) {
            two_digits(month, monthPart);
        }
    }
    // Only the day and month parts are upper-cased.
    if (upper == 1) {
        qqupcase(dayPart);
        qqupcase(monthPart);
    }
    if (yearForm == 0) {
        char full[kPart];
        qqfmti(year, full, kPart, 0, 0);
        // The full year is copied with a bound of 4.
        qqscpy(yearPart, full, 4);
    } else if (yearForm == 1) {
        // Year forms other than 0 and 1 leave the year empty.
        two_digits(year % 100, yearPart);
    }

    const char* d = dayPart;
    const char* m = monthPart;
    const char* y = yearPart;
    const char* parts[3];
    // An order outside 0..5 returns an empty text.
    switch (order) {
        case 0: parts[0] = d, parts[1] = m, parts[2] = y; break;
        case 1: parts[0] = d, parts[1] = y, parts[2] = m; break;
        case 2: parts[0] = m, parts[1] = d, parts[2] = y; break;
        case 3: parts[0] = m, parts[1] = y, parts[2] = d; break;
        case 4: parts[0] = y, parts[1] = d, parts[2] = m; break;
        case 5: parts[0] = y, parts[1] = m, parts[2] = d; break;
        default: return;
    }
    // Empty parts are dropped by qqjoin3, so a hidden day leaves no stray separator.
    qqjoin3(parts[0], kPart, parts[1], kPart, parts[2], kPart, separator & 0xFF, buf, size);
}

void qqlabtxt(LibraryState& state, double v, int idx, int log, int axis, char* buf, int size) {
    if (buf == nullptr || size < 1) return;
    buf[0] = '\0';
    if (axis < 1 || axis > 3) return;
    const auto& a = state.axis;
    const int k = axis - 1;
    const int t = a.labelType[k];
    const int d = a.labelDigits[k];
    const int f = a.logLabelForm[k];
    // p is the real value on a logarithmic axis; for example v = 2 gives p = 100.
    const double p = log == 1 ? std::pow(10.0, v) : v;

    if (t == 12) {
        // A negative count names the strings in reverse order; 50 at most.
        const int n = a.userLabelCount[k];
        // The count is |n| capped at 50. An index outside it gives an empty label.
        const int count = n < -50 || n > 50 ? 50 : std::abs(n);
        if (idx >= 0 && idx < count) qqscpy(buf, a.userLabels[k][idx], size - 1);
        return;
    }
    if (t == 14) {
        // A day number is rounded to the nearest integer and clamped to the int range; NaN fails v
        // == v and gives day 0.
        int n = 0;
        if (v >= 2147483647.0) n = 2147483647;
        else if (v <= -2147483647.0) n = -2147483647;
        else if (v == v) n = static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
        int day = 0, month = 0, year = 0;
        trfdat(state, n, day, month, year);
        qqdattxt(state, day, month, year, axis, buf, size);
        return;
    }
    if (t == 2 || t == 16 || t == 13) {
        // Types 2, 16 and 13 write the real value p as mantissa and exponent, in modes 1, 4 and 2
        // ("E" notation) respectively.
        qqnumtxt(state, p, d, buf, size, t == 2 ? 1 : t == 16 ? 4 : 2);
        return;
    }
    char number[32];
    // Log form 1 writes "10" with the raised logarithm v.
    if (log == 1 && f == 1) {
        add_text(buf, size, "10");
        add_char(buf, size, static_cast<char>(state.expChar));
        qqfmtf(v, d, number, sizeof number, 0);
        add_text(buf, size, number);
        add_char(buf, size, static_cast<char>(state.resetChar));
        return;
    }
    switch (a.valueKind[k]) {
        case 0:
            // Log form 2 writes the real value; otherwise the plain value v is written.
            qqfmtf(log == 1 && f == 2 ? p : v, d, number, sizeof number, 0);
            add_text(buf, size, number);
            break;
        case 1: {
            // Types 9 to 11 override the stored time form.
            int c = a.timeLabelForm;
            if (t == 9) c = 0;
            if (t == 10) c = 1;
            if (t == 11) c = 2;
            time_text(state, v, c, buf, size);
            break;
        }
        case 2:
            degree_text(state, v, axis, t, d, buf, size);
            break;
        // Other value kinds leave the label empty.
        default:
            break;
    }
}

}  // namespace plotlib
