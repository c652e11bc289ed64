/*
 * Keeps keys and their named values in one process-wide map of maps behind a mutex; both levels
 * are keyed by lowercased names, so lookups ignore case.
 */
#include "platform/registry.h"

#include <cctype>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::string folded(std::string_view text) {
    std::string out(text);
    // Works byte by byte, cast through unsigned char so that bytes above 127 are valid tolower
    // arguments.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Registry {
    std::mutex lock;
    std::map<std::string, std::map<std::string, std::string>> keys;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void registry_set_value(std::string_view key, std::string_view name, std::string_view data) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first operator[] creates a missing key, and a value of the same folded name is
    // overwritten.
    r.keys[folded(key)][folded(name)] = std::string(data);
}

void registry_clear() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.keys.clear();
}

bool registry_open_key(std::string_view key) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // A key exists only once a value has been set under it.
    return r.keys.count(folded(key)) != 0;
}

std::optional<std::string> registry_query_value(std::string_view key, std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto k = r.keys.find(folded(key));
    if (k == r.keys.end()) return std::nullopt;
    const auto v = k->second.find(folded(name));
    if (v == k->second.end()) return std::nullopt;
    // The value is copied out while the lock is still held.
    return v->second;
}

}  // namespace platform
