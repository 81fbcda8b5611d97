/*
 * Runs a topic from several threads at once. Two publishers each send 2000 numbered payloads,
 * while an at_least_once reader, a resumable reader and a thread that keeps creating, moving and
 * dropping short-lived subscriptions all work on the same topic. A shared future releases every
 * thread together so their work overlaps. At the end both readers must hold every payload, each
 * publisher's in the order it published them, and the topic's last sequence number must equal the
 * total published.
 */
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "message/topic.h"

namespace vexa::message {
namespace {

// A payload is p * kPerPublisher + i, so payload / kPerPublisher gives the publisher and payload %
// kPerPublisher gives the position; for example, 2003 is publisher 1's fourth message.
constexpr int kPublishers = 2;
constexpr int kPerPublisher = 2000;

// Everything one reader took, read as the channel's readers do: lock, read, and wait on the topic
// when there is nothing new.
std::vector<int> read_until(Subscription<int>& subscription, std::size_t count) {
    std::vector<int> payloads;
    while (payloads.size() < count) {
        SubscriptionLock<int> lock(subscription);
        // A subscription that is no longer on a topic ends the loop with a failure, so the loop
        // never spins forever.
        if (lock.topic() == nullptr) {
            ADD_FAILURE() << "detached";
            break;
        }
        std::vector<Message<int>> messages;
        lock.topic()->readAll_(&subscription, messages);
        // The reader waits only when the first read found nothing, then reads once more; the lock
        // is scoped to one pass, so it is never held across passes.
        if (messages.empty() && lock.waitForPublish(50)) {
            lock.topic()->readAll_(&subscription, messages);
        }
        for (const auto& message : messages) {
            payloads.push_back(message.payload());
        }
    }
    return payloads;
}

TEST(TopicConcurrencyTest, ReadersMissNothingWhilePublishersAndChurnRun) {
    Topic<int> topic("concurrency");
    Subscription<int> everything = topic.subscribe({at_least_once, 30});
    Subscription<int> resumable = topic.subscribe({resumable_mode, 30});
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::atomic<bool> publishing{true};

    std::vector<std::thread> publishers;
    for (int p = 0; p < kPublishers; ++p) {
        publishers.emplace_back([&, p] {
            started.wait();
            for (int i = 0; i < kPerPublisher; ++i) {
                topic.publish(Message<int>(i, p * kPerPublisher + i));
            }
        });
    }
    // Subscriptions that come, move and go, some retired by the publishers as idle.
    std::thread churn([&] {
        started.wait();
        while (publishing.load()) {
            // With a time-out of 0 each of these can be retired by a publish at any moment, and
            // the null check on the lock's topic allows for that.
            Subscription<int> shortLived = topic.subscribe({at_most_once, 0});
            Subscription<int> moved(std::move(shortLived));
            Message<int> message;
            SubscriptionLock<int> lock(moved);
            if (lock.topic() != nullptr) {
                lock.topic()->read_(&moved, message);
            }
        }
    });
    std::future<std::vector<int>> acknowledged = std::async(std::launch::async, [&] {
        started.wait();
        std::vector<int> payloads;
        // ack holds the last sequence number taken. Passing it as the acknowledgement and ack + 1
        // as the start asks for the batch right after it, up to 100 messages.
        int64_t ack = 0;
        while (payloads.size() < kPublishers * kPerPublisher) {
            SubscriptionLock<int> lock(resumable);
            // A start of 0 would begin after the acknowledgement made before this call.
            auto result = lock.topic()->resumableRead_(&resumable, ack, ack + 1, 100);
            if (!result.messages && lock.waitForPublish(50)) {
                result = lock.topic()->resumableRead_(&resumable, ack, ack + 1, 100);
            }
            if (result.messages) {
                for (const auto& message : *result.messages) {
                    payloads.push_back(message.payload());
                }
                // The next call acknowledges up to the end of this batch, which lets the topic
                // stop keeping those messages.
                ack = result.seqNumRange.last;
            }
        }
        return payloads;
    });

    go.set_value();
    // The main thread is the at_least_once reader. Only after it has every payload are the
    // publishers joined and churn told to stop.
    const std::vector<int> payloads = read_until(everything, kPublishers * kPerPublisher);
    for (auto& publisher : publishers) {
        publisher.join();
    }
    // Churn stops only after both publishers finish, so subscription churn overlaps the whole
    // publishing period.
    publishing = false;
    churn.join();

    // Both readers' results go through the same checks.
    for (const std::vector<int>& got : {payloads, acknowledged.get()}) {
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kPublishers * kPerPublisher));
        // Each publisher's messages arrive complete and in its order.
        std::vector<int> next(kPublishers, 0);
        for (int payload : got) {
            const int p = payload / kPerPublisher;
            ASSERT_EQ(payload % kPerPublisher, next[p]);
            ++next[p];
        }
    }
    // Numbers count only messages published while someone was subscribed, which is all of them
    // here, because both subscriptions exist before go is set.
    EXPECT_EQ(topic.getLastSeqNum(), kPublishers * kPerPublisher);
}

}  // namespace
}  // namespace vexa::message
