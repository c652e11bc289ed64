// The check phase of the deck reader: every check of the table in its order,
// each failure reported on IUERR, and the verdict after the last one.
#include "simulator/deck/deck_checks.h"

#include <string>

#include "platform/fortran_io.h"
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"

namespace sim {

namespace deck_checks {

const std::vector<Check>& check_table() {
    static const std::vector<Check> table = [] {
        std::vector<Check> t;
        add_dopant_checks(t);
        add_recombination_centre_checks(t);
        add_irradiation_checks(t);
        add_vv_k_centre_checks(t);
        add_platinum_checks(t);
        add_high_field_mobility_checks(t);
        add_low_field_mobility_checks(t);
        add_auger_checks(t);
        add_avalanche_checks(t);
        add_profile_checks(t);
        add_resistance_law_checks(t);
        add_device_solver_checks(t);
        add_thermal_surface_checks(t);
        add_band_metal_step_checks(t);
        add_switch_circuit_checks(t);
        add_run_control_checks(t);
        add_mesh_checks(t);
        return t;
    }();
    return table;
}

namespace {

// The condition line of a failed check: one text, or two joined by the
// message of the form with its trailing blanks removed.
std::string condition_line(const Check& c) {
    switch (c.form) {
        case Form::TwoSided:
            return std::string(c.first) + std::string(MSGT(233)) + std::string(c.second);
        case Form::Conditional:
            return std::string(c.first) + std::string(MSGT(232)) + std::string(c.second);
        default:
            return std::string(c.first);
    }
}

// Runs one check; true when it failed (and has been reported).
bool run_check(const Check& c, int unit) {
    if (c.form != Form::PerEntry) {
        if (!c.fails()) return false;
        platform::write_record(unit, MSG(35));
        platform::write_record(unit, condition_line(c));
        return true;
    }
    bool failed = false;
    const int n = c.entries();
    for (int i = 1; i <= n; ++i) {
        if (!c.entry_fails(i)) continue;
        platform::write_record(unit, " ");
        platform::write_record(unit, MSG(35));
        platform::write_fmt(unit, c.entry_format, {i, c.entry_value(i)});
        failed = true;
    }
    return failed;
}

}  // namespace

}  // namespace deck_checks

void run_deck_checks() {
    bool failed = false;
    for (const deck_checks::Check& c : deck_checks::check_table())
        if (deck_checks::run_check(c, CB.IUERR)) failed = true;
    if (failed) PRGEND(3);
}

}  // namespace sim
