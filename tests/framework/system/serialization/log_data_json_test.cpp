// JSON forms of log levels and log records.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/json_form.h"
#include "system/serialization/log_data_json.h"

namespace vexa::test {
namespace {

using vexa::system::serialization::json::Serializer;
using vexa::system::util::LogData;
using vexa::system::util::LogLevel;

TEST(LogDataJsonTest, LevelsTravelAsTheirNames) {
    expectJsonForm(vexa::system::util::debug, R"("debug")");
    expectJsonForm(vexa::system::util::info, R"("info")");
    expectJsonForm(vexa::system::util::warn, R"("warn")");
    expectJsonForm(vexa::system::util::error, R"("error")");
    expectJsonForm(vexa::system::util::fatal, R"("fatal")");
}

// Each level is tried in both directions: writing must throw, and reading must reject the text
// with the exact message given.
TEST(LogDataJsonTest, LevelErrors) {
    // Both values are cast into LogLevel and are expected to have no name, one above the
    // enumerated levels and one below.
    for (int value : {5, -1}) {
        try {
            Serializer<LogLevel>::serialize(static_cast<LogLevel>(value));
            // Reached only when serialize returned instead of throwing, so that value fails the
            // test.
            ADD_FAILURE() << "wrote level " << value;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "unknown log level") << value;
        }
    }
    // A non-string value, whether a number or null, is refused on its type before any name lookup.
    expectJsonRejected<LogLevel, std::runtime_error>("1", "value of log level is not string");
    expectJsonRejected<LogLevel, std::runtime_error>("null", "value of log level is not string");
    // The name match is case-sensitive: "Info" differs from "info" and is refused.
    expectJsonRejected<LogLevel, std::runtime_error>(R"("Info")", "unknown log level");
}

// The written text has no time member, yet reading it still gives the record a time.
TEST(LogDataJsonTest, TextRecordReadsWithTimeOfReadingAndWritesBackWithoutTime) {
    const char* text = R"({"logSource":"vexa.robot_platforms.detail.VelmarisTcpConnection",
        "logLevel":"warn","isJsonLog":false,"stringOfLog":"connection lost"})";
    expectJsonForm(LogData("vexa.robot_platforms.detail.VelmarisTcpConnection",
                           vexa::system::util::warn, "connection lost"),
                   text);

    // Reading the same text that expectJsonForm used checks the fields that expectJsonForm does
    // not show.
    const LogData record = Serializer<LogData>::deserialize(jsonOf(text));
    EXPECT_EQ(record.getLogLevel(), vexa::system::util::warn);
    EXPECT_FALSE(record.isJsonLog());
    // Only non-emptiness is checked, because the time is taken when the record is read.
    EXPECT_FALSE(record.getTime().empty());
}

TEST(LogDataJsonTest, JsonRecordRoundTripsThroughBothPointerForms) {
    // The JSON payload is handed to LogData through a unique_ptr.
    auto payload = std::make_unique<Json::Value>(Json::objectValue);
    (*payload)["speed"] = 0.5;
    const char* text =
        R"({"logSource":"vexa.a","logLevel":"error","isJsonLog":true,"jsonOfLog":{"speed":0.5}})";
    expectJsonForm(boost::make_shared<const LogData>("vexa.a", vexa::system::util::error, payload),
                   text);
    // A null pointer is written as null; reading null fails on the missing level.
    EXPECT_TRUE(writesJson(boost::shared_ptr<const LogData>(), "null"));

    const boost::shared_ptr<LogData> read =
        Serializer<boost::shared_ptr<LogData>>::deserialize(jsonOf(text));
    EXPECT_TRUE(read->isJsonLog());
    // getMessage gives a JSON record's payload as compact JSON text with no spaces.
    EXPECT_EQ(read->getMessage(), "{\"speed\":0.5}");
}

TEST(LogDataJsonTest, NonStringTextMemberFailsWithTheLibraryConversionError) {
    // Here stringOfLog is an object; the error is Json::LogicError from the library's string
    // conversion, not the runtime_error used for bad levels, and no message is checked.
    expectJsonRejected<LogData, Json::LogicError>(
        R"({"logSource":"vexa.a","logLevel":"info","stringOfLog":{}})");
}

}  // namespace
}  // namespace vexa::test
