// The array math kernels for AVX-512F (eight lanes).
#include <cmath>
#include <cstdint>

#include "simulator/physics/vector_math_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace sim::vmath::detail {
namespace {

#define VMATH_TARGET __attribute__((target("avx512f,avx2,fma")))
#define VMATH_OP VMATH_TARGET static inline __attribute__((always_inline))

#include "simulator/physics/vector_math_lookup4.h"

// The vector operations the kernels are written in; M is a lane mask.
struct V {
    using D = __m512d;
    using I = __m512i;
    using M = __mmask8;
    static constexpr int W = 8;

    VMATH_OP D load(const double* p) { return _mm512_loadu_pd(p); }
    VMATH_OP void store(double* p, D v) { _mm512_storeu_pd(p, v); }
    VMATH_OP D set1(double a) { return _mm512_set1_pd(a); }
    VMATH_OP I set1i(std::uint64_t a) { return _mm512_set1_epi64(static_cast<long long>(a)); }
    VMATH_OP D add(D a, D b) { return _mm512_add_pd(a, b); }
    VMATH_OP D sub(D a, D b) { return _mm512_sub_pd(a, b); }
    VMATH_OP D mul(D a, D b) { return _mm512_mul_pd(a, b); }
    VMATH_OP D div(D a, D b) { return _mm512_div_pd(a, b); }
    VMATH_OP D fma(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }    // a b + c
    VMATH_OP D fms(D a, D b, D c) { return _mm512_fmsub_pd(a, b, c); }    // a b - c
    VMATH_OP D fnma(D a, D b, D c) { return _mm512_fnmadd_pd(a, b, c); } // c - a b
    VMATH_OP D abs(D a) {
        return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7fffffffffffffffLL)));
    }
    VMATH_OP I asI(D a) { return _mm512_castpd_si512(a); }
    VMATH_OP D asD(I a) { return _mm512_castsi512_pd(a); }
    VMATH_OP I addi(I a, I b) { return _mm512_add_epi64(a, b); }
    VMATH_OP I subi(I a, I b) { return _mm512_sub_epi64(a, b); }
    VMATH_OP I andi(I a, I b) { return _mm512_and_si512(a, b); }
    VMATH_OP I ori(I a, I b) { return _mm512_or_si512(a, b); }
    // Shifts in a form without an undefined source register (see join).
    using U = unsigned long long __attribute__((vector_size(64)));
    template <int N>
    VMATH_OP I slli(I a) { return reinterpret_cast<I>(reinterpret_cast<U>(a) << N); }
    template <int N>
    VMATH_OP I srli(I a) { return reinterpret_cast<I>(reinterpret_cast<U>(a) >> N); }
    // Two halves into one vector (the zero-masked form has no undefined
    // source register, which gcc 12 reports as possibly uninitialised).
    VMATH_OP __m512d join(__m256d lo, __m256d hi) {
        return _mm512_maskz_insertf64x4(0xff, _mm512_castpd256_pd512(lo), hi, 1);
    }
    // idx2 = 2j: the pairs tab[2j], tab[2j+1]; rows: see rows4. Four lanes
    // at a time (see vector_math_lookup4.h).
    VMATH_OP void gatherPairs(const std::uint64_t* tab, I idx2, I& first, I& second) {
        alignas(64) long long j[8];
        _mm512_store_si512(j, idx2);
        const double* t = reinterpret_cast<const double*>(tab);
        __m256d f0, s0, f1, s1;
        pairs4(t, j, f0, s0);
        pairs4(t, j + 4, f1, s1);
        first = _mm512_castpd_si512(join(f0, f1));
        second = _mm512_castpd_si512(join(s0, s1));
    }
    VMATH_OP void gatherRows(const double* rows, I idx, D& c0, D& c1, D& c2) {
        alignas(64) long long i[8];
        _mm512_store_si512(i, idx);
        __m256d a0, a1, a2, b0, b1, b2;
        rows4(rows, i, a0, a1, a2);
        rows4(rows, i + 4, b0, b1, b2);
        c0 = join(a0, b0);
        c1 = join(a1, b1);
        c2 = join(a2, b2);
    }
    VMATH_OP M lt(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    VMATH_OP M le(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    VMATH_OP M gt(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    VMATH_OP M ge(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    VMATH_OP M eq(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    VMATH_OP M mand(M a, M b) { return static_cast<M>(a & b); }
    VMATH_OP M mor(M a, M b) { return static_cast<M>(a | b); }
    VMATH_OP M mnot(M a) { return static_cast<M>(~a); }
    VMATH_OP int bits(M m) { return m; }
    // Where m is set, b; elsewhere a.
    VMATH_OP D blend(M m, D a, D b) { return _mm512_mask_blend_pd(m, a, b); }
};

#include "simulator/physics/vector_math_simd.h"

#undef VMATH_OP
#undef VMATH_TARGET

const Kernels kAvx512{"avx512", expKernel, logKernel, expExpm1Kernel, powKernel, powScalarKernel};

}  // namespace

const Kernels& avx512Kernels() { return kAvx512; }

}  // namespace sim::vmath::detail

#endif
