/*
 * Checks the fixed-layout value types: rtrim on string views, the blank-padded FText<N>, the
 * Logical word and the one-based Arr1. The static_asserts pin FText and Arr1 to exactly the bytes
 * of their contents, with no length or header stored beside them.
 */
#include "platform/fortran_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fortran_types_test {

namespace {

using platform::Arr1;
using platform::FText;
using platform::Logical;
using platform::rtrim;

// rtrim drops only trailing ' ' characters; a tab or NUL ends the trimming, and the result is a
// view of the same storage.
TEST(TrailingBlanks, OnlyTheBlanksAtTheEndGo) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"abc", "abc"},
        {"abc  ", "abc"},
        {"  a b  ", "  a b"},   // leading and inner blanks stay
        {"ab\t", "ab\t"},       // only the blank is padding
        {"ab\t ", "ab\t"},
        {std::string_view("a \0 ", 4), std::string_view("a \0", 3)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(k.in)));
        EXPECT_EQ(rtrim(k.in), k.out);
        // the same text, not a copy
        EXPECT_EQ(rtrim(k.in).data(), k.in.data());
    }
}

// FText<5> pads shorter input with blanks and cuts longer input to five characters, and
// construction and assignment must agree on both.
TEST(FixedText, HoldsExactlyItsLengthPaddedWithBlanks) {
    const struct {
        std::string_view in, stored, trimmed;
    } cases[] = {
        {"", "     ", ""},
        {"ab", "ab   ", "ab"},
        {" a b", " a b ", " a b"},
        {"abcde", "abcde", "abcde"},
        {"abcdefgh", "abcde", "abcde"},  // cut to its length
        {"abc  xy", "abc  ", "abc"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.in));
        const FText<5> constructed(k.in);
        // Starting from "zzzzz" makes the assignment prove it overwrites every position, padding
        // included.
        FText<5> target("zzzzz");
        target = k.in;
        const FText<5>& assigned = target;
        // Both objects go through the same checks: view, str, trimmed and the raw member c.
        for (const FText<5>* t : {&constructed, &assigned}) {
            EXPECT_EQ(t->view(), k.stored);
            EXPECT_EQ(t->str(), std::string(k.stored));
            EXPECT_EQ(t->trimmed(), k.trimmed);
            EXPECT_EQ(std::string_view(t->c, 5), k.stored);
        }
    }
    // A default FText is all blanks, and size() is the template length, available without an
    // object.
    EXPECT_EQ(FText<4>().view(), "    ");
    EXPECT_EQ(FText<4>::size(), 4u);
    static_assert(sizeof(FText<7>) == 7, "the text is its characters and nothing else");
}

TEST(FixedText, CharactersCountFromOne) {
    // t(i) maps to c[i - 1]: t(1) is the first character. The non-const form returns a reference
    // that can be assigned through.
    FText<4> t("wxyz");
    EXPECT_EQ(t(1), 'w');
    EXPECT_EQ(t(4), 'z');
    t(2) = 'X';
    EXPECT_EQ(t.view(), "wXyz");
    const FText<4>& c = t;
    EXPECT_EQ(c(3), 'y');
}

// A text compares with a shorter one as if that were padded with blanks.
TEST(FixedText, ComparesAsIfPaddedWithBlanks) {
    // "ab" holds "ab  ". "ab " matches after padding, while "abc", " ab", "AB" and "ab x" differ
    // at some position.
    const FText<4> t("ab");
    const struct {
        std::string_view other;
        bool equal;
    } cases[] = {
        {"ab", true},   {"ab  ", true}, {"ab ", true}, {"abc", false}, {"a", false},
        {" ab", false}, {"", false},    {"AB", false}, {"ab x", false},
    };
    for (const auto& k : cases) EXPECT_EQ(t == k.other, k.equal) << '"' << k.other << '"';
    // An empty string pads to all blanks, so it equals a default text.
    EXPECT_TRUE(FText<3>() == "");
    EXPECT_TRUE(FText<3>() == "   ");
    EXPECT_FALSE(FText<3>() == "  x");
}

// Logical wraps a 32-bit word v: it starts as 0, true stores 1, false stores 0, and the memcpy
// shows the object's bytes are that word.
TEST(LogicalWord, StoresZeroOrOne) {
    Logical f;
    EXPECT_EQ(f.v, 0);
    EXPECT_FALSE(bool(f));
    const Logical t(true);
    EXPECT_EQ(t.v, 1);
    EXPECT_TRUE(bool(t));
    f = true;
    EXPECT_EQ(f.v, 1);
    f = false;
    EXPECT_EQ(f.v, 0);
    // any word other than zero reads true, as a record from elsewhere may hold
    Logical other;
    other.v = -1;
    EXPECT_TRUE(bool(other));
    std::int32_t word = 0;
    std::memcpy(&word, &t, sizeof word);
    EXPECT_EQ(word, 1);
}

TEST(OneBasedArray, ElementsCountFromOne) {
    // a(i) maps to v[i - 1], data() is v itself, and size() is the template count.
    Arr1<int, 3> a{};
    a(1) = 10;
    a(3) = 30;
    EXPECT_EQ(a.v[0], 10);
    EXPECT_EQ(a.v[2], 30);
    EXPECT_EQ(a.data(), a.v);
    const auto& c = a;
    EXPECT_EQ(c(1), 10);
    EXPECT_EQ(c.data() + 2, &c(3));
    EXPECT_EQ((Arr1<double, 5>::size()), 5);
    static_assert(sizeof(Arr1<double, 5>) == 5 * sizeof(double), "the array is its elements and nothing else");
}

}  // namespace

}  // namespace fortran_types_test
