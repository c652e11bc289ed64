// A p+ n- n+ power diode with fully ionised dopants (MODELL = 1) against the
// figures of an independent device simulator for the same device: forward
// voltage at 100 A and the reverse-recovery peak of the inductive turn-off.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "simulator/ground/cb.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace pin_diode_test {

namespace {

using sim::CB;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";

std::string pin_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/tests/simulator/fixtures/pin-diode.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first number after the label in the text; NaN when there is none.
double value_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    std::string number = text.substr(at + label.size(), 20);
    for (char& ch : number)
        if (ch == 'D') ch = 'E';
    return std::stod(number);
}

TEST(PinDiode, StationaryStateKeepsTheWholeDopingCharge) {
    testsupport::TempDrive drive;
    // End time 0: the run ends right after the stationary state.
    const auto r = anftest::simulate(drive, pin_deck() + "TI=0.0,0.0,30,32000.0,2.5E-8,1.0E-9,1.0E-16\n");
    ASSERT_EQ(r.status, 0) << r.protocol.substr(r.protocol.size() > 3000 ? r.protocol.size() - 3000 : 0);
    ASSERT_EQ(CB.MODELL, 1);
    ASSERT_EQ(CB.NMAX, 481);
    for (int i = 1; i <= CB.NMAX; ++i) {
        ASSERT_EQ(CB.NDP(i), CB.ND(i)) << i;
        ASSERT_EQ(CB.NAN_(i), CB.NA(i)) << i;
    }
    EXPECT_NEAR(CB.IDI, 100.0, 1e-6);
    EXPECT_GT(CB.UDIO, 0.5);
    EXPECT_LT(CB.UDIO, 1.2);
}

TEST(PinDiode, ForwardVoltageAndReverseRecoveryMatchTheReference) {
    testsupport::TempDrive drive;
    drive.write_file(DECK, pin_deck());
    const auto r = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string prot = drive.read_file(anftest::PROTOCOL);
    // End code 1: the end time is reached.
    EXPECT_NE(prot.find(" End TFIN = 3.000D-06 s. is reached."), std::string::npos);
    EXPECT_EQ(prot.find("program end, TYP"), std::string::npos);
    // The first result block is the stationary state at 100 A.
    const double vf = value_after(prot, " UDIO=");
    EXPECT_NEAR(vf, 0.88, 0.02);
    const double irr = value_after(prot, " DMIN1(IDI)  (=IRR)  =");
    EXPECT_GE(irr, -110.0);
    EXPECT_LE(irr, -90.0);
}

}  // namespace

}  // namespace pin_diode_test
