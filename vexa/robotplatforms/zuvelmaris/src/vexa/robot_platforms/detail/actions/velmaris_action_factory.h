// Turns the controller's action records into action handles and back. Every motion operation
// answers with a MoveActionInfo; the factory picks the implementation from its name (or, for a
// record without one, its type) and returns it as a MoveAction. Cast the handle to the sweep or
// velocity-control view with the action casters.
#pragma once

#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "vexa/robot_platforms/detail/objects/move_action_info.h"

namespace vexa::robot_platforms {
class VelmarisAgentPlatform;
class VelmarisCorePlatform;
}  // namespace vexa::robot_platforms

namespace vexa::robot_platforms::detail {

class VelmarisAsyncClient;

class VelmarisActionFactory {
public:
    VelmarisActionFactory() = delete;

    // "SweepAction" gives a sweep action and any other name a plain move action, whatever the
    // type says. Without a name, the type selects (types 5, 6, 9 and 10 sweep, 12 velocity
    // control, 0 and anything above 15 or negative no action) and names the action.
    static actions::MoveAction constructAction(boost::shared_ptr<VelmarisAsyncClient> client,
                                               const objects::MoveActionInfo& info);
    // The same over the platform's line-protocol client; ConnectionFailException for a platform
    // without one. Defined with the platform, so that the factory knows neither platform nor
    // transport.
    static actions::MoveAction constructAction(VelmarisCorePlatform platform,
                                               const objects::MoveActionInfo& info);
    // The same over the platform's REST client; ConnectionFailException for a platform without
    // one. Defined with the platform, as the one above.
    static actions::MoveAction constructAction(VelmarisAgentPlatform platform,
                                               const objects::MoveActionInfo& info);

    // The record of a handle: id, name and the type its name stands for (16 for names the
    // controller does not take back); an empty handle gives id 0, no name and type 0. The
    // timestamp is left 0.
    static objects::MoveActionInfo constructMoveActionInfo(actions::MoveAction action);
};

}  // namespace vexa::robot_platforms::detail
