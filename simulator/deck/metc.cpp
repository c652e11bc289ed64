#include "simulator/deck/metc.h"

#include <cmath>
#include <string>
#include <string_view>

#include "platform/fortran_io.h"
#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/msgtab.h"

namespace sim {

namespace {

struct Metal {
    std::string_view code;
    double lambda;  // thermal conductivity, W/(cm K)
    double rhomc;   // heat capacity per volume, J/(K cm**3)
};

// In the order the codes are compared; silicon and "XX" are handled apart.
constexpr Metal METALS[] = {
    {"AL", 2.198, 2.55},  {"CR", 0.883, 3.387}, {"CU", 3.981, 3.513}, {"GE", 0.519, 1.782},
    {"AU", 3.479, 2.509}, {"FE", 0.692, 3.622}, {"MO", 1.35, 2.703},  {"NI", 0.606, 4.13},
    {"PT", 0.708, 2.881}, {"SI", 0.0, 0.0},     {"AG", 4.189, 2.478}, {"W ", 1.523, 2.625},
    {"TI", 0.208, 2.502}, {"XX", 0.0, 0.0},
};

}  // namespace

void METC(const platform::FText<2>& CODE, const char* DCKLIN, double& LAMBDA, double& RHOMC, const double& TDP1,
          const double& TDP3, const double& TDP2, const double& TREF, const int& DCKLEN, const int& IUSCR,
          const int& IUPROT, const bool& DIALOG, bool& FLAG) {
    const std::string_view code = CODE.view();
    for (const Metal& metal : METALS) {
        if (code != metal.code) continue;
        if (code == "SI") {
            // Silicon as a contact layer: its conductivity at 350 K.
            LAMBDA = std::pow(350.0 / TREF, TDP3) * TDP2;
            RHOMC = TDP1;
        } else if (code != "XX") {
            LAMBDA = metal.lambda;
            RHOMC = metal.rhomc;
        }
        return;
    }

    const std::string report = std::string(MSGT(35)) + std::string(MSGT(211));
    platform::write_record(IUPROT, report);
    FLAG = false;
    if (DIALOG) {
        echo_deck_line(IUSCR, DCKLIN, DCKLEN, DECK_SIGNIFICANT_LENGTH);
        platform::write_record(IUSCR, report);
    }
}

}  // namespace sim
