/*
 * Tests for shared-memory topics, each run on an owner segment of its own: lookup and deletion by
 * name or by handle, singleton and queue retention, idle time-outs, the queue cap and payload
 * cache, message id wraparound, a full segment, the byte layout of topic data, and payloads
 * holding segment text. Tests reach into topic data (data_, messages_, subscriptions_,
 * freePayloads_, lastId_) and rewrite subscription records to stage states such as idleness or a
 * reader left behind. They then check the result through reads, publishes, captured log lines and
 * the segment's free byte count.
 */
#include "system/shared_memory/shm_topic.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/system/shared_memory/shm_test_payloads.h"
#include "framework/system/shared_memory/shm_test_support.h"
#include "support/log_capture.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/util/time_utils.h"

namespace vexa::system::shared_memory::test {
namespace {

using vexa::test::LogCapture;
using NodeMessage = message::Message<ShmTestNode>;

// One owner segment per test.
class ShmTopicTest : public testing::Test {
protected:
    void SetUp() override {
        // If init fails, the assertion skips the test body, and the manager is fetched only from a
        // segment that mapped.
        ASSERT_TRUE(memory_.init(MemoryAccessRightOwner, name_.name(), segmentSize()));
        manager_ = memory_.getTopicManager();
    }
    // name_ is declared before memory_, so it is destroyed after it, and unlinks both
    // shared-memory objects only once the segment is gone.
    void TearDown() override { memory_.destroy(); }
    // Virtual so that a derived fixture can pick another size; 4 << 20 is 4 MiB.
    virtual int32_t segmentSize() const { return 4 << 20; }

    template <typename T = ShmTestNode>
    boost::shared_ptr<ShmTopic<T>> topic(const std::string& name, ShmTopicQos qos) {
        auto made = manager_->getOrCreateTopic<T>(name, qos);
        // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function;
        // a failed lookup is recorded and a null pointer is returned.
        EXPECT_TRUE(made);
        return made;
    }

    static ShmTestNode node(int32_t val) {
        ShmTestNode made;
        // A fixed id lets tests check that a field other than val survives the trip through the
        // topic.
        made.id = 11;
        made.val = val;
        return made;
    }

    // The tests pass read modes as raw numbers: the reads below show that 0 gets the newest
    // message and 1 reads in order.
    static ShmSubscriptionOptions options(int32_t readMode, int32_t timeoutInSeconds) {
        ShmSubscriptionOptions made;
        made.readMode = readMode;
        made.timeoutInSeconds = timeoutInSeconds;
        return made;
    }

    // The subscription records of a topic, oldest handle first.
    std::vector<ShmSubscriptionData*> records(ShmTopicData* data) {
        std::vector<ShmSubscriptionData*> found;
        // Each handle in subscriptions_ is taken as an offset from 16 bytes before the segment's
        // mapped address. The pointers reach the live records, so writing through them changes
        // what the topic sees.
        char* base = static_cast<char*>(memory_.getMemory()->get_address()) - 16;
        for (const int64_t handle : data->subscriptions_) {
            found.push_back(reinterpret_cast<ShmSubscriptionData*>(base + handle));
        }
        return found;
    }

    // Tests compare this before and after, to show that everything a topic allocated went back to
    // the segment.
    std::size_t freeBytes() { return memory_.getMemory()->get_free_memory(); }

    ShmTestName name_;
    SharedMemory memory_;
    boost::shared_ptr<ShmTopicManager> manager_;
};

TEST_F(ShmTopicTest, TopicsAreFoundByNameAndDeletedByHandleOrName) {
    const std::size_t before = freeBytes();
    auto first = topic("topic_test", ShmTopicQosSingleton);
    EXPECT_TRUE(manager_->containsTopic("topic_test"));
    // The second call finds the same data and keeps the first quality of service.
    auto again = topic("topic_test", ShmTopicQosQueue);
    EXPECT_EQ(first->data_, again->data_);
    EXPECT_EQ(ShmTopicQosSingleton, again->data_->qos_);
    first->subscribe(options(0, 30));
    ASSERT_TRUE(first->publish(node(1)));
    // Deleting by handle, with a subscription and a message still in place, nulls data_ and
    // restores every byte.
    manager_->deleteTopic(first);
    EXPECT_FALSE(manager_->containsTopic("topic_test"));
    EXPECT_EQ(nullptr, first->data_);
    EXPECT_EQ(before, freeBytes());

    auto second = topic("topic_test2", ShmTopicQosQueue);
    ASSERT_TRUE(second->publish(node(1)));
    const auto subscription = second->subscribe(options(1, 30));
    ASSERT_TRUE(second->publish(node(2)));
    subscription->unsubscribe();
    second.reset();
    // The capture spans deletion by name and deletion of a name never created; neither call may
    // log anything.
    LogCapture log({"vexa.system.SharedMemory"});
    manager_->deleteTopic<ShmTestNode>("topic_test2");
    manager_->deleteTopic<ShmTestNode>("never_made");
    EXPECT_FALSE(manager_->containsTopic("topic_test2"));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(before, freeBytes());
}

TEST_F(ShmTopicTest, SingletonKeepsTheNewestMessageInPlace) {
    auto single = topic("topic_test", ShmTopicQosSingleton);
    auto sub = single->subscribe(options(0, 30));
    auto inOrder = single->subscribe(options(1, 30));
    auto sub3 = single->subscribe(options(0, 5));
    NodeMessage shmsg;
    // Before any publish, a read returns false.
    EXPECT_FALSE(sub->read(shmsg));

    // The time window around the publish shows that a message published without a timestamp is
    // stamped with the current time in ms.
    const int64_t before = util::high_resolution_clock::get_time_in_ms();
    ASSERT_TRUE(single->publish(node(22)));
    EXPECT_TRUE(inOrder->read(shmsg));
    EXPECT_EQ(22, shmsg.payload().val);
    EXPECT_GE(static_cast<int64_t>(shmsg.timestamp()), before);
    EXPECT_LE(static_cast<int64_t>(shmsg.timestamp()),
              util::high_resolution_clock::get_time_in_ms());

    const std::size_t afterFirst = freeBytes();
    ASSERT_TRUE(single->publish(NodeMessage(1234, node(23))));
    ASSERT_TRUE(single->publish(node(24)));
    ASSERT_TRUE(single->publish(NodeMessage(5678, node(25))));
    // The free byte count does not change: the one message is overwritten in place. Its messageId
    // still counts every publish, so it reads 4 after four publishes.
    EXPECT_EQ(afterFirst, freeBytes());
    ASSERT_EQ(1u, single->data_->messages_.size());
    EXPECT_EQ(4, single->data_->messages_.front().messageId);

    // sub reads in mode 0, so it gets only the newest message, with its supplied timestamp 5678,
    // and then false.
    EXPECT_TRUE(sub->read(shmsg));
    EXPECT_EQ(11, shmsg.payload().id);
    EXPECT_EQ(25, shmsg.payload().val);
    EXPECT_EQ(5678u, shmsg.timestamp());
    EXPECT_FALSE(sub->read(shmsg));
    // In order on a singleton: the one message, once per publish.
    EXPECT_TRUE(inOrder->read(shmsg));
    EXPECT_EQ(25, shmsg.payload().val);
    EXPECT_FALSE(inOrder->read(shmsg));

    EXPECT_EQ(3u, single->data_->subscriptions_.size());
    // Unsubscribing drops the record at once (3 to 2), and the handle reads nothing afterwards.
    sub3->unsubscribe();
    EXPECT_FALSE(sub3->read(shmsg));
    EXPECT_EQ(2u, single->data_->subscriptions_.size());
    std::vector<NodeMessage> msgs;
    ASSERT_TRUE(single->publish(node(26)));
    ASSERT_TRUE(sub->readAll(msgs));
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ(26, msgs[0].payload().val);
    // With nothing new, readAll returns false and leaves msgs empty rather than holding the last
    // batch.
    EXPECT_FALSE(sub->readAll(msgs));
    EXPECT_TRUE(msgs.empty());
}

// Messages go only when the slowest subscription has read them: with four subscriptions the
// queue holds 3, 3, 2, 1, 0 along the reads.
TEST_F(ShmTopicTest, QueueRetiresWhatEverySubscriptionHasRead) {
    auto tpc = topic("topic_test_queue", ShmTopicQosQueue);
    auto sub1 = tpc->subscribe(options(0, 30));
    auto sub2 = tpc->subscribe(options(1, 30));
    auto sub3 = tpc->subscribe(options(0, 30));
    auto sub4 = tpc->subscribe(options(0, 1));
    NodeMessage shmsg;
    ASSERT_FALSE(sub1->read(shmsg));
    const int64_t ts1 = util::high_resolution_clock::get_time_in_ms();
    ASSERT_TRUE(tpc->publish(NodeMessage(ts1, node(21))));
    ASSERT_TRUE(tpc->publish(node(22)));
    ASSERT_TRUE(tpc->publish(NodeMessage(ts1 + 10, node(23))));

    // sub1 reads in mode 0 and gets the newest, 23, but all three messages stay because the others
    // have not read them.
    ASSERT_TRUE(sub1->read(shmsg));
    EXPECT_EQ(23, shmsg.payload().val);
    EXPECT_EQ(static_cast<uint64_t>(ts1 + 10), shmsg.timestamp());
    EXPECT_EQ(3u, tpc->data_->messages_.size());
    ASSERT_TRUE(sub2->read(shmsg));
    EXPECT_EQ(21, shmsg.payload().val);
    EXPECT_EQ(static_cast<uint64_t>(ts1), shmsg.timestamp());
    EXPECT_EQ(3u, tpc->data_->messages_.size());

    std::vector<NodeMessage> outResult;
    // readAll returns every unread message in publish order.
    ASSERT_TRUE(sub3->readAll(outResult));
    ASSERT_EQ(3u, outResult.size());
    EXPECT_EQ(21, outResult[0].payload().val);
    EXPECT_EQ(22, outResult[1].payload().val);
    EXPECT_EQ(23, outResult[2].payload().val);
    EXPECT_EQ(static_cast<uint64_t>(ts1 + 10), outResult[2].timestamp());

    ASSERT_TRUE(sub4->read(shmsg));
    // Now every subscription is past 21 (sub2 read it, and the others read 23 or everything), so
    // it goes and 2 remain.
    EXPECT_EQ(2u, tpc->data_->messages_.size());
    ASSERT_TRUE(sub2->read(shmsg));
    EXPECT_EQ(22, shmsg.payload().val);
    EXPECT_EQ(1u, tpc->data_->messages_.size());
    ASSERT_TRUE(sub2->read(shmsg));
    EXPECT_EQ(0u, tpc->data_->messages_.size());

    // sub4 (time-out 1 s) last read 1.1 s ago: the next publish removes it.
    records(tpc->data_)[3]->lastAccessTime -= 1100;
    {
        LogCapture log({"vexa.system.SharedMemory"});
        EXPECT_TRUE(tpc->publish(node(24)));
        EXPECT_EQ(std::vector<std::string>{"subscription timeout, remove it."}, log.messages());
    }
    // Of the three left, sub4 is gone and its handle reads false.
    EXPECT_EQ(3u, tpc->data_->subscriptions_.size());
    EXPECT_FALSE(sub4->read(shmsg));
    ASSERT_TRUE(sub2->read(shmsg));
    EXPECT_EQ(24, shmsg.payload().val);

    // The slowest reader holds messages back; when it goes, the rest is retired at once.
    EXPECT_EQ(1u, tpc->data_->messages_.size());
    sub3->unsubscribe();
    EXPECT_EQ(1u, tpc->data_->messages_.size());
    // Dropping the last handle to sub1 unsubscribes it: the message it held back is retired, and
    // one subscription remains.
    sub1.reset();
    EXPECT_EQ(0u, tpc->data_->messages_.size());
    EXPECT_EQ(1u, tpc->data_->subscriptions_.size());
}

TEST_F(ShmTopicTest, IdleTimeOutsAreCountedIn64Bits) {
    auto tpc = topic("idle", ShmTopicQosQueue);
    auto never = tpc->subscribe(options(0, -1));
    auto long_ = tpc->subscribe(options(0, INT_MAX));
    auto thirty = tpc->subscribe(options(0, 30));
    // Ten days idle: only the 30-s subscription goes (INT_MAX * 1000 wraps in 32 bits).
    for (ShmSubscriptionData* record : records(tpc->data_)) {
        // 864000000 ms is ten days. The INT_MAX-second time-out is about 2.1e12 ms, which outlasts
        // that only if it is counted in 64 bits.
        record->lastAccessTime -= 864000000;
    }
    ASSERT_TRUE(tpc->publish(node(1)));
    EXPECT_EQ(2u, tpc->data_->subscriptions_.size());
    NodeMessage shmsg;
    EXPECT_TRUE(never->read(shmsg));
    EXPECT_TRUE(long_->read(shmsg));
    EXPECT_FALSE(thirty->read(shmsg));
    // One read 29 s ago keeps a 30-s subscription.
    auto fresh = tpc->subscribe(options(0, 30));
    // The new record comes last, because records() lists the oldest handle first.
    records(tpc->data_).back()->lastAccessTime -= 29000;
    ASSERT_TRUE(tpc->publish(node(2)));
    EXPECT_EQ(3u, tpc->data_->subscriptions_.size());
}

TEST_F(ShmTopicTest, QueueIsCappedAndRecyclesPayloadsLastReleasedFirst) {
    auto tpc = topic("capped", ShmTopicQosQueue);
    // One publish over the cap of 10000 drops the first message; ids start at 1, so the front is
    // id 2.
    for (int i = 1; i <= 10001; ++i) {
        ASSERT_TRUE(tpc->publish(node(i)));
    }
    ASSERT_EQ(10000u, tpc->data_->messages_.size());
    EXPECT_EQ(2, tpc->data_->messages_.front().messageId);
    EXPECT_EQ(10001, tpc->data_->messages_.back().messageId);

    // An in-order reader that fell behind the window goes on with the oldest kept message.
    auto behind = tpc->subscribe(options(1, 30));
    // A lastReadId of 0 lies before the oldest kept id, so this reader sits outside the window.
    records(tpc->data_)[0]->lastReadId = 0;
    NodeMessage shmsg;
    ASSERT_TRUE(behind->read(shmsg));
    EXPECT_EQ(2, shmsg.payload().val);
    std::vector<NodeMessage> rest;
    ASSERT_TRUE(behind->readAll(rest));
    EXPECT_EQ(9999u, rest.size());
    // With only one subscription, reading everything retires the whole queue.
    EXPECT_EQ(0u, tpc->data_->messages_.size());
    // The test pins the payload cache at 1600 entries after retiring 10000 messages.
    EXPECT_EQ(1600u, tpc->data_->freePayloads_.size());

    const int64_t lastReleased = tpc->data_->freePayloads_.back();
    const std::size_t freeBefore = freeBytes();
    ASSERT_TRUE(tpc->publish(node(1)));
    // The next publish takes the entry at the back of the cache, the one released last, and
    // allocates no new bytes.
    EXPECT_EQ(lastReleased, tpc->data_->messages_.back().payload);
    EXPECT_EQ(freeBefore, freeBytes());
}

// A topic that has published 2^31 messages: its ids wrap from INT32_MAX to INT32_MIN, and every
// read mode goes on in order, a reader behind the kept window included, while read messages are
// still retired.
TEST_F(ShmTopicTest, MessageIdsWrapAroundWithoutLosingOrder) {
    auto tpc = topic("wrap", ShmTopicQosQueue);
    // The next id is INT32_MAX, so the four publishes get INT32_MAX, INT32_MIN, INT32_MIN + 1 and
    // INT32_MIN + 2.
    tpc->data_->lastId_ = INT32_MAX - 1;
    auto latest = tpc->subscribe(options(ShmReadModeLatest, 30));
    auto inOrder = tpc->subscribe(options(ShmReadModeInOrder, 30));
    // Subscribed with the newest-message mode but read through readAll, which still returns all
    // four messages.
    auto all = tpc->subscribe(options(ShmReadModeLatest, 30));
    auto behind = tpc->subscribe(options(ShmReadModeInOrder, 30));
    // A last read id 999 below the first kept id places this reader behind the window, across the
    // wrap.
    records(tpc->data_)[3]->lastReadId = INT32_MAX - 1000;
    for (int32_t val = 1; val <= 4; ++val) {
        ASSERT_TRUE(tpc->publish(node(val)));
    }
    EXPECT_EQ(INT32_MAX, tpc->data_->messages_.front().messageId);
    EXPECT_EQ(INT32_MIN + 2, tpc->data_->messages_.back().messageId);

    NodeMessage shmsg;
    ASSERT_TRUE(latest->read(shmsg));
    EXPECT_EQ(4, shmsg.payload().val);
    EXPECT_FALSE(latest->read(shmsg));
    ASSERT_TRUE(behind->read(shmsg));
    EXPECT_EQ(1, shmsg.payload().val);
    std::vector<NodeMessage> read;
    ASSERT_TRUE(all->readAll(read));
    ASSERT_EQ(4u, read.size());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(i + 1, read[i].payload().val);
    }
    EXPECT_FALSE(all->readAll(read));
    for (int32_t val = 1; val <= 4; ++val) {
        ASSERT_TRUE(inOrder->read(shmsg));
        EXPECT_EQ(val, shmsg.payload().val);
    }
    EXPECT_FALSE(inOrder->read(shmsg));
    // Three messages are kept because behind has read only the first.
    EXPECT_EQ(3u, tpc->data_->messages_.size());
    ASSERT_TRUE(behind->readAll(read));
    EXPECT_EQ(3u, read.size());
    EXPECT_EQ(0u, tpc->data_->messages_.size());

    // A singleton's one message, once per publish, across the wrap as well.
    auto single = topic("wrap_single", ShmTopicQosSingleton);
    // The next publish wraps to INT32_MIN.
    single->data_->lastId_ = INT32_MAX;
    auto singleInOrder = single->subscribe(options(ShmReadModeInOrder, 30));
    ASSERT_TRUE(single->publish(node(5)));
    EXPECT_EQ(INT32_MIN, single->data_->messages_.back().messageId);
    EXPECT_TRUE(singleInOrder->read(shmsg));
    EXPECT_FALSE(singleInOrder->read(shmsg));
    ASSERT_TRUE(single->publish(node(6)));
    EXPECT_TRUE(singleInOrder->read(shmsg));
    EXPECT_EQ(6, shmsg.payload().val);
}

class ShmSmallSegmentTopicTest : public ShmTopicTest {
protected:
    // One ShmLargeTestNode, at over 102400 bytes, fits in 180000 bytes, and two do not.
    int32_t segmentSize() const override { return 180000; }
};

// Room for one large payload, not two: the refusal is a false result that uses no message id.
TEST_F(ShmSmallSegmentTopicTest, FullSegmentRefusesAPublishWithoutUsingAnId) {
    auto tpc = topic<ShmLargeTestNode>("topic_test_large", ShmTopicQosQueue);
    auto sub = tpc->subscribe(options(1, 30));
    ASSERT_TRUE(tpc->publish(ShmLargeTestNode()));
    {
        LogCapture log({"vexa.system.SharedMemory"});
        EXPECT_FALSE(tpc->publish(ShmLargeTestNode()));
        const std::vector<std::string> lines = log.messages();
        ASSERT_EQ(1u, lines.size());
        // rfind with start position 0 is a starts-with test on the log line.
        EXPECT_EQ(0u, lines[0].rfind("create anonymous object error:", 0)) << lines[0];
        EXPECT_NE(std::string::npos,
                  lines[0].find("ShmLargeTestNodeE, exception: boost::interprocess::bad_alloc"))
            << lines[0];
    }
    // lastId_ is still 1, so the refused publish took no id.
    EXPECT_EQ(1, tpc->data_->lastId_);
    message::Message<ShmLargeTestNode> shmsg;
    ASSERT_TRUE(sub->read(shmsg));
    // The read payload went to the cache and carries the next message: ids stay gapless.
    ShmLargeTestNode next;
    next.val = 7;
    ASSERT_TRUE(tpc->publish(next));
    ASSERT_TRUE(sub->read(shmsg));
    EXPECT_EQ(7, shmsg.payload().val);
    EXPECT_EQ(2, tpc->data_->lastId_);
}

// Processes of other builds share a topic's bytes: the publish sequence took padding behind the
// last id, and nothing else moved.
TEST_F(ShmTopicTest, TopicDataKeepsItsLayout) {
    auto tpc = topic("layout", ShmTopicQosQueue);
    const ShmTopicData& data = *tpc->data_;
    // Gives a field's byte offset from the start of the topic data.
    const auto offset = [&data](const void* field) {
        return static_cast<const char*>(field) - reinterpret_cast<const char*>(&data);
    };
    EXPECT_EQ(264u, sizeof(ShmTopicData));
    EXPECT_EQ(8u, alignof(ShmTopicData));
    const std::vector<std::pair<const char*, std::ptrdiff_t>> fields = {
        {"name_", offset(&data.name_)},
        {"qos_", offset(&data.qos_)},
        {"destroyed_", offset(&data.destroyed_)},
        {"changing_", offset(&data.changing_)},
        {"subscriptions_", offset(&data.subscriptions_)},
        {"messages_", offset(&data.messages_)},
        {"lastId_", offset(&data.lastId_)},
        {"publishSequence_", offset(&data.publishSequence_)},
        {"lockTime_", offset(&data.lockTime_)},
        {"mutex_", offset(&data.mutex_)},
        {"freePayloads_", offset(&data.freePayloads_)},
    };
    // Matched by index to fields, so a failure names the field whose offset moved.
    const std::vector<std::ptrdiff_t> expected = {0, 32, 36, 37, 40, 80, 176, 180, 184, 192, 232};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(expected[i], fields[i].second) << fields[i].first;
    }
}

// A poll that finds nothing new is still a read attempt for the idle time-out: it renews the
// access time once the clock has moved on, in both read forms, so a subscription polled more
// often than its time-out survives the next publish.
TEST_F(ShmTopicTest, PollsThatFindNothingNewRenewTheAccessTime) {
    auto tpc = topic("polled", ShmTopicQosQueue);
    // The time-out is 1 s, so an access time 5 s old would get the subscription removed at the
    // next publish unless the poll renews it.
    auto sub = tpc->subscribe(options(ShmReadModeInOrder, 1));
    ShmSubscriptionData* record = records(tpc->data_)[0];
    NodeMessage shmsg;
    std::vector<NodeMessage> all;
    const std::vector<std::function<bool()>> polls = {[&] { return sub->read(shmsg); },
                                                      [&] { return sub->readAll(all); }};
    for (const auto& poll : polls) {
        EXPECT_FALSE(poll());
        const int64_t polled = record->lastAccessTime;
        // As if that poll had been 5 s ago; the next one comes in a later millisecond.
        record->lastAccessTime -= 5000;
        // Spins until the clock passes the polled time, so a renewal must store a value strictly
        // greater than polled.
        while (util::high_resolution_clock::get_time_in_ms() <= polled) {
        }
        EXPECT_FALSE(poll());
        EXPECT_GT(record->lastAccessTime, polled);
    }
    ASSERT_TRUE(tpc->publish(node(1)));
    // The subscription survives the publish because both empty polls renewed its access time.
    EXPECT_EQ(1u, tpc->data_->subscriptions_.size());
    ASSERT_TRUE(sub->read(shmsg));
    EXPECT_EQ(1, shmsg.payload().val);
}

TEST_F(ShmTopicTest, DestroyFreesEverythingAndRefusesNewSubscriptions) {
    const std::size_t before = freeBytes();
    auto tpc = topic("doomed", ShmTopicQosQueue);
    auto kept = tpc->subscribe(options(1, 30));
    auto spare = tpc->subscribe(options(0, 30));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(tpc->publish(node(i)));
    }
    std::vector<NodeMessage> all;
    ASSERT_TRUE(spare->readAll(all));
    // kept has read nothing and 20 messages are queued, yet deletion frees every byte.
    manager_->deleteTopic(tpc);
    EXPECT_EQ(nullptr, tpc->data_);
    EXPECT_FALSE(manager_->containsTopic("doomed"));
    EXPECT_EQ(before, freeBytes());
    NodeMessage shmsg;
    // Handles that outlive the topic read false, and subscribe returns null.
    EXPECT_FALSE(kept->read(shmsg));
    EXPECT_FALSE(kept->readAll(all));
    EXPECT_EQ(nullptr, tpc->subscribe(options(0, 30)));
}

// A payload holding text allocated in the segment, built (as the self-check's large record is)
// with the process-wide segment's allocator.
struct ShmTextTestNode {
    // The string's allocator comes from the process-wide instance, so that instance must be
    // initialised before a node is built, as the test below does.
    ShmTextTestNode() : name(SharedMemory::getInstance()->getDefaultAllocator()) {}
    ShmString name;
    int32_t val = 0;
};

TEST(ShmTopicTextPayloadTest, PayloadsHoldingSegmentTextAreCopiedInAndOutAndFreed) {
    ShmTestName name;
    const boost::shared_ptr<SharedMemory> memory = SharedMemory::getInstance();
    // getInstance returns the same object on every call.
    EXPECT_EQ(memory, SharedMemory::getInstance());
    ASSERT_TRUE(memory->init(MemoryAccessRightOwner, name.name(), 1 << 20));
    // Destroys the segment whenever the test returns, including after a failed ASSERT.
    struct Disconnect {
        SharedMemory& memory;
        ~Disconnect() { memory.destroy(); }
    } disconnect{*memory};

    const auto manager = memory->getTopicManager();
    const std::size_t before = memory->getMemory()->get_free_memory();
    {
        auto topic = manager->getOrCreateTopic<ShmTextTestNode>("text", ShmTopicQosQueue);
        ASSERT_TRUE(topic);
        ShmSubscriptionOptions inOrder;
        inOrder.readMode = ShmReadModeInOrder;
        auto subscription = topic->subscribe(inOrder);
        ShmTextTestNode node;
        // Longer than any short-string buffer, so the text has to be allocated in the segment.
        node.name = "a name well beyond the short-string buffer of the string type";
        node.val = 3;
        ASSERT_TRUE(topic->publish(node));
        node.name = "second";
        ASSERT_TRUE(topic->publish(node));
        std::vector<message::Message<ShmTextTestNode>> messages;
        ASSERT_TRUE(subscription->readAll(messages));
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ("a name well beyond the short-string buffer of the string type",
                  std::string(messages[0].payload().name.c_str()));
        EXPECT_EQ("second", std::string(messages[1].payload().name.c_str()));
        EXPECT_EQ(3, messages[1].payload().val);
        subscription.reset();
        manager->deleteTopic(topic);
    }
    // Free bytes back to the start show that the text of published messages was freed along with
    // the topic.
    EXPECT_EQ(before, memory->getMemory()->get_free_memory());
}

}  // namespace
}  // namespace vexa::system::shared_memory::test
