// The ranges of the axes: the data ranges, their display on the console,
// the question whether to keep them, and otherwise the bounds asked group by
// group, with the rules that keep a zero line visible.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "postproc/rdreal.h"
#include "viewer2d/curvix_state.h"

namespace curvix {

namespace {

constexpr double TINY = 1.0e-15;
constexpr std::size_t ANSWER_LENGTH = 20;

// Minimum and maximum of values first..n through get(k), strict comparisons
// from the first value on; `start` tells whether lo and hi are to be started
// from the first value (else they are widened).
template <typename Get>
void widen(double& lo, double& hi, bool start, int n, Get get) {
    if (n < 1) return;
    if (start) {
        lo = get(1);
        hi = get(1);
    }
    for (int k = 1; k <= n; ++k) {
        const double v = get(k);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
}

void range_line(std::string_view low_label, double low, std::string_view high_label, double high,
                std::string_view unit) {
    platform::write_fmt(platform::SCREEN_UNIT, "(A6, 1PE14.7, A7, 1PE14.7, A2)",
                        {low_label, low, high_label, high, unit});
}

// One question of a group: the prompt, one line; a blank answer leaves the
// bound as it is. False when the number parser refused the answer (the bound
// then holds 0).
bool ask_bound(int prompt, double& bound) {
    write_msg(prompt);
    std::string answer = read_line();
    answer.resize(ANSWER_LENGTH, ' ');
    if (answer.find_first_not_of(' ') == std::string::npos) return true;
    bool ok = true;
    postproc::RDREAL(answer, bound, ok, messages::CURVIX_MESSAGES, LANG);
    return ok;
}

// A group of two questions, asked again from its first question until both
// answers parse and the upper bound lies above the lower. `ask_high` tells,
// at the moment the second question is due, whether it is asked.
template <typename AskHigh>
void group(int low_prompt, double& low, int high_prompt, double& high, AskHigh ask_high) {
    for (;;) {
        if (ask_bound(low_prompt, low)) {
            if (!ask_high() || ask_bound(high_prompt, high)) {
                if (high > low) return;
            }
        }
        before_repeat();
    }
}

void group(int low_prompt, double& low, int high_prompt, double& high) {
    group(low_prompt, low, high_prompt, high, [] { return true; });
}

// The rule of a group that ends at zero: a maximum at zero moves just above
// zero, then a minimum at zero just below.
void keep_zero_line(double& low, double& high) {
    if (std::fabs(high) < TINY) high = 0.001 * std::fabs(low);
    if (std::fabs(low) < TINY) low = -0.001 * std::fabs(high);
}

}  // namespace

void data_ranges() {
    CB2DRecord& s = CB2D;
    const int n = s.NPT;
    if (s.MODE == 'n') {
        s.IFLAG = 0;
        s.UFLAG = 0;
        s.PFLAG = 0;
        for (int i = 1; i <= s.NFILES; ++i) {
            auto value = [i](int k) { return CB2D.YVAL(i, k); };
            switch (s.UNITCH(i)) {
                case 'A':
                    widen(s.IMIN, s.IMAX, s.IFLAG == 0, n, value);
                    s.IFLAG = 1;
                    break;
                case 'V':
                    widen(s.UMIN, s.UMAX, s.UFLAG == 0, n, value);
                    s.UFLAG = 1;
                    break;
                case 'W':
                    widen(s.PMIN, s.PMAX, s.PFLAG == 0, n, value);
                    s.PFLAG = 1;
                    break;
                default:
                    break;
            }
        }
    } else {
        const int iu = s.IU;
        widen(s.UMIN, s.UMAX, true, n, [iu](int k) { return CB2D.YVAL(iu, k); });
    }
    widen(s.TMIN, s.TMAX, true, n, [](int k) { return CB2D.TVAL(k); });
}

void show_ranges(bool after_dialogue) {
    const CB2DRecord& s = CB2D;
    if (s.MODE == 'y') {
        range_line(" imin=", s.TMIN, " imax=", s.TMAX, " A");
        range_line(" umin=", s.UMIN, " umax=", s.UMAX, " V");
    } else {
        range_line(" tmin=", s.TMIN, " tmax=", s.TMAX, after_dialogue ? " s" : " S");
        if (s.IFLAG == 1) range_line(" imin=", s.IMIN, " imax=", s.IMAX, " A");
        if (s.UFLAG == 1) range_line(" umin=", s.UMIN, " umax=", s.UMAX, " V");
        if (s.PFLAG == 1) range_line(" pmin=", s.PMIN, " pmax=", s.PMAX, " W");
    }
    write_blank();
}

void range_dialogue() {
    CB2DRecord& s = CB2D;
    for (;;) {
        write_msg(15);
        const std::string answer = read_line();
        const char c = answer.empty() ? ' ' : answer[0];
        if (c == ' ' || c == 'y') return;
        if (c == 'n') break;
        before_repeat();
    }

    if (s.MODE == 'y') {
        group(18, s.TMIN, 19, s.TMAX);
        group(20, s.UMIN, 21, s.UMAX);
    } else {
        group(16, s.TMIN, 17, s.TMAX);
        if (s.IFLAG == 1) {
            group(18, s.IMIN, 19, s.IMAX);
            // A current range that ends at or below zero: the view of the
            // negative current, without a power axis and with the voltage
            // scale ending at zero as well.
            if (s.IMAX < TINY) {
                s.IMAX = 0.001 * std::fabs(s.IMIN);
                s.PFLAG = 0;
                s.UMAX = 0.0;
            }
            if (std::fabs(s.IMIN) < TINY) s.IMIN = -0.001 * std::fabs(s.IMAX);
        }
        if (s.UFLAG == 1) {
            group(20, s.UMIN, 21, s.UMAX, [] { return std::fabs(CB2D.UMAX) >= TINY; });
            keep_zero_line(s.UMIN, s.UMAX);
        }
        if (s.PFLAG == 1) {
            group(22, s.PMIN, 23, s.PMAX);
            keep_zero_line(s.PMIN, s.PMAX);
        }
    }
    show_ranges(true);
}

void widen_empty_ranges() {
    auto widen_equal = [](double& low, double& high) {
        if (low != high) return;
        const double v = low;
        const double w = v == 0.0 ? 1.0 : 0.1 * std::fabs(v);
        high = v + w;
        low = v - w;
        // A value among the denormals has no tenth that moves it.
        if (!(high > low)) {
            high = v + 1.0;
            low = v - 1.0;
        }
    };
    CB2DRecord& s = CB2D;
    widen_equal(s.TMIN, s.TMAX);
    widen_equal(s.IMIN, s.IMAX);
    widen_equal(s.UMIN, s.UMAX);
    widen_equal(s.PMIN, s.PMAX);
}

}  // namespace curvix
