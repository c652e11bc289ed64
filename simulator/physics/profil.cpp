/*
 * Runs the profile set-up steps in a fixed order, each given one shared FaultReport, and ends the
 * run with end code 7 after the last step if any of them reported a fault. Each FaultReport method
 * first calls announce(), which records that a fault occurred, then writes its text to IUERR.
 */
#include "simulator/physics/profil.h"

#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/profil_steps.h"

namespace sim {

namespace profile {

void FaultReport::announce() {
    static const int LINES_OF_A_FAULT = 3;
    // When errors go to the protocol unit, the page counter is told of the fault's three lines
    // before they are written.
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, LINES_OF_A_FAULT);
    found_ = true;
}

void FaultReport::entry(std::string_view text, int index) {
    announce();
    platform::write_record(CB.IUERR, " ");
    platform::write_record(CB.IUERR, text);
    platform::write_fmt(CB.IUERR, "(' L=', I4.1)", {index});
}

void FaultReport::parameter(std::string_view text) {
    announce();
    platform::write_record(CB.IUERR, " ");
    platform::write_record(CB.IUERR, text);
}

void FaultReport::sum(std::string_view text) {
    announce();
    platform::write_record(CB.IUERR, text);
}

}  // namespace profile

void PROFIL() {
    profile::FaultReport faults;
    // 1/sqrt(pi), about 0.5642, passed on to the analytic profiles.
    const double RSQPI = CB.ONE / std::sqrt(CB.PI);

    profile::analytic_profiles(RSQPI);
    profile::acceptor_table(faults);
    profile::donor_table(faults);
    profile::net_doping_checks(faults);
    profile::centre_table(faults);
    profile::irradiation_profiles(faults);
    profile::lifetime_tables(faults);

    static const int PROFILE_ERROR = 7;
    if (faults.any()) PRGEND(PROFILE_ERROR);
}

}  // namespace sim
