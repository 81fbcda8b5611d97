// The REST client with callers on several threads: every request is answered once, on the one
// worker, also when completions issue requests themselves, when close meets callers and when a
// burst of requests far outnumbers the transfers the engine runs at once.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <json/value.h>

#include "core/pose.h"
#include "core/pose_json.h"
#include "support/log_capture.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/util/https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using system::util::Callback;

// A path relative to the client's API prefix; every request here asks for the simulated pose.
const char kConcurrentPosePath[] = "slam/v1/localization/pose";

// Adds nothing to HttpsSimTest; the tests use its sim_, rest_ and connected client_.
class VelmarisHttpsClientConcurrencyTest : public HttpsSimTest {};

// Eight threads each make twenty calls one after another, each waiting for its completion before
// the next. That puts 160 requests through the client from several threads at once.
TEST_F(VelmarisHttpsClientConcurrencyTest, CallersOnEightThreadsAreAllAnsweredOnTheWorker) {
    // An x of 2.0 marks a reply that carries this pose.
    sim_.state().setPose({2.0, 1.0});
    constexpr int kThreads = 8;
    constexpr int kCalls = 20;
    std::mutex mutex;
    std::set<std::thread::id> completionThreads;
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // A fresh probe per call, so one completion can't be taken for another's.
                HttpsCompletionProbe<core::Pose> probe;
                client_->asyncRequest<core::Pose>("GET", kConcurrentPosePath, Json::Value(),
                                                  probe.completion());
                // Waits for the completion; completed stays false if none came within the wait.
                const HttpsOutcome<core::Pose> outcome = probe.outcome();
                if (outcome.completed && !outcome.code && outcome.value.x() == 2.0) {
                    ++answered;
                }
                // The completion thread is kept for every call, failed or not. The set is shared
                // by all callers, hence the lock.
                std::lock_guard<std::mutex> lock(mutex);
                completionThreads.insert(outcome.thread);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(answered.load(), kThreads * kCalls);
    // All 160 completions ran on one and the same thread.
    EXPECT_EQ(completionThreads.size(), 1u);
    // That thread is not the one running the test.
    EXPECT_EQ(completionThreads.count(std::this_thread::get_id()), 0u);
}

// Each completion issues the next request from inside the completion, five in a chain.
TEST_F(VelmarisHttpsClientConcurrencyTest, CompletionsMayIssueTheNextRequest) {
    constexpr int kChain = 5;
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0;
    // A std::function captured by reference, so the completion can call next again.
    std::function<void()> next = [&] {
        client_->asyncRequest<core::Pose>(
            "GET", kConcurrentPosePath, Json::Value(),
            [&](const boost::system::error_code& code, const core::Pose&) {
                // Decided under the lock but acted on after it.
                bool more = false;
                {
                    // Notified under the lock: the waiting test may end, and destroy the
                    // condition, as soon as the lock is free.
                    std::lock_guard<std::mutex> lock(mutex);
                    answered += code ? 0 : 1;
                    // The chain stops at the first error or at the fifth answer.
                    more = answered < kChain && !code;
                    done.notify_all();
                }
                // next() runs outside the lock. A request the client fails at once completes on
                // the calling thread, as it does after close, and that completion would lock this
                // mutex again.
                if (more) {
                    next();
                }
            });
    };
    next();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate guards against wake-ups before the fifth answer; a time-out leaves
        // answered short of five and fails the expectation.
        EXPECT_TRUE(done.wait_for(lock, kHttpsReplyWait, [&] { return answered == kChain; }));
    }
    client_->close();  // no completion runs once the locals above are gone
}

// Callers keep issuing requests until after close. Each request must end in exactly one
// completion, carrying either a reply or connection_fail.
TEST_F(VelmarisHttpsClientConcurrencyTest, CloseAmongCallersLeavesNoRequestUnanswered) {
    // Each caller waits for its request's completion before the next, as awaiting callers do.
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> issued{0};
    std::atomic<int> answered{0};
    std::atomic<int> failedEarly{0};
    // lost counts completions that never came within the probe's wait; twice counts those that
    // came more than once.
    std::atomic<int> lost{0};
    std::atomic<int> twice{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&] {
            while (!stop) {
                HttpsCompletionProbe<core::Pose> probe;
                ++issued;
                client_->asyncRequest<core::Pose>("GET", kConcurrentPosePath, Json::Value(),
                                                  probe.completion());
                const HttpsOutcome<core::Pose> outcome = probe.outcome();
                if (!outcome.completed) {
                    ++lost;
                } else if (!outcome.code) {
                    ++answered;
                } else if (outcome.code == velmaris::make_error_code(velmaris::connection_fail)) {
                    ++failedEarly;
                }
                twice += probe.calls() > 1 ? 1 : 0;
            }
        });
    }
    // Close is called only once the controller has seen twenty requests, so it meets callers in
    // mid-flight.
    EXPECT_TRUE(rest_.waitForRequests(20, kHttpsReplyWait));
    client_->close();
    // stop is set after close, so callers still in their loop send requests to the closed client,
    // which must answer them at once.
    stop = true;
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(twice.load(), 0);
    // Every issued request is accounted for exactly once, as a reply or as connection_fail.
    EXPECT_EQ(answered.load() + failedEarly.load(), issued.load());
}

// 500 requests are sent without waiting, far more than the engine runs at once, and each must
// still succeed.
TEST_F(VelmarisHttpsClientConcurrencyTest, ABurstOfRequestsFromSixteenThreadsAllSucceed) {
    // An x of 3.0 marks a reply that carries this pose.
    sim_.state().setPose({3.0, 1.0});
    // What the engine says of a failed transfer (libcurl's reason) tells a failure's cause.
    vexa::test::LogCapture engineLog({"vexa.system.util.HttpsClient"});
    constexpr int kThreads = 16;
    constexpr int kBurst = 500;
    std::mutex mutex;
    std::condition_variable allDone;
    int completed = 0;
    int succeeded = 0;
    std::ostringstream failures;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            // Thread t takes indices t, t+16, t+32 and so on below 500, so each index goes out
            // once. Threads 0 to 3 send 32 requests each, and the other twelve send 31.
            for (int i = t; i < kBurst; i += kThreads) {
                client_->asyncRequest<core::Pose>(
                    "GET", kConcurrentPosePath, Json::Value(),
                    [&, i](const boost::system::error_code& code, const core::Pose& pose) {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++completed;
                        if (!code && pose.x() == 3.0) {
                            ++succeeded;
                        } else {
                            // i % kThreads gives back the sending thread, since thread t only
                            // sends indices equal to t modulo 16.
                            failures << "request " << i << " (thread " << i % kThreads << "): code "
                                     << code.value() << " (" << code.message() << "), pose x "
                                     << pose.x() << "\n";
                        }
                        // Woken on every completion; the waiter's predicate checks the count.
                        allDone.notify_all();
                    });
            }
        });
    }
    // Joining only waits for the requests to be handed over; their completions are awaited below.
    for (std::thread& caller : callers) {
        caller.join();
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(
            allDone.wait_for(lock, std::chrono::seconds(60), [&] { return completed == kBurst; }))
            << completed << " of " << kBurst << " completed";
        // Engine warnings are gathered only when some request failed, to explain that failure.
        if (succeeded != kBurst) {
            for (const vexa::test::CapturedLog& record : engineLog.records()) {
                if (record.level >= system::util::warn) {
                    failures << "engine: " << record.message << "\n";
                }
            }
        }
        EXPECT_EQ(succeeded, kBurst) << failures.str();
    }
    // The burst shared the few connections of the transfer set.
    EXPECT_LE(rest_.connectionCount(), system::util::detail::HttpsEngine::kMaxRunningTransfers);
    client_->close();  // no completion runs once the locals above are gone
}

}  // namespace
}  // namespace vexa::robot_platforms::test
