// Command tables of the formula syntax. Names are compared exactly, case
// included; each table is searched in its order, so two names of one
// meaning give the same value.
#include "plotlib/text/formula_tables.h"

#include <cstring>

namespace plotlib {

namespace {

// value is the lookup result; number is a second result that some tables use (a width in character
// heights or a scale factor) and is 0 where unused.
struct Entry {
    const char* name;
    int value;
    double number;
};

// Greek letters: the Latin letter that alphabet 2 draws as the Greek one.
const Entry kGreek[] = {
    {"alpha", 'a', 0},   {"beta", 'b', 0},    {"gamma", 'c', 0},   {"delta", 'd', 0},
    {"epsilon", 'e', 0}, {"zeta", 'z', 0},    {"eta", 'h', 0},     {"theta", 'q', 0},
    {"iota", 'i', 0},    {"kappa", 'k', 0},   {"lambda", 'l', 0},  {"mu", 'm', 0},
    {"nu", 'n', 0},      {"xi", 'x', 0},      {"pi", 'p', 0},      {"rho", 'r', 0},
    {"sigma", 's', 0},   {"tau", 't', 0},     {"upsilon", 'y', 0}, {"phi", 'f', 0},
    {"chi", 'g', 0},     {"psi", 'u', 0},     {"omega", 'w', 0},   {"Gamma", 'C', 0},
    {"Delta", 'D', 0},   {"Theta", 'Q', 0},   {"Lambda", 'L', 0},  {"Xi", 'X', 0},
    {"Pi", 'P', 0},      {"Sigma", 'S', 0},   {"Upsilon", 'Y', 0}, {"Phi", 'F', 0},
    {"Psi", 'U', 0},     {"Omega", 'W', 0},
};

// Spacing in eighteenths of the character height.
const Entry kSpacing[] = {
    {"quad", 1, 18.0 / 18}, {"qquad", 1, 36.0 / 18}, {",", 1, 3.0 / 18},
    {":", 1, 4.0 / 18},     {";", 1, 5.0 / 18},      {"!", 1, -3.0 / 18},
};

// value names the bracket form; number is the size factor of the big forms and of low, 0 for left
// and right.
const Entry kBrackets[] = {
    {"left", 1, 0}, {"right", 2, 0}, {"big", 3, 1.25}, {"Big", 4, 1.5},
    {"bigg", 5, 1.75}, {"Bigg", 6, 2.0}, {"low", 7, 0.8},
};

// Symbols: glyph codes of alphabet 3.
const Entry kSymbols[] = {
    {"pm", 70, 0},         {"mp", 71, 0},          {"times", 68, 0},        {"div", 69, 0},
    {"cdot", 127, 0},      {"ast", 42, 0},         {"star", 42, 0},         {"cap", 76, 0},
    {"cup", 77, 0},        {"vee", 112, 0},        {"wedge", 113, 0},       {"setminus", 92, 0},
    {"odot", 106, 0},      {"oplus", 104, 0},      {"ominus", 105, 0},      {"le", 72, 0},
    {"leq", 72, 0},        {"subset", 78, 0},      {"subseteq", 82, 0},     {"in", 87, 0},
    {"ge", 74, 0},         {"geq", 74, 0},         {"supset", 79, 0},       {"supseteq", 83, 0},
    {"ni", 89, 0},         {"neq", 73, 0},         {"cong", 122, 0},        {"equiv", 66, 0},
    {"parallel", 84, 0},   {"sim", 126, 0},        {"mid", 124, 0},         {"notin", 88, 0},
    {"not=", 73, 0},       {"leftarrow", 99, 0},   {"Leftarrow", 102, 0},   {"rightarrow", 97, 0},
    {"to", 101, 0},        {"Rightarrow", 101, 0}, {"Leftrightarrow", 103, 0}, {"uparrow", 98, 0},
    {"downarrow", 100, 0}, {"emptyset", 121, 0},   {"nabla", 110, 0},       {"surd", 120, 0},
    {"partial", 109, 0},   {"forall", 107, 0},     {"exists", 85, 0},       {"backslash", 92, 0},
    {"infty", 108, 0},     {"perp", 75, 0},        {"approx", 128, 0},      {"leqslant", 129, 0},
    {"geqslant", 130, 0},  {"nless", 131, 0},      {"ngtr", 132, 0},        {"nleq", 133, 0},
    {"ngeq", 134, 0},      {"prec", 137, 0},       {"succ", 138, 0},        {"nprec", 139, 0},
    {"nsucc", 140, 0},     {"preceq", 141, 0},     {"succeq", 142, 0},      {"npreceq", 143, 0},
    {"nsucceq", 144, 0},   {"ll", 145, 0},         {"gg", 146, 0},          {"lll", 147, 0},
    {"ggg", 148, 0},       {"not", 149, 0},        {"sqsubset", 152, 0},    {"sqsupset", 153, 0},
    {"doteq", 156, 0},     {"simeq", 157, 0},      {"propto", 158, 0},      {"angle", 159, 0},
    {"nleqslant", 135, 0}, {"ngeqslant", 136, 0},  {"nsubseteq", 150, 0},   {"nsupseteq", 151, 0},
    {"sqsubseteq", 154, 0}, {"sqsupseteq", 155, 0}, {"measuredangle", 160, 0},
    {"sphericalangle", 161, 0}, {"circ", 162, 0},
};

// value is the alphabet number set for that font; no name maps to 3.
const Entry kFonts[] = {{"rm", 1, 0}, {"gr", 2, 0}, {"it", 4, 0}, {"cal", 5, 0}, {"ru", 6, 0}};

// The long and short names give the same style numbers 0..3.
const Entry kStyles[] = {
    {"displaystyle", 0, 0}, {"textstyle", 1, 0}, {"scriptstyle", 2, 0}, {"scriptscriptstyle", 3, 0},
    {"D", 0, 0},            {"T", 1, 0},         {"S", 2, 0},           {"SS", 3, 0},
};

// Every value is 1 and number is the factor against normalsize; from large up each step multiplies
// by 1.2: 1.2, 1.44, 1.728, 2.0736.
const Entry kSizes[] = {
    {"tiny", 1, 0.482}, {"scriptsize", 1, 0.578}, {"footnotesize", 1, 0.695}, {"small", 1, 0.83},
    {"normalsize", 1, 1.0}, {"large", 1, 1.2}, {"Large", 1, 1.44}, {"LARGE", 1, 1.728},
    {"huge", 1, 2.0736}, {"Huge", 1, 2.488},
};

// Colour names, handed to color as its keyword.
const Entry kColours[] = {
    {"black", 0, 0}, {"red", 1, 0},     {"green", 2, 0},   {"blue", 3, 0},
    {"cyan", 4, 0},  {"yellow", 5, 0},  {"orange", 6, 0},  {"magenta", 7, 0},
    {"white", 8, 0}, {"fore", 9, 0},    {"back", 10, 0},
};

// Each value equals the entry's position, which lets qqtexfun turn a value back into its name; the
// order must stay as it is.
const Entry kFunctions[] = {
    {"arccos", 0, 0}, {"arcsin", 1, 0}, {"arctan", 2, 0}, {"arg", 3, 0},  {"cos", 4, 0},
    {"cosh", 5, 0},   {"cot", 6, 0},    {"coth", 7, 0},   {"csc", 8, 0},  {"dec", 9, 0},
    {"dim", 10, 0},   {"exp", 11, 0},   {"hom", 12, 0},   {"ln", 13, 0},  {"log", 14, 0},
    {"sec", 15, 0},   {"sin", 16, 0},   {"sinh", 17, 0},  {"tan", 18, 0}, {"tanh", 19, 0},
};

// Kept as a table of its own: its value 264 equals that of overline, and the two do not clash
// because each lookup searches one table.
const Entry kCopyright[] = {{"copyright", 264, 0}};

// Big operators, roots, fractions, lines and accents by their internal codes.
const Entry kOperators[] = {
    {"sum", 314, 0},      {"prod", 315, 0},      {"int", 318, 0},  {"oint", 319, 0},
    {"lim", 261, 0},      {"sqrt", 320, 0},      {"frac", 259, 0}, {"overline", 264, 0},
    {"underline", 265, 0}, {"vec", 266, 0},      {"hat", 270, 0},  {"tilde", 271, 0},
    {"dot", 272, 0},
};

// Pairs an entry array with its length for the linear search in qqtexlkp.
struct Table {
    const Entry* entries;
    int count;
};

// The length is deduced from the array type, so it always matches the initialiser.
template <int N>
constexpr Table table_of(const Entry (&e)[N]) {
    return Table{e, N};
}

const Table kTables[kTexTableCount] = {
    table_of(kGreek),  table_of(kSpacing), table_of(kBrackets),  table_of(kSymbols),
    table_of(kFonts),  table_of(kStyles),  table_of(kSizes),     table_of(kColours),
    table_of(kFunctions), table_of(kCopyright), table_of(kOperators),
};

}  // namespace

// Returns -1 for a null name, a table number outside 1..kTexTableCount or an unknown name, and
// leaves out untouched then; every stored value is 0 or more, so -1 never means a real entry.
// Example: "large" in table 7 returns 1 and sets out to 1.2.
int qqtexlkp(const char* name, int table, double& out) {
    if (name == nullptr || table < 1 || table > kTexTableCount) return -1;
    const Table& t = kTables[table - 1];
    for (int k = 0; k < t.count; ++k) {
        // The first match in table order is returned.
        if (std::strcmp(name, t.entries[k].name) == 0) {
            out = t.entries[k].number;
            return t.entries[k].value;
        }
    }
    return -1;
}

const char* qqtexcol(int k) {
    constexpr int n = static_cast<int>(sizeof kColours / sizeof kColours[0]);
    // Colour values equal positions, so k is the value that qqtexlkp gave; a k outside the table
    // gives "fore".
    return k >= 0 && k < n ? kColours[k].name : "fore";
}

const char* qqtexfun(int k) {
    constexpr int n = static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]);
    // A k outside the table gives an empty name.
    return k >= 0 && k < n ? kFunctions[k].name : "";
}

}  // namespace plotlib
