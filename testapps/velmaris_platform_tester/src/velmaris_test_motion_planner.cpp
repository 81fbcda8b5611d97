/*
 * Runs the motion-planner checks 27.1 to 36.1 against one connected platform: moveTo in both
 * overloads, moveBy, rotateTo, rotate, getCurrentAction, searchPath and goHome. The moveTo and
 * moveBy checks are rows of the tables kMoveToChecks and kMoveByChecks, each run by one shared
 * body (checkMoveTo, checkMoveBy) through a thin named wrapper. Every check first drains the
 * running action with stopCurrentAction, so an action left by an earlier check, such as the
 * velocity control of 32.2, does not reach the next one. After a move, status 5 passes at once,
 * status 2 leads to a check of where the device ended, and any other status fails.
 */
#include "velmaris_test_motion_planner.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <boost/bind/bind.hpp>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/direction.h"
#include "core/line.h"
#include "core/location.h"
#include "core/point.h"
#include "core/pose.h"
#include "core/rotation.h"
#include "features/motion_planner/path.h"
#include "motion_test_help.h"
#include "test_utils.h"

using vexa::actions::MoveAction;
using vexa::actions::VelocityControlMoveAction;
using vexa::core::Direction;
using vexa::core::Line;
using vexa::core::Location;
using vexa::core::Point;
using vexa::core::Pose;
using vexa::core::Rotation;
using vexa::features::motion_planner::Path;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// A full turn as the checks count it (slightly less than 2 pi).
constexpr double kMotionFullTurn = 6.2831852;
// One tolerance serves both positions (x and y separately) and headings. Most checks accept a
// difference of exactly 0.1, but checkMoveBy's straight-move heading check fails at 0.1 (>=).
constexpr double kMotionTolerance = 0.1;

// Fixed one-second wait, used after the drain when a row sets pause and before checkMoveTo reads
// where a finished move ended.
void motionCheckPause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

// Prints the header line "TestCase_<number>" at the current indent, before anything else of the
// check is logged.
void logMotionCheckStart(const char* number) {
    logger.info_out("%sTestCase_%s", tab.c_str(), number);
}

}  // namespace

VELMARIS_REGISTER_TEST(VelmarisTestMotionPlanner);

// Disconnects the platform that run() connected.
VelmarisTestMotionPlanner::~VelmarisTestMotionPlanner() {
    platform.disconnect();
}

bool VelmarisTestMotionPlanner::run() {
    // Connects before any check runs; every check then reads and drives through this platform
    // member. The result is runChecks over the seven groups, in this order.
    platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
    return runChecks(
        this, {&VelmarisTestMotionPlanner::testmoveTo, &VelmarisTestMotionPlanner::testmoveBy,
               &VelmarisTestMotionPlanner::testrotateTo, &VelmarisTestMotionPlanner::testrotate,
               &VelmarisTestMotionPlanner::testgetCurrentAction,
               &VelmarisTestMotionPlanner::testsearchPath, &VelmarisTestMotionPlanner::testgoHome});
}

// Polls until three polls in a row see no current action. Each poll that finds an action cancels
// it and resets the count to zero: action, cancel, then empty, empty, empty gives true. The result
// is what pollUntil returns, and the checks ignore it.
bool VelmarisTestMotionPlanner::stopCurrentAction() {
    int counter = 0;
    return pollUntil([this, &counter] {
        const MoveAction action = platform.getCurrentAction();
        if (action) {
            action.cancel();
            counter = 0;
            return false;
        }
        return ++counter == 3;
    });
}

// --- move-to ------------------------------------------------------------------------------------

struct VelmarisTestMotionPlanner::MoveToCheck {
    // emptyList calls the vector overload with no locations, listOfTarget calls it with just the
    // target, and target calls the single-location overload.
    enum Form { emptyList, listOfTarget, target };
    // What the answer must be: no action, an action, the running velocity control itself, or a
    // move that is followed to its end (in the empty-list form of 27.6: to any accepted end).
    enum Rule { noneExpected, oneExpected, joinsVelocity, wait, waitWithoutTarget };
    // What a miss of the target prints after its reason.
    enum Dump { noDump, locationPair, posePair };

    const char* number;
    // When true, the check waits one second after draining the current action and before reading
    // the starting pose.
    bool pause;
    // When true, a velocity control is started before moveTo, so that moveTo is called while it
    // runs.
    bool velocityControl;
    Form form;
    // Passed as the second argument of moveTo.
    bool appending;
    Rule rule;
    // Only read under the wait rules: whether a move call that gives no action passes instead of
    // failing.
    bool emptyActionPasses;
    bool idsCompared;  // an answer with the velocity control's id fails
    Dump dump;
};

namespace {

using MoveToCheck = VelmarisTestMotionPlanner::MoveToCheck;

// Tm/Fm in the names is a setting that reaches no call: 27.1/27.2, 27.3/27.4 and 27.5/27.6 make
// the same calls and accept opposite answers.
const MoveToCheck kMoveToChecks[] = {
    {"27.1", false, false, MoveToCheck::emptyList, true, MoveToCheck::noneExpected, true, false,
     MoveToCheck::noDump},
    {"27.2", false, false, MoveToCheck::emptyList, true, MoveToCheck::oneExpected, false, false,
     MoveToCheck::noDump},
    {"27.3", false, false, MoveToCheck::emptyList, false, MoveToCheck::noneExpected, true, false,
     MoveToCheck::noDump},
    {"27.4", false, false, MoveToCheck::emptyList, false, MoveToCheck::oneExpected, false, false,
     MoveToCheck::noDump},
    {"27.5", false, true, MoveToCheck::emptyList, true, MoveToCheck::joinsVelocity, false, true,
     MoveToCheck::noDump},
    {"27.6", false, true, MoveToCheck::emptyList, true, MoveToCheck::waitWithoutTarget, false, true,
     MoveToCheck::noDump},
    {"27.7", false, true, MoveToCheck::emptyList, false, MoveToCheck::noneExpected, true, false,
     MoveToCheck::noDump},
    {"27.8", false, true, MoveToCheck::emptyList, false, MoveToCheck::noneExpected, true, false,
     MoveToCheck::noDump},
    {"27.9", false, false, MoveToCheck::listOfTarget, true, MoveToCheck::wait, true, false,
     MoveToCheck::noDump},
    {"27.10", true, false, MoveToCheck::listOfTarget, true, MoveToCheck::wait, false, false,
     MoveToCheck::locationPair},
    {"27.11", true, false, MoveToCheck::listOfTarget, false, MoveToCheck::wait, false, false,
     MoveToCheck::locationPair},
    {"27.12", false, false, MoveToCheck::listOfTarget, false, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"27.13", true, true, MoveToCheck::listOfTarget, true, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"27.14", true, true, MoveToCheck::listOfTarget, true, MoveToCheck::wait, false, true,
     MoveToCheck::noDump},
    {"27.15", true, true, MoveToCheck::listOfTarget, false, MoveToCheck::wait, true, false,
     MoveToCheck::noDump},
    {"27.16", true, true, MoveToCheck::listOfTarget, false, MoveToCheck::wait, true, false,
     MoveToCheck::noDump},
    {"28.1", false, false, MoveToCheck::target, true, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.2", false, false, MoveToCheck::target, true, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.3", false, false, MoveToCheck::target, false, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.4", false, false, MoveToCheck::target, false, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.5", false, true, MoveToCheck::target, true, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.6", false, true, MoveToCheck::target, true, MoveToCheck::wait, false, false,
     MoveToCheck::noDump},
    {"28.7", false, true, MoveToCheck::target, false, MoveToCheck::wait, false, true,
     MoveToCheck::noDump},
    {"28.8", true, true, MoveToCheck::target, false, MoveToCheck::wait, false, true,
     MoveToCheck::posePair},
};

// Printed when the answer of moveTo is not of the kind the row's rule asks for.
const char* const kMoveToCallFailed = " moveTo call failed";
// Printed when the move ends with a status other than 2 or 5, or when it ends away from the
// target.
const char* const kTargetMissed = " the device did not reach the target point";

}  // namespace

// Runs the vector-overload group and then the single-location group.
bool VelmarisTestMotionPlanner::testmoveTo() {
    return runChecks(
        this, {&VelmarisTestMotionPlanner::testMoveToVec, &VelmarisTestMotionPlanner::testMoveTo});
}

bool VelmarisTestMotionPlanner::testMoveToVec() {
    logger.info_out("Testing moveTo(const vector<Location>&, bool, bool)");
    // Each pair of opposite expectations counts once: it passes when either member passes.
    bool passed[16];
    const std::vector<bool (VelmarisTestMotionPlanner::*)()> checks = {
        &VelmarisTestMotionPlanner::testmoveToVecEmptyTaTm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyTaFm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyFaTm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyFaFm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyRunTaTm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyRunTaFm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyRunFaTm,
        &VelmarisTestMotionPlanner::testmoveToVecEmptyRunFaFm,
        &VelmarisTestMotionPlanner::testmoveToVecTaTm,
        &VelmarisTestMotionPlanner::testmoveToVecTaFm,
        &VelmarisTestMotionPlanner::testmoveToVecFaTm,
        &VelmarisTestMotionPlanner::testmoveToVecFaFm,
        &VelmarisTestMotionPlanner::testmoveToVecRunTaTm,
        &VelmarisTestMotionPlanner::testmoveToVecRunTaFm,
        &VelmarisTestMotionPlanner::testmoveToVecRunFaTm,
        &VelmarisTestMotionPlanner::testmoveToVecRunFaFm,
    };
    for (std::size_t i = 0; i < checks.size(); ++i) {
        // Each check goes through testCase, with the member function bound to this object by
        // boost::bind.
        passed[i] = testCase(boost::bind(checks[i], this));
    }
    // Only the pairs at indexes 0/1, 2/3 and 4/5 (27.1 to 27.6) are combined with or. If 27.1
    // passes because no action came back and 27.2 fails, that pair still counts as passed.
    bool result = (passed[0] || passed[1]) && (passed[2] || passed[3]) && (passed[4] || passed[5]);
    // From index 6 on (27.7 to 27.16) each check must pass by itself.
    for (std::size_t i = 6; i < checks.size(); ++i) {
        result = result && passed[i];
    }
    return result;
}

// The eight single-location checks 28.1 to 28.8, in table order (rows 16 to 23).
bool VelmarisTestMotionPlanner::testMoveTo() {
    logger.info_out("Testing moveTo(const Location&, bool, bool)");
    return runChecks(this, {
                               &VelmarisTestMotionPlanner::testmoveToTaTm,
                               &VelmarisTestMotionPlanner::testmoveToTaFm,
                               &VelmarisTestMotionPlanner::testmoveToFaTm,
                               &VelmarisTestMotionPlanner::testmoveToFaFm,
                               &VelmarisTestMotionPlanner::testmoveToRunTaTm,
                               &VelmarisTestMotionPlanner::testmoveToRunTaFm,
                               &VelmarisTestMotionPlanner::testmoveToRunFaTm,
                               &VelmarisTestMotionPlanner::testmoveToRunFaFm,
                           });
}

// Drains the current action, optionally pauses, and reads the pose that the target is derived
// from. It then optionally starts a velocity control and calls moveTo in the row's form. The rule
// either decides from the answer alone or follows the move to its end and compares the location
// reached with the target.
bool VelmarisTestMotionPlanner::checkMoveTo(const MoveToCheck& check) {
    logMotionCheckStart(check.number);
    stopCurrentAction();
    if (check.pause) {
        motionCheckPause();
    }
    const Pose pose = platform.getPose();
    // The target is taken from the pose before any velocity control starts, so both forms aim at
    // the same point.
    const Location target = locationBehind(pose);
    VelocityControlMoveAction velocity;
    if (check.velocityControl) {
        // When the row does not ask for it, velocity stays default-constructed, and the !velocity
        // test below sees it as absent.
        velocity = platform.velocityControl();
    }
    MoveAction action;
    if (check.form == MoveToCheck::target) {
        action = platform.moveTo(target, check.appending);
    } else {
        // Stays empty in the emptyList form, so moveTo gets a vector with no locations.
        std::vector<Location> locations;
        if (check.form == MoveToCheck::listOfTarget) {
            locations.push_back(target);
        }
        action = platform.moveTo(locations, check.appending);
    }
    // The ids of an answer can only be compared with those of a velocity-control action.
    if (check.idsCompared && !velocity) {
        // Rows 27.5, 27.6, 27.14, 28.7 and 28.8 fail here, before their rule is looked at, when
        // starting the velocity control gave no action.
        return failInfo(kNoVelocityControlAction);
    }

    // The first three rules decide from the answer alone, without waiting. joinsVelocity passes
    // only when the answer has the velocity control's id and the name "VelocityControlAction".
    switch (check.rule) {
        case MoveToCheck::noneExpected:
            return action ? failInfo(kMoveToCallFailed) : logPass();
        case MoveToCheck::oneExpected:
            return action ? logPass() : failInfo(kMoveToCallFailed);
        case MoveToCheck::joinsVelocity:
            return action && action.getActionId() == velocity.getActionId() &&
                           action.getActionName() == "VelocityControlAction"
                       ? logPass()
                       : failInfo(kMoveToCallFailed);
        case MoveToCheck::wait:
        case MoveToCheck::waitWithoutTarget:
            break;
    }
    if (!action) {
        // For the wait rules, a missing action passes or fails by the row's emptyActionPasses
        // flag.
        return check.emptyActionPasses ? logPass() : failInfo(kMoveToCallFailed);
    }
    // An answer with the velocity control's id means moveTo handed back the running velocity
    // control instead of a new move, which fails these rows.
    if (check.idsCompared && action.getActionId() == velocity.getActionId()) {
        return failInfo(kMoveToCallFailed);
    }
    int status = 0;
    // waitForActionEnd fills status; false means the action did not end, and no location is
    // checked.
    if (!waitForActionEnd(action, status)) {
        return failInfo(kActionNeverEnded);
    }
    // Status 5 passes without any check of the location.
    if (status == 5) {
        return logPass();
    }
    if (status != 2) {
        return failInfo(kTargetMissed);
    }
    // Only 27.6 has this rule: it passes on status 2, because an empty list gives no target to
    // compare with.
    if (check.rule == MoveToCheck::waitWithoutTarget) {
        return logPass();
    }
    // The location is read one second after the end.
    motionCheckPause();
    const Location here = platform.getLocation();
    // Each axis is checked on its own, limits included. With target (2.0, 1.0), a location of
    // (2.08, 0.95) passes and (2.11, 1.0) fails.
    if (std::abs(here.x() - target.x()) <= kMotionTolerance &&
        std::abs(here.y() - target.y()) <= kMotionTolerance) {
        return logPass();
    }
    logger.error_out("%s%sAssertion info:%s", tab.c_str(), tab.c_str(), kTargetMissed);
    // locationPair prints the reached location and then the target; posePair prints the starting
    // pose and then the reached location.
    if (check.dump == MoveToCheck::locationPair) {
        logger.error_out("%s%sAssertion info:preLocation:x:%lf y:%lf", tab.c_str(), tab.c_str(),
                         here.x(), here.y());
        logger.error_out("%s%sAssertion info:aftLocation:x:%lf y:%lf", tab.c_str(), tab.c_str(),
                         target.x(), target.y());
    } else if (check.dump == MoveToCheck::posePair) {
        logger.error_out("%s%sAssertion info:prePose:x:%lf y:%lf", tab.c_str(), tab.c_str(),
                         pose.x(), pose.y());
        logger.error_out("%s%sAssertion info:aftPose:x:%lf y:%lf", tab.c_str(), tab.c_str(),
                         here.x(), here.y());
    }
    // Reached only after the miss and its optional dump have been printed.
    return logFail();
}

// Each wrapper picks its row by index, so the order of kMoveToChecks must match these names: rows
// 0 to 15 for the vector overload and 16 to 23 for the single location.
bool VelmarisTestMotionPlanner::testmoveToVecEmptyTaTm() {
    return checkMoveTo(kMoveToChecks[0]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyTaFm() {
    return checkMoveTo(kMoveToChecks[1]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyFaTm() {
    return checkMoveTo(kMoveToChecks[2]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyFaFm() {
    return checkMoveTo(kMoveToChecks[3]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyRunTaTm() {
    return checkMoveTo(kMoveToChecks[4]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyRunTaFm() {
    return checkMoveTo(kMoveToChecks[5]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyRunFaTm() {
    return checkMoveTo(kMoveToChecks[6]);
}
bool VelmarisTestMotionPlanner::testmoveToVecEmptyRunFaFm() {
    return checkMoveTo(kMoveToChecks[7]);
}
bool VelmarisTestMotionPlanner::testmoveToVecTaTm() {
    return checkMoveTo(kMoveToChecks[8]);
}
bool VelmarisTestMotionPlanner::testmoveToVecTaFm() {
    return checkMoveTo(kMoveToChecks[9]);
}
bool VelmarisTestMotionPlanner::testmoveToVecFaTm() {
    return checkMoveTo(kMoveToChecks[10]);
}
bool VelmarisTestMotionPlanner::testmoveToVecFaFm() {
    return checkMoveTo(kMoveToChecks[11]);
}
bool VelmarisTestMotionPlanner::testmoveToVecRunTaTm() {
    return checkMoveTo(kMoveToChecks[12]);
}
bool VelmarisTestMotionPlanner::testmoveToVecRunTaFm() {
    return checkMoveTo(kMoveToChecks[13]);
}
bool VelmarisTestMotionPlanner::testmoveToVecRunFaTm() {
    return checkMoveTo(kMoveToChecks[14]);
}
bool VelmarisTestMotionPlanner::testmoveToVecRunFaFm() {
    return checkMoveTo(kMoveToChecks[15]);
}
bool VelmarisTestMotionPlanner::testmoveToTaTm() {
    return checkMoveTo(kMoveToChecks[16]);
}
bool VelmarisTestMotionPlanner::testmoveToTaFm() {
    return checkMoveTo(kMoveToChecks[17]);
}
bool VelmarisTestMotionPlanner::testmoveToFaTm() {
    return checkMoveTo(kMoveToChecks[18]);
}
bool VelmarisTestMotionPlanner::testmoveToFaFm() {
    return checkMoveTo(kMoveToChecks[19]);
}
bool VelmarisTestMotionPlanner::testmoveToRunTaTm() {
    return checkMoveTo(kMoveToChecks[20]);
}
bool VelmarisTestMotionPlanner::testmoveToRunTaFm() {
    return checkMoveTo(kMoveToChecks[21]);
}
bool VelmarisTestMotionPlanner::testmoveToRunFaTm() {
    return checkMoveTo(kMoveToChecks[22]);
}
bool VelmarisTestMotionPlanner::testmoveToRunFaFm() {
    return checkMoveTo(kMoveToChecks[23]);
}

// --- one-step moves
// -------------------------------------------------------------------------------

struct VelmarisTestMotionPlanner::MoveByCheck {
    const char* number;
    vexa::core::ACTION_DIRECTION direction;
    // Printed when moveBy gives no action.
    const char* nullReason;  // info
    // Straight moves: the heading must stay and the progress along it have this sign. Turns: the
    // position must stay and the heading turn towards this side (+1 left, -1 right).
    bool straight;
    int sign;
    const char* firstReason;   // error: heading changed, or position changed
    const char* secondReason;  // error: wrong progress, or wrong turn
};

namespace {

using MoveByCheck = VelmarisTestMotionPlanner::MoveByCheck;

// One row per direction: forward and backward are straight moves with signs +1 and -1, and left
// and right are turns with +1 and -1.
const MoveByCheck kMoveByChecks[] = {
    {"29.1", vexa::core::FORWARD, " moveBy forward Exception,return the act is null.", true, 1,
     " moveBy error for yaw(error more than 0.1)", " the device not forward move."},
    {"29.2", vexa::core::BACKWARD, " moveBy backword Exception,return the act is null.", true, -1,
     " moveBy error for yaw(error more than 0.1)", " the device not backward move."},
    {"29.3", vexa::core::TURNLEFT, " moveBy turnleft Exception,the action is null.", false, 1,
     " moveBy turnleft error for move.", " moveBy turnleft error for not left rotate."},
    {"29.4", vexa::core::TURNRIGHT, " moveBy turnright Exception,the return action is null.", false,
     -1, " moveBy turnright error for move.", " moveBy turnright error for not right rotate."},
};

}  // namespace

// Runs forward, backward, left turn and right turn, in this order.
bool VelmarisTestMotionPlanner::testmoveBy() {
    logger.info_out("Testing moveBy(const Direction &)");
    return runChecks(this, {&VelmarisTestMotionPlanner::testmoveByForward,
                            &VelmarisTestMotionPlanner::testmoveByBackward,
                            &VelmarisTestMotionPlanner::testmoveByTurnleft,
                            &VelmarisTestMotionPlanner::testmoveByTurnright});
}

// Reads the pose, moves one step in the row's direction and follows the action to its end. The
// pose read right after the end is then judged by the row's straight or turn rule.
bool VelmarisTestMotionPlanner::checkMoveBy(const MoveByCheck& check) {
    logMotionCheckStart(check.number);
    stopCurrentAction();
    const Pose before = platform.getPose();
    const MoveAction action = platform.moveBy(Direction(check.direction));
    if (!action) {
        return failInfo(check.nullReason);
    }
    int status = 0;
    if (!waitForActionEnd(action, status)) {
        return failInfo(kActionNeverEnded);
    }
    if (status == 5) {
        return logPass();
    }
    if (status != 2) {
        return failError(" moveBy error");
    }
    const Pose after = platform.getPose();
    if (check.straight) {
        // Straight moves fail when the heading changed by 0.1 or more.
        if (std::abs(after.yaw() - before.yaw()) >= kMotionTolerance) {
            return failError(check.firstReason);
        }
        // The displacement is projected onto the final heading. With a yaw of 0 and x grown by
        // 0.3, progress is 0.3, which passes forward (+1) and fails backward (-1); with a yaw of
        // pi/2 only the y change counts.
        const double progress = std::sin(after.yaw()) * (after.y() - before.y()) +
                                std::cos(after.yaw()) * (after.x() - before.x());
        return progress * check.sign > 0 ? logPass() : failError(check.secondReason);
    }
    // Turns fail when either axis moved by more than 0.1.
    if (std::abs(after.x() - before.x()) > kMotionTolerance ||
        std::abs(after.y() - before.y()) > kMotionTolerance) {
        return failError(check.firstReason);
    }
    // The turn towards the check's side, across the wrap of the heading at pi.
    const double from = check.sign > 0 ? before.yaw() : after.yaw();
    const double to = check.sign > 0 ? after.yaw() : before.yaw();
    double turn = to - from;
    // Turning left from 3.0 to -3.0 gives turn = -6.0, and adding the full turn makes it about
    // 0.28, which passes. For a right turn, from and to are swapped, so a right turn from -3.0 to
    // 3.0 also gives about 0.28.
    if (to < 0 && from > 0) {
        turn += kMotionFullTurn;
    }
    // A turn of zero or a turn to the wrong side fails.
    return turn > 0 ? logPass() : failError(check.secondReason);
}

// The row indexes follow the order of kMoveByChecks.
bool VelmarisTestMotionPlanner::testmoveByForward() {
    return checkMoveBy(kMoveByChecks[0]);
}
bool VelmarisTestMotionPlanner::testmoveByBackward() {
    return checkMoveBy(kMoveByChecks[1]);
}
bool VelmarisTestMotionPlanner::testmoveByTurnleft() {
    return checkMoveBy(kMoveByChecks[2]);
}
bool VelmarisTestMotionPlanner::testmoveByTurnright() {
    return checkMoveBy(kMoveByChecks[3]);
}

// --- rotations
// ------------------------------------------------------------------------------------

bool VelmarisTestMotionPlanner::testrotateTo() {
    // Asks for an absolute rotation and, when the action ends with status 2, checks that the
    // heading is within 0.1 of 2.0.
    logger.info_out("Testing rotateTo(const Rotation &)");
    logMotionCheckStart("30.1");
    stopCurrentAction();
    platform.getPose();
    const MoveAction action = platform.rotateTo(Rotation(2.0, 0, 0));
    if (!action) {
        return failInfo(" rotateTo Exception,the return action is null.");
    }
    int status = 0;
    if (!waitForActionEnd(action, status)) {
        return failInfo(kActionNeverEnded);
    }
    if (status == 5) {
        return logPass();
    }
    if (status != 2) {
        return failError(" rotateTo error");
    }
    const double yaw = platform.getPose().yaw();
    return std::abs(yaw - 2.0) <= kMotionTolerance
               ? logPass()
               : failInfo(" rotateTo error(the error more than 0.1)");
}

// Rotates by 3.14 from the starting heading and checks the heading against the start plus 3.14,
// directly or one full turn lower.
bool VelmarisTestMotionPlanner::testrotate() {
    logger.info_out("Testing rotate(const Rotation&)");
    logMotionCheckStart("31.1");
    stopCurrentAction();
    const double start = platform.getPose().yaw();
    const MoveAction action = platform.rotate(Rotation(3.14, 0, 0));
    if (!action) {
        return failInfo(" rotate Exception,the return action is null.");
    }
    int status = 0;
    if (!waitForActionEnd(action, status)) {
        return failInfo(kActionNeverEnded);
    }
    if (status == 5) {
        return logPass();
    }
    if (status != 2) {
        return failError(" rotate error");
    }
    // The sum can leave the heading's range, hence the second comparison. From a start of 1.0 the
    // target is 4.14, and a heading of -2.14 passes because 4.14 - 6.2832 is about -2.143. From
    // -2.0 the target is 1.14 and the direct comparison applies.
    const double target = start + 3.14;
    const double yaw = platform.getPose().yaw();
    return std::abs(yaw - target) <= kMotionTolerance ||
                   std::abs(yaw - (target - kMotionFullTurn)) <= kMotionTolerance
               ? logPass()
               : failInfo(" rotate error(the error is more than 0.1)");
}

// --- current action
// -------------------------------------------------------------------------------

bool VelmarisTestMotionPlanner::testgetCurrentAction() {
    // 32.1 expects no action once the device is drained; 32.2 expects one while a velocity control
    // runs.
    logger.info_out("Testing getCurrentAction()");
    return runChecks(this, {&VelmarisTestMotionPlanner::tertgetCurrentActionStatic,
                            &VelmarisTestMotionPlanner::tertgetCurrentActionRunning});
}

bool VelmarisTestMotionPlanner::tertgetCurrentActionStatic() {
    logMotionCheckStart("32.1");
    stopCurrentAction();
    const MoveAction action = platform.getCurrentAction();
    return action ? failInfo(
                        " getCurrentAction Exception.the device is not running but get the action "
                        "is not null.")
                  : logPass();
}

bool VelmarisTestMotionPlanner::tertgetCurrentActionRunning() {
    logMotionCheckStart("32.2");
    stopCurrentAction();
    // Left running: the next check's drain cancels it.
    const VelocityControlMoveAction velocity = platform.velocityControl();
    // Any reported action passes; it is not compared with the velocity control.
    const MoveAction action = platform.getCurrentAction();
    return action ? logPass()
                  : failInfo(
                        " getCurrentAction Exception.the device is running but get the action is "
                        "null.");
}

// --- path search
// ----------------------------------------------------------------------------------

bool VelmarisTestMotionPlanner::testsearchPath() {
    // 33.1 expects a path to a reachable point; 33.2 expects none to a point outside a walled box.
    logger.info_out("Testing searchPath(const Location&)");
    return runChecks(this, {&VelmarisTestMotionPlanner::testsearchPathAvalid,
                            &VelmarisTestMotionPlanner::testsearchPathInvalid});
}

bool VelmarisTestMotionPlanner::testsearchPathAvalid() {
    logMotionCheckStart("33.1");
    stopCurrentAction();
    const Pose pose = platform.getPose();
    // Passes when a path comes back with at least one point.
    const Path path = platform.searchPath(locationBehind(pose), 10000);
    return path && !path.getPoints().empty() ? logPass()
                                             : failInfo(" searchPath fail for can reach point.");
}

// Replaces every wall with a 4 by 4 box centred on the device (p1 to p4 are its corners), then
// asks for a path to a point outside it. From (0.5, 0.5) the box spans -1.5 to 2.5 on both axes
// and the goal is (3.5, 3.5).
bool VelmarisTestMotionPlanner::testsearchPathInvalid() {
    logMotionCheckStart("33.2");
    stopCurrentAction();
    const Location here = platform.getLocation();
    const float x = static_cast<float>(here.x());
    const float y = static_cast<float>(here.y());
    const Point p1(x - 2, y + 2);
    const Point p2(x - 2, y - 2);
    const Point p3(x + 2, y + 2);
    const Point p4(x + 2, y - 2);
    const std::vector<Line> walls = {Line(p1, p3), Line(p1, p2), Line(p4, p3), Line(p4, p2)};
    if (!platform.clearWalls() || !platform.addWalls(walls)) {
        return failInfo(" searchPath init env fail(add the virtual walls)");
    }
    const Path path = platform.searchPath(Location(here.x() + 3, here.y() + 3, 0), 10000);
    // The walls go after the verdict line, whatever the verdict.
    const bool passed = path && !path.getPoints().empty()
                            ? failInfo(" searchPath fail for give a path for the invalid point")
                            : logPass();
    // Clears every wall, so walls that existed before the check are gone as well.
    platform.clearWalls();
    return passed;
}

// --- going home
// -----------------------------------------------------------------------------------

bool VelmarisTestMotionPlanner::testgoHome() {
    // Home is the origin, within 0.1 on each axis.
    logger.info_out("Testing goHome()");
    logMotionCheckStart("36.1");
    stopCurrentAction();
    const Location here = platform.getLocation();
    if (std::abs(here.x()) <= kMotionTolerance && std::abs(here.y()) <= kMotionTolerance) {
        // Already home: set off first, so that going home has somewhere to come from.
        platform.moveTo(Location(1, 1, 0), true);
    }
    const MoveAction action = platform.goHome();
    // The answer must be an action named "BackHomeAction".
    if (!action || action.getActionName() != "BackHomeAction") {
        return failInfo(" goHome call failed");
    }
    int status = 0;
    if (!waitForActionEnd(action, status)) {
        return failInfo(kActionNeverEnded);
    }
    if (status == 5) {
        return logPass();
    }
    // Status 2 passes only with the device within 0.1 of the origin on both axes; any other
    // status, or an end away from home, fails with the same text.
    if (status == 2) {
        const Location home = platform.getLocation();
        if (std::abs(home.x()) <= kMotionTolerance && std::abs(home.y()) <= kMotionTolerance) {
            return logPass();
        }
    }
    return failInfo(" the device did not reach the home point");
}
