// The stationary start of the example deck's device: ANF at the deck's
// initial current of 300 A, from the zero-bias equilibrium that a new run
// leaves before it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/physics/anf.h"

namespace {

namespace fs = std::filesystem;
using sim::CB;

// The example deck as a new run of simulation type 4, which sets up the
// device (deck reader, profiles, band quantities, centre coefficients,
// equilibrium, input-data protocol) and hands over without a stationary
// start; the record is kept as that run leaves it.
std::unique_ptr<sim::CBRecord> device_before_anf() {
    const fs::path source = fs::path(KAVRO_SOURCE_DIR);
    std::ifstream in(source / "examples" / "Kavro-input.dat", std::ios::binary);
    if (!in) throw std::runtime_error("example deck not found");
    std::ostringstream deck;
    deck << in.rdbuf() << "LO=F,F,F,F,T,4\n";

    std::string pattern = (fs::temp_directory_path() / "kavro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const fs::path drive = pattern;
    fs::create_directories(drive / "Kavro_win" / "Kavro_dat");
    fs::create_directories(drive / "Kavro_win" / "Kavro_plot");
    std::ofstream(drive / "Kavro_win" / "Kavro-input.dat", std::ios::binary) << deck.str();
    ::setenv("KAVRO_DRIVE_C", drive.c_str(), 1);

    std::istringstream keyboard("\n");
    std::ostringstream screen;
    platform::redirect_console(&keyboard, &screen);
    sim::cb_initialize();
    sim::cbtxt_initialize();
    int status = -1;
    try {
        sim::DEVSIM();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::redirect_console(nullptr, nullptr);
    platform::close_all_units();
    fs::remove_all(drive);
    if (status != 0) throw std::runtime_error("the set-up of the example deck failed");
    return std::make_unique<sim::CBRecord>(CB);
}

void BM_AnfExampleDeck(benchmark::State& state) {
    static const std::unique_ptr<sim::CBRecord> device = device_before_anf();
    for (auto _ : state) {
        state.PauseTiming();
        CB = *device;
        CB.SIMTYP = 0;
        CB.IL = CB.IL0 = CB.IDI = CB.I0;
        state.ResumeTiming();
        sim::ANF();
        benchmark::ClobberMemory();
    }
    state.counters["passes"] = CB.ITNUM;
    state.counters["UDIO"] = CB.UDIO;
}
BENCHMARK(BM_AnfExampleDeck)->Unit(benchmark::kMillisecond);

}  // namespace
