// The texts of the file layer's status codes: one fixed text per code 1 to
// 192, each 92 characters long (blank-padded), for the error reports of the
// simulator's file operations.
#pragma once

#include <string_view>

namespace sim {

constexpr int ERRTXT_LENGTH = 92;  // characters of every text
constexpr int ERRTXT_COUNT = 192;  // codes 1 .. 192 have a text

// The 92-character text of status code 1..192; "" for any other code.
std::string_view ERRTXT(int code);

}  // namespace sim
