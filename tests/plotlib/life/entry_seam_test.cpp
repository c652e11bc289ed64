// The entries' test seam: a recorder sees each call with its texts at their
// full descriptor length and its numbers (GETSCR's as the routine filled
// them), the routine still runs, and without a recorder nothing is seen.
#include "plotlib/life/entry_seam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/life/entries.h"
#include "tests/plotlib/core/library_fixture.h"

namespace entry_seam_test {

namespace {

struct Seen {
    std::string name;
    std::vector<std::string> texts;
    std::vector<int32_t> numbers;
};

void keep(void* context, const plotlib::EntryCall& call) {
    Seen s{call.name, {}, {}};
    for (int i = 0; i < call.textCount; ++i) s.texts.emplace_back(call.texts[i]);
    for (int i = 0; i < call.numberCount; ++i) s.numbers.push_back(call.numbers[i]);
    static_cast<std::vector<Seen>*>(context)->push_back(s);
}

class EntrySeam : public coretest::LibraryTest {
protected:
    void TearDown() override {
        plotlib::qqentrec(nullptr, nullptr);
        coretest::LibraryTest::TearDown();
    }
    std::vector<Seen> seen;
};

TEST_F(EntrySeam, RecordsTextsNumbersAndStillCallsTheRoutine) {
    plotlib::qqentrec(keep, &seen);
    coretest::StdoutCapture quiet;
    const std::string xwin = "XWIN  ", prot = "PROTOCOL", off = "OFF", message(300, 'm');
    METAFL({xwin.data(), 6});
    ERRMOD({prot.data(), 8}, {off.data(), 3});
    MESSAG({message.data(), 300}, 18, 2022);
    LINE(1, -2, 3, 2147483647);
    int32_t w = -1, h = -1;
    GETSCR(w, h);
    COLOR({"RED", -4});
    COLOR({nullptr, 5});
    SENDBF();

    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0].name, "METAFL");
    EXPECT_EQ(seen[0].texts, std::vector<std::string>{"XWIN  "});
    EXPECT_STREQ(plotlib::qqthrst()->fileFormat, "XWIN") << "the routine ran";
    EXPECT_EQ(seen[1].texts, (std::vector<std::string>{"PROTOCOL", "OFF"}));
    // The whole text as passed, though the routine gets 256 characters.
    EXPECT_EQ(seen[2].texts, std::vector<std::string>{message});
    EXPECT_EQ(seen[2].numbers, (std::vector<int32_t>{18, 2022}));
    EXPECT_EQ(seen[3].numbers, (std::vector<int32_t>{1, -2, 3, 2147483647}));
    EXPECT_EQ(seen[4].name, "GETSCR");
    ASSERT_GT(w, 0);
    EXPECT_EQ(seen[4].numbers, (std::vector<int32_t>{w, h}));
    // A negative length or a null text: an empty text.
    EXPECT_EQ(seen[5].texts, std::vector<std::string>{""});
    EXPECT_EQ(seen[6].texts, std::vector<std::string>{""});
    EXPECT_EQ(seen[7].name, "SENDBF");
    EXPECT_TRUE(seen[7].texts.empty() && seen[7].numbers.empty());

    plotlib::qqentrec(nullptr, nullptr);
    SENDBF();
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace

}  // namespace entry_seam_test
