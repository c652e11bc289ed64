// One call of each per-node material model over a device of 1000 nodes, as
// the time step makes it in every Newton pass.
#include <benchmark/benchmark.h>

#include <cmath>

#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/bandt.h"
#include "simulator/physics/mobil.h"
#include "simulator/physics/trpcof.h"

namespace {

using sim::CB;

constexpr int NODES = 1000;

// The default parameters on a diode of 1000 nodes at about 400 K with a field
// peak in the middle: doping, densities, fields and current densities that
// switch every model on.
void set_up_device() {
    static bool done = false;
    if (done) return;
    done = true;
    sim::cb_initialize();
    sim::store_constants_first();
    sim::store_constants_second();
    sim::set_deck_defaults();
    auto& c = CB;
    c.NMAX = NODES;

    // the conversions of a new run (the deck gives TEMP0 in degrees C)
    c.TEMP0 = c.TEMP0 + c.TKELV;
    c.LNTREF = std::log(c.TREF);
    c.HMUN1 *= c.HALF, c.HMUN2 *= c.HALF, c.HMUP1 *= c.HALF, c.HMUP2 *= c.HALF;
    c.HMUN8 /= c.CSCALE, c.HMUP8 /= c.CSCALE;
    c.MOBC1 = 1.1e16 / c.CSCALE;
    c.MOBC2 = 6.85e14 / c.CSCALE;
    c.AN0 *= c.CSCALE, c.ANTK1 *= c.CSCALE, c.ANTK2 *= c.CSCALE;
    c.AP0 *= c.CSCALE, c.APTK1 *= c.CSCALE, c.APTK2 *= c.CSCALE;
    const double F = c.HALF * c.TSCALE / (c.Q * c.CSCALE);
    c.ALNMS = c.ALNMA * F, c.ALPMS = c.ALPMA * F;
    c.ALNEXT = c.ALNEX + c.ALNTK * (c.TEMP0 - c.TREF);
    c.ALPEXT = c.ALPEX + c.ALPTK * (c.TEMP0 - c.TREF);
    c.EAVMIN = 1.0e4;
    c.EGCARZ = 1.1188980900 - c.ECARZ, c.EGDVRZ = 1.1188980900 - c.EDVRZ;

    // every level present: both RZ levels (one from each band edge) and the
    // irradiation centres
    c.RZAON = true, c.RZBON = true, c.TKRZA = false, c.TKRZD = true;
    c.HE1 = 1e12;

    for (int i = 1; i <= NODES; ++i) {
        const double x = (i - 0.5) / NODES;  // relative depth
        c.TNODE(i) = 400.0 + 20.0 * x;
        c.NA(i) = 2.2e7 * std::exp(-x * 12.0) + 1e-3;
        c.ND(i) = 7.5e7 * std::exp(-(1.0 - x) * 12.0) + 77.0;
        c.NRZ(i) = 47.0;
        c.N(i) = 1e4 + 1e6 * x;
        c.P(i) = 1e4 + 1e6 * (1.0 - x);
        c.N0(i) = c.ND(i);
        c.P0(i) = 1e-2;
        c.BGNC(i) = 0.01;
        c.BGNV(i) = 0.005;
    }
    for (int i = 1; i <= NODES + 1; ++i) {
        const double x = (i - 1.0) / NODES;
        c.TEMPZ(i) = 400.0 + 20.0 * x;
        c.EFELD(i) = 2.0e5 * std::exp(-40.0 * (x - 0.5) * (x - 0.5)) - 5.0e3;
        c.JN(i) = 50.0 * (1.0 - x) + 1.0;
        c.JP(i) = 50.0 * x - 10.0;
        c.MUN(i) = 1000.0;
        c.MUP(i) = 400.0;
    }
    const int n = NODES;
    sim::BANDT(n);
}

void BM_MOBIL1_AllNodes(benchmark::State& state) {
    set_up_device();
    for (auto _ : state) {
        for (int i = 1; i <= NODES; ++i) sim::MOBIL1(i);
        benchmark::DoNotOptimize(CB.MUN(NODES));
    }
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_MOBIL1_AllNodes);

void BM_HIFLD0(benchmark::State& state) {
    set_up_device();
    for (auto _ : state) {
        // fresh low-field mobilities each time, as the time step hands them over
        state.PauseTiming();
        for (int i = 2; i <= NODES; ++i) CB.MUN(i) = 1000.0, CB.MUP(i) = 400.0;
        state.ResumeTiming();
        sim::HIFLD0();
        benchmark::DoNotOptimize(CB.MUN(NODES / 2));
    }
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_HIFLD0);

void BM_AVALN0(benchmark::State& state) {
    set_up_device();
    for (auto _ : state) {
        sim::AVALN0();
        benchmark::DoNotOptimize(sim::GENAV(NODES / 2));
    }
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_AVALN0);

void BM_AUGER0(benchmark::State& state) {
    set_up_device();
    for (auto _ : state) {
        sim::AUGER0();
        benchmark::DoNotOptimize(CB.REKN(NODES / 2));
    }
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_AUGER0);

void BM_TRPCOF(benchmark::State& state) {
    set_up_device();
    for (auto _ : state) {
        sim::TRPCOF();
        benchmark::DoNotOptimize(CB.KAC2(NODES / 2));
    }
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_TRPCOF);

}  // namespace
