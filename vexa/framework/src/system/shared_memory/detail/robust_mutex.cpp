#include "system/shared_memory/detail/robust_mutex.h"

#include <cerrno>
#include <ctime>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/exceptions.hpp>

#include "system/shared_memory/shm_logger.h"

namespace vexa::system::shared_memory::detail {

namespace {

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
    pthread_mutexattr_destroy(&attributes);
    throw_if_failed(result);
}

RobustMutex::~RobustMutex() {
    pthread_mutex_destroy(&mutex_);
}

int RobustMutex::acquired_(int result) {
    if (result == EOWNERDEAD) {
        // The holder died inside its critical section; what it guarded is taken as it was left.
        shmLogger.warn_out("lock owner died, the lock is recovered");
        throw_if_failed(pthread_mutex_consistent(&mutex_));
        return 0;
    }
    if (result != 0 && result != ETIMEDOUT && result != EBUSY) {
        throw boost::interprocess::lock_exception();
    }
    return result;
}

void RobustMutex::lock() {
    acquired_(pthread_mutex_lock(&mutex_));
}

bool RobustMutex::try_lock() {
    return acquired_(pthread_mutex_trylock(&mutex_)) == 0;
}

bool RobustMutex::timed_lock(const boost::posix_time::ptime& deadline) {
    // Measured as time left, so both forms share one wait.
    const boost::posix_time::time_duration left =
        deadline - boost::posix_time::microsec_clock::universal_time();
    return lockWithin(left.is_negative() ? 0 : left.total_milliseconds());
}

bool RobustMutex::lockWithin(int64_t milliseconds) {
    // The wall clock, as pthread_mutex_timedlock wants it (the sanitizers know this call); a
    // clock step only lengthens or shortens one wait.
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return acquired_(pthread_mutex_timedlock(&mutex_, &deadline)) == 0;
}

void RobustMutex::unlock() {
    throw_if_failed(pthread_mutex_unlock(&mutex_));
}

}  // namespace vexa::system::shared_memory::detail
