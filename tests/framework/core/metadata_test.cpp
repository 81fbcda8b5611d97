/*
 * Tests the key-to-text Metadata store and the copy behaviour of PoseEntry. Typed set writes a
 * value as compact JSON text ending in a line feed. Typed tryGet parses stored text back and
 * leaves its output untouched when that fails. String set and get store and return raw bytes.
 * Equality compares key/value content without regard to insertion order.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <Eigen/Core>

#include "core/metadata.h"
#include "core/pose_entry.h"

namespace vexa::core {
namespace {

TEST(MetadataTest, TypedSettersStoreCompactJsonWithLineFeed) {
    Metadata metadata;
    metadata.set<std::int32_t>("int", -5);
    metadata.set<std::uint32_t>("uint", 5);
    metadata.set<Eigen::Vector3f>("vector", Eigen::Vector3f(1, 2.5f, -3));
    EXPECT_EQ(metadata.get("int"), "-5\n");
    EXPECT_EQ(metadata.get("uint"), "5\n");
    // A float is written with a fractional part, so 1 is stored as 1.0 and -3 as -3.0.
    EXPECT_EQ(metadata.get("vector"), "{\"x\":1.0,\"y\":2.5,\"z\":-3.0}\n");
}

TEST(MetadataTest, TypedGetterParsesTextAndReportsFailureWithoutWriting) {
    Metadata metadata;
    metadata.set<std::int32_t>("negative", -5);
    metadata.set("plain", "12");
    metadata.set("letters", "abc");
    metadata.set("quoted", "\"12\"");
    metadata.set("tooBig", "4294967296");
    metadata.set("true", "true");

    const struct {
        const char* key;
        bool intFound;
        std::int32_t intValue;
        bool uintFound;
        std::uint32_t uintValue;
    } cases[] = {
        {"negative", true, -5, false, 0}, {"plain", true, 12, true, 12},
        {"letters", false, 0, false, 0},  {"quoted", false, 0, false, 0},
        {"tooBig", false, 0, false, 0},   {"true", true, 1, true, 1},
        {"missing", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at the sentinel 77, so a failed read that wrote anything at all shows
        // up in the next check.
        std::int32_t intValue = 77;
        std::uint32_t uintValue = 77;
        EXPECT_EQ(metadata.tryGet<std::int32_t>(c.key, intValue), c.intFound) << c.key;
        EXPECT_EQ(intValue, c.intFound ? c.intValue : 77) << c.key;
        // "negative" fails for uint32 because -5 is out of range. "tooBig" is 2^32 and fails for
        // both types. "true" reads as 1 for both. "quoted" fails because it is a JSON string, not
        // a number.
        EXPECT_EQ(metadata.tryGet<std::uint32_t>(c.key, uintValue), c.uintFound) << c.key;
        EXPECT_EQ(uintValue, c.uintFound ? c.uintValue : 77u) << c.key;
    }
}

TEST(MetadataTest, StringAccessReplacesAndKeepsOldValueOnMiss) {
    Metadata metadata;
    metadata.set("a", "x");
    metadata.set("a", "y");
    // Setting an existing key replaces its value rather than adding a second entry.
    EXPECT_EQ(metadata.dict().size(), 1u);
    EXPECT_EQ(metadata.get("a"), "y");

    std::string value = "old";
    EXPECT_FALSE(metadata.tryGet("missing", value));
    EXPECT_EQ(value, "old");
    EXPECT_TRUE(metadata.tryGet("a", value));
    EXPECT_EQ(value, "y");
    // get on a missing key returns an empty string, while tryGet reports the miss.
    EXPECT_EQ(metadata.get("missing"), "");
}

TEST(MetadataTest, EqualityIgnoresInsertionOrderButNotBytes) {
    Metadata first;
    first.set("a", "1");
    first.set("b", "2");
    Metadata second;
    second.set("b", "2");
    second.set("a", "1");
    EXPECT_TRUE(first == second);

    Metadata lineFeed;
    lineFeed.set("a", "1\n");
    lineFeed.set("b", "2");
    // Values compare byte for byte, so "1\n" differs from "1".
    EXPECT_FALSE(first == lineFeed);
    second.set("c", "3");
    // An extra key also breaks equality, even when every shared key matches.
    EXPECT_FALSE(first == second);
}

TEST(PoseEntryTest, CopyOwnsItsTagsAndMetadata) {
    PoseEntry source;
    source.name() = "dock";
    source.tags().push_back("home");
    source.metadata().set("k", "v");

    PoseEntry copy(source);
    copy.tags().push_back("extra");
    copy.metadata().set("k", "changed");
    PoseEntry assigned;
    assigned = source;
    assigned.name() = "other";

    // The source keeps its name, tags and metadata after the copy and the assigned entry were
    // changed, so neither one shares storage with it.
    EXPECT_EQ(source.name(), "dock");
    EXPECT_EQ(source.tags().size(), 1u);
    EXPECT_EQ(source.metadata().get("k"), "v");
    EXPECT_EQ(copy.name(), "dock");
}

}  // namespace
}  // namespace vexa::core
