// Monotonic and per-thread clocks read as whole units (time-outs, time stamps, durations), and the
// wall clock as text for log records.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::system::util {

// Counts since the monotonic clock's arbitrary origin, not the calendar epoch.
class high_resolution_clock {
public:
    static int64_t get_time_in_ns();
    static int64_t get_time_in_100ns();
    static int64_t get_time_in_us();
    static int64_t get_time_in_ms();
    static int64_t get_time_in_s();
};

// Processor time consumed by the calling thread.
class thread_clock {
public:
    static int64_t get_time_in_us();
    static int64_t get_time_in_ms();
    static int64_t get_time_in_s();
};

class posix_time {
public:
    // "YYYY-MM-DDThh:mm:ss.mmm+0000"
    static std::string get_utc_time();
    // "YYYY-MM-DDThh:mm:ss.mmm" in the local time zone.
    static std::string get_local_time();
};

namespace detail {

// The formatting of posix_time at a given instant; throws std::runtime_error when the seconds
// cannot be broken into calendar fields.
std::string format_utc_time(int64_t seconds, int64_t microseconds);
std::string format_local_time(int64_t seconds, int64_t microseconds);

}  // namespace detail

}  // namespace vexa::system::util
