#include <cmath>
#include <cstdint>

#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/ground/msgtab.h"

namespace sim {

namespace {

enum class Sign { None, Plus, Minus };

// 10**n by squaring and multiplying over the bits of n (exact up to n = 22).
double power_of_ten(int n) {
    double result = 1.0, base = 10.0;
    while (n > 0) {
        if (n & 1) result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

// Largest decimal exponent, counted with the digits before the point, that a
// number with an exponent letter may have.
constexpr double SIZE_LIMIT = 75.8;

}  // namespace

void UMREAL(const char* DLINE, double& RVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
            const int& IUPROT, const bool& DIALOG, bool& OKFLG) {
    // Mantissa and exponent digits in one sequence.
    std::int8_t digits[DECK_LINE_LENGTH];
    int count = 0;
    int point_mark = -1;     // digits before the (last) decimal point; -1 none
    int exponent_mark = -1;  // digits before the (last) exponent letter; -1 none
    bool sign_before_exponent = false;
    Sign mantissa_sign = Sign::None, exponent_sign = Sign::None;
    bool fault = false;

    const int last = field_scan_end(ILAST);
    auto report = [&](int message) {
        fault = true;
        report_field_fault(DLINE, last, IUSCR, IUPROT, DIALOG, MSG(25), MSG(message));
    };

    for (int p = IPOS < 1 ? 1 : IPOS; p <= last; ++p) {
        const char c = DLINE[p - 1];
        if (c == ' ') continue;
        if (c == ',') break;
        if (c == '+' || c == '-') {
            const bool plus = c == '+';
            if (exponent_mark < 0) {
                if (count > 0 || sign_before_exponent) report(plus ? 58 : 60);
                sign_before_exponent = true;
            } else if (count > exponent_mark || exponent_sign != Sign::None) {
                report(plus ? 59 : 61);
            }
            (count == 0 ? mantissa_sign : exponent_sign) = plus ? Sign::Plus : Sign::Minus;
        } else if (c >= '0' && c <= '9') {
            digits[count++] = static_cast<std::int8_t>(c - '0');
        } else if (c == '.') {
            if (exponent_mark >= 0)
                report(63);
            else if (point_mark >= 0)
                report(62);
            point_mark = count;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            if (exponent_mark >= 0) report(64);
            exponent_mark = count;
        } else {
            report(65);
        }
    }

    if (count == 0 && fault) {
        OKFLG = false;
        return;
    }
    if (exponent_mark >= 0) {
        if (count - exponent_mark > 2) report(66);
        if (count == exponent_mark) report(67);
        if (exponent_mark == 0) report(68);
    }
    if (fault) {
        OKFLG = false;
        return;
    }

    const int m = exponent_mark >= 0 ? exponent_mark : count;
    double v = 0.0;
    if (m <= 9 || (m == 10 && digits[0] * 10 + digits[1] <= 20)) {
        std::int32_t whole = 0;
        for (int k = 0; k < m; ++k) whole = 10 * whole + digits[k];
        v = static_cast<double>(whole);
    } else {
        for (int k = 0; k < m; ++k) v = 10.0 * v + digits[k];
    }
    if (point_mark >= 0 && point_mark < m) v = v / power_of_ten(m - point_mark);

    if (exponent_mark >= 0) {
        int e = 0;
        for (int k = exponent_mark; k < count; ++k) e = 10 * e + digits[k];
        // The exponent enters without its sign, so a large negative
        // exponent is refused as well.
        if (v > 0.0 && e + std::log10(v) > SIZE_LIMIT) {
            report(69);
            OKFLG = false;
            return;
        }
        if (e > 0) v = exponent_sign == Sign::Minus ? v / power_of_ten(e) : v * power_of_ten(e);
    }
    RVAL = mantissa_sign == Sign::Minus ? -std::fabs(v) : std::fabs(v);
}

}  // namespace sim
