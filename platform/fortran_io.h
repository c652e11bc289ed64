// Formatted writing and reading on units: the edit formats of edit_format.h
// applied to the records of units.h.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/edit_format.h"
#include "platform/units.h"

namespace platform {

// Writes the records that the format makes of the items; returns the status.
int write_fmt(int unit, std::string_view format, std::initializer_list<FmtItem> items);
int write_fmt(int unit, std::string_view format, std::span<const FmtItem> items);

// A free-format line: the items one after the other, numbers as their shortest
// edit form, texts at their full length.
int write_free(int unit, std::initializer_list<FmtItem> items);

// Reads as many records as the format needs and fills the targets.
int read_fmt(int unit, std::string_view format, std::initializer_list<FmtTarget> targets);

}  // namespace platform
