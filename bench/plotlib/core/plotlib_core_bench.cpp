// The GRAMET writer against the plain C formatting of the same fields:
// 10^6 points through qqdrwlin (two 10-character fields per point, eight
// fields to a line) versus snprintf("%10.7f") and fwrite of the same values.
// The GRAMET run also counts the allocations made while it draws: operator
// new calls and the bytes malloc holds (mallinfo2), both expected to stay 0.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"

namespace {

std::atomic<long> newCalls{0};

constexpr int kPoints = 1000000;

// Points spread over the default page (2969 x 2099 page units).
std::vector<double> make_points() {
    std::vector<double> xy(2 * kPoints);
    uint32_t seed = 12345u;
    for (int i = 0; i < kPoints; ++i) {
        seed = seed * 1664525u + 1013904223u;
        xy[2 * i] = (seed >> 8) % 296900u * 0.01;
        seed = seed * 1664525u + 1013904223u;
        xy[2 * i + 1] = (seed >> 8) % 209900u * 0.01;
    }
    return xy;
}

const std::vector<double>& points() {
    static const std::vector<double> xy = make_points();
    return xy;
}

void BM_GrametQqdrwlin(benchmark::State& bench) {
    const std::vector<double>& xy = points();
    int count = 0;
    plotlib::LibraryState* state = plotlib::qqlevel(0, 0, "bench");
    state->level = 1;
    state->deviceCode = 201;
    state->pageWidthDev = 2969;
    state->pageHeightDev = 2099;
    state->deviceScale = 1.0 / 2969;
    state->plotFile = std::fopen("/dev/null", "w");
    state->recordBuffer = static_cast<char*>(std::calloc(82, 1));
    state->recordLength = 80;
    state->recordFill = 0;
    // A first record goes out, so the file's own buffer exists from here on.
    for (int i = 0; i < 100; ++i) plotlib::qqdrwlin(*state, xy[2 * i], xy[2 * i + 1], 2);
    long news = 0;
    long mallocBytes = 0;
    for (auto _ : bench) {
        const long newsBefore = newCalls.load();
        const size_t heldBefore = mallinfo2().uordblks;
        plotlib::qqdrwlin(*state, xy[0], xy[1], 3);
        for (int i = 1; i < kPoints; ++i) plotlib::qqdrwlin(*state, xy[2 * i], xy[2 * i + 1], 2);
        news += newCalls.load() - newsBefore;
        mallocBytes += static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heldBefore);
    }
    bench.counters["new_calls"] = static_cast<double>(news);
    bench.counters["malloc_bytes"] = static_cast<double>(mallocBytes);
    bench.SetItemsProcessed(bench.iterations() * kPoints);
    std::fclose(state->plotFile);
    state->plotFile = nullptr;
    state->level = 0;
    plotlib::qqstslot(1, count);
}
BENCHMARK(BM_GrametQqdrwlin)->Unit(benchmark::kMillisecond);

void BM_SnprintfFwrite(benchmark::State& bench) {
    const std::vector<double>& xy = points();
    std::FILE* out = std::fopen("/dev/null", "w");
    const double s = 1.0 / 2969;
    for (auto _ : bench) {
        char line[96];
        int fill = 0;
        int fields = 0;
        for (int i = 0; i < kPoints; ++i) {
            const double v[2] = {s * xy[2 * i], s * (2099.0 - xy[2 * i + 1])};
            for (double value : v) {
                if (fields == 8) {
                    line[fill++] = '\n';
                    std::fwrite(line, 1, static_cast<size_t>(fill), out);
                    fill = 0;
                    fields = 0;
                }
                fill += std::snprintf(line + fill, sizeof line - static_cast<size_t>(fill), "%10.7f", value);
                ++fields;
            }
        }
        benchmark::DoNotOptimize(fill);
    }
    bench.SetItemsProcessed(bench.iterations() * kPoints);
    std::fclose(out);
}
BENCHMARK(BM_SnprintfFwrite)->Unit(benchmark::kMillisecond);

}  // namespace

// The counting replacement hands out malloc memory and takes it back with
// free; gcc cannot see that the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
