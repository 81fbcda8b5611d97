/*
 * Checks RemoteSubscription<SystemEvent> against a scripted diagnosis channel. Each subscription
 * works through a TopicManager whose VelmarisDiagnosisProvider sends commands through a
 * FakeAsyncClient, and ServiceChannelScript answers that client's asyncDiagnosisRequest by command
 * name while recording every command as its name plus compact JSON request. Tests script a reply
 * before the call that needs it, act, and then compare channel_.take() with the exact command
 * lines. Subscriptions are built from a known id, so no subscribe command appears in any record.
 */
#include "vexa/robot_platforms/diagnosis/remote_subscription.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "core/diagnosis_info.h"
#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/service_channel_script.h"
#include "vexa/robot_platforms/diagnosis/topic_manager.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_diagnosis_provider.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::diagnosis {
namespace {

using vexa::test::FakeAsyncClient;
using vexa::test::parse_json;
using vexa::test::ServiceChannelScript;

typedef core::DiagnosisInfoInternalSystemEvent SystemEvent;
typedef RemoteSubscription<SystemEvent> EventSubscription;
typedef std::vector<message::Message<SystemEvent>> EventMessages;

// The cast lets tests pass raw numbers, including -1, as events.
message::Message<SystemEvent> event_message(std::uint64_t timestamp, int event) {
    return {timestamp, SystemEvent{static_cast<core::InternalSystemEvent>(event)}};
}

// Timestamp and event number of each message, for comparing lists.
std::vector<std::pair<std::uint64_t, int>> event_numbers(const EventMessages& messages) {
    std::vector<std::pair<std::uint64_t, int>> numbers;
    for (const auto& message : messages) {
        numbers.emplace_back(message.timestamp(), message.payload().internalSystemEvent);
    }
    return numbers;
}

class DiagnosisRemoteSubscriptionTest : public testing::Test {
protected:
    // Members are built in declaration order, and channel_ and manager_ both use client_, so
    // client_ must stay declared first.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    ServiceChannelScript channel_{*client_,
                                  &FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest};
    boost::shared_ptr<TopicManager> manager_ =
        boost::make_shared<TopicManager>(boost::make_shared<VelmarisDiagnosisProvider>(client_));
    const message::SubscriptionOptions options_{message::exact_once, 30};
};

// A read asks for all queued messages and replaces the caller's list with them in reply order;
// an empty reply leaves the list empty.
TEST_F(DiagnosisRemoteSubscriptionTest, ReadReplacesTheListWithTheQueuedMessages) {
    EventSubscription subscription(manager_, 4, options_, "");
    // 4000000000 is above the signed 32-bit maximum 2147483647, so this checks that the timestamp
    // survives as uint64_t; -1 checks a negative event number.
    channel_.reply("subscription/read",
                   ServiceChannelScript::success(parse_json(
                       R"([{"timestamp":4000000000,"payload":{"internalSystemEvent":3}},
                           {"timestamp":5,"payload":{"internalSystemEvent":-1}}])")));
    // The list starts with (1,1), so the expected two entries show that the list was replaced, not
    // appended to.
    EventMessages messages{event_message(1, 1)};
    SubscriptionReadOption option;
    // A timeoutInMs of 0 is still sent as a field, while the default-built option later sends no
    // timeoutInMs at all, as the recorded commands show.
    option.timeoutInMs = 0;
    subscription.readAll(messages, option);
    EXPECT_EQ(event_numbers(messages),
              (std::vector<std::pair<std::uint64_t, int>>{{4000000000u, 3}, {5, -1}}));

    channel_.reply("subscription/read", ServiceChannelScript::success(parse_json("[]")));
    subscription.readAll(messages, SubscriptionReadOption());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(
        channel_.take(),
        (std::vector<std::string>{
            R"(subscription/read {"readMultipleMessages":true,"subscriptionId":4,"timeoutInMs":0})",
            R"(subscription/read {"readMultipleMessages":true,"subscriptionId":4})",
        }));
}

// A failed read reaches the caller and leaves the list as it was; so does a reply element that
// is no message.
TEST_F(DiagnosisRemoteSubscriptionTest, FailedReadLeavesTheListAsItWas) {
    EventSubscription subscription(manager_, 4, options_, "");
    const EventMessages before{event_message(1, 1)};
    EventMessages messages = before;
    channel_.reply("subscription/read", ServiceChannelScript::error("not_found", "Not Found"));
    EXPECT_THROW(subscription.readAll(messages, SubscriptionReadOption()), std::runtime_error);
    // [[1]] is a valid array whose element is an array, not a message object; the test only
    // requires std::exception for that failure.
    channel_.reply("subscription/read", ServiceChannelScript::success(parse_json("[[1]]")));
    EXPECT_THROW(subscription.readAll(messages, SubscriptionReadOption()), std::exception);
    // Both failures must leave the original entry, so the list may be replaced only after a whole
    // reply converts, not filled element by element.
    EXPECT_EQ(event_numbers(messages), event_numbers(before));
    EXPECT_TRUE(subscription.isSubscribed());
}

// A closed subscription sends nothing, not to read and not when destroyed.
TEST_F(DiagnosisRemoteSubscriptionTest, ClosedSubscriptionSendsNothing) {
    {
        // A default-built subscription is not open, so readAll returns without touching the list
        // or the channel.
        EventSubscription subscription;
        EventMessages messages{event_message(1, 1)};
        subscription.readAll(messages, SubscriptionReadOption());
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_FALSE(subscription.isSubscribed());
    }
    EXPECT_TRUE(channel_.take().empty());
}

// Destroying an open subscription closes it with exactly one command, and a refused close is
// swallowed.
TEST_F(DiagnosisRemoteSubscriptionTest, DestructionUnsubscribesOnceAndSwallowsFailure) {
    { EventSubscription subscription(manager_, 4, options_, ""); }
    // Each later failure is scripted before its subscription is built, so the reply is in place
    // when that destructor sends unsubscribe.
    channel_.reply("subscription/unsubscribe",
                   ServiceChannelScript::error("not_found", "Not Found"));
    // EXPECT_NO_THROW covers both construction and destruction inside the braces, so the swallowed
    // error must come from the destructor.
    EXPECT_NO_THROW({ EventSubscription subscription(manager_, 5, options_, ""); });
    // fail scripts a transport error code rather than an error reply; that one is swallowed too.
    channel_.fail("subscription/unsubscribe", velmaris::make_error_code(velmaris::connection_lost));
    EXPECT_NO_THROW({ EventSubscription subscription(manager_, 6, options_, ""); });
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{
                                   R"(subscription/unsubscribe {"subscriptionId":4})",
                                   R"(subscription/unsubscribe {"subscriptionId":5})",
                                   R"(subscription/unsubscribe {"subscriptionId":6})",
                               }));
}

// An explicit close that fails keeps the subscription open, so the id goes out again at
// destruction; one that succeeds leaves nothing to send.
TEST_F(DiagnosisRemoteSubscriptionTest, FailedCloseKeepsTheIdForTheNextAttempt) {
    {
        EventSubscription subscription(manager_, 8, options_, "");
        channel_.reply("subscription/unsubscribe",
                       ServiceChannelScript::error("not_found", "Not Found"));
        // Unlike at destruction, an explicit unsubscribe lets the error reply propagate.
        EXPECT_THROW(subscription.unsubscribe(), std::runtime_error);
        // It is still open, so the destructor at the end of this block sends id 8 a second time.
        EXPECT_TRUE(subscription.isSubscribed());
    }
    {
        EventSubscription subscription(manager_, 9, options_, "");
        // No reply is scripted here, and the test expects this close to succeed, so the destructor
        // sends nothing more for id 9.
        subscription.unsubscribe();
        EXPECT_FALSE(subscription.isSubscribed());
    }
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{
                                   R"(subscription/unsubscribe {"subscriptionId":8})",
                                   R"(subscription/unsubscribe {"subscriptionId":8})",
                                   R"(subscription/unsubscribe {"subscriptionId":9})",
                               }));
}

// Swapping hands the open subscription over; only its new holder closes it.
TEST_F(DiagnosisRemoteSubscriptionTest, SwapMovesTheOpenSubscription) {
    EventSubscription kept;
    {
        EventSubscription opened(manager_, 3, options_, "");
        kept.swap(opened);
        // The two objects now hold each other's former state, so opened is closed and its
        // destruction sends nothing.
        EXPECT_FALSE(opened.isSubscribed());
    }
    EXPECT_TRUE(kept.isSubscribed());
    EXPECT_TRUE(channel_.take().empty());
    EventMessages messages;
    channel_.reply("subscription/read", ServiceChannelScript::success(parse_json("[]")));
    // The read carries id 3, which shows the id moved with the swap; kept is destroyed after
    // take(), so its closing unsubscribe is not in this record.
    kept.readAll(messages, SubscriptionReadOption());
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{
                  R"(subscription/read {"readMultipleMessages":true,"subscriptionId":3})",
              }));
}

}  // namespace
}  // namespace vexa::robot_platforms::diagnosis
