#include "system/shared_memory/shm_topic.h"

#include <exception>

namespace vexa::system::shared_memory {

namespace {

constexpr int64_t kShmTopicLockSliceMs = 1000;
// A live holder that keeps a topic longer than this makes waiters give up.
constexpr int64_t kShmTopicLockHoldLimitMs = 10000;

}  // namespace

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

}  // namespace detail

}  // namespace vexa::system::shared_memory
