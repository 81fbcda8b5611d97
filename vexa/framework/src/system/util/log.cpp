#include "system/util/log.h"

#include <algorithm>
#include <cstdio>

#include <json/value.h>
#include <boost/shared_ptr.hpp>

#include "system/util/log_manager.h"

namespace vexa::system::util {

namespace detail {

void vlog_source(const std::string& source, LogLevel level, const char* format, va_list args) {
    // Held for the whole call: the exit handler may release the default meanwhile.
    const boost::shared_ptr<LogManager> manager = LogManager::defaultManager();
    if (!manager) {
        return;
    }
    if (!manager->isIncluded(source) && manager->isExcluded(source, level)) {
        return;
    }
    char buffer[kMaxLogMessageLength + 1];
    const int length = format == nullptr ? 0 : std::vsnprintf(buffer, sizeof(buffer), format, args);
    // A format the C library cannot render (negative result) is logged as an empty message.
    const std::size_t stored =
        length < 0 ? 0 : std::min(static_cast<std::size_t>(length), kMaxLogMessageLength);
    manager->append(source, level, buffer, stored);
}

}  // namespace detail

void vlog(const char* source, LogLevel level, const char* format, va_list args) {
    detail::vlog_source(source == nullptr ? std::string() : std::string(source), level, format,
                        args);
}

void log(const char* source, LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(source, level, format, args);
    va_end(args);
}

#define VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(name, level)                           \
    void v##name(const char* source, const char* format, va_list args) {       \
        vlog(source, level, format, args);                                     \
    }                                                                          \
    void name(const char* source, const char* format, ...) {                   \
        va_list args;                                                          \
        va_start(args, format);                                                \
        vlog(source, level, format, args);                                     \
        va_end(args);                                                          \
    }                                                                          \
    void name(const std::string& source, std::unique_ptr<Json::Value>& json) { \
        log(source, level, json);                                              \
    }

VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(debug_out, debug)
VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(info_out, info)
VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(warn_out, warn)
VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(error_out, error)
VEXA_DEFINE_LEVEL_LOG_FUNCTIONS(fatal_out, fatal)

#undef VEXA_DEFINE_LEVEL_LOG_FUNCTIONS

void log(const std::string& source, LogLevel level, std::unique_ptr<Json::Value>& json) {
    const boost::shared_ptr<LogManager> manager = LogManager::defaultManager();
    if (manager) {
        manager->append(source, level, json);
    }
}

}  // namespace vexa::system::util
