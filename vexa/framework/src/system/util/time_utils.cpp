/*
 * Reads the steady, per-thread CPU and wall clocks through Boost.Chrono and gettimeofday, and
 * turns them into whole units or ISO-like text. Each coarser getter comes from a finer one by
 * integer division, so every value is truncated toward zero. The two posix_time calls take one
 * wall-clock reading and pass its seconds and microseconds to the detail formatters. Those
 * formatters break the seconds into calendar fields and share one printf layout.
 */
#include "system/util/time_utils.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <boost/chrono.hpp>

namespace vexa::system::util {

namespace {

// Counts whole nanoseconds since the clock's own epoch; for steady_clock that epoch is arbitrary,
// so only differences between readings carry meaning.
template <typename Clock>
int64_t nanoseconds_of() {
    return boost::chrono::duration_cast<boost::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::string format_fields(const std::tm& fields, int64_t microseconds, const char* suffix) {
    char text[64];
    // tm_year may be as large as INT_MAX, so adding 1900 in int could overflow.
    const long long year = static_cast<long long>(fields.tm_year) + 1900;
    std::snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02d.%03d%s", year,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  static_cast<int>(microseconds / 1000), suffix);
    return text;
}

struct WallClock {
    int64_t seconds;
    int64_t microseconds;
};

WallClock read_wall_clock() {
    timeval now;
    ::gettimeofday(&now, nullptr);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_usec)};
}

}  // namespace

int64_t high_resolution_clock::get_time_in_ns() {
    return nanoseconds_of<boost::chrono::steady_clock>();
}
int64_t high_resolution_clock::get_time_in_100ns() {
    return get_time_in_ns() / 100;
}
int64_t high_resolution_clock::get_time_in_us() {
    return get_time_in_ns() / 1000;
}
int64_t high_resolution_clock::get_time_in_ms() {
    // Truncation compounds down the chain: 1999999999 ns gives 1999999 us, then 1999 ms.
    return get_time_in_us() / 1000;
}
int64_t high_resolution_clock::get_time_in_s() {
    return get_time_in_us() / 1000000;
}

int64_t thread_clock::get_time_in_us() {
    return nanoseconds_of<boost::chrono::thread_clock>() / 1000;
}
int64_t thread_clock::get_time_in_ms() {
    return get_time_in_us() / 1000;
}
int64_t thread_clock::get_time_in_s() {
    return get_time_in_us() / 1000000;
}

std::string posix_time::get_utc_time() {
    // One reading supplies both fields, so the seconds and the fraction belong to the same
    // instant.
    WallClock now = read_wall_clock();
    return detail::format_utc_time(now.seconds, now.microseconds);
}

std::string posix_time::get_local_time() {
    WallClock now = read_wall_clock();
    return detail::format_local_time(now.seconds, now.microseconds);
}

namespace detail {

std::string format_utc_time(int64_t seconds, int64_t microseconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields;
    // gmtime_r yields null when the year does not fit in tm_year; that case throws instead of
    // formatting unset fields.
    if (::gmtime_r(&time, &fields) == nullptr) {
        throw std::runtime_error("could not convert calendar time to UTC time");
    }
    return format_fields(fields, microseconds, "+0000");
}

std::string format_local_time(int64_t seconds, int64_t microseconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields;
    if (::localtime_r(&time, &fields) == nullptr) {
        throw std::runtime_error("could not convert calendar time to local time");
    }
    return format_fields(fields, microseconds, "");
}

}  // namespace detail

}  // namespace vexa::system::util
