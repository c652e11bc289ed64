// The console number parser. The answer is scanned once, character by
// character, into a list of decimal digits with the positions at which the
// point and the exponent letter stood; a fault does not stop the scan, so one
// answer can report several faults. The value is then built from the digits.

#include "postproc/rdreal.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/units.h"
#include "postproc/kavrop.h"

namespace postproc {
namespace {

constexpr std::size_t ANSWER_LENGTH = 20;

enum class Sign { None, Plus, Minus };

// Message numbers of the faults.
constexpr int MSG_INPUT_ERROR = 25;
constexpr int MSG_PLUS_MANTISSA = 58;
constexpr int MSG_PLUS_EXPONENT = 59;
constexpr int MSG_MINUS_MANTISSA = 60;
constexpr int MSG_MINUS_EXPONENT = 61;
constexpr int MSG_TWO_POINTS = 62;
constexpr int MSG_POINT_IN_EXPONENT = 63;
constexpr int MSG_TWO_EXPONENTS = 64;
constexpr int MSG_FORBIDDEN = 65;
constexpr int MSG_EXPONENT_TOO_BIG = 66;
constexpr int MSG_NO_EXPONENT_DIGIT = 67;
constexpr int MSG_NO_MANTISSA_DIGIT = 68;

double power_of_ten(int n) { return std::pow(10.0, static_cast<double>(n)); }

}  // namespace

void RDREAL(std::string_view answer, double& value, bool& flag, const messages::MessageTable& table, int lang) {
    value = 0.0;

    // Positions are counted from 1 as in the digit list: n is the position of
    // the next digit, p the digit in front of which the point stood, e the
    // first digit after the exponent letter (0: not met).
    int digits[ANSWER_LENGTH + 1] = {};
    int n = 1;
    int p = 0;
    int e = 0;
    Sign mantissa_sign = Sign::None;
    Sign exponent_sign = Sign::None;
    bool fault = false;

    auto report = [&](int k) {
        platform::write_record(platform::SCREEN_UNIT, table.trimmed(MSG_INPUT_ERROR, lang));
        platform::write_record(platform::SCREEN_UNIT, table.trimmed(k, lang));
        fault = true;
    };

    for (std::size_t i = 0; i < ANSWER_LENGTH; ++i) {
        const char c = i < answer.size() ? answer[i] : ' ';
        if (c == ' ') continue;
        if (c == ',') break;
        if (c >= '0' && c <= '9') {
            digits[n] = c - '0';
            ++n;
        } else if (c == '+' || c == '-') {
            const bool plus = c == '+';
            if (e == 0) {
                if (n != 1 || mantissa_sign != Sign::None) report(plus ? MSG_PLUS_MANTISSA : MSG_MINUS_MANTISSA);
            } else {
                if (n != e || exponent_sign != Sign::None) report(plus ? MSG_PLUS_EXPONENT : MSG_MINUS_EXPONENT);
            }
            const Sign s = plus ? Sign::Plus : Sign::Minus;
            if (n == 1) {
                mantissa_sign = s;
            } else {
                exponent_sign = s;
            }
        } else if (c == '.') {
            if (e != 0) {
                report(MSG_POINT_IN_EXPONENT);
            } else if (p != 0) {
                report(MSG_TWO_POINTS);
            }
            p = n;
        } else if (c == 'E' || c == 'e') {
            if (e != 0) report(MSG_TWO_EXPONENTS);
            e = n;
        } else {
            report(MSG_FORBIDDEN);
        }
    }

    if (n == 1 && fault) {
        flag = false;
        return;
    }
    if (e != 0 && n - e > 2) report(MSG_EXPONENT_TOO_BIG);
    if (e != 0 && n == e) report(MSG_NO_EXPONENT_DIGIT);
    if (e == 1) report(MSG_NO_MANTISSA_DIGIT);
    if (fault) {
        flag = false;
        value = 0.0;
        return;
    }

    const int m_end = e != 0 ? e : n;  // digits 1 .. m_end - 1 form the mantissa
    const int k = m_end - 1;
    double m = 0.0;
    if (k <= 9 || (k == 10 && 10 * digits[1] + digits[2] < 21)) {
        // Up to 2099999999 fits a 32-bit integer.
        std::int32_t im = 0;
        for (int j = 1; j <= k; ++j) im = im * 10 + digits[j];
        m = static_cast<double>(im);
    } else {
        for (int j = 1; j <= k; ++j) m = m * 10.0 + digits[j];
    }
    if (p > 0 && p != m_end) m /= power_of_ten(m_end - p);
    if (e != 0) {
        int x = 0;
        for (int j = e; j < n; ++j) x = x * 10 + digits[j];
        if (x != 0) {
            if (exponent_sign == Sign::Minus) {
                m /= power_of_ten(x);
            } else {
                m *= power_of_ten(x);
            }
        }
    }
    value = mantissa_sign == Sign::Minus ? -std::fabs(m) : std::fabs(m);
}

void RDREAL(std::string_view answer, double& value, bool& flag) {
    RDREAL(answer, value, flag, messages::POSTPROC_MESSAGES, LANG);
}

}  // namespace postproc
