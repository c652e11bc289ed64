#include "messages/message_table.h"

namespace messages {

std::string_view MessageTable::record(int r) const {
    if (records == nullptr || r < 1 || r > count) return {};
    return std::string_view(records[r - 1], RECORD_LENGTH);
}

std::string_view MessageTable::message(int k, int lang) const {
    // A language other than 1 or 2 would land on the neighbouring message's
    // record; it has no text of its own.
    if (lang != 1 && lang != 2) return {};
    if (k < 1 || k > count / 2) return {};
    return record(2 * k + lang - 2);
}

std::string_view MessageTable::trimmed(int k, int lang) const {
    std::string_view text = message(k, lang);
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

}  // namespace messages
