// A topic carrying messages of one payload type between processes that share a segment. Its
// state (ShmTopicData) lives in the segment under a robust process-shared lock: the name and
// quality of service, the queue of message entries, the payloads they refer to, a cache of spare
// payloads and the handles of its subscription records. ShmTopic<T> is one process's handle on
// it, made by ShmTopicManager::getOrCreateTopic; it keeps the segment mapped while it lives.
// Everything but the payload's own construction, copying and destruction is done once, for every
// payload type, by detail::ShmTopicCore; ShmTopic<T> only types it.
//
// A name stands for one payload type in every process. T must be default-constructible,
// copy-assignable and position-independent (plain data, or containers over the segment's
// allocator). A topic is destroyed only when no other handle of it is in use anywhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/set.hpp>
#include <boost/container/vector.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/interprocess_fwd.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "message/message.h"
#include "system/shared_memory/detail/robust_mutex.h"
#include "system/shared_memory/detail/shm_segment.h"
#include "system/shared_memory/shm_subscription.h"
#include "system/shared_memory/shm_types.h"

namespace vexa::system::shared_memory {

enum ShmTopicQos : int32_t {
    // Only the newest message, overwritten in place.
    ShmTopicQosMessageSingleton = 0,
    // Up to 10000 messages in publishing order, kept until every subscription has read them.
    ShmTopicQosMessageQueue = 1,
    ShmTopicQosSingleton = ShmTopicQosMessageSingleton,
    ShmTopicQosQueue = ShmTopicQosMessageQueue,
};

struct ShmMessageEntry {
    // Handle of the payload object.
    int64_t payload;
    int32_t messageId;
    // Milliseconds.
    int64_t timestamp;
};

using ShmHandleSet = boost::container::set<int64_t, std::less<int64_t>, ShmAllocator<int64_t>>;
using ShmMessageQueue = boost::container::deque<ShmMessageEntry, ShmAllocator<ShmMessageEntry>>;
using ShmHandleStack = boost::container::vector<int64_t, ShmAllocator<int64_t>>;
using ShmLock = boost::interprocess::scoped_lock<detail::RobustMutex>;

// In the segment; made by ShmTopicManager::getOrCreateTopic.
struct ShmTopicData {
    ShmTopicData(const std::string& name, ShmTopicQos qos, const ShmVoidAllocator& allocator);

    ShmString name_;
    ShmTopicQos qos_;
    // Set when the topic is being destroyed: subscribe refuses from then on.
    std::atomic<bool> destroyed_;
    // Set while a holder of mutex_ changes the topic (in the padding behind destroyed_).
    detail::ChangeMark changing_;
    ShmHandleSet subscriptions_;
    ShmMessageQueue messages_;
    // Id of the newest stored message; 0 in a new topic. Ids in the queue have no gaps; they wrap
    // from INT32_MAX to INT32_MIN, so they are compared only by their distance (ids_behind).
    int32_t lastId_;
    // Raised by every stored publish, the last of its changes, with release order: a reader that
    // finds it where its last locked read left it knows, without the lock, that nothing was
    // published since (in the padding behind lastId_; wraps at 2^32).
    std::atomic<uint32_t> publishSequence_;
    // Steady-clock milliseconds at which the current or last holder took mutex_.
    std::atomic<int64_t> lockTime_;
    detail::RobustMutex mutex_;
    // Spare payload objects, last in first out.
    ShmHandleStack freePayloads_;
};

static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free,
              "the publish sequence is four bytes shared between processes");

// The most queued entries of a queue topic.
constexpr std::size_t kShmTopicMaxMessages = 10000;

namespace detail {

// The id after `id`, wrapping around at 2^32 as unsigned arithmetic does.
inline int32_t next_message_id(int32_t id) {
    return static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
}

// How many ids `id` lies behind `newest` (0 for `newest` itself). Every id a topic has handed out
// lies at or behind its last id, so this distance orders them across the wrap.
inline uint32_t ids_behind(int32_t newest, int32_t id) {
    return static_cast<uint32_t>(newest) - static_cast<uint32_t>(id);
}

// Takes a topic's lock in one-second slices. A lock whose holder died between changes is
// recovered; one whose holder died changing the topic is left broken (the segment is damaged); a
// live holder that has kept it for more than 10 s is not broken: the wait gives up (logged) and
// the operation fails. Lock errors are logged; false when the lock was not taken.
bool lock_shm_topic(ShmLock& lock, ShmTopicData& data);

// Takes a topic's lock only when it is free at once (a dead holder's as above); false otherwise.
bool try_lock_shm_topic(ShmLock& lock, ShmTopicData& data);

// The half of a topic handle that does not depend on the payload type: the topic lock, message
// ids, the queue and its retirement, the spare-payload cache, subscription records and reads
// (the poll that finds nothing new without the lock included). A derived handle fills in the
// three hooks that only the payload type can: make a payload in the segment, destroy one and
// assign one.
class ShmTopicCore {
public:
    ShmTopicCore(const ShmTopicCore&) = delete;
    ShmTopicCore& operator=(const ShmTopicCore&) = delete;

    // Releases everything the topic holds in the segment, its shared data included; the name
    // stays in the topic table (ShmTopicManager::deleteTopic removes it).
    void destroy();

    // The topic's data in this process's mapping; null after destroy.
    ShmTopicData* data_;

protected:
    // What the core knows of the payload type: enough to check a handle that names a payload.
    struct PayloadType {
        std::size_t size;
        std::size_t alignment;
        const std::type_info& type;
    };

    // Copies a stored payload and its timestamp to a reader's target; may throw the segment's
    // exceptions.
    using CopyOut = void (*)(void* target, const void* payload, int64_t timestamp);

    ShmTopicCore(boost::shared_ptr<ShmSegment> segment, ShmTopicData* data,
                 const PayloadType& payload);
    virtual ~ShmTopicCore() = default;

    // Stores a copy of the payload at `value` stamped `timestamp` (0: now).
    bool publishValue_(const void* value, int64_t timestamp);

    // Makes a subscription record that sees only later messages; false when the topic is being
    // destroyed, its lock cannot be taken or the segment has no room.
    bool addSubscription_(const ShmSubscriptionOptions& options, int64_t& handle);

    // One message by the record's read mode into `message`, through `copy`.
    bool readNext_(int64_t handle, ShmReadMark& mark, CopyOut copy, void* message);

    // Every unread message, oldest first, each appended to `messages` through `append`; true
    // when at least one was.
    bool readUnread_(int64_t handle, ShmReadMark& mark, CopyOut append, void* messages);

    void unsubscribe_(int64_t handle);

    // A default-constructed payload in the segment and its handle; null when the segment is full
    // (logged).
    virtual void* createPayload_(int64_t& handle) = 0;
    virtual void destroyPayload_(void* payload) = 0;
    // Copy-assigns the payload at `value` to `payload`; may throw the segment's exceptions.
    virtual void assignPayload_(void* payload, const void* value) = 0;

    boost::shared_ptr<ShmSegment> segment_;
    // The most spare payloads kept: about 100 KiB of them, at least 10.
    const uint32_t cacheLimit_;

private:
    // The payload a handle names, or null (logged) when it does not lie inside the heap.
    void* payloadAt_(int64_t handle) const;
    void* takePayload_(int64_t& handle);
    void releasePayload_(int64_t handle);
    void retireMessages_();
    void destroyMessages_();
    void retireSubscriptions_();
    ShmSubscriptionData* findSubscription_(int64_t handle);
    ShmMessageQueue::iterator lookupNextMessage_(int32_t lastReadId);
    bool copyOut_(const ShmMessageEntry& entry, CopyOut copy, void* target);
    ShmSubscriptionData* lockForRead_(ShmLock& lock, int64_t handle, ShmReadMark& mark);
    void endRead_(ShmSubscriptionData& record, ShmReadMark& mark);

    const PayloadType payload_;
};

}  // namespace detail

template <typename T>
class ShmTopic : public detail::ShmTopicCore, public boost::enable_shared_from_this<ShmTopic<T>> {
public:
    ShmTopic(boost::shared_ptr<detail::ShmSegment> segment, ShmTopicData* data)
        : ShmTopicCore(std::move(segment), data, PayloadType{sizeof(T), alignof(T), typeid(T)}) {}

    // Publishes `value` stamped `timestamp` (0: now, steady-clock milliseconds). False when the
    // lock cannot be taken or the segment has no room; a refused message takes no id.
    bool publish(const T& value, int64_t timestamp = 0) { return doPublish_(value, timestamp); }
    bool publish(const message::Message<T>& message) {
        return doPublish_(message.payload(), static_cast<int64_t>(message.timestamp()));
    }

    // A subscription that sees only messages published after it; null when the topic is being
    // destroyed, its lock cannot be taken or the segment has no room for the record.
    boost::shared_ptr<ShmSubscription<T>> subscribe(const ShmSubscriptionOptions& options) {
        int64_t handle = 0;
        if (!addSubscription_(options, handle)) {
            return nullptr;
        }
        return boost::make_shared<ShmSubscription<T>>(handle, this->shared_from_this());
    }

private:
    friend class ShmSubscription<T>;

    bool doPublish_(const T& value, int64_t timestamp) { return publishValue_(&value, timestamp); }

    bool read_(int64_t handle, message::Message<T>& message, ShmReadMark& mark) {
        return readNext_(handle, mark, &copyInto_, &message);
    }

    bool readAll_(int64_t handle, std::vector<message::Message<T>>& messages, ShmReadMark& mark) {
        return readUnread_(handle, mark, &append_, &messages);
    }

    static void copyInto_(void* target, const void* payload, int64_t timestamp) {
        auto& message = *static_cast<message::Message<T>*>(target);
        message.payload() = *static_cast<const T*>(payload);
        message.timestamp() = static_cast<uint64_t>(timestamp);
    }

    // Copies in place at the end of the list; a copy that fails leaves no entry behind.
    static void append_(void* target, const void* payload, int64_t timestamp) {
        auto& messages = *static_cast<std::vector<message::Message<T>>*>(target);
        messages.emplace_back();
        try {
            copyInto_(&messages.back(), payload, timestamp);
        } catch (const boost::interprocess::interprocess_exception&) {
            messages.pop_back();
            throw;
        }
    }

    void* createPayload_(int64_t& handle) override {
        return segment_->createAnonymousObject<T>(handle);
    }
    void destroyPayload_(void* payload) override {
        segment_->destroyObject(static_cast<T*>(payload));
    }
    void assignPayload_(void* payload, const void* value) override {
        *static_cast<T*>(payload) = *static_cast<const T*>(value);
    }
};

}  // namespace vexa::system::shared_memory
