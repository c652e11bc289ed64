/*
 * Returns the fixed version and patch numbers, and formats the local date and time from
 * platform::local_now into static buffers.
 */
#include "plotlib/core/library_version.h"

#include <cstdio>

#include "platform/local_clock.h"

namespace plotlib {

double qqvers() { return 11.5; }

int qqpatch() { return 0; }

const char* qqdate() {
    static char text[16];
    const platform::LocalDateTime now = platform::local_now();
    // The remainders keep each field to its width, so the text always fits the 16-byte buffer.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", now.day % 100, now.month % 100, now.year % 10000);
    return text;
}

const char* qqtime() {
    static char text[16];
    const platform::LocalDateTime now = platform::local_now();
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    return text;
}

}  // namespace plotlib
