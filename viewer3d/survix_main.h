// Internals of the main program, for the tests: the variables it keeps for
// the whole run and its steps in the order it takes them.
#pragma once

#include <cstdint>

#include "viewer3d/survix_state.h"

namespace survix {

struct RunValues {
    Text24 PLTDIR{"C:\\Kavro_win\\Kavro_plot\\"};
    std::int32_t VIDCON = 0, VIDCUR = 0;
    double ALPHA = 45.0, BETA = 60.0, PER = 200.0;
    std::int32_t HIDDEN = 0;
    std::int32_t LINX = 1, LINT = 1;
    Text7 COL1{"BLACK  "}, COL2{"BLACK  "};
    std::int32_t colour1 = 1;
    std::int32_t NCOL = 8;
    std::int32_t NSEC = 0;
    std::int32_t PAGEW = 0, PAGEH = 0;
    double DT = 0.0, DX = 0.0, DTDX = 0.0;
    double RBOX = 0.0;
};

void widen_equal_bounds(double& lo, double& hi);
void banner();
// Default ranges, range question and the cut of the grid.
void range_step(RunValues& v);
// The z range of the data in use.
void z_range(const RunValues& v);
void z_range_question();
void logarithm(const RunValues& v);
void interpolation(const RunValues& v);
void expansion(RunValues& v);
void scaling(RunValues& v);
void colour_question(RunValues& v);
void view_questions(RunValues& v);
void line_questions(RunValues& v);
// Pictures with the current angles until the user stops turning.
void turning_loop(RunValues& v);

}  // namespace survix
