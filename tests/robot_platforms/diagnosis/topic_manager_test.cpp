/*
 * Checks the commands TopicManager builds over a features::DiagnosisProvider, using a provider
 * that records every call and returns queued replies. Each call becomes one line of command name,
 * compact JSON request and wait in ms, so one ordered comparison at the end covers request shapes,
 * key spellings and waits for all methods. Replies are queued in the order the manager will ask
 * for them.
 */
#include "vexa/robot_platforms/diagnosis/topic_manager.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "features/diagnosis_provider.h"
#include "support/json_values.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::diagnosis {
namespace {

using vexa::test::compact;
using vexa::test::parse_json;

// Records each command with its request and wait, and answers with the queued payloads (null
// when none is left).
class RecordingDiagnosisProvider : public features::DiagnosisProvider {
public:
    // This form forwards with a 3000 ms wait, so calls through either form are recorded alike.
    Json::Value diagnosisRequest(const std::string& command, const Json::Value& request) override {
        return diagnosisRequest(command, request, 3000);
    }
    Json::Value diagnosisRequest(const std::string& command, const Json::Value& request,
                                 unsigned int timeoutMs) override {
        sent.push_back(command + " " + compact(request) + " " + std::to_string(timeoutMs));
        // An empty queue answers null instead of failing, so tests only need to queue replies
        // whose content matters.
        if (replies.empty()) {
            return Json::Value();
        }
        Json::Value reply = replies.front();
        replies.pop_front();
        return reply;
    }

    std::vector<std::string> sent;
    std::deque<Json::Value> replies;
};

class DiagnosisTopicManagerTest : public testing::Test {
protected:
    boost::shared_ptr<RecordingDiagnosisProvider> provider_ =
        boost::make_shared<RecordingDiagnosisProvider>();
    boost::shared_ptr<TopicManager> manager_ = boost::make_shared<TopicManager>(provider_);
};

// Each command carries its request form and its own wait: 1000 ms to unsubscribe, 3000 ms else.
TEST_F(DiagnosisTopicManagerTest, CommandsSendTheirRequestsWithTheirWaits) {
    // The first subscribe takes 12 from subscriptionId; the second reply is null.
    provider_->replies = {parse_json(R"({"subscriptionId":12})"), Json::Value()};
    EXPECT_EQ(manager_->subscribe_("device/x", {message::exact_once, 30}), 12);
    // No "response" in the success: id 0.
    EXPECT_EQ(manager_->subscribe_("device/x", {message::at_least_once, 5}), 0);

    Json::Value out;
    // read_ and readAll_ differ only in readMultipleMessages, false or true; timeoutInMs is sent
    // only when the option sets it.
    provider_->replies = {parse_json("[1]"), parse_json("[]")};
    manager_->read_(12, out, SubscriptionReadOption());
    EXPECT_EQ(compact(out), "[1]");
    SubscriptionReadOption immediately;
    immediately.timeoutInMs = 0;
    manager_->readAll_(12, out, immediately);
    EXPECT_EQ(compact(out), "[]");

    // No reply is queued, and the null answer does not make unsubscribe_ throw.
    manager_->unsubscribe_(12);

    TopicManager::ResumableSubscribeRequest resume;
    resume.topic = "device/y";
    resume.options = {message::resumable_mode, 60};
    resume.subscriptionId = 5;
    resume.subscriptionUuidString = "u-5";
    TopicManager::ResumableSubscribeResponse resumed;
    // The server's serverOptions must parse back to the requested qos and timeout, which the
    // options comparison checks.
    provider_->replies = {
        parse_json(R"({"subscriptionId":5,"subscriptionUuidString":"u-5","isResumeSucceed":true,)"
                   R"("serverOptions":{"qos":"resumable_mode","timeoutInSeconds":60}})")};
    manager_->resumableSubscribe_(resume, resumed);
    EXPECT_EQ(TopicManager::sfGetSubscriptionId_(resumed), 5);
    EXPECT_EQ(TopicManager::sfGetSubscriptionUuidString_(resumed), "u-5");
    EXPECT_EQ(TopicManager::sfGetSubscriptionOptions_(resumed), resume.options);
    EXPECT_TRUE(resumed.isResumeSucceed);

    TopicManager::ResumableReadRequest read;
    // read.subscriptionId is 3, yet the request carries 7, the id passed as the first argument;
    // ackSeqNum goes out as the string "9", and the unset startSeqNum and maxReadCount go out as
    // "-1" and 0.
    read.subscriptionId = 3;
    read.ackSeqNum = 9;
    manager_->resumableRead_(7, read, out);
    // The acknowledged sequence number arrives as the string "41" and comes back as a number; -1
    // is sent as "-1".
    provider_->replies = {parse_json(R"({"serverLastAckSeqNum":"41"})")};
    EXPECT_EQ(manager_->resumableUpdateAck_(7, -1), 41);

    // Keys appear in jsoncpp's sorted object order, not in the order the manager sets them.
    EXPECT_EQ(
        provider_->sent,
        (std::vector<std::string>{
            R"(topic/subscribe {"options":{"qos":"exact_once","timeoutInSeconds":30},"topic":"device/x"} 3000)",
            R"(topic/subscribe {"options":{"qos":"at_least_once","timeoutInSeconds":5},"topic":"device/x"} 3000)",
            R"(subscription/read {"readMultipleMessages":false,"subscriptionId":12} 3000)",
            R"(subscription/read {"readMultipleMessages":true,"subscriptionId":12,"timeoutInMs":0} 3000)",
            R"(subscription/unsubscribe {"subscriptionId":12} 1000)",
            R"(topic/resumableSubscribe {"options":{"qos":"resumable_mode","timeoutInSeconds":60},"subscriptionId":5,"subscriptionUuidString":"u-5","topic":"device/y"} 3000)",
            R"(subscription/resumableRead {"ackSeqNum":"9","maxReadCount":0,"startSeqNum":"-1","subscriptionId":7} 3000)",
            R"(subscription/resumableAck {"ackSeqNum":"-1","subscriptionId":7} 3000)",
        }));
}

// A read reply that is no array (a success without "response" included) is "parse invalid",
// and the caller's value keeps what it held.
TEST_F(DiagnosisTopicManagerTest, ReadReplyThatIsNoArrayIsRefused) {
    // Each candidate is valid JSON but not an array: null, an empty object, a string that only
    // looks like an array, and a number.
    for (const char* reply : {"null", "{}", R"("[]")", "3"}) {
        SCOPED_TRACE(reply);
        provider_->replies = {parse_json(reply)};
        // out starts as [5], so the check shows that a refused reply writes nothing to it.
        Json::Value out = parse_json("[5]");
        EXPECT_THROW(manager_->readAll_(1, out, SubscriptionReadOption()), ParseInvalidException);
        EXPECT_EQ(compact(out), "[5]");
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::diagnosis
