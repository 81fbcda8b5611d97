/*
 * Runs the config parser's child helpers on small JSON parents under the key "v" and compares,
 * case by case, what each returned, what it left in its output and the reasons it logged. It also
 * checks three other things: a report logs the node with its strings masked, integers outside 32
 * bits become JSON text, and string lists generate as arrays. All table cases share one log
 * capture, and the expected reasons show no carry-over between cases: the first case expects none,
 * the second two and the third two again.
 */
#include "system/config/config_parser.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_values.h"
#include "support/log_capture.h"

namespace vexa::system::config {
namespace {

using vexa::test::LogCapture;

using vexa::test::parse_json;

// The exact reasons the helpers log, compared as whole strings, so a change of wording in the
// parser must be made here as well.
const char* const kNotAnObject = "Failed to parse child `v': config node is not a JSON object";
const char* const kNotAString = "Failed to parse string value: config node is not a string";
const char* const kNotABool = "Failed to parse boolean value: config node is not a bool";
const char* const kNotANumber = "Failed to parse numberic value: config node is not a number";
const char* const kNoUnits =
    "Failed to parse numberic value: string cannot be parsed with uom subsystem";
const char* const kOutOfRange = "Failed to parse numberic value: number is out of the 16-bit range";
const char* const kNotAnArray = "Failed to parse array: config node is not a JSON array";

// One row of the table: `what` names it in failure output, `parent` is JSON text parsed afresh for
// the run, `ok` and `stored` are the expected return and output text, `reasons` the expected
// logged reasons in order.
struct HelperCase {
    const char* what;
    const char* parent;
    // Runs one helper on the key "v" and returns its result and what it stored, as text.
    std::function<bool(const Json::Value&, std::string&)> run;
    bool ok;
    const char* stored;
    std::vector<std::string> reasons;
};

// Turns each output type into text so every row compares a string; numbers go through
// std::to_string, so an unsigned short 180 shows as "180".
template <typename T>
std::string show(const T& value) {
    return std::to_string(value);
}
std::string show(const std::string& value) {
    return value;
}
// The non-template overload wins for a bool, giving "true"/"false" instead of to_string's "1"/"0".
std::string show(bool value) {
    return value ? "true" : "false";
}
// Brackets each element so boundaries stay visible: {"a","b"} shows as "[a][b]" and an empty list
// as "".
std::string show(const std::vector<std::string>& value) {
    std::string text;
    for (const std::string& element : value) {
        text += "[" + element + "]";
    }
    return text;
}

// The output starts at `initial`, so `stored` shows what a refusing helper left behind, e.g. "x"
// when "v" is absent.
template <typename T>
std::function<bool(const Json::Value&, std::string&)> required(T initial) {
    return [initial](const Json::Value& parent, std::string& stored) {
        T out = initial;
        const bool ok = parseChildConfig(parent, "v", out);
        stored = show(out);
        return ok;
    };
}

// `fallback` is what the helper stores when "v" is absent, and `initial` must differ from it to
// tell the cases apart: with_default<UShort>(0, 5) on "{}" stores "5", while a refused value
// leaves "0".
template <typename T>
std::function<bool(const Json::Value&, std::string&)> with_default(T initial, T fallback) {
    return [initial, fallback](const Json::Value& parent, std::string& stored) {
        T out = initial;
        const bool ok = parseChildConfigWithDefault(parent, "v", out, fallback);
        stored = show(out);
        return ok;
    };
}

// The rows show an absent key returning true and leaving `initial` untouched.
template <typename T>
std::function<bool(const Json::Value&, std::string&)> if_exist(T initial) {
    return [initial](const Json::Value& parent, std::string& stored) {
        T out = initial;
        const bool ok = parseChildConfigIfExist(parent, "v", out);
        stored = show(out);
        return ok;
    };
}

using Strings = std::vector<std::string>;
using UShort = unsigned short;

// Notable rows: a missing required string logs two reasons, the string failure then "not found",
// and a null parent does the same. A missing required list succeeds as empty. An array parent is
// refused with kNotAnObject by all three helpers. An unsigned short takes text with units, "3
// minute" giving 180, accepts 65535 and refuses 65536 and -1, leaving 0. A list keeps the elements
// before a refused one: ["a",3,"c"] stores "[a]".
TEST(ConfigParserTest, ChildHelpersAcceptOrRefuseWithTheirReports) {
    const std::vector<HelperCase> cases = {
        {"required string", R"({"v":"a"})", required<std::string>("x"), true, "a", {}},
        {"required string absent: two reports",
         "{}",
         required<std::string>("x"),
         false,
         "x",
         {kNotAString, "Child `v' not found"}},
        {"required string, null parent",
         "null",
         required<std::string>("x"),
         false,
         "x",
         {kNotAString, "Child `v' not found"}},
        {"required string, number",
         R"({"v":3})",
         required<std::string>("x"),
         false,
         "x",
         {kNotAString}},
        {"required list absent is empty", "{}", required<Strings>({"old"}), true, "", {}},
        {"required, array parent", "[1]", required<std::string>("x"), false, "x", {kNotAnObject}},
        {"default, array parent",
         "[1]",
         with_default<bool>(false, true),
         false,
         "false",
         {kNotAnObject}},
        {"if exist, array parent", "[1]", if_exist<std::string>("x"), false, "x", {kNotAnObject}},
        {"default bool absent", "{}", with_default<bool>(false, true), true, "true", {}},
        {"default bool", R"({"v":false})", with_default<bool>(true, true), true, "false", {}},
        {"default bool, text",
         R"({"v":"yes"})",
         with_default<bool>(true, true),
         false,
         "true",
         {kNotABool}},
        {"ushort number", R"({"v":7})", with_default<UShort>(0, 1), true, "7", {}},
        {"ushort text", R"({"v":"7"})", with_default<UShort>(0, 1), true, "7", {}},
        {"ushort text with units",
         R"({"v":"3 minute"})",
         with_default<UShort>(0, 1),
         true,
         "180",
         {}},
        {"ushort bool", R"({"v":true})", with_default<UShort>(0, 1), false, "0", {kNotANumber}},
        {"ushort object", R"({"v":{}})", with_default<UShort>(0, 1), false, "0", {kNotANumber}},
        {"ushort bad text", R"({"v":"lots"})", with_default<UShort>(0, 1), false, "0", {kNoUnits}},
        {"ushort largest", R"({"v":65535})", with_default<UShort>(0, 1), true, "65535", {}},
        {"ushort above range",
         R"({"v":65536})",
         with_default<UShort>(0, 1),
         false,
         "0",
         {kOutOfRange}},
        {"ushort negative", R"({"v":-1})", with_default<UShort>(0, 1), false, "0", {kOutOfRange}},
        {"ushort absent", "{}", with_default<UShort>(0, 5), true, "5", {}},
        {"list", R"({"v":["a","b"]})", with_default<Strings>({"old"}, {}), true, "[a][b]", {}},
        {"list null", R"({"v":null})", with_default<Strings>({"old"}, {}), true, "", {}},
        {"list keeps elements before a refused one",
         R"({"v":["a",3,"c"]})",
         with_default<Strings>({"old"}, {}),
         false,
         "[a]",
         {kNotAString}},
        {"list of a text",
         R"({"v":"a"})",
         with_default<Strings>({"old"}, {}),
         false,
         "[old]",
         {kNotAnArray}},
        {"if exist absent keeps the value", "{}", if_exist<std::string>("kept"), true, "kept", {}},
        {"if exist present", R"({"v":"new"})", if_exist<std::string>("kept"), true, "new", {}},
    };
    // Created before the loop and limited to the config logger, so every case's reports land in
    // it.
    LogCapture capture({"vexa.system.config"});
    for (const HelperCase& c : cases) {
        std::string stored;
        EXPECT_EQ(c.run(parse_json(c.parent), stored), c.ok) << c.what;
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(capture.configReasons(), c.reasons) << c.what;
    }
}

// configError returns false and logs two warnings: the formatted message, then "Config content: "
// with the node dumped and every string, even one inside an array, replaced by "***".
// rawConfigError logs only its message, hence three records.
TEST(ConfigParserTest, EveryReportDumpsTheNodeWithItsTextsMasked) {
    LogCapture capture({"vexa.system.config"});
    const Json::Value parent = parse_json(R"({"password":"hunter2","port":[8080,"x"]})");
    EXPECT_FALSE(configError(parent, "Field: %s", "port"));
    EXPECT_FALSE(rawConfigError("Failed to open config file: %s", "/etc/app.json"));

    const std::vector<test::CapturedLog> records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].message, "Field: port");
    EXPECT_EQ(records[0].level, util::warn);
    EXPECT_EQ(records[1].level, util::warn);
    // rfind from position 0 returning 0 means the message starts with this prefix.
    EXPECT_EQ(records[1].message.rfind("Config content: {\n", 0), 0u) << records[1].message;
    // substr(16) drops the 16 characters of "Config content: ", and comparing parsed JSON makes
    // the dump's formatting irrelevant.
    EXPECT_EQ(parse_json(records[1].message.substr(16)),
              parse_json(R"({"password":"***","port":[8080,"***"]})"));
    // The raw text is searched too, so the original password appears nowhere in the dump.
    EXPECT_EQ(records[1].message.find("hunter2"), std::string::npos);
    EXPECT_EQ(records[2].message, "Failed to open config file: /etc/app.json");
}

// A signed input stays a number only within Json::Int, so 2147483648 from a long becomes text. An
// unsigned input stays a number within Json::UInt, so 4294967295 stays a number while 4294967296
// becomes the string of its digits.
TEST(ConfigParserTest, IntegersBeyond32BitsBecomeText) {
    EXPECT_EQ(integerToJson(2147483647L), Json::Value(2147483647));
    EXPECT_EQ(integerToJson(2147483648L), Json::Value("2147483648"));
    // The cast selects the Json::Int constructor, since the literal is a long.
    EXPECT_EQ(integerToJson(-2147483648L), Json::Value(static_cast<Json::Int>(-2147483648L)));
    EXPECT_EQ(integerToJson(-2147483649L), Json::Value("-2147483649"));
    EXPECT_EQ(integerToJson(4294967295UL), Json::Value(4294967295U));
    EXPECT_EQ(integerToJson(4294967296UL), Json::Value("4294967296"));
}

// An empty list must still generate as an array, and the explicit isArray check pins that down.
TEST(ConfigParserTest, StringListsGenerateAsArrays) {
    Json::Value parent;
    generateJsonOfConfig(Strings{"a", "b"}, parent, "list", false);
    generateJsonOfConfig(Strings{}, parent, "empty", false);
    EXPECT_EQ(parent, parse_json(R"({"list":["a","b"],"empty":[]})"));
    EXPECT_TRUE(parent["empty"].isArray());
}

}  // namespace
}  // namespace vexa::system::config
