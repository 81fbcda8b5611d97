// A call on a handle that holds no implementation throws std::logic_error naming the handle class
// the caller holds (also when a base class forwards the call) and the implementation it lacks, in
// every build type (the assertion it replaces vanished with NDEBUG, and the call then followed a
// null pointer).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/action.h"
#include "core/action_caster.h"
#include "core/feature.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/motion_planner.h"

namespace vexa::features {
namespace {

TEST(EmptyHandleTest, ACallOnAnEmptyFeatureOrActionHandleThrowsNamingIt) {
    // Each case gives a label for the failure trace, one call on an empty handle, and the exact
    // message expected.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // Shared message prefix; each expected text then names the handle class and the missing
    // implementation class, both fully qualified.
    const std::string on = "operation on a ";
    // The featureId case on a LocationProvider shows that a call forwarded by a base class names
    // the derived handle the caller holds, but the base's FeatureImpl.
    const std::vector<Case> cases = {
        {"generic feature", [] { core::Feature().featureId(); },
         on + "vexa::core::Feature handle without a vexa::core::detail::FeatureImpl"},
        {"location provider", [] { LocationProvider().getPose(); },
         on + "vexa::features::LocationProvider handle without a "
              "vexa::features::detail::LocationProviderImpl"},
        {"a base's forwarder on a location provider", [] { LocationProvider().featureId(); },
         on + "vexa::features::LocationProvider handle without a "
              "vexa::core::detail::FeatureImpl"},
        {"velocity control of a motion planner",
         [] { MotionPlanner().velocityControl(motion_planner::VelocityControlFlag(0)); },
         on + "vexa::features::MotionPlanner handle without a "
              "vexa::features::detail::MotionPlannerImpl"},
        {"generic action", [] { core::Action().waitUntilDone(); },
         on + "vexa::core::Action handle without a vexa::core::detail::ActionImpl"},
        {"id of a velocity-control action",
         [] { actions::VelocityControlMoveAction().getActionId(); },
         on + "vexa::actions::VelocityControlMoveAction handle without a "
              "vexa::core::detail::ActionImpl"},
        {"id of a velocity-control action the caster could not make, copied",
         [] {
             // Casting an empty Action yields an empty VelocityControlMoveAction instead of
             // failing, and the copy must still throw when it is used.
             const actions::VelocityControlMoveAction action =
                 core::detail::action_caster<actions::VelocityControlMoveAction>::cast(
                     core::Action());
             action.getActionId();
         },
         on + "vexa::actions::VelocityControlMoveAction handle without a "
              "vexa::core::detail::ActionImpl"},
        {"velocity of a velocity-control action",
         [] { actions::VelocityControlMoveAction().setVelocity(0.1f, 0.0f, 0.0f); },
         on + "vexa::actions::VelocityControlMoveAction handle without a "
              "vexa::actions::detail::VelocityControlMoveActionImpl"},
        {"move action made over no implementation",
         [] {
             // A handle built from a null shared_ptr is as empty as a default-constructed one.
             actions::MoveAction(boost::shared_ptr<actions::detail::MoveActionImpl>())
                 .getRemainingPath();
         },
         on + "vexa::actions::MoveAction handle without a vexa::actions::detail::MoveActionImpl"},
        {"bitmap map", [] { location_provider::BitmapMap().getMapFormat(); },
         on + "vexa::features::location_provider::BitmapMap handle without a "
              "vexa::features::location_provider::detail::BitmapMapImpl"},
    };
    // SCOPED_TRACE labels any failure with its case. A call that returns adds a failure, and only
    // std::logic_error is caught, so any other exception type escapes and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            // The message is compared exactly, so a change to its wording or to any qualified
            // class name breaks the case.
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // Testing a handle stays a question without an exception.
    EXPECT_FALSE(actions::VelocityControlMoveAction());
    // isEmpty reports true on a default Action.
    EXPECT_TRUE(core::Action().isEmpty());
}

}  // namespace
}  // namespace vexa::features
