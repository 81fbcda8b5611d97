/*
 * Checks the time helpers: that the high-resolution clock never runs backwards and that its
 * coarser units truncate finer readings, that the thread clock advances with the thread's own
 * work, and that given instants format as text in UTC and in the local zone, including very large
 * years and seconds out of range. Tests that depend on the local zone set TZ through a scoped
 * guard, which restores the earlier value afterwards.
 */
#include "system/util/time_utils.h"

#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

// Sets TZ for the test's lifetime and restores the previous zone afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // setenv may invalidate the pointer getenv returned, so the old value is copied before TZ
        // is overwritten.
        const char* previous = ::getenv("TZ");
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_) {
            previous_ = previous;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (hadPrevious_) {
            ::setenv("TZ", previous_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Tells an unset TZ apart from an empty one, so the destructor unsets TZ instead of setting it
    // empty.
    bool hadPrevious_ = false;
    std::string previous_;
};

// 2024-02-29 23:59:59 UTC, the last second of a leap day.
constexpr int64_t kLeapDayLastSecond = 1709251199;

TEST(HighResolutionClockTest, NeverGoesBackwards) {
    int64_t previous = high_resolution_clock::get_time_in_ms();
    for (int i = 0; i < 100000; ++i) {
        int64_t now = high_resolution_clock::get_time_in_ms();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(HighResolutionClockTest, CoarserUnitsTruncateTheFinerReading) {
    int64_t usBefore = high_resolution_clock::get_time_in_us();
    int64_t ms = high_resolution_clock::get_time_in_ms();
    int64_t s = high_resolution_clock::get_time_in_s();
    int64_t usAfter = high_resolution_clock::get_time_in_us();

    // ms and s are read between the two microsecond readings, so each lies between their
    // truncations.
    EXPECT_GE(ms, usBefore / 1000);
    EXPECT_LE(ms, usAfter / 1000);
    EXPECT_GE(s, usBefore / 1000000);
    EXPECT_LE(s, usAfter / 1000000);
}

TEST(ThreadClockTest, CountsOnlyWhileTheThreadWorks) {
    int64_t start = thread_clock::get_time_in_us();
    volatile uint64_t sink = 0;
    int64_t now = start;
    // Bounded busy loop: processor time must show up long before this many iterations.
    for (uint64_t i = 0; i < 2000000000u && now <= start + 1000; ++i) {
        sink = sink + i;
        if (i % 4096 == 0) {
            now = thread_clock::get_time_in_us();
        }
    }
    EXPECT_GT(now, start + 1000);
    // The millisecond reading comes later from the same clock, so it is at least now truncated.
    EXPECT_GE(thread_clock::get_time_in_ms(), now / 1000);
}

TEST(PosixTimeTest, FormatsAGivenInstantInUtcAndInTheLocalZone) {
    ScopedTimeZone zone("CST-8");
    // In POSIX TZ syntax, CST-8 is eight hours east of UTC, so the local text falls on the next
    // day; the fraction is in microseconds and truncates to milliseconds, so 999900 gives .999 and
    // 1999 gives .001.
    EXPECT_EQ(detail::format_utc_time(kLeapDayLastSecond, 999900), "2024-02-29T23:59:59.999+0000");
    EXPECT_EQ(detail::format_local_time(kLeapDayLastSecond, 999900), "2024-03-01T07:59:59.999");
    EXPECT_EQ(detail::format_utc_time(0, 1999), "1970-01-01T00:00:00.001+0000");
}

TEST(PosixTimeTest, AYearBeyondTheIntRangeKeepsItsDigits) {
    // 2147483648-01-01 00:00:00 UTC: tm_year still fits an int, the calendar year does not.
    const int64_t seconds = 67767976233532800;
    EXPECT_EQ(detail::format_utc_time(seconds, 0), "2147483648-01-01T00:00:00.000+0000");
}

TEST(PosixTimeTest, CurrentTimeTextsHaveTheirFixedShapes) {
    std::string utc = posix_time::get_utc_time();
    std::string local = posix_time::get_local_time();

    // The UTC text is 23 characters of date, time and milliseconds plus "+0000"; the local text
    // has the same 23 with no zone.
    ASSERT_EQ(utc.size(), 28u) << utc;
    EXPECT_EQ(utc.substr(23), "+0000");
    EXPECT_EQ(utc[10], 'T');
    ASSERT_EQ(local.size(), 23u) << local;
    EXPECT_EQ(local[10], 'T');
    EXPECT_EQ(local[19], '.');
}

TEST(PosixTimeTest, SecondsBeyondTheCalendarAreReported) {
    const int64_t tooLate = std::numeric_limits<int64_t>::max();
    try {
        // INT64_MAX seconds lies beyond any year the calendar conversion can hold, so each
        // formatter throws with its own message.
        detail::format_utc_time(tooLate, 0);
        ADD_FAILURE() << "no exception for UTC";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not convert calendar time to UTC time");
    }
    try {
        detail::format_local_time(tooLate, 0);
        ADD_FAILURE() << "no exception for local time";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not convert calendar time to local time");
    }
}

}  // namespace
}  // namespace vexa::system::util
