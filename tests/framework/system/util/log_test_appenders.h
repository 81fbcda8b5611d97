// Appenders and a manager peer for the logging tests: one that records what reaches it, one that
// holds the worker inside `append_` until released, and one that always throws.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/util/log_appender.h"
#include "system/util/log_config.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {

namespace detail {

struct LogManagerTestPeer {
    static void setGlobal(LogManager& manager, const LogAppenderConfig& global) {
        boost::lock_guard<boost::mutex> lock(manager.mutex_);
        manager.config_.global = global;
    }
    static bool stopRequested(LogManager& manager) { return manager.stop_.load(); }
    // The least time between two batches while records keep coming.
    static constexpr std::chrono::microseconds batchWindow() { return LogManager::kBatchWindow; }
    // Whether the worker sleeps until a producer wakes it.
    static bool workerSleeps(LogManager& manager) {
        boost::lock_guard<boost::mutex> lock(manager.queueMutex_);
        return manager.workerWaiting_;
    }
};

}  // namespace detail

namespace log_test {

constexpr std::chrono::seconds kGenerousWait{10};

class RecordingAppender : public LogAppender {
public:
    explicit RecordingAppender(LogLevel level = debug) : LogAppender(level) {}

    // Waits until at least `count` records arrived; false when they did not within the bound.
    bool waitForCount(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGenerousWait, [&] { return records_.size() >= count; });
    }
    std::vector<boost::shared_ptr<const LogData>> records() {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> result;
        for (const auto& record : records()) {
            result.push_back(record->getMessage());
        }
        return result;
    }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(record);
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<boost::shared_ptr<const LogData>> records_;
};

// Holds the worker inside `append_` until `release()`; records every record it is handed.
class BlockingAppender : public RecordingAppender {
public:
    bool waitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex_);
        return gateChanged_.wait_for(lock, kGenerousWait, [&] { return holding_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        gateChanged_.notify_all();
    }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            holding_ = true;
            gateChanged_.notify_all();
            gateChanged_.wait(lock, [&] { return released_; });
        }
        RecordingAppender::append_(record);
    }

private:
    std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool holding_ = false;
    bool released_ = false;
};

class ThrowingAppender : public LogAppender {
public:
    ThrowingAppender() : LogAppender(debug) {}

protected:
    void append_(const boost::shared_ptr<const LogData>&) override {
        throw std::runtime_error("appender failure");
    }
};

}  // namespace log_test
}  // namespace vexa::system::util
