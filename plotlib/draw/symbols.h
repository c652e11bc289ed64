// Plot symbols 0..23 and rectangle frames of a given thickness: handed
// whole to the screen or raster page in device pixels where they can be,
// built from polylines and solid fills everywhere else.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Frame of thickness t (page units; positive outwards, negative inwards, 0
// nothing) around the nw x nh rectangle with upper-left corner (nx, ny),
// turned by `angle` degrees counter-clockwise on the page.
void qqframe(LibraryState& state, int nx, int ny, int nw, int nh, int t, double angle);
// Plot symbol n (0..23) centred at the page point (nx, ny); any other n
// draws nothing.
void qqsymb(LibraryState& state, int n, int nx, int ny);
// The symbol and frame settings that every grvini restores.
void qqsymdef(LibraryState& state);

}  // namespace plotlib
