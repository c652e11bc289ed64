#include "simulator/transient/subpse.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/units.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"

namespace sim {

namespace {

// The rest of the last answer, kept from call to call for the whole run: its
// leading step characters are used up one per call.
constexpr std::size_t ANSLEN = 200;
std::array<char, ANSLEN> ANSBUF = [] {
    std::array<char, ANSLEN> a{};
    a.fill(' ');
    return a;
}();

bool is_step(char c) { return c == '+' || c == '*'; }
bool is_stop(char c) { return c == 'S' || c == 's'; }

void drop_first() {
    std::copy(ANSBUF.begin() + 1, ANSBUF.end(), ANSBUF.begin());
    ANSBUF.back() = ' ';
}

}  // namespace

void subpse_reset() { ANSBUF.fill(' '); }

void SUBPSE(const int& IUKEY, const int& IUSCR, double& TSTART, const double& TELAPS, const int& PXZ,
            platform::Logical& WINFLG) {
    int wrong = 0;
    if (is_step(ANSBUF[0])) drop_first();

    for (;;) {
        ++wrong;
        if (is_step(ANSBUF[0])) {
            platform::write_record(IUSCR, " ");
            return;
        }
        if (is_stop(ANSBUF[0])) PRGEND(2);

        platform::write_record(IUSCR, "");
        platform::write_record(IUSCR, MSGT(141));
        platform::write_record(IUSCR, MSGT(142));
        double t0 = 0.0;
        CLOCK(TSTART, t0);
        std::string answer;
        if (platform::read_record(IUKEY, answer) == 0) {
            // The wait for the answer does not count as elapsed time.
            double t1 = 0.0;
            CLOCK(TSTART, t1);
            TSTART = TSTART + (t1 - t0);
            answer.resize(ANSLEN, ' ');
            std::copy(answer.begin(), answer.end(), ANSBUF.begin());
            if (ANSBUF[0] == ' ') {
                if (PXZ == 1) WINFLG = true;
                ANSBUF.fill('*');
            }
        }
        // A failed read leaves the answer that caused the question: a wrong one.

        if (is_step(ANSBUF[0])) return;
        if (is_stop(ANSBUF[0])) PRGEND(2);
        if (wrong >= 5) {
            platform::write_record(IUSCR, MSG(139));
            PRGEND(2);
        }
        platform::write_record(IUSCR, MSG(140));
    }
}

}  // namespace sim
