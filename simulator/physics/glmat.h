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

}  // namespace sim
