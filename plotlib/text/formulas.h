// Formula texts: the reader of the TeX-like syntax and the layout of
// scripts, big operators, fractions, roots, brackets, accents and lines.
// The text core runs the reader twice per text: a measuring pass that
// checks the syntax and records widths, then the drawing pass.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Token classes of qqtextok (0 is the end of the text).
enum TexTokenClass {
    kTexEnd = 0,
    kTexChar = 256,   // ordinary character, code in texTokenCode
    kTexWord = 257,   // control word, name in texName
    kTexGroup = 258,  // group or script character, code in texTokenCode
};

// Formula settings and reader state as every grvini leaves them.
void qqtexdef(LibraryState& state);
// One pass over the text's codes: pass 1 measures, pass 0 draws. 0 when the
// text was read to its end, 1 after an error (warned).
int qqtex(LibraryState& state, int pass);
// Both passes for qqtxt (control sequences off, the measuring pass without
// drawing; the drawing pass only when the first found no error).
void qqtexdrw(LibraryState& state);
// Both passes for nlmess, drawing nothing; 1 when no error was found.
int qqtexmsr(LibraryState& state);
// The next token (its class; texPos moves on).
int qqtextok(LibraryState& state);
// The next code that is not a blank, without consuming anything; 0 at the end.
int qqtexnxt(const LibraryState& state);
// Draws one character with the pen raised by texShift; the pen's advance.
double qqtexchr(LibraryState& state, int code);
// Moves the pen by d along the baseline.
void qqtexadv(LibraryState& state, double d);
// Enters the style of an exponent (1), index (2), numerator (3) or
// denominator (4); returns the style before.
int qqtexsup(LibraryState& state, int type);
// Moves the baseline for an exponent (1), index (2), limit above (5),
// limit below (6) or root index (7).
void qqtexsft(LibraryState& state, int type);
// Sets the math style (0..3) with its height.
void qqtexsty(LibraryState& state, int style);
// Sets the character height when it differs.
void qqtexhgt(LibraryState& state, int h);
// Root sign from `start` (page point on the raised baseline) over a radicand
// of width `width`, top `top` and depth `depth`.
void qqtexrad(LibraryState& state, double startX, double startY, double width, double top, double depth);

}  // namespace plotlib
