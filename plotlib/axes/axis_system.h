// The 2-D axis system: defaults, scaling checks and storage, the axis window,
// the per-side axis levels, the background, centring on the page, the user
// to plot transformation without map projection, and the legend record of
// the curves. graf and endgrf (gravex.h) are built from these; the map and
// 3-D axis systems use them too.
//
// Plot coordinates: x to the right, y downward from the top of the page;
// the page offsets (originX/originY) are added by the drawing routines.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The axis-system defaults stored at every opening of the library.
void qqaxsdefs(LibraryState& state);
// 1 when the scaling of an axis is unusable (begin equal to end: warning
// 10; step 0: warning 9; length below 2: warning 11), else 0. Warnings 4
// and 5 (x, y off the page), 12 (first label outside the range) and 50
// (step of the wrong sign) do not change the result; every check runs.
// Non-finite values are unusable too (warning 2).
int qqaxschk(LibraryState& state, double begin, double end, double first, double step, int length,
             int x, int y);
// Stores the X and Y scaling: begin, end, first label, step; factors,
// plot origin and the axis limits in user values.
void qqaxsto(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
             double ye, double yor, double ystep);
// Axis window (clipping), axis end and top, circular frame of an axis
// rectangle of nx by ny plot units at the axis origin.
void qqaxwin(LibraryState& state, int nx, int ny);
// side 1 bottom, 2 right, 3 top, 4 left: undo 0 reduces the side's axis to
// its sideLevel, undo 1 puts the axis settings back.
void qqaxside(LibraryState& state, int side, int undo);
// Fills the axis area with backgroundColour (nothing when it is -1).
void qqaxbgd(LibraryState& state);
// Sets the page offsets so that the axis rectangle with everything drawn
// round it lies in the middle of the page.
void qqcenter(LibraryState& state);
// Plot units taken outside the axis rectangle on side 0 bottom, 1 right,
// 2 top, 3 left.
int qqsidext(LibraryState& state, int side);
// User values to plot coordinates (polar, Smith chart, linear and
// logarithmic; no map projection); cartesian results limited to +-1.0e6.
void qqtrfxy(const LibraryState& state, double x, double y, double& px, double& py);
// Plot length of radius value r on a polar or Smith axis system, else 0.
double qqaxrad(const LibraryState& state, double r);
// Records the attributes of curve n (1..80 kept) for the legend.
void qqlegrec(LibraryState& state, int n);
// Exchange two doubles, two ints, two strings (at most size characters,
// through buffer of size + 1 characters).
void qqswapd(double& a, double& b);
void qqswapi(int& a, int& b);
void qqswaps(char* a, char* b, char* buffer, int size);

// Resets the attribute cycle of the curves (also at the end of an axis system).
void qqtrfrst(LibraryState& state);

}  // namespace plotlib
