// The array math kernels for AVX2 with FMA (four lanes).
#include <cmath>
#include <cstdint>

#include "simulator/physics/vector_math_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace sim::vmath::detail {
namespace {

// Compiles the marked functions for AVX2 and FMA in this source only, so the rest of the program
// still runs without them. avx2Kernels is reached only after kernels() has checked the processor.
#define VMATH_TARGET __attribute__((target("avx2,fma")))
#define VMATH_OP VMATH_TARGET static inline __attribute__((always_inline))

#include "simulator/physics/vector_math_lookup4.h"

// The vector operations the kernels are written in; M is a lane mask.
struct V {
    using D = __m256d;
    using I = __m256i;
    using M = __m256d;
    // Four doubles per vector. The padded tail block and kAllLanes, which is 15, follow from this
    // width.
    static constexpr int W = 4;

    VMATH_OP D load(const double* p) { return _mm256_loadu_pd(p); }
    VMATH_OP void store(double* p, D v) { _mm256_storeu_pd(p, v); }
    VMATH_OP D set1(double a) { return _mm256_set1_pd(a); }
    VMATH_OP I set1i(std::uint64_t a) { return _mm256_set1_epi64x(static_cast<long long>(a)); }
    VMATH_OP D add(D a, D b) { return _mm256_add_pd(a, b); }
    VMATH_OP D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    VMATH_OP D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    VMATH_OP D div(D a, D b) { return _mm256_div_pd(a, b); }
    VMATH_OP D fma(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }    // a b + c
    VMATH_OP D fms(D a, D b, D c) { return _mm256_fmsub_pd(a, b, c); }    // a b - c
    VMATH_OP D fnma(D a, D b, D c) { return _mm256_fnmadd_pd(a, b, c); } // c - a b
    // Clears the sign bit by and-not with -0.0, whose only set bit is the sign.
    VMATH_OP D abs(D a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    VMATH_OP I asI(D a) { return _mm256_castpd_si256(a); }
    VMATH_OP D asD(I a) { return _mm256_castsi256_pd(a); }
    VMATH_OP I addi(I a, I b) { return _mm256_add_epi64(a, b); }
    VMATH_OP I subi(I a, I b) { return _mm256_sub_epi64(a, b); }
    VMATH_OP I andi(I a, I b) { return _mm256_and_si256(a, b); }
    VMATH_OP I ori(I a, I b) { return _mm256_or_si256(a, b); }
    template <int N>
    VMATH_OP I slli(I a) { return _mm256_slli_epi64(a, N); }
    template <int N>
    VMATH_OP I srli(I a) { return _mm256_srli_epi64(a, N); }
    // idx2 = 2j: the pairs tab[2j], tab[2j+1]; rows: see rows4.
    VMATH_OP void gatherPairs(const std::uint64_t* tab, I idx2, I& first, I& second) {
        alignas(32) long long j[4];
        // The indices are spilled to memory because pairs4 and rows4 take them as scalars. They
        // then load two 128-bit halves per lane instead of using a gather instruction.
        _mm256_store_si256(reinterpret_cast<__m256i*>(j), idx2);
        __m256d f, s;
        pairs4(reinterpret_cast<const double*>(tab), j, f, s);
        first = _mm256_castpd_si256(f);
        second = _mm256_castpd_si256(s);
    }
    VMATH_OP void gatherRows(const double* rows, I idx, D& c0, D& c1, D& c2) {
        alignas(32) long long i[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(i), idx);
        rows4(rows, i, c0, c1, c2);
    }
    // Ordered, quiet predicates make any comparison with NaN false. NaN lanes therefore drop out
    // of every fast mask and reach the scalar path.
    VMATH_OP M lt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    VMATH_OP M le(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    VMATH_OP M gt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    VMATH_OP M ge(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    VMATH_OP M eq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    VMATH_OP M mand(M a, M b) { return _mm256_and_pd(a, b); }
    VMATH_OP M mor(M a, M b) { return _mm256_or_pd(a, b); }
    // There is no vector not instruction, so xor with all ones flips each lane of the mask.
    VMATH_OP M mnot(M a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))); }
    // Takes one bit per lane from each lane's sign bit; a full mask gives 15, which equals
    // kAllLanes.
    VMATH_OP int bits(M m) { return _mm256_movemask_pd(m); }
    // Where m is set, b; elsewhere a.
    VMATH_OP D blend(M m, D a, D b) { return _mm256_blendv_pd(a, b, m); }
};

#include "simulator/physics/vector_math_simd.h"

#undef VMATH_OP
#undef VMATH_TARGET

// Binds the five kernels that vector_math_simd.h instantiated in this source, under the name used
// to identify the variant.
const Kernels kAvx2{"avx2", expKernel, logKernel, expExpm1Kernel, powKernel, powScalarKernel};

}  // namespace

const Kernels& avx2Kernels() { return kAvx2; }

}  // namespace sim::vmath::detail

#endif
