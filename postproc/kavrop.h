// The post-processor KAVROP77: turns the simulator's result files into plot
// files for the viewers, in a console dialogue.
#pragma once

namespace postproc {

// The language of the program's texts: 1 German, 2 English.
inline int LANG = 2;

// The program: runs from top to bottom once; ends through a stop.
void KAVROP();

}  // namespace postproc
