// The 2-D viewer's message table.
#pragma once

#include "messages/message_table.h"

namespace messages {

// 74 messages, 148 records.
extern const MessageTable CURVIX_MESSAGES;

}  // namespace messages
