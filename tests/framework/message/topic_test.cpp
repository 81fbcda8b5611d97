/*
 * Drives Topic and Subscription through table scenarios. Each Scenario holds a subscription's
 * options and a list of Steps: closures that publish, read under a SubscriptionLock, check the
 * kept sequence range, age the subscription or check that it is still attached. The remaining
 * tests cover several cases: numbering that starts only once someone subscribes, history trimmed
 * to the slowest reader, moving a subscription, detaching when the topic is destroyed,
 * Subscription::read on its own, and TopicManager sharing managers and topics by name.
 */
#include "message/topic.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message/topic_manager.h"
#include "system/util/time_utils.h"

namespace vexa::message {
namespace {

using IntTopic = Topic<int>;
using IntSubscription = Subscription<int>;

// One subscription on one topic; payloads are the publish count (1, 2, 3, ...).
struct Probe {
    IntTopic topic{"probe"};
    // The probe's subscription exists before the first publish, so published always equals the
    // topic's last sequence number; resumable compares serverLatestSeqNum against it.
    int published = 0;
};

using Step = std::function<void(Probe&, IntSubscription&)>;

Step publish(int count) {
    return [count](Probe& probe, IntSubscription&) {
        for (int i = 0; i < count; ++i) {
            ++probe.published;
            // The timestamp is 100 plus the payload, which read uses to tie each message to its
            // timestamp: the third message has payload 3 and timestamp 103.
            probe.topic.publish(Message<int>(100 + probe.published, probe.published));
        }
    };
}

// One read; 0 means nothing to read.
Step read(int expected) {
    return [expected](Probe&, IntSubscription& subscription) {
        SubscriptionLock<int> lock(subscription);
        ASSERT_NE(lock.topic(), nullptr);
        Message<int> message;
        // The topic's read_ is only called with the subscription's lock held, as in every step
        // here that reads.
        const bool gotOne = lock.topic()->read_(&subscription, message);
        EXPECT_EQ(gotOne ? message.payload() : 0, expected);
        if (gotOne) {
            EXPECT_EQ(message.timestamp(), 100u + static_cast<unsigned>(expected));
        }
    };
}

Step read_all(std::vector<int> expected) {
    return [expected](Probe&, IntSubscription& subscription) {
        SubscriptionLock<int> lock(subscription);
        ASSERT_NE(lock.topic(), nullptr);
        std::vector<Message<int>> messages;
        lock.topic()->readAll_(&subscription, messages);
        std::vector<int> payloads;
        for (const auto& message : messages) {
            payloads.push_back(message.payload());
        }
        EXPECT_EQ(payloads, expected);
    };
}

// A resumable read: the payloads of the batch and the acknowledged number afterwards.
Step resumable(int64_t ack, int64_t start, uint32_t maxCount, std::vector<int> expected,
               int64_t acknowledged) {
    return [=](Probe& probe, IntSubscription& subscription) {
        SubscriptionLock<int> lock(subscription);
        ASSERT_NE(lock.topic(), nullptr);
        const auto result = lock.topic()->resumableRead_(&subscription, ack, start, maxCount);
        std::vector<int> payloads;
        if (result.messages) {
            for (const auto& message : *result.messages) {
                payloads.push_back(message.payload());
            }
            // Payloads equal sequence numbers in a Probe, so the range's ends must match the first
            // and last payloads of the batch.
            EXPECT_EQ(result.seqNumRange.first, payloads.front());
            EXPECT_EQ(result.seqNumRange.last, payloads.back());
        } else {
            // A batch with no messages reports the range {-1, -1}.
            EXPECT_EQ(result.seqNumRange, (message_seq_num_range_t{-1, -1}));
        }
        EXPECT_EQ(payloads, expected);
        EXPECT_EQ(result.serverLastAckSeqNum, acknowledged);
        EXPECT_EQ(result.serverLatestSeqNum, probe.published);
    };
}

// The numbers of the oldest and newest message the topic keeps.
Step kept(int64_t first, int64_t last) {
    return [=](Probe&, IntSubscription& subscription) {
        EXPECT_EQ(subscription.attachedTopic()->getKeptSeqNumRange(),
                  (message_seq_num_range_t{first, last}));
    };
}

// Moves the subscription's last activity into the past, as if it had been idle that long.
Step idle_for_ms(int64_t milliseconds) {
    return [=](Probe& probe, IntSubscription& subscription) {
        SubscriptionLock<int> lock(subscription);
        ASSERT_EQ(lock.topic(), &probe.topic);
        // The offset is in nanoseconds (milliseconds times 1000000), so idle_for_ms(900) moves
        // lastActiveTime back by 900000000. The change is made under the lock, after checking the
        // subscription is still on the probe's topic.
        subscription.lastActiveTime() -= milliseconds * 1000000;
    };
}

Step attached(bool expected) {
    return [=](Probe&, IntSubscription& subscription) {
        EXPECT_EQ(subscription.attachedTopic() != nullptr, expected);
    };
}

struct Scenario {
    const char* what;
    SubscriptionOptions options;
    std::vector<Step> steps;
};

TEST(TopicTest, QualityOfServiceScenarios) {
    // In the idle scenario the time-out is 1 second, so 900 ms of idleness keeps the subscription.
    // After 1001 ms it is still attached until the next publish, which retires it. Ten published
    // with resumable(4, 0, 2, ...) keep 4 to 10: the acknowledged entry itself stays.
    const Scenario scenarios[] = {
        {"at most once takes the newest and skips the rest",
         {at_most_once, 30},
         {publish(3), read(3), read(0), kept(3, 3), publish(1), read(4), read(0)}},
        {"at most once: publishing alone never trims",
         {at_most_once, 30},
         {publish(10), kept(1, 10), read(10), kept(10, 10)}},
        {"at least once reads every message in order",
         {at_least_once, 30},
         {publish(3), read(1), read(2), kept(2, 3), read(3), read(0), kept(3, 3)}},
        {"at least once reads all at once",
         {at_least_once, 30},
         {publish(3), read_all({1, 2, 3}), read_all({}), kept(3, 3), publish(2), read(4)}},
        {"exact once behaves as at least once",
         {exact_once, 30},
         {publish(2), read(1), read(2), read(0)}},
        {"resumable: reads move nothing, acknowledgements do",
         {resumable_mode, 30},
         {publish(10), resumable(0, 0, 4, {1, 2, 3, 4}, 0),
          resumable(0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0),
          // The batch starts after the acknowledgement made before this call.
          resumable(4, 0, 2, {1, 2}, 4), kept(4, 10), resumable(0, 0, 0, {5, 6, 7, 8, 9, 10}, 4),
          // Read again by an explicit start while kept; a start below the oldest gives the oldest.
          resumable(0, 1, 2, {4, 5}, 4),
          // Never backwards, never beyond the newest number.
          resumable(2, 9, 0, {9, 10}, 4), resumable(-1, 9, 0, {9, 10}, 4),
          resumable(99, 0, 0, {5, 6, 7, 8, 9, 10}, 10), kept(10, 10), resumable(0, 0, 0, {}, 10)}},
        {"idle past the time-out: retired at the next publish",
         {at_least_once, 1},
         {publish(1), idle_for_ms(900), publish(1), attached(true), read_all({1, 2}),
          idle_for_ms(1001), attached(true), publish(1), attached(false)}},
        {"a time-out of 0 retires at the first later publish",
         {at_most_once, 0},
         {idle_for_ms(1), publish(1), attached(false)}},
    };
    // Each scenario gets its own Probe and subscription, so numbering restarts at 1 and no state
    // carries between rows; SCOPED_TRACE names the scenario in any failure.
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        Probe probe;
        IntSubscription subscription = probe.topic.subscribe(scenario.options);
        for (const Step& step : scenario.steps) {
            step(probe, subscription);
        }
    }
}

TEST(TopicTest, NumbersOnlyMessagesSomeoneSubscribedFor) {
    IntTopic topic("numbers");
    topic.publish(Message<int>(1, 1));
    // A publish with no subscriber is neither numbered nor kept, so the last number stays 0 and
    // the kept range is {-1, -1}.
    EXPECT_EQ(topic.getLastSeqNum(), 0);
    EXPECT_EQ(topic.getKeptSeqNumRange(), (message_seq_num_range_t{-1, -1}));

    IntSubscription first = topic.subscribe({at_least_once, 30});
    topic.publish(Message<int>(2, 2));
    EXPECT_EQ(topic.getLastSeqNum(), 1);
    IntSubscription late = topic.subscribe({at_least_once, 30});
    // late subscribed after message 1 was numbered, so it reads only message 3 and gets no earlier
    // history.
    topic.publish(Message<int>(3, 3));

    std::vector<Message<int>> messages;
    {
        SubscriptionLock<int> lock(late);
        lock.topic()->readAll_(&late, messages);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].payload(), 3);
}

TEST(TopicTest, HistoryStaysUntilTheSlowestReaderHasIt) {
    IntTopic topic("history");
    IntSubscription newest = topic.subscribe({at_most_once, 30});
    IntSubscription everything = topic.subscribe({at_least_once, 30});
    for (int i = 1; i <= 4; ++i) {
        topic.publish(Message<int>(i, i));
    }
    Message<int> message;
    {
        SubscriptionLock<int> lock(newest);
        // The at_most_once reader jumps to 4, but nothing is trimmed while the at_least_once
        // reader has read nothing.
        ASSERT_TRUE(topic.read_(&newest, message));
    }
    EXPECT_EQ(message.payload(), 4);
    EXPECT_EQ(topic.getKeptSeqNumRange(), (message_seq_num_range_t{1, 4}));
    {
        SubscriptionLock<int> lock(everything);
        ASSERT_TRUE(topic.read_(&everything, message));
        ASSERT_TRUE(topic.read_(&everything, message));
    }
    // The entry equal to the smallest last read number stays.
    EXPECT_EQ(topic.getKeptSeqNumRange(), (message_seq_num_range_t{2, 4}));

    // Without the history reader only the newest message stays.
    { IntSubscription gone = std::move(everything); }
    // Destroying the history reader takes it off the topic; the remaining reader is at 4, so only
    // 4 stays and the topic counts one subscription.
    EXPECT_EQ(topic.getKeptSeqNumRange(), (message_seq_num_range_t{4, 4}));
    EXPECT_EQ(topic.getSubscriptionCount(), 1u);
}

TEST(TopicTest, AMovedSubscriptionKeepsItsUuidAndPlace) {
    IntTopic topic("move");
    IntSubscription original = topic.subscribe({at_least_once, 30});
    const std::string uuid = *original.uuid();
    topic.publish(Message<int>(1, 1));

    // The moved-from subscription gets a different uuid and no topic, while the topic still counts
    // one subscription, now reached through moved.
    IntSubscription moved(std::move(original));
    EXPECT_EQ(*moved.uuid(), uuid);
    EXPECT_NE(*original.uuid(), uuid);
    EXPECT_EQ(original.attachedTopic(), nullptr);
    EXPECT_EQ(moved.attachedTopic(), &topic);
    EXPECT_EQ(moved.options(), (SubscriptionOptions{at_least_once, 30}));
    EXPECT_EQ(topic.getSubscriptionCount(), 1u);

    Message<int> message;
    SubscriptionLock<int> lock(moved);
    ASSERT_TRUE(topic.read_(&moved, message));
    EXPECT_EQ(message.payload(), 1);
}

TEST(TopicTest, SubscriptionsEndDetachedWhenTheirTopicGoes) {
    auto topic = std::make_unique<IntTopic>("short-lived");
    IntSubscription subscription = topic->subscribe({at_least_once, 30});
    // Destroying the topic detaches its subscriptions, so a later lock yields a null topic.
    topic.reset();
    EXPECT_EQ(subscription.attachedTopic(), nullptr);
    SubscriptionLock<int> lock(subscription);
    EXPECT_EQ(lock.topic(), nullptr);
}

// A subscription reads by itself what a read under its lock gives, and nothing once detached.
TEST(TopicTest, ASubscriptionReadsOneMessageByItsQualityOfService) {
    auto topic = std::make_unique<IntTopic>("reader");
    IntSubscription inOrder = topic->subscribe({at_least_once, 30});
    IntSubscription newest = topic->subscribe({at_most_once, 30});
    topic->publish(Message<int>(7, 1));
    topic->publish(Message<int>(8, 2));
    Message<int> message;
    ASSERT_TRUE(inOrder.read(message));
    EXPECT_EQ(message.payload(), 1);
    EXPECT_EQ(message.timestamp(), 7u);
    ASSERT_TRUE(newest.read(message));
    EXPECT_EQ(message.payload(), 2);
    // at_most_once already took the newest, so its second read finds nothing, while the
    // at_least_once subscription still goes on to message 2.
    EXPECT_FALSE(newest.read(message));
    ASSERT_TRUE(inOrder.read(message));
    EXPECT_EQ(message.payload(), 2);
    EXPECT_FALSE(inOrder.read(message));

    topic->publish(Message<int>(9, 3));
    topic.reset();
    // Once the topic is gone, read returns false and leaves message as it was, even though message
    // 3 had been published.
    EXPECT_FALSE(inOrder.read(message));
    EXPECT_EQ(message.payload(), 2);
}

TEST(TopicManagerTest, OneManagerPerNameAndOneTopicPerNameAndType) {
    EXPECT_EQ(TopicManager::managerFor("topic_manager_test"),
              TopicManager::managerFor("topic_manager_test"));
    EXPECT_NE(TopicManager::managerFor("topic_manager_test"), TopicManager::defaultManager());
    EXPECT_EQ(TopicManager::defaultManager(), TopicManager::managerFor("default"));

    auto manager = TopicManager::managerFor("topic_manager_test");
    Topic<int>& numbers = manager->getOrCreateTopic<int>("shared");
    EXPECT_EQ(&manager->getOrCreateTopic<int>("shared"), &numbers);
    EXPECT_EQ(numbers.getName(), "shared");
    Subscription<int> subscription = numbers.subscribe({at_most_once, 30});

    // The same name with another payload type replaces the topic.
    Topic<std::string>& texts = manager->getOrCreateTopic<std::string>("shared");
    EXPECT_EQ(texts.getSubscriptionCount(), 0u);
    // Dropping the int topic detaches its subscription, and the new string topic starts with no
    // subscriptions.
    EXPECT_EQ(subscription.attachedTopic(), nullptr);
    EXPECT_EQ(&manager->getOrCreateTopic<std::string>("shared"), &texts);
}

}  // namespace
}  // namespace vexa::message
