// Elapsed time on the monotonic clock since the watch was made, for timing log lines. A watch
// has no stop or restart: every query measures from construction.
#pragma once

#include <cstdint>

#include <boost/chrono/duration.hpp>

namespace vexa::system::util {

class StopWatch {
public:
    StopWatch();
    ~StopWatch() = default;

    boost::chrono::nanoseconds durationSinceStart() const;
    // The duration truncated toward zero to whole units.
    int64_t usSinceStart() const;
    int64_t msSinceStart() const;
    int64_t secondsSinceStart() const;

private:
    // Nanoseconds since the steady clock's origin.
    int64_t start_;
};

}  // namespace vexa::system::util
