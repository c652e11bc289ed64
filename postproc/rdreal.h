// The console number parser: turns a typed answer into a double, or reports
// every fault of the answer on the screen and tells the caller to ask again.
// The post-processor and both plot viewers share it, each with its own message
// table that holds the parser's texts at messages 25 and 58 to 69.
#pragma once

#include <string_view>

#include "messages/message_table.h"

namespace postproc {

// Examines the first 20 characters of answer (a shorter answer counts as
// padded with blanks). value is set to 0.0 at entry and holds the number on
// success. flag is only ever cleared: on any fault the faults are written to
// the screen (message 25, then the fault's message, per fault), value stays
// 0.0 and flag becomes false; on success flag is left as it was.
void RDREAL(std::string_view answer, double& value, bool& flag, const messages::MessageTable& table, int lang);

// The same with the post-processor's table in its running language.
void RDREAL(std::string_view answer, double& value, bool& flag);

}  // namespace postproc
