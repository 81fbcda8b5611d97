// Free logging functions: every text function formats (only when the default LogManager wants the
// record) and ends in `vlog`; every JSON function ends in the JSON `log`. Source files normally log
// through their file-static LogScope instead.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/util/log_level.h"

namespace Json {
class Value;
}

#ifndef VEXA_PRINTF_FORMAT
#define VEXA_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace vexa::system::util {

// Messages longer than this are cut to it.
constexpr std::size_t kMaxLogMessageLength = 65535;

void vlog(const char* source, LogLevel level, const char* format, va_list args);
void log(const char* source, LogLevel level, const char* format, ...) VEXA_PRINTF_FORMAT(3, 4);
void debug_out(const char* source, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
void info_out(const char* source, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
void warn_out(const char* source, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
void error_out(const char* source, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
void fatal_out(const char* source, const char* format, ...) VEXA_PRINTF_FORMAT(2, 3);
void vdebug_out(const char* source, const char* format, va_list args);
void vinfo_out(const char* source, const char* format, va_list args);
void vwarn_out(const char* source, const char* format, va_list args);
void verror_out(const char* source, const char* format, va_list args);
void vfatal_out(const char* source, const char* format, va_list args);

// JSON records: the payload is moved out of `json` only when the record passes the filter.
void log(const std::string& source, LogLevel level, std::unique_ptr<Json::Value>& json);
void debug_out(const std::string& source, std::unique_ptr<Json::Value>& json);
void info_out(const std::string& source, std::unique_ptr<Json::Value>& json);
void warn_out(const std::string& source, std::unique_ptr<Json::Value>& json);
void error_out(const std::string& source, std::unique_ptr<Json::Value>& json);
void fatal_out(const std::string& source, std::unique_ptr<Json::Value>& json);

namespace detail {

// `vlog` for a caller that already holds the source as a string, so a dropped message costs no
// allocation.
void vlog_source(const std::string& source, LogLevel level, const char* format, va_list args);
// The same for a LogScope: its records share the scope's name instead of copying it.
void vlog_source(const boost::shared_ptr<const std::string>& source, LogLevel level,
                 const char* format, va_list args);

// What one thread learned from the default manager's filter about one source: which of the
// levels debug..fatal it wants. Valid while the manager is the same and no filter has changed.
struct FilterAnswers {
    // The manager's serial; 0 for none.
    uint64_t manager = 0;
    // The filter epoch the answers were taken in.
    uint64_t epoch = 0;
    uint8_t known = 0;
    uint8_t wanted = 0;
};

// The same for a thread that keeps the filter's answers about the source between calls.
void vlog_source(const boost::shared_ptr<const std::string>& source, FilterAnswers& answers,
                 LogLevel level, const char* format, va_list args);

}  // namespace detail

}  // namespace vexa::system::util
