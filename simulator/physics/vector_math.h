// Array forms of exp, log, expm1 and pow for the node loops.
//
// Each routine computes y[i] = f(x[i]) for 0 <= i < n (nothing for n <= 0).
// Outputs may be the inputs (in place); pointers need no alignment.
//
// Accuracy: within 1 ulp of the exact result, nearly correctly rounded, for
// all four: about 0.51 ulp at worst for exp, 0.54 for log, 0.58 for expm1 and
// 0.66 for pow. Arguments outside the fast ranges are computed by the scalar
// std:: functions, so special values behave exactly as there: exp and expm1
// for |x| > 708 (beyond 710 and below -746 the std:: values inf, 0 and -1
// are set directly); log for zero, negative, subnormal, infinite and NaN x;
// pow for x not a positive normal number, |a| > 1024 or NaN, and results
// outside [e^-708, e^708].
//
// Results are identical on every call for the same input, whatever n, the
// position of an element in the array or its alignment. They may differ in
// the last bit from the scalar std:: functions. The fast path is chosen once
// per process from the processor: AVX-512 or AVX2 with FMA, which give the
// same results, or else the scalar std:: functions themselves.
#pragma once

namespace sim::vmath {

// y = e^x.
void exp_array(const double* x, double* y, int n);

// y = natural logarithm of x.
void log_array(const double* x, double* y, int n);

// From one evaluation per element: e = e^x and em1 = e^x - 1, the latter with
// the relative accuracy of expm1 near 0. e and em1 must be different arrays.
// e is bit for bit what exp_array gives for the same x.
void exp_expm1_array(const double* x, double* e, double* em1, int n);

// y = x**a with an exponent per element or one for all.
void pow_array(const double* x, const double* a, double* y, int n);
void pow_array(const double* x, double a, double* y, int n);

}  // namespace sim::vmath
