// Accent operators, control sequences and instruction codes inside texts.
#include "plotlib/text/control_codes.h"

#include <cmath>
#include <cstring>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Letters of each eushft kind with the internal code and the code of the
// character in ISO 8859-1 / Unicode.
struct EushftLetter {
    // The character that must directly follow the operator code for the pair to merge; it is
    // compared with the next code as it stands, so upper and lower case are different letters.
    char letter;
    // Code written in place of the pair when the encoding selector is anything but 1 or 6 (and not
    // 4, 5 or 7, which skip merging).
    int internal;
    // Code written in place of the pair when the encoding selector is 1 or 6.
    int iso;
};

// The position of a table in kKinds is its kind number k, and the operator that selects it is
// state.eushftChars[k]; so this table answers to eushftChars[0].
const EushftLetter kKind0[] = {{'A', 127, 196}, {'O', 128, 214}, {'U', 129, 220}, {'a', 130, 228},
                               {'o', 131, 246}, {'u', 132, 252}, {'s', 133, 223}};
const EushftLetter kKind1[] = {{'A', 134, 197}, {'O', 135, 216}, {'E', 136, 198},
                               {'a', 137, 229}, {'o', 138, 248}, {'e', 139, 230}};
const EushftLetter kKind2[] = {{'N', 140, 209}, {'n', 141, 241}, {'!', 185, 161}, {'?', 186, 191}};
const EushftLetter kKind3[] = {{'C', 142, 199}, {'c', 143, 231}, {'E', 144, 203},
                               {'I', 145, 207}, {'e', 146, 235}, {'i', 147, 239}};
const EushftLetter kKind4[] = {{'A', 148, 193}, {'E', 149, 201}, {'I', 150, 205}, {'O', 151, 211},
                               {'U', 152, 218}, {'a', 153, 225}, {'e', 154, 233}, {'i', 155, 237},
                               {'o', 156, 243}, {'u', 157, 250}};
const EushftLetter kKind5[] = {{'A', 158, 192}, {'E', 159, 200}, {'I', 160, 204}, {'O', 161, 210},
                               {'U', 162, 217}, {'a', 163, 224}, {'e', 164, 232}, {'i', 165, 236},
                               {'o', 166, 242}, {'u', 167, 249}};
const EushftLetter kKind6[] = {{'A', 168, 194}, {'E', 169, 202}, {'I', 170, 206}, {'O', 171, 212},
                               {'U', 172, 219}, {'a', 173, 226}, {'e', 174, 234}, {'i', 175, 238},
                               {'o', 176, 244}, {'u', 177, 251}};
// Some letters repeat entries of kinds 0 and 3 with the same codes, so those letters give the same
// merged code under either operator.
const EushftLetter kKind7[] = {{'C', 142, 199}, {'c', 143, 231}, {'G', 241, 286}, {'g', 243, 287},
                               {'I', 242, 304}, {'i', 244, 305}, {'O', 128, 214}, {'o', 131, 246},
                               {'S', 196, 350}, {'s', 206, 351}, {'U', 129, 220}, {'u', 132, 252}};

// Pairs a letter table with its length so qqeushft can scan it without an end marker.
struct EushftKind {
    const EushftLetter* letters;
    int count;
};

// The array length is deduced from the array type, so the count always matches the initialiser.
template <int N>
constexpr EushftKind kind_of(const EushftLetter (&l)[N]) {
    return EushftKind{l, N};
}

// The order here must match the slots of eushftChars, because operator_kind returns the slot index
// and qqeushft indexes this array with it.
const EushftKind kKinds[8] = {kind_of(kKind0), kind_of(kKind1), kind_of(kKind2), kind_of(kKind3),
                              kind_of(kKind4), kind_of(kKind5), kind_of(kKind6), kind_of(kKind7)};

// Kind whose operator character is `code`, or -1.
int operator_kind(const LibraryState& state, int code) {
    // qqctldef sets every operator slot to 0, so without this test a code of 0 would match the
    // first unused slot and be taken as an operator.
    if (code == 0) return -1;
    // The first slot holding the code wins when two slots hold the same character.
    for (int k = 0; k < 8; ++k) {
        if (state.eushftChars[k] == code) return k;
    }
    return -1;
}

// qqctlchr stores at most this many characters and then writes a terminator after them, so
// instrBuffer needs room for kInstrCapacity + 1 characters; qqinstr cuts any longer length to
// this.
constexpr int kInstrCapacity = 21;  // the letter and 20 parameter characters

// A parameter of up to 20 digits as an int, stopping at the ends of the range.
int to_int(double v) {
    // The clamp is symmetric, so the smallest result is -2147483647, not the int minimum; a
    // parameter of 99999999999 gives 2147483647.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

// A page coordinate rounded, less the origin offset, within the int range.
int plot_int(double v, int origin) {
    // Subtracting in long long lets a rounded value near the int limits move past them without
    // wrapping, so the clamp below sees the true result.
    const long long r = static_cast<long long>(qqnint(v)) - origin;
    if (r > 2147483647LL) return 2147483647;
    if (r < -2147483647LL) return -2147483647;
    return static_cast<int>(r);
}

void pen_along(LibraryState& state, double d) {
    // Y takes the minus sign: with angleCos 0 and angleSin 1, d = 10 leaves penX and lowers penY
    // by 10.
    state.penX += d * state.angleCos;
    state.penY -= d * state.angleSin;
}

// Pen at the start point plus d along the text.
void pen_from_start(LibraryState& state, double d) {
    // Unlike pen_along this sets an absolute position, a distance d along the text from the start
    // point, whatever the pen did before; T and G use it.
    state.penX = state.startX + d * state.angleCos;
    state.penY = state.startY - d * state.angleSin;
}

// Height through the range check of `height`: warning 2 outside 1..10000.
void set_height(LibraryState& state, int n) {
    // A nonzero result from qqrange leaves the height as it is; qqsethgt is only called when the
    // height actually changes.
    if (qqrange(n, 1, 10000) != 0) return;
    if (n != state.charHeight) qqsethgt(state, n);
}

// The parameter of an instruction.
struct Parameter {
    // Set when the instruction is the letter alone; the cases then use their default.
    bool absent = false;   // the letter alone
    // Only "X" exactly, as the second character; the value stays 0.
    bool reset = false;    // the letter and X
    // Integer-only instructions reject a parameter with a point through warning 45.
    bool decimal = false;  // with a point
    double value = 0.0;
};

// Reads characters 2..length; false when one is not a digit, "-" or ".".
bool read_parameter(const char* s, int length, Parameter& p) {
    // A length of 1 is the letter alone, which is always a valid parameter.
    if (length <= 1) {
        p.absent = true;
        return true;
    }
    // qqinstr upper-cases the second character first, so a lower-case x also arrives here as 'X';
    // anything after the X makes the parameter invalid, as in "HX2".
    if (s[1] == 'X') {
        p.reset = true;
        return length == 2;
    }
    // Digits before the point build the whole part and digits after it the fraction; a '-' at any
    // position, even repeated, makes the value negative once.
    double whole = 0.0, frac = 0.0, scale = 1.0;
    bool negative = false;
    for (int k = 1; k < length; ++k) {
        char c = s[k];
        if (c >= '0' && c <= '9') {
            if (p.decimal) {
                scale /= 10.0;
                frac += (c - '0') * scale;
            } else {
                whole = whole * 10.0 + (c - '0');
            }
        } else if (c == '-') {
            negative = true;
        } else if (c == '.') {
            // A second point makes the parameter invalid.
            if (p.decimal) return false;
            p.decimal = true;
        } else {
            return false;
        }
    }
    // Example "Z-12.5": '-' sets negative, whole becomes 12, the point switches to the fraction,
    // '5' adds 0.5, so the value is -12.5.
    p.value = (whole + frac) * (negative ? -1.0 : 1.0);
    return true;
}

// Underline (count 1, step -0.2 h), double underline (2, -0.2 h) or
// strike-through (1, +0.5 h) from tabulator t to the pen.
void text_lines(LibraryState& state, int count, double step, double t) {
    // Each line runs parallel to the text at height y above the baseline, including the base and
    // raise offsets, from tabulator distance t along the text to the pen.
    const double c = state.angleCos, s = state.angleSin;
    for (int i = 1; i <= count; ++i) {
        // With count 2 the second line lies one step further out: at h = 20 the two underlines are
        // at -4 and -8.
        double y = i * step + state.baseOffset + state.raiseOffset;
        int x1 = plot_int(state.startX + t * c - s * y, state.originX);
        int y1 = plot_int(state.startY - t * s - c * y, state.originY);
        // The line stops one charSpacing short of the pen, so the gap after the last character is
        // not covered.
        int x2 = plot_int(state.penX - c * state.charSpacing - s * y, state.originX);
        int y2 = plot_int(state.penY + s * state.charSpacing - c * y, state.originY);
        qqlinei(state, x1, y1, x2, y2);
    }
}

// Draws symbol n at the pen, sized to the character height and turned to the text angle; the
// symbol size and angle are restored afterwards, so later symbol calls keep their own settings.
void text_symbol(LibraryState& state, int n) {
    // The alphabet is set before the measure test, so a measure pass and a drawing pass leave the
    // same alphabet in place.
    qqalpset(state, state.textAlphabet);
    if (state.measureOnly == 1) return;
    const int h = state.charHeight;
    const int keptSize = state.symbolSize;
    const double keptAngle = state.symbolAngle;
    state.symbolSize = h;
    state.symbolAngle = state.textAngle;
    const double c = state.angleCos, s = state.angleSin;
    const double half = 0.5 * h, b = state.baseOffset + state.raiseOffset;
    // The symbol is placed at the centre of an h by h cell starting at the pen; at angle 0 (cos 1,
    // sin 0), h = 20 and no offsets it goes to penX + 10, penY - 10.
    int x = plot_int(state.penX + c * half - s * (half + b), state.originX);
    int y = plot_int(state.penY - s * half - c * (half + b), state.originY);
    // The symbol may flush the text's open polyline; the pen of the text is
    // the text core's, not the pipeline's.
    qqsymb(state, n, x, y);
    // Restored after drawing so the text's symbol leaves no trace in the symbol settings.
    state.symbolSize = keptSize;
    state.symbolAngle = keptAngle;
}

}  // namespace

void qqctldef(LibraryState& state) {
    // With every operator slot at 0 and eushftOn 0, qqeushft returns its input unchanged.
    state.eushftOn = 0;
    for (int& c : state.eushftChars) c = 0;
    state.ctrlSeqOn = 0;
    // A sequence slot with kind 0 is skipped by qqctlchr, which only opens slots whose kind is
    // above 0.
    for (int k = 0; k < 6; ++k) state.seqKind[k] = state.seqStart[k] = state.seqEnd[k] = 0;
    state.inSequence = 0;
    state.seqEndChar = 0;
    state.instrBuffer[0] = '\0';
    state.instrLength = state.instrLetters = state.instrOverflow = 0;
    // With all tabulators at 0, G, L, J and V before any P use the start point itself.
    for (double& t : state.tabPositions) t = 0.0;
}

// Merges operator pairs in place: the write index out never passes the read index k, so no unread
// code is overwritten. The count is returned unchanged when merging is off or the encoding
// selector is 4, 5 or 7.
int qqeushft(LibraryState& state, int* codes, int count) {
    if (state.eushftOn != 1) return count;
    const int sel = state.encodingSelector;
    if (sel == 4 || sel == 5 || sel == 7) return count;
    const bool iso = sel == 1 || sel == 6;
    int out = 0;
    int k = 0;
    while (k < count) {
        const int code = codes[k];
        const int kind = operator_kind(state, code);
        // An operator that is the last code has no letter to join and is kept as it is.
        if (kind < 0 || k + 1 >= count) {
            codes[out++] = code;
            ++k;
            continue;
        }
        const int next = codes[k + 1];
        // A doubled operator gives one literal operator: {op, op, 'A'} becomes {op, 'A'}, and the
        // 'A' is then read alone and not merged.
        if (next == code) {
            codes[out++] = code;
            k += 2;
            continue;
        }
        const EushftKind& kd = kKinds[kind];
        int merged = -1;
        // There is no break, so the last matching entry wins; letters are distinct within each
        // table, so at most one matches.
        for (int i = 0; i < kd.count; ++i) {
            if (kd.letters[i].letter == next) merged = iso ? kd.letters[i].iso : kd.letters[i].internal;
        }
        if (merged >= 0) {
            codes[out++] = merged;
            k += 2;
            continue;
        }
        // For a letter the kind does not know, warning 18 names the letter, the operator is kept,
        // and the letter is read again on the next step, where it may itself be an operator.
        char parameter[2] = {static_cast<char>(next), '\0'};
        qqwarns(state, 18, parameter);
        codes[out++] = code;
        ++k;
    }
    return out;
}

// Outside a sequence only start characters are consumed; inside one the end character closes it,
// and in the instruction alphabet 7 every other character is collected into instructions instead
// of being drawn.
int qqctlchr(LibraryState& state, int code, int alphabet) {
    if (state.ctrlSeqOn != 1) return 0;
    // The first enabled slot whose start character matches opens the sequence.
    if (state.inSequence == 0) {
        for (int k = 0; k < 6; ++k) {
            if (state.seqKind[k] > 0 && state.seqStart[k] == code) {
                state.curAlphabet = state.seqKind[k];
                state.inSequence = 1;
                state.seqEndChar = state.seqEnd[k];
                // Opening an instruction sequence clears the buffer, so nothing from an earlier
                // sequence can run.
                if (state.seqKind[k] == 7) {
                    state.instrLength = state.instrLetters = state.instrOverflow = 0;
                    state.instrBuffer[0] = '\0';
                }
                return 1;
            }
        }
        return 0;
    }
    // The caller passes the alphabet in use, which after an opening is the sequence's kind; a
    // pending instruction is run only when that is 7.
    if (code == state.seqEndChar) {
        state.inSequence = 0;
        if (alphabet == 7 && state.instrLength > 0) {
            qqinstr(state, state.instrBuffer, state.instrLength);
            state.instrLength = state.instrLetters = state.instrOverflow = 0;
        }
        // Closing returns to textAlphabet, not to whatever alphabet was in use before the
        // sequence, so an M instruction inside the sequence stays in force afterwards.
        state.curAlphabet = state.textAlphabet;
        return 1;
    }
    // In the other alphabets, characters inside the sequence are drawn in that alphabet.
    if (alphabet != 7) return 0;
    // Spaces are dropped entirely, so "H 2" is read as "H2".
    if (code == ' ') return 1;
    // Lower-case x counts as a parameter character because qqinstr upper-cases it.
    const bool parameterChar = code == '-' || code == '.' || (code >= '0' && code <= '9') || code == 'X' ||
                               code == 'x';
    if (!parameterChar) {
        state.instrLetters += 1;
        // A letter after buffered characters runs the buffered instruction first: "H2U" runs "H2"
        // when the U arrives, and the U then starts a new buffer.
        if (state.instrLetters > 1 && state.instrLength > 0) {
            qqinstr(state, state.instrBuffer, state.instrLength);
            state.instrLength = state.instrOverflow = 0;
            state.instrLetters = 1;
        }
    }
    // Characters past the capacity are dropped and the overflow flag makes qqinstr warn instead of
    // acting.
    if (state.instrLength < kInstrCapacity) {
        state.instrBuffer[state.instrLength++] = static_cast<char>(code);
        state.instrBuffer[state.instrLength] = '\0';
    } else {
        state.instrOverflow = 1;
    }
    return 1;
}

// The instruction is upper-cased in the caller's buffer, then copied and cut to kInstrCapacity
// characters; an invalid parameter or an overflow gives warning 43 for a known letter and 46
// otherwise.
void qqinstr(LibraryState& state, char* instruction, int length) {
    if (length < 1) return;
    if (length > kInstrCapacity) length = kInstrCapacity;
    char text[kInstrCapacity + 1];
    for (int k = 0; k < 2 && k < length; ++k) {
        if (instruction[k] >= 'a' && instruction[k] <= 'z') instruction[k] = static_cast<char>(instruction[k] - 32);
    }
    std::memcpy(text, instruction, static_cast<size_t>(length));
    text[length] = '\0';
    const char letter = text[0];
    Parameter p;
    if (state.instrOverflow != 0 || !read_parameter(text, length, p)) {
        // strchr with '\0' finds the string's terminator and returns non-null, so the empty letter
        // needs its own test to reach warning 46.
        if (std::strchr("ACFTPGUDEIROHKLJVMNSWYZ", letter) == nullptr || letter == '\0') {
            qqwarns(state, 46, text);
        } else {
            qqwarns(state, 43, text);
        }
        return;
    }
    // h is the current height and h0 the saved height; the reset forms and some negative
    // parameters measure from h0.
    const double h = state.charHeight;
    const int h0 = state.savedHeight;
    // Integer parameter with its default; false after warning 45.
    auto integer = [&](int def, int& n) {
        if (p.reset || p.decimal) {
            qqwarns(state, 45, text);
            return false;
        }
        n = p.absent ? def : to_int(p.value);
        return true;
    };
    // For X, p.value is 0, so this gives 0; the cases where X means something else test p.reset
    // first.
    auto value = [&](double def) { return p.absent ? def : p.value; };
    // Tabulator numbers are 1..20 and index tabPositions[n - 1], so that array needs 20 entries.
    auto tab_index = [&](int n) {
        if (n < 1 || n > 20) {
            qqwarns(state, 44, text);
            return false;
        }
        return true;
    };
    int n = 0;
    switch (letter) {
        case 'A':
            // Moves along the text by a multiple of the height: at h = 20, "A0.5" moves 10, "A"
            // moves 20 and "AX" stays.
            pen_along(state, (p.reset ? 0.0 : value(1.0)) * h);
            break;
        case 'C':
            if (!integer(1, n)) return;
            qqalpset(state, state.textAlphabet);
            pen_along(state, n * state.charSpacing);
            break;
        case 'F': {
            if (!integer(1, n)) return;
            double w;
            // With fixed pitch the width comes from the pitch, cell and width factors and h - 1;
            // otherwise it is the space width of the text alphabet scaled by xScale.
            if (state.curFixedPitch == 1) {
                w = state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor * (h - 1.0);
            } else {
                qqalpset(state, state.textAlphabet);
                w = state.spaceUnits * state.xScale;
            }
            pen_along(state, n * w);
            break;
        }
        case 'T':
            if (!integer(0, n)) return;
            // "T" alone, with default 0, returns the pen to the start point.
            pen_from_start(state, n);
            break;
        case 'P':
            if (!integer(1, n) || !tab_index(n)) return;
            // Stores the straight distance from the start point to the pen, which G and the line
            // instructions then measure along the text.
            state.tabPositions[n - 1] =
                std::sqrt((state.penX - state.startX) * (state.penX - state.startX) +
                          (state.penY - state.startY) * (state.penY - state.startY));
            break;
        case 'G':
            if (!integer(1, n) || !tab_index(n)) return;
            pen_from_start(state, state.tabPositions[n - 1]);
            break;
        case 'U':
        case 'D': {
            if (p.reset) {
                state.baseOffset = 0.0;
                break;
            }
            const double v = value(1.0);
            const double s = letter == 'U' ? 1.0 : -1.0;
            // A positive value counts in saved heights and a negative one in current heights; the
            // letter gives the direction. With h0 = 30 and h = 18: "U0.5" gives 15, "D-0.5" gives
            // -9, "U" gives 30.
            state.baseOffset = s * std::fabs(v) * (v > 0.0 ? h0 : h);
            break;
        }
        case 'E':
        case 'I':
            if (p.reset) {
                state.baseOffset = 0.0;
                set_height(state, h0);
            } else if (p.absent) {
                state.baseOffset += letter == 'E' ? 0.75 * h : -0.35 * h;
                set_height(state, qqnint(0.6 * h));
            } else {
                qqwarns(state, 43, text);
            }
            break;
        case 'R':
            // R accepts only the bare letter; "RX" or a number is rejected with warning 43.
            if (!p.absent) {
                qqwarns(state, 43, text);
                return;
            }
            state.baseOffset = 0.0;
            set_height(state, h0);
            break;
        case 'O':
            // raiseOffset is kept apart from baseOffset; text_lines and text_symbol add both.
            state.raiseOffset = (p.reset ? 0.0 : value(1.0)) * h;
            break;
        case 'H':
            // The bare letter gives 0.6 h, a positive value multiplies h and a negative one
            // multiplies h0: with h = 20 and h0 = 30, "H1.5" gives 30 and "H-0.5" gives 15; "H0"
            // gives 0, which set_height rejects.
            if (p.absent) {
                set_height(state, qqnint(0.6 * h));
            } else if (p.reset) {
                set_height(state, h0);
            } else if (p.value > 0.0) {
                set_height(state, qqnint(h * p.value));
            } else {
                set_height(state, -qqnint(h0 * p.value));
            }
            break;
        case 'K':
            if (p.reset) {
                state.curFixedPitch = 0;
            } else {
                state.curFixedPitch = 1;
                state.curFixedPitchFactor = value(0.8);
            }
            state.loadedAlphabet = 0;
            break;
        case 'L':
        case 'J':
        case 'V':
            if (!integer(1, n) || !tab_index(n)) return;
            // A measuring pass leaves the lines undrawn; only the pen moves count there.
            if (state.measureOnly == 1) break;
            // L is one underline, J a double underline and V a strike-through at half the height
            // above the baseline.
            text_lines(state, letter == 'J' ? 2 : 1, letter == 'V' ? 0.5 * h : -0.2 * h,
                       state.tabPositions[n - 1]);
            break;
        case 'M':
            if (p.reset) {
                state.textAlphabet = state.baseAlphabet;
                break;
            }
            // Alphabet numbers are integers 1..6; "M" alone selects 1.
            if (p.decimal) {
                qqwarns(state, 45, text);
                return;
            }
            n = p.absent ? 1 : to_int(p.value);
            if (n < 1 || n > 6) {
                qqwarns(state, 43, text);
                return;
            }
            state.textAlphabet = n;
            break;
        case 'N': {
            ColourValue colour;
            if (p.reset) {
                colour = state.savedColour;
            } else {
                // Colour parameters are integers 0..255, and "N" alone selects 1; qqsetclr is
                // called only for a colour that differs from the current one.
                if (p.decimal) {
                    qqwarns(state, 45, text);
                    return;
                }
                n = p.absent ? 1 : to_int(p.value);
                if (n < 0 || n > 255) {
                    qqwarns(state, 43, text);
                    return;
                }
                colour = n;
            }
            if (colour != state.currentColour) qqsetclr(state, colour);
            break;
        }
        case 'S':
            if (!integer(0, n)) return;
            // Symbols 0..21 only; after drawing, the pen moves by one height plus the spacing, as
            // for a character h wide.
            if (n < 0 || n > 21) {
                qqwarns(state, 43, text);
                return;
            }
            text_symbol(state, n);
            pen_along(state, h + state.charSpacing);
            break;
        case 'W':
            // For W and Y, X restores the base factor, the bare letter gives 1 for W and 0 for Y.
            state.curWidthFactor = p.reset ? state.widthFactor : value(1.0);
            state.loadedAlphabet = 0;
            break;
        case 'Y':
            state.curSpacingFactor = p.reset ? state.spacingFactor : value(0.0);
            state.loadedAlphabet = 0;
            break;
        case 'Z': {
            if (p.reset) {
                state.curSlant = state.slant;
                break;
            }
            const double v = value(0.0);
            // The slant is given in degrees within -60..60; magnitudes under 0.5 give no slant,
            // others the tangent: "Z45" gives 1/tan(45°) = 1, "Z30" gives 1/tan(60°), about 0.577.
            if (v < -60.0 || v > 60.0) {
                qqwarns(state, 43, text);
                return;
            }
            state.curSlant = std::fabs(v) < 0.5 ? 0.0 : 1.0 / std::tan((90.0 - v) * 3.1415927 / 180.0);
            break;
        }
        default:
            // Reached by letters such as B that no case handles.
            qqwarns(state, 46, text);
            break;
    }
}

}  // namespace plotlib
