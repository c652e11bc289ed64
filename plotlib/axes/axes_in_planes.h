// The default way a 3-D axis system draws its axes: each axis as an
// ordinary 2-D axis inside an axis plane that lies on one face of the axis
// box, on the edge that the view point picks from a fixed table.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// One row of the axis table per combination of view codes: for the x, y and
// z axis the plane corners P1, P2, P3 (box corners 1..8, three decimal
// digits, P1 in the hundreds), the reverse flag and the label selection.
struct AxisPlaneEntry {
    int corners;
    int reverse;
    int labelSelection;
};
extern const AxisPlaneEntry axisPlaneTable[27][3];

// View codes of the view point: per axis 1 below, 3 above, 2 between (the
// limits count as 2); x and y compare with half the box length, z with the
// whole box height.
void qqviewcodes(const LibraryState& state, int& cx, int& cy, int& cz);

// Draws the three axes in their planes; per axis minimum, maximum, first
// label and step as left by the automatic scaling.
void qqaxes3d(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep, double za, double ze, double zor,
              double zstep);

}  // namespace plotlib
