// The meeting point of one asynchronous operation and the thread that waits for it: the pending
// result (value, done flag, error code) under a mutex, and a condition variable to sleep on.
// getCallback() makes the completion to hand to the operation; the first completion called wins.
// Place the synchronizer under a boost::shared_ptr first: every completion owns a share of it, so
// an answer that arrives after its waiter gave up is stored where nobody looks.
#pragma once

#include <new>

#include <boost/bind/bind.hpp>
#include <boost/chrono/system_clocks.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "system/util/completion.h"

namespace vexa::system::util {

namespace detail {

// The state both kinds of synchronizer share, and the one way a completion stores into it.
// Waiters read the public members under `mutex` and sleep on `condition` (monotonic clock).
template <class Derived>
class AsyncSynchronizerState : public boost::enable_shared_from_this<Derived> {
public:
    AsyncSynchronizerState() = default;
    AsyncSynchronizerState(const AsyncSynchronizerState&) = delete;
    AsyncSynchronizerState& operator=(const AsyncSynchronizerState&) = delete;

    // Set once, by the first completion, after the value and the code are in place.
    bool done = false;
    boost::system::error_code errorCode;
    boost::mutex mutex;
    boost::condition_variable condition;

protected:
    // Runs `store` under the mutex unless a result is already there, then marks the call done
    // and wakes every waiter. A store that throws completes the call with an error instead: the
    // waiter must never take a half-copied value for a result, and the completion runs on a
    // transport's worker thread, which must not see the exception.
    template <class Store>
    static void complete_(const boost::weak_ptr<Derived>& self,
                          const boost::system::error_code& code, Store store) {
        // Held until the notification is done: the waiter may have returned and let go already.
        const boost::shared_ptr<Derived> sync = self.lock();
        if (!sync) {
            return;
        }
        {
            boost::lock_guard<boost::mutex> lock(sync->mutex);
            if (sync->done) {
                return;
            }
            sync->errorCode = code;
            try {
                store(*sync);
            } catch (const std::bad_alloc&) {
                failUnlessFailed_(*sync, boost::system::errc::not_enough_memory);
            } catch (...) {
                failUnlessFailed_(*sync, boost::system::errc::invalid_argument);
            }
            sync->done = true;
        }
        sync->condition.notify_all();
    }

private:
    static void failUnlessFailed_(Derived& sync, boost::system::errc::errc_t reason) {
        if (!sync.errorCode) {
            sync.errorCode = boost::system::errc::make_error_code(reason);
        }
    }
};

}  // namespace detail

// H is the error policy that the waiters apply; the synchronizer itself never calls it.
template <class T, class H>
class AsyncSynchronizer : public detail::AsyncSynchronizerState<AsyncSynchronizer<T, H>> {
public:
    AsyncSynchronizer() : value() {}

    // Throws boost::bad_weak_ptr when the synchronizer is not owned by a boost::shared_ptr.
    typename Callback<T>::type getCallback() {
        return boost::bind(&AsyncSynchronizer::onCallback, this->shared_from_this(),
                           boost::placeholders::_1, boost::placeholders::_2);
    }

    static void onCallback(boost::weak_ptr<AsyncSynchronizer> self,
                           const boost::system::error_code& code, const T& delivered) {
        AsyncSynchronizer::complete_(
            self, code, [&delivered](AsyncSynchronizer& sync) { sync.value = delivered; });
    }

    // Meaningful once `done` is set.
    T value;
};

template <class H>
class AsyncSynchronizer<Void, H>
    : public detail::AsyncSynchronizerState<AsyncSynchronizer<Void, H>> {
public:
    typename Callback<Void>::type getCallback() {
        return boost::bind(&AsyncSynchronizer::onCallback, this->shared_from_this(),
                           boost::placeholders::_1);
    }

    static void onCallback(boost::weak_ptr<AsyncSynchronizer> self,
                           const boost::system::error_code& code) {
        AsyncSynchronizer::complete_(self, code, [](AsyncSynchronizer&) {});
    }
};

namespace detail {

// Sleeps on the synchronizer, whose mutex `lock` holds, until a result is stored or the deadline
// passes; true when a result is there. Only the done flag decides: a wake-up without a result
// waits again, and a result stored just as the deadline passes still counts.
template <class Synchronizer>
bool wait_until_done(Synchronizer& sync, boost::unique_lock<boost::mutex>& lock,
                     boost::chrono::steady_clock::time_point deadline) {
    while (!sync.done) {
        if (sync.condition.wait_until(lock, deadline) == boost::cv_status::timeout) {
            return sync.done;
        }
    }
    return true;
}

}  // namespace detail

}  // namespace vexa::system::util
