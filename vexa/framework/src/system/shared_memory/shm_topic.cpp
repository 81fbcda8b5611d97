/*
 * Implements the payload-independent half of a topic: taking its robust lock, publishing into the
 * queue or the single slot, recycling payload objects, retiring read messages and idle
 * subscriptions, and reading. Each operation on ShmTopicData takes the topic lock first, then
 * holds a MarkedChange on changing_ while it modifies shared state, so a holder that dies
 * mid-change leaves the lock broken. Publishes raise publishSequence_ last; reads compare it with
 * a process-local ShmReadMark to skip the lock when nothing was published.
 */
#include "system/shared_memory/shm_topic.h"

#include <algorithm>
#include <exception>

#include <boost/interprocess/sync/scoped_lock.hpp>

#include "system/shared_memory/shm_logger.h"
#include "system/util/time_utils.h"

namespace vexa::system::shared_memory {

namespace {

// The length of one wait in lock_shm_topic; between slices the waiter checks how long the holder
// has kept the lock.
constexpr int64_t kShmTopicLockSliceMs = 1000;
// A live holder that keeps a topic longer than this makes waiters give up.
constexpr int64_t kShmTopicLockHoldLimitMs = 10000;

}  // namespace

// All containers take the segment allocator, so their storage lives in the segment beside this
// object; a new topic starts with id 0, sequence 0 and no lock time.
ShmTopicData::ShmTopicData(const std::string& name, ShmTopicQos qos,
                           const ShmVoidAllocator& allocator)
    : name_(name.c_str(), name.size(), allocator),
      qos_(qos),
      destroyed_(false),
      changing_(false),
      subscriptions_(allocator),
      messages_(allocator),
      lastId_(0),
      publishSequence_(0),
      lockTime_(0),
      freePayloads_(allocator) {}

namespace detail {

namespace {

// Makes `lock`, deferred on its mutex, own that mutex, which was just taken on it.
void adopt_shm_topic_lock(ShmLock& lock, ShmTopicData& data) {
    // The time is stored first, so waiters measure the hold from this moment. The swap moves the
    // owning scoped lock into `lock` and leaves the deferred one in `adopted`, whose destructor
    // then releases nothing.
    data.lockTime_.store(util::high_resolution_clock::get_time_in_ms());
    ShmLock adopted(*lock.mutex(), boost::interprocess::accept_ownership);
    lock.swap(adopted);
}

}  // namespace

bool lock_shm_topic(ShmLock& lock, ShmTopicData& data) {
    try {
        if (lock.mutex() == nullptr || lock.owns()) {
            throw boost::interprocess::lock_exception();
        }
        for (;;) {
            if (lock.mutex()->lockWithin(kShmTopicLockSliceMs, data.changing_)) {
                // Taken on the mutex itself; the scoped lock adopts it and releases it.
                adopt_shm_topic_lock(lock, data);
                return true;
            }
            // The hold is measured from lockTime_, written by whoever took the lock last: taken at
            // 5000 ms and still held at 16200 ms gives 11200 > 10000, so the wait gives up.
            const int64_t held =
                util::high_resolution_clock::get_time_in_ms() - data.lockTime_.load();
            if (held > kShmTopicLockHoldLimitMs) {
                shmLogger.warn_out("locked for too long time, giving up[doTimedLock]:%s, %lld ms",
                                   data.name_.c_str(), static_cast<long long>(held));
                return false;
            }
        }
    } catch (const std::exception& error) {
        shmLogger.warn_out("lock exception:%s", error.what());
        return false;
    }
}

bool try_lock_shm_topic(ShmLock& lock, ShmTopicData& data) {
    try {
        if (lock.mutex() == nullptr || lock.owns()) {
            throw boost::interprocess::lock_exception();
        }
        // One attempt, without waiting slices or the hold limit.
        if (!lock.mutex()->tryLockUnchanged(data.changing_)) {
            return false;
        }
        adopt_shm_topic_lock(lock, data);
        return true;
    } catch (const std::exception& error) {
        shmLogger.warn_out("lock exception:%s", error.what());
        return false;
    }
}

// cacheLimit_ divides 100 KiB by the payload size and keeps at least 10: a 64-byte payload allows
// 1600 spares, a 20000-byte one gives 5, which is raised to 10.
ShmTopicCore::ShmTopicCore(boost::shared_ptr<ShmSegment> segment, ShmTopicData* data,
                           const PayloadType& payload)
    : data_(data),
      segment_(std::move(segment)),
      cacheLimit_(static_cast<uint32_t>(std::max<std::size_t>(10, 102400 / payload.size))),
      payload_(payload) {}

namespace {

int64_t shm_topic_now() {
    return util::high_resolution_clock::get_time_in_ms();
}

}  // namespace

bool ShmTopicCore::addSubscription_(const ShmSubscriptionOptions& options, int64_t& handle) {
    if (data_ == nullptr) {
        return false;
    }
    ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
    // destroyed_ is read only after the lock is taken: destroy sets it before locking, so a
    // subscriber that gets the lock after that sees the flag.
    if (!lock_shm_topic(lock, *data_) || data_->destroyed_.load()) {
        return false;
    }
    const MarkedChange changing(data_->changing_);
    auto* record = segment_->createAnonymousObject<ShmSubscriptionData>(handle);
    if (record == nullptr) {
        return false;
    }
    record->readMode = options.readMode;
    record->timeoutInSeconds = options.timeoutInSeconds;
    // Starting at the last id puts the reader zero ids behind the newest entry, so it sees only
    // later messages.
    record->lastReadId = data_->lastId_;
    try {
        data_->subscriptions_.insert(handle);
    } catch (const boost::interprocess::interprocess_exception& error) {
        shmLogger.error_out("subscribe failed:%s", error.what());
        segment_->destroyObject(record);
        return false;
    }
    return true;
}

void ShmTopicCore::destroy() {
    if (data_ == nullptr) {
        return;
    }
    // The flag is set before locking, so it takes effect even when the lock cannot be taken and
    // destroy returns with the data intact.
    data_->destroyed_.store(true);
    ShmTopicData* data = data_;
    {
        // The inner scope releases the lock before the data is destroyed, because the mutex itself
        // lives inside that data.
        ShmLock lock(data->mutex_, boost::interprocess::defer_lock);
        if (!lock_shm_topic(lock, *data)) {
            return;
        }
        const MarkedChange changing(data->changing_);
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

bool ShmTopicCore::publishValue_(const void* value, int64_t timestamp) {
    if (data_ == nullptr) {
        return false;
    }
    ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
    if (!lock_shm_topic(lock, *data_)) {
        return false;
    }
    const MarkedChange changing(data_->changing_);
    if (timestamp == 0) {
        timestamp = shm_topic_now();
    }
    // The id is taken only once the message is stored.
    const int32_t id = next_message_id(data_->lastId_);
    // Queue topics always append; a singleton appends only its first message and afterwards
    // overwrites that entry.
    if (data_->qos_ != ShmTopicQosMessageSingleton || data_->messages_.empty()) {
        int64_t slot = 0;
        void* payload = takePayload_(slot);
        if (payload == nullptr) {
            return false;
        }
        try {
            assignPayload_(payload, value);
            // Eviction runs before the push, so a queue never exceeds 10000 entries; the oldest go
            // even when unread, and such a reader resumes at the oldest kept entry.
            while (data_->messages_.size() >= kShmTopicMaxMessages) {
                releasePayload_(data_->messages_.front().payload);
                data_->messages_.pop_front();
            }
            data_->messages_.push_back(ShmMessageEntry{slot, id, timestamp});
        } catch (const boost::interprocess::interprocess_exception& error) {
            shmLogger.error_out("publish failed:%s", error.what());
            // The taken slot goes back to the spare cache or is destroyed, so a failed publish
            // keeps nothing and leaves lastId_ untouched.
            releasePayload_(slot);
            return false;
        }
    } else {
        ShmMessageEntry& entry = data_->messages_.back();
        void* payload = payloadAt_(entry.payload);
        if (payload == nullptr) {
            return false;
        }
        try {
            assignPayload_(payload, value);
        } catch (const boost::interprocess::interprocess_exception& error) {
            shmLogger.error_out("publish failed:%s", error.what());
            return false;
        }
        entry.messageId = id;
        entry.timestamp = timestamp;
    }
    data_->lastId_ = id;
    // Idle readers are removed on every stored publish. The sequence is raised last with release
    // order; the relaxed load suffices because only lock holders write it.
    retireSubscriptions_();
    data_->publishSequence_.store(data_->publishSequence_.load(std::memory_order_relaxed) + 1u,
                                  std::memory_order_release);
    return true;
}

void* ShmTopicCore::payloadAt_(int64_t handle) const {
    return segment_->objectAt(handle, payload_.size, payload_.alignment, payload_.type);
}

// A spare payload object, or a new one; null when the segment is full (logged).
void* ShmTopicCore::takePayload_(int64_t& handle) {
    // Spares are taken newest first. A spare whose handle no longer names a valid payload is
    // dropped and the next one is tried; only an empty cache leads to a new payload.
    while (!data_->freePayloads_.empty()) {
        handle = data_->freePayloads_.back();
        data_->freePayloads_.pop_back();
        if (void* payload = payloadAt_(handle)) {
            return payload;
        }
    }
    return createPayload_(handle);
}

// Keeps the payload as a spare while the cache has room, else destroys it.
void ShmTopicCore::releasePayload_(int64_t handle) {
    void* payload = payloadAt_(handle);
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
    destroyPayload_(payload);
}

// Retires the queued messages every subscription has read (all of them with none left): those
// at least as far behind the last id as the reader farthest behind.
void ShmTopicCore::retireMessages_() {
    // Example: newest id 100 and readers at 97 and 99 give distances 3 and 1. The floor is 3, so
    // entries 3 or more behind (ids up to 97) are released and 98 to 100 stay. With no readable
    // record the floor is 0 and the whole queue goes.
    const int32_t newest = data_->lastId_;
    uint32_t floor = 0;
    for (const int64_t handle : data_->subscriptions_) {
        if (const auto* record = segment_->objectAt<ShmSubscriptionData>(handle)) {
            floor = std::max(floor, ids_behind(newest, record->lastReadId));
        }
    }
    while (!data_->messages_.empty() &&
           ids_behind(newest, data_->messages_.front().messageId) >= floor) {
        releasePayload_(data_->messages_.front().payload);
        data_->messages_.pop_front();
    }
}

void ShmTopicCore::destroyMessages_() {
    // Unlike releasePayload_, this destroys every payload outright, queued ones and spares alike,
    // without refilling the cache.
    for (const ShmMessageEntry& entry : data_->messages_) {
        if (void* payload = payloadAt_(entry.payload)) {
            destroyPayload_(payload);
        }
    }
    data_->messages_.clear();
    for (const int64_t handle : data_->freePayloads_) {
        if (void* payload = payloadAt_(handle)) {
            destroyPayload_(payload);
        }
    }
    data_->freePayloads_.clear();
}

// Removes the subscriptions not read within their time-out (and records with bad handles).
void ShmTopicCore::retireSubscriptions_() {
    // A record stays while its timeout is -1 or it was accessed within timeout seconds: with
    // timeout 30 and last access 31000 ms ago it is removed. The product is formed in 64 bits; any
    // other negative timeout removes the record at the next publish.
    const int64_t now = shm_topic_now();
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

ShmSubscriptionData* ShmTopicCore::findSubscription_(int64_t handle) {
    if (data_->subscriptions_.find(handle) == data_->subscriptions_.end()) {
        shmLogger.debug_out("invalid subscription handle");
        return nullptr;
    }
    return segment_->objectAt<ShmSubscriptionData>(handle);
}

// The first entry after `lastReadId`: the oldest kept one when the reader fell behind. Ids are
// counted back from the newest entry, so the lookup holds across the wrap.
ShmMessageQueue::iterator ShmTopicCore::lookupNextMessage_(int32_t lastReadId) {
    ShmMessageQueue& messages = data_->messages_;
    if (messages.empty()) {
        return messages.end();
    }
    // Example: queue ids 5 to 9, so oldestBehind is 4. lastReadId 7 is 2 behind, so offset is 4 -
    // 2 + 1 = 3, which is id 8. lastReadId 2 is 7 behind, past the oldest entry, so reading
    // resumes at id 5. lastReadId 9 gives end.
    const int32_t newest = messages.back().messageId;
    const uint32_t readBehind = ids_behind(newest, lastReadId);
    const uint32_t oldestBehind = ids_behind(newest, messages.front().messageId);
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

// Copies an entry out; false when its payload handle is bad or the copy, which may allocate in
// the segment, fails (logged).
bool ShmTopicCore::copyOut_(const ShmMessageEntry& entry, CopyOut copy, void* target) {
    const void* payload = payloadAt_(entry.payload);
    if (payload == nullptr) {
        return false;
    }
    try {
        copy(target, payload, entry.timestamp);
    } catch (const boost::interprocess::interprocess_exception& error) {
        shmLogger.error_out("read failed:%s", error.what());
        return false;
    }
    return true;
}

// Takes the topic lock into `lock` and finds the record for a read; null when the read finds
// nothing. When nothing was published since `mark` left the subscription with nothing to read,
// the read needs the lock only to renew the access time: once a millisecond, and only when the
// lock is free (a busy lock is left to the next poll).
ShmSubscriptionData* ShmTopicCore::lockForRead_(ShmLock& lock, int64_t handle, ShmReadMark& mark) {
    if (data_ == nullptr) {
        return nullptr;
    }
    const uint32_t sequence = data_->publishSequence_.load(std::memory_order_acquire);
    // Example: a mark left caught up at sequence 42 while the topic still shows 42 means nothing
    // new. In the mark's own millisecond the read returns at once; in a later one it only tries
    // the lock to renew the access time. A changed sequence takes the full wait.
    const bool nothingNew = mark.caughtUp && sequence == mark.sequence;
    if (nothingNew && shm_topic_now() == mark.accessTime) {
        return nullptr;
    }
    ShmLock taken(data_->mutex_, boost::interprocess::defer_lock);
    if (nothingNew ? !try_lock_shm_topic(taken, *data_) : !lock_shm_topic(taken, *data_)) {
        return nullptr;
    }
    // The swap hands the owned lock to the caller, so it is released when the caller's read
    // returns.
    lock.swap(taken);
    ShmSubscriptionData* record = findSubscription_(handle);
    if (record == nullptr) {
        mark.caughtUp = false;
    }
    return record;
}

// Ends a read under the lock: renews the access time and marks what is left to read.
void ShmTopicCore::endRead_(ShmSubscriptionData& record, ShmReadMark& mark) {
    record.lastAccessTime = shm_topic_now();
    const ShmMessageQueue& messages = data_->messages_;
    // caughtUp means the newest entry is already read. The sequence is loaded relaxed because
    // publishers change it only under the lock held here.
    mark.caughtUp = messages.empty() || messages.back().messageId == record.lastReadId;
    mark.sequence = data_->publishSequence_.load(std::memory_order_relaxed);
    mark.accessTime = record.lastAccessTime;
}

bool ShmTopicCore::readNext_(int64_t handle, ShmReadMark& mark, CopyOut copy, void* message) {
    ShmLock lock;
    ShmSubscriptionData* record = lockForRead_(lock, handle, mark);
    if (record == nullptr) {
        return false;
    }
    ShmMessageQueue& messages = data_->messages_;
    auto position = messages.end();
    // Latest mode takes the newest entry only when its id differs from the last one read; an
    // unknown mode reads nothing but still renews the access time.
    if (record->readMode == ShmReadModeLatest) {
        if (!messages.empty() && messages.back().messageId != record->lastReadId) {
            position = messages.end() - 1;
        }
    } else if (record->readMode == ShmReadModeInOrder) {
        position = lookupNextMessage_(record->lastReadId);
    }
    bool result = false;
    if (position != messages.end() && copyOut_(*position, copy, message)) {
        // lastReadId moves only after a successful copy, so a failed copy leaves the message
        // unread; in latest mode the skip ahead lets retirement release older entries.
        const MarkedChange changing(data_->changing_);
        record->lastReadId = position->messageId;
        if (data_->qos_ != ShmTopicQosMessageSingleton) {
            retireMessages_();
        }
        result = true;
    }
    endRead_(*record, mark);
    return result;
}

bool ShmTopicCore::readUnread_(int64_t handle, ShmReadMark& mark, CopyOut append, void* messages) {
    ShmLock lock;
    ShmSubscriptionData* record = lockForRead_(lock, handle, mark);
    if (record == nullptr) {
        return false;
    }
    bool appended = false;
    // lastId follows the last entry copied. An entry whose copy failed before a later success is
    // passed over, while failures at the end stay unread.
    int32_t lastId = record->lastReadId;
    for (auto position = lookupNextMessage_(record->lastReadId); position != data_->messages_.end();
         ++position) {
        if (!copyOut_(*position, append, messages)) {
            continue;
        }
        appended = true;
        lastId = position->messageId;
    }
    if (appended) {
        const MarkedChange changing(data_->changing_);
        record->lastReadId = lastId;
        if (data_->qos_ != ShmTopicQosMessageSingleton) {
            retireMessages_();
        }
    }
    endRead_(*record, mark);
    return appended;
}

void ShmTopicCore::unsubscribe_(int64_t handle) {
    if (data_ == nullptr) {
        return;
    }
    ShmLock lock(data_->mutex_, boost::interprocess::defer_lock);
    if (!lock_shm_topic(lock, *data_)) {
        return;
    }
    auto it = data_->subscriptions_.find(handle);
    if (it == data_->subscriptions_.end()) {
        return;
    }
    const MarkedChange changing(data_->changing_);
    data_->subscriptions_.erase(it);
    if (auto* record = segment_->objectAt<ShmSubscriptionData>(handle)) {
        segment_->destroyObject(record);
    }
    // Dropping the reader may free entries that only it held back, so a queue topic retires them
    // here.
    if (data_->qos_ != ShmTopicQosMessageSingleton) {
        retireMessages_();
    }
}

}  // namespace detail

}  // namespace vexa::system::shared_memory
