/*
 * Reports monotonic time relative to the clock reading that onStart last stored. Before any start
 * the stored value is 0, so readings count from the clock's own origin. Both getters divide the
 * same nanosecond difference and truncate toward zero.
 */
#include "system/util/steady_time_provider.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include "system/util/time_utils.h"

namespace vexa::system::util {

SteadyTimeProvider::SteadyTimeProvider() : startTime_(0) {
    addProvidedType<ITimeProvider>();
}

int64_t SteadyTimeProvider::getTimeInMs() {
    return elapsedNs_() / 1000000;
}

int64_t SteadyTimeProvider::getTimeInUs() {
    return elapsedNs_() / 1000;
}

void SteadyTimeProvider::sleepForMs(unsigned long milliseconds) {
    boost::this_thread::sleep_for(boost::chrono::milliseconds(milliseconds));
}

bool SteadyTimeProvider::onStart() {
    startTime_.store(high_resolution_clock::get_time_in_ns());
    return true;
}

bool SteadyTimeProvider::onStop() {
    return true;
}

int64_t SteadyTimeProvider::elapsedNs_() const {
    return high_resolution_clock::get_time_in_ns() - startTime_.load();
}

}  // namespace vexa::system::util
