// The check phase of the deck reader as one ordered table.
//
// Every row is one check: a condition on words of CB and the way its failure
// is reported on IUERR. The groups of rows live in deck_checks_<group>.cpp,
// each in the order in which its checks run; deck_checks.cpp joins them in
// the order of the phase and runs them.
//
// Bad input: a value that is not a finite number (an overflowed deck value, a
// quotient by zero, a NaN) fails every check that it stands in. The
// comparison helpers below therefore fail on a non-finite operand; no
// condition compares doubles in any other way.
#pragma once

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace sim::deck_checks {

enum class Form {
    Single,       // the condition text alone
    TwoSided,     // lower text, message 233 ("or"), upper text
    Conditional,  // precondition text, message 232 ("and"), condition text
    PerEntry,     // per table entry: a blank line, message 35, a value record
};

struct Check {
    Form form = Form::Single;
    std::string_view first;    // the text; lower or precondition text of a joined line
    std::string_view second;   // upper or condition text of a joined line
    std::function<bool()> fails;  // every form but PerEntry

    // PerEntry only: the entries 1..entries() are tested in increasing order;
    // a failing entry is reported with entry_format applied to its index and
    // entry_value.
    std::function<int()> entries;
    std::function<bool(int)> entry_fails;
    std::function<double(int)> entry_value;
    std::string_view entry_format;
};

inline Check single(std::string_view text, std::function<bool()> fails) {
    return Check{Form::Single, text, {}, std::move(fails), {}, {}, {}, {}};
}
inline Check two_sided(std::string_view lower, std::string_view upper, std::function<bool()> fails) {
    return Check{Form::TwoSided, lower, upper, std::move(fails), {}, {}, {}, {}};
}
inline Check conditional(std::string_view precondition, std::string_view condition, std::function<bool()> fails) {
    return Check{Form::Conditional, precondition, condition, std::move(fails), {}, {}, {}, {}};
}

// ---- Comparisons: exact double comparisons of the stored values; any
// non-finite operand makes the comparison report a failure.
inline bool bad(double x) { return !std::isfinite(x); }
inline bool lt(double x, double bound) { return bad(x) || bad(bound) || x < bound; }
inline bool le(double x, double bound) { return bad(x) || bad(bound) || x <= bound; }
inline bool gt(double x, double bound) { return bad(x) || bad(bound) || x > bound; }
inline bool ge(double x, double bound) { return bad(x) || bad(bound) || x >= bound; }
// Outside the closed range [lo, hi].
inline bool outside(double x, double lo, double hi) { return lt(x, lo) || gt(x, hi); }

// A magnitude not above TINY counts as zero.
inline bool counts_as_zero(double x, double tiny) { return std::fabs(x) <= tiny; }
// Exactly one of the two counts as zero, in the named order: a counts as
// zero and b does not.
inline bool zero_and_nonzero(double a, double b, double tiny) {
    return bad(a) || bad(b) || (counts_as_zero(a, tiny) && !counts_as_zero(b, tiny));
}

// The sign of a value as an integer: +1 for zero (of either sign) and above,
// -1 below zero.
inline int sign_of(double x) { return x >= 0.0 ? 1 : -1; }
inline bool signs_differ(double a, double b) { return bad(a) || bad(b) || sign_of(a) != sign_of(b); }

// ---- The groups, in the order of the phase.
void add_dopant_checks(std::vector<Check>& t);               // donor and acceptor dopants
void add_recombination_centre_checks(std::vector<Check>& t);  // recombination centre levels
void add_irradiation_checks(std::vector<Check>& t);          // irradiation model and A centre
void add_vv_k_centre_checks(std::vector<Check>& t);          // VV and K centres
void add_platinum_checks(std::vector<Check>& t);             // platinum levels
void add_high_field_mobility_checks(std::vector<Check>& t);  // high-field saturation
void add_low_field_mobility_checks(std::vector<Check>& t);   // mobility models 0 and 1
void add_auger_checks(std::vector<Check>& t);                // Auger coefficients
void add_avalanche_checks(std::vector<Check>& t);            // impact ionisation
void add_profile_checks(std::vector<Check>& t);              // the eight doping profiles
void add_resistance_law_checks(std::vector<Check>& t);       // exponential switch resistance
void add_device_solver_checks(std::vector<Check>& t);        // area, mesh size, error bound, RTHP
void add_thermal_surface_checks(std::vector<Check>& t);      // thermal resistances, surfaces, fields
void add_band_metal_step_checks(std::vector<Check>& t);      // SRH, band gap, metals, run limits, sweep
void add_switch_circuit_checks(std::vector<Check>& t);       // model switches and circuit
void add_run_control_checks(std::vector<Check>& t);          // temperature, time window, ZK
void add_mesh_checks(std::vector<Check>& t);                 // every mesh step

// The whole phase, built once.
const std::vector<Check>& check_table();

}  // namespace sim::deck_checks
