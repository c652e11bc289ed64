// Array exp, log, expm1 and pow: accuracy against long double references,
// special values, and results that do not depend on the array's length,
// alignment or aliasing; for the dispatched routines and for every compiled
// variant this processor can run.
#include "simulator/physics/vector_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "simulator/physics/vector_math_internal.h"

namespace vector_math_test {

namespace {

namespace vm = sim::vmath;
namespace vd = sim::vmath::detail;

// Wraps the dispatched entry points in the same Kernels record that each variant has, so every
// test can loop over all of them alike; the casts pick the pow overload with an exponent per
// element and the one with a single exponent.
vd::Kernels publicKernels() {
    return {"dispatched",
            vm::exp_array,
            vm::log_array,
            vm::exp_expm1_array,
            static_cast<void (*)(const double*, const double*, double*, int)>(vm::pow_array),
            static_cast<void (*)(const double*, double, double*, int)>(vm::pow_array)};
}

// The dispatched routines and each variant the processor has.
std::vector<vd::Kernels> allImplementations() {
    // Dispatched first, then each variant for which kernels() returns non-null, which is what the
    // tests take as available on this processor.
    std::vector<vd::Kernels> out{publicKernels()};
    for (vd::Variant v : {vd::Variant::Scalar, vd::Variant::Avx2, vd::Variant::Avx512})
        if (const vd::Kernels* k = vd::kernels(v)) out.push_back(*k);
    return out;
}

// memcpy reads the bit pattern without breaking aliasing rules.
std::uint64_t bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Any two NaNs match whatever their payload; all other values must match bit for bit, so +0 and -0
// differ.
bool sameResult(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// |got - ref| in units of the last place of the double nearest ref.
double ulpError(double got, long double ref) {
    // NaN against NaN counts as exact; NaN on only one side counts as an infinite error.
    if (std::isnan(got) || std::isnan(ref)) return std::isnan(got) && std::isnan(ref) ? 0.0 : INFINITY;
    const double nearest = static_cast<double>(ref);  // inf beyond the double range
    // Infinities are scored as exact or infinite, since no ulp can be formed for them.
    if (std::isinf(nearest) || std::isinf(got)) return got == nearest ? 0.0 : INFINITY;
    int e = 0;
    std::frexp(ref, &e);  // |ref| in [2^(e-1), 2^e)
    // Spacing of the doubles around ref, with 2^-1074 as the floor for subnormals; ref = 1.5 gives
    // e = 1 and a spacing of 2^(1-53) = 2^-52.
    const long double ulp = std::ldexp(1.0L, std::max(e - 53, -1074));
    return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

// Fixed seeds make every sample set reproducible.
std::vector<double> uniform(double lo, double hi, int n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v(n);
    for (double& x : v) x = d(g);
    return v;
}

// Logarithmically uniform in [lo, hi], lo > 0: a random exponent and random
// significand bits (not exp of a uniform double, whose logarithm would lie
// within a fraction of an ulp of a double).
std::vector<double> logUniform(double lo, double hi, int n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    // Exponents run from ilogb(lo) to ilogb(hi) inclusive.
    std::uniform_int_distribution<int> exponent(std::ilogb(lo), std::ilogb(hi));
    std::vector<double> v(n);
    for (double& x : v) {
        // The top 52 random bits form the fraction, which gives a significand in [1, 2).
        const double significand = 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
        // Clamped because the extreme exponents can overshoot lo or hi.
        x = std::min(hi, std::max(lo, std::ldexp(significand, exponent(g))));
    }
    return v;
}

// Samples per range; the edge ranges use a quarter of this.
constexpr int kSamples = 1000000;

// The largest error of one routine's results over a range, and where.
struct Worst {
    double ulps = 0.0;
    size_t at = 0;
};

Worst worstError(const std::vector<double>& got, const std::vector<long double>& ref) {
    Worst w;
    for (size_t i = 0; i < got.size(); ++i) {
        const double err = ulpError(got[i], ref[i]);
        // Strict comparison keeps the first index that has the largest error.
        if (err > w.ulps) w = {err, i};
    }
    return w;
}

// One sampled range of a one-argument routine with its reference values.
struct Range {
    const char* what;
    std::vector<double> x;
    // Long double version of the function, used to build ref.
    long double (*exact)(long double);
    std::vector<long double> ref;
};

// References are computed once, before the loop over implementations reuses them.
void addReferences(std::vector<Range>& ranges) {
    for (Range& r : ranges) {
        r.ref.resize(r.x.size());
        for (size_t i = 0; i < r.x.size(); ++i) r.ref[i] = r.exact(r.x[i]);
    }
}

// The long double arguments select the long double overloads of the std functions.
long double exactExp(long double x) { return std::exp(x); }
long double exactLog(long double x) { return std::log(x); }
long double exactExpm1(long double x) { return std::expm1(x); }

TEST(VectorMath, ExpWithinOneUlp) {
    // The whole range spans results from subnormal up to just below overflow.
    std::vector<Range> ranges{
        {"whole range", uniform(-745.0, 709.7, kSamples, 1), exactExp, {}},
        {"[-1, 1]", uniform(-1.0, 1.0, kSamples, 2), exactExp, {}},
        {"tiny", uniform(-0x1p-20, 0x1p-20, kSamples, 3), exactExp, {}},
        {"near the fast limits", uniform(-708.5, -707.5, kSamples / 4, 4), exactExp, {}},
        {"near overflow", uniform(707.5, 709.78, kSamples / 4, 5), exactExp, {}},
        {"subnormal results", uniform(-745.1, -708.4, kSamples / 4, 6), exactExp, {}},
    };
    addReferences(ranges);
    // Every implementation must stay within 1 ulp on every range; a failure reports the first
    // worst argument.
    for (const vd::Kernels& k : allImplementations()) {
        for (const Range& r : ranges) {
            std::vector<double> y(r.x.size());
            k.exp(r.x.data(), y.data(), static_cast<int>(y.size()));
            const Worst w = worstError(y, r.ref);
            EXPECT_LE(w.ulps, 1.0) << k.name << " exp, " << r.what << ": at x = " << r.x[w.at];
        }
    }
}

TEST(VectorMath, LogWithinOneUlp) {
    // Ranges from the full positive normal range down to subnormals, plus narrow ranges around 1.
    std::vector<Range> ranges{
        {"positive normals", logUniform(DBL_MIN, DBL_MAX, kSamples, 11), exactLog, {}},
        {"[0.5, 2]", uniform(0.5, 2.0, kSamples, 12), exactLog, {}},
        {"[0.9, 1.1]", uniform(0.9, 1.1, kSamples, 13), exactLog, {}},
        {"1 +- 2^-20", uniform(1.0 - 0x1p-20, 1.0 + 0x1p-20, kSamples, 14), exactLog, {}},
        {"subnormals", logUniform(0x1p-1074, 0x1p-1022, kSamples / 4, 15), exactLog, {}},
        {"densities", logUniform(1e4, 1e22, kSamples, 16), exactLog, {}},
    };
    addReferences(ranges);
    for (const vd::Kernels& k : allImplementations()) {
        for (const Range& r : ranges) {
            std::vector<double> y(r.x.size());
            k.log(r.x.data(), y.data(), static_cast<int>(y.size()));
            const Worst w = worstError(y, r.ref);
            EXPECT_LE(w.ulps, 1.0) << k.name << " log, " << r.what << ": at x = " << r.x[w.at];
        }
    }
}

TEST(VectorMath, ExpAndExpm1FromOneEvaluationWithinOneUlp) {
    std::vector<Range> ranges{
        {"whole range", uniform(-745.0, 709.7, kSamples, 21), exactExpm1, {}},
        {"[-40, 40]", uniform(-40.0, 40.0, kSamples, 22), exactExpm1, {}},
        {"[-1, 1]", uniform(-1.0, 1.0, kSamples, 23), exactExpm1, {}},
        {"around the series bound 1/8", uniform(-0.2, 0.2, kSamples, 24), exactExpm1, {}},
        {"near 0", uniform(-1e-5, 1e-5, kSamples, 25), exactExpm1, {}},
        {"first table steps", uniform(-0.02, 0.02, kSamples, 26), exactExpm1, {}},
    };
    addReferences(ranges);
    // The ranges hold expm1 references, so exp references for the first output are built
    // separately.
    std::vector<std::vector<long double>> refsE;
    for (const Range& r : ranges) {
        refsE.emplace_back(r.x.size());
        for (size_t i = 0; i < r.x.size(); ++i) refsE.back()[i] = std::exp(static_cast<long double>(r.x[i]));
    }
    for (const vd::Kernels& k : allImplementations()) {
        for (size_t ri = 0; ri < ranges.size(); ++ri) {
            const Range& r = ranges[ri];
            std::vector<double> e(r.x.size()), em1(r.x.size());
            // Writes e^x to e and e^x - 1 to em1 from one pass, and both outputs are scored.
            k.expExpm1(r.x.data(), e.data(), em1.data(), static_cast<int>(e.size()));
            const Worst wm = worstError(em1, r.ref);
            EXPECT_LE(wm.ulps, 1.0) << k.name << " e^x - 1, " << r.what << ": at x = " << r.x[wm.at];
            const Worst we = worstError(e, refsE[ri]);
            EXPECT_LE(we.ulps, 1.0) << k.name << " e^x, " << r.what << ": at x = " << r.x[we.at];
        }
    }
}

TEST(VectorMath, PowWithinOneUlp) {
    struct PowRange {
        const char* what;
        std::vector<double> x, a;
        std::vector<long double> ref;
    };
    // Each range pairs a base sample with an exponent sample of the same length.
    std::vector<PowRange> ranges{
        {"wide x, |a| <= 2", logUniform(1e-300, 1e300, kSamples, 31), uniform(-2.0, 2.0, kSamples, 32), {}},
        {"x in [0.5, 2], |a| <= 1000", uniform(0.5, 2.0, kSamples, 33), uniform(-1000.0, 1000.0, kSamples, 34), {}},
        {"x near 1, |a| <= 1000", uniform(0.99, 1.01, kSamples, 35), uniform(-1000.0, 1000.0, kSamples, 36), {}},
        {"densities, a in [0, 1]", logUniform(1e4, 1e22, kSamples, 37), uniform(0.0, 1.0, kSamples, 38), {}},
        {"beyond the fast exponents", logUniform(1e-3, 1e3, kSamples / 4, 39),
         uniform(-5000.0, 5000.0, kSamples / 4, 40), {}},
    };
    for (PowRange& r : ranges) {
        r.ref.resize(r.x.size());
        // The double exponent is promoted, so the long double pow is used.
        for (size_t i = 0; i < r.x.size(); ++i) r.ref[i] = std::pow(static_cast<long double>(r.x[i]), r.a[i]);
    }
    for (const vd::Kernels& k : allImplementations()) {
        for (const PowRange& r : ranges) {
            const int n = static_cast<int>(r.x.size());
            std::vector<double> y(n);
            k.pow(r.x.data(), r.a.data(), y.data(), n);
            const Worst w = worstError(y, r.ref);
            EXPECT_LE(w.ulps, 1.0) << k.name << " pow, " << r.what << ": at " << r.x[w.at] << "**" << r.a[w.at];
        }
    }
}

// Special arguments among ordinary ones in the same vectors: each lane as the
// scalar std:: function where that is exact, NaN where it is NaN.
TEST(VectorMath, SpecialValuesAsTheScalarFunctions) {
    const double inf = INFINITY, nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Ordinary values are mixed with zeros, infinities, NaN, subnormals and arguments at the edges
    // of overflow and underflow, all within one vector.
    const std::vector<double> xs{0.0,   -0.0,  inf,    -inf,   nan,     -1.0,   1.0,    DBL_MIN, tiny,
                                 1e-310, DBL_MAX, 708.5, 709.78, 709.8, 710.0,  -708.5, -745.1, -745.2,
                                 -746.0, -1e308, 2.5,   -0.5,   0x1p-60, -0x1p-60, 0.125, -0.125};
    for (const vd::Kernels& k : allImplementations()) {
        const int n = static_cast<int>(xs.size());
        std::vector<double> y(n), e(n), em1(n);
        k.exp(xs.data(), y.data(), n);
        for (int i = 0; i < n; ++i) {
            const double want = std::exp(xs[i]);
            // Results that are infinite, zero, exactly 1, or that come from |x| > 708 must equal
            // std::exp bit for bit; all others must be within 1 ulp of the long double value.
            if (!std::isfinite(want) || want == 0.0 || want == 1.0 || std::fabs(xs[i]) > 708.0)
                EXPECT_TRUE(sameResult(y[i], want)) << k.name << " exp(" << xs[i] << ") = " << y[i];
            else
                EXPECT_LE(ulpError(y[i], std::exp(static_cast<long double>(xs[i]))), 1.0) << k.name << xs[i];
        }
        k.log(xs.data(), y.data(), n);
        for (int i = 0; i < n; ++i) {
            const double want = std::log(xs[i]);
            // !(x >= DBL_MIN) also catches NaN, zeros, negatives and subnormals, and all of these
            // must match std::log exactly.
            if (!std::isfinite(want) || want == 0.0 || !(xs[i] >= DBL_MIN))
                EXPECT_TRUE(sameResult(y[i], want)) << k.name << " log(" << xs[i] << ") = " << y[i];
            else
                EXPECT_LE(ulpError(y[i], std::log(static_cast<long double>(xs[i]))), 1.0) << k.name << xs[i];
        }
        k.expExpm1(xs.data(), e.data(), em1.data(), n);
        for (int i = 0; i < n; ++i) {
            const double want = std::expm1(xs[i]);
            // In the exact-match cases the e^x output is also compared with std::exp; otherwise
            // only e^x - 1 is scored.
            if (!std::isfinite(want) || want == 0.0 || want == -1.0 || std::fabs(xs[i]) > 708.0) {
                EXPECT_TRUE(sameResult(em1[i], want)) << k.name << " expm1(" << xs[i] << ") = " << em1[i];
                EXPECT_TRUE(sameResult(e[i], std::exp(xs[i]))) << k.name << " e(" << xs[i] << ") = " << e[i];
            } else {
                EXPECT_LE(ulpError(em1[i], std::expm1(static_cast<long double>(xs[i]))), 1.0) << k.name << xs[i];
            }
        }
    }
}

TEST(VectorMath, PowSpecialAndExactCases) {
    const double inf = INFINITY, nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, a;
    };
    // Each case must give std::pow's result bit for bit, or NaN where std::pow gives NaN.
    const std::vector<Case> cases{
        {2.0, 10.0},  {4.0, 0.5},    {0.25, -0.5},  {1.0, 1e300}, {1.0, nan},    {nan, 0.0},  {3.7, 0.0},
        {3.7, -0.0},  {3.7, 1.0},    {0.0, 2.0},   {0.0, -1.0},  {-0.0, -1.0},  {-2.0, 3.0}, {-2.0, 0.5},
        {-8.0, -2.0}, {inf, 0.5},    {inf, -0.5},  {-inf, 3.0},  {0.5, inf},    {2.0, -inf}, {nan, 1.0},
        {2.0, nan},   {1e-310, 0.5}, {10.0, 400.0}, {10.0, -400.0}, {1e300, 1e300}, {2.0, 1024.0}, {2.0, -1074.0},
    };
    for (const vd::Kernels& k : allImplementations()) {
        const int n = static_cast<int>(cases.size());
        std::vector<double> x(n), a(n), y(n);
        for (int i = 0; i < n; ++i) x[i] = cases[i].x, a[i] = cases[i].a;
        k.pow(x.data(), a.data(), y.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(sameResult(y[i], std::pow(x[i], a[i])))
                << k.name << " pow(" << x[i] << ", " << a[i] << ") = " << y[i] << ", std: " << std::pow(x[i], a[i]);
    }
}

// Arguments on which a routine rounds differently from the std:: function
// (a tail computed any other way than the body would show on them), in
// place of base's elements except every 37th from 5 on.
std::vector<double> withHardCases(std::vector<double> base, const std::vector<double>& candidates,
                                  void (*run)(const double*, double*, int), double (*scalar)(double)) {
    // Runs the routine over every candidate and collects, in order, the arguments whose result
    // differs from the scalar function's; it stops when base is full or the candidates run out.
    std::vector<double> got(candidates.size());
    run(candidates.data(), got.data(), static_cast<int>(got.size()));
    size_t j = 0;
    for (size_t i = 0; i < candidates.size() && j < base.size(); ++i) {
        if (sameResult(got[i], scalar(candidates[i]))) continue;
        // Slots with j % 37 == 5 hold the values the caller planted for the scalar paths; since
        // they are 37 apart, one step always skips a slot.
        if (j % 37 == 5) ++j;
        if (j < base.size()) base[j++] = candidates[i];
    }
    return base;
}

double stdExp(double v) { return std::exp(v); }
double stdLog(double v) { return std::log(v); }

// Every length around the vector widths, from unaligned starts, in place:
// each element as in one long call, and nothing written past the end.
TEST(VectorMath, ResultsIndependentOfLengthAlignmentAndAliasing) {
    const int total = 1100;
    std::vector<double> randomX = uniform(-30.0, 30.0, total, 51);
    std::vector<double> randomPx = logUniform(1e-30, 1e30, total, 52);
    const std::vector<double> pa = uniform(-3.0, 3.0, total, 53);
    // Some lanes that take the scalar paths, to show those too.
    for (int i = 5; i < total; i += 37) randomX[i] = i % 2 ? 709.0 : -720.0, randomPx[i] = i % 3 ? 0.0 : -2.0;
    // A large pool of candidates so that enough hard cases are found for each implementation.
    const std::vector<double> candX = uniform(-30.0, 30.0, 400000, 54);
    const std::vector<double> candPx = logUniform(1e-30, 1e30, 400000, 55);
    // Placed one past n to catch writes beyond the end.
    const double sentinel = 123.25;
    for (const vd::Kernels& k : allImplementations()) {
        // Hard cases are chosen per implementation, since each rounds differently.
        const std::vector<double> x = withHardCases(randomX, candX, k.exp, stdExp);
        const std::vector<double> px = withHardCases(randomPx, candPx, k.log, stdLog);
        std::vector<double> refExp(total), refLog(total), refE(total), refM(total), refPow(total), refPowS(total);
        // One full-length call per routine gives the reference for every later slice.
        k.exp(x.data(), refExp.data(), total);
        k.log(px.data(), refLog.data(), total);
        k.expExpm1(x.data(), refE.data(), refM.data(), total);
        k.pow(px.data(), pa.data(), refPow.data(), total);
        k.powScalar(px.data(), 0.75, refPowS.data(), total);
        std::vector<double> a075(total, 0.75), refPowA(total);
        k.pow(px.data(), a075.data(), refPowA.data(), total);
        for (int i = 0; i < total; ++i) {
            // A single exponent of 0.75 must agree with an array of 0.75, and the e^x output of
            // the pair must agree with exp.
            ASSERT_TRUE(sameResult(refPowS[i], refPowA[i])) << k.name << " scalar exponent at " << i;
            ASSERT_TRUE(sameResult(refE[i], refExp[i])) << k.name << " e^x of the pair and of exp at " << x[i];
        }

        // Lengths around the vector widths plus a long one; offsets move the start of the input so
        // loads are unaligned, and element i must equal ref[off + i].
        for (int n : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 1000}) {
            for (int off : {0, 1, 3, 5}) {
                auto check = [&](const std::vector<double>& ref, const std::vector<double>& got, const char* what) {
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE(sameResult(got[i], ref[off + i]))
                            << k.name << " " << what << ", n = " << n << ", offset " << off << ", element " << i;
                    // got has n + 1 elements, so this reads the sentinel slot.
                    ASSERT_EQ(got[n], sentinel) << k.name << " " << what << " wrote past n = " << n;
                };
                std::vector<double> y(n + 1, sentinel), y2(n + 1, sentinel);
                k.exp(x.data() + off, y.data(), n);
                check(refExp, y, "exp");
                k.log(px.data() + off, y.data(), n);
                check(refLog, y, "log");
                k.expExpm1(x.data() + off, y.data(), y2.data(), n);
                check(refE, y, "e^x");
                check(refM, y2, "e^x - 1");
                k.pow(px.data() + off, pa.data() + off, y.data(), n);
                check(refPow, y, "pow");
                k.powScalar(px.data() + off, 0.75, y.data(), n);
                check(refPowS, y, "pow with one exponent");

                // In place, the output at an odd address.
                std::vector<double> buf(n + 2, sentinel);
                std::vector<double> inPlace(n + 1, sentinel);
                // Inputs are copied to buf from index 1 and results are read back together with
                // buf[n + 1], so check() still sees the sentinel after the last element.
                auto inPlaceRun = [&](const std::vector<double>& src, auto&& run) {
                    std::copy(src.begin() + off, src.begin() + off + n, buf.begin() + 1);
                    run(buf.data() + 1);
                    std::copy(buf.begin() + 1, buf.begin() + 2 + n, inPlace.begin());
                };
                inPlaceRun(x, [&](double* p) { k.exp(p, p, n); });
                check(refExp, inPlace, "exp in place");
                inPlaceRun(px, [&](double* p) { k.log(p, p, n); });
                check(refLog, inPlace, "log in place");
                // Here e^x overwrites the input and e^x - 1 goes to y2; the next run swaps the two
                // roles.
                inPlaceRun(x, [&](double* p) { k.expExpm1(p, p, y2.data(), n); });
                check(refE, inPlace, "e^x in place");
                inPlaceRun(x, [&](double* p) { k.expExpm1(p, y.data(), p, n); });
                check(refM, inPlace, "e^x - 1 in place");
                inPlaceRun(px, [&](double* p) { k.pow(p, pa.data() + off, p, n); });
                check(refPow, inPlace, "pow in place");
                inPlaceRun(px, [&](double* p) { k.powScalar(p, 0.75, p, n); });
                check(refPowS, inPlace, "pow with one exponent in place");
            }
        }
    }
}

TEST(VectorMath, DispatchUsesTheWidestVariantThisProcessorHas) {
    // The widest variant whose kernels() is non-null.
    vd::Variant best = vd::Variant::Scalar;
    if (vd::kernels(vd::Variant::Avx2)) best = vd::Variant::Avx2;
    if (vd::kernels(vd::Variant::Avx512)) best = vd::Variant::Avx512;
    EXPECT_EQ(vd::selected(), best);
    // The scalar variant must exist on every processor.
    ASSERT_NE(vd::kernels(vd::Variant::Scalar), nullptr);

    // 257 elements is not a multiple of any vector width, so the tail path runs too.
    const std::vector<double> x = uniform(-50.0, 50.0, 257, 61);
    std::vector<double> viaPublic(x.size()), viaVariant(x.size());
    vm::exp_array(x.data(), viaPublic.data(), static_cast<int>(x.size()));
    vd::kernels(best)->exp(x.data(), viaVariant.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(sameResult(viaPublic[i], viaVariant[i])) << i;
}

// The two SIMD variants run the same operations in the same order: a run
// gives the same results on any processor with AVX2.
TEST(VectorMath, SimdVariantsAgreeBitForBit) {
    const vd::Kernels* a = vd::kernels(vd::Variant::Avx2);
    const vd::Kernels* b = vd::kernels(vd::Variant::Avx512);
    if (!a || !b) GTEST_SKIP() << "this processor lacks one of the SIMD variants";
    // An odd length leaves a tail for both variants.
    const int n = 200003;
    std::vector<double> x = uniform(-750.0, 750.0, n, 71);
    // Bases cover subnormals up to DBL_MAX.
    const std::vector<double> px = logUniform(0x1p-1074, DBL_MAX, n, 72);
    const std::vector<double> pa = uniform(-20.0, 20.0, n, 73);
    for (int i = 0; i < n; i += 3) x[i] = std::ldexp(x[i], -12);  // the expm1 series and near-1 paths
    std::vector<double> ya(n), yb(n), za(n), zb(n);
    // The ASSERT stops at the first mismatch for each label.
    auto expectSame = [&](const char* what) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(sameResult(ya[i], yb[i])) << what << " at element " << i;
    };
    a->exp(x.data(), ya.data(), n);
    b->exp(x.data(), yb.data(), n);
    expectSame("exp");
    std::vector<double> nearOne(x);
    // 1 + x * 1e-4 keeps the arguments within a few hundredths of 1.
    for (double& v : nearOne) v = 1.0 + v * 1e-4;
    a->log(nearOne.data(), ya.data(), n);
    b->log(nearOne.data(), yb.data(), n);
    expectSame("log near 1");
    a->log(px.data(), ya.data(), n);
    b->log(px.data(), yb.data(), n);
    expectSame("log");
    // e^x goes to za and zb and e^x - 1 to ya and yb; expectSame compares only ya with yb.
    a->expExpm1(x.data(), za.data(), ya.data(), n);
    b->expExpm1(x.data(), zb.data(), yb.data(), n);
    expectSame("e^x - 1");
    a->pow(px.data(), pa.data(), ya.data(), n);
    b->pow(px.data(), pa.data(), yb.data(), n);
    expectSame("pow");
}

}  // namespace

}  // namespace vector_math_test
