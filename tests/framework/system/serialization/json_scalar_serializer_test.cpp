/*
 * Checks the scalar JSON conversions: 64-bit integers carried as JSON strings of decimal digits,
 * UUIDs as text, and fixed-size Eigen vectors and 4x4 matrices. For each, the tests pin down the
 * exact written form and exact round trips at the extremes. They also cover which spellings the
 * readers accept. Each kind of bad input raises its own exception: boost::bad_lexical_cast for bad
 * digits, Json::LogicError for a wrong JSON type, and std::runtime_error for a bad UUID.
 */
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/uuid/uuid.hpp>

#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {
namespace {

// Output is bare decimal digits with a minus sign only for negatives; the int64 minimum is the one
// value whose magnitude has no positive counterpart.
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
    // 2^53 + 1 is the first integer a double cannot hold, so its exact return shows the value
    // never passes through a double.
    for (std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1} << 53 | 1,
                                std::numeric_limits<std::uint64_t>::max()}) {
        EXPECT_EQ(jsonStringValueToUInt64(uint64ToJsonStringValue(value)), value);
    }
    for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                               std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(jsonStringValueToInt64(int64ToJsonStringValue(value)), value);
    }
}

// The unsigned reader takes null as 0, accepts a leading plus and leading zeros, and wraps "-1" to
// the maximum; a string with an embedded NUL reads only the 12 before it.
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
    // Empty or sign-only text, trailing letters, surrounding spaces, hex, fractions and values
    // past 2^64 - 1 all fail in both readers; the signed reader also fails one past each end of
    // its range.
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

// Any non-null JSON type, including a number, is refused with Json::LogicError instead of being
// converted; null is left out here because it reads as zero.
TEST(JsonInt64Test, NonStringThrowsLogicError) {
    for (const Json::Value& value :
         {Json::Value(5), Json::Value(true), Json::Value(Json::arrayValue),
          Json::Value(Json::objectValue)}) {
        EXPECT_THROW(jsonStringValueToUInt64(value), Json::LogicError);
        EXPECT_THROW(jsonStringValueToInt64(value), Json::LogicError);
    }
}

TEST(JsonUuidTest, WritesLowerCaseWithDashesAndReadsOtherSpellings) {
    const boost::uuids::uuid uuid = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC,
                                      0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // Writing gives lower-case hex with dashes; reading also accepts upper case, no dashes, and
    // braces around the text.
    EXPECT_EQ(Serializer<boost::uuids::uuid>::serialize(uuid),
              Json::Value("01234567-89ab-cdef-fedc-ba9876543210"));
    for (const char* text :
         {"01234567-89ab-cdef-fedc-ba9876543210", "01234567-89AB-CDEF-FEDC-BA9876543210",
          "0123456789abcdeffedcba9876543210", "{01234567-89ab-cdef-fedc-ba9876543210}"}) {
        EXPECT_EQ(Serializer<boost::uuids::uuid>::deserialize(Json::Value(text)), uuid) << text;
    }
}

TEST(JsonUuidTest, MalformedOrMissingThrowsInvalidUuidString) {
    for (const Json::Value& value :
         {Json::Value(""), Json::Value(), Json::Value("01234567-89ab-cdef-fedc-ba9876543210x"),
          Json::Value("01234567-89abcdef-fedc-ba9876543210"),
          Json::Value("01234567-89ab-cdef-fedc-ba987654321g")}) {
        // Every case must throw a std::runtime_error whose message is exactly "invalid uuid
        // string": empty or null input, a trailing extra character, a dash in the wrong place, and
        // a non-hex digit. Reaching ADD_FAILURE means the text was accepted.
        try {
            Serializer<boost::uuids::uuid>::deserialize(value);
            ADD_FAILURE() << "accepted " << value.asString();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid uuid string");
        }
    }
}

TEST(JsonEigenTest, VectorsUseXyzwKeysAndRoundTrip) {
    const Json::Value v4i = Serializer<Eigen::Vector4i>::serialize(Eigen::Vector4i(1, -2, 3, -4));
    // Member names come back sorted, so w comes first; integer vectors store JSON ints and float
    // vectors store doubles.
    EXPECT_EQ(v4i.getMemberNames(), (std::vector<std::string>{"w", "x", "y", "z"}));
    EXPECT_TRUE(v4i["w"].isInt());
    EXPECT_EQ(v4i["w"].asInt(), -4);
    const Json::Value v2f = Serializer<Eigen::Vector2f>::serialize(Eigen::Vector2f(0.1f, 2));
    EXPECT_TRUE(v2f["y"].isDouble());
    // The float is widened to double as is, so 0.1f is compared with its double value, not with
    // 0.1.
    EXPECT_EQ(v2f["x"].asDouble(), static_cast<double>(0.1f));

    EXPECT_EQ(Serializer<Eigen::Vector2i>::deserialize(
                  Serializer<Eigen::Vector2i>::serialize(Eigen::Vector2i(7, -8))),
              Eigen::Vector2i(7, -8));
    EXPECT_EQ(Serializer<Eigen::Vector3i>::deserialize(
                  Serializer<Eigen::Vector3i>::serialize(Eigen::Vector3i(1, 2, 3))),
              Eigen::Vector3i(1, 2, 3));
    EXPECT_EQ(Serializer<Eigen::Vector3f>::deserialize(
                  Serializer<Eigen::Vector3f>::serialize(Eigen::Vector3f(0.1f, -2.5f, 1e30f))),
              Eigen::Vector3f(0.1f, -2.5f, 1e30f));
    EXPECT_EQ(Serializer<Eigen::Vector4f>::deserialize(
                  Serializer<Eigen::Vector4f>::serialize(Eigen::Vector4f(1, 2, 3, 4.25f))),
              Eigen::Vector4f(1, 2, 3, 4.25f));
}

TEST(JsonEigenTest, VectorReaderTakesMissingAsZeroAndRejectsNonObjects) {
    // Null reads as the zero vector and a missing key as zero; 2.9 in an integer vector truncates
    // to 2.
    EXPECT_EQ(Serializer<Eigen::Vector3f>::deserialize(Json::Value()), Eigen::Vector3f::Zero());
    Json::Value partial;
    partial["y"] = 2.9;
    EXPECT_EQ(Serializer<Eigen::Vector2i>::deserialize(partial), Eigen::Vector2i(0, 2));
    // A non-object, or a string where a component is expected, throws Json::LogicError.
    EXPECT_THROW(Serializer<Eigen::Vector3f>::deserialize(Json::Value(1)), Json::LogicError);
    Json::Value text;
    text["x"] = "a";
    EXPECT_THROW(Serializer<Eigen::Vector2f>::deserialize(text), Json::LogicError);
}

TEST(JsonEigenTest, MatrixIsWrittenRowByRowAndRoundTrips) {
    Eigen::Matrix4d matrix;
    for (int i = 0; i < 16; ++i) {
        // i / 4 picks the row and i % 4 the column, so each entry is i + 0.5 in row-major order.
        matrix(i / 4, i % 4) = i + 0.5;
    }
    const Json::Value json = Serializer<Eigen::Matrix4d>::serialize(matrix);
    ASSERT_EQ(json.size(), 16u);
    // Index 1 holds entry (0, 1) and index 4 holds entry (1, 0), which shows the flat array is
    // written row by row.
    EXPECT_EQ(json[1].asDouble(), matrix(0, 1));
    EXPECT_EQ(json[4].asDouble(), matrix(1, 0));
    EXPECT_EQ(Serializer<Eigen::Matrix4d>::deserialize(json), matrix);
}

TEST(JsonEigenTest, MatrixReaderFallsBackToIdentity) {
    Json::Value shortArray(Json::arrayValue);
    shortArray.append(5.0);
    shortArray.append(6.0);
    Eigen::Matrix4d expectedShort = Eigen::Matrix4d::Identity();
    expectedShort(0, 0) = 5;
    expectedShort(0, 1) = 6;

    // Null and an empty object both give the identity; a two-element array fills (0, 0) and (0, 1)
    // in row-major order, and the remaining entries keep their identity values.
    EXPECT_EQ(Serializer<Eigen::Matrix4d>::deserialize(Json::Value()), Eigen::Matrix4d::Identity());
    EXPECT_EQ(Serializer<Eigen::Matrix4d>::deserialize(Json::Value(Json::objectValue)),
              Eigen::Matrix4d::Identity());
    EXPECT_EQ(Serializer<Eigen::Matrix4d>::deserialize(shortArray), expectedShort);
}

}  // namespace
}  // namespace vexa::system::serialization::json
