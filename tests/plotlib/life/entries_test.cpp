/*
 * Tests the upper-case entries, which take each text as a pointer and a length in a
 * TextDescriptor, and qqfstr, which copies such a text into a terminated string. qqfstr copies the
 * smaller of the limit and the length and returns that count. The entries pass keywords on cut to
 * four characters and file names cut to 256, so a keyword is judged by what the copy kept.
 * Variable supplies the texts, and each case checks the warnings printed and the state fields set
 * by the routines behind the entries.
 */
#include "plotlib/life/entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "tests/plotlib/core/library_fixture.h"

namespace entries_test {

namespace {

using coretest::LibraryTest;
using coretest::StdoutCapture;
using plotlib::LibraryState;

// The characters of a program's text variable, unterminated, in a block of
// exactly their length so that reading past them is caught by the sanitiser.
class Variable {
public:
    // An empty text still gets a one-byte block, with nothing copied into it.
    explicit Variable(const std::string& text) : bytes_(new char[text.size() == 0 ? 1 : text.size()]), size_(text.size()) {
        std::memcpy(bytes_.get(), text.data(), text.size());
    }
    TextDescriptor descriptor() const { return {bytes_.get(), static_cast<int32_t>(size_)}; }
    // Lets a case hand on a length other than the text's own, such as 0 or -7.
    TextDescriptor descriptor(int32_t length) const { return {bytes_.get(), length}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

TEST(TextCopyTest, CopiesAtMostLimitAndLength) {
    struct Case {
        std::string text;
        int32_t length;
        int limit;
        std::string expected;
    };
    // Traced: "PROTOCOL" with length 8 and limit 4 copies "PROT" and returns 4. A zero or negative
    // length copies nothing, and so does a zero limit. NUL, 0xff and blank bytes are copied like
    // any other, since the length, not a terminator, ends the text.
    const Case cases[] = {
        {"XWIN  ", 6, 4, "XWIN"},
        {"PNG   ", 6, 4, "PNG "},
        {"PNG", 3, 4, "PNG"},
        {"PROTOCOL", 8, 4, "PROT"},
        {"OFF     ", 8, 4, "OFF "},
        {"abc", 0, 4, ""},
        {"abc", -7, 4, ""},
        {"ab", 2, 0, ""},
        {std::string(300, 'm'), 300, 256, std::string(256, 'm')},
        {std::string(100, 'f'), 100, 80, std::string(80, 'f')},
        {std::string(200, 'i'), 200, 132, std::string(132, 'i')},
        {std::string("a\0b\xff ", 5), 5, 256, std::string("a\0b\xff ", 5)},
        {"trailing   ", 11, 256, "trailing   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " " + std::to_string(c.length));
        Variable v(c.text);
        // One byte past the limit holds the terminator; the '#' fill shows any byte left
        // unwritten, and out[n] must be the terminator.
        std::vector<char> out(static_cast<std::size_t>(c.limit) + 1, '#');
        const int n = plotlib::qqfstr(out.data(), v.descriptor(c.length).text, c.limit, c.length);
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(n)), c.expected);
        EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
    }
}

TEST(TextCopyTest, NullTextGivesEmptyString) {
    char out[5] = "####";
    // A null text copies nothing and out is still terminated.
    EXPECT_EQ(plotlib::qqfstr(out, nullptr, 4, 4), 0);
    EXPECT_STREQ(out, "");
}

class EntriesTest : public LibraryTest {};

TEST_F(EntriesTest, MetaflGetsFourCharactersAsTheyStand) {
    struct Case {
        std::string variable;
        const char* fileFormat;
    };
    // Trailing blanks within the four characters are kept: "PNG   " is stored as "PNG " yet
    // accepted without a warning, while metafl("png") in device_page_test stores "PNG".
    const Case cases[] = {{"XWIN  ", "XWIN"}, {"PNG   ", "PNG "}, {"PNG", "PNG"}, {"post", "POST"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        coretest::reset_library_state();
        Variable v(c.variable);
        std::string out;
        {
            StdoutCapture capture;
            METAFL(v.descriptor());
            out = capture.text();
        }
        EXPECT_EQ(out, "");
        EXPECT_STREQ(plotlib::qqthrst()->fileFormat, c.fileFormat);
    }
}

// An unknown keyword is reported with what the entry handed on: the first
// four characters, blanks included.
TEST_F(EntriesTest, RefusedKeywordShowsTheCopiedText) {
    struct Case {
        std::string variable;
        int32_t length;
        const char* shown;
    };
    // The length decides what is shown: "XWIN" with length 0 hands on an empty keyword, and "AB
    // " shows its two blanks.
    const Case cases[] = {{"ABCDEFGH", 8, "ABCD"}, {"AB      ", 8, "AB  "}, {"AB", 2, "AB"}, {"XWIN", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        Variable v(c.variable);
        std::string out;
        {
            StdoutCapture capture;
            METAFL(v.descriptor(c.length));
            out = capture.text();
        }
        EXPECT_EQ(out, std::string(" <<<< Warning 2: Incorrect parameter in metafl!   (") + c.shown + ")\n");
    }
}

// An empty descriptor is refused by every keyword routine with an empty
// parameter.
TEST_F(EntriesTest, EmptyKeywordIsRefusedEverywhere) {
    struct Case {
        const char* routine;
        int level;
        std::function<void(TextDescriptor)> call;
    };
    // Each case runs at the level given in its table, so only the parameter warning is expected;
    // errmod is tried once with each of its two texts empty.
    const Case cases[] = {
        {"metafl", 0, [](TextDescriptor d) { METAFL(d); }},
        {"setpag", 0, [](TextDescriptor d) { SETPAG(d); }},
        {"filmod", 0, [](TextDescriptor d) { FILMOD(d); }},
        {"winkey", 1, [](TextDescriptor d) { WINKEY(d); }},
        {"winmod", 1, [](TextDescriptor d) { WINMOD(d); }},
        {"txtjus", 1, [](TextDescriptor d) { TXTJUS(d); }},
        {"errmod", 1, [](TextDescriptor d) { ERRMOD(d, TextDescriptor{"ON", 2}); }},
        {"errmod", 1, [](TextDescriptor d) { ERRMOD(TextDescriptor{"WARN", 4}, d); }},
        {"winopt", 1, [](TextDescriptor d) {
             const int32_t value = 5;
             WINOPT(value, d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        coretest::reset_library_state();
        LibraryState& s = state();
        s.level = c.level;
        // "DELETE" is a valid filmod keyword, so the refusal shows that the length 0, not the
        // bytes, decides.
        Variable v("DELETE");
        std::string out;
        {
            StdoutCapture capture;
            c.call(v.descriptor(0));
            out = capture.text();
        }
        EXPECT_EQ(out, std::string(" <<<< Warning 2: Incorrect parameter in ") + c.routine + "!   ()\n");
    }
}

TEST_F(EntriesTest, ErrmodGetsBothKeywordsCut) {
    struct Case {
        std::string item, mode;
        int protocolMode;
    };
    // Both texts are cut to four characters: PROTOCOL with "OFF     " is accepted as PROT and "OFF
    // ", and prot with FILE sets 2. protocolMode starts at 7, so each call must write it.
    const Case cases[] = {{"PROTOCOL", "OFF", 0}, {"PROTOCOL", "OFF     ", 0}, {"prot", "FILE", 2}, {"PROTOCOL", "ON", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + "/" + c.mode);
        LibraryState& s = state();
        s.level = 1;
        s.protocolMode = 7;
        Variable item(c.item), mode(c.mode);
        std::string out;
        {
            StdoutCapture capture;
            ERRMOD(item.descriptor(), mode.descriptor());
            out = capture.text();
        }
        EXPECT_EQ(out, "");
        EXPECT_EQ(s.protocolMode, c.protocolMode);
    }
}

TEST_F(EntriesTest, SetfilKeepsAtMost256Characters) {
    // 403 characters, cut to the first 256 as setfil itself does.
    const std::string name = "c:\\" + std::string(400, 'n');
    Variable v(name);
    SETFIL(v.descriptor());
    LibraryState& s = *plotlib::qqthrst();
    EXPECT_EQ(std::string(s.plotFileName), name.substr(0, 256));
    EXPECT_EQ(s.plotFileNameSet, 1);
}

// Long texts go through the entries without reading past their length; the
// routines behind them are only named in the level warning here.
TEST_F(EntriesTest, LongTextsAreCutNotOverread) {
    struct Case {
        const char* routine;
        std::function<void(TextDescriptor)> call;
    };
    const int32_t x = 10, y = 20;
    const Case cases[] = {
        {"messag", [&](TextDescriptor d) { MESSAG(d, x, y); }},
        {"winfnt", [](TextDescriptor d) { WINFNT(d); }},
        {"rpng", [](TextDescriptor d) { RPNG(d); }},
        {"color", [](TextDescriptor d) { COLOR(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        Variable v(std::string(1000, 'z'));
        std::string out;
        {
            StdoutCapture capture;
            c.call(v.descriptor());
            out = capture.text();
        }
        EXPECT_EQ(out, std::string(" <<<< Warning 3: Incorrect level in ") + c.routine + "!   (0)\n");
    }
}

TEST_F(EntriesTest, NumbersAreHandedOnByValue) {
    const int32_t x = 11, y = 22, w = 333, h = 444;
    // The four values arrive unchanged in the state, and windowPlacement becomes 1.
    WINDOW(x, y, w, h);
    LibraryState& s = *plotlib::qqthrst();
    EXPECT_EQ(s.windowPlacement, 1);
    EXPECT_EQ(s.userWindowX, 11);
    EXPECT_EQ(s.userWindowY, 22);
    EXPECT_EQ(s.userWindowWidth, 333);
    EXPECT_EQ(s.userWindowHeight, 444);

    int32_t width = -1, height = -1;
    // GETSCR writes back through its arguments; a remaining -1 would mean nothing was filled in.
    GETSCR(width, height);
    EXPECT_NE(width, -1);
    EXPECT_NE(height, -1);
}

TEST_F(EntriesTest, RoutinesWithoutArgumentsCheckTheirLevel) {
    struct Case {
        const char* routine;
        std::function<void()> call;
    };
    const int32_t one = 1;
    // Routines with numeric arguments or none, grvfin among them, also check the level and warn
    // with (0) outside a plot.
    const Case cases[] = {
        {"simplx", [] { SIMPLX(); }},
        {"line", [&] { LINE(one, one, one, one); }},
        {"height", [&] { HEIGHT(one); }},
        {"pagfll", [&] { PAGFLL(one); }},
        {"grvfin", [] { GRVFIN(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        std::string out;
        {
            StdoutCapture capture;
            c.call();
            out = capture.text();
        }
        EXPECT_EQ(out, std::string(" <<<< Warning 3: Incorrect level in ") + c.routine + "!   (0)\n");
    }
}

// Inside a plot, metafl is refused with the current level and the device
// stays; winkey is given a five-letter key through its entry, which passes
// four characters.
TEST_F(EntriesTest, LevelAndKeywordWarningsInsideAPlot) {
    std::string out;
    int deviceBefore = -1, deviceAfter = -2;
    {
        StdoutCapture capture;
        GRVINI();
        deviceBefore = plotlib::qqthrst()->deviceCode;
        // The offset skips grvini's own output, so only the two warnings are compared.
        const std::size_t start = capture.text().size();
        METAFL(TextDescriptor{"PNG", 3});
        WINKEY(TextDescriptor{"SPACE", 5});
        deviceAfter = plotlib::qqthrst()->deviceCode;
        out = capture.text().substr(start);
        GRVFIN();
    }
    EXPECT_EQ(deviceAfter, deviceBefore);
    EXPECT_EQ(out,
              " <<<< Warning 3: Incorrect level in metafl!   (1)\n"
              " <<<< Warning 2: Incorrect parameter in winkey!   (SPAC)\n");
}

}  // namespace

}  // namespace entries_test
