// Decouples the threads that log from the appenders that write: filters records (global level,
// global and per-appender source lists), keeps wanted ones in a bounded queue and hands each, in
// order, to every appender on one worker thread. All logging functions use `defaultManager()`.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/circular_buffer.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "system/util/log_appender.h"
#include "system/util/log_config.h"
#include "system/util/log_data.h"
#include "system/util/log_level.h"

namespace Json {
class Value;
}

namespace vexa::system::util {

namespace detail {
struct LogManagerTestPeer;
}

// Lock order: a producer takes the manager mutex (filter) and the queue mutex (enqueue) one after
// the other, never both; the worker calls appenders with no lock held. Appenders are therefore
// constructed before any manager lock is taken, because their constructors may log.
class LogManager {
public:
    LogManager();
    // Drains the queue and joins the worker.
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Created on first call. Empty once the exit handler has released it: callers drop records.
    static boost::shared_ptr<LogManager> defaultManager();
    // Installs `manager` as the default only if no default has been created or installed yet.
    static void initSetDefaultManager(boost::shared_ptr<LogManager> manager);

    void addAppender(boost::shared_ptr<LogAppender> appender);
    // Removes every entry holding this appender.
    void removeAppender(boost::shared_ptr<LogAppender> appender);
    void clearAppenders();
    // A console appender at level debug.
    void addConsoleAppender();
    // A rotating plain file appender at level debug: append, 1 MB, 5 backups.
    void addFileAppender(const std::string& filename);

    // Applying a log configuration (defined in log_manager_config.cpp).
    // Replaces the stored configuration and every appender with those the configuration names:
    // a console appender, the file appenders and the diagnosis publishers, or with none listed
    // and a non-empty prefix one publisher on the topic prefix + "/log_message".
    void configWith(const LogConfig& config, std::string prefix);
    // Removes the publishers whose topics are not kept, then adds the given ones as configWith
    // does; the stored configuration stays.
    void updateDiagnosisPublisherAppenders(
        const std::vector<DiagnosisPublisherLogAppenderConfig>& publishers,
        const std::vector<std::string>& keptTopics, std::string prefix);
    std::vector<FileLogAppenderConfig> getFileAppendersConfig();

    // True when the level is below the global level, the source matches a global exclude entry,
    // or every appender excludes the record (so with no appenders, always).
    bool isExcluded(const std::string& source, LogLevel level);
    // True when the source matches a global include entry or any appender's include entry.
    bool isIncluded(const std::string& source);

    // Each form builds and queues a record only when it is wanted (included or not excluded).
    // While the queue is full the caller waits for the worker to make room; once the worker has
    // ended, records are dropped.
    void append(const std::string& source, LogLevel level, const char* text, std::size_t length);
    void append(const std::string& source, LogLevel level, const char* text);
    void append(const std::string& source, LogLevel level, const std::string& text);
    // The payload is moved out of `json` only when the record is wanted.
    void append(const std::string& source, LogLevel level, std::unique_ptr<Json::Value>& json);

    // Writes every queued record, then ends and joins the worker; a manager is not restarted.
    // Any number of threads may call it, any number of times: each returns once the worker has
    // ended. Throws boost::thread_resource_error when called from an appender on the worker.
    void stopAppending();

private:
    friend struct detail::LogManagerTestPeer;

    static void createManager_();
    static void initSetManager_(boost::shared_ptr<LogManager> manager);

    bool isWanted_(const std::string& source, LogLevel level);
    bool isIncludedLocked_(const std::string& source) const;
    bool isExcludedLocked_(const std::string& source, LogLevel level) const;
    void enqueue_(boost::shared_ptr<const LogData> record);
    void appendLogDataWorker_();
    void appendLogData_();
    // With the mutex held. Publishers are made before it is taken: making one registers its topic
    // with the diagnosis manager, whose lock must never be taken under this one.
    void clearDiagnosisPublisherAppenders_(const std::vector<std::string>& keptTopics);
    void addDiagnosisPublisherAppenders_(std::list<boost::shared_ptr<LogAppender>> publishers);

    boost::mutex mutex_;
    std::list<boost::shared_ptr<LogAppender>> appenders_;
    LogConfig config_;
    const std::size_t queueBound_;
    boost::circular_buffer<boost::shared_ptr<const LogData>> queue_;
    boost::mutex queueMutex_;
    boost::condition_variable queueCondition_;
    std::atomic<bool> stop_;
    // Set by the worker, under the queue mutex, as it ends; producers then drop instead of waiting.
    bool workerEnded_;
    // A thread object may be joined by one thread only; later stoppers wait here for that join.
    boost::mutex joinMutex_;
    boost::thread worker_;
};

}  // namespace vexa::system::util
