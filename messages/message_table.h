// The programs' message tables: records of 50 characters, German and English
// interleaved per message. Message k in language L (1 German, 2 English) is
// record 2k + L - 2, counted from 1.
#pragma once

#include <string_view>

namespace messages {

constexpr int RECORD_LENGTH = 50;

struct MessageTable {
    const char (*records)[RECORD_LENGTH + 1];  // each record NUL-terminated after 50 characters
    int count;                                 // number of records

    // Record r (1-based), all 50 characters.
    std::string_view record(int r) const;
    // Message k in language lang, all 50 characters.
    std::string_view message(int k, int lang) const;
    // The same without its trailing blanks.
    std::string_view trimmed(int k, int lang) const;
};

// The simulator's table: 300 messages, 600 records.
extern const MessageTable SIMULATOR_MESSAGES;

// The post-processor's table: 70 messages, 140 records.
extern const MessageTable POSTPROC_MESSAGES;

}  // namespace messages
