/*
 * Decides which records reach the derived appender's hooks. A record passes when its source
 * matches an include entry, or when its level reaches the appender's level and its source matches
 * no exclude entry. `filter` produces both answers by reading them again until `filterChanges_` is
 * the same before and after the reads. Both source lists get that counter's address when they are
 * built. `append` and `appendToBatch` share this test through `wants_`, and `endBatch` passes
 * straight to its hook.
 */
#include "system/util/log_appender.h"

namespace vexa::system::util {

// Starts at 1 and only moves forward, through `log_filter_changed`.
std::atomic<uint64_t> detail::g_logFilterEpoch{1};

namespace {

bool matches_source(const std::string& source, const std::string& entry) {
    if (source.size() < entry.size() || source.compare(0, entry.size(), entry) != 0) {
        return false;
    }
    // Only whole dotted segments match. The entry vexa.sys against vexa.system fails because the
    // next character is 's', not a dot. An empty entry matches only an empty source or one that
    // begins with a dot.
    return source.size() == entry.size() || source[entry.size()] == '.';
}

}  // namespace

bool is_excluded_source(const std::string& source, const std::string& entry) {
    return matches_source(source, entry);
}

bool is_included_source(const std::string& source, const std::string& entry) {
    return matches_source(source, entry);
}

LogAppender::LogAppender(LogLevel level)
    : filterChanges_(0),
      level_(level),
      excludeSources_(&filterChanges_),
      includeSources_(&filterChanges_) {}

LogAppender::~LogAppender() = default;

bool LogAppender::isExcluded(const std::string& source, LogLevel level) const {
    // Example: with the appender at warn (2), an info (1) record gives 1 < 2 and is excluded.
    return level < getLogLevel() || excludeSources_.matches(source);
}

bool LogAppender::isIncluded(const std::string& source) const {
    return includeSources_.matches(source);
}

void LogAppender::filter(const std::string& source, LogLevel level, bool& included,
                         bool& excluded) const {
    // Read again when a change was completed meanwhile. Under a stream of changes the reading is
    // given up after a few tries; it then still reflects states that were each set.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // This acquire load pairs with the release increments, so the reads below see every change
        // counted up to `before`.
        const unsigned before = filterChanges_.load(std::memory_order_acquire);
        included = isIncluded(source);
        excluded = isExcluded(source, level);
        // Keeps the reads above from being moved after the second load of the counter.
        std::atomic_thread_fence(std::memory_order_acquire);
        // If all eight attempts see a change, the answers of the last attempt are kept.
        if (filterChanges_.load(std::memory_order_relaxed) == before) {
            return;
        }
    }
}

bool LogAppender::wants_(const LogData& record) const {
    bool included = false;
    bool excluded = false;
    filter(record.getSource(), record.getLogLevel(), included, excluded);
    // An include wins over both level and exclude, so an included source logging at debug still
    // passes an appender set to error.
    return included || !excluded;
}

void LogAppender::append(const boost::shared_ptr<const LogData>& record) {
    if (wants_(*record)) {
        append_(record);
    }
}

void LogAppender::appendToBatch(const boost::shared_ptr<const LogData>& record) {
    if (wants_(*record)) {
        appendToBatch_(record);
    }
}

void LogAppender::endBatch() {
    endBatch_();
}

}  // namespace vexa::system::util
