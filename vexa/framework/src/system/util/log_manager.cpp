#include "system/util/log_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/once.hpp>
#include <boost/throw_exception.hpp>

#include "system/util/console_log_appender.h"
#include "system/util/file_log_appender.h"
#include "system/util/log.h"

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

// Moved on with every change of the default pointer: a thread's own note of the default is good
// while this stays.
std::atomic<uint64_t> g_defaultGeneration{1};

// The slot in which one thread names the default manager while a log call of it uses the manager.
struct UseSlot {
    std::atomic<const LogManager*> manager{nullptr};
};

// Every thread's slot. Never destroyed: threads log while the process exits.
struct UseSlots {
    std::mutex mutex;
    std::vector<UseSlot*> slots;
};

UseSlots& use_slots() {
    static auto* slots = new UseSlots;
    return *slots;
}

// Set when this thread's slot is gone (the thread is ending): its log calls then hold the default
// manager the usual way.
thread_local bool t_useGone = false;

struct ThreadUse {
    ThreadUse() {
        std::lock_guard<std::mutex> lock(use_slots().mutex);
        use_slots().slots.push_back(&slot);
    }
    ~ThreadUse() {
        t_useGone = true;
        std::lock_guard<std::mutex> lock(use_slots().mutex);
        std::vector<UseSlot*>& slots = use_slots().slots;
        slots.erase(std::find(slots.begin(), slots.end(), &slot));
    }

    UseSlot slot;
    // The default manager as of `generation`.
    LogManager* manager = nullptr;
    uint64_t generation = 0;
};

ThreadUse* this_thread_use() {
    if (t_useGone) {
        return nullptr;
    }
    thread_local ThreadUse use;
    return &use;
}

// After the default pointer no longer holds `manager` (and the generation has moved on): waits
// until no log call that found it before still uses it.
void wait_until_unused(const LogManager* manager) {
    if (manager == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(use_slots().mutex);
    for (const UseSlot* slot : use_slots().slots) {
        while (slot->manager.load() == manager) {
            std::this_thread::yield();
        }
    }
}

void release_default_manager() {
    // Completing the once-only region first keeps a late log call from creating a new manager.
    boost::call_once(onceFlag_, [] {});
    boost::shared_ptr<LogManager> released =
        boost::atomic_exchange(&defaultManager_(), boost::shared_ptr<LogManager>());
    g_defaultGeneration.fetch_add(1);
    wait_until_unused(released.get());
    // When this is the last reference, the destructor drains the queue and joins the worker here.
}

std::atomic<uint64_t> g_managerSerials{0};

const struct DefaultManagerReleaser {
    DefaultManagerReleaser() { std::atexit(&release_default_manager); }
} s_defaultManagerReleaser;

// The manager whose worker runs on this thread, if any. Not a comparison of thread ids: the id of
// an ended worker may be given to a new thread, which must still be able to stop the manager.
thread_local const LogManager* t_workerOf = nullptr;

// Records kept for reuse by one manager. Under sustained load every record of a full batch comes
// back (records with larger messages are not kept); once the queue has stayed dry for a while the
// spares beyond the idle allowance are given back, so a burst does not hold its memory for good.
constexpr std::size_t kSpareRecords = kQueueBound;
constexpr std::size_t kIdleSpareRecords = 1024;
constexpr boost::chrono::seconds kSpareHold{1};
// A batch this large is taken at once: the window has done its work, and waiting longer would
// only hold more records in flight (a sleep may last much longer than asked on a busy computer).
constexpr std::size_t kFullBatch = 256;

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Set when this thread's spare record is gone (the thread is ending).
thread_local bool t_spareGone = false;

// The record this thread fills at its next log call. Records belong to no manager.
struct SpareRecord {
    ~SpareRecord() { t_spareGone = true; }

    boost::shared_ptr<LogData> record;
};

SpareRecord* this_thread_spare() {
    if (t_spareGone) {
        return nullptr;
    }
    thread_local SpareRecord spare;
    return &spare;
}

// A spare record was last touched by the worker, on another core: asking for its memory now
// lets it arrive while the thread formats its next message, instead of stalling the refill.
void prefetch_for_writing(const LogData* record) {
    const char* bytes = reinterpret_cast<const char*>(record);
    // The counts of its control block sit just before it.
    for (int offset = -64; offset < static_cast<int>(sizeof(LogData)); offset += 64) {
        __builtin_prefetch(bytes + offset, 1);
    }
}

// The same for reading, on the worker.
void prefetch_record(const LogData* record) {
    const char* bytes = reinterpret_cast<const char*>(record);
    for (int offset = -64; offset < static_cast<int>(sizeof(LogData)); offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
}

// Locks a mutex that its holders keep for a few instructions only (the filter and the queue on
// every record's path): trying a little before blocking spares the sleep and the wake-up, each
// a system call, when two threads meet there.
boost::mutex& lock_soon(boost::mutex& mutex) {
    for (int i = 0; i < 100; ++i) {
        if (mutex.try_lock()) {
            return mutex;
        }
        cpu_relax();
    }
    mutex.lock();
    return mutex;
}

bool matches_any(const std::string& source, const std::vector<std::string>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const std::string& entry) { return is_excluded_source(source, entry); });
}

}  // namespace

LogManager::LogManager()
    : serial_(g_managerSerials.fetch_add(1) + 1),
      appendersVersion_(0),
      queueBound_(kQueueBound),
      queue_(kQueueBound),
      workerWaiting_(false),
      producersWaiting_(0),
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
    g_defaultGeneration.fetch_add(1);
}

void LogManager::addAppender(boost::shared_ptr<LogAppender> appender) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    appenders_.push_back(std::move(appender));
    appendersChanged_();
}

void LogManager::removeAppender(boost::shared_ptr<LogAppender> appender) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    appenders_.remove(appender);
    appendersChanged_();
}

void LogManager::clearAppenders() {
    std::list<boost::shared_ptr<LogAppender>> released;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        released.swap(appenders_);
        appendersChanged_();
    }
}

void LogManager::appendersChanged_() {
    appendersVersion_.fetch_add(1, std::memory_order_release);
    detail::log_filter_changed();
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

// The same answer as isIncluded(source) || !isExcluded(source, level), with each appender's
// include and exclude answers taken from one state of its filter.
bool LogManager::isWanted_(const std::string& source, LogLevel level) {
    boost::lock_guard<boost::mutex> lock(lock_soon(mutex_), boost::adopt_lock);
    if (matches_any(source, config_.global.includeLogSources)) {
        return true;
    }
    const bool globallyExcluded =
        level < config_.global.logLevel || matches_any(source, config_.global.excludeLogSources);
    for (const auto& appender : appenders_) {
        bool included = false;
        bool excluded = false;
        appender->filter(source, level, included, excluded);
        if (included || (!globallyExcluded && !excluded)) {
            return true;
        }
    }
    return false;
}

bool LogManager::isWanted_(const std::string& source, LogLevel level,
                           detail::FilterAnswers& answers) {
    const auto index = static_cast<uint32_t>(level);
    if (index > fatal) {
        return isWanted_(source, level);
    }
    // Read before the filter is asked: a change made meanwhile moves the epoch past this one.
    const uint64_t epoch = detail::g_logFilterEpoch.load(std::memory_order_acquire);
    if (answers.manager != serial_ || answers.epoch != epoch) {
        answers = detail::FilterAnswers{serial_, epoch, 0, 0};
    }
    const auto bit = static_cast<uint8_t>(1u << index);
    if ((answers.known & bit) == 0) {
        if (isWanted_(source, level)) {
            answers.wanted |= bit;
        }
        answers.known |= bit;
    }
    return (answers.wanted & bit) != 0;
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
        appendWanted_(source, level, text, length);
    }
}

void LogManager::appendWanted_(const std::string& source, LogLevel level, const char* text,
                               std::size_t length) {
    appendWanted_(boost::make_shared<const std::string>(source), level, text, length);
}

void LogManager::appendWanted_(const boost::shared_ptr<const std::string>& source, LogLevel level,
                               const char* text, std::size_t length) {
    boost::shared_ptr<LogData> record;
    if (SpareRecord* spare = this_thread_spare()) {
        record.swap(spare->record);
    }
    if (record) {
        record->refill_(source, level, text, length);
    } else {
        record = boost::make_shared<LogData>(LogData::Untimed(), source, level, text, length);
    }
    enqueue_(std::move(record));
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
    bool wake = false;
    {
        boost::unique_lock<boost::mutex> lock(lock_soon(queueMutex_), boost::adopt_lock);
        // Back-pressure, not loss: only the worker makes room, so wait for it.
        while (!workerEnded_ && queue_.size() >= queueBound_) {
            ++producersWaiting_;
            spaceCondition_.wait(lock);
            --producersWaiting_;
        }
        if (workerEnded_) {
            // Nobody will ever make room or write it.
            return;
        }
        queue_.push_back(std::move(record));
        if (!spares_.empty()) {
            SpareRecord* spare = this_thread_spare();
            if (spare != nullptr && !spare->record) {
                spare->record = std::move(spares_.back());
                spares_.pop_back();
                prefetch_for_writing(spare->record.get());
            }
        }
        // Only the first record after the worker went to sleep wakes it; the records behind it
        // join the batch it will take.
        wake = workerWaiting_;
        workerWaiting_ = false;
    }
    if (wake) {
        queueCondition_.notify_one();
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
    // Swapped with the queue, so the worker owns a whole batch while producers fill the queue.
    boost::circular_buffer<boost::shared_ptr<const LogData>> batch(queueBound_);
    Appenders appenders;
    std::vector<boost::shared_ptr<LogData>> reusable;
    detail::LocalTimeText timeTexts;
    bool copied = false;
    uint64_t copiedVersion = 0;
    auto lastBatch = std::chrono::steady_clock::now();
    for (;;) {
        {
            boost::unique_lock<boost::mutex> lock(lock_soon(queueMutex_), boost::adopt_lock);
            if (queue_.empty()) {
                // The records of the last batch wait for the next burst with the others.
                if (reusable.size() > spares_.size()) {
                    spares_.swap(reusable);
                }
                const std::size_t room = kSpareRecords - std::min(kSpareRecords, spares_.size());
                std::move(reusable.begin(), reusable.begin() + std::min(room, reusable.size()),
                          std::back_inserter(spares_));
                // Released before waiting, so that an appender removed meanwhile is destroyed
                // (its file closed) by whoever removed it rather than when the next record comes.
                lock.unlock();
                appenders.clear();
                copied = false;
                reusable.clear();
                lock.lock();
            }
            // Spares beyond the idle allowance are kept for a while only: a burst that repeats
            // finds its records, one that does not gives their memory back.
            const auto keepSparesUntil = boost::chrono::steady_clock::now() + kSpareHold;
            while (queue_.empty()) {
                if (stop_.load()) {
                    workerEnded_ = true;
                    spaceCondition_.notify_all();
                    return;
                }
                workerWaiting_ = true;
                if (spares_.size() <= kIdleSpareRecords) {
                    queueCondition_.wait(lock);
                } else if (queueCondition_.wait_until(lock, keepSparesUntil) ==
                               boost::cv_status::timeout &&
                           queue_.empty()) {
                    std::vector<boost::shared_ptr<LogData>> released(
                        std::make_move_iterator(spares_.begin() + kIdleSpareRecords),
                        std::make_move_iterator(spares_.end()));
                    spares_.resize(kIdleSpareRecords);
                    lock.unlock();
                    released.clear();
                    lock.lock();
                }
            }
            workerWaiting_ = false;
            gatherRecords_(lock, lastBatch);
            batch.swap(queue_);
            lastBatch = std::chrono::steady_clock::now();
            // Swapped, not moved one by one, to keep the lock short; the worker goes on
            // collecting into the smaller set.
            if (reusable.size() > spares_.size()) {
                spares_.swap(reusable);
            }
            if (producersWaiting_ > 0) {
                spaceCondition_.notify_all();
            }
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // Every record was last written on another core: asking for the records a few places
            // ahead (and for the messages of nearer ones) lets their memory arrive together
            // instead of one stall after the other.
            if (i + 8 < batch.size()) {
                prefetch_record(batch[i + 8].get());
            }
            if (i + 4 < batch.size()) {
                __builtin_prefetch(batch[i + 4]->getMessage().data());
            }
            // The last touch of a record: nobody but the queue has seen it yet, and from here on
            // it is shared and never changes again. Every record is made as a mutable object.
            const_cast<LogData&>(*batch[i]).writeTime_(timeTexts);
        }
        for (const boost::shared_ptr<const LogData>& record : batch) {
            // A change of the list applies from the next record on, also inside a batch.
            if (!copied || appendersVersion_.load(std::memory_order_acquire) != copiedVersion) {
                endBatchOf_(appenders);
                // Released outside the lock: a removed appender may be destroyed here.
                appenders.clear();
                boost::lock_guard<boost::mutex> lock(mutex_);
                appenders.assign(appenders_.begin(), appenders_.end());
                copiedVersion = appendersVersion_.load(std::memory_order_relaxed);
                copied = true;
            }
            for (const auto& appender : appenders) {
                try {
                    appender->appendToBatch(record);
                } catch (...) {
                    // A failing appender must not end the worker (every later record would be
                    // lost, and producers would wait on a full queue forever); it only misses
                    // this record.
                }
            }
        }
        // Every record of the batch is written out before the worker takes the next one.
        endBatchOf_(appenders);
        keepReusable_(batch, reusable);
        batch.clear();
    }
}

void LogManager::gatherRecords_(boost::unique_lock<boost::mutex>& lock,
                                std::chrono::steady_clock::time_point lastBatch) {
    const auto windowEnd = lastBatch + kBatchWindow;
    if (stop_.load(std::memory_order_relaxed) || producersWaiting_ > 0 ||
        queue_.size() >= kFullBatch || std::chrono::steady_clock::now() >= windowEnd) {
        return;
    }
    // Not waiting on the condition: producers go on queuing without waking anyone.
    lock.unlock();
    std::this_thread::sleep_until(windowEnd);
    lock.lock();
}

void LogManager::keepReusable_(boost::circular_buffer<boost::shared_ptr<const LogData>>& batch,
                               std::vector<boost::shared_ptr<LogData>>& reusable) {
    for (boost::shared_ptr<const LogData>& record : batch) {
        if (reusable.size() >= kSpareRecords) {
            return;
        }
        // Only a record that no appender kept may change: it is no longer seen by anyone.
        if (record.use_count() == 1 && record->isReusable_()) {
            reusable.push_back(boost::const_pointer_cast<LogData>(std::move(record)));
        }
    }
}

void LogManager::endBatchOf_(const Appenders& appenders) {
    for (const auto& appender : appenders) {
        try {
            appender->endBatch();
        } catch (...) {
        }
    }
}

namespace detail {

DefaultManagerUse::DefaultManagerUse() {
    ThreadUse* use = this_thread_use();
    if (use == nullptr) {
        held_ = LogManager::defaultManager();
        manager_ = held_.get();
        return;
    }
    // Ends within three rounds: the default changes once when it is made and once at exit.
    for (;;) {
        const uint64_t generation = g_defaultGeneration.load();
        if (use->generation != generation) {
            // Held while it is noted; whether it may still be used is settled below.
            const boost::shared_ptr<LogManager> current = LogManager::defaultManager();
            if (g_defaultGeneration.load() != generation) {
                continue;
            }
            use->manager = current.get();
            use->generation = generation;
        }
        if (use->manager == nullptr) {
            return;
        }
        // Named before the generation is read again: either the exit handler's release comes
        // later and waits for this slot, or it came first and this call sees its generation.
        use->slot.manager.store(use->manager);
        if (g_defaultGeneration.load() == generation) {
            manager_ = use->manager;
            slot_ = &use->slot.manager;
            return;
        }
        use->slot.manager.store(nullptr, std::memory_order_release);
    }
}

DefaultManagerUse::~DefaultManagerUse() {
    if (slot_ != nullptr) {
        slot_->store(nullptr, std::memory_order_release);
    }
}

}  // namespace detail

}  // namespace vexa::system::util
