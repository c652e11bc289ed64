// Drawing of one axis: the axis line, minor and major ticks (linear, decades
// of logarithmic axes, dates), labels with their placement rules and the axis
// name. The 2-D, map and 3-D axis systems draw their axes with these; all
// settings come from LibraryState::axis.
//
// Plot coordinates: integers, x to the right, y downward.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// One axis from (x0, y0) (left end of an X axis, lower end of a Y axis) of
// `length` plot units with the scaling begin, end, first label, label step;
// `name` the axis name, flip 1 for the top and left sides, log the axis's
// logScale, axis 1 (X) or 2 (Y).
void qqaxdraw(LibraryState& state, double begin, double end, double first, double step, int length,
              const char* name, int flip, int x0, int y0, int log, int axis);
// Ticks of an axis with the signed tick lengths minor and major, `ticks`
// tick intervals per label interval and the tick position 0..2.
void qqaxtics(LibraryState& state, double begin, double end, double first, double step, int length, int minor,
              int major, int ticks, int x0, int y0, int log, int tickPos, int axis);
// Labels of an axis; the label extent across the axis in plot units (0 when
// the axis has no labels).
int qqaxlabs(LibraryState& state, double begin, double end, double first, double step, int length, int flip,
             int x0, int y0, int log, int axis);
// Axis name beyond the labels (`extent` as qqaxlabs gave it).
void qqaxname(LibraryState& state, const char* name, int length, int flip, int x0, int y0, int extent, int axis);
// Width in plot units of the widest label text of the axis.
int qqlabwid(LibraryState& state, double end, double first, double step, int axis);
// Label index range first..last with increment inc for labels 0..n by the
// selection code 0..6.
void qqlabsel(int n, int code, int& first, int& last, int& inc);
// Signs of minorTickLength and majorTickLength for a side (flip) and a tick
// position.
void qqticdir(LibraryState& state, int flip, int tickPos);
// One tick line, drawn alternately forwards and backwards.
void qqtline(LibraryState& state, int x1, int y1, int x2, int y2);
// Direction of the next qqtline (0 forwards, 1 backwards): one flag for the
// whole program, 0 at its start.
extern int tickLineDirection;
// Decimals needed to show v, -1 for none.
int qqdigits(double v);
// The text settings that label drawing switches for its duration: the
// control characters, formula mode, instruction-code sequences and escapes.
struct LabelTextKept {
    int mixMode, texMode;
    int ctrlSeqOn, seqKind[6], seqStart[6], seqEnd[6];
    int eushftOn, eushftChars[8];
};
// Keeps the text settings in `kept` and sets those the labels of the axis
// (1..3, log its logScale) need: control characters on and formulas off for
// power labels, map degrees and exponent labels; the instruction codes
// between braces for label type 16; the "!" escape of umlauts (German) or
// accented vowels (Spanish) for date labels in those languages.
void qqlabtxon(LibraryState& state, int axis, int log, LabelTextKept& kept);
// Sets the kept text settings again.
void qqlabtxof(LibraryState& state, const LabelTextKept& kept);
// Defaults of the axis drawing stored at every grvini: map-degree label
// form 0, no tick-count warning given yet.
void qqaxddefs(LibraryState& state);
// Draws a label or name text of an axis with its upper left corner at
// (x, y), the angle in degrees and the character height (the former angle
// and height are set again); the test seam below sees it first.
void qqaxtext(LibraryState& state, const char* text, int x, int y, int angle, int height);
// Test seam: a sink that sees every label and name text the axis drawing
// hands to the text routine, with its position, angle and height. Null (the
// normal case) removes it. Not thread-safe: tests only.
using AxisTextSink = void (*)(void* context, const char* text, int x, int y, int angle, int height);
void qqaxtsnk(AxisTextSink sink, void* context);
// Exchanges the label and tick settings, user strings and part colours of
// two axes (1..3; the pairs X/Y, X/Z, Y/Z, either order).
void qqswpxy(LibraryState& state, int a, int b);

}  // namespace plotlib
