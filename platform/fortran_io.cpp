/*
 * Applies the edit formats to unit records: a formatted write turns the items into records and
 * writes them one by one, a free write joins the items into one record, and a formatted read asks
 * the unit for another record each time the format needs one.
 */
#include "platform/fortran_io.h"

#include <charconv>
#include <string>

namespace platform {

int write_fmt(int unit, std::string_view format, std::span<const FmtItem> items) {
    for (const std::string& rec : format_records(format, items)) {
        int rc = write_record(unit, rec);
        // Stops at the first failed record and returns its status; the records before it stay
        // written.
        if (rc != 0) return rc;
    }
    return 0;
}

int write_fmt(int unit, std::string_view format, std::initializer_list<FmtItem> items) {
    return write_fmt(unit, format, std::span<const FmtItem>(items.begin(), items.size()));
}

int write_free(int unit, std::initializer_list<FmtItem> items) {
    std::string line;
    char buf[64];
    // Items are joined with no separator, so Int 12 followed by Text "AB" gives the record "12AB".
    for (const FmtItem& it : items) {
        switch (it.kind) {
        case FmtItem::Kind::Int: {
            auto r = std::to_chars(buf, buf + sizeof buf, it.i);
            line.append(buf, r.ptr);
            break;
        }
        case FmtItem::Kind::Real: {
            auto r = std::to_chars(buf, buf + sizeof buf, it.d);  // shortest form that reads back exactly
            line.append(buf, r.ptr);
            break;
        }
        case FmtItem::Kind::Logical:
            line += it.l ? 'T' : 'F';
            break;
        case FmtItem::Kind::Text:
            line.append(it.s);
            break;
        }
    }
    return write_record(unit, line);
}

int read_fmt(int unit, std::string_view format, std::initializer_list<FmtTarget> targets) {
    return read_formatted(
        format, [unit](std::string& line) { return read_record(unit, line); },
        std::span<const FmtTarget>(targets.begin(), targets.size()));
}

}  // namespace platform
