// The steps of the profile set-up PROFIL and what they share: the fault
// report and the evaluation of the deck's position tables on the mesh.
//
// PROFIL runs the steps in a fixed order (see profil.cpp). Every check of a
// step reports through one FaultReport and the set-up goes on, so that one run
// lists every fault of its profile input; the run ends with end code 7 after
// the last step. Only a type-3 width search that fails ends the run at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "simulator/ground/cb.h"

namespace sim::profile {

// Writes the faults of the set-up to IUERR (announced to the page counter
// with three lines when IUERR is the protocol) and remembers that there was
// one.
class FaultReport {
public:
    // A fault of a table entry or of a node: an empty line, the text and the
    // line " L=" with the entry or node number.
    void entry(std::string_view text, int index);
    // A fault of a parameter: an empty line and the condition text.
    void parameter(std::string_view text);
    // A fault of a sum over the device: the text alone.
    void sum(std::string_view text);
    // Whether any fault has been reported.
    bool any() const { return found_; }

private:
    void announce();
    bool found_ = false;
};

// ---- Analytic doping profiles
enum class Anchor { Left, Right };

// One analytic profile: its maximum MAX at the anchor end, falling with its
// shape to its minimum MIN at the depth D from that end (scaled densities).
struct AnalyticProfile {
    int type;             // 1 exponential, 2 Gaussian, 3 erfc, 4 linear, 5 box
    double depth;         // D (cm)
    double max, min;      // scaled
    Anchor anchor;
    bool sets;            // the first profile of NA and of ND sets, the others add
    NodeArray& target;    // NA or ND
    std::string_view label;
    // The failure line of the width search puts the label in front of the
    // message (P1 to P3) or behind it (P4, N1 to N4).
    bool label_leads;
};

// P1 to P4 into NA, N1 to N4 into ND, from the deck's types and depths and
// the scaled bounds PRFLIM.
void analytic_profiles(const double& RSQPI);
// One profile: applied only when MIN < MAX, MAX is not zero and MIN is not
// zero (or the profile is a box).
void apply_analytic_profile(const AnalyticProfile& p, const double& RSQPI);
// The width W of a type-3 profile with MAX*erfc(D/W) = MIN; leaves the number
// of passes in ITNUM. Ends the run (message 172, end code 7) when the search
// has not settled after 25 passes or cannot go on.
double erfc_width(const AnalyticProfile& p, const double& RSQPI);

// ---- Position tables of the deck
// Number of entries of a table: up to the entry before the first entry from
// the second on whose position and value are both zero, at most NMAX.
int table_count(const NodeArray& pos, const NodeArray& val);
// A table of n >= 2 entries, linear between its entries, onto the nodes
// 1 .. NMAX: values divided by scale, added to or stored into target. A node
// on a table position takes the segment that ends there; nodes beyond the
// last position are not touched.
void table_on_mesh(const NodeArray& pos, const NodeArray& val, int n, double scale,
                   NodeArray& target, bool add);

// ---- The steps after the analytic profiles, in the order PROFIL runs them
void acceptor_table(FaultReport& faults);
void donor_table(FaultReport& faults);
void net_doping_checks(FaultReport& faults);
void centre_table(FaultReport& faults);
void irradiation_profiles(FaultReport& faults);
void lifetime_tables(FaultReport& faults);

}  // namespace sim::profile
