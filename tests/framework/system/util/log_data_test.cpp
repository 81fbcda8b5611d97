#include "system/util/log_data.h"

#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/serialization/log_data_serializer.h"

namespace vexa::system::util {
namespace {

using serialization::json::Serializer;

TEST(LogDataTest, TextConstructorsTakeTheGivenBytesAndShareTheNullPayload) {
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
    const std::regex localTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})");
    for (const Case& c : cases) {
        const LogData record = c.make();
        EXPECT_EQ(record.getMessage(), c.message) << c.what;
        EXPECT_FALSE(record.isJsonLog()) << c.what;
        EXPECT_EQ(record.getJsonLog(), LogData::s_spNullJsonLog) << c.what;
        EXPECT_TRUE(std::regex_match(record.getTime(), localTime)) << record.getTime();
    }
}

TEST(LogDataTest, JsonRecordKeepsCompactTextInStepWithPayload) {
    auto json = std::make_unique<Json::Value>(Json::objectValue);
    (*json)["b"] = 1;
    (*json)["a"] = "x";
    LogData record("vexa.a", info, json);
    EXPECT_FALSE(json);
    EXPECT_TRUE(record.isJsonLog());
    EXPECT_EQ(record.getMessage(), "{\"a\":\"x\",\"b\":1}");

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
        EXPECT_EQ(
            std::string(e.what()).rfind("LogData::setJsonLogByStringOfJson(), parse failed: ", 0),
            0u)
            << e.what();
    }
    EXPECT_FALSE(record.isJsonLog());
    EXPECT_EQ(record.getMessage(), "before");
}

TEST(LogDataJsonTest, LevelNamesBothWays) {
    const std::pair<LogLevel, const char*> names[] = {
        {debug, "debug"}, {info, "info"}, {warn, "warn"}, {error, "error"}, {fatal, "fatal"}};
    for (const auto& [level, name] : names) {
        EXPECT_EQ(Serializer<LogLevel>::serialize(level), Json::Value(name));
        EXPECT_EQ(Serializer<LogLevel>::deserialize(Json::Value(name)), level);
    }
}

TEST(LogDataJsonTest, LevelErrors) {
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    const Case cases[] = {
        {"write 5", [] { Serializer<LogLevel>::serialize(static_cast<LogLevel>(5)); },
         "unknown log level"},
        {"write -1", [] { Serializer<LogLevel>::serialize(static_cast<LogLevel>(-1)); },
         "unknown log level"},
        {"read number", [] { Serializer<LogLevel>::deserialize(Json::Value(1)); },
         "value of log level is not string"},
        {"read null", [] { Serializer<LogLevel>::deserialize(Json::Value()); },
         "value of log level is not string"},
        {"read other case", [] { Serializer<LogLevel>::deserialize(Json::Value("Info")); },
         "unknown log level"},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

TEST(LogDataJsonTest, TextRecordReadsWithTimeOfReadingAndWritesBackWithoutTime) {
    Json::Value json;
    json["logSource"] = "vexa.robot_platforms.detail.VelmarisTcpConnection";
    json["logLevel"] = "warn";
    json["isJsonLog"] = false;
    json["stringOfLog"] = "connection lost";

    const LogData record = Serializer<LogData>::deserialize(json);

    EXPECT_EQ(record.getSource(), "vexa.robot_platforms.detail.VelmarisTcpConnection");
    EXPECT_EQ(record.getLogLevel(), warn);
    EXPECT_EQ(record.getMessage(), "connection lost");
    EXPECT_FALSE(record.isJsonLog());
    EXPECT_FALSE(record.getTime().empty());
    EXPECT_EQ(Serializer<LogData>::serialize(record), json);
}

TEST(LogDataJsonTest, JsonRecordRoundTripsThroughBothPointerForms) {
    auto payload = std::make_unique<Json::Value>(Json::objectValue);
    (*payload)["speed"] = 0.5;
    const auto record = boost::make_shared<const LogData>("vexa.a", error, payload);

    const Json::Value json = Serializer<boost::shared_ptr<const LogData>>::serialize(record);
    EXPECT_TRUE(json["isJsonLog"].asBool());
    EXPECT_FALSE(json.isMember("stringOfLog"));
    const boost::shared_ptr<LogData> read =
        Serializer<boost::shared_ptr<LogData>>::deserialize(json);

    EXPECT_TRUE(read->isJsonLog());
    EXPECT_EQ(*read->getJsonLog(), *record->getJsonLog());
    EXPECT_EQ(read->getMessage(), "{\"speed\":0.5}");
    EXPECT_EQ(read->getLogLevel(), error);
    EXPECT_TRUE(Serializer<boost::shared_ptr<const LogData>>::serialize(nullptr).isNull());
}

TEST(LogDataJsonTest, NonStringTextMemberFailsWithTheLibraryConversionError) {
    Json::Value json;
    json["logSource"] = "vexa.a";
    json["logLevel"] = "info";
    json["stringOfLog"] = Json::Value(Json::objectValue);
    EXPECT_THROW(Serializer<LogData>::deserialize(json), Json::LogicError);
}

}  // namespace
}  // namespace vexa::system::util
