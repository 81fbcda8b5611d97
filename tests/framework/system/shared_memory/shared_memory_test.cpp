#include "system/shared_memory/shared_memory.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/system/shared_memory/shm_test_payloads.h"
#include "framework/system/shared_memory/shm_test_support.h"
#include "support/log_capture.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/util/time_utils.h"

namespace vexa::system::shared_memory::test {
namespace {

using vexa::test::LogCapture;
using vexa::test::PeerProcess;

constexpr int32_t kShmTestSize = 1 << 20;

std::string init_command(MemoryAccessRight right, const ShmTestName& name) {
    return "init " + std::to_string(right) + " " + name.name() + " " + std::to_string(kShmTestSize);
}

// An owner in this process with a queue topic and an in-order subscription to it.
struct ShmOwnerReader {
    bool open(const std::string& topicName) {
        if (!owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize)) {
            return false;
        }
        topic = owner.getTopicManager()->getOrCreateTopic<ShmTestNode>(topicName, ShmTopicQosQueue);
        ShmSubscriptionOptions inOrder;
        inOrder.readMode = ShmReadModeInOrder;
        inOrder.timeoutInSeconds = -1;
        subscription = topic ? topic->subscribe(inOrder) : nullptr;
        return subscription != nullptr;
    }

    ShmTestName name;
    SharedMemory owner;
    boost::shared_ptr<ShmTopic<ShmTestNode>> topic;
    boost::shared_ptr<ShmSubscription<ShmTestNode>> subscription;
};

TEST(SharedMemoryTest, OwnerCreatesBothObjectsPrivateAndStampedAndRemovesThemOnDestroy) {
    EXPECT_STREQ("vexa_D95F85D3-E8CB-4F88-951D-A138AE05B63E", c_defaultMemoryName);
    ShmTestName name;
    ShmTestName other;
    SharedMemory memory;
    EXPECT_EQ(SharedMemoryStatusInitFailed, memory.status());
    ASSERT_TRUE(memory.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    EXPECT_EQ(SharedMemoryStatusValid, memory.status());

    const struct stat segment = shm_object_status(name.name());
    const struct stat metadata = shm_object_status(name.metadata());
    EXPECT_EQ(kShmTestSize, segment.st_size);
    EXPECT_EQ(100, metadata.st_size);
    EXPECT_EQ(0600u, segment.st_mode & 0777);
    EXPECT_EQ(0600u, metadata.st_mode & 0777);
    const std::vector<uint8_t> stamp = shm_object_bytes(name.metadata(), 8);
    EXPECT_EQ((std::vector<uint8_t>{4, 6, 1, 0, 8, 0, 0, 0}), stamp);

    // Connected: a second init changes nothing, whatever it asks for.
    EXPECT_TRUE(memory.init(MemoryAccessRightOwner, other.name(), kShmTestSize));
    EXPECT_FALSE(shm_object_exists(other.name()));

    // The topic table's handle is its offset in the segment, the same in every process.
    const auto table =
        memory.getMemory()->find<ShmTopicMgrData>(boost::interprocess::unique_instance);
    ASSERT_NE(nullptr, table.first);
    const int64_t handle = memory.getHandleFromAddress(table.first);
    SharedMemory observer;
    ASSERT_TRUE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));
    EXPECT_EQ(handle, observer.getHandleFromAddress(
                          observer.getMemory()
                              ->find<ShmTopicMgrData>(boost::interprocess::unique_instance)
                              .first));
    EXPECT_GE(handle, 16);

    observer.destroy();
    EXPECT_TRUE(shm_object_exists(name.name()));
    memory.destroy();
    EXPECT_FALSE(shm_object_exists(name.name()));
    EXPECT_FALSE(shm_object_exists(name.metadata()));
    EXPECT_EQ(SharedMemoryStatusValid, memory.status());
}

TEST(SharedMemoryTest, ObserverWithoutOwnerFailsUntilAnOwnerInAnotherProcessCreatesTheSegment) {
    ShmTestName name;
    SharedMemory observer;
    EXPECT_FALSE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));
    EXPECT_EQ(SharedMemoryStatusInitFailed, observer.status());

    PeerProcess owner = start_shm_peer();
    ASSERT_EQ("ok", owner.ask(init_command(MemoryAccessRightOwner, name)));
    SharedMemoryStatus status = SharedMemoryStatusValid;
    EXPECT_TRUE(observer.makeItValid(&status));
    EXPECT_EQ(SharedMemoryStatusReopened, status);
    EXPECT_EQ(SharedMemoryStatusValid, observer.status());
    EXPECT_TRUE(observer.makeItValid(&status));
    EXPECT_EQ(SharedMemoryStatusValid, status);

    observer.destroy();
    EXPECT_EQ("bye", owner.ask("quit"));
    EXPECT_EQ(0, owner.wait());
    EXPECT_FALSE(shm_object_exists(name.name()));
}

TEST(SharedMemoryTest, ObserverRefusesMetadataOfAnotherLayout) {
    struct Row {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const std::vector<Row> rows = {
        {"minor version 7",
         1,
         {7},
         "shared memory unavailable, different version, shared memory:4.7.1, current "
         "process:4.6.1"},
        {"pointer size 4",
         4,
         {4, 0, 0, 0},
         "shared memory unavailable, different platform of process:4,8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShmTestName name;
        SharedMemory owner;
        ASSERT_TRUE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
        shm_object_write(name.metadata(), row.offset, row.bytes);

        LogCapture log({"vexa.system.SharedMemory"});
        SharedMemory observer;
        EXPECT_FALSE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));
        EXPECT_EQ(SharedMemoryStatusIncompatible, observer.status());
        EXPECT_EQ(std::vector<std::string>{row.error}, log.messages());
        SharedMemoryStatus status = SharedMemoryStatusValid;
        EXPECT_FALSE(observer.makeItValid(&status));
        EXPECT_EQ(SharedMemoryStatusIncompatible, status);
        EXPECT_EQ(nullptr, observer.getMemory());
    }
}

TEST(SharedMemoryTest, ObjectsOfAnotherUserOrOpenToOthersAreRefused) {
    struct stat status {};
    status.st_uid = 1000;
    status.st_mode = S_IFREG | 0600;
    EXPECT_EQ("", detail::foreign_object_reason(status, 1000));
    EXPECT_EQ("shared memory object belongs to user 1000",
              detail::foreign_object_reason(status, 1001));
    status.st_mode = S_IFREG | 0640;
    EXPECT_EQ("shared memory object is open to other users",
              detail::foreign_object_reason(status, 1000));

    // Real objects: one open to others (any user can make it), and, where the test may give
    // an object away (as root), one of another user. Neither owner nor observer takes them,
    // and neither removes them.
    std::vector<std::pair<std::string, bool>> cases = {{"open to others", false}};
    if (::geteuid() == 0) {
        cases.emplace_back("of another user", true);
    }
    for (const auto& [what, giveAway] : cases) {
        SCOPED_TRACE(what);
        ShmTestName name;
        const int fd = ::shm_open(name.name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::ftruncate(fd, kShmTestSize));
        ASSERT_EQ(0, giveAway ? ::fchown(fd, 65534, 65534) : ::fchmod(fd, 0666));
        ::close(fd);

        LogCapture log({"vexa.system.SharedMemory"});
        SharedMemory owner;
        EXPECT_FALSE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
        SharedMemory observer;
        EXPECT_FALSE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));
        EXPECT_EQ(SharedMemoryStatusInitFailed, observer.status());
        const std::vector<std::string> lines = log.messages();
        ASSERT_EQ(2u, lines.size());
        const std::string expected =
            std::string("init shared memory error:shared memory object ") +
            (giveAway ? "belongs to user 65534" : "is open to other users");
        EXPECT_EQ(expected, lines[0]);
        EXPECT_EQ(expected, lines[1]);
        EXPECT_TRUE(shm_object_exists(name.name()));
        EXPECT_FALSE(shm_object_exists(name.metadata()));
    }
}

// A shared-memory file system without room for a segment (a /dev/shm of 4 MiB of the peer's own,
// so that no other process runs short of room): init refuses the segment at once, instead of a
// later publish dying of SIGBUS, and removes what it made. A left-over segment whose pages are
// not all there is refused the same way by an owner that would adopt it, and left in place.
TEST(SharedMemoryTest, SegmentsTheSharedMemoryCannotHoldAreRefusedAtInit) {
    PeerProcess peer = start_shm_peer();
    const std::string privateShm = peer.ask("privateshm 4194304");
    if (privateShm != "private") {
        GTEST_SKIP() << "no /dev/shm of the peer's own: " << privateShm;
    }
    ASSERT_EQ("ok", peer.ask("fill filler 2097152"));
    EXPECT_EQ("fail 1", peer.ask("init 1 big 3145728"));
    EXPECT_EQ("init shared memory error:No space left on device", peer.ask("log"));
    EXPECT_EQ("no", peer.ask("exists big"));
    EXPECT_EQ("no", peer.ask("exists big_metadata"));

    ASSERT_EQ("ok", peer.ask("init 1 left 1048576"));
    ASSERT_EQ("ok", peer.ask("publish t 1 5"));
    ASSERT_EQ("ok", peer.ask("punch left 65536"));
    ASSERT_EQ("ok", peer.ask("fill filler2 1835008"));
    peer.ask("log");
    EXPECT_EQ("fail 1", peer.ask("adopt left 1048576"));
    EXPECT_EQ("init shared memory error:No space left on device", peer.ask("log"));
    EXPECT_EQ("yes", peer.ask("exists left"));
    EXPECT_EQ("bye", peer.ask("quit"));
    EXPECT_EQ(0, peer.wait());
}

// An owner that died leaves both objects: the next owner adopts them with their topics, an owner
// that recreates starts from an empty table.
TEST(SharedMemoryTest, LeftOverSegmentIsAdoptedOrRecreated) {
    ShmTestName name;
    {
        PeerProcess first = start_shm_peer();
        ASSERT_EQ("ok", first.ask(init_command(MemoryAccessRightOwner, name)));
        ASSERT_EQ("ok", first.ask("publish left 1 5"));
        first.ask("die", 200);
        EXPECT_EQ(3, first.wait());
    }
    ASSERT_TRUE(shm_object_exists(name.name()));
    shm_object_write(name.metadata(), 8, {9, 9, 0, 0});
    SharedMemory adopter;
    ASSERT_TRUE(adopter.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    EXPECT_TRUE(adopter.getTopicManager()->containsTopic("left"));
    // The counter restarted from 0 (it read 0x0909).
    const std::vector<uint8_t> adopted = shm_object_bytes(name.metadata(), 12);
    ASSERT_EQ(12u, adopted.size());
    EXPECT_EQ(0, adopted[9]);
    adopter.destroy();

    SharedMemory first;
    ASSERT_TRUE(first.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    ASSERT_TRUE(first.getTopicManager()->getOrCreateTopic<ShmTestNode>("left", ShmTopicQosQueue));
    // The owner keeps the objects; a recreating owner removes the names and starts afresh,
    // while the first stays on the old, unnamed segment.
    SharedMemory recreator;
    ASSERT_TRUE(recreator.init(MemoryAccessRightOwnerRecreate, name.name(), kShmTestSize));
    EXPECT_FALSE(recreator.getTopicManager()->containsTopic("left"));
    EXPECT_TRUE(first.getTopicManager()->containsTopic("left"));
    recreator.destroy();
    first.destroy();
}

TEST(SharedMemoryTest, TopicsCarryMessagesBetweenProcessesInBothDirections) {
    ShmOwnerReader side;
    ASSERT_TRUE(side.open("between"));
    const ShmTestName& name = side.name;
    const auto& topic = side.topic;
    const auto& subscription = side.subscription;

    PeerProcess observer = start_shm_peer();
    ASSERT_EQ("ok", observer.ask(init_command(MemoryAccessRightOpenOnly, name)));
    ASSERT_EQ("ok", observer.ask("subscribe between 0"));
    for (const char* value : {"21", "22", "23"}) {
        ASSERT_EQ("ok", observer.ask(std::string("publish between 1 ") + value));
    }
    std::vector<message::Message<ShmTestNode>> messages;
    ASSERT_TRUE(subscription->readAll(messages));
    ASSERT_EQ(3u, messages.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(11, messages[i].payload().id);
        EXPECT_EQ(21 + i, messages[i].payload().val);
    }
    // The peer reads the newest in mode 0; the queue keeps nothing both have read.
    EXPECT_EQ("msg 23", observer.ask("read between").substr(0, 6));
    EXPECT_EQ(0u, topic->data_->messages_.size());

    ShmTestNode node;
    node.val = 24;
    ASSERT_TRUE(topic->publish(message::Message<ShmTestNode>(1234, node)));
    EXPECT_EQ("msg 24 1234", observer.ask("read between"));
    EXPECT_EQ("none", observer.ask("read between"));
    EXPECT_EQ("bye", observer.ask("quit"));
    EXPECT_EQ(0, observer.wait());
    // The observer left the objects in place.
    EXPECT_TRUE(shm_object_exists(name.name()));
}

// A publisher in one process and a reader in the other work on the topic at the same time: the
// reader gets every message once, in order.
TEST(SharedMemoryTest, ConcurrentPublisherAndReaderInTwoProcessesSeeEveryMessageInOrder) {
    ShmOwnerReader side;
    ASSERT_TRUE(side.open("stream"));
    const ShmTestName& name = side.name;
    const auto& topic = side.topic;
    const auto& subscription = side.subscription;

    PeerProcess publisher = start_shm_peer();
    ASSERT_EQ("ok", publisher.ask(init_command(MemoryAccessRightOpenOnly, name)));
    constexpr int kCount = 5000;
    ASSERT_TRUE(publisher.send("publishmany stream " + std::to_string(kCount)));
    int expected = 1;
    const int64_t deadline = util::high_resolution_clock::get_time_in_ms() + 30000;
    message::Message<ShmTestNode> message;
    while (expected <= kCount && util::high_resolution_clock::get_time_in_ms() < deadline) {
        if (subscription->read(message)) {
            ASSERT_EQ(expected, message.payload().val);
            ++expected;
        }
    }
    EXPECT_EQ(kCount + 1, expected);
    EXPECT_EQ("ok", publisher.answer());
    EXPECT_EQ(0u, topic->data_->messages_.size());
}

// A reader that has read everything does not wait for the topic lock until something new is
// published: while another process holds it (dated 20 s back, so a waiter would give up after one
// 1-s slice with a warning), polls in every read form answer at once without a word, across
// several milliseconds (the access time is renewed only when the lock is free). Once the holder
// lets go and publishes, every reader gets the message.
TEST(SharedMemoryTest, ReadersWithNothingNewDoNotWaitForAHeldTopicLock) {
    ShmTestName name;
    SharedMemory owner;
    ASSERT_TRUE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    const auto topic =
        owner.getTopicManager()->getOrCreateTopic<ShmTestNode>("polled", ShmTopicQosQueue);
    ASSERT_TRUE(topic);
    ShmSubscriptionOptions options;
    options.timeoutInSeconds = -1;
    options.readMode = ShmReadModeInOrder;
    const auto inOrder = topic->subscribe(options);
    options.readMode = ShmReadModeLatest;
    const auto latest = topic->subscribe(options);
    const auto all = topic->subscribe(options);
    ASSERT_TRUE(inOrder && latest && all);
    message::Message<ShmTestNode> message;
    std::vector<message::Message<ShmTestNode>> messages;
    ShmTestNode node;
    node.val = 1;
    ASSERT_TRUE(topic->publish(node));
    ASSERT_TRUE(inOrder->read(message));
    ASSERT_TRUE(latest->read(message));
    ASSERT_TRUE(all->readAll(messages));

    PeerProcess holder = start_shm_peer();
    ASSERT_EQ("ok", holder.ask(init_command(MemoryAccessRightOpenOnly, name)));
    ASSERT_EQ("held", holder.ask("hold polled 20000"));
    {
        LogCapture log({"vexa.system.SharedMemory"});
        const int64_t start = util::high_resolution_clock::get_time_in_ms();
        int found = 0;
        while (util::high_resolution_clock::get_time_in_ms() - start < 5) {
            found += inOrder->read(message) + latest->read(message) + all->readAll(messages);
        }
        EXPECT_EQ(0, found);
        EXPECT_EQ(std::vector<std::string>{}, log.messages());
    }
    ASSERT_EQ("released", holder.ask("release polled"));
    ASSERT_EQ("ok", holder.ask("publish polled 1 2"));
    ASSERT_TRUE(inOrder->read(message));
    EXPECT_EQ(2, message.payload().val);
    ASSERT_TRUE(latest->read(message));
    EXPECT_EQ(2, message.payload().val);
    ASSERT_TRUE(all->readAll(messages));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(2, messages[0].payload().val);
    EXPECT_EQ(0u, topic->data_->messages_.size());
}

// A process that dies holding a lock leaves it to the next taker (recovered and logged); a live
// holder's lock is never broken: a topic operation gives up after the holder has kept it more
// than 10 s (here dated 20 s back), and works again once the holder lets go.
TEST(SharedMemoryTest, DeadHoldersLocksAreRecoveredAndLiveHoldersAreNotBroken) {
    ShmTestName name;
    SharedMemory owner;
    ASSERT_TRUE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    const auto manager = owner.getTopicManager();
    const auto topic = manager->getOrCreateTopic<ShmTestNode>("locked", ShmTopicQosQueue);
    ASSERT_TRUE(topic);

    PeerProcess holder = start_shm_peer();
    ASSERT_EQ("ok", holder.ask(init_command(MemoryAccessRightOpenOnly, name)));
    ASSERT_EQ("held", holder.ask("hold locked 20000"));
    {
        LogCapture log({"vexa.system.SharedMemory"});
        EXPECT_FALSE(topic->publish(ShmTestNode()));
        const std::vector<std::string> lines = log.messages();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u,
                  lines[0].rfind("locked for too long time, giving up[doTimedLock]:locked, ", 0))
            << lines[0];
    }
    ASSERT_EQ("released", holder.ask("release locked"));
    EXPECT_TRUE(topic->publish(ShmTestNode()));

    ASSERT_EQ("held", holder.ask("hold locked 0"));
    ASSERT_EQ("held", holder.ask("holdtable 0"));
    holder.ask("die", 200);
    EXPECT_EQ(3, holder.wait());
    LogCapture log({"vexa.system.SharedMemory"});
    EXPECT_TRUE(topic->publish(ShmTestNode()));
    EXPECT_TRUE(manager->getOrCreateTopic<ShmTestNode>("after", ShmTopicQosQueue));
    EXPECT_EQ((std::vector<std::string>{"lock owner died, the lock is recovered",
                                        "lock owner died, the lock is recovered"}),
              log.messages());
    EXPECT_EQ(2u, topic->data_->messages_.size());
}

// A process killed while it changes what a lock guards (the allocator's free-block tree, a
// topic, the topic table) leaves that data half-changed: the lock is not handed on, so the next
// operation that needs it fails cleanly (logged) in every process, the segment is marked
// damaged and observers refuse it, and its owner makes it again.
TEST(SharedMemoryTest, DeathWhileChangingSharedDataDamagesTheSegmentAndItsOwnerMakesItAgain) {
    struct Row {
        const char* holds;
        // The operation that needs the broken lock; false when it failed.
        std::function<bool(SharedMemory&, ShmTopic<ShmTestNode>&)> operation;
        const char* failure;
    };
    const auto publish = [](SharedMemory&, ShmTopic<ShmTestNode>& topic) {
        return topic.publish(ShmTestNode());
    };
    const auto createTopic = [](SharedMemory& memory, ShmTopic<ShmTestNode>&) {
        return static_cast<bool>(
            memory.getTopicManager()->getOrCreateTopic<ShmTestNode>("new", ShmTopicQosQueue));
    };
    const std::vector<Row> rows = {
        {"holdallocator", publish,
         "create anonymous object error:N4vexa6system13shared_memory4test11ShmTestNodeE, "
         "exception: boost::interprocess::lock_exception"},
        {"holdallocator", createTopic,
         "getOrCreateTopic failed:boost::interprocess::lock_exception"},
        {"hold used 0 changing", publish, "lock exception:boost::interprocess::lock_exception"},
        {"holdtable 0 changing", createTopic,
         "getOrCreateTopic failed:boost::interprocess::lock_exception"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.holds);
        ShmTestName name;
        SharedMemory owner;
        ASSERT_TRUE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
        const auto topic =
            owner.getTopicManager()->getOrCreateTopic<ShmTestNode>("used", ShmTopicQosQueue);
        ASSERT_TRUE(topic);
        SharedMemory observer;
        ASSERT_TRUE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));

        PeerProcess holder = start_shm_peer();
        ASSERT_EQ("ok", holder.ask(init_command(MemoryAccessRightOpenOnly, name)));
        ASSERT_EQ("held", holder.ask(row.holds));
        holder.ask("die", 200);
        EXPECT_EQ(3, holder.wait());

        LogCapture log({"vexa.system.SharedMemory"});
        EXPECT_FALSE(row.operation(owner, *topic));
        EXPECT_EQ((std::vector<std::string>{
                      "lock owner died while changing shared memory, the segment is damaged",
                      row.failure}),
                  log.messages());
        // Every later taker fails as well, with the same error.
        EXPECT_FALSE(row.operation(owner, *topic));
        EXPECT_EQ(std::vector<std::string>{row.failure}, log.messages());

        SharedMemory late;
        EXPECT_FALSE(late.init(MemoryAccessRightOpenOnly, name.name(), 0));
        EXPECT_EQ(std::vector<std::string>{"init shared memory error:shared memory segment is "
                                           "damaged"},
                  log.messages());
        SharedMemoryStatus status = SharedMemoryStatusValid;
        EXPECT_FALSE(observer.makeItValid(&status));
        EXPECT_EQ(SharedMemoryStatusInitFailed, status);

        // The owner makes the segment again; the observer then finds the new one.
        log.clear();
        EXPECT_TRUE(owner.makeItValid(&status));
        EXPECT_EQ(SharedMemoryStatusReopened, status);
        EXPECT_EQ(std::vector<std::string>{"shared memory created, version:4.6.1, owner "
                                           "process:64-bit"},
                  log.messages());
        const auto fresh =
            owner.getTopicManager()->getOrCreateTopic<ShmTestNode>("used", ShmTopicQosQueue);
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->publish(ShmTestNode()));
        EXPECT_TRUE(observer.makeItValid(&status));
        EXPECT_EQ(SharedMemoryStatusReopened, status);
        EXPECT_TRUE(observer.getTopicManager()->containsTopic("used"));
        observer.destroy();
        owner.destroy();
    }
}

// An owner that died inside the allocator leaves a segment whose damage the next allocation
// finds; an owner that would adopt it then makes it again instead.
TEST(SharedMemoryTest, OwnerMakesADamagedLeftOverSegmentAgain) {
    ShmTestName name;
    {
        PeerProcess first = start_shm_peer();
        ASSERT_EQ("ok", first.ask(init_command(MemoryAccessRightOwner, name)));
        ASSERT_EQ("ok", first.ask("publish left 1 5"));
        ASSERT_EQ("held", first.ask("holdallocator"));
        first.ask("die", 200);
        EXPECT_EQ(3, first.wait());
    }
    SharedMemory adopter;
    ASSERT_TRUE(adopter.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    EXPECT_FALSE(adopter.getTopicManager()->getOrCreateTopic<ShmTestNode>("new", ShmTopicQosQueue));

    LogCapture log({"vexa.system.SharedMemory"});
    SharedMemory next;
    ASSERT_TRUE(next.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    EXPECT_EQ(
        (std::vector<std::string>{"shared memory segment is damaged, it is made again",
                                  "shared memory created, version:4.6.1, owner process:64-bit"}),
        log.messages());
    EXPECT_FALSE(next.getTopicManager()->containsTopic("left"));
    EXPECT_TRUE(next.getTopicManager()->getOrCreateTopic<ShmTestNode>("new", ShmTopicQosQueue));
}

// Slow: waits on the real one-second heartbeat and a three-second lock slice.
TEST(SharedMemorySlowTest, ObserverNoticesItsOwnerStopAndReopensWhileTheObjectsAreThere) {
    ShmTestName name;
    PeerProcess owner = start_shm_peer();
    ASSERT_EQ("ok", owner.ask(init_command(MemoryAccessRightOwner, name)));
    SharedMemory observer;
    ASSERT_TRUE(observer.init(MemoryAccessRightOpenOnly, name.name(), 0));
    owner.ask("die", 200);
    EXPECT_EQ(3, owner.wait());

    // Alive until four unchanged samples, four to five seconds after the last tick.
    SharedMemoryStatus status = SharedMemoryStatusInitFailed;
    EXPECT_TRUE(observer.makeItValid(&status));
    EXPECT_EQ(SharedMemoryStatusValid, status);
    const int64_t deadline = util::high_resolution_clock::get_time_in_ms() + 15000;
    while (status == SharedMemoryStatusValid &&
           util::high_resolution_clock::get_time_in_ms() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(observer.makeItValid(&status));
    }
    EXPECT_EQ(SharedMemoryStatusReopened, status);
    observer.destroy();
}

TEST(SharedMemorySlowTest, LiveHolderOfTheTopicTableIsNotBroken) {
    ShmTestName name;
    SharedMemory owner;
    ASSERT_TRUE(owner.init(MemoryAccessRightOwner, name.name(), kShmTestSize));
    PeerProcess holder = start_shm_peer();
    ASSERT_EQ("ok", holder.ask(init_command(MemoryAccessRightOpenOnly, name)));
    ASSERT_EQ("held", holder.ask("holdtable 20000"));
    LogCapture log({"vexa.system.SharedMemory"});
    EXPECT_FALSE(owner.getTopicManager()->getOrCreateTopic<ShmTestNode>("t", ShmTopicQosQueue));
    EXPECT_EQ((std::vector<std::string>{
                  "lock owner hold it for too long time, the topicManager lock is not taken.",
                  "getOrCreateTopic failed:boost::interprocess::lock_exception"}),
              log.messages());
    ASSERT_EQ("released", holder.ask("releasetable"));
    EXPECT_TRUE(owner.getTopicManager()->getOrCreateTopic<ShmTestNode>("t", ShmTopicQosQueue));
}

}  // namespace
}  // namespace vexa::system::shared_memory::test
