// The simulator's messages in its language.
#pragma once

#include <string_view>

#include "messages/message_table.h"

namespace sim {

// The language flag: 1 German, 2 English. The simulator runs in English.
inline int LANG = 2;

// Message k, all 50 characters of its record.
inline std::string_view MSG(int k) { return messages::SIMULATOR_MESSAGES.message(k, LANG); }
// Message k without its trailing blanks.
inline std::string_view MSGT(int k) { return messages::SIMULATOR_MESSAGES.trimmed(k, LANG); }

}  // namespace sim
