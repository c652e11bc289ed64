// The deck's position tables (acceptors, donors, recombination centres,
// electron and hole lifetimes): their length and their broken line on the
// mesh.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

int table_count(const NodeArray& pos, const NodeArray& val) {
    const CBRecord& c = CB;
    // Entry 1 always counts, even when it is zero; an entry with only one of
    // its two values zero does not end the table.
    for (int k = 2; k <= c.NMAX; ++k)
        if (std::fabs(pos(k)) <= c.TINY && std::fabs(val(k)) <= c.TINY) return k - 1;
    return c.NMAX;
}

void table_on_mesh(const NodeArray& pos, const NodeArray& val, int n, double scale,
                   NodeArray& target, bool add) {
    const CBRecord& c = CB;
    const int nmax = c.NMAX;
    // One forward pass over the nodes for the whole table.
    int j = 1;
    for (int i = 2; i <= n; ++i) {
        // Two entries at one position make a step there.
        if (std::fabs(pos(i - 1) - pos(i)) <= c.TINY) continue;
        const double slope = (val(i) - val(i - 1)) / ((pos(i) - pos(i - 1)) * scale);
        const double base = val(i - 1) / scale;
        for (; j <= nmax && c.X(j) <= pos(i); ++j) {
            const double v = base + (c.X(j) - pos(i - 1)) * slope;
            if (add)
                target(j) += v;
            else
                target(j) = v;
        }
    }
}

}  // namespace sim::profile
