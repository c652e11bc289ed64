// SWST, the transient loop: chooses each step, lets UPDATE solve it, halves
// the step after a failed attempt, and after an accepted step checks the
// elapsed-time limit, the hourly restart save and Ctrl+Break, writes the
// outputs that are due and grows the step. It also resumes a restart run at
// the place where the saving run stopped. The run ends inside it through
// PRGEND.
#include "simulator/transient/swst.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/break_signal.h"
#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_writers.h"
#include "simulator/transient/subpse.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// The stages of one pass of the loop, in the order they are taken.
enum class Stage { Schedule, Attempt, Accepted, SaveMark, OutputDue, Output, TimePoint, Growth };

// The loop's position that lives only within one call: the time before the
// step, and the entry mode M of a resumed run until it is consumed.
struct LoopState {
    double told = 0.0;
    int mode = 0;
};

bool errors_to_protocol() { return CB.IUERR == CB.IUPROT; }

void announce(int lines) {
    if (errors_to_protocol()) NEWPAG(CB.IUPROT, CB.LINES, lines);
}

// The picture and the point that the end of the saving run wrote, or failed
// to write, are written again under their old numbers.
void drop_pending_picture(LoopState& s) {
    if (s.mode == 6 || s.mode == 12) {
        --CB.PXZ;
        s.mode = 0;
    }
}

// Heading of the step trace after a result block (lead = form feed) or on
// resumption (lead = blank).
void trace_heading(const char* lead) {
    platform::write_fmt(CB.IUPROT, "(A1, /, A, /)", {std::string(lead), MSG(123)});
}

void trace_line() {
    const CBRecord& c = CB;
    platform::write_fmt(c.IUERR, "(A, 1PD14.7, A, 1PD10.3, A, 1PD10.3, A, L1, A, 3L1, 1X, 3L1)",
                        {" T=", c.T * c.TSCALE, " s. H=", c.H * c.TSCALE, " s. DELTA=", c.DELTA, "  CONVGD=",
                         c.CONVGD, "  KONV=", c.KONV(1), c.KONV(2), c.KONV(3), c.KONV(4), c.KONV(5), c.KONV(6)});
}

[[noreturn]] void elapsed_time_exceeded(LoopState& s) {
    announce(2);
    platform::write_fmt(CB.IUERR, "(/, A, F10.3, A)", {MSG(127), CB.CPUMAX, MSG(128)});
    drop_pending_picture(s);
    PRGEND(6);
}

[[noreturn]] void break_pressed(LoopState& s) {
    announce(3);
    const platform::FText<40> name(platform::unit_name(CB.IURST));
    platform::write_fmt(CB.IUERR, "(/, A, /, A, /, A, /, /, A40)", {MSG(124), MSG(125), " ", name});
    drop_pending_picture(s);
    PRGEND(6);
}

// The output interval from the output start on.
double regular_output_interval() {
    const CBRecord& c = CB;
    return (c.TFINS - c.TANFS) / double(std::max(c.DTOUT - 1, 1));
}

void start_new_run() {
    CBRecord& c = CB;
    c.OUTDUE = (c.DTOUT != 0);
    c.DTOUTS = c.TANFS;
    c.NGOOD = 3;
    if (std::fabs(c.TANFS) <= c.TINY) c.DTOUTS = regular_output_interval();
    const double first_limit = c.DTMIN / c.EM8;
    c.DT = (c.HALF * c.DTOUTS < first_limit) ? c.HALF * c.DTOUTS : first_limit;
    c.NITER = 0;
    UPDATE();  // fills the time levels with the start state
}

// Stage 1. Returns the next stage: an attempt, or an output at the present
// time when the gap to the output time is too small for a step.
Stage schedule_next_step(LoopState& s) {
    CBRecord& c = CB;
    const double tol = std::max({c.DTMIN, c.EM12 * c.T, c.EM4 * c.DT});
    if (c.OUTDUE) {
        if (c.T > c.HALF * c.TANFS) c.DTOUTS = regular_output_interval();
        c.TNEXT = c.T + c.DTOUTS;
        if (c.TNEXT + tol >= c.TFINS) c.TNEXT = c.TFINS;
        c.TNEXTF = (c.ONE - c.EM12) * c.TNEXT;
    } else if (c.DTOUT == 0 || c.TNEXT > c.TFINS) {
        // Without outputs the only time the steps must hit is the end time.
        // So it is for a run resumed with an end time before the output time
        // that its image had scheduled: the steps would pass the end time.
        c.TNEXT = c.TFINS;
        c.TNEXTF = (c.ONE - c.EM12) * c.TNEXT;
    }
    c.HITOUT = (c.T + c.DT + tol > c.TNEXT);
    if (c.HITOUT) {
        c.H = c.TNEXT - c.T;
        c.OUTDUE = (c.H <= c.DTMIN && c.DTOUT != 0);
        if (c.OUTDUE) return Stage::Output;
    } else {
        c.H = c.DT;
    }
    s.told = c.T;
    return Stage::Attempt;
}

// Stage 2: attempts until one is accepted; halves the step after each failure.
void attempt_step(LoopState& s) {
    CBRecord& c = CB;
    for (;;) {
        c.T = s.told + c.H;
        // A step too small to move the time on would be taken over and over.
        if (!(c.T > s.told)) transient_no_convergence();
        UPDATE();
        if (!c.ZKURZ) trace_line();
        if (c.CONVGD) {
            // The raise to the smallest step was for this step only: the next
            // one has its error control and its pass limit again.
            c.DTCLMP = false;
            return;
        }
        if (c.H <= c.DTMIN) transient_no_convergence();
        c.H = (c.HALF * c.H <= c.DTMIN) ? c.DTMIN : c.HALF * c.H;
        c.HITOUT = false;
        c.DTCLMP = false;
        if (c.H < c.DTMINS) {
            c.H = c.DTMINS;
            c.DTCLMP = true;
        }
        c.NGOOD = 0;
        // UPDATE has set the time back: the transient is repeated from time zero.
        if (std::fabs(c.T) <= c.TINY) s.told = c.T;
    }
}

// Stage 3 up to the restart save.
void after_accepted_step(LoopState& s) {
    CBRecord& c = CB;
    if (!c.HITOUT) {
        if (c.DTMAXO <= c.H) c.DTMAXO = c.H;
        if (c.DTMINO >= c.H) c.DTMINO = c.H;
    }
    ++c.NSTEP;
    CLOCK(c.TSTART, c.TELAPS);
    if (c.TELAPS - c.TELAP0 > c.CPUMAX) elapsed_time_exceeded(s);
    if (c.TELAPS - c.TLSAVE > c.TSAVE) {
        int flag = 0;
        WRREST(flag);
        c.TLSAVE = c.TELAPS;
    }
}

// Stage 3 from the Ctrl+Break poll on (screen mode only).
void poll_break(LoopState& s) {
    if (!CB.DIALOG) return;
    platform::install_break_handler_once(BRKHND);
    if (BRKFLG.load() != 0) break_pressed(s);
}

// Stage 4. The end time always has its output; a run resumed beyond a new,
// earlier end time has it there, although the schedule it brings still
// points to a later output time.
void decide_output() {
    CBRecord& c = CB;
    const bool every_nth =
        c.DTOUT < 0 && c.PTZ > 0 && c.PTZ % std::abs(c.DTOUT) == 0;
    c.OUTDUE = c.DTOUT != 0 && (c.T >= c.TNEXTF || c.T >= c.TLOOP || c.DTOUT == -1 || every_nth);
}

// Stage 5.
void write_output(LoopState& s) {
    CBRecord& c = CB;
    if (!c.OUTDUE) return;
    drop_pending_picture(s);
    s.mode = 0;
    int flag = 0;
    WRDATX(flag);
    if (c.DIALOG) {
        RESOUT(2);
        if (c.T < c.TLOOP) SUBPSE(c.IUKEY, c.IUSCR, c.TSTART, c.TELAPS, c.PXZ, c.WINFLG);
    }
    if (!c.ZKURZ || c.T >= c.TLOOP || c.T <= (c.ONE + c.EM12) * c.TANFS) RESOUT(3);
    if (c.T < c.TLOOP && !c.DIALOG && !c.ZKURZ) trace_heading("\f");
}

// Stage 6.
void write_time_point(LoopState& s) {
    if (s.mode == 13) {
        --CB.PTZ;
        s.mode = 0;
    }
    int flag = 0;
    WRDATT(flag);
}

// Stage 7: step growth and the end test.
void grow_step() {
    CBRecord& c = CB;
    if (!c.HITOUT) {
        ++c.NGOOD;
        if (c.NGOOD > 4 && c.DELTA <= c.QUART) {
            c.NGOOD = 0;
            c.H = std::min({c.TWO * c.H, c.DTOUTS, c.DTMAXS});
        }
        c.DT = c.H;
    }
    if (c.T >= c.TLOOP) PRGEND(1);
}

// Where the loop is entered: a new run, or the stage at which the saving run stopped.
Stage entry_stage(LoopState& s) {
    CBRecord& c = CB;
    const int m = s.mode;
    const bool resumable = m == 0 || m == 1 || m == 2 || m == 6 || m == 12 || m == 13;
    if (!c.RSTART || !resumable) {
        start_new_run();
        return Stage::Schedule;
    }
    // A normal end resumed at or beyond the new end time takes no step: with
    // outputs, the schedule makes one more at the present time (a repeated
    // time point) and the run ends again. Without outputs nothing is left to
    // do, and a step from here would have no length. Any other end resumed
    // there goes through its remaining stages without a step: the output of
    // the end time, the time point, and the normal end.
    if (m == 1 && c.T >= c.TLOOP && c.DTOUT == 0) PRGEND(1);
    if (m == 0) return Stage::SaveMark;
    if (m == 1) return Stage::Schedule;
    if (c.T < c.TLOOP && !c.DIALOG && !c.ZKURZ) trace_heading(" ");
    switch (m) {
    case 2:
        return Stage::Growth;
    case 6:
        return Stage::OutputDue;
    case 12:
        return Stage::Output;
    default:
        return Stage::TimePoint;
    }
}

}  // namespace

void transient_no_convergence() {
    const CBRecord& c = CB;
    announce(3);
    platform::write_fmt(c.IUERR, "(/, A, /, A, 1PD14.7, A, 1PD10.3, A)",
                        {MSG(126), " T=", c.T * c.TSCALE, " s.  H=", c.H * c.TSCALE, " s."});
    PRGEND(4);
}

void SWST() {
    CBRecord& c = CB;
    LoopState s;
    s.mode = c.ENTMOD;
    c.ENTMOD = 0;  // every periodic save of this run carries 0

    Stage stage = entry_stage(s);
    for (;;) {
        switch (stage) {
        case Stage::Schedule:
            stage = schedule_next_step(s);
            break;
        case Stage::Attempt:
            attempt_step(s);
            stage = Stage::Accepted;
            break;
        case Stage::Accepted:
            after_accepted_step(s);
            poll_break(s);
            stage = Stage::OutputDue;
            break;
        case Stage::SaveMark:
            // Resumption after a periodic save: the save is the one just loaded.
            c.TLSAVE = c.TELAPS;
            poll_break(s);
            stage = Stage::OutputDue;
            break;
        case Stage::OutputDue:
            decide_output();
            stage = Stage::Output;
            break;
        case Stage::Output:
            write_output(s);
            stage = Stage::TimePoint;
            break;
        case Stage::TimePoint:
            write_time_point(s);
            stage = Stage::Growth;
            break;
        case Stage::Growth:
            grow_step();
            stage = Stage::Schedule;
            break;
        }
    }
}

}  // namespace sim
