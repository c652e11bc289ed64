// Parts of the result block shared by its two files: the frame and header
// (resout.cpp) and the node tables of the screen and the protocol
// (resout_tables.cpp).
#pragma once

namespace sim::resout {

// The three monitor nodes LRES1 < LRES2 < LRES3 as the block reads them:
// each held inside the mesh 1 .. NMAX, so that no table or derived value
// reads outside the node arrays.
struct MonitorNodes {
    int l1, l2, l3;
};

MonitorNodes monitor_nodes();

// The screen's five-column table at node 1, the three monitor nodes and NMAX.
void screen_table(const MonitorNodes& nodes);

// The node tables of a protocol block: full = every table, otherwise the
// short block of the densities, the field and the band distances.
void protocol_tables(bool full);

}  // namespace sim::resout
