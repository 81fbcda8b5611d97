// Base of every log writer: a level and exclude/include source lists that the LogManager's filter
// consults, and the one hook `append_` that derived appenders implement. The level and the lists
// may be changed at any time, also after the appender was added to a manager (log configuration
// and diagnosis commands do so at run time); `append_` runs only on the manager's worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/util/log_data.h"
#include "system/util/log_level.h"
#include "system/util/log_source_list.h"

namespace vexa::system::util {

namespace detail {

// Moved on after every change of any filter: a manager's appender list or configuration, an
// appender's level or source lists. Logging threads keep the filter's answers while it stays.
extern std::atomic<uint64_t> g_logFilterEpoch;

inline void log_filter_changed() {
    g_logFilterEpoch.fetch_add(1, std::memory_order_release);
}

}  // namespace detail

// A source matches an entry when it equals it or continues it after a dot: the entry vexa.system
// matches vexa.system and vexa.system.config, not vexa.systemx.
bool is_excluded_source(const std::string& source, const std::string& entry);
bool is_included_source(const std::string& source, const std::string& entry);

class LogAppender {
public:
    explicit LogAppender(LogLevel level);
    virtual ~LogAppender();
    LogAppender(const LogAppender&) = delete;
    LogAppender& operator=(const LogAppender&) = delete;

    // A change reaches records filtered after it; one already past the filter is still written.
    LogLevel getLogLevel() const { return level_.load(std::memory_order_acquire); }
    void setLogLevel(LogLevel level) {
        level_.store(level, std::memory_order_release);
        filterChanges_.fetch_add(1, std::memory_order_release);
        detail::log_filter_changed();
    }
    LogSourceList& excludeSources() { return excludeSources_; }
    LogSourceList& includeSources() { return includeSources_; }

    // True when the level is below the appender's level or the source matches an exclude entry.
    bool isExcluded(const std::string& source, LogLevel level) const;
    // True when the source matches an include entry; an include overrides level and excludes.
    bool isIncluded(const std::string& source) const;
    // Both answers at once, from one state of the level and the lists: while another thread
    // changes them step by step, the answers never combine an older list with a newer level
    // (or the other way round), which would be a filter nobody set.
    void filter(const std::string& source, LogLevel level, bool& included, bool& excluded) const;
    // Applies the appender's own filter, then hands the record to `append_`; what the appender
    // writes is out when this returns.
    void append(const boost::shared_ptr<const LogData>& record);
    // The manager's worker hands over the records it took from the queue together as one batch:
    // the same filter, but the appender may hold its output back until `endBatch()`, which the
    // worker calls before it looks at the queue again.
    void appendToBatch(const boost::shared_ptr<const LogData>& record);
    void endBatch();

protected:
    // Must not log: it runs on the manager's worker, the only thread that makes room in the queue.
    virtual void append_(const boost::shared_ptr<const LogData>& record) = 0;
    // Appenders that group their output override both; by default every record is complete.
    virtual void appendToBatch_(const boost::shared_ptr<const LogData>& record) { append_(record); }
    virtual void endBatch_() {}

private:
    bool wants_(const LogData& record) const;

    // Counted up after every change of the level or a list.
    std::atomic<unsigned> filterChanges_;
    std::atomic<LogLevel> level_;
    LogSourceList excludeSources_;
    LogSourceList includeSources_;
};

}  // namespace vexa::system::util
