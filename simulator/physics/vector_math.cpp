// Tables, the scalar variant and the choice of variant for the array math
// routines. The SIMD variants are in vector_math_avx2.cpp and
// vector_math_avx512.cpp, each built from vector_math_simd.h.
#include "simulator/physics/vector_math.h"

#include <cmath>
#include <cstring>

#include "simulator/physics/vector_math_internal.h"

namespace sim::vmath {
namespace detail {

namespace {

// Reads a double's bits through memcpy, which avoids the aliasing a pointer cast would involve.
// fromBits does the reverse.
std::uint64_t bitsOf(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

double fromBits(std::uint64_t u) {
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Long double carries 64 significant bits here, 11 more than double: the
// tables' low parts are good to about 2^-64 relative.
Tables buildTables() {
    Tables t{};
    for (int j = 0; j < kExpTableSize; ++j) {
        const long double v = std::exp2(static_cast<long double>(j) / kExpTableSize);
        const double s = static_cast<double>(v);
        const double tail = static_cast<double>((v - s) / s);
        t.exp[2 * j] = bitsOf(tail);
        // Example with j = 64: v is 2^0.5, s is v rounded to double, and tail is the relative
        // rounding error. The stored word is bits(s) less 64 << 45. Adding ki << 45 with ki = 128k
        // + 64 then yields bits(s) + (k << 52), which is s * 2^k.
        t.exp[2 * j + 1] = bitsOf(s) - (static_cast<std::uint64_t>(j) << (52 - kExpTableBits));
    }
    // Subinterval i of the reduced argument: the bit patterns from
    // 0x3fe6000000000000 on, 2^45 each; invc is 1/centre rounded to double.
    const std::uint64_t off = 0x3fe6000000000000ULL;
    const long double two42 = 0x1p42L;
    for (int i = 0; i < kLogTableSize; ++i) {
        // centre is the bit pattern midway through subinterval i, its start plus half of 2^45. So
        // invc is 1/z taken at the middle of the subinterval and rounded to double.
        const std::uint64_t centre = off + (static_cast<std::uint64_t>(i) << (52 - kLogTableBits)) +
                                     (1ULL << (51 - kLogTableBits));
        const double invc = static_cast<double>(1.0L / fromBits(centre));
        // This is computed from the rounded invc rather than the centre, so -log(invc) matches the
        // r = z*invc - 1 that the kernels actually form.
        const long double logc = -std::log(static_cast<long double>(invc));
        // hi is rounded to a multiple of 2^-42 so that k*ln2Hi + hi stays exact. The remainder
        // goes into the third column.
        const long double hi = std::nearbyint(logc * two42) / two42;
        t.log[i][0] = invc;
        t.log[i][1] = static_cast<double>(hi);
        t.log[i][2] = static_cast<double>(logc - hi);
    }
    // ln 2 to about 106 bits as two doubles, then split at 2^-42.
    const double ln2a = 0x1.62e42fefa39efp-1, ln2b = 0x1.abc9e3b39803fp-56;
    // ln2Hi keeps ln2a down to 2^-42, so k*ln2Hi is exact for every exponent of a double. ln2Lo
    // collects what was cut off, plus ln2b.
    t.ln2Hi = std::nearbyint(ln2a * 0x1p42) * 0x1p-42;
    t.ln2Lo = (ln2a - t.ln2Hi) + ln2b;
    return t;
}

void scalarExp(const double* x, double* y, int n) {
    for (int i = 0; i < n; ++i) y[i] = std::exp(x[i]);
}
void scalarLog(const double* x, double* y, int n) {
    for (int i = 0; i < n; ++i) y[i] = std::log(x[i]);
}
void scalarExpExpm1(const double* x, double* e, double* em1, int n) {
    for (int i = 0; i < n; ++i) {
        const double v = x[i];  // e or em1 may be x
        e[i] = std::exp(v);
        em1[i] = std::expm1(v);
    }
}
void scalarPow(const double* x, const double* a, double* y, int n) {
    for (int i = 0; i < n; ++i) y[i] = std::pow(x[i], a[i]);
}
void scalarPowScalar(const double* x, double a, double* y, int n) {
    for (int i = 0; i < n; ++i) y[i] = std::pow(x[i], a);
}

const Kernels scalarKernels{"scalar", scalarExp, scalarLog, scalarExpExpm1, scalarPow, scalarPowScalar};

bool cpuHas(Variant v) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Initialises the processor data that the feature queries below read.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    switch (v) {
        case Variant::Scalar:
            return true;
        case Variant::Avx2:
            return avx2;
        case Variant::Avx512:
            // AVX-512 additionally requires AVX2 and FMA, because that variant is compiled for all
            // three.
            return avx2 && __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return v == Variant::Scalar;
#endif
}

Variant choose() {
    // The widest variant the processor supports wins; scalar always qualifies.
    if (cpuHas(Variant::Avx512)) return Variant::Avx512;
    if (cpuHas(Variant::Avx2)) return Variant::Avx2;
    return Variant::Scalar;
}

const Kernels& active() {
    // Resolved once on first call and kept for the process, through thread-safe local static
    // initialisation. It is never null, because choose() only yields variants that cpuHas accepts.
    static const Kernels* const k = kernels(selected());
    return *k;
}

}  // namespace

const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

const Kernels* kernels(Variant v) {
    // The check comes first, so a caller asking for a variant this processor lacks gets nullptr
    // rather than kernels it cannot run.
    if (!cpuHas(v)) return nullptr;
    switch (v) {
        case Variant::Scalar:
            return &scalarKernels;
#if defined(__x86_64__)
        case Variant::Avx2:
            return &avx2Kernels();
        case Variant::Avx512:
            return &avx512Kernels();
#else
        default:
            return nullptr;
#endif
    }
    return nullptr;
}

Variant selected() {
    static const Variant v = choose();
    return v;
}

}  // namespace detail

void exp_array(const double* x, double* y, int n) {
    // A count of n <= 0 returns before dispatch, so no kernel ever sees an empty or negative
    // count.
    if (n > 0) detail::active().exp(x, y, n);
}

void log_array(const double* x, double* y, int n) {
    if (n > 0) detail::active().log(x, y, n);
}

void exp_expm1_array(const double* x, double* e, double* em1, int n) {
    if (n > 0) detail::active().expExpm1(x, e, em1, n);
}

void pow_array(const double* x, const double* a, double* y, int n) {
    if (n > 0) detail::active().pow(x, a, y, n);
}

void pow_array(const double* x, double a, double* y, int n) {
    if (n > 0) detail::active().powScalar(x, a, y, n);
}

}  // namespace sim::vmath
