// Texts as the library's entries take them.
#pragma once

#include <string_view>

#include "plotlib/core/entries.h"

namespace curvix {

inline TextDescriptor descriptor(std::string_view text) {
    return {text.data(), static_cast<int32_t>(text.size())};
}

}  // namespace curvix
