/*
 * Implements the motion-planner handle as a thin forwarder. Each public operation fetches the
 * implementation with requireImpl_<ImplType>(), passes its arguments straight on and returns
 * whatever that call returns. The only adaptation is in the boolean moveTo overloads, which build
 * MoveOptions before forwarding. The implementation base also fixes the feature's identifier,
 * description and empty dependency list, which any platform class inherits unless it overrides
 * them.
 */
#include "features/motion_planner/motion_planner.h"

namespace vexa::features {

using actions::MoveAction;
using actions::VelocityControlMoveAction;
using core::Location;
using motion_planner::BackFromTagOptions;
using motion_planner::ElevatorDoor;
using motion_planner::EnterElevatorActionOptions;
using motion_planner::GoHomeOptions;
using motion_planner::LeaveElevatorActionOptions;
using motion_planner::MoveOptions;
using motion_planner::Path;
using motion_planner::PoseToElevatorCalcFlag;
using motion_planner::PositionalRelationToElevator;
using motion_planner::RecoverLocalizationOptions;
using motion_planner::RotateActionOptions;
using Area = core::detail::_Rectangle<Eigen::Vector2f>;

namespace {

// Builds the options the boolean moveTo overloads stand for: default navigation mode plus the
// appending flag only when asked. For example, true gives MoveOptionFlagAppending and false gives
// MoveOptionFlagNone.
MoveOptions legacy_move_options(bool appending) {
    return MoveOptions(
        motion_planner::NavigationModeDefault,
        appending ? motion_planner::MoveOptionFlagAppending : motion_planner::MoveOptionFlagNone);
}

}  // namespace

namespace detail {

MotionPlannerImpl::MotionPlannerImpl() {}

MotionPlannerImpl::~MotionPlannerImpl() {}

// Fixed identifier text. Every platform implementation that does not override this reports the
// same string.
std::string MotionPlannerImpl::featureId() {
    return "vexa.features.motion_planner";
}

std::string MotionPlannerImpl::description() {
    return "Motion planner plan motion of robots";
}

// Empty: the feature declares no other feature it needs.
std::vector<std::string> MotionPlannerImpl::dependencies() {
    return {};
}

}  // namespace detail

// Both constructors call nameHandleClass_(this) once the base is built. The defaulted copy
// constructor and assignment below do not call it.
MotionPlanner::MotionPlanner() {
    nameHandleClass_(this);
}

// Hands the given implementation to the Feature base. Every forwarder below reaches it again
// through requireImpl_.
MotionPlanner::MotionPlanner(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

MotionPlanner::MotionPlanner(const MotionPlanner& other) = default;

MotionPlanner& MotionPlanner::operator=(const MotionPlanner& other) = default;

MotionPlanner::~MotionPlanner() {}

// Fetches the implementation on every call; the handle keeps no state of its own between
// operations.
MoveAction MotionPlanner::goHome(const GoHomeOptions& options) const {
    return requireImpl_<ImplType>()->goHome(options);
}

MoveAction MotionPlanner::goHome() const {
    return requireImpl_<ImplType>()->goHome();
}

// Legacy overload: appending=true becomes MoveOptions(NavigationModeDefault,
// MoveOptionFlagAppending). It then reaches the same implementation moveTo as the options
// overload.
MoveAction MotionPlanner::moveTo(const std::vector<Location>& points, bool appending) const {
    return requireImpl_<ImplType>()->moveTo(points, legacy_move_options(appending));
}

// Single-target counterpart of the overload above, with the same boolean-to-options mapping.
MoveAction MotionPlanner::moveTo(const Location& target, bool appending) const {
    return requireImpl_<ImplType>()->moveTo(target, legacy_move_options(appending));
}

// The caller's options pass through untouched; nothing here merges them with defaults.
MoveAction MotionPlanner::moveTo(const std::vector<Location>& points,
                                 const MoveOptions& options) const {
    return requireImpl_<ImplType>()->moveTo(points, options);
}

MoveAction MotionPlanner::moveTo(const Location& target, const MoveOptions& options) const {
    return requireImpl_<ImplType>()->moveTo(target, options);
}

// Unlike the boolean moveTo, the direction-only moveBy is not mapped to default options here. It
// goes to an implementation operation of its own.
MoveAction MotionPlanner::moveBy(const core::Direction& direction) const {
    return requireImpl_<ImplType>()->moveBy(direction);
}

MoveAction MotionPlanner::moveBy(const core::Direction& direction,
                                 const MoveOptions& options) const {
    return requireImpl_<ImplType>()->moveBy(direction, options);
}

// theta is forwarded as given; no range or unit check happens in the handle.
MoveAction MotionPlanner::moveBy(float theta, const MoveOptions& options) const {
    return requireImpl_<ImplType>()->moveBy(theta, options);
}

MoveAction MotionPlanner::rotateTo(const core::Rotation& orientation) const {
    return requireImpl_<ImplType>()->rotateTo(orientation);
}

MoveAction MotionPlanner::rotateTo(const core::Rotation& orientation,
                                   const RotateActionOptions& options) const {
    return requireImpl_<ImplType>()->rotateTo(orientation, options);
}

MoveAction MotionPlanner::rotate(const core::Rotation& rotation) const {
    return requireImpl_<ImplType>()->rotate(rotation);
}

MoveAction MotionPlanner::rotate(const core::Rotation& rotation,
                                 const RotateActionOptions& options) const {
    return requireImpl_<ImplType>()->rotate(rotation, options);
}

MoveAction MotionPlanner::recoverLocalization(const Area& area,
                                              const RecoverLocalizationOptions& options) const {
    return requireImpl_<ImplType>()->recoverLocalization(area, options);
}

MoveAction MotionPlanner::recoverLocalizationByDock() const {
    return requireImpl_<ImplType>()->recoverLocalizationByDock();
}

// Returns the velocity-control action type rather than MoveAction. Being virtual, this can be
// replaced by a class derived from MotionPlanner without touching the implementation.
VelocityControlMoveAction MotionPlanner::velocityControl(
    motion_planner::VelocityControlFlag flag) const {
    return requireImpl_<ImplType>()->velocityControl(flag);
}

// Asks the implementation every time, so the result reflects the implementation's state at the
// moment of the call.
MoveAction MotionPlanner::getCurrentAction() const {
    return requireImpl_<ImplType>()->getCurrentAction();
}

std::vector<std::string> MotionPlanner::getElevatorIDList() const {
    return requireImpl_<ImplType>()->getElevatorIDList();
}

std::vector<core::Pose> MotionPlanner::getElevatorSchedulingPoses(const std::string& elevatorId,
                                                                  ElevatorDoor door) const {
    return requireImpl_<ImplType>()->getElevatorSchedulingPoses(elevatorId, door);
}

PositionalRelationToElevator MotionPlanner::getPoseRelationToElevator(
    const std::string& elevatorId, PoseToElevatorCalcFlag flag) const {
    return requireImpl_<ImplType>()->getPoseRelationToElevator(elevatorId, flag);
}

MoveAction MotionPlanner::enterElevator(const std::string& elevatorId) const {
    return requireImpl_<ImplType>()->enterElevator(elevatorId);
}

MoveAction MotionPlanner::enterElevator(const std::string& elevatorId,
                                        const EnterElevatorActionOptions& options) const {
    return requireImpl_<ImplType>()->enterElevator(elevatorId, options);
}

MoveAction MotionPlanner::leaveElevator(const std::string& elevatorId,
                                        const Location& target) const {
    return requireImpl_<ImplType>()->leaveElevator(elevatorId, target);
}

MoveAction MotionPlanner::leaveElevator(const std::string& elevatorId, const Location& target,
                                        const LeaveElevatorActionOptions& options) const {
    return requireImpl_<ImplType>()->leaveElevator(elevatorId, target, options);
}

// targetPose may be boost::none; it is forwarded as is, and what an empty target means is decided
// by the implementation.
MoveAction MotionPlanner::moveToTag(const core::VisualTagPose& tag,
                                    const boost::optional<core::Pose>& targetPose) const {
    return requireImpl_<ImplType>()->moveToTag(tag, targetPose);
}

MoveAction MotionPlanner::backUpAfterMoveToTag(const BackFromTagOptions& options) const {
    return requireImpl_<ImplType>()->backUpAfterMoveToTag(options);
}

// timeout is a plain int passed through without any range check here.
Path MotionPlanner::searchPath(const Location& target, int timeout) const {
    return requireImpl_<ImplType>()->searchPath(target, timeout);
}

std::vector<std::string> MotionPlanner::enumSupportedMotionStrategies() const {
    return requireImpl_<ImplType>()->enumSupportedMotionStrategies();
}

// The implementation's result reaches the caller as is, so a false from the platform is not turned
// into an exception.
bool MotionPlanner::setMotionStrategy(const std::string& name) const {
    return requireImpl_<ImplType>()->setMotionStrategy(name);
}

std::string MotionPlanner::getCurrentMotionStrategy() const {
    return requireImpl_<ImplType>()->getCurrentMotionStrategy();
}

bool MotionPlanner::searchElevatorPath(const std::string& elevatorId, int timeout) const {
    return requireImpl_<ImplType>()->searchElevatorPath(elevatorId, timeout);
}

// startPoint and endPoint are non-const references and passPoints is taken by value, matching the
// implementation's signature. The implementation may therefore write to the caller's optionals
// while working on its own copy of the pass points.
std::vector<Location> MotionPlanner::doMultTaskDispatch(boost::optional<Location>& startPoint,
                                                        std::vector<Location> passPoints,
                                                        boost::optional<Location>& endPoint) const {
    return requireImpl_<ImplType>()->doMultTaskDispatch(startPoint, passPoints, endPoint);
}

// kinds is forwarded unchanged; which occupancy kinds are checked is up to the implementation.
bool MotionPlanner::checkOccupied(const core::Pose& pose,
                                  motion_planner::CheckOccupiedKinds kinds) const {
    return requireImpl_<ImplType>()->checkOccupied(pose, kinds);
}

}  // namespace vexa::features
