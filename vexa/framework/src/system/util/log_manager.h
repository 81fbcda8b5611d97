// Decouples the threads that log from the appenders that write: filters records (global level,
// global and per-appender source lists), keeps wanted ones in a bounded queue and hands each, in
// order, to every appender on one worker thread. All logging functions use `defaultManager()`.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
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

class LogManager;

namespace detail {
struct LogManagerTestPeer;
struct FilterAnswers;
void vlog_source(const std::string& source, LogLevel level, const char* format, va_list args);
void vlog_source(const boost::shared_ptr<const std::string>& source, LogLevel level,
                 const char* format, va_list args);
void vlog_source(const boost::shared_ptr<const std::string>& source, FilterAnswers& answers,
                 LogLevel level, const char* format, va_list args);

// Holds the default manager for one log call, as a copy of `LogManager::defaultManager()` would,
// without a count update on the pointer every logging thread shares: each thread keeps the
// manager it found and names it in a slot of its own while it logs, and the exit handler, which
// releases the default, waits until no slot names it before it lets the manager go.
class DefaultManagerUse {
public:
    DefaultManagerUse();
    ~DefaultManagerUse();
    DefaultManagerUse(const DefaultManagerUse&) = delete;
    DefaultManagerUse& operator=(const DefaultManagerUse&) = delete;

    // Null once the exit handler has released the default: callers drop records.
    LogManager* get() const { return manager_; }

private:
    LogManager* manager_ = nullptr;
    std::atomic<const LogManager*>* slot_ = nullptr;
    // The usual shared hold, for a thread whose slot is gone (the thread is ending).
    boost::shared_ptr<LogManager> held_;
};

}  // namespace detail

// Lock order: a producer takes the manager mutex (filter) and the queue mutex (enqueue) one after
// the other, never both; the worker calls appenders with no lock held. Appenders are therefore
// constructed before any manager lock is taken, because their constructors may log.
//
// The worker takes everything queued at once (one lock per batch, not per record), writes the
// records' time texts and hands the batch to the appenders record by record, in order; it ends
// the batch on every appender (a file appender writes and flushes there) before it looks at the
// queue again. It never spins: with the queue empty it sleeps until the producer whose record
// makes the queue non-empty wakes it (one wake per batch, none per record), and while records
// keep coming it sleeps out a short window between batches, so that it neither meets the
// producers at the queue lock for every record nor takes a core from them. Producers wait
// themselves only while the queue is full.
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
    friend void detail::vlog_source(const std::string& source, LogLevel level, const char* format,
                                    va_list args);
    friend void detail::vlog_source(const boost::shared_ptr<const std::string>& source,
                                    LogLevel level, const char* format, va_list args);
    friend void detail::vlog_source(const boost::shared_ptr<const std::string>& source,
                                    detail::FilterAnswers& answers, LogLevel level,
                                    const char* format, va_list args);
    friend class detail::DefaultManagerUse;
    using Appenders = std::vector<boost::shared_ptr<LogAppender>>;

    // The least time between two batches while records keep coming: a worker that took every
    // record on its own would meet the producers at the queue lock for each one, and would be
    // woken (a system call for the producer) for each one once it had caught up. The worker
    // sleeps it out.
    static constexpr std::chrono::microseconds kBatchWindow{50};

    static void createManager_();
    static void initSetManager_(boost::shared_ptr<LogManager> manager);

    bool isWanted_(const std::string& source, LogLevel level);
    // The same answer, taken from what the calling thread learned before while no filter changed.
    bool isWanted_(const std::string& source, LogLevel level, detail::FilterAnswers& answers);
    bool isIncludedLocked_(const std::string& source) const;
    bool isExcludedLocked_(const std::string& source, LogLevel level) const;
    // Build and queue a record that the caller has already found wanted.
    void appendWanted_(const std::string& source, LogLevel level, const char* text,
                       std::size_t length);
    void appendWanted_(const boost::shared_ptr<const std::string>& source, LogLevel level,
                       const char* text, std::size_t length);
    void enqueue_(boost::shared_ptr<const LogData> record);
    // With the queue mutex held in `lock` and records queued: while records keep coming, sleeps
    // (unlocked) until the batch window since `lastBatch` has passed, so the batch gathers.
    void gatherRecords_(boost::unique_lock<boost::mutex>& lock,
                        std::chrono::steady_clock::time_point lastBatch);
    // Keeps the records of a finished batch that nobody else holds, for producers to refill.
    static void keepReusable_(boost::circular_buffer<boost::shared_ptr<const LogData>>& batch,
                              std::vector<boost::shared_ptr<LogData>>& reusable);
    // With the mutex held, after every change of the appender list.
    void appendersChanged_();
    // Ends the batch on each appender; an appender that fails misses only its own output.
    static void endBatchOf_(const Appenders& appenders);
    void appendLogDataWorker_();
    void appendLogData_();
    // With the mutex held. Publishers are made before it is taken: making one registers its topic
    // with the diagnosis manager, whose lock must never be taken under this one.
    void clearDiagnosisPublisherAppenders_(const std::vector<std::string>& keptTopics);
    void addDiagnosisPublisherAppenders_(std::list<boost::shared_ptr<LogAppender>> publishers);

    // Tells this manager from every other one made in the process (the answers of its filter
    // that logging threads keep are its own, even at an address another manager had before).
    const uint64_t serial_;
    boost::mutex mutex_;
    std::list<boost::shared_ptr<LogAppender>> appenders_;
    // Moved on (under the mutex) with every change of the list: the worker keeps its own copy and
    // takes a new one only when this differs from the version it copied, checked per record.
    std::atomic<uint64_t> appendersVersion_;
    LogConfig config_;
    const std::size_t queueBound_;
    // A queued record is complete but its time text, which the worker writes before any appender
    // sees the record.
    boost::circular_buffer<boost::shared_ptr<const LogData>> queue_;
    boost::mutex queueMutex_;
    boost::condition_variable queueCondition_;
    // Producers wait here while the queue is full; the worker wakes them when it takes a batch.
    boost::condition_variable spaceCondition_;
    // Both under the queue mutex: whether the worker waits for records (so a producer must wake
    // it), and how many producers wait for space.
    bool workerWaiting_;
    std::size_t producersWaiting_;
    // Under the queue mutex: records the worker has finished with. A producer that queues a
    // record takes one for its next log call, so steady logging allocates no records.
    std::vector<boost::shared_ptr<LogData>> spares_;
    std::atomic<bool> stop_;
    // Set by the worker, under the queue mutex, as it ends; producers then drop instead of waiting.
    bool workerEnded_;
    // A thread object may be joined by one thread only; later stoppers wait here for that join.
    boost::mutex joinMutex_;
    boost::thread worker_;
};

}  // namespace vexa::system::util
