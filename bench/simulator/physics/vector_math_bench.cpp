// Array exp, log, exp with expm1, and pow on 1000 elements: the dispatched
// routines and each variant this processor runs, against a loop of the
// scalar std:: functions. The counter per_element is the time of one
// element; the goal is at most 1.5 ns for exp and log with AVX2.
//
// Arguments as in the node loops: Boltzmann-type exponents in [-40, 40],
// densities from 1e4 to 1e22 for log and pow, Bernoulli arguments in
// [-20, 20]; and log near 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "simulator/physics/vector_math.h"
#include "simulator/physics/vector_math_internal.h"

namespace {

namespace vd = sim::vmath::detail;

// Every array holds 1000 elements, and perElement divides the time of one iteration by this count.
constexpr int kN = 1000;

// Returns kN values drawn uniformly from [lo, hi). The generator is seeded with the given value,
// so every implementation of one benchmark, the scalar loop included, gets the same inputs.
std::vector<double> uniform(double lo, double hi, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v(kN);
    for (double& x : v) x = d(g);
    return v;
}

// Log-uniform values from 1e4 to 1e22: uniform in the logarithm and then exponentiated, so every
// decade is equally likely. For example, about half the values lie below 1e13.
std::vector<double> densities(std::uint64_t seed) {
    std::vector<double> v = uniform(std::log(1e4), std::log(1e22), seed);
    for (double& x : v) x = std::exp(x);
    return v;
}

// The counter value kN is rated per iteration and per second, then inverted, which gives seconds
// per element. For example, 1.2 us per iteration over 1000 elements shows as 1.2 ns.
void perElement(benchmark::State& state) {
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(kN), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// -1: the scalar std:: loop; 0: dispatched; otherwise 1 + variant.
const vd::Kernels* pick(benchmark::State& state) {
    // Argument 0 takes the variant that selected() reports. Any other argument n takes Variant n -
    // 1, so argument 2 asks for variant 1 and argument 3 for variant 2.
    const int which = static_cast<int>(state.range(0));
    if (which == 0) return vd::kernels(vd::selected());
    const vd::Kernels* k = vd::kernels(static_cast<vd::Variant>(which - 1));
    // The skip is only reported here. The callers see the null pointer and return before the timed
    // loop.
    if (!k) state.SkipWithError("variant not available on this processor");
    return k;
}

void BM_Exp(benchmark::State& state) {
    const std::vector<double> x = uniform(-40.0, 40.0, 1);
    std::vector<double> y(kN);
    // Argument -1 never calls pick, because it would map to Variant -2. A null pointer then
    // selects the std:: loop inside the timed loop.
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    // For a non-negative argument, a null pointer means pick already skipped this run.
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->exp(x.data(), y.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) y[i] = std::exp(x[i]);
        }
        // Keeps the output and its stores, so the optimizer cannot drop the work as unused.
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

void BM_Log(benchmark::State& state) {
    const std::vector<double> x = densities(2);
    std::vector<double> y(kN);
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->log(x.data(), y.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) y[i] = std::log(x[i]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

// Arguments within 1/16 of 1 take a second, longer path.
void BM_LogNearOne(benchmark::State& state) {
    // Every input lies within 0.05 of 1, which is inside the 1/16 band, so every element takes the
    // longer path.
    const std::vector<double> x = uniform(0.95, 1.05, 7);
    std::vector<double> y(kN);
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->log(x.data(), y.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) y[i] = std::log(x[i]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

void BM_ExpExpm1(benchmark::State& state) {
    // Bernoulli-type arguments in [-20, 20]. The kernels fill both outputs in one call, while the
    // scalar loop makes two calls per element.
    const std::vector<double> x = uniform(-20.0, 20.0, 3);
    std::vector<double> e(kN), em1(kN);
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->expExpm1(x.data(), e.data(), em1.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) {
                e[i] = std::exp(x[i]);
                em1[i] = std::expm1(x[i]);
            }
        }
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(em1.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

void BM_Pow(benchmark::State& state) {
    const std::vector<double> x = densities(4);
    // Each element has its own exponent in [0.3, 1.2] for the two-array pow.
    const std::vector<double> a = uniform(0.3, 1.2, 5);
    std::vector<double> y(kN);
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->pow(x.data(), a.data(), y.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) y[i] = std::pow(x[i], a[i]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

void BM_PowOneExponent(benchmark::State& state) {
    const std::vector<double> x = densities(6);
    // One exponent shared by all elements, handed to powScalar instead of an array.
    const double a = 0.72;
    std::vector<double> y(kN);
    const vd::Kernels* k = state.range(0) < 0 ? nullptr : pick(state);
    if (state.range(0) >= 0 && !k) return;
    for (auto _ : state) {
        if (k) {
            k->powScalar(x.data(), a, y.data(), kN);
        } else {
            for (int i = 0; i < kN; ++i) y[i] = std::pow(x[i], a);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perElement(state);
}

// Argument: -1 std:: loop, 0 dispatched, 2 AVX2, 3 AVX-512.
#define VMATH_BENCH(fn) BENCHMARK(fn)->ArgName("impl")->Arg(-1)->Arg(0)->Arg(2)->Arg(3)

// Each benchmark runs four times, once for each implementation argument.
VMATH_BENCH(BM_Exp);
VMATH_BENCH(BM_Log);
VMATH_BENCH(BM_LogNearOne);
VMATH_BENCH(BM_ExpExpm1);
VMATH_BENCH(BM_Pow);
VMATH_BENCH(BM_PowOneExponent);

}  // namespace
