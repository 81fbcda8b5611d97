// The motion cases: one-step moves, rotations, the current action, path search, going home and
// the two move-to families. Every case connects anew and starts from a robot brought to rest; the
// check texts are what GoogleTest prints on a failure, so they are written exactly as reported.
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/action.h"
#include "core/direction.h"
#include "core/line.h"
#include "core/location.h"
#include "core/point.h"
#include "core/pose.h"
#include "core/rotation.h"
#include "features/motion_planner/path.h"
#include "motion_test_help.h"
#include "test_utils.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

// The cases share one program, and one translation unit, with the other case files: the names
// they use are brought in here only.
namespace velmaris_motion_cases {

using std::abs;
using vexa::actions::MoveAction;
using vexa::core::Action;
using vexa::core::BACKWARD;
using vexa::core::Direction;
using vexa::core::FORWARD;
using vexa::core::Line;
using vexa::core::Location;
using vexa::core::Point;
using vexa::core::Pose;
using vexa::core::Rotation;
using vexa::core::TURNLEFT;
using vexa::core::TURNRIGHT;
using vexa::features::motion_planner::Path;
using vexa::robot_platforms::VelmarisCorePlatform;

class VelmarisTestMotionPlanner : public testing::Test {
protected:
    // Connects, then cancels whatever the robot does until three polls in a row, 1000 ms apart
    // (the first 1000 ms after connecting), find no current action. A failed connection fails
    // the case before its body runs.
    void SetUp() override;
    void TearDown() override {}

    // The end of an arrival case: waits for the move, and on status 2 checks after 1000 ms that
    // the robot stands within 0.1 of the target on both axes. Status 5 passes, any other fails.
    // The location is read under a no-throw check when `guardedRead`, as a plain call otherwise.
    void expectArrival(const MoveAction& action, const Location& targetLocation, bool guardedRead);

    VelmarisCorePlatform platform;
};

namespace {

void motionPause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

}  // namespace

// Connecting comes first because the drain reads the robot through `platform`, and the
// fatal-failure check is needed because a failed assertion inside `connectPlatform` only returns
// from that helper, not from `SetUp`.
void VelmarisTestMotionPlanner::SetUp() {
    connectPlatform(platform);
    if (HasFatalFailure()) {
        return;
    }
    // A robot that reports a new action after every cancel would keep the drain going for ever:
    // the poll gives up after 120 s, and the case fails.
    int idle = 0;
    try {
        // The lambda holds `idle` by reference so the count survives from one poll to the next,
        // and holds `this` to reach `platform`.
        const bool atRest = pollUntil([this, &idle] {
            const MoveAction current = platform.getCurrentAction();
            if (current) {
                current.cancel();
                idle = 0;
                return false;
            }
            // Example: polls that see no action, no action, an action, then three times no action
            // give idle 1, 2, 0, 1, 2, 3, so the sixth poll ends the drain.
            return ++idle == 3;
        });
        // A fatal failure in `SetUp` makes GoogleTest skip the case body, so a robot that never
        // comes to rest fails the case before it moves.
        ASSERT_TRUE(atRest) << "the robot still reports a current action after 120 s of cancelling";
    } catch (const std::exception&) {
        // A failing query or cancel ends the drain; the case body meets the failure itself.
    }
}

void VelmarisTestMotionPlanner::expectArrival(const MoveAction& action,
                                              const Location& targetLocation, bool guardedRead) {
    int status = 0;
    // `waitForActionEnd` fills `status`; a fatal failure here only returns from `expectArrival`,
    // which is why every caller uses it as its last statement.
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    // Status 5 ends the case as a pass with no location check and no pause.
    if (status == 5) {
        return;
    }
    if (status != 2) {
        // Any status other than 2 and 5 fails without reading the location.
        ASSERT_TRUE(false);
    }
    // The location is read only after a fixed 1000 ms wait following the end of the move.
    motionPause();
    Location location;
    // Under `ASSERT_NO_THROW` an exception becomes a failure of this check; in the plain branch it
    // leaves the case, and GoogleTest reports it as an uncaught exception.
    if (guardedRead) {
        ASSERT_NO_THROW(location = platform.getLocation());
    } else {
        location = platform.getLocation();
    }
    // Each axis is checked on its own, so the allowed area is a 0.2 by 0.2 square around the
    // target, and yaw is not compared. Example: target (1.0, 2.0) with location (1.08, 1.95)
    // passes; location (1.08, 2.15) fails on y.
    if (!(abs(location.x() - targetLocation.x()) <= 0.1 &&
          abs(location.y() - targetLocation.y()) <= 0.1)) {
        ASSERT_TRUE(false);
    }
}

// --- one-step moves, rotations, current action, path search, going home ------------------------

TEST_F(VelmarisTestMotionPlanner, moveBy_29_1) {
    // The pose before the move is the reference for both the yaw and the displacement checks.
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveBy(Direction(FORWARD)));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    // Status 5 passes with no pose check; any other status but 2 fails.
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    // The raw yaw difference must stay under 0.1; no wrap is applied, so headings just either side
    // of the yaw seam would count as far apart.
    ASSERT_FALSE(abs(currentPose.yaw() - pose.yaw()) >= 0.1);
    // The displacement is projected onto the final heading. Example: yaw 0 with dx 0.5 and dy 0
    // gives 0.5; a yaw near 1.5708 with dy 0.5 gives about 0.5.
    const double result = std::sin(currentPose.yaw()) * (currentPose.y() - pose.y()) +
                          std::cos(currentPose.yaw()) * (currentPose.x() - pose.x());
    // Only a strictly positive projection passes, so a robot that did not move fails.
    ASSERT_TRUE(result > 0);
}

TEST_F(VelmarisTestMotionPlanner, moveBy_29_2) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    MoveAction action;
    // Same measurement as moveBy_29_1, but a backward step must make the projection onto the
    // heading strictly negative.
    ASSERT_NO_THROW(action = platform.moveBy(Direction(BACKWARD)));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    ASSERT_FALSE(abs(currentPose.yaw() - pose.yaw()) >= 0.1);
    const double result = std::sin(currentPose.yaw()) * (currentPose.y() - pose.y()) +
                          std::cos(currentPose.yaw()) * (currentPose.x() - pose.x());
    ASSERT_TRUE(result < 0);
}

TEST_F(VelmarisTestMotionPlanner, moveBy_29_3) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    MoveAction action;
    // A turn is expected to leave x and y each within 0.1 of the start while the yaw grows.
    ASSERT_NO_THROW(action = platform.moveBy(Direction(TURNLEFT)));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    const double currentx = currentPose.x();
    const double currenty = currentPose.y();
    const double prex = pose.x();
    const double prey = pose.y();
    ASSERT_TRUE(abs(currentx - prex) <= 0.1 && abs(currenty - prey) <= 0.1);
    double result = currentPose.yaw() - pose.yaw();
    // When yaw goes from positive to negative, 6.2831852 is added. Example: a yaw of 3.0 before
    // and -3.0 after gives -6.0 + 6.2831852 = 0.283, which passes.
    if (currentPose.yaw() < 0 && pose.yaw() > 0) {
        result += 6.2831852;
    }
    ASSERT_TRUE(result > 0);
}

TEST_F(VelmarisTestMotionPlanner, moveBy_29_4) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    MoveAction action;
    // Mirror of the left turn: position must hold and yaw must fall.
    ASSERT_NO_THROW(action = platform.moveBy(Direction(TURNRIGHT)));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    const double currentx = currentPose.x();
    const double currenty = currentPose.y();
    const double prex = pose.x();
    const double prey = pose.y();
    ASSERT_TRUE(abs(currentx - prex) <= 0.1 && abs(currenty - prey) <= 0.1);
    double result = pose.yaw() - currentPose.yaw();
    // Example: a yaw of -3.0 before and 3.0 after gives -6.0 + 6.2831852 = 0.283, so a right turn
    // across the sign change still counts as positive.
    if (currentPose.yaw() > 0 && pose.yaw() < 0) {
        result += 6.2831852;
    }
    ASSERT_TRUE(result > 0);
}

TEST_F(VelmarisTestMotionPlanner, rotateTo_30_1) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    // The check below compares the final yaw with 2, so the first argument of this `Rotation` is
    // the value expected as yaw after `rotateTo`.
    const Rotation r(2, 0, 0);
    MoveAction action;
    ASSERT_NO_THROW(action = platform.rotateTo(r));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    const double currentYaw = currentPose.yaw();
    // The target is absolute: the yaw must end within 0.1 of 2 whatever it was before, and no wrap
    // is applied.
    ASSERT_TRUE(abs(currentYaw - 2) <= 0.1);
}

TEST_F(VelmarisTestMotionPlanner, rotate_31_1) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const double preYaw = pose.yaw();
    // `rotate` is checked as a turn relative to the starting yaw.
    const Rotation r(3.14, 0, 0);
    MoveAction action;
    ASSERT_NO_THROW(action = platform.rotate(r));
    ASSERT_TRUE(action);
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Pose currentPose;
    ASSERT_NO_THROW(currentPose = platform.getPose());
    const double currentYaw = currentPose.yaw();
    // GoogleTest prints the check as it is written.
    // clang-format off
    ASSERT_TRUE((abs(currentYaw - (3.14 + preYaw)) <= 0.1) ||
                (abs(currentYaw - ((preYaw + 3.14) - 2*3.1415926)) <= 0.1));
    // clang-format on
}

TEST_F(VelmarisTestMotionPlanner, getCurrentAction_32_1) {
    MoveAction act;
    // `SetUp` has drained every action, so a current action here fails the case.
    ASSERT_NO_THROW(act = platform.getCurrentAction());
    ASSERT_FALSE(act);
}

TEST_F(VelmarisTestMotionPlanner, getCurrentAction_32_2) {
    MoveAction velocityControlAct;
    // The velocity-control action started here is left running; the next case's `SetUp` cancels
    // it.
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction act;
    ASSERT_NO_THROW(act = platform.getCurrentAction());
    ASSERT_TRUE(act);
}

TEST_F(VelmarisTestMotionPlanner, searchPath_33_1) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    // The target comes from `locationBehind` applied to the starting pose, as in the move-to
    // cases.
    const Location targetLocation = locationBehind(pose);
    Path path;
    ASSERT_NO_THROW(path = platform.searchPath(targetLocation));
    // The path must be valid and hold at least one point.
    ASSERT_TRUE(path && (!path.getPoints().empty()));
}

TEST_F(VelmarisTestMotionPlanner, searchPath_33_2) {
    Location currentLocation;
    ASSERT_NO_THROW(currentLocation = platform.getLocation());
    const double x = currentLocation.x();
    const double y = currentLocation.y();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Four corners 2 away on each axis around the robot. Example: robot at (0, 0) gives a (-2, 2),
    // b (-2, -2), c (2, 2), d (2, -2).
    const Point a(fx - 2, fy + 2);
    const Point b(fx - 2, fy - 2);
    const Point c(fx + 2, fy + 2);
    const Point d(fx + 2, fy - 2);
    std::vector<Line> walls;
    // The four walls are the top (a–c), left (a–b), right (d–c) and bottom (d–b) sides, so the
    // robot is boxed in.
    walls.push_back(Line(a, c));
    walls.push_back(Line(a, b));
    walls.push_back(Line(d, c));
    walls.push_back(Line(d, b));
    // Clearing first means only these four walls are in play for the search.
    ASSERT_TRUE(platform.clearWalls());
    ASSERT_TRUE(platform.addWalls(walls));
    // The target sits 1 beyond the box corner on both axes. Example: robot at (0, 0) gives target
    // (3, 3, 0), outside the walls.
    const Location targetLocation(x + 2 + 1, y + 2 + 1, 0);
    Path path;
    ASSERT_NO_THROW(path = platform.searchPath(targetLocation));
    // The walls are cleared before the path is checked, so a failing path check still leaves no
    // walls for later cases.
    ASSERT_TRUE(platform.clearWalls());
    // Passes on an invalid path or a valid one with no points.
    ASSERT_TRUE(!path || path.getPoints().empty());
}

TEST_F(VelmarisTestMotionPlanner, goHome_36_1) {
    Location location;
    ASSERT_NO_THROW(location = platform.getLocation());
    // A robot already within 0.1 of the origin on both axes is first sent to (1, 1); that action
    // is not kept or waited for.
    if (abs(location.x()) <= 0.1 && abs(location.y()) <= 0.1) {
        // GoogleTest prints the statement as it is written.
        // clang-format off
        ASSERT_NO_THROW(platform.moveTo(Location(1,1), true));
        // clang-format on
    }
    Action action;
    ASSERT_NO_THROW(action = platform.goHome());
    // `goHome` returns a plain `Action`, and it must be present and named exactly
    // "BackHomeAction".
    ASSERT_TRUE(action && (action.getActionName() == "BackHomeAction"));
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    if (status == 5) {
        return;
    }
    if (status != 2) {
        ASSERT_TRUE(false);
    }
    Location currentLocation;
    ASSERT_NO_THROW(currentLocation = platform.getLocation());
    // Home is checked as the origin, within 0.1 on each axis.
    ASSERT_TRUE((abs(currentLocation.x() - 0) <= 0.1) && (abs(currentLocation.y() - 0) <= 0.1));
}

// --- move-to with a list of locations or one location -------------------------------------

TEST_F(VelmarisTestMotionPlanner, moveTo_27_1) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    // Cases moveTo_27_1 to moveTo_27_8 all pass an empty list; they differ in the flag and in
    // whether velocity control runs first.
    const std::vector<Location> locations;
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    // With an empty list and the flag true, this case passes only when no action comes back.
    ASSERT_FALSE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_2) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    // The same call as moveTo_27_1, passing here only when an action comes back.
    ASSERT_TRUE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_3) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    // With an empty list and the flag false, passes only on no action.
    ASSERT_FALSE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_4) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    // The same call as moveTo_27_3, passing only when an action comes back.
    ASSERT_TRUE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_5) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction velocityControlAction;
    // Velocity control is started first, so the empty-list call meets a running velocity-control
    // action.
    ASSERT_NO_THROW(velocityControlAction = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    // The velocity-control action is checked first, so its absence fails with its own message
    // before the id comparison.
    ASSERT_TRUE(velocityControlAction) << kNoVelocityControlAction;
    // The returned action must be the running velocity-control action itself: same id and the name
    // "VelocityControlAction".
    ASSERT_TRUE(action && action.getActionId() == velocityControlAction.getActionId() &&
                "VelocityControlAction" == action.getActionName());
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_6) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    ASSERT_TRUE(velocityControlAct) << kNoVelocityControlAction;
    // Here the action must exist and carry a different id from the velocity-control action.
    if (!action || action.getActionId() == velocityControlAct.getActionId()) {
        ASSERT_TRUE(false);
    }
    int status = 0;
    ASSERT_TRUE(waitForActionEnd(action, status)) << kActionNeverEnded;
    // Status 2 and status 5 both pass; no location is checked because the list holds no target.
    if (status != 2 && status != 5) {
        ASSERT_TRUE(false);
    }
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_7) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    // With velocity control running and the flag false, an empty list must give no action.
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    ASSERT_FALSE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_8) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const std::vector<Location> locations;
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    ASSERT_FALSE(action);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_9) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    // From here on, list cases pass a one-element list holding the `locationBehind` target.
    const std::vector<Location> locations{targetLocation};
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    if (!action) {
        return;  // no action is an answer this case accepts
    }
    // A guarded read, so a throwing `getLocation` fails the check instead of leaving the case.
    expectArrival(action, targetLocation, true);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_10) {
    // A 1000 ms wait after `SetUp` before the starting pose is read.
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    if (!action) {
        // Unlike moveTo_27_9, a missing action fails this case.
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, true);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_11) {
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    if (!action) {
        ASSERT_TRUE(false);
    }
    // A plain read: an exception from `getLocation` leaves the case.
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_12) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_13) {
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction velocityControlAct;
    // Velocity control is running when the one-target list is sent with the flag true.
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_14) {
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(locations, true));
    // The velocity-control action must exist before its id is compared.
    ASSERT_TRUE(velocityControlAct) << kNoVelocityControlAction;
    if (!action) {
        ASSERT_TRUE(false);
    }
    // The arrival must come from a new action, not from the running velocity-control one.
    if (action.getActionId() == velocityControlAct.getActionId()) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_15) {
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    // With velocity control running and the flag false, a missing action is accepted, but an
    // action that is returned must arrive.
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    if (!action) {
        return;  // no action is an answer this case accepts
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_27_16) {
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    const std::vector<Location> locations{targetLocation};
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    // Same steps as moveTo_27_15.
    ASSERT_NO_THROW(action = platform.moveTo(locations, false));
    if (!action) {
        return;  // no action is an answer this case accepts
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_1) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction action;
    // Cases moveTo_28_1 to moveTo_28_8 use the single-location overload of `moveTo` instead of a
    // list.
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, true));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_2) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, true));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_3) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction action;
    // The flag false with no velocity control running; an action must come back and arrive.
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, false));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_4) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, false));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_5) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    // Velocity control is running; the flag is true, and only arrival is checked, not the action's
    // id.
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, true));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_6) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, true));
    if (!action) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_7) {
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, false));
    // Here the id must differ from the velocity-control action, as in moveTo_27_14.
    ASSERT_TRUE(velocityControlAct) << kNoVelocityControlAction;
    if (!action) {
        ASSERT_TRUE(false);
    }
    if (action.getActionId() == velocityControlAct.getActionId()) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

TEST_F(VelmarisTestMotionPlanner, moveTo_28_8) {
    // Same as moveTo_28_7 but with a 1000 ms wait before the starting pose is read.
    motionPause();
    Pose pose;
    ASSERT_NO_THROW(pose = platform.getPose());
    const Location targetLocation = locationBehind(pose);
    MoveAction velocityControlAct;
    ASSERT_NO_THROW(velocityControlAct = platform.velocityControl());
    MoveAction action;
    ASSERT_NO_THROW(action = platform.moveTo(targetLocation, false));
    ASSERT_TRUE(velocityControlAct) << kNoVelocityControlAction;
    if (!action) {
        ASSERT_TRUE(false);
    }
    if (action.getActionId() == velocityControlAct.getActionId()) {
        ASSERT_TRUE(false);
    }
    expectArrival(action, targetLocation, false);
}

}  // namespace velmaris_motion_cases
