// Makes an asynchronous operation synchronous: awaitFor<T, H>(timeoutMs, operation) starts the
// operation on the calling thread with a fresh completion, waits for it up to the time-out and
// returns the delivered value, or lets the error policy H throw (H::timeout() when nothing came in
// time, H::handle(code) for the delivered code). The operation starts inside a CallerDeadline at
// the end of the time-out, so that its transport need not start a request after the caller gave up.
// Callers bind every argument of an asynchronous call but the completion:
//
//     Pose pose = awaitFor<Pose, ErrorPolicy>(
//         30000, boost::bind(&Client::asyncGetPose, client, _1));
#pragma once

#include <chrono>
#include <type_traits>

#include <boost/chrono/duration.hpp>
#include <boost/chrono/system_clocks.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_types.hpp>

#include "system/util/async_synchronizer.h"
#include "system/util/caller_deadline.h"
#include "system/util/completion.h"

namespace vexa::system::util {

namespace detail {

template <class T>
struct await_types_ {
    typedef T return_type;
    typedef boost::function<void(typename Callback<T>::type)> operation;
};

template <>
struct await_types_<Void> {
    typedef void return_type;
    typedef boost::function<void(Callback<Void>::type)> operation;
};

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

// Throws what the operation throws (boost::bad_function_call for an empty one) and what H
// throws. A negative time-out waits not at all.
template <class T, class H>
typename detail::await_types_<T>::return_type awaitFor(
    int timeoutMs, typename detail::await_types_<T>::operation operation) {
    const boost::shared_ptr<AsyncSynchronizer<T, H>> sync(new AsyncSynchronizer<T, H>());
    // Started with no lock held: a transport may call the completion before it returns. The
    // transport learns when this caller gives up, never later than the wait below ends.
    {
        const CallerDeadline deadline(CallerDeadline::Clock::now() +
                                      std::chrono::milliseconds(timeoutMs));
        operation(sync->getCallback());
    }

    boost::unique_lock<boost::mutex> lock(sync->mutex);
    const boost::chrono::steady_clock::time_point deadline =
        boost::chrono::steady_clock::now() + boost::chrono::milliseconds(timeoutMs);
    if (!detail::wait_until_done(*sync, lock, deadline)) {
        H::timeout();
    }
    H::handle(sync->errorCode);
    if constexpr (std::is_same<T, Void>::value) {
        return;
    } else {
        return sync->value;
    }
}

}  // namespace vexa::system::util
