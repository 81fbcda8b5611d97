#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

using detail::LogManagerTestPeer;
using log_test::kGenerousWait;
using log_test::RecordingAppender;

// Callers that live across rounds (starting threads per round would make each round slow) and
// are released together to stop the round's manager, each twice, while its worker still drains.
class StoppingCallers {
public:
    StoppingCallers(int count, std::size_t expectedRecords) : expectedRecords_(expectedRecords) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] { run(); });
        }
    }
    ~StoppingCallers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            changed_.notify_all();
        }
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    void start(LogManager& manager, RecordingAppender& appender) {
        std::lock_guard<std::mutex> lock(mutex_);
        manager_ = &manager;
        appender_ = &appender;
        returned_ = 0;
        ++round_;
        changed_.notify_all();
    }
    // Waits for every caller to return; false when one returned before the queue was drained.
    bool allReturnedAfterTheDrain() {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool returned =
            changed_.wait_for(lock, kGenerousWait, [&] { return returned_ == threads_.size(); });
        return returned && undrained_ == 0;
    }

private:
    void run() {
        for (int seen = 0;;) {
            LogManager* manager;
            RecordingAppender* appender;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return finished_ || round_ != seen; });
                if (finished_) {
                    return;
                }
                seen = round_;
                manager = manager_;
                appender = appender_;
            }
            manager->stopAppending();
            manager->stopAppending();
            const bool drained = appender->records().size() == expectedRecords_;
            std::lock_guard<std::mutex> lock(mutex_);
            undrained_ += drained ? 0 : 1;
            ++returned_;
            changed_.notify_all();
        }
    }

    const std::size_t expectedRecords_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    LogManager* manager_ = nullptr;
    RecordingAppender* appender_ = nullptr;
    int round_ = 0;
    std::size_t returned_ = 0;
    int undrained_ = 0;
    bool finished_ = false;
};

// Several threads joining one worker used to abort the process now and then (about one round in
// a few thousand here), so the race is run for as many rounds as a time budget allows.
TEST(LogManagerStopConcurrencyTest, EveryConcurrentCallerReturnsAfterTheQueueIsDrained) {
    constexpr int kMaxRounds = 5000;
    constexpr std::chrono::seconds kBudget{4};
    constexpr std::size_t kRecords = 50;
    StoppingCallers callers(8, kRecords);
    const auto until = std::chrono::steady_clock::now() + kBudget;
    int round = 0;
    for (; round < kMaxRounds && std::chrono::steady_clock::now() < until; ++round) {
        LogManager manager;
        auto appender = boost::make_shared<RecordingAppender>(debug);
        manager.addAppender(appender);
        for (std::size_t i = 0; i < kRecords; ++i) {
            manager.append("vexa.a", info, "queued");
        }
        callers.start(manager, *appender);
        ASSERT_TRUE(callers.allReturnedAfterTheDrain()) << "round " << round;
    }
    RecordProperty("rounds", round);
}

// Stops its own manager from the worker once another thread has begun stopping it.
class SelfStoppingAppender : public LogAppender {
public:
    explicit SelfStoppingAppender(LogManager& manager) : LogAppender(debug), manager_(manager) {}

    std::atomic<bool> refused{false};

protected:
    void append_(const boost::shared_ptr<const LogData>&) override {
        for (auto until = std::chrono::steady_clock::now() + kGenerousWait;
             !LogManagerTestPeer::stopRequested(manager_) &&
             std::chrono::steady_clock::now() < until;) {
            std::this_thread::yield();
        }
        try {
            manager_.stopAppending();
        } catch (const boost::thread_resource_error& error) {
            refused = error.code() == boost::system::errc::resource_deadlock_would_occur;
        }
    }

private:
    LogManager& manager_;
};

TEST(LogManagerStopConcurrencyTest, StopFromTheWorkerIsRefusedWhileAnotherThreadStops) {
    LogManager manager;
    auto appender = boost::make_shared<SelfStoppingAppender>(manager);
    manager.addAppender(appender);
    manager.append("vexa.a", info, "stops from the worker");

    auto stopped = std::async(std::launch::async, [&] { manager.stopAppending(); });

    ASSERT_EQ(stopped.wait_for(kGenerousWait), std::future_status::ready);
    EXPECT_TRUE(appender->refused);
}

// The system gives the id of an ended thread to new threads, so a thread started after the
// worker ended may carry the worker's old id; it is not the worker and may stop the manager.
TEST(LogManagerStopConcurrencyTest, ThreadStartedAfterTheWorkerEndedMayStop) {
    for (int round = 0; round < 20; ++round) {
        LogManager manager;
        manager.stopAppending();
        std::thread([&] { EXPECT_NO_THROW(manager.stopAppending()) << "round " << round; }).join();
    }
}

}  // namespace
}  // namespace vexa::system::util
