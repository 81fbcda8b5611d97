/*
 * Tests LogConfig in two ways. The first is parsing and generating it as JSON through
 * ConfigParser, covering defaults, round trips and the reasons logged for refused documents. The
 * second is applying it to a LogManager, which builds console, file and diagnosis publisher
 * appenders from it. Published records are checked the way a diagnosis client would see them, by
 * subscribing to a topic and reading it through DiagnosisManager commands, which the two helper
 * functions wrap. A topic can be subscribed only after the configuration that registers it has
 * been applied.
 */
#include "system/util/log_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "message/topic_manager.h"
#include "support/json_form.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_manager.h"
#include "system/util/json_text.h"
#include "system/util/log_config_parser.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

using config::ConfigParser;
using vexa::test::jsonOf;

// Every key is written out in the order that generate emits, because the round trip compares
// compact text.
const char* const kFullDocument = R"({
    "global": {"logLevel": "debug", "excludeLogSources": ["vexa.noisy"],
               "includeLogSources": ["vexa.noisy.keep"]},
    "console": {"logLevel": "warn", "excludeLogSources": [], "includeLogSources": []},
    "files": [
        {"logLevel": "info", "excludeLogSources": [], "includeLogSources": [], "filename": "a.log",
         "append": false, "max_file_size_MB": 7, "max_backup_index": 2, "encrypt": true},
        {"logLevel": "error", "excludeLogSources": ["x"], "includeLogSources": [],
         "filename": "b.log", "append": true, "max_file_size_MB": 1, "max_backup_index": 5,
         "encrypt": false}
    ],
    "diagnosis_publishers": [
        {"logLevel": "fatal", "excludeLogSources": [], "includeLogSources": ["y"], "topic": "t"}
    ]
})";

TEST(LogConfigTest, ADocumentRoundTripsThroughParseAndGenerate) {
    LogConfig parsed;
    // The spot checks cover a list, a number, a boolean and a publisher topic taken from the
    // document.
    ASSERT_TRUE(ConfigParser<LogConfig>::parse(jsonOf(kFullDocument), parsed));
    EXPECT_EQ(parsed.global.logLevel, debug);
    EXPECT_EQ(parsed.global.includeLogSources, std::vector<std::string>{"vexa.noisy.keep"});
    ASSERT_EQ(parsed.files.size(), 2u);
    EXPECT_EQ(parsed.files[0].max_file_size_MB, 7);
    EXPECT_TRUE(parsed.files[0].encrypt);
    EXPECT_EQ(parsed.diagnosis_publishers.at(0).topic, "t");

    const Json::Value generated = ConfigParser<LogConfig>::generate(parsed, false);
    // A text comparison, so key order and every field written by generate must match the document.
    EXPECT_EQ(vexa::system::util::to_compact_json_text(generated),
              vexa::system::util::to_compact_json_text(jsonOf(kFullDocument)));
    LogConfig again;
    ASSERT_TRUE(ConfigParser<LogConfig>::parse(generated, again));
    // Parsing the generated JSON again gives an equal configuration.
    EXPECT_EQ(again, parsed);
}

TEST(LogConfigTest, AbsentKeysTakeTheirDefaults) {
    LogConfig parsed;
    // Pre-filled entries show that parsing "{}" resets the file list instead of keeping old
    // entries.
    parsed.files.resize(3);
    ASSERT_TRUE(ConfigParser<LogConfig>::parse(jsonOf("{}"), parsed));
    EXPECT_EQ(parsed, LogConfig());
    EXPECT_EQ(
        vexa::system::util::to_compact_json_text(ConfigParser<LogConfig>::generate(parsed, false)),
        vexa::system::util::to_compact_json_text(jsonOf(R"({
        "global": {"logLevel": "info", "excludeLogSources": [], "includeLogSources": []},
        "console": {"logLevel": "info", "excludeLogSources": [], "includeLogSources": []},
        "files": [], "diagnosis_publishers": []})")));

    // A size given with a unit is accepted and converted; the test expects "2 minute" to yield
    // 120, with every other field at its default.
    ASSERT_TRUE(ConfigParser<LogConfig>::parse(
        jsonOf(R"({"files": [{"filename": "c.log", "max_file_size_MB": "2 minute"}],
                   "diagnosis_publishers": [{"topic": "p"}]})"),
        parsed));
    FileLogAppenderConfig file;
    file.filename = "c.log";
    file.max_file_size_MB = 120;
    EXPECT_EQ(parsed.files, std::vector<FileLogAppenderConfig>{file});
    DiagnosisPublisherLogAppenderConfig publisher;
    publisher.topic = "p";
    EXPECT_EQ(parsed.diagnosis_publishers,
              std::vector<DiagnosisPublisherLogAppenderConfig>{publisher});
}

// The reasons are expected from the innermost field outwards, each enclosing field adding its own
// "Field:" line.
TEST(LogConfigTest, RefusedDocumentsNameTheFieldsFromTheInsideOut) {
    const char* const notAString = "Failed to parse string value: config node is not a string";
    const struct {
        const char* document;
        std::vector<std::string> reasons;
    } cases[] = {
        {R"({"global": {"logLevel": "verbose"}})", {"Field: logLevel", "Field: global"}},
        {R"({"console": {"logLevel": "INFO"}})", {"Field: logLevel", "Field: console"}},
        {R"({"files": [{"max_file_size_MB": 2}]})",
         {notAString, "Child `filename' not found", "Field: filename", "Field: files"}},
        {R"({"files": [{"filename": "a", "append": "yes"}]})",
         {"Failed to parse boolean value: config node is not a bool", "Field: append",
          "Field: files"}},
        {R"({"files": [{"filename": "a", "max_backup_index": "many"}]})",
         {"Failed to parse numberic value: string cannot be parsed with uom subsystem",
          "Field: max_backup_index", "Field: files"}},
        // A refused level inside an entry ends the entry without a report of its own.
        {R"({"files": [{"filename": "a", "logLevel": 3}]})", {"Field: logLevel", "Field: files"}},
        {R"({"files": {"filename": "a"}})",
         {"Failed to parse array: config node is not a JSON array", "Field: files"}},
        {R"({"diagnosis_publishers": [{"logLevel": "info"}]})",
         {notAString, "Child `topic' not found", "Field: topic", "Field: diagnosis_publishers"}},
        {R"({"global": {"excludeLogSources": ["a", 1]}})",
         {notAString, "Field: excludeLogSources", "Field: global"}},
        {"[]",
         {"Failed to parse child `global': config node is not a JSON object", "Field: global"}},
    };
    // Collects the reasons logged under the configuration log source while the documents are
    // parsed.
    vexa::test::LogCapture capture({"vexa.system.config"});
    for (const auto& c : cases) {
        LogConfig parsed;
        EXPECT_FALSE(ConfigParser<LogConfig>::parse(jsonOf(c.document), parsed)) << c.document;
        EXPECT_EQ(capture.configReasons(), c.reasons) << c.document;
    }
}

TEST(LogConfigTest, LevelsOutsideTheFiveCannotBeWritten) {
    // Only the five levels can be generated; a value just outside that range on either side throws
    // invalid_argument.
    EXPECT_THROW(ConfigParser<LogLevel>::generate(static_cast<LogLevel>(5), false),
                 std::invalid_argument);
    EXPECT_THROW(ConfigParser<LogLevel>::generate(static_cast<LogLevel>(-1), false),
                 std::invalid_argument);
}

// Reads what a diagnosis client sees on a log topic, waiting up to ten seconds for `count`
// messages; with a count of 0, what is there now.
std::vector<std::string> read_published(int subscriptionId, std::size_t count) {
    std::vector<std::string> messages;
    const Json::Value args =
        jsonOf(R"({"readMultipleMessages":true,"subscriptionId":)" +
               std::to_string(subscriptionId) + (count == 0 ? R"(,"timeoutInMs":0})" : "}"));
    // The first read always happens, and reading then repeats until count messages have arrived or
    // 100 reads have been made.
    for (int attempt = 0; attempt < 100 && (attempt == 0 || messages.size() < count); ++attempt) {
        const Json::Value reply =
            DiagnosisManager::sharedManager()->handleCommand("subscription/read", args);
        for (const Json::Value& entry : reply["response"]) {
            // Only the log text of each queued entry is kept.
            messages.push_back(entry["payload"]["logMessage"].asString());
        }
    }
    return messages;
}

int subscribe_to(const std::string& topic) {
    const Json::Value reply = DiagnosisManager::sharedManager()->handleCommand(
        "topic/subscribe", jsonOf(R"({"topic":")" + topic +
                                  R"(","options":{"qos":"at_least_once","timeoutInSeconds":30}})"));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(reply["result"], "success") << vexa::system::util::to_compact_json_text(reply);
    return reply["response"]["subscriptionId"].asInt();
}

TEST(LogConfigTest, ConfigWithReplacesEveryAppender) {
    LogManager manager;
    manager.addAppender(boost::make_shared<log_test::RecordingAppender>(debug));
    LogConfig config;
    config.global.logLevel = debug;
    // The recorder is gone afterwards, even though the global level in the config is debug.
    manager.configWith(config, "");
    // Only a console appender at info is left: the filter now follows it, not the recorder.
    EXPECT_TRUE(manager.isExcluded("vexa.a", debug));
    EXPECT_FALSE(manager.isExcluded("vexa.a", info));
}

TEST(LogConfigTest, ConfigWithBuildsTheAppendersItNames) {
    // The logs subdirectory is never created here; the test expects the file appenders to write
    // into it.
    vexa::test::TempDir dir("log_config");
    LogConfig config;
    ASSERT_TRUE(ConfigParser<LogConfig>::parse(
        jsonOf(R"({"global": {"logLevel": "debug"}, "console": {"logLevel": "fatal"},
                   "files": [{"filename": ")" +
               dir.path("logs/all.log") + R"("},
                             {"filename": ")" +
               dir.path("logs/errors.log") + R"(",
                              "logLevel": "error", "excludeLogSources": ["vexa.quiet"]}],
                   "diagnosis_publishers": [{"topic": "log_config_test/named",
                                             "logLevel": "warn"}]})"),
        config));
    int subscription = -1;
    {
        LogManager manager;
        manager.configWith(config, "log_config_test/ignored");
        // Subscribed after configWith, which registers the topic, and before anything is appended.
        subscription = subscribe_to("log_config_test/named");
        EXPECT_EQ(manager.getFileAppendersConfig(), config.files);
        manager.append("vexa.a", info, "info line");
        manager.append("vexa.a", error, "error line");
        // This record reaches all.log, which excludes nothing, but not errors.log, which excludes
        // vexa.quiet.
        manager.append("vexa.quiet", error, "quiet error");
        manager.stopAppending();
    }
    const std::string all = vexa::test::read_file(dir.path("logs/all.log"));
    const std::string errors = vexa::test::read_file(dir.path("logs/errors.log"));
    EXPECT_NE(all.find("info line"), std::string::npos);
    EXPECT_NE(all.find("quiet error"), std::string::npos);
    EXPECT_EQ(errors.find("info line"), std::string::npos);
    EXPECT_NE(errors.find("error line"), std::string::npos);
    EXPECT_EQ(errors.find("quiet error"), std::string::npos);
    // The publisher at warn receives both error records, the quiet one included, and not the info
    // line.
    EXPECT_EQ(read_published(subscription, 2),
              (std::vector<std::string>{"error line", "quiet error"}));
    // With publishers listed, the prefix adds none of its own.
    EXPECT_EQ(message::TopicManager::managerFor("diagnosis")
                  ->getOrCreateTopic<diagnosis::LogData>("log_config_test/ignored/log_message")
                  .getSubscriptionCount(),
              0u);
}

TEST(LogConfigTest, APrefixAloneAddsTheDefaultPublisher) {
    LogManager manager;
    LogConfig quiet;
    // Fatal keeps the console from printing the test's records.
    quiet.console.logLevel = fatal;
    manager.configWith(quiet, "log_config_test/prefix");
    // The topic was registered while the configuration was applied.
    const int subscription = subscribe_to("log_config_test/prefix/log_message");
    manager.append("vexa.a", debug, "below info");
    // Only this record is at info or above, the level expected of the default publisher.
    manager.append("vexa.a", info, "published");
    EXPECT_EQ(read_published(subscription, 1), std::vector<std::string>{"published"});
    manager.stopAppending();
}

TEST(LogConfigTest, UpdatingPublishersKeepsOnlyTheNamedTopics) {
    LogManager manager;
    LogConfig config;
    config.console.logLevel = fatal;
    config.diagnosis_publishers.resize(2);
    config.diagnosis_publishers[0].topic = "log_config_test/kept";
    config.diagnosis_publishers[1].topic = "log_config_test/dropped";
    manager.configWith(config, "");
    const int kept = subscribe_to("log_config_test/kept");
    const int dropped = subscribe_to("log_config_test/dropped");

    // Only "kept" stays among the named topics, and the prefix adds a default publisher on
    // "log_config_test/update/log_message".
    manager.updateDiagnosisPublisherAppenders({}, {"log_config_test/kept"},
                                              "log_config_test/update");
    const int added = subscribe_to("log_config_test/update/log_message");
    manager.append("vexa.a", info, "one");
    EXPECT_EQ(read_published(kept, 1), std::vector<std::string>{"one"});
    // The dropped topic gets nothing, read at once with a count of 0.
    EXPECT_TRUE(read_published(dropped, 0).empty());
    EXPECT_EQ(read_published(added, 1), std::vector<std::string>{"one"});
    // The stored configuration is left as it was.
    EXPECT_EQ(manager.getFileAppendersConfig(), config.files);

    // An empty topic list and an empty prefix remove every publisher, so none of the three
    // subscriptions receives "two".
    manager.updateDiagnosisPublisherAppenders({}, {}, "");
    manager.append("vexa.a", error, "two");
    manager.stopAppending();
    EXPECT_TRUE(read_published(kept, 0).empty());
    EXPECT_TRUE(read_published(added, 0).empty());
    EXPECT_TRUE(read_published(dropped, 0).empty());
}

}  // namespace
}  // namespace vexa::system::util
