// One Newton pass of the transient at 999 nodes, on the reverse recovery of a
// p+ n- n+ diode (1 cm**2, 120 um, Gaussian emitters 1e19, base 1e14, 1 us
// lifetimes, 100 A forward switched through 1 uH into -100 V).
//
// The set-up runs the simulator in-process on a temporary drive C: a new run
// of the deck below to 1.5 us, half a microsecond after the current crossed
// zero, through the program's own transient loop. It then enters the next time
// step as the step routine does (step from the loop's step size, predictor,
// time-derivative factors) and keeps that state: the whole record and the
// step's working values. Every benchmark starts from it. The bench calls the
// stages itself, in the step routine's order; at the set-up its sequence for
// the whole step must leave the record bit for bit as the step routine
// itself does, or every benchmark reports an error.
//
// One pass is evaluate (terminal voltages, circuit, contact currents, physics
// update, recombination totals, currents, residuals and convergence test),
// Newton matrix and coupled solve. Each stage is also timed alone, from the
// state the pass hands it.
//
// How a benchmark restores its start without copying the 1.7 MB record every
// time: the reference run of the timed body tells which arrays of the record
// it changed; each iteration copies back just those (outside the timed
// interval; the times are taken with the manual clock) and afterwards checks
// them bit for bit against the reference result, so a body that no longer
// reproduces its result, or a set-up that went wrong, stops the benchmark
// with an error instead of measuring something else. After the loop the
// whole record is compared once more.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/transient/update_stages.h"

namespace {

namespace fs = std::filesystem;
using sim::CB;
using sim::CBRecord;
using sim::STEPW;
using sim::StepWork;

// Where the transient is stopped (s): during the reverse current, before
// its peak.
constexpr double STOP_TIME = 1.5e-6;
constexpr int MESH_NODES = 999;

// The device and circuit as a deck. The mesh: 0.001 um steps at both
// contacts, 0.05 um over the 15 um of each emitter, 0.125 um over the first
// and last 4.75 um of the base and 0.25 um in between: 1000 intervals,
// 120.002 um.
std::string recovery_deck() {
    return "! PIN 120um 1e19 gauss p+ / 1e14 n- / 1e19 gauss n+, 1 cm2, -100 A/us\n"
           "! mesh 999 nodes; tau 1e-06 s; TFIN 1.5e-06 s\n"
           "TI=0.0,1.5E-06,16,32000.0,2.5E-8,1.0E-09,1.0E-16\n"
           "LO=F,F,F,T,F,0,1.0E-3,UL\n"
           "DX=1.0E-07\n"
           "DX=300*5.0E-06\n"
           "DX=38*1.25E-05\n"
           "DX=322*2.5E-05\n"
           "DX=38*1.25E-05\n"
           "DX=300*5.0E-06\n"
           "DX=1.0E-07\n"
           "UI=100.0,1.0E-6,100.0,27.0,1.0,1.0E-3,1.0E30,1.0E-3,1.0E30,1.0E30\n"
           "RW=1.0E-3\n"
           "RC=1.0E12,1.0E-18,0.0,0.0\n"
           "P1=2,1.0009557E-3,1.0E19,1.0E14\n"
           "N1=2,1.0009557E-3,1.0E19,1.0E14\n"
           "NDW=1.0E14\n"
           "NRZW=0.0\n"
           "SR=1,1.0E30,1.0\n"
           "TNW=1.0E-06\n"
           "TPW=1.0E-06\n"
           "BG=F,F,0,0.0,0.0\n"
           "SU=1.0E10,0.0,1.0E10,0.0,1.0E10,0.0,1.0E10,0.0\n"
           "AU=T,1.8E-31,0.0,0.0,8.3E-32,0.0,0.0\n"
           "AV=F\n"
           "MUT=0\n"
           "MUN=88.0,1252.0,0.0,0.0,0.88,0.0,0.0,1.26E17,0.0\n"
           "MUP=130.0,370.0,0.0,0.0,1.25,0.0,0.0,8.0E17,0.0\n"
           "MUE=T,2.0,0.0,1.38E7,0.0,1.0,0.0,9.0E6,0.0\n";
}

// ---- The record in pieces: each mesh array, then everything from the
// profile bounds on (scalars, integers, logicals, codes) as one piece.
struct Piece {
    std::size_t offset, bytes;
    const char* name;
};

// The mesh arrays of the record in their order.
#define KAVRO_RECORD_ARRAYS(F) \
    F(DX) F(EFELD) F(EPSZ) F(XZ) F(JDI) F(JN) F(JP) F(MUN) F(MUP) F(HBGN) F(TEMPZ) F(X) F(AKZX) F(AKZ0) F(DONX) \
    F(DON0) F(NRZX) F(NRZ0) F(TAUNX) F(TAUN0) F(TAUPX) F(TAUP0) F(LZEIT) F(LWERT) F(RZEIT) F(RWERT) F(IGZEIT) \
    F(IGWERT) F(TNODE) F(TEMPLI) F(TEMPRE) F(BGNC) F(BGNV) F(DXZ) F(CDIV) F(UTDX) F(NTOT) F(N) F(P) F(N0) F(P0) \
    F(NA) F(ND) F(NRZ) F(NIRR) F(NKHE) F(NAHE) F(NVHE) F(TAUNM) F(TAUPM) F(EG) F(NC) F(NV) F(NI2) F(EFN) F(EFP) \
    F(BN) F(BNM) F(DBN) F(DBNM) F(BP) F(BPM) F(DBP) F(DBPM) F(KDC) F(KDV) F(KAC) F(KAV) F(KAC2) F(KAV2) F(KDC2) \
    F(KDV2) F(KACPT) F(KAVPT) F(KDCPT) F(KDVPT) F(KACAZ) F(KAVAZ) F(KACVZ) F(KAVVZ) F(KDCKZ) F(KDVKZ) F(RNDO) \
    F(RPDO) F(RNAK) F(RPAK) F(ANRZ) F(APRZ) F(BNRZ) F(BPRZ) F(CNPTA) F(CPPTA) F(CNPTD) F(CPPTD) F(CNAZ) F(CPAZ) \
    F(CNVZ) F(CPVZ) F(CNKZ) F(CPKZ) F(NDP) F(NAN_) F(NRZN) F(NRZP) F(NPTP) F(NPTN) F(NAZN) F(NVZN) F(NKZP) \
    F(DNPTPN) F(DNPTPP) F(DNPTNN) F(DNPTNP) F(DNAZNN) F(DNAZNP) F(DNVZNN) F(DNVZNP) F(DNKZPN) F(DNKZPP) F(NDP1) \
    F(NDP2) F(NAN1) F(NAN2) F(NRZN1) F(NRZN2) F(NRZP1) F(NRZP2) F(NPTP1) F(NPTP2) F(NPTN1) F(NPTN2) F(NAZN1) \
    F(NAZN2) F(NVZN1) F(NVZN2) F(NKZP1) F(NKZP2) F(DMNDN) F(DMNDP) F(DMPDN) F(DMPDP) F(DJNDN) F(DJNDP) F(DJPDN) \
    F(DJPDP) F(REKN) F(REKP) F(DRNDN) F(DRNDP) F(DRPDN) F(DRPDP) F(RCNDO) F(RCNAK) F(RCNRZA) F(RCNRZD) F(RCNPTA) \
    F(RCNPTD) F(RCNAZ) F(RCNVZ) F(RCNKZ) F(RCPDO) F(RCPAK) F(RCPRZA) F(RCPRZD) F(RCPPTA) F(RCPPTD) F(RCPAZ) \
    F(RCPVZ) F(RCPKZ) F(FN) F(FP) F(DFNDN) F(DFNDP) F(DFPDN) F(DFPDP) F(DFNDEL) F(DFNDER) F(DFPDEL) F(DFPDER) \
    F(DFEDNL) F(DFEDNR) F(DFEDPL) F(DFEDPR) F(DFEDE) F(AEJ) F(N1) F(N2) F(N3) F(P1) F(P2) F(P3) F(EFELD1) \
    F(EFELD2) F(EFELD3) F(TNODE1) F(TNODE2) F(TNODE3) F(TEMPLI1) F(TEMPLI2) F(TEMPLI3) F(TEMPRE1) F(TEMPRE2) \
    F(TEMPRE3)

std::vector<Piece> record_pieces() {
#define KAVRO_PIECE(f) Piece{offsetof(CBRecord, f), sizeof(CBRecord::f), #f},
    std::vector<Piece> pieces{KAVRO_RECORD_ARRAYS(KAVRO_PIECE)};
#undef KAVRO_PIECE
    pieces.push_back({offsetof(CBRecord, PRFLIM), sizeof(CBRecord) - offsetof(CBRecord, PRFLIM), "scalars"});
    // The pieces must cover the record without gaps, or a restore would
    // leave something out.
    std::size_t at = 0;
    for (const Piece& p : pieces) {
        if (p.offset != at) throw std::logic_error(std::string("the record has a gap before ") + p.name);
        at += p.bytes;
    }
    return pieces;
}

const std::vector<Piece>& pieces() {
    static const std::vector<Piece> all = record_pieces();
    return all;
}

const char* bytes_of(const CBRecord& r) { return reinterpret_cast<const char*>(&r); }
char* bytes_of(CBRecord& r) { return reinterpret_cast<char*>(&r); }

// The record and the step's working values at one moment.
struct Snapshot {
    std::unique_ptr<CBRecord> cb = std::make_unique<CBRecord>();
    StepWork stepw;

    static Snapshot take() {
        Snapshot s;
        *s.cb = CB;
        s.stepw = STEPW;
        return s;
    }
    void put_back() const {
        CB = *cb;
        STEPW = stepw;
    }
};

// The pieces in which two records differ.
std::vector<Piece> changed_pieces(const CBRecord& before, const CBRecord& after) {
    std::vector<Piece> changed;
    for (const Piece& p : pieces())
        if (std::memcmp(bytes_of(before) + p.offset, bytes_of(after) + p.offset, p.bytes) != 0)
            changed.push_back(p);
    return changed;
}

// "" when CB holds the reference in the given pieces, else what differs.
std::string compare(const std::vector<Piece>& which, const CBRecord& reference) {
    for (const Piece& p : which) {
        const char* got = bytes_of(CB) + p.offset;
        const char* want = bytes_of(reference) + p.offset;
        if (std::memcmp(got, want, p.bytes) == 0) continue;
        std::string what = std::string(p.name) + " differs from the reference run";
        if (p.offset < offsetof(CBRecord, PRFLIM)) {
            double worst = 0.0;
            for (std::size_t b = 0; b < p.bytes; b += sizeof(double)) {
                double x, y;
                std::memcpy(&x, got + b, sizeof x);
                std::memcpy(&y, want + b, sizeof y);
                if (x == y) continue;
                worst = std::max(worst, std::fabs(x - y) / std::max(std::fabs(x), std::fabs(y)));
            }
            char text[64];
            std::snprintf(text, sizeof text, " (largest relative difference %.3g)", worst);
            what += text;
        }
        return what;
    }
    return "";
}

// ---- The pass in stages, as the step routine runs it.

void evaluate() { sim::step_evaluate_pass(); }

bool pass_converged() { return bool(CB.KONV(2)) && bool(CB.KONV(3)) && bool(CB.KONV(4)); }

void full_pass() {
    evaluate();
    sim::step_newton_matrix();
    sim::step_coupled_solve();
}

// The passes of the step until the convergence test passes (at most 50);
// the number of evaluations, or -1 when the step routine would give the
// attempt up.
int attempt() {
    for (int pass = 1; pass <= 50; ++pass) {
        evaluate();
        if (pass_converged()) return pass;
        if (!CB.CONVGD) return -1;
        sim::step_newton_matrix();
        sim::step_coupled_solve();
    }
    return -1;
}

struct Stage {
    const char* name;
    void (*run)();
};
const Stage STAGES[] = {
    {"head", sim::step_pass_head},
    {"physics_update", sim::step_physics_update},
    {"recombination_totals", sim::step_recombination_totals},
    {"currents", sim::step_currents},
    {"residuals_and_convergence", sim::step_residuals_and_convergence},
    {"newton_matrix", sim::step_newton_matrix},
    {"coupled_solve", sim::step_coupled_solve},
};
constexpr int STAGE_COUNT = int(std::size(STAGES));

// ---- The set-up.

// Runs the deck as a new run to its end time; the record stays as the
// transient loop leaves it.
void run_to_stop_time(std::istringstream& keyboard, std::ostringstream& screen) {
    std::string pattern = (fs::temp_directory_path() / "kavro-pass-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const fs::path drive = pattern;
    fs::create_directories(drive / "Kavro_win" / "Kavro_dat");
    fs::create_directories(drive / "Kavro_win" / "Kavro_plot");
    std::ofstream(drive / "Kavro_win" / "Kavro-input.dat", std::ios::binary) << recovery_deck();
    ::setenv("KAVRO_DRIVE_C", drive.c_str(), 1);
    ::setenv("KAVRO_HEADLESS", "1", 1);

    platform::redirect_console(&keyboard, &screen);
    sim::cb_initialize();
    sim::cbtxt_initialize();
    int status = -1;
    try {
        sim::DEVSIM();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    } catch (...) {
        platform::close_all_units();
        fs::remove_all(drive);
        throw;
    }
    platform::close_all_units();
    std::string protocol_tail;
    if (status != 0) {
        // The end of the protocol says why.
        std::ifstream in(drive / "Kavro_win" / "Kavro-output.dat", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        protocol_tail = text.str();
        if (protocol_tail.size() > 600) protocol_tail.erase(0, protocol_tail.size() - 600);
    }
    fs::remove_all(drive);
    if (status != 0)
        throw std::runtime_error("the run to " + std::to_string(STOP_TIME) + " s ended with status " +
                                 std::to_string(status) + "; the protocol ends:\n" + protocol_tail);
}

// The next step as the transient loop schedules it: the loop's step size
// (the run has no output time left to shorten it).
void schedule_next_step() {
    CBRecord& c = CB;
    c.H = c.DT;
    c.T = c.TOLD1 + c.H;
}

// What the step routine does before its first pass: the step's working
// values, the predictor, the time-derivative factors.
void enter_step() {
    if (!sim::step_enter_attempt()) throw std::runtime_error("the density band cut the prediction of the step");
}

// The bench's own sequence of the step routine (entry, passes, acceptance),
// from the scheduled step, must leave the record exactly as the step routine
// itself did (`real`): else the passes timed here are no longer the
// program's.
void check_against_step_routine(const Snapshot& real) {
    enter_step();
    if (attempt() < 0) throw std::runtime_error("the step does not converge");
    CB.CONVGD = true;
    if (std::fabs(CB.TOLD1) <= CB.TINY)
        sim::step_accept_shift();
    else
        sim::step_error_estimate();
    const std::string difference = compare(pieces(), *real.cb);
    if (!difference.empty())
        throw std::runtime_error("the bench's passes no longer match the step routine: " + difference);
    if (std::memcmp(&STEPW, &real.stepw, sizeof STEPW) != 0)
        throw std::runtime_error("the bench's passes no longer match the step routine: the step's working values differ");
}

bool densities_sane(const CBRecord& r) {
    for (int i = 1; i <= r.NMAX; ++i)
        if (!(r.N(i) > 0.0 && r.P(i) > 0.0 && std::isfinite(r.N(i)) && std::isfinite(r.P(i)) &&
              std::isfinite(r.EFELD(i))))
            return false;
    return true;
}

// A timed body with its start, its reference result and the pieces it changes.
struct Case {
    Snapshot start, result;
    std::vector<Piece> changed;

    void run_reference(void (*body)()) {
        start.put_back();
        body();
        result = Snapshot::take();
        changed = changed_pieces(*start.cb, *result.cb);
    }
};

struct Setup {
    std::string error;  // empty when everything below is valid
    double time_s = 0, step_s = 0, current_a = 0;
    int step_passes = 0, current_loops = 0;
    Case pass, step;
    Case stage[STAGE_COUNT];
};

// The console of the simulator from the set-up on; a pass that fails writes
// its message to it.
std::istringstream KEYBOARD("\n");
std::ostringstream SCREEN;

void build(Setup& s) {
    run_to_stop_time(KEYBOARD, SCREEN);
    CBRecord& c = CB;
    // The files of the run are gone: messages go to the screen.
    SCREEN.str("");
    c.IUERR = platform::SCREEN_UNIT;
    if (c.NMAX != MESH_NODES) throw std::runtime_error("the mesh has " + std::to_string(c.NMAX) + " nodes");
    if (std::fabs(c.T * c.TSCALE - STOP_TIME) > 1e-3 * STOP_TIME)
        throw std::runtime_error("the run stopped at " + std::to_string(c.T * c.TSCALE) + " s");
    if (!(c.IDI < 0.0)) throw std::runtime_error("no reverse current at the stop time");

    // The whole step by the step routine itself, then by the bench's sequence.
    schedule_next_step();
    s.step.start = Snapshot::take();
    s.step.run_reference(sim::UPDATE);
    if (!s.step.result.cb->CONVGD) throw std::runtime_error("the step routine did not accept the step");
    s.step_passes = s.step.result.cb->ITNUM;
    if (!densities_sane(*s.step.result.cb)) throw std::runtime_error("the step left densities that are not positive");
    s.step.start.put_back();
    check_against_step_routine(s.step.result);

    s.step.start.put_back();
    enter_step();
    const Snapshot entry = Snapshot::take();
    s.time_s = c.T * c.TSCALE;
    s.step_s = c.H * c.TSCALE;

    // One pass in one go, then stage by stage: each stage's start is the
    // result of the one before.
    s.pass.start = Snapshot::take();
    s.pass.run_reference(full_pass);
    entry.put_back();
    for (int k = 0; k < STAGE_COUNT; ++k) {
        s.stage[k].start = Snapshot::take();
        s.stage[k].run_reference(STAGES[k].run);
        if (STAGES[k].run == sim::step_residuals_and_convergence && (pass_converged() || !CB.CONVGD))
            throw std::runtime_error("the first pass of the step does not go on to the Newton matrix");
    }
    if (!compare(pieces(), *s.pass.result.cb).empty())
        throw std::runtime_error("the pass stage by stage differs from the pass in one go");
    s.current_loops = CB.ITROOT;
    s.current_a = CB.IDI;
    if (!densities_sane(*s.pass.result.cb)) throw std::runtime_error("the pass left densities that are not positive");
}

const Setup& setup() {
    static const std::unique_ptr<Setup> s = [] {
        auto made = std::make_unique<Setup>();
        try {
            build(*made);
        } catch (const std::exception& e) {
            made->error = e.what();
        } catch (const platform::ProgramStop& stop) {
            made->error = "the set-up ended the program with status " + std::to_string(stop.status) + ":" +
                          SCREEN.str();
        }
        return made;
    }();
    return *s;
}

// Times `body` from the case's start: iteration by iteration the changed
// pieces are copied back, the body timed, its result checked. Besides the
// mean that the benchmark reports, the counters median_us and min_us give the
// median and the fastest single iteration: on a machine shared with other
// work a few preempted iterations move the mean, not these. Returns false
// after an error was reported.
bool time_case(benchmark::State& state, const Case& cs, void (*body)()) {
    cs.start.put_back();
    std::vector<double> times;
    times.reserve(std::size_t(state.max_iterations));
    std::string failure;
    for (auto _ : state) {
        for (const Piece& p : cs.changed)
            std::memcpy(bytes_of(CB) + p.offset, bytes_of(*cs.start.cb) + p.offset, p.bytes);
        STEPW = cs.start.stepw;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            body();
        } catch (const platform::ProgramStop& stop) {
            failure = "the body ended the program with status " + std::to_string(stop.status) + ":" + SCREEN.str();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(dt);
        times.push_back(dt);
        if (failure.empty()) failure = compare(cs.changed, *cs.result.cb);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return false;
        }
    }
    failure = compare(pieces(), *cs.result.cb);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return false;
    }
    if (!times.empty()) {
        const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        state.counters["median_us"] = *middle * 1e6;
        state.counters["min_us"] = *std::min_element(times.begin(), times.end()) * 1e6;
    }
    return true;
}

bool ready(benchmark::State& state) {
    const Setup& s = setup();
    if (s.error.empty()) return true;
    state.SkipWithError(("set-up failed: " + s.error).c_str());
    for (auto _ : state) {
    }
    return false;
}

void describe(benchmark::State& state, const Setup& s) {
    state.counters["t_us"] = s.time_s * 1e6;
    state.counters["h_ns"] = s.step_s * 1e9;
    state.counters["IDI_A"] = s.current_a;
    state.counters["nodes"] = MESH_NODES;
}

// With repetitions, the fastest one: the others were slowed by whatever else
// ran on the machine.
double fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// One whole pass: evaluate, Newton matrix, coupled solve.
void BM_NewtonPass(benchmark::State& state) {
    if (!ready(state)) return;
    const Setup& s = setup();
    if (!time_case(state, s.pass, full_pass)) return;
    describe(state, s);
    state.counters["current_loops"] = s.current_loops;
}
BENCHMARK(BM_NewtonPass)->UseManualTime()->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// The whole time step by the program's step routine: predictor, the passes
// until the convergence test passes (the last one stops after its
// evaluation), error estimate and acceptance. us_per_pass is the median time
// of the step per evaluation.
void BM_Step(benchmark::State& state) {
    if (!ready(state)) return;
    const Setup& s = setup();
    if (!time_case(state, s.step, sim::UPDATE)) return;
    describe(state, s);
    state.counters["passes"] = s.step_passes;
    state.counters["us_per_pass"] = state.counters["median_us"] / s.step_passes;
}
BENCHMARK(BM_Step)->UseManualTime()->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// One stage of the pass, from the state the stages before it leave.
void BM_PassStage(benchmark::State& state) {
    if (!ready(state)) return;
    const Setup& s = setup();
    const int k = int(state.range(0));
    if (!time_case(state, s.stage[k], STAGES[k].run)) return;
    state.SetLabel(STAGES[k].name);
}
BENCHMARK(BM_PassStage)->DenseRange(0, STAGE_COUNT - 1)->UseManualTime()->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

}  // namespace
