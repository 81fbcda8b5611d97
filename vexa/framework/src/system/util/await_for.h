// Makes an asynchronous operation synchronous: awaitFor<T, H>(timeoutMs, operation) starts the
// operation on the calling thread with a fresh completion, waits for it up to the time-out and
// returns the delivered value, or lets the error policy H throw (H::timeout() when nothing came in
// time, H::handle(code) for the delivered code). The operation starts inside a CallerDeadline at
// the end of the time-out, so that its transport need not start a request after the caller gave up.
// Callers bind every argument of an asynchronous call but the completion:
//
//     Pose pose = awaitFor<Pose, ErrorPolicy>(
//         30000, boost::bind(&Client::asyncGetPose, client, _1));
//
// awaitInPeriods does the same for a caller that may be asked to stop while it waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <type_traits>

#include <boost/function.hpp>
#include <boost/optional/optional.hpp>

#include "system/detail/futex_word.h"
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

// The pending result of one awaited call, in one allocation shared by the waiting caller and
// every copy of the completion it handed out (an intrusive count): whoever lets go last frees it,
// so an answer that comes after the caller gave up lands here unread, and a completion that runs
// keeps it alive through its own wake-up call. The caller sleeps on one word that the first
// completion sets after storing, and is woken after the store: it wakes to a result, with no lock
// left to take.
template <class T>
class AwaitedResult {
public:
    AwaitedResult(const AwaitedResult&) = delete;
    AwaitedResult& operator=(const AwaitedResult&) = delete;

    static AwaitedResult* create() { return new AwaitedResult(); }
    void retain() { references_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

    // The first completion stores; a later one, whatever it carries, leaves no trace. A store that
    // throws completes the call with an error instead: the waiter must never take a half-copied
    // value for a result, and the completion runs on a transport's worker, which must not see the
    // exception.
    template <class Store>
    void complete(const boost::system::error_code& code, Store store) {
        if ((word_.fetch_or(kClaimed, std::memory_order_acquire) & kClaimed) != 0) {
            return;
        }
        errorCode_ = code;
        try {
            store(storage_);
        } catch (const std::bad_alloc&) {
            failUnlessFailed_(boost::system::errc::not_enough_memory);
        } catch (...) {
            failUnlessFailed_(boost::system::errc::invalid_argument);
        }
        if ((word_.exchange(kDone, std::memory_order_acq_rel) & kSleeping) != 0) {
            system::detail::futex_wake_all(word_);
        }
    }

    // Sleeps until a result is stored or the deadline passes; true when a result is there. Only
    // the stored result decides: a wake-up without one sleeps again, and a result being stored as
    // the deadline passes still counts.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            std::uint32_t seen = word_.load(std::memory_order_acquire);
            if (seen == kDone) {
                return true;
            }
            std::chrono::steady_clock::time_point until = deadline;
            if (std::chrono::steady_clock::now() >= deadline) {
                if ((seen & kClaimed) == 0) {
                    return false;
                }
                // The store has begun and ends in moments.
                until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            }
            if ((seen & kSleeping) == 0 &&
                !word_.compare_exchange_weak(seen, seen | kSleeping, std::memory_order_acquire)) {
                continue;
            }
            system::detail::futex_wait_until(word_, seen | kSleeping, until);
        }
    }

    // Meaningful once waitUntil returned true.
    const boost::system::error_code& errorCode() const { return errorCode_; }
    const T& value() const { return storage_; }

private:
    // Bits of the word: a completion has begun to store, the waiter sleeps (and wants a wake-up),
    // the result is stored. A stored result keeps only the first, so later completions see it
    // taken.
    static constexpr std::uint32_t kClaimed = 1;
    static constexpr std::uint32_t kSleeping = 2;
    static constexpr std::uint32_t kDone = kClaimed | 4;

    AwaitedResult() : storage_() {}

    void failUnlessFailed_(boost::system::errc::errc_t reason) {
        if (!errorCode_) {
            errorCode_ = boost::system::errc::make_error_code(reason);
        }
    }

    std::atomic<std::uint32_t> word_{0};
    std::atomic<int> references_{1};
    boost::system::error_code errorCode_;
    // Void results store nothing but need a place all the same.
    T storage_;
};

// One share of an awaited call's result; the completion is a pointer wide, so the completion
// type holds it without an allocation of its own.
template <class T>
class AwaitedShare {
public:
    explicit AwaitedShare(AwaitedResult<T>* adopted) : result_(adopted) {}
    AwaitedShare(const AwaitedShare& other) : result_(other.result_) { result_->retain(); }
    AwaitedShare& operator=(const AwaitedShare& other) {
        other.result_->retain();
        result_->release();
        result_ = other.result_;
        return *this;
    }
    ~AwaitedShare() { result_->release(); }

    AwaitedResult<T>* operator->() const { return result_; }

private:
    AwaitedResult<T>* result_;
};

template <class T>
struct AwaitCompletion {
    void operator()(const boost::system::error_code& code, const T& delivered) const {
        share->complete(code, [&delivered](T& value) { value = delivered; });
    }
    AwaitedShare<T> share;
};

template <>
struct AwaitCompletion<Void> {
    void operator()(const boost::system::error_code& code) const {
        share->complete(code, [](Void&) {});
    }
    AwaitedShare<Void> share;
};

// The steady-clock moment `ms` milliseconds from now, or about a century from now for a longer
// wait (the clock's range ends within three).
inline std::chrono::steady_clock::time_point deadline_after(std::uint64_t ms) {
    constexpr std::uint64_t kLongestMs = std::uint64_t(100) * 366 * 24 * 3600 * 1000;
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(static_cast<std::int64_t>(ms < kLongestMs ? ms : kLongestMs));
}

}  // namespace detail

// Throws what the operation throws (boost::bad_function_call for an empty one) and what H
// throws. A negative time-out waits not at all.
template <class T, class H>
typename detail::await_types_<T>::return_type awaitFor(
    int timeoutMs, typename detail::await_types_<T>::operation operation) {
    const detail::AwaitedShare<T> result(detail::AwaitedResult<T>::create());
    // Started with no lock held: a transport may call the completion before it returns. The
    // transport learns when this caller gives up, never later than the wait below ends.
    {
        const CallerDeadline deadline(CallerDeadline::Clock::now() +
                                      std::chrono::milliseconds(timeoutMs));
        operation(detail::AwaitCompletion<T>{result});
    }

    if (!result->waitUntil(std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(timeoutMs))) {
        H::timeout();
    }
    H::handle(result->errorCode());
    if constexpr (std::is_same<T, Void>::value) {
        return;
    } else {
        return result->value();
    }
}

// awaitFor for a waiter that may be told to stop while it waits: the wait is cut into `periods`
// periods of `periodMs` each, and `stopRequested()` is asked before each. Returns the delivered
// value, or nothing when stopRequested() said to stop; the request then stays with its transport,
// and its late answer lands where nobody reads it. When the periods run out without a result (at
// once for none, whatever came meanwhile), H::timeout().
template <class T, class H, class StopRequested>
boost::optional<T> awaitInPeriods(unsigned int periods, unsigned int periodMs,
                                  StopRequested stopRequested,
                                  typename detail::await_types_<T>::operation operation) {
    static_assert(!std::is_same<T, Void>::value, "a call without a result has nothing to return");
    const detail::AwaitedShare<T> result(detail::AwaitedResult<T>::create());
    {
        const CallerDeadline deadline(
            detail::deadline_after(static_cast<std::uint64_t>(periods) * periodMs));
        operation(detail::AwaitCompletion<T>{result});
    }

    for (unsigned int period = 0; period < periods; ++period) {
        if (stopRequested()) {
            return boost::none;
        }
        if (result->waitUntil(std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(periodMs))) {
            H::handle(result->errorCode());
            return result->value();
        }
    }
    H::timeout();
    H::handle(result->errorCode());
    return result->value();
}

}  // namespace vexa::system::util
