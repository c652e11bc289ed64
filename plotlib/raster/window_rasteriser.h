// Lends the raster page's rasteriser to the window layer, so that the screen
// windows draw lines, polygons and circles with the same pixels as the
// raster page.
#pragma once

namespace plotlib {

// Installs the rasteriser into the window layer (idempotent); the screen
// driver calls it before it opens a window.
void installWindowRasteriser();

}  // namespace plotlib
