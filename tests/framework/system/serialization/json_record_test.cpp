/*
 * Declares small test records and registers their JSON forms. Each type gets one serializer
 * declaration, each record gets a field list naming the JSON key for every member, and one
 * enumeration gets a name table. The tests check the exact text each record writes. They also
 * check how reading treats missing keys, unset optionals, empty containers, wrong JSON types and
 * unknown enumeration names. Compile-time checks cover which types have a default form and which
 * name tables count as in order.
 */
#include "system/serialization/json_record.h"

#include <gtest/gtest.h>

#include <list>
#include <map>

#include <boost/optional/optional_io.hpp>

#include "support/json_form.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_member_forms.h"

namespace test_records {

// Values with a gap and no name table; the type has no default form, so each field of this type
// names JsonEnumNumberForm and is written as 1 or 7.
enum class Colour { Red = 1, Blue = 7 };
// Unscoped enumeration that is given names below, so its fields are written as "light" or "dark".
enum Shade { Light, Dark };

struct Inner {
    float ratio = 0;
};

// One member of each kind the record writer handles: scalars, text, nested records, lists, bytes
// and an optional.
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

// Every member is optional, so a default value has nothing to write and the whole record becomes
// null.
struct OnlyOptional {
    boost::optional<double> yaw;
    boost::optional<float> speed;
};

struct Keyed {
    std::map<std::string, Inner> entries;
};

struct Painted {
    Colour colour = Colour::Red;
    Shade shade = Light;
    std::vector<Shade> shades;
};

// Speed starts at 5, and the record form below keeps it when the key is missing.
struct WithDefaults {
    std::int32_t speed = 5;
    boost::optional<double> yaw;
};

}  // namespace test_records

namespace vexa::system::serialization::json {

// Colour gets neither a declaration nor names here, which leaves it without a default form, as
// asserted further down.
VEXA_DECLARE_JSON_SERIALIZER(test_records::Inner);
VEXA_DECLARE_JSON_SERIALIZER(test_records::Sample);
VEXA_DECLARE_JSON_SERIALIZER(test_records::WithDefaults);
VEXA_DECLARE_JSON_SERIALIZER(test_records::OnlyOptional);
VEXA_DECLARE_JSON_SERIALIZER(test_records::Keyed);
VEXA_DECLARE_JSON_SERIALIZER(test_records::Shade);
VEXA_DECLARE_JSON_SERIALIZER(test_records::Painted);

// Rows follow enumerator order. With JsonStrictNames, reading a value that matches no row throws
// std::invalid_argument with this message, as the painted test shows for the number 1.
constexpr JsonEnumName<test_records::Shade> kShadeNames[] = {{test_records::Light, "light"},
                                                             {test_records::Dark, "dark"}};
VEXA_JSON_ENUM_NAMES(test_records::Shade, kShadeNames, JsonStrictNames("no such shade"));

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
    // The number form writes Blue as 7, the enumerator's value, not its position.
    field("colour", sample.colour, JsonEnumNumberForm<test_records::Colour>());
    field("inner", sample.inner);
    field("inners", sample.inners);
    field("words", sample.words);
    // Bytes are written as the byte-vector serializer's string, not as an array of numbers.
    field("bytes", sample.bytes);
    // An unset optional leaves its key out entirely.
    field("retries", sample.retries);
}

VEXA_JSON_RECORD(test_records::OnlyOptional, record) {
    field("yaw", record.yaw);
    field("speed", record.speed);
}

VEXA_JSON_RECORD(test_records::Keyed, keyed) {
    field("entries", keyed.entries);
}

// Only the number form is named: the shades take their type's names.
VEXA_JSON_RECORD(test_records::Painted, painted) {
    field("colour", painted.colour, JsonEnumNumberForm<test_records::Colour>());
    field("shade", painted.shade);
    field("shades", painted.shades);
}

// Unlike the plain record macro, missing keys here leave the member's default in place, whereas
// the plain form reads them as zero.
VEXA_JSON_RECORD_KEEPING_DEFAULTS(test_records::WithDefaults, options) {
    field("speed", options.speed);
    field("yaw", options.yaw);
}

}  // namespace vexa::system::serialization::json

namespace {

namespace json = vexa::system::serialization::json;
using vexa::system::serialization::json::Serializer;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;
using vexa::test::jsonOf;

TEST(JsonRecord, WritesEveryKindAndReadsItBack) {
    test_records::Sample sample;
    sample.real = 1.5;
    sample.count = -3;
    // 4000000000 needs the unsigned 32-bit range and stays a JSON number, while the 64-bit maximum
    // below is written as a decimal string.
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

    // The bytes text is built from the byte-vector serializer, so the expectation follows whatever
    // encoding that serializer uses.
    expectJsonForm(sample, R"({"real":1.5,"count":-3,"mask":4000000000,
        "big":"18446744073709551615","flag":true,"name":"n","colour":7,"inner":{"ratio":0.25},
        "inners":[{"ratio":0.5}],"words":["a","b"],
        "bytes":")" + Serializer<std::vector<std::uint8_t>>::serialize(sample.bytes).asString() +
                               R"(","retries":2})");
}

// A default sample writes every member except the unset optional; empty lists become [] and empty
// bytes become an empty string.
TEST(JsonRecord, UnsetOptionalIsNotWrittenAndEmptyListsAreArrays) {
    const char* text = R"({"real":0.0,"count":0,"mask":0,"big":"0","flag":false,"name":"",
        "colour":1,"inner":{"ratio":0.0},"inners":[],"words":[],"bytes":""})";
    expectJsonForm(test_records::Sample(), text);
    // Reading the same text back leaves retries unset.
    EXPECT_FALSE(Serializer<test_records::Sample>::deserialize(jsonOf(text)).retries);
}

TEST(JsonRecord, RecordOfUnsetOptionalsIsNull) {
    test_records::WithDefaults options;
    options.speed = 1;
    expectJsonForm(options, R"({"speed":1})");
    // With no optional set the record is written as null, not as an empty object.
    expectJsonForm(test_records::OnlyOptional(), "null");
}

TEST(JsonRecord, MissingKeysReadAsZeroOrKeepDefaults) {
    // A null input reads as zero members, the keeping-defaults record read from {} still has speed
    // 5, and an integer yaw of 1 reads into the double optional as 1.0.
    EXPECT_EQ(Serializer<test_records::Inner>::deserialize(Json::Value()).ratio, 0.0f);
    EXPECT_EQ(Serializer<test_records::WithDefaults>::deserialize(jsonOf("{}")).speed, 5);
    EXPECT_EQ(Serializer<test_records::WithDefaults>::deserialize(jsonOf(R"({"yaw":1})")).yaw,
              boost::optional<double>(1.0));
}

TEST(JsonRecord, KeyedMapsAreObjectsAndNullWhenEmpty) {
    test_records::Keyed keyed;
    // An empty map is written as null, not {}.
    expectJsonForm(keyed, R"({"entries":null})");
    keyed.entries["b"].ratio = 0.5f;
    keyed.entries["a"].ratio = 0.25f;
    // Keys come out sorted, a before b, whatever the insertion order.
    expectJsonForm(keyed, R"({"entries":{"a":{"ratio":0.25},"b":{"ratio":0.5}}})");
    // A missing entries key reads as an empty map, which writes back as null.
    expectJsonReadsAs<test_records::Keyed>("{}", R"({"entries":null})");
    // An array where a map is expected throws Json::LogicError naming objectValue.
    expectJsonRejected<test_records::Keyed, Json::LogicError>(R"({"entries":[1]})",
                                                              "must be objectValue");
}

TEST(JsonRecord, NonObjectThrowsTheLibrarysLogicError) {
    // A bare number as the record throws the library's Json::LogicError; the message shows that
    // null is accepted along with objects.
    expectJsonRejected<test_records::Inner, Json::LogicError>("3",
                                                              "requires objectValue or nullValue");
}

// An enumeration field has a form only when its type has one (names, an object) or the field
// names one; a plain enumeration is not silently written as its number.
using json::detail::has_default_form;
static_assert(!has_default_form<test_records::Colour>::value);
static_assert(has_default_form<test_records::Shade>::value);
static_assert(has_default_form<std::int32_t>::value);

TEST(JsonRecord, EnumerationsTravelByTheirOwnNamesOrByANamedNumberForm) {
    test_records::Painted painted;
    painted.colour = test_records::Colour::Blue;
    painted.shade = test_records::Dark;
    painted.shades = {test_records::Dark, test_records::Light};
    expectJsonForm(painted, R"({"colour":7,"shade":"dark","shades":["dark","light"]})");
    // The number 1 is Dark's value but is refused, since strict names accept only the listed
    // texts.
    expectJsonRejected<test_records::Painted, std::invalid_argument>(
        R"({"colour":7,"shade":1,"shades":[]})", "no such shade");
}

// Rows out of enumerator order, an enumerator twice, enumerators with gaps between them.
constexpr json::JsonEnumName<test_records::Shade> kBackwards[] = {{test_records::Dark, "dark"},
                                                                  {test_records::Light, "light"}};
constexpr json::JsonEnumName<test_records::Shade> kTwice[] = {{test_records::Light, "light"},
                                                              {test_records::Light, "pale"}};
constexpr json::JsonEnumName<test_records::Colour> kGaps[] = {{test_records::Colour::Red, "red"},
                                                              {test_records::Colour::Blue, "blue"}};
// Out of order means the values do not strictly increase down the rows: Dark before Light fails, a
// repeated Light fails, and Red then Blue passes despite the gap from 1 to 7.
static_assert(!json::json_enum_names_in_order(kBackwards));
static_assert(!json::json_enum_names_in_order(kTwice));
static_assert(json::json_enum_names_in_order(kGaps));

}  // namespace
