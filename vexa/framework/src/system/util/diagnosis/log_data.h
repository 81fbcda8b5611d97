// The log record as published on the diagnosis log topic and carried to remote readers.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::system::util::diagnosis {

struct LogData {
    std::string logSource;
    int32_t logLevel = 0;  // 0 debug to 4 fatal
    std::string logMessage;
};

}  // namespace vexa::system::util::diagnosis
