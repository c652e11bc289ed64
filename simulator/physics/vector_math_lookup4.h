// Table lookups of four lanes as plain loads and shuffles, for the AVX2 and
// AVX-512 kernels: on the processors at hand they take a third of the time
// of the gather instructions. Included inside an anonymous namespace after
// VMATH_TARGET (with AVX2) is defined.

// pairs4: t[j[l]] and t[j[l] + 1] of lanes l = 0..3.
VMATH_TARGET inline __attribute__((always_inline)) void pairs4(const double* t, const long long* j,
                                                                 __m256d& first, __m256d& second) {
    const __m256d a =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(t + j[0])), _mm_loadu_pd(t + j[2]), 1);
    const __m256d b =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(t + j[1])), _mm_loadu_pd(t + j[3]), 1);
    first = _mm256_unpacklo_pd(a, b);
    second = _mm256_unpackhi_pd(a, b);
}

// rows4: the first three elements of the rows rows[4 i[l] .. 4 i[l] + 3]
// (32-byte aligned) of lanes l = 0..3, one vector per column.
VMATH_TARGET inline __attribute__((always_inline)) void rows4(const double* rows, const long long* i, __m256d& c0,
                                                                __m256d& c1, __m256d& c2) {
    const __m256d r0 = _mm256_load_pd(rows + 4 * i[0]);
    const __m256d r1 = _mm256_load_pd(rows + 4 * i[1]);
    const __m256d r2 = _mm256_load_pd(rows + 4 * i[2]);
    const __m256d r3 = _mm256_load_pd(rows + 4 * i[3]);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    c0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    c1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    c2 = _mm256_permute2f128_pd(t0, t2, 0x31);
}
