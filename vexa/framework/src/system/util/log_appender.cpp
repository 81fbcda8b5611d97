#include "system/util/log_appender.h"

namespace vexa::system::util {

namespace {

bool matches_source(const std::string& source, const std::string& entry) {
    if (source.size() < entry.size() || source.compare(0, entry.size(), entry) != 0) {
        return false;
    }
    return source.size() == entry.size() || source[entry.size()] == '.';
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
    return level < getLogLevel() || excludeSources_.matches(source);
}

bool LogAppender::isIncluded(const std::string& source) const {
    return includeSources_.matches(source);
}

void LogAppender::append(const boost::shared_ptr<const LogData>& record) {
    if (!isIncluded(record->getSource()) &&
        isExcluded(record->getSource(), record->getLogLevel())) {
        return;
    }
    append_(record);
}

}  // namespace vexa::system::util
