#include "system/serialization/json_record.h"

#include <gtest/gtest.h>

#include <list>

#include <boost/optional/optional_io.hpp>

#include "system/serialization/json_text.h"

namespace test_records {

enum class Colour { Red = 1, Blue = 7 };

struct Inner {
    float ratio = 0;
};

struct Sample {
    double real = 0;
    std::int32_t count = 0;
    std::uint32_t mask = 0;
    std::uint64_t big = 0;
    bool flag = false;
    std::string name;
    Colour colour = Colour::Red;
    Inner inner;
    std::vector<Inner> inners;
    std::list<std::string> words;
    std::vector<std::uint8_t> bytes;
    boost::optional<std::int32_t> retries;
};

struct WithDefaults {
    std::int32_t speed = 5;
    boost::optional<double> yaw;
};

}  // namespace test_records

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(test_records::Inner);
VEXA_DECLARE_JSON_SERIALIZER(test_records::Sample);
VEXA_DECLARE_JSON_SERIALIZER(test_records::WithDefaults);

VEXA_JSON_RECORD(test_records::Inner, inner) {
    field("ratio", inner.ratio);
}

VEXA_JSON_RECORD(test_records::Sample, sample) {
    field("real", sample.real);
    field("count", sample.count);
    field("mask", sample.mask);
    field("big", sample.big);
    field("flag", sample.flag);
    field("name", sample.name);
    field("colour", sample.colour);
    field("inner", sample.inner);
    field("inners", sample.inners);
    field("words", sample.words);
    field("bytes", sample.bytes);
    field("retries", sample.retries);
}

VEXA_JSON_RECORD_KEEPING_DEFAULTS(test_records::WithDefaults, options) {
    field("speed", options.speed);
    field("yaw", options.yaw);
}

}  // namespace vexa::system::serialization::json

namespace {

using vexa::system::serialization::json::Serializer;
using vexa::system::serialization::json::to_compact_text;

Json::Value parse(const std::string& text) {
    Json::Value document;
    EXPECT_TRUE(vexa::system::serialization::json::parse_text(text.data(),
                                                              text.data() + text.size(), document));
    return document;
}

TEST(JsonRecord, WritesEveryKindAndReadsItBack) {
    test_records::Sample sample;
    sample.real = 1.5;
    sample.count = -3;
    sample.mask = 4000000000u;
    sample.big = 18446744073709551615ull;
    sample.flag = true;
    sample.name = "n";
    sample.colour = test_records::Colour::Blue;
    sample.inner.ratio = 0.25f;
    sample.inners = {test_records::Inner{0.5f}};
    sample.words = {"a", "b"};
    sample.bytes = {1, 2, 3};
    sample.retries = 2;

    const Json::Value json = Serializer<test_records::Sample>::serialize(sample);
    EXPECT_EQ(to_compact_text(json), to_compact_text(parse(R"({"real":1.5,"count":-3,"mask":4000000000,
        "big":"18446744073709551615","flag":true,"name":"n","colour":7,"inner":{"ratio":0.25},
        "inners":[{"ratio":0.5}],"words":["a","b"],
        "bytes":")" + Serializer<std::vector<std::uint8_t>>::serialize(sample.bytes).asString() +
                              R"(","retries":2})")));

    const test_records::Sample back = Serializer<test_records::Sample>::deserialize(json);
    EXPECT_EQ(to_compact_text(Serializer<test_records::Sample>::serialize(back)), to_compact_text(json));
}

TEST(JsonRecord, UnsetOptionalIsNotWrittenAndEmptyListsAreArrays) {
    test_records::Sample sample;
    const Json::Value json = Serializer<test_records::Sample>::serialize(sample);
    EXPECT_FALSE(json.isMember("retries"));
    EXPECT_EQ(to_compact_text(json["inners"]), "[]");
    EXPECT_FALSE(Serializer<test_records::Sample>::deserialize(json).retries);
}

TEST(JsonRecord, RecordOfUnsetOptionalsIsNull) {
    test_records::WithDefaults options;
    options.speed = 1;
    Json::Value json = Serializer<test_records::WithDefaults>::serialize(options);
    EXPECT_EQ(to_compact_text(json), R"({"speed":1})");
}

TEST(JsonRecord, MissingKeysReadAsZeroOrKeepDefaults) {
    const Json::Value empty(Json::objectValue);
    EXPECT_EQ(Serializer<test_records::Inner>::deserialize(Json::Value()).ratio, 0.0f);
    EXPECT_EQ(Serializer<test_records::WithDefaults>::deserialize(empty).speed, 5);
    EXPECT_EQ(Serializer<test_records::WithDefaults>::deserialize(parse(R"({"yaw":1})")).yaw,
              boost::optional<double>(1.0));
}

TEST(JsonRecord, NonObjectThrowsTheLibrarysLogicError) {
    EXPECT_THROW(Serializer<test_records::Inner>::deserialize(Json::Value(3)), Json::LogicError);
}

}  // namespace
