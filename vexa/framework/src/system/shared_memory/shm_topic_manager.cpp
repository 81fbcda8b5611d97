/*
 * Implements the per-process handle onto the segment's topic table. Each lookup, creation and
 * erasure first takes the table's process-shared mutex through doTimedLock, then reads or changes
 * the name-to-handle map in the segment. Each change to the map runs inside a MarkedChange on the
 * segment's table change mark, which is the same mark doTimedLock passes to the mutex while it
 * waits. Interprocess errors are logged and reach the caller as false or null.
 */
#include "system/shared_memory/shm_topic_manager.h"

#include <boost/interprocess/sync/scoped_lock.hpp>

namespace vexa::system::shared_memory {

namespace bip = boost::interprocess;

namespace {

constexpr int64_t kShmTableFirstSliceMs = 3000;
constexpr int64_t kShmTableSliceMs = 1000;
constexpr int64_t kShmTableHoldLimitMs = 10000;

int64_t shm_table_now() {
    return util::high_resolution_clock::get_time_in_ms();
}

}  // namespace

ShmTopicMgrData::ShmTopicMgrData(const ShmVoidAllocator& allocator)
    : topics_(allocator), lockTime_(0) {}

ShmTopicManager::ShmTopicManager(boost::shared_ptr<detail::ShmSegment> segment,
                                 ShmTopicMgrData* data)
    : segment_(std::move(segment)), mgrData_(data) {}

void ShmTopicManager::doTimedLock(ShmLock& lock) {
    if (lock.mutex() == nullptr || lock.owns()) {
        throw bip::lock_exception();
    }
    for (int64_t slice = kShmTableFirstSliceMs;; slice = kShmTableSliceMs) {
        if (lock.mutex()->lockWithin(slice, segment_->tableChangeMark())) {
            mgrData_->lockTime_.store(shm_table_now());
            // lockWithin leaves the mutex locked. Adopting it and swapping makes the caller's lock
            // the owner, so the mutex is unlocked when that lock ends; the swapped-out lock owns
            // nothing.
            ShmLock adopted(*lock.mutex(), bip::accept_ownership);
            lock.swap(adopted);
            return;
        }
        // lockTime_ counts from whichever holder took the lock last. For example, a holder takes
        // it at 0 ms; this waiter fails at 3000, then 4000 … 10000 ms, and throws at about 11000
        // ms, when 11000 − 0 > 10000.
        if (shm_table_now() - mgrData_->lockTime_.load() > kShmTableHoldLimitMs) {
            shmLogger.error_out(
                "lock owner hold it for too long time, the topicManager lock is "
                "not taken.");
            throw bip::lock_exception();
        }
    }
}

bool ShmTopicManager::containsTopic(const std::string& name) {
    if (mgrData_ == nullptr) {
        return false;
    }
    try {
        ShmLock lock(mgrData_->mutex_, bip::defer_lock);
        doTimedLock(lock);
        return mgrData_->topics_.find(name) != mgrData_->topics_.end();
    } catch (const bip::interprocess_exception& error) {
        shmLogger.error_out("containsTopic failed:%s", error.what());
        return false;
    }
}

ShmTopicData* ShmTopicManager::findOrCreateTopicData_(const std::string& name, ShmTopicQos qos) {
    if (mgrData_ == nullptr) {
        shmLogger.error_out("getOrCreateTopic failed:%s", "shared memory is not initialised");
        return nullptr;
    }
    try {
        ShmLock lock(mgrData_->mutex_, bip::defer_lock);
        doTimedLock(lock);
        const auto found = mgrData_->topics_.find(name);
        if (found != mgrData_->topics_.end()) {
            ShmTopicData* data = segment_->objectAt<ShmTopicData>(found->second);
            // A handle that does not resolve is logged and returned as null.
            if (data == nullptr) {
                shmLogger.error_out("getOrCreateTopic failed:%s", "invalid topic handle");
            }
            return data;
        }
        const detail::MarkedChange changing(segment_->tableChangeMark());
        const ShmVoidAllocator allocator = segment_->allocator();
        ShmString key(name.c_str(), name.size(), allocator);
        auto* data = segment_->manager()->construct<ShmTopicData>(bip::anonymous_instance)(
            name, qos, allocator);
        try {
            mgrData_->topics_.emplace(boost::move(key), segment_->handleOf(data));
        } catch (...) {
            segment_->destroyObject(data);
            throw;
        }
        return data;
    } catch (const bip::interprocess_exception& error) {
        shmLogger.error_out("getOrCreateTopic failed:%s", error.what());
        return nullptr;
    }
}

ShmTopicData* ShmTopicManager::eraseTopicName_(const std::string& name) {
    if (mgrData_ == nullptr) {
        return nullptr;
    }
    try {
        ShmLock lock(mgrData_->mutex_, bip::defer_lock);
        doTimedLock(lock);
        const auto found = mgrData_->topics_.find(name);
        if (found == mgrData_->topics_.end()) {
            return nullptr;
        }
        // Copied before erase, which invalidates the iterator. The data is returned so the caller
        // can destroy it.
        const int64_t handle = found->second;
        const detail::MarkedChange changing(segment_->tableChangeMark());
        mgrData_->topics_.erase(found);
        return segment_->objectAt<ShmTopicData>(handle);
    } catch (const bip::interprocess_exception& error) {
        shmLogger.error_out("delete topic error:%s", error.what());
        return nullptr;
    }
}

}  // namespace vexa::system::shared_memory
