/*
 * Checks that an appender sends log records to a diagnosis topic only while that topic has a
 * subscriber, and that it filters records by level and by source. The Client helper drives the
 * shared DiagnosisManager through its text commands. It subscribes in its constructor, reads all
 * waiting entries without blocking, and unsubscribes in its destructor.
 */
#include "system/util/diagnosis_publisher_log_appender.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/diagnosis_test_topic.h"
#include "message/topic_manager.h"
#include "support/json_form.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_manager.h"
#include "system/util/json_log.h"
#include "system/util/json_text.h"
#include "system/util/time_utils.h"

namespace vexa::system::util {
namespace {

// A client of the shared diagnosis manager reading one topic.
class Client {
public:
    explicit Client(const std::string& topic) {
        // The reply is checked with EXPECT rather than ASSERT, because a constructor cannot return
        // early; the id is then read from the response either way.
        const Json::Value reply = DiagnosisManager::sharedManager()->handleCommand(
            "topic/subscribe",
            test::jsonOf(R"({"topic":")" + topic +
                         R"(","options":{"qos":"at_least_once","timeoutInSeconds":30}})"));
        EXPECT_EQ(reply["result"], "success") << vexa::system::util::to_compact_json_text(reply);
        id_ = reply["response"]["subscriptionId"].asInt();
    }
    // Unsubscribing with the stored id ties the subscription to the client's scope.
    ~Client() {
        DiagnosisManager::sharedManager()->handleCommand(
            "subscription/unsubscribe",
            test::jsonOf(R"({"subscriptionId":)" + std::to_string(id_) + "}"));
    }
    // The entries read without waiting.
    Json::Value read() {
        return DiagnosisManager::sharedManager()->handleCommand(
            "subscription/read",
            test::jsonOf(R"({"readMultipleMessages":true,"timeoutInMs":0,"subscriptionId":)" +
                         std::to_string(id_) + "}"))["response"];
    }

private:
    int id_ = -1;
};

TEST(DiagnosisPublisherLogAppenderTest, PublishesOnlyWhileSomeoneListens) {
    const std::string topic = "publisher_test/quiet";
    DiagnosisPublisherLogAppender appender(topic, debug);
    EXPECT_EQ(appender.getTopic(), topic);
    appender.append(boost::make_shared<LogData>("vexa.a", info, "nobody hears this"));
    // A last sequence number of zero shows that the record with no subscriber was never published.
    EXPECT_EQ(diagnosis_topic(topic).getLastSeqNum(), 0);

    // The constructor made the topic subscribable before any record was written.
    Client client(topic);
    // The two clock readings around the append give the bounds that the entry's timestamp must
    // fall between.
    const int64_t before = high_resolution_clock::get_time_in_ms();
    appender.append(boost::make_shared<LogData>("vexa.a", warn, "heard"));
    const int64_t after = high_resolution_clock::get_time_in_ms();
    EXPECT_EQ(diagnosis_topic(topic).getLastSeqNum(), 1);

    const Json::Value entries = client.read();
    ASSERT_EQ(entries.size(), 1u);
    // The warn record appears as logLevel 2, and the payload holds only level, message and source.
    EXPECT_EQ(vexa::system::util::to_compact_json_text(entries[0]["payload"]),
              R"({"logLevel":2,"logMessage":"heard","logSource":"vexa.a"})");
    const int64_t stamp = entries[0]["timestamp"].asInt64();
    // Both bounds are masked to their low 32 bits before being compared with the stamp.
    EXPECT_GE(stamp, before & 0xFFFFFFFF);
    EXPECT_LE(stamp, after & 0xFFFFFFFF);
}

TEST(DiagnosisPublisherLogAppenderTest, PublishesWhatItsFilterAccepts) {
    const std::string topic = "publisher_test/filter";
    auto appender = boost::make_shared<DiagnosisPublisherLogAppender>(topic, warn);
    appender->excludeSources() = {"vexa.noisy"};
    appender->includeSources() = {"vexa.noisy.wanted"};
    // A second appender on the topic with its own filter: records both accept arrive twice.
    auto twin = boost::make_shared<DiagnosisPublisherLogAppender>(topic, error);
    Client client(topic);

    auto json = makeUniqueJsonLog();
    (*json)["speed"] = 2;
    // Trace of the loop. The warn appender drops the info record, skips the excluded source, lets
    // the included debug record through, and keeps "both". The error twin drops the info record
    // and the debug record, but lets "excluded" and "both" through.
    for (const auto& appenderOfTopic : {appender, twin}) {
        appenderOfTopic->append(boost::make_shared<LogData>("vexa.a", info, "below the level"));
        appenderOfTopic->append(boost::make_shared<LogData>("vexa.noisy.x", error, "excluded"));
        appenderOfTopic->append(
            boost::make_shared<LogData>("vexa.noisy.wanted", debug, "included"));
        appenderOfTopic->append(boost::make_shared<LogData>("vexa.a", error, "both"));
    }
    // A JSON message arrives as its compact text in logMessage.
    appender->append(boost::make_shared<LogData>("vexa.j", warn, json));

    std::vector<std::string> messages;
    for (const Json::Value& entry : client.read()) {
        messages.push_back(entry["payload"]["logMessage"].asString());
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{"included", "both", "excluded", "both", R"({"speed":2})"}));
}

}  // namespace
}  // namespace vexa::system::util
