// Building a program's message table at compile time: the texts are written
// one pair per message (German first) and padded into 50-character records, so
// every table is constant data in the program image.
#pragma once

#include <cstddef>
#include <string_view>

#include "messages/message_table.h"

namespace messages {

struct MessagePair {
    std::string_view german;
    std::string_view english;
};

template <std::size_t N>
struct MessageRecords {
    char r[2 * N][RECORD_LENGTH + 1];
};

// Number of the first message whose German or English text is longer than a
// record (0 when all fit); a failing check names the message in the compiler
// output.
template <std::size_t N>
constexpr int first_overlong(const MessagePair (&pairs)[N]) {
    for (std::size_t k = 1; k <= N; ++k) {
        const MessagePair& p = pairs[k - 1];
        if (p.german.size() > RECORD_LENGTH || p.english.size() > RECORD_LENGTH) return static_cast<int>(k);
    }
    return 0;
}

template <std::size_t N>
constexpr MessageRecords<N> build_records(const MessagePair (&pairs)[N]) {
    MessageRecords<N> out{};
    auto put = [](char(&rec)[RECORD_LENGTH + 1], std::string_view text) {
        std::size_t i = 0;
        for (; i < text.size() && i < static_cast<std::size_t>(RECORD_LENGTH); ++i) rec[i] = text[i];
        for (; i < static_cast<std::size_t>(RECORD_LENGTH); ++i) rec[i] = ' ';
        rec[RECORD_LENGTH] = '\0';
    };
    for (std::size_t k = 1; k <= N; ++k) {
        put(out.r[2 * k - 2], pairs[k - 1].german);
        put(out.r[2 * k - 1], pairs[k - 1].english);
    }
    return out;
}

}  // namespace messages
