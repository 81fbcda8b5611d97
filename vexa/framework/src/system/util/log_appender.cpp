#include "system/util/log_appender.h"

#include <algorithm>

namespace vexa::system::util {

namespace {

bool matches_source(const std::string& source, const std::string& entry) {
    if (source.size() < entry.size() || source.compare(0, entry.size(), entry) != 0) {
        return false;
    }
    return source.size() == entry.size() || source[entry.size()] == '.';
}

bool matches_any(const std::string& source, const std::vector<std::string>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const std::string& entry) { return matches_source(source, entry); });
}

}  // namespace

bool is_excluded_source(const std::string& source, const std::string& entry) {
    return matches_source(source, entry);
}

bool is_included_source(const std::string& source, const std::string& entry) {
    return matches_source(source, entry);
}

LogAppender::LogAppender(LogLevel level) : level_(level) {}

LogAppender::~LogAppender() = default;

bool LogAppender::isExcluded(const std::string& source, LogLevel level) const {
    return level < level_ || matches_any(source, excludeSources_);
}

bool LogAppender::isIncluded(const std::string& source) const {
    return matches_any(source, includeSources_);
}

void LogAppender::append(const boost::shared_ptr<const LogData>& record) {
    if (!isIncluded(record->getSource()) &&
        isExcluded(record->getSource(), record->getLogLevel())) {
        return;
    }
    append_(record);
}

}  // namespace vexa::system::util
