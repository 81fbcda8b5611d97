// Topics in a shared-memory segment: filling a small segment, creating and deleting topics, the
// two qualities of service and read modes, the retirement of idle subscriptions and of read
// messages, and many messages through one topic, beside the in-process topics.
//
// The cases run in order and share the process-wide segment object: SharedMemory.Init opens the
// segment that the ShmTopicManager cases use, and ShmTopicManager.Destroy removes it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include "core/pose.h"
#include "message/message.h"
#include "message/subscription_options.h"
#include "message/topic.h"
#include "message/topic_manager.h"
#include "system/shared_memory/shared_memory.h"
#include "system/shared_memory/shm_topic_manager.h"
#include "system/shared_memory/shm_types.h"
#include "system/util/time_utils.h"

// The small payload: copied whole wherever a payload is copied.
struct Node {
    int32_t id;
    int32_t val;
    char extra[56];
};
static_assert(sizeof(Node) == 64, "Node is a 64-byte record");
static_assert(sizeof(vexa::message::Message<Node>) == 72, "a Node message is 72 bytes");

// The large payload: too large for two copies in the 180000-byte segment. Its name lives in the
// segment, so one can be made only while the process-wide segment object is open.
struct NodeLarge {
    NodeLarge()
        : name(vexa::system::shared_memory::SharedMemory::getInstance()->getDefaultAllocator()),
          id(0),
          val(0) {
        std::memset(data, 0x01, 8096);
        std::memset(data + 8096, 0, sizeof(data) - 8096);
    }
    NodeLarge(const NodeLarge& other) : name(other.name), id(other.id), val(other.val) {
        std::memcpy(data, other.data, sizeof(data));
    }
    NodeLarge(NodeLarge&& other) : name(std::move(other.name)), id(other.id), val(other.val) {
        std::memcpy(data, other.data, sizeof(data));
    }
    NodeLarge& operator=(const NodeLarge& other) {
        if (this != &other) {
            name = other.name;
            id = other.id;
            val = other.val;
            std::memcpy(data, other.data, sizeof(data));
        }
        return *this;
    }

    vexa::system::shared_memory::ShmString name;
    int32_t id;
    int32_t val;
    char data[100 * 1024];
};

// Passes of the throughput loops, read afresh at every pass.
int32_t msgCount = 100000;
int32_t largeMsgCount = 10000;

namespace vexa::system::shared_memory::test {
namespace {

using vexa::message::Message;

constexpr char kShmSelfcheckPrefix[] = "vexa_selfcheck_";

// Segment names of this run. The process id keeps them apart from the unit tests' segments and
// from another self-check running at the same time; the process-wide object removes its segment
// when the process ends.
std::string shm_selfcheck_segment(const char* word) {
    return kShmSelfcheckPrefix + std::to_string(::getpid()) + "_" + word;
}

// True while the process-wide segment object holds an open segment. Not its status, which
// destroy leaves as it was.
bool shm_selfcheck_segment_open() {
    return SharedMemory::getInstance()->getMemory() != nullptr;
}

// The process id in a segment name of this program ("vexa_selfcheck_PID_..."); 0 for another
// name.
pid_t shm_selfcheck_segment_pid(const std::string& name) {
    const std::size_t prefix = sizeof(kShmSelfcheckPrefix) - 1;
    if (name.compare(0, prefix, kShmSelfcheckPrefix) != 0) {
        return 0;
    }
    const char* digits = name.c_str() + prefix;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '_' || errno != 0 || pid <= 0 || pid != static_cast<pid_t>(pid)) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

// Removes this user's segments of runs whose process is gone. A run ended by a signal leaves
// its segment behind (20 MiB), and since the names carry the process id no later run reuses it.
void shm_selfcheck_remove_leftovers() {
    DIR* folder = ::opendir("/dev/shm");
    if (folder == nullptr) {
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const pid_t pid = shm_selfcheck_segment_pid(name);
        struct stat status {};
        if (pid != 0 && ::kill(pid, 0) != 0 && errno == ESRCH &&
            ::fstatat(::dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            status.st_uid == ::geteuid()) {
            leftovers.push_back(name);
        }
    }
    ::closedir(folder);
    for (const std::string& name : leftovers) {
        ::shm_unlink(name.c_str());
    }
}

// Runs before the first case, whichever cases the run selects.
class ShmSelfcheckLeftovers : public testing::Environment {
public:
    void SetUp() override { shm_selfcheck_remove_leftovers(); }
};

const testing::Environment* const shmSelfcheckLeftovers =
    testing::AddGlobalTestEnvironment(new ShmSelfcheckLeftovers);

// Destroys the process-wide segment object when it goes, however the case leaves.
struct ShmSelfcheckSegmentRemover {
    ShmSelfcheckSegmentRemover() = default;
    ShmSelfcheckSegmentRemover(const ShmSelfcheckSegmentRemover&) = delete;
    ShmSelfcheckSegmentRemover& operator=(const ShmSelfcheckSegmentRemover&) = delete;
    ~ShmSelfcheckSegmentRemover() { SharedMemory::getInstance()->destroy(); }
};

ShmSubscriptionOptions shm_selfcheck_options(int32_t readMode, int32_t timeoutInSeconds) {
    ShmSubscriptionOptions options;
    options.readMode = readMode;
    options.timeoutInSeconds = timeoutInSeconds;
    return options;
}

Node shm_selfcheck_node(int32_t val) {
    Node node{};
    node.id = 11;
    node.val = val;
    return node;
}

void shm_selfcheck_sleep(int milliseconds) {
    boost::this_thread::sleep_for(boost::chrono::milliseconds(milliseconds));
}

}  // namespace

TEST(SharedMemory, OutOfMemoryTest) {
    const std::string unitTestSegment = shm_selfcheck_segment("unit_test");
    // The small segment is gone when the case ends, whether it passes or not.
    ShmSelfcheckSegmentRemover remover;
    ASSERT_TRUE(SharedMemory::getInstance()->init(MemoryAccessRightOwner, unitTestSegment, 180000));
    // Removes what an earlier run may have left under the name, then creates it afresh.
    SharedMemory::getInstance()->destroy();
    ASSERT_TRUE(SharedMemory::getInstance()->init(MemoryAccessRightOwner, unitTestSegment, 180000));

    boost::shared_ptr<ShmTopic<NodeLarge>> tpc =
        SharedMemory::getInstance()->getTopicManager()->getOrCreateTopic<NodeLarge>(
            "topic_test_large", ShmTopicQosQueue);
    ASSERT_TRUE(tpc != nullptr);
    ASSERT_TRUE(tpc->publish(NodeLarge()));
    // The first message is still queued and there is no room for a second slot.
    ASSERT_FALSE(tpc->publish(NodeLarge()));
}

TEST(SharedMemory, Init) {
    bool bRet = SharedMemory::getInstance()->init(MemoryAccessRightOwner,
                                                  shm_selfcheck_segment("default"), 0);
    ASSERT_TRUE(bRet);
}

TEST(ShmTopicManager, CreateTopic) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();

    boost::shared_ptr<ShmTopic<Node>> topic =
        topicMgr->getOrCreateTopic<Node>("topic_test", ShmTopicQosSingleton);
    ASSERT_TRUE(topic != nullptr);
    ASSERT_TRUE(topicMgr->containsTopic("topic_test"));
    topicMgr->deleteTopic(topic);
    ASSERT_FALSE(topicMgr->containsTopic("topic_test"));

    topic = topicMgr->getOrCreateTopic<Node>("topic_test2", ShmTopicQosQueue);
    ASSERT_TRUE(topic != nullptr);
    topicMgr->deleteTopic(topic);
    ASSERT_FALSE(topicMgr->containsTopic("topic_test2"));
}

TEST(ShmTopicManager, TopicQosMessageSingleton) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("topic_test"));
    boost::shared_ptr<ShmTopic<Node>> topic =
        topicMgr->getOrCreateTopic<Node>("topic_test", ShmTopicQosSingleton);
    ASSERT_TRUE(topic != nullptr);
    boost::shared_ptr<ShmSubscription<Node>> sub = topic->subscribe(shm_selfcheck_options(0, 30));
    boost::shared_ptr<ShmSubscription<Node>> sub2 = topic->subscribe(shm_selfcheck_options(0, 1));
    boost::shared_ptr<ShmSubscription<Node>> sub3 = topic->subscribe(shm_selfcheck_options(0, 5));
    ASSERT_TRUE(sub != nullptr && sub2 != nullptr && sub3 != nullptr);

    Message<Node> shmsg;
    EXPECT_FALSE(sub->read(shmsg));
    Node nd = shm_selfcheck_node(22);
    EXPECT_TRUE(topic->publish(nd));
    // The second publish overwrites the first message.
    const int64_t ts1 = util::high_resolution_clock::get_time_in_ms();
    Message<Node> msge(ts1, shm_selfcheck_node(23));
    EXPECT_TRUE(topic->publish(msge));
    EXPECT_TRUE(sub->read(shmsg));
    EXPECT_EQ(11, shmsg.payload().id);
    EXPECT_EQ(23, shmsg.payload().val);
    EXPECT_EQ(ts1, shmsg.timestamp());
    EXPECT_FALSE(sub->read(shmsg));
    EXPECT_EQ(3, topic->data_->subscriptions_.size());

    // Idle for longer than its second, sub2 is removed by the next publish; sub3 is within its 5.
    shm_selfcheck_sleep(1100);
    nd.val = 24;
    EXPECT_TRUE(topic->publish(nd));
    nd.val = 25;
    EXPECT_TRUE(topic->publish(nd));
    EXPECT_FALSE(sub2->read(shmsg));
    EXPECT_TRUE(sub3->read(shmsg));
    EXPECT_EQ(2, topic->data_->subscriptions_.size());
    sub3->unsubscribe();
    EXPECT_EQ(1, topic->data_->subscriptions_.size());

    {
        std::vector<Message<Node>> msgs;
        ASSERT_TRUE(sub->readAll(msgs));
        ASSERT_EQ(1, msgs.size());
        EXPECT_EQ(25, msgs[0].payload().val);
    }
    sub.reset();
    sub2.reset();
    sub3.reset();
    topicMgr->deleteTopic<Node>("topic_test");
    ASSERT_FALSE(topicMgr->containsTopic("topic_test"));
}

TEST(ShmTopicManager, TopicQosMessageQueue) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("topic_test_queue"));
    boost::shared_ptr<ShmTopic<Node>> tpc =
        topicMgr->getOrCreateTopic<Node>("topic_test_queue", ShmTopicQosQueue);
    ASSERT_TRUE(tpc != nullptr);
    boost::shared_ptr<ShmSubscription<Node>> sub1 = tpc->subscribe(shm_selfcheck_options(0, 30));
    boost::shared_ptr<ShmSubscription<Node>> sub2 = tpc->subscribe(shm_selfcheck_options(1, 30));
    boost::shared_ptr<ShmSubscription<Node>> sub3 = tpc->subscribe(shm_selfcheck_options(0, 30));
    boost::shared_ptr<ShmSubscription<Node>> sub4 = tpc->subscribe(shm_selfcheck_options(0, 1));
    ASSERT_TRUE(sub1 != nullptr && sub2 != nullptr && sub3 != nullptr && sub4 != nullptr);

    Message<Node> shmsg;
    ASSERT_FALSE(sub1->read(shmsg));
    Node nd = shm_selfcheck_node(21);
    const int64_t ts1 = util::high_resolution_clock::get_time_in_ms();
    Message<Node> message(ts1, nd);
    ASSERT_TRUE(tpc->publish(message));
    nd.val = 22;
    ASSERT_TRUE(tpc->publish(nd));
    message.payload().val = 23;
    const int64_t ts2 = ts1 + 10;
    message.timestamp() = ts2;
    ASSERT_TRUE(tpc->publish(message));

    // Read mode 0 gives the newest message, read mode 1 the oldest unseen one; a message goes
    // once every subscription has read it.
    ASSERT_TRUE(sub1->read(shmsg));
    ASSERT_EQ(11, shmsg.payload().id);
    ASSERT_EQ(23, shmsg.payload().val);
    ASSERT_EQ(ts2, shmsg.timestamp());
    ASSERT_EQ(3, tpc->data_->messages_.size());
    ASSERT_TRUE(sub2->read(shmsg));
    ASSERT_EQ(3, tpc->data_->messages_.size());
    ASSERT_EQ(11, shmsg.payload().id);
    ASSERT_EQ(21, shmsg.payload().val);
    ASSERT_EQ(ts1, shmsg.timestamp());
    std::vector<Message<Node>> outResult;
    ASSERT_TRUE(sub3->readAll(outResult));
    ASSERT_EQ(3, outResult.size());
    ASSERT_EQ(21, outResult[0].payload().val);
    ASSERT_EQ(ts1, outResult[0].timestamp());
    ASSERT_EQ(22, outResult[1].payload().val);
    ASSERT_EQ(23, outResult[2].payload().val);
    ASSERT_EQ(ts2, outResult[2].timestamp());
    ASSERT_TRUE(sub4->read(shmsg));
    ASSERT_EQ(23, shmsg.payload().val);
    ASSERT_EQ(2, tpc->data_->messages_.size());
    ASSERT_TRUE(sub2->read(shmsg));
    ASSERT_EQ(1, tpc->data_->messages_.size());
    ASSERT_EQ(22, shmsg.payload().val);
    ASSERT_TRUE(sub2->read(shmsg));
    ASSERT_EQ(0, tpc->data_->messages_.size());
    ASSERT_EQ(23, shmsg.payload().val);
    ASSERT_EQ(4, tpc->data_->subscriptions_.size());

    // sub4, idle for longer than its second, is removed by the next publish.
    shm_selfcheck_sleep(1100);
    nd.val = 24;
    EXPECT_TRUE(tpc->publish(nd));
    ASSERT_FALSE(sub4->read(shmsg));
    ASSERT_TRUE(sub2->read(shmsg));
    ASSERT_EQ(24, shmsg.payload().val);
    ASSERT_EQ(3, tpc->data_->subscriptions_.size());
    sub3->unsubscribe();
    ASSERT_EQ(2, tpc->data_->subscriptions_.size());
    sub2.reset();
    ASSERT_EQ(1, tpc->data_->subscriptions_.size());

    outResult.clear();
    sub1.reset();
    sub3.reset();
    sub4.reset();
    topicMgr->deleteTopic<Node>("topic_test_queue");
    ASSERT_FALSE(topicMgr->containsTopic("topic_test_queue"));
}

TEST(ShmTopicManager, ShmSingletonPerformance) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("ShmSingletonPerformance"));
    boost::shared_ptr<ShmTopic<Node>> topic =
        topicMgr->getOrCreateTopic<Node>("ShmSingletonPerformance", ShmTopicQosSingleton);
    ASSERT_TRUE(topic != nullptr);
    boost::shared_ptr<ShmSubscription<Node>> sub = topic->subscribe(shm_selfcheck_options(0, 30));
    ASSERT_TRUE(sub != nullptr);
    Node nd{};
    nd.id = 11;
    for (int32_t i = 0; i < msgCount; ++i) {
        nd.val = i;
        ASSERT_TRUE(topic->publish(nd));
        Message<Node> shmsg;
        ASSERT_TRUE(sub->read(shmsg));
    }
    sub.reset();
    topicMgr->deleteTopic(topic);
}

TEST(ShmTopicManager, LargeMessageSingletonPerformance) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("LargeMessageSingletonPerformance"));
    boost::shared_ptr<ShmTopic<NodeLarge>> topic = topicMgr->getOrCreateTopic<NodeLarge>(
        "LargeMessageSingletonPerformance", ShmTopicQosSingleton);
    ASSERT_TRUE(topic != nullptr);
    boost::shared_ptr<ShmSubscription<NodeLarge>> sub =
        topic->subscribe(shm_selfcheck_options(0, 30));
    ASSERT_TRUE(sub != nullptr);
    NodeLarge nd;
    nd.id = 11;
    for (int32_t i = 0; i < largeMsgCount; ++i) {
        nd.val = i;
        ASSERT_TRUE(topic->publish(nd));
        Message<NodeLarge> shmsg;
        ASSERT_TRUE(sub->read(shmsg));
    }
    sub->unsubscribe();
    sub.reset();
    topicMgr->deleteTopic(topic);
}

TEST(ShmTopicManager, ShmMessageQueuePerformance) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("ShmMessageQueuePerformance"));
    boost::shared_ptr<ShmTopic<Node>> topic =
        topicMgr->getOrCreateTopic<Node>("ShmMessageQueuePerformance", ShmTopicQosQueue);
    ASSERT_TRUE(topic != nullptr);
    boost::shared_ptr<ShmSubscription<Node>> sub = topic->subscribe(shm_selfcheck_options(1, 30));
    ASSERT_TRUE(sub != nullptr);
    Node nd = shm_selfcheck_node(22);
    for (int32_t i = 0; i < msgCount; ++i) {
        nd.val = i;
        ASSERT_TRUE(topic->publish(nd));
        Message<Node> shmsg;
        ASSERT_TRUE(sub->read(shmsg));
    }
    sub.reset();
    topicMgr->deleteTopic(topic);
}

TEST(ShmTopicManager, LargeMessageQueuePerformance) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    ASSERT_FALSE(topicMgr->containsTopic("LargeMessageQueuePerformance"));
    boost::shared_ptr<ShmTopic<NodeLarge>> topic =
        topicMgr->getOrCreateTopic<NodeLarge>("LargeMessageQueuePerformance", ShmTopicQosQueue);
    ASSERT_TRUE(topic != nullptr);
    boost::shared_ptr<ShmSubscription<NodeLarge>> sub =
        topic->subscribe(shm_selfcheck_options(1, 30));
    ASSERT_TRUE(sub != nullptr);
    NodeLarge nd;
    nd.id = 11;
    for (int32_t i = 0; i < largeMsgCount; ++i) {
        nd.val = i;
        ASSERT_TRUE(topic->publish(nd));
        Message<NodeLarge> shmsg;
        ASSERT_TRUE(sub->read(shmsg));
    }
    sub->unsubscribe();
    sub.reset();
    topicMgr->deleteTopic(topic);
}

TEST(ShmTopicManager, PosePublishTest) {
    ASSERT_TRUE(shm_selfcheck_segment_open());
    boost::shared_ptr<ShmTopicManager> topicMgr = SharedMemory::getInstance()->getTopicManager();
    boost::shared_ptr<ShmTopic<core::Pose>> topic =
        topicMgr->getOrCreateTopic<core::Pose>("t265", ShmTopicQosSingleton);
    ASSERT_TRUE(topic != nullptr);
    core::Pose ps;
    for (int i = 0; i < 100; ++i) {
        ps.location().x() = i;
        ASSERT_TRUE(topic->publish(ps));
        shm_selfcheck_sleep(1);
    }
}

TEST(ShmTopicManager, NormalTopicPerformance) {
    using namespace vexa::message;
    Topic<Node>& topic = TopicManager::defaultManager()->getOrCreateTopic<Node>("topic_test_queue");
    Subscription<Node> sub = topic.subscribe(SubscriptionOptions{at_least_once, 30});
    for (int32_t i = 0; i < msgCount; ++i) {
        topic.publish(
            Message<Node>(util::high_resolution_clock::get_time_in_ms(), shm_selfcheck_node(i)));
        Message<Node> shmsg;
        ASSERT_TRUE(sub.read(shmsg));
    }
}

TEST(ShmTopicManager, NormalTopicLargeMessagePerformance) {
    using namespace vexa::message;
    // A NodeLarge keeps its name in the segment.
    ASSERT_TRUE(shm_selfcheck_segment_open());
    // Replaces the Node topic of the same name.
    Topic<NodeLarge>& topic =
        TopicManager::defaultManager()->getOrCreateTopic<NodeLarge>("topic_test_queue");
    Subscription<NodeLarge> sub = topic.subscribe(SubscriptionOptions{at_least_once, 30});
    NodeLarge nd;
    nd.id = 11;
    nd.val = 22;
    for (int32_t i = 0; i < largeMsgCount; ++i) {
        nd.val = i;
        topic.publish(Message<NodeLarge>(util::high_resolution_clock::get_time_in_ms(), nd));
        Message<NodeLarge> shmsg;
        ASSERT_TRUE(sub.read(shmsg));
    }
}

TEST(ShmTopicManager, Destroy) {
    SharedMemory::getInstance()->destroy();
}

}  // namespace vexa::system::shared_memory::test
