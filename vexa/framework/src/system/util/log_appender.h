// Base of every log writer: a level and exclude/include source lists that the LogManager's filter
// consults, and the one hook `append_` that derived appenders implement. The level and the lists
// may be changed at any time, also after the appender was added to a manager (log configuration
// and diagnosis commands do so at run time); `append_` runs only on the manager's worker.
#pragma once

#include <atomic>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/util/log_data.h"
#include "system/util/log_level.h"
#include "system/util/log_source_list.h"

namespace vexa::system::util {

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
    LogLevel getLogLevel() const { return level_.load(std::memory_order_relaxed); }
    void setLogLevel(LogLevel level) { level_.store(level, std::memory_order_relaxed); }
    LogSourceList& excludeSources() { return excludeSources_; }
    LogSourceList& includeSources() { return includeSources_; }

    // True when the level is below the appender's level or the source matches an exclude entry.
    bool isExcluded(const std::string& source, LogLevel level) const;
    // True when the source matches an include entry; an include overrides level and excludes.
    bool isIncluded(const std::string& source) const;
    // Applies the appender's own filter, then hands the record to `append_`.
    void append(const boost::shared_ptr<const LogData>& record);

protected:
    // Must not log: it runs on the manager's worker, the only thread that makes room in the queue.
    virtual void append_(const boost::shared_ptr<const LogData>& record) = 0;

private:
    std::atomic<LogLevel> level_;
    LogSourceList excludeSources_;
    LogSourceList includeSources_;
};

}  // namespace vexa::system::util
