/*
 * Checks how LogData records store text and JSON. Every text constructor keeps exactly the bytes
 * it is given and turns a null pointer into an empty message. Every text record points at the one
 * shared null JSON payload and carries a local timestamp with milliseconds. A JSON record takes
 * the caller's payload and keeps its message as compact JSON text that tracks each payload change.
 * A JSON parse failure throws and leaves the record as it was.
 */
#include "system/util/log_data.h"

#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

namespace vexa::system::util {
namespace {

TEST(LogDataTest, TextConstructorsTakeTheGivenBytesAndShareTheNullPayload) {
    // Not zero-terminated: with length 3 the record must keep 'a', '\0', 'b', embedded zero
    // included.
    const char withZero[] = {'a', '\0', 'b'};
    struct Case {
        const char* what;
        std::function<LogData()> make;
        std::string message;
    };
    const Case cases[] = {
        {"default", [] { return LogData(); }, ""},
        {"source and level", [] { return LogData("vexa.a", warn); }, ""},
        {"length keeps zero bytes", [&] { return LogData("vexa.a", warn, withZero, 3); },
         std::string(withZero, 3)},
        {"length cuts", [] { return LogData("vexa.a", warn, "abcdef", 2); }, "ab"},
        {"null with length", [] { return LogData("vexa.a", warn, nullptr, 5); }, ""},
        {"zero-terminated", [] { return LogData("vexa.a", warn, "text"); }, "text"},
        {"null zero-terminated",
         [] { return LogData("vexa.a", warn, static_cast<const char*>(nullptr)); }, ""},
        {"string", [] { return LogData("vexa.a", warn, std::string("str")); }, "str"},
    };
    // regex_match must cover the whole string, so any zone suffix or other precision after the
    // milliseconds fails the check.
    const std::regex localTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})");
    for (const Case& c : cases) {
        const LogData record = c.make();
        EXPECT_EQ(record.getMessage(), c.message) << c.what;
        EXPECT_FALSE(record.isJsonLog()) << c.what;
        // Compared by pointer: a text record must share the static null payload, not hold a fresh
        // empty one.
        EXPECT_EQ(record.getJsonLog(), LogData::s_spNullJsonLog) << c.what;
        EXPECT_TRUE(std::regex_match(record.getTime(), localTime)) << record.getTime();
    }
}

TEST(LogDataTest, JsonRecordKeepsCompactTextInStepWithPayload) {
    auto json = std::make_unique<Json::Value>(Json::objectValue);
    (*json)["b"] = 1;
    (*json)["a"] = "x";
    LogData record("vexa.a", info, json);
    // The constructor takes the unique_ptr by reference and moves the payload out of it.
    EXPECT_FALSE(json);
    EXPECT_TRUE(record.isJsonLog());
    // The keys come out sorted, so "a" is written first although it was set second.
    EXPECT_EQ(record.getMessage(), "{\"a\":\"x\",\"b\":1}");

    // The comment and spaces are accepted when parsing but dropped from the stored message, which
    // is rewritten compactly.
    record.setJsonLogByStringOfJson("// comment\n{ \"list\" : [1, 2] }");
    EXPECT_EQ(record.getMessage(), "{\"list\":[1,2]}");
    EXPECT_EQ((*record.getJsonLog())["list"][1].asInt(), 2);

    record.setTextLog("plain");
    EXPECT_FALSE(record.isJsonLog());
    EXPECT_EQ(record.getJsonLog(), LogData::s_spNullJsonLog);
    EXPECT_EQ(record.getMessage(), "plain");
}

TEST(LogDataTest, UnparsableJsonTextThrowsAndLeavesTheRecordAsItWas) {
    LogData record("vexa.a", info, "before");
    try {
        record.setJsonLogByStringOfJson("{");
        FAIL() << "expected a parse failure";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 gives 0 only when the text starts with the prefix.
        EXPECT_EQ(
            std::string(e.what()).rfind("LogData::setJsonLogByStringOfJson(), parse failed: ", 0),
            0u)
            << e.what();
    }
    EXPECT_FALSE(record.isJsonLog());
    EXPECT_EQ(record.getMessage(), "before");
}

}  // namespace
}  // namespace vexa::system::util
