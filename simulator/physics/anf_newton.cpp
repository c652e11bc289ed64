// The Newton correction of a pass: solve the block system for the changes of
// N and P, damp them near convergence, and keep every density positive.
#include <algorithm>

#include "simulator/ground/cb.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/glmat.h"

namespace sim::anf {

namespace {

// A density moved against the solution by at most 19 times itself upwards
// and 0.95 times itself downwards, damped by lambda.
double corrected(double x, double solution, double lambda) {
    const double delta = std::max(std::min(-solution, 19.0 * x), -0.95 * x);
    return x + lambda * delta;
}

}  // namespace

void newton_correction(Call& c) {
    const int nmax = CB.NMAX;
    const int ld = NODES;
    GLMAT2(CB.FN.data(), CB.DFNDN.data(), CB.DFNDP.data(), CB.FP.data(), CB.DFPDN.data(), CB.DFPDP.data(), CB.IUERR,
           nmax, ld, CB.LINES, CB.TINY, CB.ONE, CB.IUPROT, "ANF   ");
    const double lambda = (c.RESMAX <= 1.0e-5) ? 0.5 : 1.0;
    for (int i = 1; i <= nmax; ++i) {
        CB.N(i) = corrected(CB.N(i), CB.FN(i), lambda);
        CB.P(i) = corrected(CB.P(i), CB.FP(i), lambda);
    }
}

}  // namespace sim::anf
