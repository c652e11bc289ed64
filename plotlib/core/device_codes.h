// Device codes of the outputs whose ranges and single codes the dispatch,
// the line widths and the driver options tell apart (the full keyword table
// is metafl's).
#pragma once

namespace plotlib {

constexpr int kGlScreen = 81;            // GL: the screen window through OpenGL
constexpr int kPaletteScreenLast = 100;  // screen windows that may use a palette
constexpr int kScreenLast = 200;
constexpr int kGramet = 201;
constexpr int kCgm = 211;
constexpr int kWmf = 221;
constexpr int kEmf = 231;
constexpr int kHpglFirst = 301;
constexpr int kHpglLast = 500;
constexpr int kHpa4 = 402;
constexpr int kHpa1 = 405;
constexpr int kPostScriptFirst = 501;
constexpr int kPdf = 511;
constexpr int kPostScriptLast = 600;
constexpr int kRasterFirst = 601;
constexpr int kRasterLast = 700;
constexpr int kJava = 701;
constexpr int kSvg = 801;
constexpr int kIpe = 802;

}  // namespace plotlib
