// Direct solvers of the banded systems of the Newton iterations, the splines
// and the heat conduction. Band matrices are (LD, 3) arrays stored column by
// column: column 1 couples node I-1, column 2 node I, column 3 node I+1.
// A pivot (GLMAT1) or block determinant (GLMAT2) of magnitude not above EPS
// is reported with the caller's six-character NAME and ends the run (end code 4).
#pragma once

#include <string_view>

namespace sim {

// Tridiagonal system of rows N1..N2. RHS[0] is row 1; on return RHS holds the
// solution. A is overwritten with elimination values.
void GLMAT1(double* RHS, double* A, const int& IUNIT, const int& N1, const int& N2, const int& LD, int& LINES,
            const double& EPS, const int& IUPROT, std::string_view NAME);

// 2x2-block tridiagonal system of rows 1..N: first equation ANN*U1 + ANP*U2 =
// FA, second APN*U1 + APP*U2 = FB. FA and FB are replaced by U1 and U2.
void GLMAT2(double* FA, double* ANN, double* ANP, double* FB, double* APN, double* APP, const int& IUNIT,
            const int& N, const int& LD, int& LINES, const double& EPS, const double& ONE, const int& IUPROT,
            std::string_view NAME);

// The report of GLMAT2 for the diagonal block of row K whose determinant
// failed the test; ends the run (end code 4).
[[noreturn]] void GLMAT2_SINGULAR(int K, double ANN, double ANP, double APN, double APP, const int& IUNIT,
                                  int& LINES, const int& IUPROT, std::string_view NAME);

// GLMAT2 in two halves, for one matrix solved with several right-hand sides:
// the factorisation leaves the eliminated band in ANN..APP and the inverses
// of the diagonal blocks in INV (4*N values); the solve replaces FA and FB by
// the solution. Together they compute exactly what GLMAT2 computes.
void GLMAT2_FACTOR(double* INV, double* ANN, double* ANP, double* APN, double* APP, const int& IUNIT, const int& N,
                   const int& LD, int& LINES, const double& EPS, const double& ONE, const int& IUPROT,
                   std::string_view NAME);
void GLMAT2_SOLVE(double* FA, double* FB, const double* INV, double* ANN, double* ANP, double* APN, double* APP,
                  const int& N, const int& LD);

}  // namespace sim
