// A call on a handle that holds no implementation throws std::logic_error naming the handle and
// the implementation it lacks, in every build type (the assertion it replaces vanished with
// NDEBUG, and the call then followed a null pointer).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/action.h"
#include "core/feature.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/motion_planner.h"

namespace vexa::features {
namespace {

TEST(EmptyHandleTest, ACallOnAnEmptyFeatureOrActionHandleThrowsNamingIt) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> named;  // parts the message must hold
    };
    const std::vector<Case> cases = {
        {"generic feature", [] { core::Feature().featureId(); }, {"vexa::core::Feature"}},
        {"location provider",
         [] { LocationProvider().getPose(); },
         {"vexa::core::Feature", "vexa::features::detail::LocationProviderImpl"}},
        {"velocity control of a motion planner",
         [] { MotionPlanner().velocityControl(motion_planner::VelocityControlFlag(0)); },
         {"vexa::core::Feature", "vexa::features::detail::MotionPlannerImpl"}},
        {"generic action", [] { core::Action().waitUntilDone(); }, {"vexa::core::Action"}},
        {"id of a velocity-control action",
         [] { actions::VelocityControlMoveAction().getActionId(); },
         {"vexa::core::Action", "vexa::core::detail::ActionImpl"}},
        {"velocity of a velocity-control action",
         [] { actions::VelocityControlMoveAction().setVelocity(0.1f, 0.0f, 0.0f); },
         {"vexa::core::Action", "vexa::actions::detail::VelocityControlMoveActionImpl"}},
        {"move action's path",
         [] { actions::MoveAction().getRemainingPath(); },
         {"vexa::core::Action", "vexa::actions::detail::MoveActionImpl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            for (const std::string& name : c.named) {
                EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
            }
        }
    }
    // Testing a handle stays a question without an exception.
    EXPECT_FALSE(actions::VelocityControlMoveAction());
    EXPECT_TRUE(core::Action().isEmpty());
}

}  // namespace
}  // namespace vexa::features
