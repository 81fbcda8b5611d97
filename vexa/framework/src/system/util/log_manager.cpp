#include "system/util/log_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/once.hpp>
#include <boost/throw_exception.hpp>

#include "system/util/console_log_appender.h"
#include "system/util/file_log_appender.h"

namespace vexa::system::util {

namespace {

constexpr std::size_t kQueueBound = 65534;

// Never destroyed: code that logs from destructors running after the exit handler must find an
// empty pointer (and drop its records), not a destroyed one. Accessed with the atomic shared_ptr
// operations because the exit handler may empty it while other threads still log.
boost::shared_ptr<LogManager>& defaultManager_() {
    static auto* manager = new boost::shared_ptr<LogManager>();
    return *manager;
}

boost::once_flag onceFlag_ = BOOST_ONCE_INIT;

void release_default_manager() {
    // Completing the once-only region first keeps a late log call from creating a new manager.
    boost::call_once(onceFlag_, [] {});
    // When this is the last reference, the destructor drains the queue and joins the worker here.
    boost::atomic_exchange(&defaultManager_(), boost::shared_ptr<LogManager>());
}

const struct DefaultManagerReleaser {
    DefaultManagerReleaser() { std::atexit(&release_default_manager); }
} s_defaultManagerReleaser;

// The manager whose worker runs on this thread, if any. Not a comparison of thread ids: the id of
// an ended worker may be given to a new thread, which must still be able to stop the manager.
thread_local const LogManager* t_workerOf = nullptr;

bool matches_any(const std::string& source, const std::vector<std::string>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const std::string& entry) { return is_excluded_source(source, entry); });
}

}  // namespace

LogManager::LogManager()
    : queueBound_(kQueueBound),
      queue_(kQueueBound),
      stop_(false),
      workerEnded_(false),
      worker_(&LogManager::appendLogDataWorker_, this) {}

LogManager::~LogManager() {
    stopAppending();
}

boost::shared_ptr<LogManager> LogManager::defaultManager() {
    boost::call_once(onceFlag_, &LogManager::createManager_);
    return boost::atomic_load(&defaultManager_());
}

void LogManager::initSetDefaultManager(boost::shared_ptr<LogManager> manager) {
    boost::call_once(onceFlag_, [&manager] { initSetManager_(std::move(manager)); });
}

void LogManager::createManager_() {
    initSetManager_(boost::shared_ptr<LogManager>(new LogManager));
}

void LogManager::initSetManager_(boost::shared_ptr<LogManager> manager) {
    boost::atomic_store(&defaultManager_(), std::move(manager));
}

void LogManager::addAppender(boost::shared_ptr<LogAppender> appender) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    appenders_.push_back(std::move(appender));
}

void LogManager::removeAppender(boost::shared_ptr<LogAppender> appender) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    appenders_.remove(appender);
}

void LogManager::clearAppenders() {
    std::list<boost::shared_ptr<LogAppender>> released;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        released.swap(appenders_);
    }
}

void LogManager::addConsoleAppender() {
    addAppender(boost::make_shared<ConsoleLogAppender>(debug));
}

void LogManager::addFileAppender(const std::string& filename) {
    addAppender(boost::make_shared<FileLogAppender>(filename, debug, true, 1, 5, false));
}

bool LogManager::isExcluded(const std::string& source, LogLevel level) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return isExcludedLocked_(source, level);
}

bool LogManager::isIncluded(const std::string& source) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return isIncludedLocked_(source);
}

bool LogManager::isWanted_(const std::string& source, LogLevel level) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return isIncludedLocked_(source) || !isExcludedLocked_(source, level);
}

bool LogManager::isIncludedLocked_(const std::string& source) const {
    if (matches_any(source, config_.global.includeLogSources)) {
        return true;
    }
    return std::any_of(appenders_.begin(), appenders_.end(),
                       [&](const auto& appender) { return appender->isIncluded(source); });
}

bool LogManager::isExcludedLocked_(const std::string& source, LogLevel level) const {
    if (level < config_.global.logLevel || matches_any(source, config_.global.excludeLogSources)) {
        return true;
    }
    return std::all_of(appenders_.begin(), appenders_.end(),
                       [&](const auto& appender) { return appender->isExcluded(source, level); });
}

void LogManager::append(const std::string& source, LogLevel level, const char* text,
                        std::size_t length) {
    if (isWanted_(source, level)) {
        enqueue_(boost::make_shared<LogData>(source, level, text, length));
    }
}

void LogManager::append(const std::string& source, LogLevel level, const char* text) {
    append(source, level, text, text == nullptr ? 0 : std::strlen(text));
}

void LogManager::append(const std::string& source, LogLevel level, const std::string& text) {
    append(source, level, text.data(), text.size());
}

void LogManager::append(const std::string& source, LogLevel level,
                        std::unique_ptr<Json::Value>& json) {
    if (isWanted_(source, level)) {
        enqueue_(boost::make_shared<LogData>(source, level, json));
    }
}

void LogManager::enqueue_(boost::shared_ptr<const LogData> record) {
    for (;;) {
        {
            boost::lock_guard<boost::mutex> lock(queueMutex_);
            if (workerEnded_) {
                // Nobody will ever make room or write it.
                return;
            }
            if (queue_.size() < queueBound_) {
                queue_.push_back(std::move(record));
                queueCondition_.notify_one();
                return;
            }
        }
        // Back-pressure, not loss: only the worker makes room, so wait for it.
        boost::this_thread::yield();
    }
}

void LogManager::stopAppending() {
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        stop_.store(true, std::memory_order_seq_cst);
        queueCondition_.notify_all();
    }
    if (t_workerOf == this) {
        // Waiting for the join below would deadlock with a stopper that is joining this thread.
        boost::throw_exception(boost::thread_resource_error(
            static_cast<int>(boost::system::errc::resource_deadlock_would_occur),
            "boost thread: trying joining itself"));
    }
    boost::lock_guard<boost::mutex> lock(joinMutex_);
    if (worker_.joinable()) {
        worker_.join();
    }
}

void LogManager::appendLogDataWorker_() {
    t_workerOf = this;
    appendLogData_();
    t_workerOf = nullptr;
}

void LogManager::appendLogData_() {
    // Reused for every record so that steady logging does not allocate here.
    std::vector<boost::shared_ptr<LogAppender>> appenders;
    for (;;) {
        boost::shared_ptr<const LogData> record;
        {
            boost::unique_lock<boost::mutex> lock(queueMutex_);
            while (queue_.empty()) {
                if (stop_.load()) {
                    workerEnded_ = true;
                    return;
                }
                queueCondition_.wait(lock);
            }
            record = std::move(queue_.front());
            queue_.pop_front();
        }
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            appenders.assign(appenders_.begin(), appenders_.end());
        }
        for (const auto& appender : appenders) {
            try {
                appender->append(record);
            } catch (...) {
                // A failing appender must not end the worker (every later record would be lost,
                // and producers would wait on a full queue forever); it only misses this record.
            }
        }
        // Released before the next wait, so a removed appender is destroyed (its file closed) now.
        appenders.clear();
    }
}

}  // namespace vexa::system::util
