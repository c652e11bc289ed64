/*
 * Checks the process-local registry store. Key paths and value names match regardless of case, a
 * query for a key prefix finds nothing, setting a value under a differently cased name replaces
 * the existing one, and registry_clear removes every key.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

namespace registry_test {

namespace {

TEST(RegistryTest, ValuesByKeyAndNameWhateverTheirCase) {
    // Clearing first makes the test independent of values left by other tests in the process.
    platform::registry_clear();
    EXPECT_FALSE(platform::registry_open_key("SOFTWARE\\Gravex"));
    EXPECT_FALSE(platform::registry_query_value("SOFTWARE\\Gravex", "Path"));

    platform::registry_set_value("SOFTWARE\\Gravex", "Path", "c:\\lib");
    platform::registry_set_value("SOFTWARE\\Other", "Path", "x");
    struct Case {
        const char* key;
        const char* name;
        // A null expected value means the query must return an empty optional.
        const char* expected;  // null: missing
    };
    // The fourth case shows that a key which is only a prefix of a stored key does not match.
    const Case cases[] = {
        {"SOFTWARE\\Gravex", "Path", "c:\\lib"},
        {"software\\GRAVEX", "PATH", "c:\\lib"},
        {"SOFTWARE\\Gravex", "Dir", nullptr},
        {"SOFTWARE\\Grave", "Path", nullptr},
        {"SOFTWARE\\Other", "path", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.name);
        const auto v = platform::registry_query_value(c.key, c.name);
        if (c.expected == nullptr) {
            EXPECT_FALSE(v.has_value());
        } else {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, c.expected);
        }
    }
    EXPECT_TRUE(platform::registry_open_key("Software\\gravex"));

    // "PATH" names the same value as "Path", so this replaces it rather than adding a second.
    platform::registry_set_value("SOFTWARE\\Gravex", "PATH", "d:\\new");
    EXPECT_EQ(platform::registry_query_value("SOFTWARE\\Gravex", "Path").value_or(""), "d:\\new");

    platform::registry_clear();
    EXPECT_FALSE(platform::registry_open_key("SOFTWARE\\Gravex"));
}

}  // namespace

}  // namespace registry_test
