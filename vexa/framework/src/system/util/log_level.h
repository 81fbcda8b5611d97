// Severity of a log record: records pass a threshold when their level is at least the threshold.
// Values outside debug..fatal travel unchanged through queues and appenders.
#pragma once

#include <cstdint>

namespace vexa::system::util {

enum LogLevel : int32_t {
    debug = 0,
    info = 1,
    warn = 2,
    error = 3,
    fatal = 4,
};

// The four-letter tag of console and file lines; a value outside debug..fatal prints as "DBUG".
inline const char* log_level_tag(LogLevel level) {
    static const char* const tags[] = {"DBUG", "INFO", "WARN", "ERRO", "FATL"};
    return static_cast<uint32_t>(level) <= fatal ? tags[level] : tags[debug];
}

// The name used in JSON and configuration ("debug" .. "fatal"); null for a value outside them.
inline const char* log_level_name(LogLevel level) {
    static const char* const names[] = {"debug", "info", "warn", "error", "fatal"};
    return static_cast<uint32_t>(level) <= fatal ? names[level] : nullptr;
}

}  // namespace vexa::system::util
