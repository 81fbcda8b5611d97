// Collects what chosen log sources write through the default LogManager, so a test can check the
// exact lines a component logs. Only records of those sources (dotted children included) are
// kept, at every level.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/util/log_level.h"

namespace vexa::test {

struct CapturedLog {
    std::string source;
    system::util::LogLevel level;
    std::string message;
};

class LogCapture {
public:
    explicit LogCapture(std::vector<std::string> sources);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything the sources logged from this thread since the capture began or since the last
    // call of records, messages, configReasons or clear, once the log worker has written it.
    std::vector<CapturedLog> records();
    std::vector<std::string> messages();
    // The messages without the "Config content: ..." dump that follows every configuration
    // report: the reasons a configuration parser gave.
    std::vector<std::string> configReasons();
    void clear();

private:
    class Appender;
    boost::shared_ptr<Appender> appender_;
};

}  // namespace vexa::test
