// Texts of any bytes through the formula reader, the control sequences, the
// instruction codes and the accent operators: the switches and characters of
// each are taken from the input (formula mode mostly on), then texts of any
// length go through nlmess and messag on the raster page, with automatic
// shielding of texts on or off, in one of the three stroke fonts at any
// height and angle. Checks that the level, the height and the alphabet are
// back where the text found them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

struct Input : FuzzBytes {
    // A text of any length up to 320 bytes (cut at a zero byte).
    std::string text() {
        size_t n = byte();
        if (byte() & 1u) n += 64;
        if (n > size - pos) n = size - pos;
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return t.c_str();
    }
    // A factor: mostly small, now and then any double.
    double factor() {
        const uint8_t kind = byte();
        if (kind < 230) return kind / 50.0;
        return bits();
    }
};

void check(bool ok) {
    if (!ok) std::abort();
}

void reset_library() {
    int count = 0;
    plotlib::qqstslot(1, count);
}

// The formula, sequence and accent switches from the input.
void switches(Input& in, plotlib::LibraryState& s) {
    const uint8_t modes = in.byte();
    s.texMode = (modes & 7u) != 0 ? 1 : 0;
    s.mixMode = (modes & 8u) != 0 ? 1 : 0;
    s.ctrlSeqOn = (modes & 16u) != 0 ? 1 : 0;
    s.eushftOn = (modes & 32u) != 0 ? 1 : 0;
    if ((modes & 64u) != 0) s.texCommandChar = in.byte();
    if (s.mixMode == 1) {
        s.expChar = in.byte();
        s.indexChar = in.byte();
        s.resetChar = in.byte();
    }
    if (s.ctrlSeqOn == 1) {
        for (int k = 0; k < 6; ++k) {
            s.seqKind[k] = in.byte() % 8;
            s.seqStart[k] = in.byte();
            s.seqEnd[k] = in.byte();
        }
    }
    if (s.eushftOn == 1) {
        for (int k = 0; k < 8; ++k) s.eushftChars[k] = in.byte();
    }
    if ((modes & 128u) != 0) {
        s.texLimits = 1 + in.byte() % 2;
        s.texScriptScale = in.factor();
        s.texOpSpace = in.factor();
        s.texBracketOuter = in.factor();
        s.texBracketInner = in.factor();
        s.texBracketScale = in.factor();
        s.texBracketWidth = in.factor();
        s.texSymbolBrackets = in.byte() & 1u;
        s.texMathItalic = in.byte() & 1u;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-formula");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Input in{{data, size}};
    plotlib::metafl("VIRT");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level < 1) return 0;
    plotlib::LibraryState& s = *state;
    const uint8_t font = in.byte();
    if (font % 3 == 1) plotlib::simplx();
    if (font % 3 == 2) plotlib::complx();
    plotlib::height(1 + in.int16() % 400);
    plotlib::angle(in.int16() % 360);
    plotlib::shield("MESS", (in.byte() & 1u) ? "ON" : "OFF");
    switches(in, s);
    int texts = 0;
    while (in.more() && texts++ < 12) {
        const std::string text = in.text();
        const int height = s.charHeight;
        const int alphabet = s.baseAlphabet;
        if (in.byte() & 1u) {
            plotlib::nlmess(text.c_str());
        } else {
            const bool cont = (in.byte() & 3u) == 0;
            plotlib::messag(text.c_str(), cont ? 999 : 100 + in.byte() * 8, cont ? 999 : 100 + in.byte() * 6);
        }
        check(s.level == 1);
        check(s.charHeight == height);
        check(s.baseAlphabet == alphabet);
        check(s.curAlphabet >= 1 && s.curAlphabet <= 7);
    }
    plotlib::grvfin();
    reset_library();
    return 0;
}
