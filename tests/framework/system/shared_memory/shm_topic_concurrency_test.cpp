#include "system/shared_memory/shm_topic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/system/shared_memory/shm_test_payloads.h"
#include "framework/system/shared_memory/shm_test_support.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/util/time_utils.h"

namespace vexa::system::shared_memory::test {
namespace {

using NodeMessage = message::Message<ShmTestNode>;

constexpr int32_t kPublished = 3000;

// What one reader thread saw: the values it read, in the order it read them.
struct ReaderRun {
    ReaderRun(std::string runName, std::function<bool(std::vector<int32_t>&)> runPoll)
        : name(std::move(runName)), poll(std::move(runPoll)) {}

    std::string name;
    std::function<bool(std::vector<int32_t>&)> poll;
    std::vector<int32_t> values;
    bool finished = false;
};

// Polls until the last value arrives (at most 60 s), yielding between empty polls.
void read_until_last(ReaderRun& run) {
    const int64_t deadline = util::high_resolution_clock::get_time_in_ms() + 60000;
    while (util::high_resolution_clock::get_time_in_ms() < deadline) {
        if (!run.poll(run.values)) {
            std::this_thread::yield();
        } else if (!run.values.empty() && run.values.back() == kPublished) {
            run.finished = true;
            return;
        }
    }
}

// A publisher thread and reader threads on one topic, each reader with a subscription of its own
// and polling as fast as it can: readers see a message only once it is whole, a queue's in-order
// and read-all readers get every message once and in order, and a newest-message reader (and
// every reader of a singleton) sees values only rise, up to the last.
TEST(ShmTopicConcurrencyTest, PollingReadersSeeEveryMessageInOrderWhileAPublisherPublishes) {
    for (const ShmTopicQos qos : {ShmTopicQosQueue, ShmTopicQosSingleton}) {
        SCOPED_TRACE(qos == ShmTopicQosQueue ? "queue" : "singleton");
        ShmTestName name;
        SharedMemory memory;
        ASSERT_TRUE(memory.init(MemoryAccessRightOwner, name.name(), 4 << 20));
        const auto manager = memory.getTopicManager();
        const auto publisher = manager->getOrCreateTopic<ShmTestNode>("stream", qos);
        const auto readerTopic = manager->getOrCreateTopic<ShmTestNode>("stream", qos);
        ASSERT_TRUE(publisher && readerTopic);
        ShmSubscriptionOptions options;
        options.timeoutInSeconds = -1;
        options.readMode = ShmReadModeInOrder;
        const auto inOrder = readerTopic->subscribe(options);
        options.readMode = ShmReadModeLatest;
        const auto latest = readerTopic->subscribe(options);
        const auto all = readerTopic->subscribe(options);
        ASSERT_TRUE(inOrder && latest && all);

        // Each message carries its value twice, so a torn copy shows.
        const auto take = [](const NodeMessage& message, std::vector<int32_t>& values) {
            const ShmTestNode& node = message.payload();
            values.push_back(node.id == node.val ? node.val : -1);
        };
        std::vector<ReaderRun> runs = {
            {"in order",
             [&](std::vector<int32_t>& values) {
                 NodeMessage message;
                 return inOrder->read(message) && (take(message, values), true);
             }},
            {"latest",
             [&](std::vector<int32_t>& values) {
                 NodeMessage message;
                 return latest->read(message) && (take(message, values), true);
             }},
            {"read all",
             [&](std::vector<int32_t>& values) {
                 std::vector<NodeMessage> messages;
                 if (!all->readAll(messages)) {
                     return false;
                 }
                 for (const NodeMessage& message : messages) {
                     take(message, values);
                 }
                 return true;
             }},
        };
        std::vector<std::thread> readers;
        for (ReaderRun& run : runs) {
            readers.emplace_back(read_until_last, std::ref(run));
        }
        std::thread writer([&publisher] {
            for (int32_t val = 1; val <= kPublished; ++val) {
                ShmTestNode node;
                node.id = val;
                node.val = val;
                if (!publisher->publish(node)) {
                    return;
                }
            }
        });
        writer.join();
        for (std::thread& reader : readers) {
            reader.join();
        }

        for (const ReaderRun& run : runs) {
            SCOPED_TRACE(run.name);
            EXPECT_TRUE(run.finished);
            ASSERT_FALSE(run.values.empty());
            const bool everyMessage = qos == ShmTopicQosQueue && run.name != "latest";
            if (everyMessage) {
                ASSERT_EQ(static_cast<std::size_t>(kPublished), run.values.size());
            }
            int32_t previous = 0;
            for (const int32_t value : run.values) {
                if (everyMessage) {
                    ASSERT_EQ(previous + 1, value);
                } else {
                    ASSERT_GT(value, previous);
                }
                previous = value;
            }
        }
        if (qos == ShmTopicQosQueue) {
            EXPECT_EQ(0u, publisher->data_->messages_.size());
        }
    }
}

}  // namespace
}  // namespace vexa::system::shared_memory::test
