/*
 * Gives MapServedWait its default clock and pause: the steady clock's current time and a real
 * sleep of the calling thread.
 */
#include "vexa/robot_platforms/composite_map_upload_wait.h"

#include <boost/thread/thread.hpp>

namespace vexa::robot_platforms {

namespace {

void upload_wait_pause(boost::chrono::milliseconds interval) {
    boost::this_thread::sleep_for(interval);
}

}  // namespace

MapServedWait::MapServedWait() : now([] { return Clock::now(); }), pause(&upload_wait_pause) {}

}  // namespace vexa::robot_platforms
