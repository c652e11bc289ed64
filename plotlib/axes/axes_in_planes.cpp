/*
 * Draws the three axes of a 3-D axis system as ordinary 2-D axes, each inside a plane through
 * three corners of the axis box. qqviewcodes grades the view point against the box on each
 * coordinate as 1, 2 or 3. qqaxes3d turns those three codes into one row of axisPlaneTable. For
 * each of x, y and z it swaps that axis's settings into the 2-D X or Y slot with qqswpxy, opens
 * the plane with grfini, draws with qqaxdraw, then undoes every swap and temporary change before
 * grffin closes the plane. The routine name is saved once and copied back after grfini and at the
 * end of each axis.
 */
#include "plotlib/axes/axes_in_planes.h"

#include <cmath>
#include <cstdlib>

#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/core/utilities.h"
#include "plotlib/gravex.h"

namespace plotlib {

// Rows in the order x code slowest, z code fastest.
const AxisPlaneEntry axisPlaneTable[27][3] = {
    {{432, 0, 1}, {321, 1, 0}, {437, 0, 1}},  // 1, 1, 1
    {{126, 0, 1}, {415, 1, 0}, {437, 0, 1}},  // 1, 1, 2
    {{123, 0, 1}, {412, 1, 0}, {437, 0, 1}},  // 1, 1, 3
    {{432, 0, 1}, {321, 1, 0}, {415, 0, 1}},  // 1, 2, 1
    {{123, 0, 1}, {415, 1, 0}, {415, 0, 1}},  // 1, 2, 2
    {{123, 0, 1}, {412, 1, 0}, {415, 0, 1}},  // 1, 2, 3
    {{214, 1, 0}, {321, 1, 1}, {326, 0, 1}},  // 1, 3, 1
    {{348, 1, 0}, {415, 1, 1}, {326, 0, 1}},  // 1, 3, 2
    {{341, 1, 0}, {412, 1, 1}, {326, 0, 1}},  // 1, 3, 3
    {{432, 0, 0}, {143, 0, 1}, {126, 0, 1}},  // 2, 1, 1
    {{126, 0, 0}, {234, 0, 1}, {126, 0, 1}},  // 2, 1, 2
    {{123, 0, 0}, {234, 0, 1}, {126, 0, 1}},  // 2, 1, 3
    {{432, 0, 0}, {143, 0, 1}, {126, 0, 1}},  // 2, 2, 1
    {{123, 0, 0}, {234, 0, 1}, {126, 0, 1}},  // 2, 2, 2
    {{123, 0, 0}, {234, 0, 1}, {126, 0, 1}},  // 2, 2, 3
    {{214, 1, 0}, {321, 1, 1}, {348, 0, 1}},  // 2, 3, 1
    {{348, 1, 0}, {412, 1, 1}, {348, 0, 1}},  // 2, 3, 2
    {{341, 1, 0}, {412, 1, 1}, {348, 0, 1}},  // 2, 3, 3
    {{432, 0, 0}, {143, 0, 1}, {148, 0, 1}},  // 3, 1, 1
    {{126, 0, 0}, {237, 0, 1}, {148, 0, 1}},  // 3, 1, 2
    {{123, 0, 0}, {234, 0, 1}, {148, 0, 1}},  // 3, 1, 3
    {{214, 1, 1}, {143, 0, 0}, {237, 0, 1}},  // 3, 2, 1
    {{341, 1, 1}, {237, 0, 0}, {237, 0, 1}},  // 3, 2, 2
    {{341, 1, 1}, {234, 0, 0}, {237, 0, 1}},  // 3, 2, 3
    {{214, 1, 1}, {143, 0, 0}, {215, 0, 1}},  // 3, 3, 1
    {{348, 1, 1}, {237, 0, 0}, {215, 0, 1}},  // 3, 3, 2
    {{341, 1, 1}, {234, 0, 0}, {215, 0, 1}},  // 3, 3, 3
};

namespace {

// Signs of the box corners 1..8.
const int kCornerSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// Writes box corner `number` (1..8) as a point centred on the origin, each coordinate plus or
// minus half the box length on that axis; e.g. corner 7 with box lengths 2, 2, 1 gives (1, 1,
// 0.5).
void corner(const LibraryState& state, int number, double p[3]) {
    for (int k = 0; k < 3; ++k) {
        p[k] = kCornerSign[number - 1][k] * state.axis.d3.boxLength[k] / 2.0;
    }
}

// Values exactly at plus or minus limit give 2, so a view point lying on a box face counts as
// between.
int view_code(double v, double limit) {
    if (v < -limit) return 1;
    if (v > limit) return 3;
    return 2;
}

}  // namespace

void qqviewcodes(const LibraryState& state, int& cx, int& cy, int& cz) {
    const LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    cx = view_code(d3.viewPoint[0], d3.boxLength[0] / 2.0);
    cy = view_code(d3.viewPoint[1], d3.boxLength[1] / 2.0);
    cz = view_code(d3.viewPoint[2], d3.boxLength[2]);
}

void qqaxes3d(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep, double za, double ze, double zor,
              double zstep) {
    LibraryState::AxisSystem& axis = state.axis;
    const LibraryState::AxisSystem::AxisSystem3d& d3 = axis.d3;
    // Per axis k: minimum, maximum, first label and step, in that order.
    const double scaling[3][4] = {{xa, xe, xor_, xstep}, {ya, ye, yor, ystep}, {za, ze, zor, zstep}};
    int cx, cy, cz;
    qqviewcodes(state, cx, cy, cz);
    // Row index with the x code slowest; e.g. codes (3, 1, 2) give 2*9 + 0*3 + 1 = 19, the row
    // commented 3, 1, 2.
    const AxisPlaneEntry* row = axisPlaneTable[(cx - 1) * 9 + (cy - 1) * 3 + (cz - 1)];
    const double vx = d3.viewPoint[0], vy = d3.viewPoint[1];
    // The first 8 characters of the routine name are kept, so later calls cannot leave their own
    // name in state.
    char keptName[9];
    qqscpy(keptName, state.routineName, 8);

    for (int k = 0; k < 3; ++k) {
        // x and y are drawn as the 2-D X axis, z as the 2-D Y axis.
        const int role = k == 2 ? 2 : 1;
        // r is the 2-D slot index: 0 for x and y, 1 for z.
        const int r = role - 1;
        int x0 = axis.axisOriginX, y0 = axis.axisOriginY;
        int flip = k == 2 ? 1 : 0;
        // With the view point below the box (cz 1), x and y start at the upper end of the 2-D Y
        // axis. y0 moves up by axisLength[1] - 1 because page y grows downwards, and flip 1 puts
        // ticks and labels on the other side.
        if (cz == 1 && role == 1) {
            y0 = axis.axisOriginY - axis.axisLength[1] + 1;
            flip = 1;
        }
        // y (k 1) is swapped into the X slot and z (k 2) into the Y slot; the same swap after
        // drawing puts their settings back.
        const bool swapped = k != r;
        if (swapped) qqswpxy(state, k + 1, role);
        int selection = row[k].labelSelection;
        // With tableLabelSelection 1, the table's selection replaces the slot's own for this axis
        // only; the second qqswapi after drawing restores the user's value.
        if (d3.tableLabelSelection == 1) qqswapi(selection, axis.labelSelection[r]);

        const int corners = row[k].corners;
        double p1[3], p2[3], p3[3];
        // The three decimal digits give the corners; e.g. 432 gives P1 corner 4, P2 corner 3 and
        // P3 corner 2.
        corner(state, corners / 100, p1);
        corner(state, corners / 10 % 10, p2);
        corner(state, corners % 10, p3);
        grfini(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]);
        qqscpy(state.routineName, keptName, 8);

        double lo = scaling[k][0], hi = scaling[k][1], first = scaling[k][2], step = scaling[k][3];
        // A reversed axis runs from hi to lo, so first moves to the last label at or below hi.
        // E.g. lo 0, hi 10, first 1, step 2 give n 4, first 9 and step -2; the 0.0001 lets a label
        // lying exactly on hi count despite rounding.
        if (row[k].reverse == 1) {
            const double n = std::trunc((hi - first) / step + 0.0001);
            first += n * step;
            step = -step;
            qqswapd(lo, hi);
            // For label type 12 the count is negated; qqaxlabs then takes the user strings in
            // reverse order, and the abs calls below make the counts positive again.
            if (axis.labelType[r] == 12) axis.userLabelCount[r] = -axis.userLabelCount[r];
        }

        // For x and y with a non-zero orientation, orientation 2 or 1 comes from the signs of the
        // view point's x and y. x gets 2 when they have the same sign, y gets 2 when they have
        // opposite signs; e.g. (3, -2) gives x 1 and y 2.
        const int keptOrientation = axis.labelOrientation[0];
        if (role == 1 && keptOrientation != 0) {
            const bool sameSign = (vx >= 0.0 && vy >= 0.0) || (vx <= 0.0 && vy <= 0.0);
            const bool opposite = (vx > 0.0 && vy < 0.0) || (vx < 0.0 && vy > 0.0);
            axis.labelOrientation[0] = (k == 0 && sameSign) || (k == 1 && opposite) ? 2 : 1;
        }

        // axisName is indexed by k, not by slot, because qqswpxy does not exchange names.
        qqaxdraw(state, lo, hi, first, step, axis.axisLength[r], axis.axisName[k], flip, x0, y0,
                 axis.logScale[r], role);

        if (d3.tableLabelSelection == 1) qqswapi(selection, axis.labelSelection[r]);
        axis.labelOrientation[0] = keptOrientation;
        // Both counts are made positive, which undoes the negation above whichever slot held it.
        axis.userLabelCount[0] = std::abs(axis.userLabelCount[0]);
        axis.userLabelCount[1] = std::abs(axis.userLabelCount[1]);
        if (swapped) qqswpxy(state, k + 1, role);
        grffin();
        qqscpy(state.routineName, keptName, 8);
    }
}

}  // namespace plotlib
