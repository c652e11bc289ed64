/*
 * Converts between the normalised impedance r + ix and the reflection coefficient gr + i gi as Γ =
 * (z − 1)/(z + 1) and back. While axis.smithInverted is 1, the reciprocal is taken first (or
 * last), so admittances map the same way. getrco and getico leave their outputs untouched when
 * qqlevel returns null.
 */
#include "plotlib/axes/smith_chart.h"

#include "plotlib/gravex.h"

namespace plotlib {

namespace {

constexpr double kTiny = 1.0e-35;
// Stands for an infinite impedance.
constexpr double kInfinite = 1.0e35;

}  // namespace

void qqgetrco(const LibraryState& state, double r, double x, double& gr, double& gi) {
    if (state.axis.smithInverted == 1) {
        const double f = r * r + x * x;
        if (f < kTiny) {
            gr = 1.0;
            gi = 0.0;
            return;
        }
        r = r / f;
        x = -x / f;
    }
    const double q = (r + 1.0) * (r + 1.0) + x * x;
    if (q < kTiny) {
        gr = -1.0;
        gi = 0.0;
        return;
    }
    // These are the real and imaginary parts of (r − 1 + ix)/(r + 1 + ix). For example, r = 1 and
    // x = 0 give q = 4 and gr = gi = 0, the chart centre.
    gr = ((r - 1.0) * (r + 1.0) + x * x) / q;
    gi = (x * (r + 1.0) - (r - 1.0) * x) / q;
}

void qqgetico(const LibraryState& state, double gr, double gi, double& r, double& x) {
    const double q = (1.0 - gr) * (1.0 - gr) + gi * gi;
    // Γ = 1 is the right edge of the chart, where the impedance is infinite and q vanishes.
    if (q < kTiny) {
        r = kInfinite;
        x = 0.0;
        return;
    }
    r = ((1.0 + gr) * (1.0 - gr) - gi * gi) / q;
    x = (gi * (1.0 - gr) + (1.0 + gr) * gi) / q;
    if (state.axis.smithInverted == 1) {
        const double f = r * r + x * x;
        if (f < kTiny) {
            r = kInfinite;
            x = 0.0;
            return;
        }
        r = r / f;
        x = -x / f;
    }
}

void getrco(double r, double x, double& gr, double& gi) {
    LibraryState* state = qqlevel(1, 3, "getrco");
    if (state != nullptr) qqgetrco(*state, r, x, gr, gi);
}

void getico(double gr, double gi, double& r, double& x) {
    LibraryState* state = qqlevel(1, 3, "getico");
    if (state != nullptr) qqgetico(*state, gr, gi, r, x);
}

}  // namespace plotlib
