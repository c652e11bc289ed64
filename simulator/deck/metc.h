#pragma once
#include "platform/fortran_types.h"
namespace sim {
// Thermal constants of a contact metal by its two-letter code.
void METC(const platform::FText<2>& CODE, const char* DCKLIN, double& LAMBDA, double& RHOMC, const double& TDP1,
          const double& TDP3, const double& TDP2, const double& TREF, const int& DCKLEN, const int& IUSCR,
          const int& IUPROT, const bool& DIALOG, bool& FLAG);
}  // namespace sim
