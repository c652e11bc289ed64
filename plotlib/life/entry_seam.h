// Test seam of the by-reference entries: a recorder that sees every entry
// call with its arguments as the program passed them (texts at their full
// descriptor length, blanks included; numbers as read through the
// references, GETSCR's after the routine filled them). The routine itself
// is called as usual.
// Unset (the normal case) it costs one test of a pointer per call.
#pragma once

#include <cstdint>
#include <string_view>

namespace plotlib {

struct EntryCall {
    const char* name;         // the entry's name, e.g. "COLOR"
    int textCount;            // 0 to 2
    std::string_view texts[2];
    int numberCount;          // 0 to 4
    int32_t numbers[4];
};

using EntryRecorder = void (*)(void* context, const EntryCall& call);

// Installs a recorder (null removes it). Not thread-safe: tests only.
void qqentrec(EntryRecorder recorder, void* context);

}  // namespace plotlib
