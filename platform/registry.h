// A stand-in for the machine's registry (the HKEY_LOCAL_MACHINE tree): an
// in-memory layer of keys holding named string values. It starts empty; the
// library only reads it, tests fill it. Key and value names are matched
// whatever their case, as the registry does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Stores `data` as the value `name` of `key`, creating the key.
void registry_set_value(std::string_view key, std::string_view name, std::string_view data);
// Removes every key and value.
void registry_clear();
// True when the key exists.
bool registry_open_key(std::string_view key);
// The string value `name` of `key`, or nothing when key or value is missing.
std::optional<std::string> registry_query_value(std::string_view key, std::string_view name);

}  // namespace platform
