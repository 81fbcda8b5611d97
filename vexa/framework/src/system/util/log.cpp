/*
 * Implements the free logging functions on top of the default LogManager. Each text call asks the
 * filter first and formats only wanted records, into a stack buffer. Every text form ends in one
 * of three vlog_source forms, which differ only in how the source is held and whether answers are
 * cached. JSON records skip this filter step.
 */
#include "system/util/log.h"

#include <algorithm>
#include <cstdio>

#include <json/value.h>
#include <boost/shared_ptr.hpp>

#include "system/util/log_manager.h"

namespace vexa::system::util {

namespace detail {

namespace {

// Formats into `buffer` (kMaxLogMessageLength + 1 bytes) and returns the length kept.
std::size_t format_message(char* buffer, const char* format, va_list args) {
    // vsnprintf returns the length the whole message would need, so a 70000-character message
    // keeps 65535 bytes plus the terminator and reports 65535. A null format yields length 0
    // without writing to the buffer.
    const int length =
        format == nullptr ? 0 : std::vsnprintf(buffer, kMaxLogMessageLength + 1, format, args);
    // A format the C library cannot render (negative result) is logged as an empty message.
    return length < 0 ? 0 : std::min(static_cast<std::size_t>(length), kMaxLogMessageLength);
}

}  // namespace

// Every form filters once, before formatting: a dropped message is never formatted, and a wanted
// one is queued without being filtered again. The manager is held for the whole call, because
// the exit handler may release the default meanwhile.
void vlog_source(const std::string& source, LogLevel level, const char* format, va_list args) {
    const DefaultManagerUse use;
    LogManager* manager = use.get();
    if (manager == nullptr || !manager->isWanted_(source, level)) {
        return;
    }
    char buffer[kMaxLogMessageLength + 1];
    // The args are consumed here, only after the filter passed, and appendWanted_ receives the
    // kept length.
    manager->appendWanted_(source, level, buffer, format_message(buffer, format, args));
}

void vlog_source(const boost::shared_ptr<const std::string>& source, LogLevel level,
                 const char* format, va_list args) {
    const DefaultManagerUse use;
    LogManager* manager = use.get();
    // Filters on the shared name's text, so the caller must pass a non-null pointer.
    if (manager == nullptr || !manager->isWanted_(*source, level)) {
        return;
    }
    char buffer[kMaxLogMessageLength + 1];
    manager->appendWanted_(source, level, buffer, format_message(buffer, format, args));
}

void vlog_source(const boost::shared_ptr<const std::string>& source, FilterAnswers& answers,
                 LogLevel level, const char* format, va_list args) {
    const DefaultManagerUse use;
    LogManager* manager = use.get();
    // Hands over the thread's cached answers, so the filter can use them instead of asking again
    // for this source.
    if (manager == nullptr || !manager->isWanted_(*source, level, answers)) {
        return;
    }
    char buffer[kMaxLogMessageLength + 1];
    manager->appendWanted_(source, level, buffer, format_message(buffer, format, args));
}

}  // namespace detail

void vlog(const char* source, LogLevel level, const char* format, va_list args) {
    // A null source is logged under the empty name, and the string is built before filtering.
    detail::vlog_source(source == nullptr ? std::string() : std::string(source), level, format,
                        args);
}

void log(const char* source, LogLevel level, const char* format, ...) {
    va_list args;
    // va_start takes the last named parameter, format; the list is passed on once and then ended.
    va_start(args, format);
    vlog(source, level, format, args);
    va_end(args);
}

// Each use defines three functions for one level: the va_list and variadic forms, both going
// through vlog, and the JSON form, which goes through the JSON log.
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
    // No filter check here: append takes the record, and without a default manager the payload
    // stays in json.
    const detail::DefaultManagerUse use;
    if (LogManager* manager = use.get()) {
        manager->append(source, level, json);
    }
}

}  // namespace vexa::system::util
