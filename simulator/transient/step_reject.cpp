// Rejection of an attempt whose Newton passes are used up without
// convergence. CONVGD stays false, so the transient loop retries the step
// with a smaller step size.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/transient/update_stages.h"

namespace sim {

void step_reject() {
    CBRecord& c = CB;
    if (std::fabs(c.TOLD1) <= c.TINY) {
        // The failed step started at time zero: its start state is level 1.
        const int nmax = c.NMAX;
        std::copy_n(c.N1.data(), nmax, c.N.data());
        std::copy_n(c.P1.data(), nmax, c.P.data());
        std::copy_n(c.EFELD1.data(), nmax, c.EFELD.data());
        std::copy_n(c.TNODE1.data(), nmax, c.TNODE.data());
        std::copy_n(c.TEMPLI1.data(), nmax, c.TEMPLI.data());
        std::copy_n(c.TEMPRE1.data(), nmax, c.TEMPRE.data());
        return;
    }
    if (std::fabs(c.TOLD2) <= c.TINY) step_reset_to_start();
}

}  // namespace sim
