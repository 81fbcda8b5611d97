/*
 * Exercises awaitFor, which starts an asynchronous operation with a completion and blocks until
 * the completion delivers a code and value or the time-out passes. TestPolicy turns a time-out
 * into TimedOut and a failure code into Failed. The tests pass completions to other threads and
 * call them early, late, twice or never, then check the values, exceptions, elapsed times and,
 * through Tracked, how long stored results live. Other tests drive AsyncSynchronizer and
 * detail::wait_until_done directly with empty wake-ups, use Unassignable for a result whose copy
 * throws, and cover CallerDeadline and awaitInPeriods.
 */
#include "system/util/await_for.h"

#include "system/util/async_synchronizer.h"
#include "system/util/caller_deadline.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

namespace vexa::system::util {
namespace {

// Thrown by TestPolicy::timeout, so tests can tell a time-out apart from a failure code.
struct TimedOut {};
// Carries the code TestPolicy::handle was given, so tests can compare it with the delivered one.
struct Failed {
    boost::system::error_code code;
};

// Stands for the platform's error policy: one exception for the time-out, one for a failure code.
struct TestPolicy {
    static void timeout() { throw TimedOut(); }
    // Only a set code throws; a default-constructed code converts to false and passes.
    static void handle(const boost::system::error_code& ec) {
        if (ec) {
            throw Failed{ec};
        }
    }
};

// Completion for int results, called as done(code, value).
typedef Callback<int>::type IntCompletion;
// Default-constructed, so it converts to false and counts as success in TestPolicy::handle.
const boost::system::error_code kSuccess;
const boost::system::error_code kRefused =
    boost::system::errc::make_error_code(boost::system::errc::connection_refused);
// Bound for calls expected to end without waiting: far below the 30000 ms time-outs, so a call
// that waited them out fails, yet wide for a loaded machine.
constexpr std::chrono::seconds kGenerousWait{10};

// Fixes TestPolicy so each test names only the result type.
template <class T>
T await(int timeoutMs, typename detail::await_types_<T>::operation operation) {
    return awaitFor<T, TestPolicy>(timeoutMs, operation);
}

// Uses the steady clock, which wall-clock changes do not move.
std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// A value that counts its living copies, to see when the last awaited result holding one is gone.
struct Tracked {
    // Constructions minus destructions; atomic because completions run on other threads.
    static std::atomic<int> alive;
    Tracked() { ++alive; }
    Tracked(const Tracked&) { ++alive; }
    // Assignment neither makes nor ends an object, so the count stays.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
};
std::atomic<int> Tracked::alive{0};

// A value whose copy assignment fails the way a container copy fails when memory runs out.
struct Unassignable {
    bool fails = false;
    // Chooses std::runtime_error instead of std::bad_alloc as what the failing assignment throws.
    bool runtimeError = false;
    std::vector<int> payload;
    Unassignable() = default;
    Unassignable(const Unassignable&) = default;
    Unassignable& operator=(const Unassignable& other) {
        payload.assign(1, 0);  // half done when it fails
        if (other.fails) {
            if (other.runtimeError) {
                throw std::runtime_error("copy");
            }
            throw std::bad_alloc();
        }
        payload = other.payload;
        return *this;
    }
};

TEST(AwaitForConcurrencyTest, CompletionInsideTheOperationIsFoundWithoutWaiting) {
    // Both a zero and a long time-out must return the value delivered inside the operation; the
    // time check shows the 30000 ms case did not sleep.
    for (int timeoutMs : {0, 30000}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(await<int>(timeoutMs, [](IntCompletion done) { done(kSuccess, 42); }), 42);
        EXPECT_LT(elapsed_since(start), kGenerousWait);
    }
}

TEST(AwaitForConcurrencyTest, FailureInsideTheOperationThrowsAtOnceAndDropsTheValue) {
    const auto start = std::chrono::steady_clock::now();
    try {
        // The error arrives before the operation returns; 42 must not come back, and Failed
        // carries kRefused.
        await<int>(30000, [](IntCompletion done) { done(kRefused, 42); });
        FAIL() << "no exception";
    } catch (const Failed& failed) {
        EXPECT_EQ(failed.code, kRefused);
    }
    EXPECT_LT(elapsed_since(start), kGenerousWait);
}

TEST(AwaitForConcurrencyTest, CompletionFromAnotherThreadEndsTheWait) {
    // The promise hands the completion to the transport thread only once awaitFor has made it, so
    // the value arrives while the caller waits.
    std::promise<IntCompletion> handedOver;
    std::thread transport(
        [future = handedOver.get_future()]() mutable { future.get()(kSuccess, 7); });
    const int value = await<int>(30000, [&](IntCompletion done) { handedOver.set_value(done); });
    transport.join();
    EXPECT_EQ(value, 7);
}

TEST(AwaitForConcurrencyTest, DroppedCompletionTimesOutAfterTheWholeWait) {
    const auto start = std::chrono::steady_clock::now();
    // The completion is dropped, so nothing can arrive and the wait lasts the whole 50 ms.
    EXPECT_THROW(await<int>(50, [](IntCompletion) {}), TimedOut);
    EXPECT_GE(elapsed_since(start), std::chrono::milliseconds(50));
}

TEST(AwaitForConcurrencyTest, ZeroTimeOutFailsUnlessTheResultIsAlreadyThere) {
    IntCompletion kept;
    // The completion outlives the call in kept but is never called; a zero time-out gives up at
    // once.
    EXPECT_THROW(await<int>(0, [&](IntCompletion done) { kept = done; }), TimedOut);
}

TEST(AwaitForConcurrencyTest, LateCompletionIsStoredWhereNobodyWaitsAndReleasedWithIt) {
    // Compared with a baseline, so the checks see only objects this test makes.
    const int before = Tracked::alive;
    Callback<Tracked>::type kept;
    const auto keep = [&](Callback<Tracked>::type done) { kept = done; };
    EXPECT_THROW((awaitFor<Tracked, TestPolicy>(10, keep)), TimedOut);
    // One Tracked exists although nothing was delivered, so storage for the result lives on after
    // the caller has thrown.
    EXPECT_EQ(Tracked::alive, before + 1) << "the completion keeps the awaited result";

    // The late call stores into that storage from another thread after the caller has left.
    std::thread late([&] { kept(kSuccess, Tracked()); });
    late.join();
    // Dropping the last completion frees the storage and its Tracked.
    kept.clear();
    EXPECT_EQ(Tracked::alive, before);
}

TEST(AwaitForConcurrencyTest, FirstOfTwoCompletionsIsTheResult) {
    EXPECT_EQ(await<int>(30000,
                         [](IntCompletion done) {
                             // The success with 1 is stored first; the refusal with 2 must not
                             // replace it.
                             done(kSuccess, 1);
                             done(kRefused, 2);
                         }),
              1);
    EXPECT_THROW(await<int>(30000,
                            [](IntCompletion done) {
                                // Here the failure comes first, and the later success does not
                                // hide it.
                                done(kRefused, 1);
                                done(kSuccess, 2);
                            }),
                 Failed);
}

TEST(AwaitForConcurrencyTest, CompletionsRacingFromTwoThreadsStoreOnce) {
    std::promise<IntCompletion> handedOver;
    // Shared so both threads get the same completion once it is handed over.
    std::shared_future<IntCompletion> completion = handedOver.get_future().share();
    std::thread first([completion] { completion.get()(kSuccess, 1); });
    std::thread second([completion] { completion.get()(kSuccess, 2); });
    const int value = await<int>(30000, [&](IntCompletion done) { handedOver.set_value(done); });
    first.join();
    second.join();
    // Either thread may win, but only one value is returned.
    EXPECT_TRUE(value == 1 || value == 2) << value;
}

// A completion that runs on another thread just as its caller gives up must neither have the
// result freed under it nor wake the caller into freed memory; under the sanitizers the race is
// tried many times, with time-outs of 0 to 2 ms.
TEST(AwaitForConcurrencyTest, CompletionRacingTheTimeOutKeepsItsResultAlive) {
    std::mutex mutex;
    std::condition_variable handed;
    std::deque<IntCompletion> queue;
    bool finished = false;
    // One thread runs the queued completions, so each may land before, during or after its
    // caller's time-out.
    std::thread completer([&] {
        for (;;) {
            IntCompletion done;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // After finished is set it still drains the queue before it returns.
                handed.wait(lock, [&] { return finished || !queue.empty(); });
                if (queue.empty()) {
                    return;
                }
                // Taken out under the lock but called after it is released, so the loop can queue
                // the next one meanwhile.
                done = std::move(queue.front());
                queue.pop_front();
            }
            // May run after its awaitFor call has already thrown TimedOut.
            done(kSuccess, 7);
        }
    });
    constexpr int kCalls = 2000;
    int answered = 0;
    int timedOut = 0;
    for (int i = 0; i < kCalls; ++i) {
        try {
            // i % 3 cycles the time-out through 0, 1 and 2 ms; e.g. i = 5 waits 2 ms.
            answered += await<int>(i % 3, [&](IntCompletion done) {
                            {
                                std::lock_guard<std::mutex> lock(mutex);
                                queue.push_back(done);
                            }
                            handed.notify_one();
                        }) == 7;
        } catch (const TimedOut&) {
            ++timedOut;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the completer cannot miss it between its check and its wait.
        finished = true;
    }
    handed.notify_one();
    completer.join();
    // Each call either returned 7 or timed out.
    EXPECT_EQ(answered + timedOut, kCalls);
}

// Wakes the waiter without storing anything: taking the mutex proves that the waiter sleeps in the
// wait (it holds the mutex everywhere else), and the notification then wakes it with no result.
void wake_without_result(AsyncSynchronizer<int, TestPolicy>& sync, int times) {
    // Repeated to give the waiter several empty wake-ups in a row.
    for (int i = 0; i < times; ++i) {
        { boost::lock_guard<boost::mutex> asleep(sync.mutex); }
        sync.condition.notify_all();
    }
}

TEST(AwaitForConcurrencyTest, WakeUpWithoutAResultKeepsWaiting) {
    // Made through make_shared because getCallback needs a shared owner, as the
    // AsyncSynchronizerTest shows.
    const auto sync = boost::make_shared<AsyncSynchronizer<int, TestPolicy>>();
    IntCompletion completion = sync->getCallback();
    // The test thread holds the mutex while wait_until_done runs, so the waker's lock is granted
    // only while the waiter sleeps in the wait.
    boost::unique_lock<boost::mutex> lock(sync->mutex);
    std::thread waker([&] {
        wake_without_result(*sync, 3);
        // The real result comes only after three empty wake-ups, so the wait must have gone on
        // through them.
        completion(kSuccess, 5);
    });
    // True if a result was stored before the deadline.
    const bool stored = detail::wait_until_done(
        *sync, lock, boost::chrono::steady_clock::now() + boost::chrono::seconds(10));
    lock.unlock();
    waker.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(sync->value, 5);
}

TEST(AwaitForConcurrencyTest, WakeUpWithoutAResultNeverEndsTheWaitEarly) {
    const auto sync = boost::make_shared<AsyncSynchronizer<int, TestPolicy>>();
    boost::unique_lock<boost::mutex> lock(sync->mutex);
    // Only empty wake-ups come, and none may end the 50 ms wait early.
    std::thread waker([&] { wake_without_result(*sync, 3); });
    const auto start = std::chrono::steady_clock::now();
    const bool stored = detail::wait_until_done(
        *sync, lock, boost::chrono::steady_clock::now() + boost::chrono::milliseconds(50));
    const auto waited = elapsed_since(start);
    lock.unlock();
    waker.join();
    EXPECT_FALSE(stored);
    EXPECT_GE(waited, std::chrono::milliseconds(50));
}

TEST(AwaitForConcurrencyTest, ValueThatCannotBeStoredCompletesWithAnError) {
    // Each case pairs the exception the assignment throws with the code the caller must get
    // instead.
    const struct {
        bool runtimeError;
        boost::system::errc::errc_t reason;
    } cases[] = {{false, boost::system::errc::not_enough_memory},
                 {true, boost::system::errc::invalid_argument}};
    for (const auto& c : cases) {
        Unassignable delivered;
        delivered.fails = true;
        delivered.runtimeError = c.runtimeError;
        try {
            awaitFor<Unassignable, TestPolicy>(30000, [&](Callback<Unassignable>::type done) {
                // Storing fails, yet the completion must not throw; the caller gets the failure as
                // a code.
                EXPECT_NO_THROW(done(kSuccess, delivered));
            });
            // Reached only if awaitFor returned a value whose assignment threw.
            ADD_FAILURE() << "a half-copied value was returned";
        } catch (const Failed& failed) {
            EXPECT_EQ(failed.code, boost::system::errc::make_error_code(c.reason));
        }
    }
}

// When the delivered code is already a failure, Failed carries that code instead of the storage
// error.
TEST(AwaitForConcurrencyTest, FailedStoreKeepsTheDeliveredFailureCode) {
    Unassignable delivered;
    delivered.fails = true;
    try {
        awaitFor<Unassignable, TestPolicy>(
            30000, [&](Callback<Unassignable>::type done) { done(kRefused, delivered); });
        ADD_FAILURE() << "no exception";
    } catch (const Failed& failed) {
        EXPECT_EQ(failed.code, kRefused);
    }
}

TEST(AwaitForTest, VoidOperationsReturnNothingOrThrowTheMappedFailure) {
    EXPECT_NO_THROW(
        (awaitFor<Void, TestPolicy>(0, [](Callback<Void>::type done) { done(kSuccess); })));
    EXPECT_THROW(
        (awaitFor<Void, TestPolicy>(30000, [](Callback<Void>::type done) { done(kRefused); })),
        Failed);
    EXPECT_THROW((awaitFor<Void, TestPolicy>(10, [](Callback<Void>::type) {})), TimedOut);
}

TEST(AwaitForTest, OptionalResultCarriesAnEmptyValue) {
    typedef boost::optional<int> Result;
    const Result result = awaitFor<Result, TestPolicy>(
        0, [](Callback<Result>::type done) { done(kSuccess, Result()); });
    EXPECT_FALSE(result);
}

TEST(AwaitForTest, OperationFailuresPassThroughUntouched) {
    // A default-constructed boost::function has no target and throws bad_function_call when
    // called; that must reach the caller unchanged.
    EXPECT_THROW(await<int>(30000, detail::await_types_<int>::operation()),
                 boost::bad_function_call);
    // An exception from the operation itself passes through instead of becoming Failed.
    EXPECT_THROW(await<int>(30000, [](IntCompletion) { throw std::logic_error("request"); }),
                 std::logic_error);
}

TEST(AsyncSynchronizerTest, CompletionNeedsASharedOwner) {
    // Lives on the stack with no shared owner, so getCallback throws bad_weak_ptr.
    AsyncSynchronizer<int, TestPolicy> local;
    EXPECT_THROW(local.getCallback(), boost::bad_weak_ptr);
}

// A transport reads when its caller gives up while the operation starts, and only then.
TEST(CallerDeadlineTest, TheOperationSeesItsCallersDeadlineAndNothingOutsideTheCall) {
    // Outside any call there is no deadline, and remainingMs returns the fallback given, here -7.
    EXPECT_FALSE(CallerDeadline::current());
    EXPECT_EQ(CallerDeadline::remainingMs(-7), -7);
    int seen = 0;
    int nested = 0;
    int afterNested = 0;
    EXPECT_EQ(await<int>(1500,
                         [&](IntCompletion done) {
                             seen = CallerDeadline::remainingMs(0);
                             // The nested call sets its own 20 ms deadline for its operation.
                             await<int>(20, [&](IntCompletion inner) {
                                 nested = CallerDeadline::remainingMs(0);
                                 inner(kSuccess, 0);
                             });
                             // Once the inner call is back, the outer deadline holds again.
                             afterNested = CallerDeadline::remainingMs(0);
                             done(kSuccess, 1);
                         }),
              1);
    // Generous lower bounds: a loaded machine may take a while between the lines.
    EXPECT_GT(seen, 1000);
    EXPECT_LE(seen, 1500);
    EXPECT_LE(nested, 20);
    EXPECT_GT(afterNested, 1000);
    // Time only passes, so the later reading cannot be larger.
    EXPECT_LE(afterNested, seen);
    EXPECT_FALSE(CallerDeadline::current());
}

// A caller that waits no time has nothing left: its transport must not start the request.
TEST(CallerDeadlineTest, ACallerThatWaitsNoTimeHasNoneLeft) {
    // A negative time-out is treated like zero.
    for (const int timeoutMs : {0, -1}) {
        int left = -1;
        EXPECT_THROW(
            await<int>(timeoutMs, [&](IntCompletion) { left = CallerDeadline::remainingMs(99); }),
            TimedOut);
        // 0 and not the fallback 99: a deadline is set, but none of it is left.
        EXPECT_EQ(left, 0) << timeoutMs;
    }
}

// A wait in periods asks whether to stop before each period, even when the answer is already
// there; no periods time out at once, whatever came; the answer, its failure or the last period
// end it. The transport is told the end of the last period.
TEST(AwaitInPeriodsTest, StopsAnswersAndTimeOuts) {
    enum Outcome { Value, Stopped, TimesOut, Fails };
    // Each case gives the periods, the ask at which stop says yes, the code delivered if any, the
    // expected outcome and the number of asks.
    const struct {
        const char* name;
        unsigned int periods;
        int stopAtAsk;  // 0: never
        boost::optional<boost::system::error_code> answer;
        Outcome outcome;
        int asks;
    } cases[] = {
        {"answered", 3, 0, kSuccess, Value, 1},
        {"stop before an answer already there", 3, 1, kSuccess, Stopped, 1},
        {"no periods", 0, 0, kSuccess, TimesOut, 0},
        {"silent", 3, 0, boost::none, TimesOut, 3},
        {"stop in the last period", 3, 3, boost::none, Stopped, 3},
        {"refused", 3, 0, kRefused, Fails, 1},
    };
    for (const auto& c : cases) {
        int asks = 0;
        int left = -1;
        // Counts its calls and says yes on the stopAtAsk-th; e.g. 1 stops at the first ask, before
        // a value already delivered is returned.
        const auto stop = [&] { return ++asks == c.stopAtAsk; };
        const auto operation = [&](IntCompletion done) {
            // Read when the operation starts, so it shows the deadline of the last period.
            left = CallerDeadline::remainingMs(99);
            if (c.answer) {
                done(*c.answer, 7);
            }
        };
        Outcome outcome = Value;
        try {
            // Periods of 1 ms; an empty optional means stop ended the wait.
            const boost::optional<int> value =
                awaitInPeriods<int, TestPolicy>(c.periods, 1, stop, operation);
            outcome = value ? Value : Stopped;
            if (value) {
                EXPECT_EQ(*value, 7) << c.name;
            }
        } catch (const TimedOut&) {
            outcome = TimesOut;
        } catch (const Failed& failed) {
            outcome = Fails;
            EXPECT_EQ(failed.code, kRefused) << c.name;
        }
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(asks, c.asks) << c.name;
        // With 1 ms periods the time left is at most the number of periods, e.g. 3 ms for three
        // and 0 for none.
        EXPECT_GE(left, 0) << c.name;
        EXPECT_LE(left, static_cast<int>(c.periods)) << c.name;
    }
}

// An answer from another thread ends the period it comes in; a stop asked from another thread
// ends the wait at the next period, and the late answer is released with its completion.
TEST(AwaitInPeriodsConcurrencyTest, AnswerOrStopFromAnotherThread) {
    std::promise<IntCompletion> handedOver;
    std::thread transport(
        [future = handedOver.get_future()]() mutable { future.get()(kSuccess, 5); });
    const auto never = [] { return false; };
    // A million 5 ms periods take the time-out out of play; only the answer can end the wait.
    const boost::optional<int> value = awaitInPeriods<int, TestPolicy>(
        1000000, 5, never, [&](IntCompletion done) { handedOver.set_value(done); });
    transport.join();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 5);

    const int before = Tracked::alive;
    std::atomic<bool> stop{false};
    Callback<Tracked>::type kept;
    // The flag is set from another thread while the completion sits in kept, never called during
    // the wait.
    std::thread stopper([&] { stop = true; });
    // The ask before a period sees the flag, and an empty optional is returned.
    const boost::optional<Tracked> stopped = awaitInPeriods<Tracked, TestPolicy>(
        1000000, 5, [&] { return stop.load(); },
        [&](Callback<Tracked>::type done) { kept = done; });
    stopper.join();
    EXPECT_FALSE(stopped);
    // Called after the wait ended; one Tracked is stored and held by the completion.
    kept(kSuccess, Tracked());
    EXPECT_EQ(Tracked::alive, before + 1) << "the completion keeps the awaited result";
    kept.clear();
    EXPECT_EQ(Tracked::alive, before);
}

}  // namespace
}  // namespace vexa::system::util
