// Process-shared mutexes that survive their holder's death. They live in shared memory (the
// segment's allocator and name index use them through RobustMutexFamily, topics and the topic
// table directly) and work with Boost.Interprocess' scoped_lock; a live holder's lock is never
// broken.
//
// A holder that dies while it changes what its lock guards leaves that data half-changed, so the
// lock is not handed on: it is left unrecoverable (every later taker gets lock_exception) and the
// segment it lies in is marked damaged. The allocator and the name index change their data
// whenever they hold their lock (lock, try_lock, timed_lock), so any death there counts; topics
// and the topic table take theirs with lockWithin (topics also with tryLockUnchanged) and a change
// mark that their changes set, so a holder that died between changes leaves a lock that is
// recovered (logged).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace boost::posix_time {
class ptime;
}

namespace vexa::system::shared_memory::detail {

// In shared memory beside a lock: set while its holder changes what the lock guards.
using ChangeMark = std::atomic<bool>;
static_assert(sizeof(ChangeMark) == 1 && ChangeMark::is_always_lock_free,
              "a change mark is one byte shared between processes");

// Sets a change mark for its lifetime. Made after the lock is taken and gone before it is
// released; no change of the guarded data is moved outside it (a killed process leaves its
// stores in the order the compiler emitted them).
class MarkedChange {
public:
    explicit MarkedChange(ChangeMark& mark) : mark_(mark) {
        mark_.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~MarkedChange() { mark_.store(false, std::memory_order_release); }
    MarkedChange(const MarkedChange&) = delete;
    MarkedChange& operator=(const MarkedChange&) = delete;

private:
    ChangeMark& mark_;
};

class RobustMutex {
public:
    RobustMutex() : RobustMutex(false) {}
    ~RobustMutex();
    RobustMutex(const RobustMutex&) = delete;
    RobustMutex& operator=(const RobustMutex&) = delete;

    // Lock errors other than a time-out throw boost::interprocess::lock_exception; a dead
    // holder's lock is left unrecoverable.
    void lock();
    bool try_lock();
    // Waits until the UTC time `deadline`.
    bool timed_lock(const boost::posix_time::ptime& deadline);
    // Waits up to `milliseconds`; a dead holder's lock is recovered when `changing` is clear.
    bool lockWithin(int64_t milliseconds, const ChangeMark& changing);
    // Does not wait; a dead holder's lock is recovered when `changing` is clear.
    bool tryLockUnchanged(const ChangeMark& changing);
    void unlock();

protected:
    explicit RobustMutex(bool recursive);

private:
    bool wait_(int64_t milliseconds, const ChangeMark* changing);
    // 0 when acquired, ETIMEDOUT or EBUSY when not; recovers a dead holder's lock only when
    // `changing` is given and clear.
    int acquired_(int result, const ChangeMark* changing);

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
