/*
 * Stores the steady clock's nanosecond count at construction and derives every reading from its
 * difference with the current count. The unit getters divide by 1000, 10^6 or 10^9, so 1,999,999
 * ns reads as 1999 us and 1 ms.
 */
#include "system/util/stop_watch.h"

#include <boost/chrono/system_clocks.hpp>

namespace vexa::system::util {

namespace {

int64_t stop_watch_now() {
    return boost::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

StopWatch::StopWatch() : start_(stop_watch_now()) {}

boost::chrono::nanoseconds StopWatch::durationSinceStart() const {
    return boost::chrono::nanoseconds(stop_watch_now() - start_);
}

int64_t StopWatch::usSinceStart() const {
    return durationSinceStart().count() / 1000;
}

int64_t StopWatch::msSinceStart() const {
    return durationSinceStart().count() / 1000000;
}

int64_t StopWatch::secondsSinceStart() const {
    return durationSinceStart().count() / 1000000000;
}

}  // namespace vexa::system::util
