#include "platform/edit_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

#include "platform/iostat.h"

namespace platform {
namespace {

// ---------------------------------------------------------------------------
// Parsed form of a format text
// ---------------------------------------------------------------------------

enum class Op : std::uint8_t { Int, Fixed, Exp, DExp, Logical, Text, Skip, Literal, Slash, Scale, Group };

struct Node {
    explicit Node(Op o) : op(o) {}
    Op op;
    int repeat = 1;  // data descriptors, groups and slashes (n/)
    int w = 0;       // width; Skip: count; Scale: the factor k; Text: 0 = the item's own length
    int d = 0;       // decimals (F, E, D); Iw.m: m, or -1 without it
    std::string text;             // Literal
    std::vector<Node> children;   // Group
};

struct Format {
    std::vector<Node> top;          // the list inside the outermost parentheses
    std::size_t reversion = 0;      // where the format is taken up again when items remain
    bool reversion_has_data = false;
};

[[noreturn]] void fail(std::string_view what, std::string_view format) {
    std::fprintf(stderr, "edit format error: %.*s in \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(format.size()), format.data());
    std::fflush(stderr);
    std::abort();
}

bool is_data(Op op) {
    return op == Op::Int || op == Op::Fixed || op == Op::Exp || op == Op::DExp || op == Op::Logical ||
           op == Op::Text;
}

bool contains_data(const std::vector<Node>& list, std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i) {
        if (is_data(list[i].op)) return true;
        if (list[i].op == Op::Group && contains_data(list[i].children, 0)) return true;
    }
    return false;
}

class Parser {
public:
    explicit Parser(std::string_view format) : original_(format) {
        // Blanks outside quoted texts carry no meaning.
        char quote = 0;
        for (char c : format) {
            if (quote) {
                s_ += c;
                if (c == quote) quote = 0;  // a doubled quote reopens at once below
            } else if (c == '\'' || c == '"') {
                quote = c;
                s_ += c;
            } else if (c != ' ' && c != '\t') {
                s_ += c;
            }
        }
    }

    Format parse() {
        Format f;
        expect('(');
        f.top = list();
        expect(')');
        if (pos_ != s_.size()) error("text after the closing parenthesis");
        for (std::size_t i = f.top.size(); i-- > 0;) {
            if (f.top[i].op == Op::Group) {
                f.reversion = i;
                break;
            }
        }
        f.reversion_has_data = contains_data(f.top, f.reversion);
        return f;
    }

private:
    [[noreturn]] void error(std::string_view what) { fail(what, original_); }

    bool at_end() const { return pos_ >= s_.size(); }
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void expect(char c) {
        if (peek() != c) error(c == '(' ? "missing opening parenthesis" : "missing closing parenthesis");
        ++pos_;
    }

    // Digits at the current position; -1 when there are none.
    int number() {
        if (!digit(peek())) return -1;
        long v = 0;
        while (digit(peek())) {
            v = v * 10 + (s_[pos_++] - '0');
            if (v > 1000000) error("number too large");
        }
        return static_cast<int>(v);
    }

    int required_number(std::string_view what) {
        int v = number();
        if (v < 0) error(what);
        return v;
    }

    std::vector<Node> list() {
        std::vector<Node> out;
        while (!at_end() && peek() != ')') {
            if (peek() == ',') {  // separators are optional where the item boundary is plain
                ++pos_;
                continue;
            }
            out.push_back(item());
        }
        return out;
    }

    Node item() {
        // An optional count (or, before P, a signed factor).
        bool sign = false;
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            sign = true;
            negative = peek() == '-';
            ++pos_;
        }
        int count = number();
        if (sign && count < 0) error("sign without a scale factor");
        char c = upper(peek());
        if (sign && c != 'P') error("sign without a scale factor");

        if (c == 'P') {
            if (count < 0) error("scale factor without its value");
            ++pos_;
            Node n{Op::Scale};
            n.w = negative ? -count : count;
            return n;
        }
        if (count == 0) error("count of zero");
        int rep = count < 0 ? 1 : count;

        if (c == '(') {
            ++pos_;
            Node n{Op::Group};
            n.repeat = rep;
            n.children = list();
            expect(')');
            return n;
        }
        if (c == '/') {
            ++pos_;
            Node n{Op::Slash};
            n.repeat = rep;
            return n;
        }
        if (c == 'X') {
            ++pos_;
            Node n{Op::Skip};
            n.w = rep;
            return n;
        }
        if (c == '\'' || c == '"') {
            if (count >= 0) error("count before a quoted text");
            return literal();
        }
        ++pos_;
        Node n{Op::Int};
        n.repeat = rep;
        switch (c) {
        case 'I':
            n.op = Op::Int;
            n.w = required_number("I without width");
            n.d = -1;
            if (peek() == '.') {
                ++pos_;
                n.d = required_number("I without digit count after the point");
            }
            break;
        case 'F':
        case 'E':
        case 'D':
            n.op = c == 'F' ? Op::Fixed : (c == 'E' ? Op::Exp : Op::DExp);
            n.w = required_number("number descriptor without width");
            if (peek() != '.') error("number descriptor without decimals");
            ++pos_;
            n.d = required_number("number descriptor without decimals");
            break;
        case 'L':
            n.op = Op::Logical;
            n.w = required_number("L without width");
            break;
        case 'A':
            n.op = Op::Text;
            n.w = std::max(number(), 0);
            break;
        default:
            error(at_end() ? "unexpected end" : "unknown descriptor");
        }
        if (n.w == 0 && n.op != Op::Text) error("width of zero");
        return n;
    }

    Node literal() {
        char quote = s_[pos_++];
        Node n{Op::Literal};
        for (;;) {
            if (at_end()) error("unterminated quoted text");
            char c = s_[pos_++];
            if (c == quote) {
                if (peek() == quote) {  // a doubled quote stands for one
                    n.text += quote;
                    ++pos_;
                    continue;
                }
                break;
            }
            n.text += c;
        }
        return n;
    }

    std::string_view original_;
    std::string s_;
    std::size_t pos_ = 0;
};

// Each format text is parsed once and kept; the programs use a fixed set of
// formats, so the cache stays small (it is emptied should it ever grow large).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const Format& parsed(std::string_view text) {
    thread_local std::unordered_map<std::string, Format, TextHash, std::equal_to<>> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    if (cache.size() >= 1024) cache.clear();
    Format f = Parser(text).parse();
    return cache.emplace(std::string(text), std::move(f)).first->second;
}

// ---------------------------------------------------------------------------
// The engine that walks a format, shared by writing and reading
// ---------------------------------------------------------------------------

constexpr int STOP = std::numeric_limits<int>::min();  // a data descriptor met with no item left

// Io: bool more(); int data(const Node&, int scale); int literal(const std::string&);
// int skip(int n); int next_record(). Each int is 0 or a status that ends the walk.
template <class Io>
int run_list(const std::vector<Node>& list, std::size_t from, Io& io, int& scale) {
    for (std::size_t i = from; i < list.size(); ++i) {
        const Node& n = list[i];
        int rc = 0;
        switch (n.op) {
        case Op::Group:
            for (int r = 0; r < n.repeat && rc == 0; ++r) rc = run_list(n.children, 0, io, scale);
            break;
        case Op::Literal:
            rc = io.literal(n.text);
            break;
        case Op::Skip:
            rc = io.skip(n.w);
            break;
        case Op::Slash:
            for (int r = 0; r < n.repeat && rc == 0; ++r) rc = io.next_record();
            break;
        case Op::Scale:
            scale = n.w;
            break;
        default:
            for (int r = 0; r < n.repeat && rc == 0; ++r) rc = io.more() ? io.data(n, scale) : STOP;
            break;
        }
        if (rc != 0) return rc;
    }
    return 0;
}

template <class Io>
int run_format(std::string_view text, Io& io) {
    const Format& f = parsed(text);
    int scale = 0;  // a scale factor holds until the next one, also across reuse of the format
    int rc = run_list(f.top, 0, io, scale);
    while (rc == 0 && io.more()) {
        if (!f.reversion_has_data) fail("items left but no data descriptor to take them", text);
        rc = io.next_record();
        if (rc == 0) rc = run_list(f.top, f.reversion, io, scale);
    }
    return rc == STOP ? 0 : rc;
}

[[noreturn]] void mismatch(const Node& n, std::string_view expected) {
    static constexpr const char* names[] = {"I", "F", "E", "D", "L", "A"};
    std::string what = std::string(names[static_cast<int>(n.op)]) + " descriptor given " + std::string(expected);
    std::fprintf(stderr, "edit format error: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------------------
// Number output
// ---------------------------------------------------------------------------

std::string printf_str(const char* fmt, int prec, double v) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, fmt, prec, v);
    if (n < static_cast<int>(sizeof buf)) return std::string(buf, static_cast<std::size_t>(n));
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), fmt, prec, v);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// True when ax·10^s lies exactly halfway between two integers. The value is
// M·2^q with M odd; twice ax·10^s is then M·5^s·2^(q+s+1), an odd integer
// exactly when q + s + 1 = 0 (and, for s < 0, when 5^-s divides M).
bool exact_tie(double ax, int s) {
    if (ax == 0.0 || !std::isfinite(ax)) return false;
    int e = 0;
    double m = std::frexp(ax, &e);
    auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
    int q = e - 53;
    int tz = std::countr_zero(mant);
    mant >>= tz;
    q += tz;
    if (q + s + 1 != 0) return false;
    if (s >= 0) return true;
    int t = -s;
    if (t > 22) return false;  // 5^23 exceeds every 53-bit mantissa
    std::uint64_t p5 = 1;
    for (int i = 0; i < t; ++i) p5 *= 5;
    return mant % p5 == 0;
}

// Adds one to a string of decimal digits; returns true when it grew a digit.
bool increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The digits of ax·10^s rounded to an integer, halves away from zero (the
// rounding of the record-oriented programs); no leading zeros ("0" for zero).
std::string rounded_integer(double ax, int s) {
    std::string out;
    if (s < 0) {
        // Rare (a negative scale factor beyond the decimals): the division is
        // close enough, ties are still settled exactly.
        double y = ax / std::pow(10.0, -s);
        return printf_str("%.*f", 0, exact_tie(ax, s) ? std::floor(y) + 1.0 : y);
    }
    if (exact_tie(ax, s)) {
        // Printed with one more decimal the tie is exact: its last digit is the 5.
        out = printf_str("%.*f", s + 1, ax);
        out.erase(std::remove(out.begin(), out.end(), '.'), out.end());
        out.pop_back();
        increment(out);
    } else {
        out = printf_str("%.*f", s, ax);
        out.erase(std::remove(out.begin(), out.end(), '.'), out.end());
    }
    std::size_t nz = out.find_first_not_of('0');
    out.erase(0, nz == std::string::npos ? out.size() - 1 : nz);
    return out;
}

// ax > 0 rounded to n significant digits (halves away from zero): the digits
// and the exponent X with ax ≈ d1.d2…dn · 10^X.
void rounded_significant(double ax, int n, std::string& digits, int& x) {
    std::string s = printf_str("%.*e", n - 1, ax);
    std::size_t epos = s.find('e');
    x = std::atoi(s.c_str() + epos + 1);
    // When the printed rounding carried into a new power of ten it was no tie.
    bool tie = exact_tie(ax, n - 1 - x);
    if (tie) {
        s = printf_str("%.*e", n, ax);
        epos = s.find('e');
    }
    digits.clear();
    for (std::size_t i = 0; i < epos; ++i)
        if (s[i] != '.') digits += s[i];
    if (tie) {
        digits.pop_back();
        if (increment(digits)) {
            digits.pop_back();
            ++x;
        }
    }
}

void stars(std::string& rec, int w) { rec.append(static_cast<std::size_t>(w), '*'); }

void put_right(std::string& rec, std::string_view text, int w) {
    if (static_cast<int>(text.size()) > w) {
        stars(rec, w);
        return;
    }
    rec.append(static_cast<std::size_t>(w) - text.size(), ' ');
    rec.append(text);
}

// Infinity and NaN: written as words when they fit.
void put_special(std::string& rec, double v, int w) {
    if (std::isnan(v)) {
        put_right(rec, "NaN", w);
        return;
    }
    std::string word = v < 0 ? "-" : "";
    word += (static_cast<int>(word.size()) + 8 <= w) ? "Infinity" : "Inf";
    put_right(rec, word, w);
}

void put_int(std::string& rec, std::int64_t v, int w, int m) {
    char buf[32];
    std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string text = v < 0 ? "-" : "";
    if (!(m == 0 && v == 0)) {  // Iw.0 writes zero as blanks only
        auto r = std::to_chars(buf, buf + sizeof buf, mag);
        std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
        if (m > static_cast<int>(digits.size())) text.append(static_cast<std::size_t>(m) - digits.size(), '0');
        text += digits;
    }
    put_right(rec, text, w);
}

// Assembles sign, integer part and the rest; a lone leading "0" before the
// point is dropped when the width needs it.
void put_with_optional_zero(std::string& rec, bool negative, std::string_view intpart, std::string_view rest,
                            int w) {
    std::string text = negative ? "-" : "";
    bool optional_zero = intpart == "0";
    int len = static_cast<int>(text.size() + intpart.size() + rest.size());
    if (!(optional_zero && len > w)) text += intpart;
    text += rest;
    put_right(rec, text, w);
}

// Fw.d with scale factor k: the value times 10^k with d decimals. A negative
// value that rounds to zero keeps its minus sign ("-0.00"); negative zero
// itself is written as zero.
void put_fixed(std::string& rec, double v, int w, int d, int k) {
    if (!std::isfinite(v)) {
        put_special(rec, v, w);
        return;
    }
    double ax = std::fabs(v);
    if (ax > 0 && std::log10(ax) + k > w + 1) {  // far too wide: spare the digits
        stars(rec, w);
        return;
    }
    // The digits of the value times 10^(k+d); the point goes before the last d.
    std::string digits = rounded_integer(ax, d + k);
    if (static_cast<int>(digits.size()) <= d) digits.insert(0, static_cast<std::size_t>(d + 1) - digits.size(), '0');
    std::string_view all(digits);
    std::string rest = ".";
    rest += all.substr(all.size() - static_cast<std::size_t>(d));
    put_with_optional_zero(rec, v < 0, all.substr(0, all.size() - static_cast<std::size_t>(d)), rest, w);
}

// Ew.d and Dw.d with scale factor k. k = 0: 0.ddd E±xx; 0 < k < d+2: k digits
// before the point and d-k+1 after; -d < k < 0: |k| zeros after the point and
// d+k significant digits. An exponent of magnitude 100 to 999 drops the letter.
void put_exp(std::string& rec, double v, int w, int d, int k, char letter) {
    if (!std::isfinite(v)) {
        put_special(rec, v, w);
        return;
    }
    if (k >= d + 2 || k <= -d) {  // no digit left to show
        stars(rec, w);
        return;
    }
    int n = k > 0 ? d + 1 : d + k;
    double ax = std::fabs(v);
    std::string digits;
    int x = 0;
    if (ax == 0.0) {
        digits.assign(static_cast<std::size_t>(n), '0');
    } else {
        rounded_significant(ax, n, digits, x);
    }
    std::string intpart;
    std::string rest;
    int exponent = 0;
    if (k > 0) {
        intpart = digits.substr(0, static_cast<std::size_t>(k));
        rest.assign(1, '.').append(digits, static_cast<std::size_t>(k));
        exponent = ax == 0.0 ? 0 : x - k + 1;
    } else {
        intpart = "0";
        rest.assign(1, '.').append(static_cast<std::size_t>(-k), '0').append(digits);
        exponent = ax == 0.0 ? 0 : x + 1 - k;
    }
    int mag = std::abs(exponent);
    if (mag > 999) {
        stars(rec, w);
        return;
    }
    char ebuf[8];
    if (mag <= 99) {
        std::snprintf(ebuf, sizeof ebuf, "%c%c%02d", letter, exponent < 0 ? '-' : '+', mag);
    } else {
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    }
    rest += ebuf;
    put_with_optional_zero(rec, v < 0, intpart, rest, w);
}

class Writer {
public:
    explicit Writer(std::span<const FmtItem> items) : items_(items) {}

    bool more() const { return next_ < items_.size(); }

    int data(const Node& n, int scale) {
        const FmtItem& it = items_[next_++];
        flush_skip();
        switch (n.op) {
        case Op::Int:
            if (it.kind != FmtItem::Kind::Int) mismatch(n, kind_name(it));
            put_int(cur_, it.i, n.w, n.d);
            break;
        case Op::Fixed:
            if (it.kind != FmtItem::Kind::Real) mismatch(n, kind_name(it));
            put_fixed(cur_, it.d, n.w, n.d, scale);
            break;
        case Op::Exp:
        case Op::DExp:
            if (it.kind != FmtItem::Kind::Real) mismatch(n, kind_name(it));
            put_exp(cur_, it.d, n.w, n.d, scale, n.op == Op::Exp ? 'E' : 'D');
            break;
        case Op::Logical:
            if (it.kind != FmtItem::Kind::Logical) mismatch(n, kind_name(it));
            cur_.append(static_cast<std::size_t>(n.w) - 1, ' ');
            cur_ += it.l ? 'T' : 'F';
            break;
        case Op::Text: {
            if (it.kind != FmtItem::Kind::Text) mismatch(n, kind_name(it));
            std::size_t w = n.w == 0 ? it.s.size() : static_cast<std::size_t>(n.w);
            if (it.s.size() >= w) {
                cur_.append(it.s.substr(0, w));
            } else {
                cur_.append(w - it.s.size(), ' ');
                cur_.append(it.s);
            }
            break;
        }
        default:
            break;
        }
        return 0;
    }

    int literal(const std::string& text) {
        flush_skip();
        cur_ += text;
        return 0;
    }
    // nX only moves the position: its blanks are written when something
    // follows on the record, so a record never ends in blanks of its own.
    int skip(int n) {
        pending_ += static_cast<std::size_t>(n);
        return 0;
    }
    int next_record() {
        pending_ = 0;
        records_.push_back(std::move(cur_));
        cur_.clear();
        return 0;
    }
    std::vector<std::string> finish() {
        pending_ = 0;
        records_.push_back(std::move(cur_));
        return std::move(records_);
    }

private:
    static const char* kind_name(const FmtItem& it) {
        switch (it.kind) {
        case FmtItem::Kind::Int: return "an integer";
        case FmtItem::Kind::Real: return "a real";
        case FmtItem::Kind::Logical: return "a logical";
        case FmtItem::Kind::Text: return "a text";
        }
        return "an item";
    }

    std::span<const FmtItem> items_;
    std::size_t next_ = 0;
    void flush_skip() {
        cur_.append(pending_, ' ');
        pending_ = 0;
    }

    std::string cur_;
    std::size_t pending_ = 0;
    std::vector<std::string> records_;
};

// ---------------------------------------------------------------------------
// Number input
// ---------------------------------------------------------------------------

// The characters of a numeric field without its blanks.
std::string squeeze(std::string_view field) {
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != ' ' && c != '\t') s += c;
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int read_int(std::string_view field, std::int32_t& out) {
    std::string s = squeeze(field);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t v = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return iostat::INVALID_CHARACTER;
        if (!overflow) {
            v = v * 10 + (s[i] - '0');
            if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) overflow = true;
        }
    }
    if (negative) v = -v;
    if (overflow || v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return iostat::INPUT_OVERFLOW;
    out = static_cast<std::int32_t>(v);
    return 0;
}

// F, E and D input: digits with an optional point; an exponent after E, D, e,
// d or after a sign alone ("1.5+02"). Without a point the last d digits are
// decimals; without an exponent the scale factor k divides by 10^k.
int read_real(std::string_view field, int d, int k, double& out) {
    std::string s = squeeze(field);
    std::size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') num += '-';
        ++i;
    }
    std::string mant;
    bool point = false;
    int frac = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (is_digit(c)) {
            mant += c;
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    bool has_exp = false;
    long long exp = 0;
    if (i < s.size()) {
        char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++i;
        } else if (c != '+' && c != '-') {
            return iostat::INVALID_CHARACTER;
        }
        has_exp = true;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i >= s.size()) return iostat::INVALID_CHARACTER;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return iostat::INVALID_CHARACTER;
            if (exp < 100000) exp = exp * 10 + (s[i] - '0');
        }
        if (eneg) exp = -exp;
    }
    if (mant.empty()) {
        // A field of blanks, a lone sign or a lone point reads as zero.
        if (has_exp) return iostat::INVALID_CHARACTER;
        out = 0.0;
        return 0;
    }
    if (!point) frac = d;
    if (!has_exp) exp = -k;
    long long e10 = exp - frac;
    num += mant;
    num += 'e';
    num += std::to_string(e10);
    double v = 0.0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range: too large is an overflow, too small reads as zero.
        std::size_t lead = mant.find_first_not_of('0');
        if (lead == std::string::npos) {
            v = 0.0;
        } else {
            long long magnitude = static_cast<long long>(mant.size() - lead) + e10;
            if (magnitude > 0) return iostat::INPUT_OVERFLOW;
            v = num[0] == '-' ? -0.0 : 0.0;
        }
    } else if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
        return iostat::INVALID_CHARACTER;
    }
    out = v;
    return 0;
}

// Lw input: blanks, an optional point, then T or F (either case); the rest of
// the field is not looked at.
int read_logical(std::string_view field, std::int32_t& out) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    if (i < field.size()) {
        char c = field[i];
        if (c == 'T' || c == 't') {
            out = 1;
            return 0;
        }
        if (c == 'F' || c == 'f') {
            out = 0;
            return 0;
        }
    }
    return iostat::INVALID_CHARACTER;
}

class Reader {
public:
    Reader(std::span<const FmtTarget> targets, const std::function<int(std::string&)>& source)
        : targets_(targets), source_(source) {}

    bool more() const { return next_ < targets_.size(); }

    int data(const Node& n, int scale) {
        const FmtTarget& t = targets_[next_++];
        std::size_t w = n.op == Op::Text && n.w == 0 ? t.len : static_cast<std::size_t>(n.w);
        std::string_view f = field(w);
        switch (n.op) {
        case Op::Int:
            if (t.kind != FmtTarget::Kind::Int32) mismatch(n, kind_name(t));
            return read_int(f, *static_cast<std::int32_t*>(t.p));
        case Op::Fixed:
        case Op::Exp:
        case Op::DExp:
            if (t.kind != FmtTarget::Kind::Real) mismatch(n, kind_name(t));
            return read_real(f, n.d, scale, *static_cast<double*>(t.p));
        case Op::Logical:
            if (t.kind != FmtTarget::Kind::Logical) mismatch(n, kind_name(t));
            return read_logical(f, *static_cast<std::int32_t*>(t.p));
        case Op::Text: {
            if (t.kind != FmtTarget::Kind::Text) mismatch(n, kind_name(t));
            // A wider field gives its rightmost characters, a narrower one is padded.
            char* dst = static_cast<char*>(t.p);
            if (w >= t.len) {
                std::memcpy(dst, f.data() + (w - t.len), t.len);
            } else {
                std::memcpy(dst, f.data(), w);
                std::memset(dst + w, ' ', t.len - w);
            }
            return 0;
        }
        default:
            return 0;
        }
    }

    // A quoted text in an input format passes over as many characters.
    int literal(const std::string& text) { return skip(static_cast<int>(text.size())); }
    int skip(int n) {
        pos_ += static_cast<std::size_t>(n);
        return 0;
    }
    int next_record() {
        int rc = source_(rec_);
        pos_ = 0;
        return rc;
    }

private:
    static const char* kind_name(const FmtTarget& t) {
        switch (t.kind) {
        case FmtTarget::Kind::Int32: return "an integer target";
        case FmtTarget::Kind::Real: return "a real target";
        case FmtTarget::Kind::Logical: return "a logical target";
        case FmtTarget::Kind::Text: return "a text target";
        }
        return "a target";
    }

    // The next w characters of the record, blanks beyond its end.
    std::string_view field(std::size_t w) {
        buf_.assign(w, ' ');
        if (pos_ < rec_.size()) {
            std::size_t n = std::min(w, rec_.size() - pos_);
            std::memcpy(buf_.data(), rec_.data() + pos_, n);
        }
        pos_ += w;
        return buf_;
    }

    std::span<const FmtTarget> targets_;
    const std::function<int(std::string&)>& source_;
    std::size_t next_ = 0;
    std::string rec_;
    std::size_t pos_ = 0;
    std::string buf_;
};

}  // namespace

std::vector<std::string> format_records(std::string_view format, std::span<const FmtItem> items) {
    Writer w(items);
    run_format(format, w);
    return w.finish();
}

std::vector<std::string> format_records(std::string_view format, std::initializer_list<FmtItem> items) {
    return format_records(format, std::span<const FmtItem>(items.begin(), items.size()));
}

int read_formatted(std::string_view format, const std::function<int(std::string& line)>& next_record,
                   std::span<const FmtTarget> targets) {
    Reader r(targets, next_record);
    int rc = r.next_record();  // every read takes at least one record
    if (rc != 0) return rc;
    return run_format(format, r);
}

int read_formatted(std::string_view format, std::span<const std::string> records,
                   std::span<const FmtTarget> targets, std::size_t* records_used) {
    std::size_t used = 0;
    std::function<int(std::string&)> source = [&](std::string& line) {
        if (used >= records.size()) {
            line.clear();
            return iostat::END_OF_FILE;
        }
        line = records[used++];
        return 0;
    };
    int rc = read_formatted(format, source, targets);
    if (records_used) *records_used = used;
    return rc;
}

}  // namespace platform
