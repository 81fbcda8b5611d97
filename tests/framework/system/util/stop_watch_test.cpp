/*
 * Checks that a stop watch started at construction reports its elapsed time in four units, each a
 * truncation of the finer reading and bounded by a high-resolution clock read before construction
 * and after the readings.
 */
#include "system/util/stop_watch.h"

#include <gtest/gtest.h>

#include "system/util/time_utils.h"

namespace vexa::system::util {
namespace {

TEST(StopWatchTest, MeasuresFromConstructionInTruncatedUnits) {
    const int64_t before = high_resolution_clock::get_time_in_ns();
    const StopWatch watch;
    // Elapsed time grows monotonically; wait (without sleeping) until 3 ms have passed.
    while (watch.durationSinceStart().count() < 3000000) {
    }
    const int64_t ns = watch.durationSinceStart().count();
    const int64_t us = watch.usSinceStart();
    const int64_t ms = watch.msSinceStart();
    const int64_t bound = high_resolution_clock::get_time_in_ns() - before;
    // Each coarser reading is taken after ns and elapsed time only grows, so it is at least ns
    // truncated: with ns at 3,000,400, us must be at least 3000, and ms at least 3, since the loop
    // ran past 3,000,000.
    EXPECT_GE(us, ns / 1000);
    EXPECT_LE(us, bound / 1000);
    EXPECT_GE(ms, 3);
    EXPECT_LE(ms, bound / 1000000);
    EXPECT_LE(watch.secondsSinceStart(), bound / 1000000000);
}

}  // namespace
}  // namespace vexa::system::util
