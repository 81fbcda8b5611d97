// Process-shared mutexes that survive their holder's death: a lock whose holder died is handed
// to the next taker, marked consistent and logged; a live holder's lock is never broken. They
// live in shared memory (the segment's allocator and name index use them through
// RobustMutexFamily, topics and the topic table directly) and work with Boost.Interprocess'
// scoped_lock.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace boost::posix_time {
class ptime;
}

namespace vexa::system::shared_memory::detail {

class RobustMutex {
public:
    RobustMutex() : RobustMutex(false) {}
    ~RobustMutex();
    RobustMutex(const RobustMutex&) = delete;
    RobustMutex& operator=(const RobustMutex&) = delete;

    // Lock errors other than a time-out throw boost::interprocess::lock_exception.
    void lock();
    bool try_lock();
    // Waits until the UTC time `deadline`.
    bool timed_lock(const boost::posix_time::ptime& deadline);
    bool lockWithin(int64_t milliseconds);
    void unlock();

protected:
    explicit RobustMutex(bool recursive);

private:
    // 0 when acquired, ETIMEDOUT or EBUSY when not; recovers a dead holder's lock.
    int acquired_(int result);

    pthread_mutex_t mutex_;
};

class RobustRecursiveMutex : public RobustMutex {
public:
    RobustRecursiveMutex() : RobustMutex(true) {}
};

// The mutex kinds of the segment's allocator and name index.
struct RobustMutexFamily {
    using mutex_type = RobustMutex;
    using recursive_mutex_type = RobustRecursiveMutex;
};

}  // namespace vexa::system::shared_memory::detail
