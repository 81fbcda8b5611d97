// The last step of a composite map upload: waiting until the controller serves the uploaded
// explore map (bitmap, kind 0) again. The controller answers "operation failed" while it is still
// taking the map in; the wait asks again every pollInterval and gives up after `limit` with
// ConnectionTimeOutException "connection timeout", so a controller that never finishes cannot hold
// the caller forever. Each request is itself one awaited call, so the last one may end up to its
// own time-out after the limit.
//
// The known area of the explore map is asked once per platform class and process, on the first
// wait that gets it, and reused by every later wait.
#pragma once

#include <boost/chrono/duration.hpp>
#include <boost/chrono/system_clocks.hpp>
#include <boost/function.hpp>

#include "features/location_provider/map.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {

struct MapServedWait {
    typedef boost::chrono::steady_clock Clock;

    // Steady clock and a sleeping pause.
    MapServedWait();

    boost::chrono::milliseconds pollInterval{1000};
    boost::chrono::milliseconds limit{120000};
    // The clock the limit is measured on and the pause between requests; tests replace both.
    boost::function<Clock::time_point()> now;
    boost::function<void(boost::chrono::milliseconds)> pause;
};

// P is a platform class with getKnownArea(MapType, MapKind) and getMap(MapType, area, MapKind).
// Exceptions other than OperationFailException reach the caller at once.
template <class P>
void waitingUntilDone(P* platform, const MapServedWait& wait = MapServedWait()) {
    using features::location_provider::MapKindExplorerMap;
    using features::location_provider::MapTypeBitmap8Bit;
    const MapServedWait::Clock::time_point deadline = wait.now() + wait.limit;
    for (;;) {
        try {
            // Initialised once per platform class; a failed first request leaves it to the next.
            static const features::location_provider::RectangleF area =
                platform->getKnownArea(MapTypeBitmap8Bit, MapKindExplorerMap);
            platform->getMap(MapTypeBitmap8Bit, area, MapKindExplorerMap);
            return;
        } catch (const OperationFailException&) {
            if (wait.now() + wait.pollInterval >= deadline) {
                detail::VelmarisErrorHandler::timeout();
            }
        }
        wait.pause(wait.pollInterval);
    }
}

}  // namespace vexa::robot_platforms
