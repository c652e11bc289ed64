// The named constants of CB. The physics routines read them by name; they
// travel in the restart image with the rest of the record.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"

namespace sim {

// Must run before store_constants_second, because EPS0 and QHALF read the ONE and HALF stored
// here.
void store_constants_first() {
    auto& c = CB;
    c.TINY = 1e-300;
    c.TENTH = 0.1;
    c.FIFTH = 0.2;
    c.QUART = 0.25;
    c.HALF = 0.5;
    c.C095 = 0.95;
    c.ONE = 1.0;
    c.TWO = 2.0;
    c.THREE = 3.0;
    c.FOUR = 4.0;
    c.SIX = 6.0;
    c.EIGHT = 8.0;
    c.NINE = 9.0;
    c.TEN = 10.0;
    c.C19 = 19.0;
    c.C24 = 24.0;
    c.C47 = 47.0;
    c.EM12 = 1e-12;
    c.EM2 = 0.01;
    c.EM30 = 1e-30;
    c.EM4 = 1e-4;
    c.EM8 = 1e-8;
    c.EP10 = 1e10;
    c.BIG = 1e30;
    c.EP6 = 1e6;
    // Bounds of the deck checks.
    c.R1D6 = 1e6;
    // Like R1D6 above, these names share their words with BIG, EM30 and TINY, so each store
    // repeats the value already there.
    c.R1D30 = 1e30;
    c.R1DM30 = 1e-30;
    c.R1DM300 = 1e-300;
    // This is the same word as HSTMIN, which store_constants_second sets to 1e30 again.
    c.DTMINO = 1e30;
}

void store_constants_second() {
    auto& c = CB;
    constexpr double LIGHT = 29979245800.0;            // cm/s
    constexpr double M0 = 9.109534e-31;                // kg
    constexpr double H2 = 4.3906208382975994e-67;      // J^2 s^2
    constexpr double BOLTZMANN = 1.380622e-23;         // J/K
    c.PI = std::atan2(0.0, -1.0);
    c.Q = 1.6021892e-19;
    c.KB = 1.380622e-23;
    // Yields the vacuum permittivity in F/cm, about 8.854e-14, from the speed of light in cm/s.
    c.EPS0 = c.ONE / (4e-9 * c.PI * LIGHT * LIGHT);
    // ZERO holds 0.0 because nothing stores into it, so TPMIN is 0 K and TPMINC is -273.15.
    c.TPMIN = c.ZERO;
    c.TPMINC = c.TPMIN - 273.15;
    const double A = 2.0 * c.PI * BOLTZMANN * M0 / H2;
    // 2*A**1.5 is in m**-3; the factor 1e-6 converts it to cm**-3, and the divisor 1e12 equals
    // CSCALE.
    c.NCPRE = 2.0 * A * std::sqrt(A) * 1e-6 / 1e12;
    c.QHALF = c.HALF * c.Q * 1e12;
    c.OMEGA = 2.0 * c.PI * 1e-6 * 50.0;
    c.EPSR = 11.7;
    c.TKELV = 273.15;
    c.TREF = 300.0;
    c.CSCALE = 1e12;
    c.TSCALE = 1e-6;
    c.TDP1 = 1.77;
    c.TDP2 = 1.56;
    c.TDP3 = -1.34;
    c.EM6 = 1e-6;
    c.EM8B = 1e-8;
    c.TPMAXC = 726.85;
    c.TPMAX = 1000.0;
    // Equals -Q/KB, about -11604.8 K per volt, written as a literal.
    c.QDK = -11604.836081128651;
    c.MEGA = 1e6;
    c.KB12 = 1.380622e-11;
    c.Q12 = 1.6021892e-07;
    c.Q18 = 0.16021892;
    c.EP18 = 1e18;
    c.Q24 = 160218.92;
    c.EP23 = 1e23;
    c.TSAVE = 3600.0;
    c.HSTMIN = 1e30;
    c.MNC0 = 1.04;
    c.MNC1 = 0.00052;
    c.MNC2 = -1.7e-07;
    c.MPC0 = 0.3532;
    c.MPC1 = -0.000808;
    c.MPC2 = 0.06;
    c.EG0 = 1.1631;
    c.EGALF = -0.00072;
    c.EGBET = 1166.0;
    c.HALFB = 0.5;
}

}  // namespace sim
