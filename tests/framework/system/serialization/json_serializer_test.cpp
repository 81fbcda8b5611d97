/*
 * Checks the 64-bit integer conversions reached through json_serializer.h, which carry values as
 * JSON strings of decimal digits. The tests cover the exact text written, exact round trips at the
 * extremes, the spellings the readers accept, and which exception each kind of bad input raises.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {
namespace {

// Output is digits only, with a minus sign for negatives; the int64 minimum has no positive
// counterpart.
TEST(JsonInt64Test, WritesPlainDecimalText) {
    EXPECT_EQ(uint64ToJsonStringValue(0), Json::Value("0"));
    EXPECT_EQ(uint64ToJsonStringValue(std::numeric_limits<std::uint64_t>::max()),
              Json::Value("18446744073709551615"));
    EXPECT_EQ(int64ToJsonStringValue(-5), Json::Value("-5"));
    EXPECT_EQ(int64ToJsonStringValue(std::numeric_limits<std::int64_t>::min()),
              Json::Value("-9223372036854775808"));
    EXPECT_EQ(int64ToJsonStringValue(std::numeric_limits<std::int64_t>::max()),
              Json::Value("9223372036854775807"));
}

TEST(JsonInt64Test, ExtremesRoundTrip) {
    // 2^53 + 1 cannot be held by a double, so exact round trips show the values never pass through
    // floating point.
    for (std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1} << 53 | 1,
                                std::numeric_limits<std::uint64_t>::max()}) {
        EXPECT_EQ(jsonStringValueToUInt64(uint64ToJsonStringValue(value)), value);
    }
    for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                               std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(jsonStringValueToInt64(int64ToJsonStringValue(value)), value);
    }
}

// Null reads as 0, a plus sign and leading zeros are allowed, "-1" wraps to the unsigned maximum,
// and reading stops at an embedded NUL, giving 12.
TEST(JsonInt64Test, UnsignedReaderAcceptedTexts) {
    const struct {
        Json::Value input;
        std::uint64_t expected;
    } cases[] = {
        {Json::Value(), 0},
        {Json::Value("+7"), 7},
        {Json::Value("007"), 7},
        {Json::Value("-1"), std::numeric_limits<std::uint64_t>::max()},
        {Json::Value(std::string("12\0"
                                 "34",
                                 5)),
         12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonStringValueToUInt64(c.input), c.expected) << c.input.toStyledString();
    }
}

TEST(JsonInt64Test, MalformedTextThrowsBadLexicalCast) {
    // Both readers reject empty or sign-only text, spaces, hex, fractions and values above 2^64 -
    // 1 with boost::bad_lexical_cast; the signed reader also rejects one past each end of its
    // range.
    for (const char* text : {"", "+", "-", "12a", " 1", "1 ", "0x10", "1.5", "18446744073709551616",
                             "99999999999999999999"}) {
        EXPECT_THROW(jsonStringValueToUInt64(Json::Value(text)), boost::bad_lexical_cast) << text;
        EXPECT_THROW(jsonStringValueToInt64(Json::Value(text)), boost::bad_lexical_cast) << text;
    }
    EXPECT_THROW(jsonStringValueToInt64(Json::Value("9223372036854775808")),
                 boost::bad_lexical_cast);
    EXPECT_THROW(jsonStringValueToInt64(Json::Value("-9223372036854775809")),
                 boost::bad_lexical_cast);
}

// Non-null JSON types, numbers included, throw Json::LogicError rather than being converted.
TEST(JsonInt64Test, NonStringThrowsLogicError) {
    for (const Json::Value& value :
         {Json::Value(5), Json::Value(true), Json::Value(Json::arrayValue),
          Json::Value(Json::objectValue)}) {
        EXPECT_THROW(jsonStringValueToUInt64(value), Json::LogicError);
        EXPECT_THROW(jsonStringValueToInt64(value), Json::LogicError);
    }
}

}  // namespace
}  // namespace vexa::system::serialization::json
