/*
 * Tests the system-event provider against a scripted diagnosis channel. On first use a readEvents
 * call subscribes to "device/system/event"; every call then reads the pending messages and appends
 * their event numbers to the caller's list. The fixture wires a fake async client into
 * ServiceChannelScript, which hands out queued replies or failures per command and records each
 * sent command as text that take() returns and clears. A refused read leads to one reopening, and
 * releasing the provider unsubscribes the open subscription. A final test drives two reader
 * threads through a single provider.
 */
#include "vexa/robot_platforms/objects/system_event_provider.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "core/diagnosis_info.h"
#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/service_channel_script.h"
#include "vexa/robot_platforms/objects/system_event_provider_impl.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_diagnosis_provider.h"

namespace vexa::robot_platforms::objects {
namespace {

using vexa::test::FakeAsyncClient;
using vexa::test::parse_json;
using vexa::test::ServiceChannelScript;

typedef core::DiagnosisInfoInternalSystemEvent SystemEvent;

// Reduces events to their numbers so that whole lists can be compared with EXPECT_EQ.
std::vector<int> event_numbers(const std::vector<SystemEvent>& events) {
    std::vector<int> numbers;
    for (const SystemEvent& event : events) {
        numbers.push_back(event.internalSystemEvent);
    }
    return numbers;
}

// The read reply with one message per event number.
Json::Value events_reply(const std::vector<int>& numbers) {
    Json::Value messages(Json::arrayValue);
    for (int number : numbers) {
        Json::Value message;
        // The timestamp is the same for every message; these tests compare only event numbers.
        message["timestamp"] = 1;
        message["payload"]["internalSystemEvent"] = number;
        messages.append(message);
    }
    return ServiceChannelScript::success(messages);
}

Json::Value subscribed_reply(int id) {
    Json::Value response;
    response["subscriptionId"] = id;
    return ServiceChannelScript::success(response);
}

// The exact subscribe text, including a 30-second timeout, the same 30 the fixture passes to
// SystemEventProviderImpl.
const char* const kSubscribeText =
    R"(topic/subscribe {"options":{"qos":"exact_once","timeoutInSeconds":30},"topic":"device/system/event"})";

// Every read asks for multiple messages with a zero timeout; only the subscription id varies.
std::string read_text(int id) {
    return R"(subscription/read {"readMultipleMessages":true,"subscriptionId":)" +
           std::to_string(id) + R"(,"timeoutInMs":0})";
}

std::string unsubscribe_text(int id) {
    return R"(subscription/unsubscribe {"subscriptionId":)" + std::to_string(id) + "}";
}

// The refusal used for a retired subscription id, both on read and on unsubscribe.
Json::Value not_found_reply() {
    return ServiceChannelScript::error("not_found", "Not Found");
}

class SystemEventProviderTest : public testing::Test {
protected:
    // Members initialize in declaration order, so client_ exists before channel_ scripts it and
    // impl_ takes it.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    ServiceChannelScript channel_{*client_,
                                  &FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest};
    // impl_ is held apart from provider_ so a test can drop both references and observe the
    // unsubscribe sent at the end.
    boost::shared_ptr<SystemEventProviderImpl> impl_ = boost::make_shared<SystemEventProviderImpl>(
        boost::make_shared<VelmarisDiagnosisProvider>(client_), 30);
    SystemEventProvider provider_{impl_};
};

// The first read opens the subscription, and later reads use it; events are appended behind
// what the caller's list held.
TEST_F(SystemEventProviderTest, FirstReadSubscribesAndEventsAreAppended) {
    channel_.reply("topic/subscribe", subscribed_reply(12));
    channel_.reply("subscription/read", events_reply({7, 8, 9}));
    // The second read gets an empty message array; the call still succeeds and the list stays at
    // five.
    channel_.reply("subscription/read", events_reply({}));
    std::vector<SystemEvent> events{SystemEvent{core::InternalSystemEvent(1)},
                                    SystemEvent{core::InternalSystemEvent(2)}};
    EXPECT_TRUE(provider_.readEvents(events));
    EXPECT_EQ(event_numbers(events), (std::vector<int>{1, 2, 7, 8, 9}));
    EXPECT_TRUE(provider_.readEvents(events));
    EXPECT_EQ(events.size(), 5u);
    // Only one subscribe is sent across both calls; id 12 from its reply is reused for each read.
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{kSubscribeText, read_text(12), read_text(12)}));
}

// A read refused for a retired subscription reopens it once: the old id is closed (a refusal
// dropped), a new subscription opened, the old id sent again when it is replaced, and the new
// one read.
TEST_F(SystemEventProviderTest, FailedReadReopensTheSubscriptionOnce) {
    channel_.reply("topic/subscribe", subscribed_reply(12));
    channel_.reply("subscription/read", events_reply({1}));
    std::vector<SystemEvent> events;
    ASSERT_TRUE(provider_.readEvents(events));
    // Clears the first call's commands so the expectation below sees only the reopening.
    channel_.take();

    channel_.reply("subscription/read", not_found_reply());
    // This unsubscribe refusal is dropped and does not fail the call.
    channel_.reply("subscription/unsubscribe", not_found_reply());
    channel_.reply("topic/subscribe", subscribed_reply(13));
    // The second unsubscribe of 12, sent when id 13 replaces it, is refused and ignored too.
    channel_.reply("subscription/unsubscribe", not_found_reply());
    channel_.reply("subscription/read", events_reply({5}));
    EXPECT_TRUE(provider_.readEvents(events));
    EXPECT_EQ(event_numbers(events), (std::vector<int>{1, 5}));
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{read_text(12), unsubscribe_text(12), kSubscribeText,
                                        unsubscribe_text(12), read_text(13)}));

    // The new subscription stays; the provider's end closes it.
    channel_.reply("subscription/read", events_reply({}));
    EXPECT_TRUE(provider_.readEvents(events));
    // The unsubscribe of 13 appears only once both impl_ and provider_ have let go of the
    // implementation.
    impl_.reset();
    provider_ = SystemEventProvider(nullptr);
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{read_text(13), unsubscribe_text(13)}));
}

// When the second read fails as well, or the reopening cannot subscribe, the call answers false
// with the list unchanged; the next call starts again from what was left.
TEST_F(SystemEventProviderTest, FailedReopeningAnswersFalseAndLeavesTheList) {
    const std::vector<SystemEvent> before{SystemEvent{core::InternalSystemEvent(4)}};
    std::vector<SystemEvent> events = before;

    // A transport failure on the first subscribe fails the call before any read is sent.
    channel_.fail("topic/subscribe", velmaris::make_error_code(velmaris::connection_lost));
    EXPECT_FALSE(provider_.readEvents(events));
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{kSubscribeText}));

    channel_.reply("topic/subscribe", subscribed_reply(20));
    channel_.reply("subscription/read", not_found_reply());
    channel_.reply("topic/subscribe", subscribed_reply(21));
    // A success reply whose response has no message array counts as a failed second read; no
    // further reopening follows, so the call answers false.
    channel_.reply("subscription/read", parse_json(R"({"result":"success","response":{}})"));
    EXPECT_FALSE(provider_.readEvents(events));
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{kSubscribeText, read_text(20), unsubscribe_text(20),
                                        kSubscribeText, read_text(21)}));

    // Subscription 21 is refused and closed, and the reopening subscribe then fails; the list
    // still holds only event 4.
    channel_.reply("subscription/read", not_found_reply());
    channel_.fail("topic/subscribe", velmaris::make_error_code(velmaris::connection_lost));
    EXPECT_FALSE(provider_.readEvents(events));
    EXPECT_EQ(event_numbers(events), event_numbers(before));
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{read_text(21), unsubscribe_text(21), kSubscribeText}));

    // Closed by the failed reopening: the next call subscribes first.
    channel_.reply("topic/subscribe", subscribed_reply(22));
    channel_.reply("subscription/read", events_reply({6}));
    EXPECT_TRUE(provider_.readEvents(events));
    EXPECT_EQ(event_numbers(events), (std::vector<int>{4, 6}));
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{kSubscribeText, read_text(22)}));
}

// A provider that never read sends nothing, not even at its end.
TEST_F(SystemEventProviderTest, ProviderThatNeverReadSendsNothing) {
    impl_.reset();
    provider_ = SystemEventProvider(nullptr);
    EXPECT_TRUE(channel_.take().empty());
}

// Two threads reading through one provider, their replies delivered on a third thread: every
// read succeeds with its own events, and the one subscription survives both.
TEST(SystemEventProviderConcurrencyTest, ReadsFromTwoThreadsShareTheSubscription) {
    const auto client = boost::make_shared<FakeAsyncClient>();
    // Each command is answered by kind: subscribe gives id 3, read gives events 1 and 2, and
    // anything else gets an empty success.
    client->on(&FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest,
               [](const std::string& command, const Json::Value&,
                  FakeAsyncClient::Completion<Json::Value> done) {
                   Json::Value reply = command == "topic/subscribe" ? subscribed_reply(3)
                                       : command == "subscription/read"
                                           ? events_reply({1, 2})
                                           : ServiceChannelScript::success();
                   // The completion runs on a fresh thread, never on the reading thread. The join
                   // finishes it before the request call returns.
                   std::thread([done, reply] { done(boost::system::error_code(), reply); }).join();
               });
    SystemEventProvider provider(boost::make_shared<SystemEventProviderImpl>(
        boost::make_shared<VelmarisDiagnosisProvider>(client), 30));
    // Each read yields two events, so after 50 successful reads each list must hold exactly 100.
    const int kReads = 50;
    std::vector<SystemEvent> first;
    std::vector<SystemEvent> second;
    int firstSucceeded = 0;
    int secondSucceeded = 0;
    std::thread other([&] {
        for (int i = 0; i < kReads; ++i) {
            // Each thread touches only its own list and counter; the provider is the only shared
            // object.
            secondSucceeded += provider.readEvents(second) ? 1 : 0;
        }
    });
    for (int i = 0; i < kReads; ++i) {
        firstSucceeded += provider.readEvents(first) ? 1 : 0;
    }
    other.join();
    EXPECT_EQ(firstSucceeded, kReads);
    EXPECT_EQ(secondSucceeded, kReads);
    EXPECT_EQ(first.size(), 2u * kReads);
    EXPECT_EQ(second.size(), 2u * kReads);
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
