// Closed-form roots of a real cubic: the trigonometric form for three real
// roots, Cardano's formula for one real root and a complex pair, and the
// quadratic and linear formulas when the leading coefficients vanish.
#include "simulator/transient/cubeq.h"

#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/ground/msgtab.h"

namespace sim {

namespace {

// Beyond these the squares and cubes of the discriminant would leave the
// range of a double.
constexpr double R_LIMIT = 8.5e37;
constexpr double Q_LIMIT = 1.9e25;
// The exponent that turns R**2 - D = -Q**3 into sqrt(-Q).
constexpr double SIXTH = 0.1666666666666667;
constexpr double THIRD = 1.0 / 3.0;

// Real cube root, |t|**(1/3) with the sign of t.
double real_cube_root(double t) {
    const double r = std::pow(std::fabs(t), THIRD);
    return t < 0.0 ? -r : r;
}

// A free-format record: one blank, then the text.
void free_record(int unit, std::string_view text) {
    std::string line(" ");
    line += text;
    platform::write_record(unit, line);
}

void print_input(int unit, const double (&c)[4]) {
    free_record(unit, MSGT(104));
    const char* names[4] = {"C0", "C1", "C2", "C3"};
    for (int k = 0; k < 4; ++k) platform::write_fmt(unit, "(1X, A2, ' = ', 1PE14.7)", {names[k], c[k]});
}

void print_output(int unit, int flag, const double (&x)[3], const double (&y)[3], const char (&sign)[3]) {
    platform::write_fmt(unit, "(A, I2)", {MSGT(106), flag});
    const char* names[3] = {"X1", "X2", "X3"};
    for (int k = 0; k < 3; ++k)
        platform::write_fmt(unit, "(1X, A2, ' = ', 1PE14.7, ' ', A1, 'J*', 1PE14.7)",
                            {names[k], x[k], std::string(1, sign[k]), std::fabs(y[k])});
}

}  // namespace

void CUBEQ(const double& C0, const double& C1, const double& C2, const double& C3, double& X1, double& Y1,
           double& X2, double& Y2, double& X3, double& Y3, int& FLAG, const int& UNIT, const int& PRINT,
           const double& ZERO, const double& HALF, const double& EPSMIN) {
    X1 = Y1 = X2 = Y2 = X3 = Y3 = ZERO;
    char sign[3] = {'+', '+', '+'};
    const bool print = PRINT != 0;
    if (print) print_input(UNIT, {C0, C1, C2, C3});

    const double root075 = std::sqrt(0.75);
    if (std::fabs(C3) >= EPSMIN) {
        const double a = C2 / (3.0 * C3);
        const double q = C1 / (3.0 * C3) - a * a;
        const double r = a * (a * a - C1 / (2.0 * C3)) + C0 / (2.0 * C3);
        if (std::fabs(r) > R_LIMIT || std::fabs(q) > Q_LIMIT) {
            FLAG = -2;
            if (print) free_record(UNIT, MSGT(105));
            return;
        }
        const double d = q * q * q + r * r;
        if (d < ZERO) {
            const double m = 2.0 * std::pow(r * r - d, SIXTH);
            const double phi = std::atan2(std::sqrt(-d), -r) * THIRD;
            const double mc = m * std::cos(phi), ms = m * std::sin(phi);
            X1 = mc - a;
            X2 = -HALF * mc + root075 * ms - a;
            X3 = -HALF * mc - root075 * ms - a;
            FLAG = 30;
        } else if (d > ZERO) {
            const double s = std::sqrt(d);
            const double u = real_cube_root(s - r);
            const double v = real_cube_root(-r - s);
            X1 = u + v - a;
            X2 = -HALF * (u + v) - a;
            X3 = X2;
            Y2 = root075 * (u - v);
            Y3 = -Y2;
            if (Y2 < ZERO) sign[1] = '-';
            if (Y3 < ZERO) sign[2] = '-';
            FLAG = 31;
        } else {
            const double w = real_cube_root(-r);
            X1 = 2.0 * w - a;
            X2 = -w - a;
            X3 = X2;
            FLAG = 32;
        }
    } else if (std::fabs(C2) >= EPSMIN) {
        X1 = -C1 / (2.0 * C2);
        X2 = X1;
        const double d = X1 * X1 - C0 / C2;
        if (d > ZERO) {
            const double s = std::sqrt(d);
            X1 = X1 + s;
            X2 = X2 - s;
        } else if (d < ZERO) {
            Y1 = std::sqrt(-d);
            Y2 = -Y1;
            sign[1] = '-';
        }
        FLAG = (d < ZERO) ? 21 : 20;
    } else if (std::fabs(C1) >= EPSMIN) {
        X1 = -C0 / C1;
        FLAG = 1;
    } else if (std::fabs(C0) >= EPSMIN) {
        FLAG = -1;
        if (print) free_record(UNIT, MSGT(103));
        return;
    } else {
        FLAG = 0;
        if (print) free_record(UNIT, MSGT(102));
        return;
    }

    if (print) print_output(UNIT, FLAG, {X1, X2, X3}, {Y1, Y2, Y3}, sign);
}

}  // namespace sim
