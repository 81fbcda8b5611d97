/*
 * Checks DiagnosisManager's command handling end to end: the reply envelopes, every built-in
 * command's success and error replies, resumable subscriptions with sequence numbers,
 * acknowledgement, resume and expiry, handlers that are replaced, removed or throw, the log lines
 * written, and the shared instance. The fixture builds a fresh manager and a topic named after the
 * running test. Commands go in as JSON text in which $T becomes that topic. Replies are compared
 * as compact JSON text, and the expected text is parsed and compacted the same way, so spacing and
 * member order in the literals do not matter.
 */
#include "system/util/diagnosis_manager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "framework/system/util/diagnosis_test_topic.h"
#include "message/topic_manager.h"
#include "support/json_form.h"
#include "support/log_capture.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_response.h"
#include "system/util/json_log.h"
#include "system/util/json_text.h"

namespace vexa::system::util {
namespace {

using vexa::test::jsonOf;

// Reply for an unknown command, subscription or topic.
const char* const kNotFound =
    R"({"result":"error","error":{"code":"not_found","message":"Not Found"}})";
// Reply whenever a handler cannot produce a result: ill-formed arguments, a thrown exception or an
// empty handler.
const char* const kInternalError =
    R"({"result":"error","error":{"code":"server_internal_error","message":"Server Internal Error"}})";

// The search restarts just past the inserted text, so text that contains `from` is not expanded
// again; for example "$T/$T" with "$T" -> "ab" gives "ab/ab".
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// One manager with one registered log topic named after the test (topics live as long as the
// process); commands and replies are JSON texts in which $T stands for the topic.
class DiagnosisManagerTest : public ::testing::Test {
protected:
    // The topic name includes the test name, so each test gets a topic no earlier test has
    // published to; topic_ is declared before manager_ and so is built first, and the body then
    // registers it.
    DiagnosisManagerTest()
        : topic_(std::string("diagnosis_manager_test.") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        manager_.registerTopic<diagnosis::LogData>(topic_);
    }

    // Same as call, but as compact text for comparing with expected().
    std::string command(const std::string& name, const std::string& args) {
        return vexa::system::util::to_compact_json_text(call(name, args));
    }
    Json::Value call(const std::string& name, const std::string& args) {
        return manager_.handleCommand(name, jsonOf(withTopic(args)));
    }
    // Puts an expected reply through the same $T substitution and compaction as command(), so both
    // sides compare in one form.
    std::string expected(const std::string& reply) {
        return vexa::system::util::to_compact_json_text(jsonOf(withTopic(reply)));
    }
    std::string withTopic(const std::string& text) { return replace_all(text, "$T", topic_); }
    void publish(uint64_t timestamp, const std::string& text) {
        diagnosis_topic(topic_).publish(message::Message<diagnosis::LogData>(
            timestamp, diagnosis::LogData{"vexa.test", 1, text}));
    }

    const std::string topic_;
    DiagnosisManager manager_;
};

// ok(value) wraps the value under "response" with "result":"success", ok() leaves "response" out,
// error() nests code and message under "error", and makeUniqueJsonLog starts as an empty object.
TEST(DiagnosisResponseTest, Envelopes) {
    EXPECT_EQ(vexa::system::util::to_compact_json_text(diagnosis_response::ok(Json::Value(3))),
              R"({"response":3,"result":"success"})");
    EXPECT_EQ(vexa::system::util::to_compact_json_text(diagnosis_response::ok()),
              R"({"result":"success"})");
    EXPECT_EQ(vexa::system::util::to_compact_json_text(
                  diagnosis_response::error("not_found", "Not Found")),
              vexa::system::util::to_compact_json_text(jsonOf(kNotFound)));
    EXPECT_EQ(vexa::system::util::to_compact_json_text(*makeUniqueJsonLog()), "{}");
}

struct CommandRow {
    std::string command;  // "" stands for a publish of "m" with the time stamp 2^32 + 7
    std::string args;
    std::string reply;
};

TEST_F(DiagnosisManagerTest, CommandsAndTheirErrorReplies) {
    // The entry is published with time stamp 2^32 + 7 but read back as 7, since only the low 32
    // bits survive: 4294967303 mod 2^32 = 7.
    const std::string entry = R"({"timestamp":7,"payload":{"logSource":"vexa.test","logLevel":1,)"
                              R"("logMessage":"m"}})";
    // Rows run in order on one manager and depend on one another: the four failed subscribes use
    // no id, so the at_least_once one gets 0; two publishes queue two entries, a single read takes
    // one, a third publish brings the multiple read to two; a string id gives an internal error;
    // acknowledging a plain subscription still succeeds with every number at -1.
    const std::vector<CommandRow> rows = {
        {"topic/nothing", "{}", kNotFound},
        {"topic/subscribe", R"({"topic":"$T","options":{"qos":"resumable_mode"}})",
         R"({"result":"error","error":{"code":"bad_request",
             "message":"Bad Request, wrong qos type for command subscribe."}})"},
        // Neither consumes an id.
        {"topic/subscribe", R"({"topic":"unregistered","options":{"qos":"at_most_once"}})",
         kNotFound},
        {"topic/subscribe", R"({"topic":"$T"})", kInternalError},
        {"topic/subscribe", "[1]", kInternalError},
        {"topic/subscribe",
         R"({"topic":"$T","options":{"qos":"at_least_once","timeoutInSeconds":30}})",
         R"({"result":"success","response":{"subscriptionId":0}})"},
        {"subscription/read", R"({"subscriptionId":0,"timeoutInMs":0})",
         R"({"result":"success","response":[]})"},
        {"subscription/read", R"({"subscriptionId":0,"readMultipleMessages":true,"timeoutInMs":0})",
         R"({"result":"success","response":[]})"},
        {"", "", ""},
        {"", "", ""},
        {"subscription/read", R"({"subscriptionId":0,"timeoutInMs":0})",
         R"({"result":"success","response":[)" + entry + "]}"},
        {"", "", ""},
        {"subscription/read", R"({"subscriptionId":0,"readMultipleMessages":true,"timeoutInMs":0})",
         R"({"result":"success","response":[)" + entry + "," + entry + "]}"},
        {"subscription/read", R"({"subscriptionId":7})", kNotFound},
        {"subscription/read", R"({"subscriptionId":"0"})", kInternalError},
        {"topic/resumableSubscribe", R"({"topic":"$T","options":{"qos":"at_most_once"}})",
         R"({"result":"error","error":{"code":"bad_request",
             "message":"Bad Request, wrong qos type for command resumableSubscribe."}})"},
        {"topic/resumableSubscribe",
         R"({"topic":"unregistered","options":{"qos":"resumable_mode"}})", kNotFound},
        {"subscription/resumableAck", R"({"subscriptionId":0,"ackSeqNum":"2"})",
         R"({"result":"success","response":{"serverSeqNumRange":{"first":"-1","last":"-1"},
             "serverLatestSeqNum":"-1","serverLastAckSeqNum":"-1"}})"},
        {"subscription/resumableAck", R"({"subscriptionId":9,"ackSeqNum":"2"})", kNotFound},
        {"subscription/resumableRead", R"({"subscriptionId":9})", kNotFound},
        {"subscription/unsubscribe", R"({"subscriptionId":0})", R"({"result":"success"})"},
        {"subscription/unsubscribe", R"({"subscriptionId":0})", kNotFound},
        {"subscription/read", R"({"subscriptionId":0})", kNotFound},
        // Ids are never reused.
        {"topic/subscribe", R"({"topic":"$T","options":{"qos":"at_most_once"}})",
         R"({"result":"success","response":{"subscriptionId":1}})"},
    };
    // Rows whose command is empty publish instead of sending a command and have no reply to check.
    for (const CommandRow& row : rows) {
        if (row.command.empty()) {
            publish((uint64_t{1} << 32) + 7, "m");
            continue;
        }
        EXPECT_EQ(command(row.command, row.args), expected(row.reply))
            << row.command << " " << row.args;
    }
}

// Follows one resumable subscription from subscribe through read, acknowledge, resume and expiry,
// and checks the log lines written along the way.
TEST_F(DiagnosisManagerTest, ResumableSubscriptionsReadAcknowledgeAndResume) {
    // Collects messages from this logger alone so the exact sequence can be checked at the end.
    test::LogCapture capture({"vexa.system.util.DiagnosisManager"});
    const Json::Value subscribed =
        call("topic/resumableSubscribe",
             R"({"topic":"$T","options":{"qos":"resumable_mode","timeoutInSeconds":30}})");
    const std::string uuid = subscribed["response"]["subscriptionUuidString"].asString();
    // The uuid text is 36 characters long; it is the token a client must show later to resume.
    EXPECT_EQ(uuid.size(), 36u);
    // Before anything is published the range is -1..-1 while the latest and last acknowledged
    // numbers are already 0.
    EXPECT_EQ(vexa::system::util::to_compact_json_text(subscribed),
              expected(R"({"result":"success","response":{
        "subscriptionId":0,"subscriptionUuidString":")" +
                       uuid + R"(","isResumeSucceed":false,
        "serverOptions":{"qos":"resumable_mode","timeoutInSeconds":30},
        "serverSeqNumRange":{"first":"-1","last":"-1"},
        "serverLatestSeqNum":"0","serverLastAckSeqNum":"0"}})"));
    // Plain reads do not serve resumable subscriptions.
    EXPECT_EQ(command("subscription/read", R"({"subscriptionId":0,"timeoutInMs":0})"),
              expected(R"({"result":"success","response":[]})"));
    // A multiple plain read on a resumable id answers not_found, whereas the single read above
    // answered with an empty list.
    EXPECT_EQ(command("subscription/read",
                      R"({"subscriptionId":0,"readMultipleMessages":true,"timeoutInMs":0})"),
              expected(kNotFound));
    // An empty resumable read still succeeds, with "msg" null and both ranges at -1.
    EXPECT_EQ(command("subscription/resumableRead", R"({"subscriptionId":0,"timeoutInMs":0})"),
              expected(R"({"result":"success","response":{"msg":null,"info":{
                  "seqNumRange":{"first":"-1","last":"-1"},
                  "serverSeqNumRange":{"first":"-1","last":"-1"},
                  "serverLatestSeqNum":"0","serverLastAckSeqNum":"0"}}})"));

    // Ten publishes take sequence numbers 1 to 10.
    for (int i = 1; i <= 10; ++i) {
        publish(i, std::to_string(i));
    }
    // maxReadCount 4 returns sequence numbers 1..4 while the server holds 1..10;
    // serverLastAckSeqNum stays 0, so reading alone acknowledges nothing.
    const Json::Value batch =
        call("subscription/resumableRead", R"({"subscriptionId":0,"maxReadCount":4})");
    EXPECT_EQ(vexa::system::util::to_compact_json_text(batch["response"]["info"]),
              expected(R"({"seqNumRange":{"first":"1","last":"4"},
                  "serverSeqNumRange":{"first":"1","last":"10"},
                  "serverLatestSeqNum":"10","serverLastAckSeqNum":"0"})"));
    ASSERT_EQ(batch["response"]["msg"].size(), 4u);
    EXPECT_EQ(vexa::system::util::to_compact_json_text(batch["response"]["msg"][3]),
              expected(R"({"timestamp":4,"payload":{"logSource":"vexa.test","logLevel":1,
                           "logMessage":"4"}})"));
    // Acknowledging 4 moves the start of the server's range up to 4 and records 4 as the last
    // acknowledged number.
    EXPECT_EQ(command("subscription/resumableAck", R"({"subscriptionId":0,"ackSeqNum":"4"})"),
              expected(R"({"result":"success","response":{
                  "serverSeqNumRange":{"first":"4","last":"10"},
                  "serverLatestSeqNum":"10","serverLastAckSeqNum":"4"}})"));

    // The right id and uuid resume; a wrong uuid makes a new subscription and keeps the old one.
    const std::string resume = R"({"topic":"$T","subscriptionId":0,
        "options":{"qos":"resumable_mode","timeoutInSeconds":30},"subscriptionUuidString":")";
    // Matching id and uuid give back subscription 0, with its acknowledgement of 4 kept.
    const Json::Value resumed = call("topic/resumableSubscribe", resume + uuid + "\"}");
    EXPECT_EQ(resumed["response"]["subscriptionId"], 0);
    EXPECT_EQ(resumed["response"]["isResumeSucceed"], true);
    EXPECT_EQ(resumed["response"]["serverLastAckSeqNum"], "4");
    // A wrong uuid gets id 1 and a new uuid, and its last acknowledged number starts at the
    // latest, 10.
    const Json::Value other = call("topic/resumableSubscribe", resume + "other\"}");
    EXPECT_EQ(other["response"]["subscriptionId"], 1);
    EXPECT_EQ(other["response"]["isResumeSucceed"], false);
    EXPECT_NE(other["response"]["subscriptionUuidString"], uuid);
    EXPECT_EQ(other["response"]["serverLastAckSeqNum"], "10");
    // Subscription 0 still accepts acknowledgements, so the failed resume left it untouched.
    EXPECT_EQ(command("subscription/resumableAck", R"({"subscriptionId":0,"ackSeqNum":"5"})"),
              expected(R"({"result":"success","response":{
                  "serverSeqNumRange":{"first":"5","last":"10"},
                  "serverLatestSeqNum":"10","serverLastAckSeqNum":"5"}})"));

    // Without "timeoutInSeconds" the time-out is 0 s: the next publish retires the subscription.
    EXPECT_EQ(
        call("topic/resumableSubscribe",
             R"({"topic":"$T","options":{"qos":"resumable_mode"}})")["response"]["subscriptionId"],
        2);
    // With a 0 s time-out this publish retires subscription 2.
    publish(11, "11");
    // The first read reports the expiry; the second finds no such subscription, so reporting the
    // expiry also removes it.
    EXPECT_EQ(command("subscription/resumableRead", R"({"subscriptionId":2})"),
              expected(R"({"result":"error","error":{"code":"not_found",
                  "message":"Subscription is expired"}})"));
    EXPECT_EQ(command("subscription/resumableRead", R"({"subscriptionId":2})"),
              expected(kNotFound));

    // A resume logs its own line and does not raise the count, which goes 1, 1, 2, 3.
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{
                  withTopic("resumable subscribe:$T(0), subscription count:1"),
                  withTopic("resume subscription:$T(0), subscription count:1"),
                  withTopic("resumable subscribe:$T(1), subscription count:2"),
                  withTopic("resumable subscribe:$T(2), subscription count:3"),
                  "subscription id(2) is expired", "subscription id(2) not found"}));
}

// Resuming an expired subscription with its right uuid gets a new id instead of the old one, and
// the old id is gone afterwards.
TEST_F(DiagnosisManagerTest, ResumingAnExpiredSubscriptionReplacesIt) {
    test::LogCapture capture({"vexa.system.util.DiagnosisManager"});
    const Json::Value first =
        call("topic/resumableSubscribe", R"({"topic":"$T","options":{"qos":"resumable_mode"}})");
    publish(1, "retires it");
    const Json::Value renewed =
        call("topic/resumableSubscribe",
             R"({"topic":"$T","options":{"qos":"resumable_mode"},"subscriptionId":0,
                 "subscriptionUuidString":")" +
                 first["response"]["subscriptionUuidString"].asString() + "\"}");
    // The count stays at 1 because the expired subscription 0 was dropped before subscription 1
    // was added.
    EXPECT_EQ(renewed["response"]["subscriptionId"], 1);
    EXPECT_EQ(
        capture.messages(),
        (std::vector<std::string>{withTopic("resumable subscribe:$T(0), subscription count:1"),
                                  "subscription(0) is expired, re-subscribe it",
                                  withTopic("resumable subscribe:$T(1), subscription count:1")}));
    EXPECT_EQ(command("subscription/resumableAck", R"({"subscriptionId":0})"), expected(kNotFound));
}

// Handlers live in a table keyed by command name; registering a name again replaces its handler,
// and built-in commands can be removed like any other.
TEST_F(DiagnosisManagerTest, HandlersCanBeReplacedRemovedAndMayThrow) {
    // A handler receives the command name and its parsed arguments and returns the whole reply.
    manager_.registerCommand("custom", [](const std::string& name, const Json::Value& args) {
        return diagnosis_response::ok(Json::Value(name + ":" + args["x"].asString()));
    });
    EXPECT_EQ(command("custom", R"({"x":"y"})"), R"({"response":"custom:y","result":"success"})");
    // An exception escaping a handler becomes the internal-error reply instead of leaving
    // handleCommand.
    manager_.registerCommand("custom", [](const std::string&, const Json::Value&) -> Json::Value {
        throw std::runtime_error("broken");
    });
    EXPECT_EQ(command("custom", "{}"), expected(kInternalError));
    // An empty handler also gives the internal-error reply, unlike a name that was never
    // registered.
    manager_.registerCommand("custom", DiagnosisManager::CommandHandler());
    EXPECT_EQ(command("custom", "{}"), expected(kInternalError));
    manager_.unregisterCommand("custom");
    // Removing a name that was never registered is allowed and has no effect.
    manager_.unregisterCommand("never registered");
    EXPECT_EQ(command("custom", "{}"), expected(kNotFound));
    manager_.unregisterCommand("topic/subscribe");
    EXPECT_EQ(command("topic/subscribe", R"({"topic":"$T",
                      "options":{"qos":"at_most_once"}})"),
              expected(kNotFound));
}

// The unsubscribe line still reports a count of two.
TEST_F(DiagnosisManagerTest, SubscribeAndUnsubscribeAreLogged) {
    test::LogCapture capture({"vexa.system.util.DiagnosisManager"});
    command("topic/subscribe", R"({"topic":"$T","options":{"qos":"at_most_once"}})");
    command("topic/subscribe", R"({"topic":"$T","options":{"qos":"at_most_once"}})");
    command("subscription/unsubscribe", R"({"subscriptionId":0})");
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{withTopic("subscribe:$T(0), subscription count:1"),
                                        withTopic("subscribe:$T(1), subscription count:2"),
                                        "unsubscribe:0, subscription count:2"}));
}

// Every call returns the same non-null manager.
TEST(DiagnosisManagerSharedTest, OneManagerOnTheDiagnosisTopics) {
    EXPECT_EQ(DiagnosisManager::sharedManager(), DiagnosisManager::sharedManager());
    EXPECT_NE(DiagnosisManager::sharedManager(), nullptr);
}

}  // namespace
}  // namespace vexa::system::util
