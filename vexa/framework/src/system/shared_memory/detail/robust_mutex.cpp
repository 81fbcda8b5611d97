/*
 * Implements a process-shared, robust pthread mutex. Every lock call passes its pthread result
 * through acquired_, which decides whether a dead holder's lock is recovered, or is left
 * unrecoverable with its segment marked damaged. lock, try_lock and timed_lock pass no change
 * mark, so any owner death there is fatal to the lock. lockWithin and tryLockUnchanged pass one
 * and recover when it is clear. Both timed forms become a millisecond budget for wait_, which
 * builds an absolute CLOCK_REALTIME deadline.
 */
#include "system/shared_memory/detail/robust_mutex.h"

#include <cerrno>
#include <ctime>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/exceptions.hpp>

#include "system/shared_memory/detail/shm_segment.h"
#include "system/shared_memory/shm_logger.h"

namespace vexa::system::shared_memory::detail {

namespace {

// Any nonzero pthread code becomes lock_exception; the code itself is not kept.
void throw_if_failed(int result) {
    if (result != 0) {
        throw boost::interprocess::lock_exception();
    }
}

}  // namespace

RobustMutex::RobustMutex(bool recursive) {
    pthread_mutexattr_t attributes;
    throw_if_failed(pthread_mutexattr_init(&attributes));
    int result = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (result == 0) {
        result = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    }
    if (result == 0 && recursive) {
        result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    }
    if (result == 0) {
        result = pthread_mutex_init(&mutex_, &attributes);
    }
    // The attributes are destroyed on every path before a failure is thrown, and once result is
    // nonzero the later setup steps are skipped.
    pthread_mutexattr_destroy(&attributes);
    throw_if_failed(result);
}

RobustMutex::~RobustMutex() {
    pthread_mutex_destroy(&mutex_);
}

int RobustMutex::acquired_(int result, const ChangeMark* changing) {
    // EOWNERDEAD means this thread now holds the mutex but its previous holder died while holding
    // it.
    if (result == EOWNERDEAD) {
        if (changing != nullptr && !changing->load(std::memory_order_acquire)) {
            // The holder died between changes; what it guarded is whole.
            shmLogger.warn_out("lock owner died, the lock is recovered");
            throw_if_failed(pthread_mutex_consistent(&mutex_));
            return 0;
        }
        // Unlocked without being made consistent, the lock refuses every later taker.
        shmLogger.error_out("lock owner died while changing shared memory, the segment is damaged");
        mark_segment_damaged(this);
        pthread_mutex_unlock(&mutex_);
        throw boost::interprocess::lock_exception();
    }
    // A lock that an earlier taker left unrecoverable marks the segment again and then throws
    // below.
    if (result == ENOTRECOVERABLE) {
        mark_segment_damaged(this);
    }
    // ETIMEDOUT and EBUSY are ordinary misses, returned so that callers see false.
    if (result != 0 && result != ETIMEDOUT && result != EBUSY) {
        throw boost::interprocess::lock_exception();
    }
    return result;
}

void RobustMutex::lock() {
    acquired_(pthread_mutex_lock(&mutex_), nullptr);
}

bool RobustMutex::try_lock() {
    return acquired_(pthread_mutex_trylock(&mutex_), nullptr) == 0;
}

bool RobustMutex::timed_lock(const boost::posix_time::ptime& deadline) {
    // Measured as time left, so both forms share one wait.
    const boost::posix_time::time_duration left =
        deadline - boost::posix_time::microsec_clock::universal_time();
    // A deadline already past becomes a zero wait, which still takes a free lock.
    // total_milliseconds truncates, so 1.9 ms left waits 1 ms.
    return wait_(left.is_negative() ? 0 : left.total_milliseconds(), nullptr);
}

bool RobustMutex::lockWithin(int64_t milliseconds, const ChangeMark& changing) {
    return wait_(milliseconds, &changing);
}

bool RobustMutex::tryLockUnchanged(const ChangeMark& changing) {
    return acquired_(pthread_mutex_trylock(&mutex_), &changing) == 0;
}

bool RobustMutex::wait_(int64_t milliseconds, const ChangeMark* changing) {
    // The wall clock, as pthread_mutex_timedlock wants it (the sanitizers know this call); a
    // clock step only lengthens or shortens one wait.
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Example: 2500 ms adds 2 s and 500000000 ns. If the clock already read 700000000 ns, tv_nsec
    // reaches 1200000000 and the carry below makes it 200000000 with one more second.
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return acquired_(pthread_mutex_timedlock(&mutex_, &deadline), changing) == 0;
}

void RobustMutex::unlock() {
    throw_if_failed(pthread_mutex_unlock(&mutex_));
}

}  // namespace vexa::system::shared_memory::detail
