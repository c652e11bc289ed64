// Shielded regions: areas of the page in which lines are not drawn. The
// regions live in LibraryState::shields as 16-bit page values (see state.h
// for the stored form); the public routines shield, shlrec, shlrct, shlres
// and sortr2 are in gravex.h, the clipping against the regions in
// region_clipping.h.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// Region kinds of the store.
enum RegionKind : int {
    kRegionRectangle = 1,   // x1, y1, x2, y2
    kRegionRotatedRect = 2, // x1, y1 (turning corner), x2, y2, angle code
    kRegionCircle = 3,      // xc, yc, r
    kRegionEllipse = 4,     // xc, yc, a, b, angle code
    kRegionSector = 5,      // xc, yc, r, start code, end code
    kRegionPolygon = 6,     // n, then n corners x, y
};

// Object kinds: 0 user region, then the automatic kinds in the order of the
// autoShield switches (MESS 1, SYMB 2, BARS 3, PIE 4, LEGE 5).
enum ShieldObject : int {
    kShieldUser = 0,
    kShieldMess = 1,
    kShieldSymb = 2,
    kShieldBars = 3,
    kShieldPie = 4,
    kShieldLege = 5,
};

inline constexpr int kShieldCapacity = 1000;

// Number of values (header and number included) of the region whose header
// is at `region`: the shared length table for kinds 1..5, 2n + 3 for a
// polygon. Every routine that walks the store steps by it.
inline int qqshdlen(const int16_t* region) {
    static constexpr int kLengths[6] = {0, 6, 7, 5, 7, 7};
    const int kind = region[0] / 100;
    if (kind >= 1 && kind <= 5) return kLengths[kind];
    return 2 * region[2] + 3;
}

// The shielding settings that every grvini restores: no regions, no
// automatic shielding, frames of thickness 1.
void qqshddef(LibraryState& state);

// Stores one region of `kind`. Kinds 1..5 take their n values from xs (the
// callers pass the same array twice); a polygon takes n corners from xs and
// ys. Values are rounded half away from zero and held to 16 bits. A full
// store gives warning 47 and keeps what it holds.
void qqshdreg(LibraryState& state, int kind, const double* xs, const double* ys, int n);

// op 1 keeps the pipeline's user-transformation and 3-D projection switches
// and clears them (frames are drawn in plain page coordinates); any other op
// puts them back.
void qqshdsav(LibraryState& state, int op);

// Degrees to radians with the factor 3.1415927 / 180.
double qqdegrad(double a);
// An angle in radians brought into 0..2*3.1415927 (tolerance 0.00001).
double qqangnrm(double a);

// Shell sort of x (ascending or descending) with y permuted alongside;
// equal keys are exchanged. The sort of sortr2 without its checks.
void qqsort2(double* x, double* y, int n, bool ascending);

}  // namespace plotlib
