// The scan-line filler: a polygon (or a shape of several contours) cut into
// horizontal spans a fixed spacing apart, the spans handed to a callback or
// drawn as lines. Hatch patterns, software solid fills and filled TrueType
// characters are made of these spans.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Stable ascending sort of n keys into a link list: links[n] holds the first
// element (numbered from 1), links[i - 1] the successor of element i, and 0
// ends the list. links holds n + 1 entries.
void qqlstsrt(const double* keys, int n, int* links);

// Receives one span of scan line y: xs = (larger x, smaller x), ys = (y, y).
using SpanCallback = void (*)(LibraryState& state, const double* xs, const double* ys);

// Fills one polygon of n points (closed implicitly) with scan lines
// `spacing` apart, aligned to multiples of the spacing, and hands every span
// to `callback`. links holds n + 1 ints, intersections `capacity` doubles.
// A polygon with a coordinate that is not finite is not filled. Scan lines outside yLow..yHigh (the
// part of the plane that can show) are passed over without work; the hatch
// groups still count them. More crossings on one line than the capacity:
// warning 26 with the count, and the fill ends there.
void qqscnfil(LibraryState& state, int n, const double* x, const double* y, double spacing,
              int* links, int capacity, double* intersections, SpanCallback callback, double yLow = -1.0e300, double yHigh = 1.0e300);

// Fills a shape of `contourCount` contours (their points one after the other,
// contourSizes[i] points each) by the even-odd rule; each span is drawn from
// its larger to its smaller x with xmove/xdraw. links holds linkSize ints
// (at least the sum of contour sizes plus one per contour).
void qqscnctr(LibraryState& state, const double* x, const double* y, const int* contourSizes,
              int contourCount, double spacing, int* links, int linkSize, int capacity,
              double* intersections);

// Outline of one TrueType glyph whose points are page coordinates, and its
// fill when filled characters are on.
void qqttfdrw(LibraryState& state, const double* x, const double* y, const int* contourSizes,
              int contourCount);

}  // namespace plotlib
