// Curves on map axis systems: every point projected, every data segment
// drawn as a polyline that follows the projection (one-degree steps or
// great circles) and cut at the visible hemisphere of azimuthal maps. The
// public routine curvmp is in gravex.h.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Starts a map line at (lon, lat) in degrees.
void qqmapmov(LibraryState& state, double lon, double lat);
// Line from the last map point to (lon, lat) by mapLineMode.
void qqmapln(LibraryState& state, double lon, double lat);
// Draws to the projected point; azimuthal maps clip at angularRadius.
void qqmapdrw(LibraryState& state, double lon, double lat);
// Clips two angular distances (radians, in and out) at angularRadius:
// 0 both inside (or clipping off), 1 one end moved to the edge, -1 both out.
int qqradclp(const LibraryState& state, double& c0, double& c1);

}  // namespace plotlib
