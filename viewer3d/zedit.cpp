// The z-data menu: integrations, normalisations, shifts of the axes, factor,
// magnitude, mirror and the average over t, applied in place.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "viewer3d/survix_state.h"

namespace survix {

namespace {

// Work copy of the surface, so that running sums can be written back into
// the array they are read from.
double W[MAXZ];

// Codes the menu accepts; a reply is cut or blank-padded to two characters before it is compared
// with these, and an empty reply becomes "e ", which leaves the menu.
constexpr std::string_view CODES[] = {"ix", "it", "dx", "dt", "x0", "t0", "mu", "ab", "mi", "ax", "e "};

// The index question of "dt" and "dx": 1..limit, ENTER for 1. An answer that
// is no whole number asks again like one out of range.
int ask_index(int limit, int pair) {
    for (;;) {
        platform::write_fmt(platform::SCREEN_UNIT, "(A, I4)", {MSGC(126), limit});
        write_msg(pair);
        std::int32_t k = 0;
        if (read_whole(4, k)) {
            if (k == 0) k = 1;
            if (k >= 1 && k <= limit) return k;
        }
        before_repeat();
    }
}

// Only the first 20 characters of the answer are read; a blank answer gives the factor 1, while an
// unreadable factor or one within 1e-15 of zero asks again, so "mu" never zeroes the surface.
double ask_factor() {
    for (;;) {
        write_msg(127);
        double factor = 1.0;
        std::string answer = read_line();
        if (answer.size() > 20) answer.resize(20);
        if (platform::rtrim(answer).empty()) return factor;
        bool ok = true;
        RDREAL(answer, factor, ok);
        if (ok && std::fabs(factor) > 1e-15) return factor;
        before_repeat();
    }
}

}  // namespace

void ZEDIT(double* Z) {
    for (;;) {
        for (int k = 110; k <= 122; ++k) write_msg(k);
        write_blank();
        write_msg(123);
        std::string code = read_line();
        code.resize(2, ' ');
        if (code == "  ") code = "e ";
        bool known = false;
        for (std::string_view c : CODES) known = known || c == code;
        if (!known) {
            write_msg(35);
            before_repeat();
            continue;
        }
        if (code == "e ") return;

        const int nx = CB3D.NX;
        const int ny = CB3D.NY;
        const int n = nx * ny;
        // Trapezoid sums along t for each ix, starting from 0 at the first t; for values 2 and 4
        // at t 0 and 1 the result is 0 and 3. W keeps the old values because Z(ix,it-1) already
        // holds the running sum when Z(ix,it) is computed.
        if (code == "it") {
            for (int k = 0; k < n; ++k) W[k] = Z[k];
            for (int ix = 1; ix <= nx; ++ix) {
                Z[zidx(ix, 1, ny)] = 0.0;
                for (int it = 2; it <= ny; ++it) {
                    Z[zidx(ix, it, ny)] = Z[zidx(ix, it - 1, ny)] +
                                          0.5 * (W[zidx(ix, it, ny)] + W[zidx(ix, it - 1, ny)]) *
                                              (CB3D.T(it) - CB3D.T(it - 1));
                }
            }
        } else if (code == "ix") {
            // The same trapezoid sums, taken along x for each t, with 0 at the first x.
            for (int k = 0; k < n; ++k) W[k] = Z[k];
            for (int it = 1; it <= ny; ++it) {
                Z[zidx(1, it, ny)] = 0.0;
                for (int ix = 2; ix <= nx; ++ix) {
                    Z[zidx(ix, it, ny)] = Z[zidx(ix - 1, it, ny)] +
                                          0.5 * (W[zidx(ix, it, ny)] + W[zidx(ix - 1, it, ny)]) *
                                              (CB3D.X(ix) - CB3D.X(ix - 1));
                }
            }
        } else if (code == "dt") {
            const int k = ask_index(ny, 124);
            for (int ix = 1; ix <= nx; ++ix) {
                // v is taken before the loop because the loop sets Z(ix,k) itself to zero, so rows
                // after k would otherwise have zero subtracted.
                const double v = Z[zidx(ix, k, ny)];
                for (int it = 1; it <= ny; ++it) Z[zidx(ix, it, ny)] -= v;
            }
        } else if (code == "dx") {
            const int k = ask_index(nx, 125);
            for (int it = 1; it <= ny; ++it) {
                // Held before the loop for the same reason, because Z(k,it) becomes zero partway
                // through.
                const double v = Z[zidx(k, it, ny)];
                for (int ix = 1; ix <= nx; ++ix) Z[zidx(ix, it, ny)] -= v;
            }
        } else if (code == "x0") {
            // X(1) is read on every pass, so it is zeroed only after the others; X of 3, 5, 8
            // becomes 0, 2, 5.
            for (int i = 2; i <= nx; ++i) CB3D.X(i) -= CB3D.X(1);
            CB3D.X(1) = 0.0;
        } else if (code == "t0") {
            for (int j = 2; j <= ny; ++j) CB3D.T(j) -= CB3D.T(1);
            CB3D.T(1) = 0.0;
        } else if (code == "mu") {
            const double factor = ask_factor();
            for (int k = 0; k < n; ++k) Z[k] *= factor;
        } else if (code == "ab") {
            for (int k = 0; k < n; ++k) Z[k] = std::fabs(Z[k]);
        } else if (code == "mi") {
            for (int k = 0; k < n; ++k) Z[k] = -Z[k];
        } else if (code == "ax") {
            // With a single t row there is nothing to average, and the surface is left unchanged.
            if (ny > 1) {
                // W is needed because the means are written to the front of Z, over values not yet
                // summed.
                for (int k = 0; k < n; ++k) W[k] = Z[k];
                for (int ix = 1; ix <= nx; ++ix) {
                    double sum = 0.0;
                    for (int it = 1; it <= ny; ++it) sum += W[zidx(ix, it, ny)];
                    Z[ix - 1] = sum / ny;
                }
                // From here on, the surface is one row of nx means.
                CB3D.NY = 1;
            }
        }
        // Written after every operation that is applied, before the menu is shown again.
        write_msg(147);
    }
}

}  // namespace survix
