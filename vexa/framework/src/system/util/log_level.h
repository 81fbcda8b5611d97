// Severity of a log record: records pass a threshold when their level is at least the threshold.
#pragma once

#include <cstdint>

namespace vexa {
namespace system {
namespace util {

enum LogLevel : int32_t {
    debug = 0,
    info = 1,
    warn = 2,
    error = 3,
    fatal = 4,
};

}  // namespace util
}  // namespace system
}  // namespace vexa
