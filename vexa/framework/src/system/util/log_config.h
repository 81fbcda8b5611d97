// The stored logging configuration of a LogManager. The "global" part is the manager's filter:
// its level and its exclude and include source lists.
#pragma once

#include <string>
#include <vector>

#include "system/util/log_level.h"

namespace vexa::system::util {

struct LogAppenderConfig {
    LogLevel logLevel = info;
    std::vector<std::string> excludeLogSources;
    std::vector<std::string> includeLogSources;
};

struct LogConfig {
    LogAppenderConfig global;
};

}  // namespace vexa::system::util
