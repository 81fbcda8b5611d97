// A topic carrying messages of one payload type between processes that share a segment. Its
// state (ShmTopicData) lives in the segment under a robust process-shared lock: the name and
// quality of service, the queue of message entries, the payloads they refer to, a cache of spare
// payloads and the handles of its subscription records. ShmTopic<T> is one process's handle on
// it, made by ShmTopicManager::getOrCreateTopic; it keeps the segment mapped while it lives.
//
// A name stands for one payload type in every process. T must be default-constructible,
// copy-assignable and position-independent (plain data, or containers over the segment's
// allocator). A topic is destroyed only when no other handle of it is in use anywhere.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/set.hpp>
#include <boost/container/vector.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "message/message.h"
#include "system/shared_memory/detail/robust_mutex.h"
#include "system/shared_memory/detail/shm_segment.h"
#include "system/shared_memory/shm_logger.h"
#include "system/shared_memory/shm_subscription.h"
#include "system/shared_memory/shm_types.h"
#include "system/util/time_utils.h"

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

}  // namespace detail

template <typename T>
class ShmTopic : public boost::enable_shared_from_this<ShmTopic<T>> {
public:
    ShmTopic(boost::shared_ptr<detail::ShmSegment> segment, ShmTopicData* data)
        : data_(data),
          segment_(std::move(segment)),
          cacheLimit_(static_cast<uint32_t>(std::max<std::size_t>(10, 102400 / sizeof(T)))) {}
    ShmTopic(const ShmTopic&) = delete;
    ShmTopic& operator=(const ShmTopic&) = delete;

    // Publishes `value` stamped `timestamp` (0: now, steady-clock milliseconds). False when the
    // lock cannot be taken or the segment has no room; a refused message takes no id.
    bool publish(const T& value, int64_t timestamp = 0) { return doPublish_(value, timestamp); }
    bool publish(const message::Message<T>& message) {
        return doPublish_(message.payload(), static_cast<int64_t>(message.timestamp()));
    }

    // A subscription that sees only messages published after it; null when the topic is being
    // destroyed, its lock cannot be taken or the segment has no room for the record.
    boost::shared_ptr<ShmSubscription<T>> subscribe(const ShmSubscriptionOptions& options) {
        if (data_ == nullptr) {
            return nullptr;
        }
        ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
        if (!detail::lock_shm_topic(lock, *data_) || data_->destroyed_.load()) {
            return nullptr;
        }
        const detail::MarkedChange changing(data_->changing_);
        int64_t handle = 0;
        auto* record = segment_->createAnonymousObject<ShmSubscriptionData>(handle);
        if (record == nullptr) {
            return nullptr;
        }
        record->readMode = options.readMode;
        record->timeoutInSeconds = options.timeoutInSeconds;
        record->lastReadId = data_->lastId_;
        try {
            data_->subscriptions_.insert(handle);
        } catch (const boost::interprocess::interprocess_exception& error) {
            shmLogger.error_out("subscribe failed:%s", error.what());
            segment_->destroyObject(record);
            return nullptr;
        }
        return boost::make_shared<ShmSubscription<T>>(handle, this->shared_from_this());
    }

    // Releases everything the topic holds in the segment, its shared data included; the name
    // stays in the topic table (ShmTopicManager::deleteTopic removes it).
    void destroy() {
        if (data_ == nullptr) {
            return;
        }
        data_->destroyed_.store(true);
        ShmTopicData* data = data_;
        {
            ShmLock lock(data->mutex_, boost::interprocess::defer_lock);
            if (!detail::lock_shm_topic(lock, *data)) {
                return;
            }
            const detail::MarkedChange changing(data->changing_);
            for (const int64_t handle : data->subscriptions_) {
                if (auto* record = segment_->objectAt<ShmSubscriptionData>(handle)) {
                    segment_->destroyObject(record);
                }
            }
            data->subscriptions_.clear();
            destroyMessages_();
            data_ = nullptr;
        }
        segment_->destroyObject(data);
    }

    // The topic's data in this process's mapping; null after destroy.
    ShmTopicData* data_;

private:
    friend class ShmSubscription<T>;

    static int64_t now_() { return util::high_resolution_clock::get_time_in_ms(); }

    bool doPublish_(const T& value, int64_t timestamp) {
        if (data_ == nullptr) {
            return false;
        }
        ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
        if (!detail::lock_shm_topic(lock, *data_)) {
            return false;
        }
        const detail::MarkedChange changing(data_->changing_);
        if (timestamp == 0) {
            timestamp = now_();
        }
        // The id is taken only once the message is stored.
        const int32_t id = detail::next_message_id(data_->lastId_);
        if (data_->qos_ != ShmTopicQosMessageSingleton || data_->messages_.empty()) {
            int64_t slot = 0;
            T* payload = takePayload_(slot);
            if (payload == nullptr) {
                return false;
            }
            try {
                *payload = value;
                while (data_->messages_.size() >= kShmTopicMaxMessages) {
                    releasePayload_(data_->messages_.front().payload);
                    data_->messages_.pop_front();
                }
                data_->messages_.push_back(ShmMessageEntry{slot, id, timestamp});
            } catch (const boost::interprocess::interprocess_exception& error) {
                shmLogger.error_out("publish failed:%s", error.what());
                releasePayload_(slot);
                return false;
            }
        } else {
            ShmMessageEntry& entry = data_->messages_.back();
            T* payload = segment_->objectAt<T>(entry.payload);
            if (payload == nullptr) {
                return false;
            }
            try {
                *payload = value;
            } catch (const boost::interprocess::interprocess_exception& error) {
                shmLogger.error_out("publish failed:%s", error.what());
                return false;
            }
            entry.messageId = id;
            entry.timestamp = timestamp;
        }
        data_->lastId_ = id;
        retireSubscriptions_();
        data_->publishSequence_.store(data_->publishSequence_.load(std::memory_order_relaxed) + 1u,
                                      std::memory_order_release);
        return true;
    }

    // A spare payload object, or a new one; null when the segment is full (logged).
    T* takePayload_(int64_t& handle) {
        while (!data_->freePayloads_.empty()) {
            handle = data_->freePayloads_.back();
            data_->freePayloads_.pop_back();
            if (T* payload = segment_->objectAt<T>(handle)) {
                return payload;
            }
        }
        return segment_->createAnonymousObject<T>(handle);
    }

    // Keeps the payload as a spare while the cache has room, else destroys it.
    void releasePayload_(int64_t handle) {
        T* payload = segment_->objectAt<T>(handle);
        if (payload == nullptr) {
            return;
        }
        if (data_->freePayloads_.size() < cacheLimit_) {
            try {
                data_->freePayloads_.push_back(handle);
                return;
            } catch (const boost::interprocess::interprocess_exception&) {
                // No room to list it: free it instead.
            }
        }
        segment_->destroyObject(payload);
    }

    // Retires the queued messages every subscription has read (all of them with none left): those
    // at least as far behind the last id as the reader farthest behind.
    void retireMessages_() {
        const int32_t newest = data_->lastId_;
        uint32_t floor = 0;
        for (const int64_t handle : data_->subscriptions_) {
            if (const auto* record = segment_->objectAt<ShmSubscriptionData>(handle)) {
                floor = std::max(floor, detail::ids_behind(newest, record->lastReadId));
            }
        }
        while (!data_->messages_.empty() &&
               detail::ids_behind(newest, data_->messages_.front().messageId) >= floor) {
            releasePayload_(data_->messages_.front().payload);
            data_->messages_.pop_front();
        }
    }

    void destroyMessages_() {
        for (const ShmMessageEntry& entry : data_->messages_) {
            if (T* payload = segment_->objectAt<T>(entry.payload)) {
                segment_->destroyObject(payload);
            }
        }
        data_->messages_.clear();
        for (const int64_t handle : data_->freePayloads_) {
            if (T* payload = segment_->objectAt<T>(handle)) {
                segment_->destroyObject(payload);
            }
        }
        data_->freePayloads_.clear();
    }

    // Removes the subscriptions not read within their time-out (and records with bad handles).
    void retireSubscriptions_() {
        const int64_t now = now_();
        bool removed = false;
        for (auto it = data_->subscriptions_.begin(); it != data_->subscriptions_.end();) {
            auto* record = segment_->objectAt<ShmSubscriptionData>(*it);
            if (record != nullptr && (record->timeoutInSeconds == -1 ||
                                      now - record->lastAccessTime <=
                                          static_cast<int64_t>(record->timeoutInSeconds) * 1000)) {
                ++it;
                continue;
            }
            if (record != nullptr) {
                segment_->destroyObject(record);
                shmLogger.warn_out("subscription timeout, remove it.");
            }
            it = data_->subscriptions_.erase(it);
            removed = true;
        }
        if (removed && data_->qos_ != ShmTopicQosMessageSingleton) {
            retireMessages_();
        }
    }

    ShmSubscriptionData* findSubscription_(int64_t handle) {
        if (data_->subscriptions_.find(handle) == data_->subscriptions_.end()) {
            shmLogger.debug_out("invalid subscription handle");
            return nullptr;
        }
        return segment_->objectAt<ShmSubscriptionData>(handle);
    }

    // The first entry after `lastReadId`: the oldest kept one when the reader fell behind. Ids are
    // counted back from the newest entry, so the lookup holds across the wrap.
    typename ShmMessageQueue::iterator lookupNextMessage_(int32_t lastReadId) {
        ShmMessageQueue& messages = data_->messages_;
        if (messages.empty()) {
            return messages.end();
        }
        const int32_t newest = messages.back().messageId;
        const uint32_t readBehind = detail::ids_behind(newest, lastReadId);
        const uint32_t oldestBehind = detail::ids_behind(newest, messages.front().messageId);
        if (readBehind == 0) {
            return messages.end();
        }
        if (readBehind > oldestBehind) {
            return messages.begin();
        }
        const std::size_t offset = oldestBehind - readBehind + 1;
        if (offset >= messages.size()) {
            return messages.end();
        }
        return messages.begin() + static_cast<std::ptrdiff_t>(offset);
    }

    // Copies an entry into a message; false when its payload handle is bad or the copy, which
    // may allocate in the segment, fails (logged).
    bool copyOut_(const ShmMessageEntry& entry, message::Message<T>& message) {
        const T* payload = segment_->objectAt<T>(entry.payload);
        if (payload == nullptr) {
            return false;
        }
        try {
            message.payload() = *payload;
        } catch (const boost::interprocess::interprocess_exception& error) {
            shmLogger.error_out("read failed:%s", error.what());
            return false;
        }
        message.timestamp() = static_cast<uint64_t>(entry.timestamp);
        return true;
    }

    // Takes the topic lock into `lock` and finds the record for a read; null when the read finds
    // nothing. When nothing was published since `mark` left the subscription with nothing to
    // read, the read needs the lock only to renew the access time: once a millisecond, and only
    // when the lock is free (a busy lock is left to the next poll).
    ShmSubscriptionData* lockForRead_(ShmLock& lock, int64_t handle, ShmReadMark& mark) {
        if (data_ == nullptr) {
            return nullptr;
        }
        const uint32_t sequence = data_->publishSequence_.load(std::memory_order_acquire);
        const bool nothingNew = mark.caughtUp && sequence == mark.sequence;
        if (nothingNew && now_() == mark.accessTime) {
            return nullptr;
        }
        ShmLock taken(data_->mutex_, boost::interprocess::defer_lock);
        if (nothingNew ? !detail::try_lock_shm_topic(taken, *data_)
                       : !detail::lock_shm_topic(taken, *data_)) {
            return nullptr;
        }
        lock.swap(taken);
        ShmSubscriptionData* record = findSubscription_(handle);
        if (record == nullptr) {
            mark.caughtUp = false;
        }
        return record;
    }

    // Ends a read under the lock: renews the access time and marks what is left to read.
    void endRead_(ShmSubscriptionData& record, ShmReadMark& mark) {
        record.lastAccessTime = now_();
        const ShmMessageQueue& messages = data_->messages_;
        mark.caughtUp = messages.empty() || messages.back().messageId == record.lastReadId;
        mark.sequence = data_->publishSequence_.load(std::memory_order_relaxed);
        mark.accessTime = record.lastAccessTime;
    }

    bool read_(int64_t handle, message::Message<T>& message, ShmReadMark& mark) {
        ShmLock lock;
        ShmSubscriptionData* record = lockForRead_(lock, handle, mark);
        if (record == nullptr) {
            return false;
        }
        ShmMessageQueue& messages = data_->messages_;
        auto position = messages.end();
        if (record->readMode == ShmReadModeLatest) {
            if (!messages.empty() && messages.back().messageId != record->lastReadId) {
                position = messages.end() - 1;
            }
        } else if (record->readMode == ShmReadModeInOrder) {
            position = lookupNextMessage_(record->lastReadId);
        }
        bool result = false;
        if (position != messages.end() && copyOut_(*position, message)) {
            const detail::MarkedChange changing(data_->changing_);
            record->lastReadId = position->messageId;
            if (data_->qos_ != ShmTopicQosMessageSingleton) {
                retireMessages_();
            }
            result = true;
        }
        endRead_(*record, mark);
        return result;
    }

    bool readAll_(int64_t handle, std::vector<message::Message<T>>& messages, ShmReadMark& mark) {
        ShmLock lock;
        ShmSubscriptionData* record = lockForRead_(lock, handle, mark);
        if (record == nullptr) {
            return false;
        }
        int32_t lastId = record->lastReadId;
        for (auto position = lookupNextMessage_(record->lastReadId);
             position != data_->messages_.end(); ++position) {
            messages.emplace_back();
            if (!copyOut_(*position, messages.back())) {
                messages.pop_back();
                continue;
            }
            lastId = position->messageId;
        }
        if (!messages.empty()) {
            const detail::MarkedChange changing(data_->changing_);
            record->lastReadId = lastId;
            if (data_->qos_ != ShmTopicQosMessageSingleton) {
                retireMessages_();
            }
        }
        endRead_(*record, mark);
        return !messages.empty();
    }

    void unsubscribe_(int64_t handle) {
        if (data_ == nullptr) {
            return;
        }
        ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
        if (!detail::lock_shm_topic(lock, *data_)) {
            return;
        }
        auto it = data_->subscriptions_.find(handle);
        if (it == data_->subscriptions_.end()) {
            return;
        }
        const detail::MarkedChange changing(data_->changing_);
        data_->subscriptions_.erase(it);
        if (auto* record = segment_->objectAt<ShmSubscriptionData>(handle)) {
            segment_->destroyObject(record);
        }
        if (data_->qos_ != ShmTopicQosMessageSingleton) {
            retireMessages_();
        }
    }

    boost::shared_ptr<detail::ShmSegment> segment_;
    // The most spare payloads kept: about 100 KiB of them, at least 10.
    const uint32_t cacheLimit_;
};

}  // namespace vexa::system::shared_memory
