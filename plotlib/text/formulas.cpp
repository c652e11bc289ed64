// Formula texts: the reader of the TeX-like syntax and the layout of its
// constructions. One routine, qqtex, reads the text's codes token by token;
// the same reading runs twice per text: the measuring pass checks the
// syntax and records the widths and depths of big-operator limits and
// fraction parts, which the drawing pass needs before it reaches them.
//
// Positions are kept in the text's own frame: "along" is the direction of
// the text angle, "raised" is perpendicular to it towards the top of the
// characters. The pen is the text core's (page coordinates, y downwards).
#include "plotlib/text/formulas.h"

#include <cmath>
#include <cstring>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/text/formula_tables.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Capacities of the reader's fixed stacks. Going past one stops the text with an error instead of
// growing it: 146 for groups, 143 for script levels, 177 for brackets, 136 for roots and 138 for
// fractions.
constexpr int kMaxGroups = 8;
constexpr int kMaxScriptLevels = 8;
constexpr int kMaxBrackets = 20;
constexpr int kMaxRoots = 8;
constexpr int kMaxFractions = 20;
constexpr int kMaxNestedFractions = 8;
// Only this many big operators per text get their limit widths recorded. Any later operator places
// its scripts beside it.
constexpr int kMaxLimits = 20;
// Device code that the bracket spacing treats apart from the others.
constexpr int kPdfDevice = 511;

// Height factor of a style relative to the base height. Styles 0 and 1 keep it, 2 gives 0.6, 3
// gives 0.5, and any other value gives 1. For example, base 40 in style 2 gives 24.
double style_factor(int style) {
    static const double kFactors[4] = {1.0, 1.0, 0.6, 0.5};
    return style >= 0 && style <= 3 ? kFactors[style] : 1.0;
}

// Cut toward zero, stopping at the ends of the int range (NaN gives 0).
int trunc_sat(double v) {
    // A NaN is the only value not equal to itself.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    // The lower end is -2147483647, one above the int minimum, so both ends are symmetric.
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

// Adds a half and then cuts toward zero. This rounds non-negative values (12.5 gives 13), but a
// negative value moves toward zero (-1.7 gives -1).
int trunc_half(double v) { return trunc_sat(v + 0.5); }

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Characters that get operator spacing on both sides in math mode.
bool is_math_operator(int c) { return c == '=' || c == '*' || c == '+' || c == '-' || c == '/'; }
bool is_opening(int c) { return c == '(' || c == '[' || c == '{'; }
bool is_closing(int c) { return c == ')' || c == ']' || c == '}'; }

// The constructions that own a group.
enum Owner {
    kPlainGroup = 0,
    kScriptGroup,
    kNumerator,
    kDenominator,
    kRadicand,
    kOverline,
    kUnderline,
    kVector,
    kAccent,
};

// One open brace. It holds the reader state saved at "{", which "}" restores, and the extents its
// contents reached.
struct Group {
    double penX, penY;  // pen at "{"
    // shift is restored at "}". startShift is the baseline that top and depth are measured from; a
    // fraction part moves it to the part's own baseline.
    double shift, startShift;
    int style, base, cramped, alphabet, fontSet, height;
    ColourValue colour;
    int owner;
    int nest;           // nesting of the group's contents
    int roots;          // roots open at "{"
    int glyph;          // accent glyph of kAccent
    // Kept up to date by cover for every open group.
    double top, depth;  // relative to startShift
    // line_done reads these flags to lower lines and accents over short letters.
    int letterFlags;    // 1 tall letter seen, 2 descender seen
};

// The item at one script level and its scripts.
struct ScriptLevel {
    // script rejects a third script, and a second script of the same kind as the first.
    int state;       // 0 none, 1 one script, 2 both
    int firstKind;   // 1 exponent, 2 index
    bool ended;      // the level ended after its last script
    // Where the first script began. A second script restarts here so the two stack vertically.
    double startX, startY;
    // Lets end_script leave the pen after the wider of the two scripts.
    double firstWidth;
    int bigOp;       // 0 none, 1 limits above and below, 2 beside
    int limit;       // number 1..20 of a big operator with limits
    bool integral;
    // Width and trailing gap of the big operator. With afterX/afterY they let limits be centred
    // over or under it.
    double opWidth, opSpacing;
    double afterX, afterY;
};

// A script being read.
struct ActiveScript {
    int kind;
    int level;
    int prevStyle, prevCramped;
    double prevShift;
    double beginX, beginY;
    int groupDepth;  // group depth at which a single-item script ends
    bool grouped;
};

// One "\left" waiting for its "\right". top and bottom are relative to base, the shift at "\left".
struct LeftBracket {
    double penX, penY;
    double base, top, bottom;
    int kind;  // the bracket character, '.' invisible
};

struct Root {
    double startX, startY;
    // Grows by 0.4 heights for every root opened while this one is open, so the outer sign clears
    // the inner one.
    double extra;
    int phase;  // 1 reading the index, 2 the radicand
    int savedStyle, savedCramped;
    double savedShift;
    bool grouped;
    int groupDepth;
    int nest;  // nesting of the index
    // Start of the radicand. A one-item radicand measures its width from here.
    double radX, radY;
};

struct Fraction {
    int v;  // 0-based number of the fraction in the text
    double p0x, p0y;
    int level;
    // axis is the raised position of the fraction bar. hn is the character height in the
    // numerator's style.
    double axis, hn;
    int part;          // 1 numerator, 2 denominator
    int parent;        // index into the open fractions, -1 none
    int partInParent;  // part of the parent the fraction stands in
};

// A pending construction that takes one item (no braces).
struct Pending {
    int kind;   // kScriptGroup or kRadicand
    int depth;  // nesting (groups and root indexes) it belongs to
};

// One instance reads one pass of one text. Every position and size goes through st_, the shared
// library state.
class Reader {
public:
    // Pass 0 draws; any other pass only measures.
    Reader(LibraryState& s, int pass) : st_(s), pass_(pass) {}

    int run();

private:
    // ---- geometry ----
    double sp() const { return st_.charSpacing; }
    double h() const { return st_.charHeight; }
    void along(double d) { qqtexadv(st_, d); }
    // Pen displacement since (x, y), projected on the text direction. At angle 0 (cos 1, sin 0) it
    // is simply penX - x.
    double distance_from(double x, double y) const {
        return (st_.penX - x) * st_.angleCos - (st_.penY - y) * st_.angleSin;
    }
    // Turns (u along, v raised) from (x, y) into page coordinates, with y pointing down. At angle
    // 0 this gives px = x + u and py = y - v.
    void point(double x, double y, double u, double v, double& px, double& py) const {
        px = x + u * st_.angleCos - v * st_.angleSin;
        py = y - u * st_.angleSin - v * st_.angleCos;
    }
    bool drawing() const { return pass_ == 0; }

    // ---- errors ----
    void fail(int number, const char* text) {
        // Only the first error is kept. Every reading loop checks error_ and stops after it.
        if (error_ != 0) return;
        error_ = number;
        std::snprintf(errorText_, sizeof errorText_, "%s", text);
    }

    // ---- characters ----
    void draw_char(int code, int alphabet, bool italic);
    void cover(double top, double bottom);
    void ordinary(int code);
    void item_done();
    void resolve_pendings();
    void close_pendings_above(int depth);

    // ---- groups ----
    bool open_group(int owner);
    bool expect_group(int owner, int number, const char* text);
    void close_group();

    // ---- constructions ----
    void control_word();
    void script(int kind);
    void end_script();
    void big_operator(int code);
    void fraction();
    void numerator_done(const Group& g, double width);
    void denominator_done(const Group& g, double width, int heightInside);
    void root();
    void begin_radicand(Root& r);
    void root_index_done();
    void radicand_done(double width, double top, double depth);
    void line_done(const Group& g, double width, int heightInside);
    void left_bracket();
    void right_bracket();
    void sized_bracket(double factor);
    double bracket_factor() const;
    int bracket_alphabet() const { return st_.texSymbolBrackets != 0 ? 3 : 1; }
    // factor counts fifths of the character height. For example, factor 1 at height 30 moves the
    // pen 6.
    void space(double factor) {
        if (factor != 0.0) along(factor * 0.2 * h());
    }
    void set_height(int n) { qqtexhgt(st_, n); }
    bool push_pending(int kind) {
        // 8 + 8 + 8 + 2 = 26 entries.
        constexpr int capacity = static_cast<int>(sizeof pending_ / sizeof pending_[0]);
        if (pendingCount_ >= capacity) {
            fail(143, "Too many nested exponents/indices");
            return false;
        }
        // Records the current nesting, because resolve_pendings ends the entry only when reading
        // is back at that nesting.
        pending_[pendingCount_++] = Pending{kind, nest_};
        return true;
    }

    LibraryState& st_;
    int pass_;
    int error_ = 0;
    char errorText_[81] = {};

    // Alphabet used by ordinary characters. fontSet_ becomes 1 after a font command and stops math
    // mode from replacing it.
    int alphabet_ = 1;
    int fontSet_ = 0;
    // The character height at the start of the text. Size commands scale from it, not from the
    // current height.
    int startHeight_ = 0;
    // Default placement of big-operator scripts: 1 above and below, 2 beside. \limits and
    // \nolimits change it for the rest of the text.
    int limits_ = 1;
    // Whether the last letter drawn was italic. An accent over it is then moved along the slant.
    bool lastItalic_ = false;

    Group groups_[kMaxGroups];
    int groupDepth_ = 0;
    ScriptLevel levels_[kMaxScriptLevels + 1] = {};
    int scriptDepth_ = 0;
    ActiveScript active_[kMaxScriptLevels];
    LeftBracket lefts_[kMaxBrackets];
    int leftCount_ = 0;
    Root roots_[kMaxRoots];
    int rootCount_ = 0;
    Fraction fracs_[kMaxNestedFractions];
    int fracDepth_ = 0;
    // fracCount_ numbers fractions in reading order, so both passes give the same fraction the
    // same v. fracDepth_ is the current nesting.
    int fracCount_ = 0;
    // Numbers the big operators with limits in reading order, just as fracCount_ numbers the
    // fractions.
    int limitCount_ = 0;
    Pending pending_[kMaxGroups + kMaxScriptLevels + kMaxRoots + 2];
    int pendingCount_ = 0;
    // Open groups and root indexes: a construction waiting for one item
    // takes it only at the nesting where it began.
    int nest_ = 0;
};

// Extends the text's extents and those of every open group. A group keeps its values relative to
// its startShift; for example, startShift 0 and a character raised 10 with height 20 give a group
// top of 30.
void Reader::cover(double top, double bottom) {
    if (top > st_.texTop) st_.texTop = top;
    if (bottom < st_.texBottom) st_.texBottom = bottom;
    if (top > st_.texGroupTop) st_.texGroupTop = top;
    if (bottom < st_.texGroupBottom) st_.texGroupBottom = bottom;
    for (int k = 0; k < groupDepth_; ++k) {
        Group& g = groups_[k];
        if (top - g.startShift > g.top) g.top = top - g.startShift;
        if (g.startShift - bottom > g.depth) g.depth = g.startShift - bottom;
    }
}

// Sets the alphabet, then lets qqtexchr draw the character raised by texShift and advance the pen.
void Reader::draw_char(int code, int alphabet, bool italic) {
    st_.curAlphabet = alphabet;
    const double height = h();
    qqtexchr(st_, code);
    // The extents of the open groups; qqtexchr has done the text's own.
    cover(st_.texShift + height, st_.texShift);
    if (groupDepth_ > 0) {
        Group& g = groups_[groupDepth_ - 1];
        // Descender letters set flag 2.
        if (code == 'g' || code == 'j' || code == 'p' || code == 'q' || code == 'y') g.letterFlags |= 2;
        // Short letters are a, c, e and n through y except t. Everything else, including digits,
        // capitals and symbols, counts as tall. Note that 'g' sets both flags.
        const bool shortLetter = code == 'a' || code == 'c' || code == 'e' ||
                                 (code >= 'n' && code <= 'y' && code != 't');
        if (!shortLetter) g.letterFlags |= 1;
    }
    // Non-letters leave lastItalic_ as it was.
    if (is_letter(code)) lastItalic_ = italic;
}

// In math mode, letters switch to italic alphabet 4 when math italics are on and no font command
// is active, and other characters fall back to alphabet 1. A font command keeps its alphabet for
// both.
void Reader::ordinary(int code) {
    int alphabet = alphabet_;
    bool italic = false;
    if (st_.texMath == 1) {
        if (is_letter(code)) {
            if (st_.texMathItalic == 1 && fontSet_ == 0) {
                alphabet = 4;
                italic = true;
            }
        } else if (fontSet_ == 0) {
            alphabet = 1;
        }
    }
    const bool op = st_.texMath == 1 && is_math_operator(code);
    // texThin is 0.2 heights. At height 30 with texOpSpace 1, each side of "=" gets 6.
    if (op) along(st_.texOpSpace * st_.texThin);
    draw_char(code, alphabet, italic);
    if (op) along(st_.texOpSpace * st_.texThin);
    item_done();
}

// A new item at the current script level, then the constructions that were
// waiting for one item.
void Reader::item_done() {
    ScriptLevel& it = levels_[scriptDepth_];
    // Clearing the level drops any script state of the previous item, so a following "^" starts on
    // this item.
    it = ScriptLevel{};
    resolve_pendings();
}

void Reader::resolve_pendings() {
    // Pops only from the top, and only while the top entry belongs to the current nesting. For
    // "x^a_b", 'a' ends the pending "^" script, and end_script then sees the "_" coming.
    while (error_ == 0 && pendingCount_ > 0 && pending_[pendingCount_ - 1].depth == nest_) {
        const Pending p = pending_[--pendingCount_];
        if (p.kind == kScriptGroup) {
            end_script();
        } else {
            Root& r = roots_[rootCount_ - 1];
            // A one-item radicand has no measured extent, so the current character height is taken
            // as its top and 0 as its depth.
            radicand_done(distance_from(r.radX, r.radY), h(), 0.0);
            ScriptLevel& it = levels_[scriptDepth_];
            // The finished root becomes the new item at this level.
            it = ScriptLevel{};
        }
    }
}

// Constructions waiting inside a group that closes end with what they have.
void Reader::close_pendings_above(int depth) {
    // Ends, in stack order, every pending construction deeper than depth with what it has read.
    // For example, "{x^}" ends the script with zero width.
    while (error_ == 0 && pendingCount_ > 0 && pending_[pendingCount_ - 1].depth > depth) {
        const Pending p = pending_[--pendingCount_];
        if (p.kind == kScriptGroup) {
            end_script();
        } else {
            Root& r = roots_[rootCount_ - 1];
            radicand_done(distance_from(r.radX, r.radY), h(), 0.0);
        }
    }
}

bool Reader::open_group(int owner) {
    if (groupDepth_ >= kMaxGroups) {
        fail(146, "Too many nested parenthesis");
        return false;
    }
    // The group's contents are one nesting deeper, so pending constructions from outside cannot
    // take items from inside.
    ++nest_;
    Group& g = groups_[groupDepth_++];
    g.nest = nest_;
    // Lets "}" drop any root whose index was opened inside the group.
    g.roots = rootCount_;
    g.penX = st_.penX;
    g.penY = st_.penY;
    g.shift = g.startShift = st_.texShift;
    g.style = st_.texStyle;
    g.base = st_.texBaseHeight;
    g.cramped = st_.texCramped;
    g.alphabet = alphabet_;
    g.fontSet = fontSet_;
    g.height = st_.charHeight;
    g.colour = st_.currentColour;
    g.owner = owner;
    g.glyph = 0;
    g.top = g.depth = 0.0;
    g.letterFlags = 0;
    return true;
}

// The next non-blank character must open a group for the construction.
bool Reader::expect_group(int owner, int number, const char* text) {
    // qqtexnxt only peeks past blanks. The loop then consumes those blanks and the "{" itself,
    // which is never read as a token.
    if (qqtexnxt(st_) != '{') {
        fail(number, text);
        return false;
    }
    while (st_.texPos < st_.codeCount && st_.codes[st_.texPos] == ' ') ++st_.texPos;
    ++st_.texPos;
    return open_group(owner);
}

void Reader::close_group() {
    if (groupDepth_ == 0) {
        fail(147, "Unbalanced parenthesis");
        return;
    }
    // Whatever still waits inside the group (a root index left open
    // included) ends with it.
    const int groupNest = groups_[groupDepth_ - 1].nest;
    // Pending constructions inside the group end first, so their pen movement counts in the
    // group's width.
    close_pendings_above(groupNest - 1);
    if (error_ != 0) return;
    // A copy, because the slot is freed below and the owner handler may open a new group in it
    // (the denominator after a numerator).
    const Group g = groups_[groupDepth_ - 1];
    const double width = distance_from(g.penX, g.penY);
    // The height inside the group, taken before restoring. Lines and fraction offsets are sized
    // from it.
    const int heightInside = st_.charHeight;
    --groupDepth_;
    // Also drops any root-index nesting that was opened inside the group.
    nest_ = groupNest - 1;
    // A root index begun inside the group and never closed ends with it.
    if (rootCount_ > g.roots) {
        rootCount_ = g.roots;
        st_.texRootIndex = 0;
        for (int k = 0; k < rootCount_; ++k) {
            if (roots_[k].phase == 1) st_.texRootIndex = 1;
        }
    }
    // Everything the group changed returns to its value at "{".
    if (st_.currentColour != g.colour && st_.measureOnly == 0) qqsetclr(st_, g.colour);
    st_.texBaseHeight = g.base;
    set_height(g.height);
    st_.texStyle = g.style;
    st_.texShift = g.shift;
    st_.texCramped = g.cramped;
    alphabet_ = g.alphabet;
    fontSet_ = g.fontSet;
    switch (g.owner) {
        case kScriptGroup:
            end_script();
            // The scripted item is now complete, so constructions waiting for one item at this
            // nesting may end. The level itself is not reset, so a script of the other kind can
            // still follow.
            resolve_pendings();
            break;
        case kNumerator:
            numerator_done(g, width);
            break;
        case kDenominator:
            denominator_done(g, width, heightInside);
            break;
        case kRadicand:
            radicand_done(width, g.top, g.depth);
            item_done();
            break;
        case kOverline:
        case kUnderline:
        case kVector:
        case kAccent:
            line_done(g, width, heightInside);
            item_done();
            break;
        default:
            item_done();
            break;
    }
}

// ---- scripts ----

void Reader::script(int kind) {
    // kind 1 is an exponent ("^"), 2 is an index ("_").
    const int level = scriptDepth_;
    if (level >= kMaxScriptLevels) {
        fail(143, "Too many nested exponents/indices");
        return;
    }
    ScriptLevel& it = levels_[level];
    if (it.state == 2 || (it.state == 1 && it.firstKind == kind)) {
        fail(144, "Syntax error for Indices/Exponents");
        return;
    }
    const bool limits = it.bigOp == 1;
    if (it.state == 0) {
        it.startX = st_.penX;
        it.startY = st_.penY;
        it.firstKind = kind;
    } else if (it.ended && !limits) {
        st_.penX = it.startX;
        st_.penY = it.startY;
    }
    it.state += 1;
    it.ended = false;
    ActiveScript& a = active_[level];
    a.kind = kind;
    a.level = level;
    a.prevShift = st_.texShift;
    a.prevCramped = st_.texCramped;
    if (limits) {
        const int k = it.limit - 1;
        // Limit widths come from the measuring pass. While measuring they count as 0, so only the
        // widths recorded there matter.
        const double recorded = drawing() ? (kind == 1 ? st_.texLimitSup[k] : st_.texLimitSub[k]) : 0.0;
        st_.penX = it.afterX;
        st_.penY = it.afterY;
        // Centres the limit on the operator. With opWidth 20, gap 4 and limit width 10, the pen
        // goes back 10 + 4 + 5 = 19 from afterX, so the limit spans x0 + 5 to x0 + 15 around the
        // operator's middle at x0 + 10.
        along(-(it.opWidth * 0.5 + it.opSpacing + recorded * 0.5));
        // For operators flagged integral, the upper limit moves half a height forward and the
        // lower one half a height back.
        if (it.integral) along(kind == 1 ? 0.5 * h() : -0.5 * h());
    }
    a.beginX = st_.penX;
    a.beginY = st_.penY;
    // Shrinks the style (scripts skip style 1) and keeps the old style for end_script. Limits use
    // the larger shifts 5 and 6.
    a.prevStyle = qqtexsup(st_, kind);
    qqtexsft(st_, limits ? (kind == 1 ? 5 : 6) : kind);
    scriptDepth_ = level + 1;
    // The script's contents start a fresh level of their own.
    levels_[scriptDepth_] = ScriptLevel{};
    a.groupDepth = groupDepth_;
    if (qqtexnxt(st_) == '{') {
        while (st_.texPos < st_.codeCount && st_.codes[st_.texPos] == ' ') ++st_.texPos;
        ++st_.texPos;
        a.grouped = true;
        open_group(kScriptGroup);
    } else {
        a.grouped = false;
        if (!push_pending(kScriptGroup)) return;
    }
}

void Reader::end_script() {
    if (scriptDepth_ == 0) return;
    const ActiveScript a = active_[scriptDepth_ - 1];
    // Width of the script just read, measured from its beginning.
    const double width = distance_from(a.beginX, a.beginY);
    scriptDepth_ = a.level;
    qqtexsty(st_, a.prevStyle);
    st_.texShift = a.prevShift;
    st_.texCramped = a.prevCramped;
    ScriptLevel& it = levels_[a.level];
    const int next = qqtexnxt(st_);
    // The other script follows right away in math mode, so this one must not end the item yet.
    const bool another = st_.texMath == 1 && (next == '^' || next == '_');
    if (it.bigOp == 1) {
        const int k = it.limit - 1;
        // Only the measuring pass records the limit width, less its trailing gap. script() centres
        // with it during drawing.
        if (!drawing()) (a.kind == 1 ? st_.texLimitSup[k] : st_.texLimitSub[k]) = width - sp();
        // Limits take no width of their own, so the pen returns to just after the operator.
        st_.penX = it.afterX;
        st_.penY = it.afterY;
        it.ended = !another;
        return;
    }
    if (it.state == 1) {
        it.firstWidth = width;
        if (another) {
            st_.penX = it.startX;
            st_.penY = it.startY;
            return;
        }
    } else if (width < it.firstWidth) {
        st_.penX = it.startX;
        st_.penY = it.startY;
        along(it.firstWidth);
    }
    along(sp());
    // Operators with scripts beside them get one extra gap.
    if (it.bigOp == 2) along(sp());
    it.ended = true;
}

// ---- big operators ----

void Reader::big_operator(int code) {
    along(sp());
    const double x0 = st_.penX, y0 = st_.penY;
    // Code 261 is written out as three letters of alphabet 1. Every other code draws glyph code -
    // 200 from alphabet 3.
    if (code == 261) {
        draw_char('l', 1, false);
        draw_char('i', 1, false);
        draw_char('m', 1, false);
    } else {
        draw_char(code - 200, 3, false);
    }
    // The gap after the sign is the one of the sign's own alphabet.
    const double opSpacing = sp();
    const double opWidth = distance_from(x0, y0) - opSpacing;
    // \limits or \nolimits right after the operator.
    if (qqtexnxt(st_) == 92) {
        const int keep = st_.texPos;
        const int keepMath = st_.texMath;
        const int cls = qqtextok(st_);
        if (cls == kTexWord && std::strcmp(st_.texName, "limits") == 0) {
            limits_ = 1;
        } else if (cls == kTexWord && std::strcmp(st_.texName, "nolimits") == 0) {
            limits_ = 2;
        } else {
            // The word is not a placement option, so position and math mode are restored and run
            // reads the word again.
            st_.texPos = keep;
            st_.texMath = keepMath;
        }
    }
    int placement = limits_;
    int number = 0;
    if (placement == 1) {
        // Only 20 operators have room for their recorded limits; later ones
        // carry their scripts beside them.
        if (limitCount_ < kMaxLimits) {
            number = ++limitCount_;
            // The measuring pass clears this operator's recorded widths before its scripts record
            // them.
            if (!drawing()) st_.texLimitSub[number - 1] = st_.texLimitSup[number - 1] = 0.0;
        } else {
            placement = 2;
        }
    }
    // The operator is the new item; its scripts find it at this level.
    ScriptLevel& it = levels_[scriptDepth_];
    it = ScriptLevel{};
    it.bigOp = placement;
    it.limit = number;
    it.integral = code == 318 || code == 319;
    it.opWidth = opWidth;
    it.opSpacing = opSpacing;
    it.afterX = st_.penX;
    it.afterY = st_.penY;
    resolve_pendings();
}

// ---- fractions ----

void Reader::fraction() {
    // Only peeks. expect_group below consumes the "{".
    if (qqtexnxt(st_) != '{') {
        fail(137, "Syntax error for fractions");
        return;
    }
    if (fracCount_ >= kMaxFractions || fracDepth_ >= kMaxNestedFractions) {
        fail(138, "Too many fractions");
        return;
    }
    // The number of the fraction in reading order. It is the same in both passes, so drawing finds
    // the widths measured for this fraction.
    const int v = fracCount_++;
    along(sp());
    Fraction& f = fracs_[fracDepth_];
    f.v = v;
    f.p0x = st_.penX;
    f.p0y = st_.penY;
    f.level = fracDepth_ + 1;
    f.parent = fracDepth_ - 1;
    // The part of the parent that is open now, which is where this fraction stands.
    f.partInParent = f.parent >= 0 ? fracs_[f.parent].part : 0;
    f.part = 1;
    if (!drawing()) {
        st_.texNumWidth[v] = st_.texDenWidth[v] = 0.0;
        st_.texNumDepth[v] = st_.texDenTop[v] = 0.0;
    }
    if (!expect_group(kNumerator, 137, "Syntax error for fractions")) return;
    ++fracDepth_;
    // Type 3 steps the style down without cramping.
    qqtexsup(st_, 3);
    f.hn = h();
    // Starts both totals at the numerator height, so a nested axis has a value before anything is
    // recorded.
    if (!drawing()) st_.texNumTotal[v] = st_.texDenTotal[v] = f.hn;
    if (f.parent < 0) {
        // For example, hn 20 at shift 0 puts the bar 8.4 above the baseline.
        f.axis = 0.42 * f.hn + st_.texShift;
    } else {
        const Fraction& p = fracs_[f.parent];
        if (f.partInParent == 1) {
            // Inside a numerator, the bar sits above the parent's bar by the parent's gap, this
            // fraction's recorded denominator total and its own gap.
            f.axis = p.axis + 0.3 * p.hn + st_.texDenTotal[v] + 0.3 * f.hn;
        } else {
            f.axis = p.axis - 0.3 * p.hn - st_.texNumTotal[v] - 0.3 * f.hn;
        }
    }
    if (drawing()) {
        // The numerator's baseline is 0.3 hn above the bar plus its recorded depth. For example,
        // axis 8.4, hn 20 and depth 0 give shift 14.4.
        st_.texShift = 0.3 * f.hn + f.axis + st_.texNumDepth[v];
        const double w = std::fmax(st_.texNumWidth[v], st_.texDenWidth[v]);
        // Centres the narrower part over the wider one.
        along((w - st_.texNumWidth[v]) * 0.5);
    }
    // The part's top and depth are measured from its own baseline.
    groups_[groupDepth_ - 1].startShift = st_.texShift;
}

void Reader::numerator_done(const Group& g, double width) {
    if (fracDepth_ == 0) return;
    Fraction& f = fracs_[fracDepth_ - 1];
    const int v = f.v;
    // While drawing, the recorded depth only grows. A nested fraction may already have raised it
    // through denominator_done.
    st_.texNumDepth[v] = std::fmax(st_.texNumDepth[v], g.depth);
    st_.texNumWidth[v] = width - sp();
    st_.texNumTotal[v] = g.top + g.depth;
    // Back to the fraction's start for the denominator.
    st_.penX = f.p0x;
    st_.penY = f.p0y;
    if (!expect_group(kDenominator, 148, "Missing denominator for fractions")) return;
    f.part = 2;
    // Type 4 steps the style down and cramps.
    qqtexsup(st_, 4);
    if (drawing()) {
        // The denominator's baseline hangs one gap and one height below the bar, lowered further
        // by its recorded excess top. For example, axis 8.4 and h 20 give 8.4 - 6 - 20 = -17.6.
        st_.texShift = f.axis - 0.3 * h() - h() - st_.texDenTop[v];
        const double w = std::fmax(st_.texNumWidth[v], st_.texDenWidth[v]);
        along((w - st_.texDenWidth[v]) * 0.5);
    }
    groups_[groupDepth_ - 1].startShift = st_.texShift;
}

void Reader::denominator_done(const Group& g, double width, int heightInside) {
    if (fracDepth_ == 0) return;
    const Fraction f = fracs_[--fracDepth_];
    const int v = f.v;
    const double hd = heightInside;
    // How far the denominator reaches above its own character height.
    st_.texDenTop[v] = std::fmax(st_.texDenTop[v], g.top - hd);
    st_.texDenWidth[v] = width - sp();
    st_.texDenTotal[v] = g.top + g.depth;
    // A nested fraction widens its parent. Inside a denominator it pushes the parent's denominator
    // down; inside a numerator it deepens the parent's numerator.
    if (f.parent >= 0) {
        const Fraction& p = fracs_[f.parent];
        if (f.partInParent == 2) {
            st_.texDenTop[p.v] = std::fmax(st_.texDenTop[p.v], 0.3 * hd + st_.texNumTotal[v] - 0.5 * p.hn);
        } else {
            st_.texNumDepth[p.v] = std::fmax(st_.texNumDepth[p.v], 0.3 * hd + st_.texDenTotal[v] - 0.5 * p.hn);
        }
    }
    const double w = std::fmax(st_.texNumWidth[v], st_.texDenWidth[v]);
    st_.penX = f.p0x;
    st_.penY = f.p0y;
    if (drawing() && st_.measureOnly == 0) {
        double x1, y1, x2, y2;
        // The bar runs from the fraction start along the wider part's width, at the axis height.
        point(f.p0x, f.p0y, 0.0, f.axis, x1, y1);
        point(f.p0x, f.p0y, w, f.axis, x2, y2);
        qqpline(st_, x1, y1);
        qqpadd(st_, x2, y2);
    }
    // The pen moves past the bar with one gap on each side.
    along(w + 2.0 * sp());
    item_done();
}

// ---- roots ----

void Reader::root() {
    if (rootCount_ >= kMaxRoots) {
        fail(136, "Too many nested roots");
        return;
    }
    along(sp());
    // Every root already open must clear this new sign.
    for (int k = 0; k < rootCount_; ++k) roots_[k].extra += 0.4 * h();
    Root& r = roots_[rootCount_++];
    r = Root{};
    r.startX = st_.penX;
    r.startY = st_.penY;
    // The index in brackets is read in the next smaller style, raised by shift type 7, at a
    // nesting of its own.
    if (qqtexnxt(st_) == '[') {
        while (st_.texPos < st_.codeCount && st_.codes[st_.texPos] == ' ') ++st_.texPos;
        ++st_.texPos;
        st_.texRootIndex = 1;
        r.phase = 1;
        r.savedShift = st_.texShift;
        r.savedCramped = st_.texCramped;
        r.savedStyle = qqtexsup(st_, 1);
        qqtexsft(st_, 7);
        r.groupDepth = groupDepth_;
        r.nest = ++nest_;
        return;
    }
    // Without an index, the radicand starts 1.2 heights after the sign start. qqtexrad draws the
    // sign in that room.
    along(1.2 * h());
    begin_radicand(r);
}

void Reader::begin_radicand(Root& r) {
    r.phase = 2;
    r.radX = st_.penX;
    r.radY = st_.penY;
    if (qqtexnxt(st_) == '{') {
        while (st_.texPos < st_.codeCount && st_.codes[st_.texPos] == ' ') ++st_.texPos;
        ++st_.texPos;
        r.grouped = true;
        open_group(kRadicand);
    } else {
        r.grouped = false;
        if (!push_pending(kRadicand)) return;
    }
}

void Reader::root_index_done() {
    // "]" must close the index of the innermost root, and in the same group in which the index
    // opened.
    if (rootCount_ == 0 || roots_[rootCount_ - 1].phase != 1 || roots_[rootCount_ - 1].groupDepth != groupDepth_) {
        fail(145, "Syntax error - missing root");
        return;
    }
    Root& r = roots_[rootCount_ - 1];
    close_pendings_above(r.nest - 1);
    if (error_ != 0) return;
    nest_ = r.nest - 1;
    qqtexsty(st_, r.savedStyle);
    st_.texShift = r.savedShift;
    st_.texCramped = r.savedCramped;
    // The index overlaps the sign area, so the pen goes back to the sign start before stepping
    // over the sign.
    st_.penX = r.startX;
    st_.penY = r.startY;
    along(1.2 * h());
    st_.texRootIndex = 0;
    // Only the other roots still reading an index keep "[" and "]" special.
    for (int k = 0; k < rootCount_ - 1; ++k) {
        if (roots_[k].phase == 1) st_.texRootIndex = 1;
    }
    begin_radicand(r);
}

void Reader::radicand_done(double width, double top, double depth) {
    if (rootCount_ == 0) return;
    const Root r = roots_[--rootCount_];
    // The sign's top bar lies 0.4 heights above the radicand's top, plus any extra from roots
    // nested inside it.
    const double rootTop = 0.4 * h() + st_.texShift + top + r.extra;
    cover(rootTop, st_.texShift - depth);
    if (drawing() && st_.measureOnly == 0) {
        double x, y;
        point(r.startX, r.startY, 0.0, st_.texShift, x, y);
        // The sign is anchored at the sign start, raised to the current baseline.
        qqtexrad(st_, x, y, width, top + r.extra, depth);
    }
    along(sp());
}

// ---- lines and accents over and under a group ----

void Reader::line_done(const Group& g, double width, int heightInside) {
    const double hh = heightInside;
    // Counts same-kind groups still open, plus one. In "\overline{\overline{x}}" the inner line
    // gets n = 2 and the outer line n = 1, so the outer line still ends up higher because its
    // group top includes the inner line.
    int n = 1;
    for (int k = 0; k < groupDepth_; ++k) {
        if (groups_[k].owner == g.owner) ++n;
    }
    const double shift = st_.texShift;
    const int flags = g.letterFlags;
    // No tall letter was seen.
    const bool shortOnly = flags == 0 || flags == 2;
    double level;
    if (g.owner == kUnderline) {
        level = shift - n * 0.3 * hh;
        cover(st_.texTop, level);
        if (flags == 2 || flags == 3) level += 0.3 * hh;
    } else if (g.owner == kAccent) {
        level = g.top + shift - n * 0.1 * hh;
        cover(level, st_.texBottom);
        // Accents and overlines over short letters come down 0.3 heights. cover has already run,
        // so the extents keep the higher level.
        if (shortOnly) level -= 0.3 * hh;
    } else {
        level = g.top + shift + n * 0.3 * hh;
        cover(level, st_.texBottom);
        if (shortOnly) level -= 0.3 * hh;
    }
    // The measuring pass needs only the extents above.
    if (!drawing() || st_.measureOnly != 0) return;
    // S: the pen at "{"; E: the pen now, less one spacing.
    const double e = width - sp();
    double x1, y1, x2, y2;
    if (g.owner == kAccent) {
        const double keptX = st_.penX, keptY = st_.penY;
        // Centres the accent. For example, e 30 and height 20 give u = 15 - 8 = 7. An italic
        // letter adds 0.3 of the level along the slant.
        double u = e * 0.5 - 0.4 * hh;
        if (lastItalic_) u += 0.3 * level;
        point(g.penX, g.penY, u, level, st_.penX, st_.penY);
        st_.curAlphabet = 3;
        qqdchar(st_, g.glyph);
        st_.penX = keptX;
        st_.penY = keptY;
        return;
    }
    point(g.penX, g.penY, 0.0, level, x1, y1);
    point(g.penX, g.penY, e, level, x2, y2);
    qqpline(st_, x1, y1);
    qqpadd(st_, x2, y2);
    if (g.owner == kVector) {
        double ax, ay;
        // The arrowhead is two strokes from the line end, each one spacing back and one spacing up
        // or down.
        point(g.penX, g.penY, e - sp(), level + sp(), ax, ay);
        qqpadd(st_, ax, ay);
        point(g.penX, g.penY, e - sp(), level - sp(), ax, ay);
        qqpline(st_, x2, y2);
        qqpadd(st_, ax, ay);
    }
}

// ---- brackets ----

double Reader::bracket_factor() const {
    // Brackets are drawn at full size (factor 1) only in font modes 1 and 2 without symbol
    // brackets; everything else uses 0.9.
    return (st_.fontMode == 1 || st_.fontMode == 2) && st_.texSymbolBrackets == 0 ? 1.0 : 0.9;
}

void Reader::left_bracket() {
    const int cls = qqtextok(st_);
    const int c = st_.texTokenCode;
    if (!((cls == kTexChar || cls == kTexGroup) && (c == '(' || c == '[' || c == '{' || c == '.'))) {
        fail(176, "Not allowed bracket symbol");
        return;
    }
    if (leftCount_ >= kMaxBrackets) {
        fail(177, "Too many brackets");
        return;
    }
    // Folds the extents reached so far into every open bracket before the group extents restart.
    // Outer brackets therefore also cover what came before the inner bracket.
    for (int k = 0; k < leftCount_; ++k) {
        LeftBracket& b = lefts_[k];
        b.top = std::fmax(b.top, st_.texGroupTop - b.base);
        b.bottom = std::fmin(b.bottom, st_.texGroupBottom - b.base);
    }
    const double f = bracket_factor();
    const double hb = h();
    if (c != '.') {
        space(st_.texBracketOuter);
        if (f == 1.0 && st_.deviceCode != kPdfDevice) along(0.2 * hb);
    }
    if (c == '{') along(0.3 * hb);
    LeftBracket& b = lefts_[leftCount_++];
    b.penX = st_.penX;
    b.penY = st_.penY;
    b.base = st_.texShift;
    b.top = b.bottom = 0.0;
    b.kind = c;
    // The extents of the bracketed contents start at the current baseline.
    st_.texGroupBottom = st_.texShift;
    st_.texGroupTop = 0.0;
    if (c == '.') return;
    // Room for the bracket now; it is drawn at its final size at \right.
    const int kept = st_.measureOnly;
    st_.measureOnly = 1;
    draw_char(c, bracket_alphabet(), false);
    st_.measureOnly = kept;
    space(st_.texBracketInner);
}

void Reader::right_bracket() {
    const int cls = qqtextok(st_);
    const int c = st_.texTokenCode;
    if (!((cls == kTexChar || cls == kTexGroup) && (c == ')' || c == ']' || c == '}' || c == '.'))) {
        fail(176, "Not allowed bracket symbol");
        return;
    }
    if (leftCount_ == 0) {
        fail(176, "Missing left bracket symbol");
        return;
    }
    const LeftBracket b = lefts_[--leftCount_];
    const double top = std::fmax(b.top, st_.texGroupTop - b.base);
    const double bottom = std::fmin(b.bottom, st_.texGroupBottom - b.base);
    const double f = bracket_factor();
    const double scale = st_.texBracketScale;
    const int hb = st_.charHeight;
    const double keptShift = st_.texShift;
    const double keptWidth = st_.curWidthFactor;
    // For example, top 30 and bottom -10 give size 40. With f 0.9 and scale 1 the bracket height
    // becomes 36.
    const int size = trunc_half(top - bottom);
    const int bh = trunc_half(size * f * scale);
    // A bottom below the baseline lowers the bracket by the scaled bottom. A bottom of about zero
    // instead moves the bracket down by part of the growth that the scale adds.
    if (std::fabs(bottom) >= 1e-35) {
        st_.texShift += f * scale * bottom;
    } else {
        st_.texShift -= f * top * (scale - 1.0) * 0.5;
    }
    if (st_.texBracketWidth != 1.0) {
        st_.curWidthFactor = st_.texBracketWidth;
        st_.loadedAlphabet = 0;
    }
    set_height(bh);
    if (f == 1.0) st_.texShift += 0.09 * bh;
    const bool pdf = st_.deviceCode == kPdfDevice;
    // The left bracket is drawn at its saved position with the final height, and the pen is then
    // restored.
    if (b.kind != '.') {
        const double px = st_.penX, py = st_.penY;
        st_.penX = b.penX;
        st_.penY = b.penY;
        // Full-size brackets more than twice the text height move back 0.3 heights.
        if (f == 1.0 && !pdf && hb * 2 < bh) along(-0.3 * hb);
        draw_char(b.kind, bracket_alphabet(), false);
        st_.penX = px;
        st_.penY = py;
    }
    if (c != '.') {
        if ((c == '}' && f != 1.0) || pdf) along(0.2 * hb);
        space(st_.texBracketInner);
        // A bracket taller than the text moves back in proportion to its extra height, so its
        // wider glyph keeps close to the contents.
        if (hb < bh) along(-(st_.curSpacingFactor + 0.1) * (bh - hb));
        draw_char(c, bracket_alphabet(), false);
    }
    st_.curWidthFactor = keptWidth;
    st_.loadedAlphabet = 0;
    set_height(hb);
    st_.texShift = keptShift;
    if (c != '.') space(st_.texBracketOuter);
    item_done();
}

void Reader::sized_bracket(double factor) {
    const int cls = qqtextok(st_);
    const int c = st_.texTokenCode;
    if (!((cls == kTexChar || cls == kTexGroup) && (is_opening(c) || is_closing(c)))) {
        fail(143, "Not allowed bracket symbol");
        return;
    }
    // The table's factor, multiplied by the global bracket scale.
    const double f = factor * st_.texBracketScale;
    const int hb = st_.charHeight;
    const double keptShift = st_.texShift;
    const double keptWidth = st_.curWidthFactor;
    space(is_opening(c) ? st_.texBracketOuter : st_.texBracketInner);
    // Lowers the enlarged bracket to keep it centred. For example, height 20 with f 1.5 lowers it
    // by 5 (except in font mode 3).
    if (st_.fontMode != 3) st_.texShift -= hb * (f - 1.0) * 0.5;
    if (st_.fontMode == 1 || st_.fontMode == 2) st_.texShift += 0.09 * hb;
    if (st_.texBracketWidth != 1.0) {
        st_.curWidthFactor = st_.texBracketWidth;
        st_.loadedAlphabet = 0;
    }
    set_height(trunc_sat(hb * f));
    draw_char(c, bracket_alphabet(), false);
    st_.curWidthFactor = keptWidth;
    st_.loadedAlphabet = 0;
    set_height(hb);
    st_.texShift = keptShift;
    space(is_opening(c) ? st_.texBracketInner : st_.texBracketOuter);
    item_done();
}

// ---- control words ----

void Reader::control_word() {
    // Tables are tried in TexTable order and the first hit wins, so a name found in two tables
    // acts as the earlier one.
    const char* name = st_.texName;
    double out = 0.0;
    int v;
    if ((v = qqtexlkp(name, kTexGreek, out)) >= 0) {
        draw_char(v, 2, false);
        item_done();
    } else if ((v = qqtexlkp(name, kTexSpacing, out)) >= 0) {
        // The table gives the advance in character heights.
        along(out * h());
    } else if ((v = qqtexlkp(name, kTexBrackets, out)) >= 0) {
        if (v == 1) {
            left_bracket();
        } else if (v == 2) {
            right_bracket();
        } else {
            sized_bracket(out);
        }
    } else if ((v = qqtexlkp(name, kTexSymbols, out)) >= 0) {
        const double x0 = st_.penX, y0 = st_.penY;
        draw_char(v, 3, false);
        if (v == 127) along(0.25 * h());
        // "\not" returns the pen to where it was, so the next symbol is drawn over it.
        if (std::strcmp(name, "not") == 0) {
            st_.penX = x0;
            st_.penY = y0;
        }
        item_done();
    } else if ((v = qqtexlkp(name, kTexFonts, out)) >= 0) {
        alphabet_ = v;
        fontSet_ = 1;
    } else if ((v = qqtexlkp(name, kTexStyles, out)) >= 0) {
        qqtexsty(st_, v);
    } else if ((v = qqtexlkp(name, kTexSizes, out)) >= 0) {
        // Sizes scale the starting height and then apply the style. For example, start 30 and
        // factor 1.2 give base 36; in style 2 that becomes trunc_half(21.6), which is 22.
        st_.texBaseHeight = trunc_half(startHeight_ * out);
        set_height(trunc_half(st_.texBaseHeight * style_factor(st_.texStyle)));
    } else if ((v = qqtexlkp(name, kTexColours, out)) >= 0) {
        if (st_.measureOnly == 0) color(qqtexcol(v));
    } else if ((v = qqtexlkp(name, kTexFunctions, out)) >= 0) {
        along(sp());
        for (const char* p = qqtexfun(v); *p != 0; ++p) draw_char(*p, 1, false);
        along(sp());
        item_done();
    } else if ((v = qqtexlkp(name, kTexCopyright, out)) >= 0) {
        // A non-zero encoding selector draws code 169 instead of the table's value.
        draw_char(st_.encodingSelector != 0 ? 169 : v, 1, false);
        item_done();
    } else if ((v = qqtexlkp(name, kTexOperators, out)) >= 0) {
        // The internal codes listed for kTexOperators in TexTable.
        switch (v) {
            case 314:
            case 315:
            case 318:
            case 319:
            case 261:
                big_operator(v);
                break;
            case 320:
                root();
                break;
            case 259:
                fraction();
                break;
            case 264:
                expect_group(kOverline, 139, "Syntax error for overstrike");
                break;
            case 265:
                expect_group(kUnderline, 141, "Syntax error for understrike");
                break;
            case 266:
                expect_group(kVector, 140, "Syntax error for vec");
                break;
            default: {
                const char* text = v == 270 ? "Syntax error for hat" : v == 271 ? "Syntax error for tilde"
                                                                            : "Syntax error for dot";
                if (expect_group(kAccent, 139, text)) {
                    // Accent glyphs of alphabet 3 that line_done draws over the group.
                    groups_[groupDepth_ - 1].glyph = v == 270 ? 94 : v == 271 ? 126 : 127;
                }
                break;
            }
        }
    } else {
        fail(142, "Unknown TeX command");
    }
}

int Reader::run() {
    // Every text starts from the same state in both passes. This keeps the fraction and limit
    // numbers of the two passes in step.
    st_.texPos = 0;
    st_.texMath = 0;
    st_.texStyle = 0;
    st_.texCramped = 0;
    st_.texRootIndex = 0;
    st_.texPass = pass_;
    st_.texBaseHeight = st_.charHeight;
    st_.texShift = 0.0;
    st_.texThin = 0.2 * st_.charHeight;
    st_.texTop = st_.texBottom = 0.0;
    st_.texGroupTop = st_.texGroupBottom = 0.0;
    startHeight_ = st_.charHeight;
    limits_ = st_.texLimits;
    alphabet_ = st_.textAlphabet;
    // The spacing of the text's alphabet, not what an earlier text left.
    qqalpset(st_, alphabet_);
    // Reads tokens until the end of the text or the first error.
    while (error_ == 0) {
        const int cls = qqtextok(st_);
        if (cls == kTexEnd) break;
        const int c = st_.texTokenCode;
        if (cls == kTexWord) {
            control_word();
        } else if (cls == kTexGroup) {
            if (c == '{') {
                open_group(kPlainGroup);
            } else if (c == '}') {
                close_group();
            } else if (c == '^' || c == '_') {
                script(c == '^' ? 1 : 2);
            } else if (c == '[') {
                ordinary(c);
            } else {
                root_index_done();
            }
        } else {
            ordinary(c);
        }
    }
    // Restores the text's alphabet even after an error.
    st_.curAlphabet = st_.textAlphabet;
    if (error_ == 0) return 0;
    // Sends the first error's text and number to the warning routine, and tells the caller with
    // result 1.
    qqerrtxt(st_, errorText_);
    qqlevel(1, 3, "messag");
    qqwarn(st_, error_);
    return 1;
}

// Ends a control-word name. The command character also ends it, so "\alpha\beta" reads as two
// words. Code 0 ends the text.
bool is_name_delimiter(int c, int commandChar) {
    switch (c) {
        case ' ':
        case '{':
        case '}':
        case '^':
        case '_':
        case '$':
        case '[':
        case ']':
        case '(':
        case ')':
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
        case 0:
            return true;
        default:
            return c == commandChar;
    }
}

}  // namespace

// Defaults of the formula settings; reading state such as the position and math mode starts
// cleared.
void qqtexdef(LibraryState& state) {
    state.texLimits = 1;
    state.texScriptScale = 1.0;
    state.texOpSpace = 1.0;
    state.texBracketOuter = state.texBracketInner = 0.0;
    state.texBracketScale = 1.0;
    state.texBracketWidth = 1.0;
    state.texSymbolBrackets = 0;
    state.texMathItalic = 1;
    state.texRootIndex = 0;
    state.texStyle = 0;
    state.texCramped = 0;
    state.texPos = 0;
    state.texMath = 0;
    state.texTop = state.texBottom = 0.0;
}

int qqtextok(LibraryState& state) {
    // A text is read up to its first code 0 or its 256th code, whichever comes first.
    const int n = state.codeCount < 256 ? state.codeCount : 256;
    const int* codes = state.codes;
    for (;;) {
        if (state.texMath == 1) {
            while (state.texPos < n && codes[state.texPos] == ' ') ++state.texPos;
        }
        if (state.texPos >= n || codes[state.texPos] == 0) {
            state.texTokenClass = kTexEnd;
            state.texTokenCode = 0;
            return kTexEnd;
        }
        const int c = codes[state.texPos];
        if (c == state.texCommandChar) {
            const int d = state.texPos + 1 < n ? codes[state.texPos + 1] : 0;
            // The command character followed by itself or by one of these special characters gives
            // that character as a plain token, and both codes are consumed.
            if (d != 0 && (d == state.texCommandChar || d == '{' || d == '}' || d == '^' || d == '_' ||
                           d == '$' || d == '[' || d == ']')) {
                state.texPos += 2;
                state.texTokenClass = kTexChar;
                state.texTokenCode = d;
                return kTexChar;
            }
            int p = state.texPos + 1;
            int len = 0;
            while (p < n && !is_name_delimiter(codes[p], state.texCommandChar)) {
                // Only the first 32 characters of a long name are kept; the rest are skipped.
                if (len < 32) state.texName[len++] = static_cast<char>(codes[p]);
                ++p;
            }
            state.texName[len] = '\0';
            // One blank after a name belongs to the name. "\not=" becomes the single word "not=".
            if (p < n && codes[p] == ' ') {
                ++p;
            } else if (p < n && codes[p] == '=' && std::strcmp(state.texName, "not") == 0) {
                std::strcpy(state.texName, "not=");
                ++p;
            }
            state.texPos = p;
            state.texTokenClass = kTexWord;
            state.texTokenCode = 0;
            return kTexWord;
        }
        if (c == '$') {
            // "$" switches math mode on or off and yields no token.
            state.texMath = state.texMath == 1 ? 0 : 1;
            ++state.texPos;
            continue;
        }
        ++state.texPos;
        state.texTokenCode = c;
        int cls = kTexChar;
        // "^" and "_" are script tokens only in math mode; outside it they are drawn as
        // characters.
        if ((c == '^' || c == '_') && state.texMath == 1) cls = kTexGroup;
        if (c == '{' || c == '}') cls = kTexGroup;
        if ((c == '[' || c == ']') && state.texRootIndex == 1) cls = kTexGroup;
        state.texTokenClass = cls;
        return cls;
    }
}

// Peeks at the next non-blank code without consuming it. It gives 0 at the end of the text.
int qqtexnxt(const LibraryState& state) {
    const int n = state.codeCount < 256 ? state.codeCount : 256;
    for (int p = state.texPos; p < n; ++p) {
        if (state.codes[p] == 0) return 0;
        if (state.codes[p] != ' ') return state.codes[p];
    }
    return 0;
}

// Draws one character raised by texShift, extends the text and group extents, and returns the
// pen's advance along the text direction.
double qqtexchr(LibraryState& state, int code) {
    const double x0 = state.penX, y0 = state.penY;
    const double s = state.texShift;
    // Raised by the shift: up is (-sin, -cos) on the page.
    state.penX -= state.angleSin * s;
    state.penY -= state.angleCos * s;
    const double height = state.charHeight;
    qqdchar(state, code);
    state.penX += state.angleSin * s;
    state.penY += state.angleCos * s;
    const double top = s + height;
    if (top > state.texTop) state.texTop = top;
    if (s < state.texBottom) state.texBottom = s;
    if (top > state.texGroupTop) state.texGroupTop = top;
    if (s < state.texGroupBottom) state.texGroupBottom = s;
    return (state.penX - x0) * state.angleCos - (state.penY - y0) * state.angleSin;
}

void qqtexadv(LibraryState& state, double d) {
    state.penX += d * state.angleCos;
    state.penY -= d * state.angleSin;
}

// Steps one style smaller, at most to 3, and scripts skip style 1. For example, an exponent at
// base 40 in style 0 goes to style 2 at height 24. Types 2 and 4 also cramp.
int qqtexsup(LibraryState& state, int type) {
    const int prev = state.texStyle;
    int next = prev < 3 ? prev + 1 : 3;
    if ((type == 1 || type == 2) && next == 1) next = 2;
    state.texStyle = next;
    // Style 1 keeps the base height. Staying at style 3 changes nothing.
    if (next != prev && next != 1) {
        const double a = type == 1 || type == 2 ? state.texScriptScale : 1.0;
        qqtexhgt(state, trunc_half(state.texBaseHeight * style_factor(next) * a));
    }
    if (type == 2 || type == 4) state.texCramped = 1;
    return prev;
}

void qqtexsft(LibraryState& state, int type) {
    // For example, base 40 in style 2 with scale 1 gives s = 24. An uncramped exponent is then
    // raised 26.4, and an index is lowered 14.4.
    const double s = trunc_half(state.texBaseHeight * style_factor(state.texStyle) * state.texScriptScale);
    switch (type) {
        case 1:
            state.texShift += s * (state.texCramped == 1 ? 0.9 : 1.1);
            break;
        case 2:
            state.texShift -= s * 0.6;
            break;
        case 5:
            state.texShift += s * 2.3;
            break;
        case 6:
            state.texShift -= s * 1.8;
            break;
        case 7:
            state.texShift += s * 1.25;
            break;
        default:
            break;
    }
}

void qqtexsty(LibraryState& state, int style) {
    if (style < 0 || style > 3) return;
    const int prev = state.texStyle;
    // Switching between styles 0 and 1 keeps the height.
    const bool displayText = (prev == 0 || prev == 1) && (style == 0 || style == 1);
    if (style != prev && !displayText) {
        qqtexhgt(state, trunc_half(state.texBaseHeight * style_factor(style)));
    }
    state.texStyle = style;
}

void qqtexhgt(LibraryState& state, int h) {
    // The height routine's own range: a bracket or size of nothing, or a
    // size beyond it, stops at its ends.
    if (h < 1) h = 1;
    if (h > 10000) h = 10000;
    // qqsethgt is called only on a real change. The thin space always follows the current height.
    if (h != state.charHeight) qqsethgt(state, h);
    state.texThin = 0.2 * state.charHeight;
}

// Draws the root sign in the text's frame from its start at the radicand baseline. A short tick
// leads down to the depth, a long stroke rises to top + 0.4 heights, and the bar runs across the
// radicand; a second stroke beside the first thickens the sign.
void qqtexrad(LibraryState& state, double startX, double startY, double width, double top, double depth) {
    const double h = state.charHeight;
    const double c = state.angleCos, s = state.angleSin;
    auto at = [&](double u, double v, double& x, double& y) {
        x = startX + u * c - v * s;
        y = startY - u * s - v * c;
    };
    double x, y;
    at(0.0, 0.5 * h, x, y);
    qqpline(state, x, y);
    at(0.25 * h, 0.5 * h, x, y);
    qqpadd(state, x, y);
    at(0.5 * h, -depth, x, y);
    qqpadd(state, x, y);
    at(h, top + 0.4 * h, x, y);
    qqpadd(state, x, y);
    at(1.2 * h + width, top + 0.4 * h, x, y);
    qqpadd(state, x, y);
    at(0.15 * h, 0.5 * h, x, y);
    qqpline(state, x, y);
    at(0.4 * h, -depth, x, y);
    qqpadd(state, x, y);
}

// Pass 0 draws, pass 1 measures.
int qqtex(LibraryState& state, int pass) {
    Reader reader(state, pass);
    return reader.run();
}

// Measures with drawing suppressed, restores the height, colour and width factor, and on success
// draws from the same pen position. ctrlSeqOn is kept off during both passes and restored
// afterwards.
void qqtexdrw(LibraryState& state) {
    const double px = state.penX, py = state.penY;
    const int ctrl = state.ctrlSeqOn;
    state.ctrlSeqOn = 0;
    state.measureOnly = 1;
    const int result = qqtex(state, 1);
    state.measureOnly = 0;
    if (state.charHeight != state.savedHeight) qqsethgt(state, state.savedHeight);
    if (state.currentColour != state.savedColour) qqsetclr(state, state.savedColour);
    state.curWidthFactor = state.widthFactor;
    if (result == 0) {
        state.penX = px;
        state.penY = py;
        qqtex(state, 0);
    }
    state.ctrlSeqOn = ctrl;
}

// Runs both passes from the origin without setting measureOnly. Unlike qqtex, it returns 1 on
// success and 0 after a syntax error.
int qqtexmsr(LibraryState& state) {
    const int ctrl = state.ctrlSeqOn;
    state.ctrlSeqOn = 0;
    const int result = qqtex(state, 1);
    if (state.charHeight != state.savedHeight) qqsethgt(state, state.savedHeight);
    state.curWidthFactor = state.widthFactor;
    if (result == 0) {
        state.penX = state.penY = 0.0;
        qqtex(state, 0);
    }
    state.ctrlSeqOn = ctrl;
    return result == 0 ? 1 : 0;
}

}  // namespace plotlib
