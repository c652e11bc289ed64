// Inside of the array math routines: the tables shared by the SIMD variants
// and the set of kernels per variant, for the dispatch and for tests that
// check every variant the processor can run.
#pragma once

#include <cstdint>

namespace sim::vmath::detail {

// Subintervals of the table reductions.
inline constexpr int kExpTableBits = 7;
inline constexpr int kExpTableSize = 1 << kExpTableBits;
inline constexpr int kLogTableBits = 7;
inline constexpr int kLogTableSize = 1 << kLogTableBits;

struct Tables {
    // exp: for j = 0..127, exp[2j] holds the bits of the relative rounding
    // error of 2^(j/128) in double, exp[2j+1] the bits of 2^(j/128) less
    // j << 45, so that adding (k*128 + j) << 45 yields 2^(k + j/128).
    alignas(64) std::uint64_t exp[2 * kExpTableSize];
    // log: z in subinterval i of [0.6875, 1.375) is reduced with invc ~ 1/z;
    // -log(invc) = logcHi + logcLo, logcHi a multiple of 2^-42. One row of
    // four (the fourth unused) per subinterval, so that a lane's entries
    // come with one load.
    alignas(64) double log[kLogTableSize][4];
    // ln 2 = ln2Hi + ln2Lo with ln2Hi a multiple of 2^-42, so that
    // k * ln2Hi + logcHi is exact for every exponent k of a double.
    double ln2Hi;
    double ln2Lo;
};

// Built once, on first use; thread-safe.
const Tables& tables();

struct Kernels {
    const char* name;
    void (*exp)(const double* x, double* y, int n);
    void (*log)(const double* x, double* y, int n);
    void (*expExpm1)(const double* x, double* e, double* em1, int n);
    void (*pow)(const double* x, const double* a, double* y, int n);
    void (*powScalar)(const double* x, double a, double* y, int n);
};

enum class Variant { Scalar, Avx2, Avx512 };

// The kernels of one variant, or nullptr where this processor cannot run
// them (or the compiler could not build them).
const Kernels* kernels(Variant v);

// The variant the public routines use.
Variant selected();

// Defined in the per-instruction-set sources; call only after checking the
// processor (kernels() does).
const Kernels& avx2Kernels();
const Kernels& avx512Kernels();

}  // namespace sim::vmath::detail
