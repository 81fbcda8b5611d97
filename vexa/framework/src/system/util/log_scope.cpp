// Placeholder until the log manager lands: scopes keep their names, records are dropped.
#include "system/util/log_scope.h"

#include <boost/make_shared.hpp>

namespace vexa {
namespace system {
namespace util {

LogScope::LogScope(const std::string& source) : source_(boost::make_shared<const std::string>(source)) {}

boost::shared_ptr<const std::string> LogScope::getSourcePtr() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return source_;
}

std::string LogScope::getSource() const { return *getSourcePtr(); }

void LogScope::setSource(const std::string& source) {
    boost::shared_ptr<const std::string> name = boost::make_shared<const std::string>(source);
    std::lock_guard<std::mutex> lock(mutex_);
    source_.swap(name);
}

void LogScope::vlog(LogLevel, const char*, va_list) const {}
void LogScope::log(LogLevel, const char*, ...) const {}
void LogScope::debug_out(const char*, ...) const {}
void LogScope::info_out(const char*, ...) const {}
void LogScope::warn_out(const char*, ...) const {}
void LogScope::error_out(const char*, ...) const {}
void LogScope::fatal_out(const char*, ...) const {}
void LogScope::vdebug_out(const char*, va_list) const {}
void LogScope::vinfo_out(const char*, va_list) const {}
void LogScope::vwarn_out(const char*, va_list) const {}
void LogScope::verror_out(const char*, va_list) const {}
void LogScope::vfatal_out(const char*, va_list) const {}
void LogScope::log(LogLevel, std::unique_ptr<Json::Value>&) const {}

}  // namespace util
}  // namespace system
}  // namespace vexa
