/*
 * Starts robot motions and answers planning queries through the asynchronous client. Each motion
 * request awaits the controller's MoveActionInfo, and action() wraps it into a MoveAction that
 * holds its own client pointer, so the handle outlives this feature. velocityControl narrows that
 * handle to its typed view instead. Overloads without options forward to the full form with
 * default-constructed options, so each motion has one request path. The motion strategy is kept as
 * a private configuration group whose id is the strategy name, and every other query returns the
 * controller's answer unchanged.
 */
#include "vexa/robot_platforms/detail/features/velmaris_motion_planner_impl.h"

#include <utility>

#include "features/system_resource/velmaris_private_config.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace mp = features::motion_planner;

namespace {

using features::system_resource::PrivateConfigType;
using features::system_resource::VelmarisPrivateConfig;

// The controller keeps the motion strategy's name as the id of this private configuration group.
constexpr PrivateConfigType kMotionStrategyConfigGroup{2};

// The two go-home requests share a name.
typedef VelmarisAsyncClient::Completion<objects::MoveActionInfo> MotionPlannerActionDone;
// asyncGoHome is overloaded, so a bare member pointer could not be deduced by call. The cast picks
// the overload that takes options before the completion.
constexpr auto kGoHomeWithOptions =
    static_cast<void (VelmarisAsyncClient::*)(const mp::GoHomeOptions&, MotionPlannerActionDone)>(
        &VelmarisAsyncClient::asyncGoHome);
// The overload that takes only the completion, for goHome without options.
constexpr auto kGoHomePlain = static_cast<void (VelmarisAsyncClient::*)(MotionPlannerActionDone)>(
    &VelmarisAsyncClient::asyncGoHome);

}  // namespace

VelmarisMotionPlannerImpl::VelmarisMotionPlannerImpl(boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

actions::MoveAction VelmarisMotionPlannerImpl::goHome(const mp::GoHomeOptions& options) {
    // The options travel with the request, and the returned info is wrapped like every other
    // motion.
    return action(call(kGoHomeWithOptions, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::goHome() {
    return action(call(kGoHomePlain));
}

actions::MoveAction VelmarisMotionPlannerImpl::moveTo(const std::vector<core::Location>& points,
                                                      const mp::MoveOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncMoveTo, points, options));
}

// A single target becomes a one-point path, so both forms send asyncMoveTo. For example, moveTo(p,
// o) sends {p} with o.
actions::MoveAction VelmarisMotionPlannerImpl::moveTo(const core::Location& target,
                                                      const mp::MoveOptions& options) {
    return moveTo(std::vector<core::Location>{target}, options);
}

actions::MoveAction VelmarisMotionPlannerImpl::moveBy(const core::Direction& direction) {
    // Default MoveOptions, then the same request as the two-argument form.
    return moveBy(direction, mp::MoveOptions());
}

actions::MoveAction VelmarisMotionPlannerImpl::moveBy(const core::Direction& direction,
                                                      const mp::MoveOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncMoveBy, direction, options));
}

// A turn by angle uses its own request, asyncMoveByTheta, not the direction form.
actions::MoveAction VelmarisMotionPlannerImpl::moveBy(float theta, const mp::MoveOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncMoveByTheta, theta, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::rotateTo(const core::Rotation& orientation) {
    // Default RotateActionOptions, then the same request as the form with options.
    return rotateTo(orientation, mp::RotateActionOptions());
}

actions::MoveAction VelmarisMotionPlannerImpl::rotateTo(const core::Rotation& orientation,
                                                        const mp::RotateActionOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncRotateTo, orientation, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::rotate(const core::Rotation& rotation) {
    // Same pattern as rotateTo: default options, then the full form.
    return rotate(rotation, mp::RotateActionOptions());
}

actions::MoveAction VelmarisMotionPlannerImpl::rotate(const core::Rotation& rotation,
                                                      const mp::RotateActionOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncRotate, rotation, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::recoverLocalization(
    const core::detail::_Rectangle<Eigen::Vector2f>& area,
    const mp::RecoverLocalizationOptions& options) {
    // The area and options are forwarded as given, and the started recovery comes back as a
    // MoveAction.
    return action(call(&VelmarisAsyncClient::asyncRecoverLocalization, area, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::recoverLocalizationByDock() {
    return action(call(&VelmarisAsyncClient::asyncRecoverLocalizationByDock));
}

actions::VelocityControlMoveAction VelmarisMotionPlannerImpl::velocityControl(
    mp::VelocityControlFlag flag) {
    // Unlike the other motions the handle is narrowed. When the kinds differ, the caller gets an
    // empty handle rather than an exception and must check it before use.
    return narrowedAction<actions::VelocityControlMoveAction>(
        call(&VelmarisAsyncClient::asyncVelocityControl, flag));
}

actions::MoveAction VelmarisMotionPlannerImpl::getCurrentAction() {
    // The controller's report on its current action is wrapped the same way as a freshly started
    // motion.
    return action(call(&VelmarisAsyncClient::asyncGetCurrentAction));
}

mp::Path VelmarisMotionPlannerImpl::searchPath(const core::Location& target, int timeout) {
    // The timeout is passed through untouched, and the path is returned as the controller gives
    // it.
    return call(&VelmarisAsyncClient::asyncSearchPath, target, timeout);
}

mp::RemotePathFinderResult VelmarisMotionPlannerImpl::searchPathByRemote(
    const core::Location& begin, const core::Location& end,
    const mp::RemotePathFinderResource& resource) {
    return call(&VelmarisAsyncClient::asyncSearchPathByRemote, begin, end, resource);
}

bool VelmarisMotionPlannerImpl::cancelRemotePathFinder() {
    // The bool is the controller's answer; failures of the call itself throw.
    return call(&VelmarisAsyncClient::asyncCancelRemotePathfinder);
}

std::vector<std::string> VelmarisMotionPlannerImpl::enumSupportedMotionStrategies() {
    return call(&VelmarisAsyncClient::asyncEnumSupportedMotionStrategies);
}

bool VelmarisMotionPlannerImpl::setMotionStrategy(const std::string& name) {
    // The name is stored as the id of group 2, with a null JSON value. The bool is the
    // controller's answer.
    return call(&VelmarisAsyncClient::asyncSetPrivateConfig,
                VelmarisPrivateConfig{kMotionStrategyConfigGroup, name, Json::Value()});
}

std::string VelmarisMotionPlannerImpl::getCurrentMotionStrategy() {
    // Reads the same group back and keeps only its id.
    std::string name =
        call(&VelmarisAsyncClient::asyncGetPrivateConfig, kMotionStrategyConfigGroup).id;
    // An empty id maps to "default". For example, id "" gives "default", and id "fast" comes back
    // as "fast".
    return name.empty() ? "default" : name;
}

std::vector<std::string> VelmarisMotionPlannerImpl::getElevatorIDList() {
    return call(&VelmarisAsyncClient::asyncGetElevatorIDList);
}

std::vector<core::Pose> VelmarisMotionPlannerImpl::getElevatorSchedulingPoses(
    const std::string& elevatorId, mp::ElevatorDoor door) {
    return call(&VelmarisAsyncClient::asyncGetElevatorSchedulingPoses, elevatorId, door);
}

mp::PositionalRelationToElevator VelmarisMotionPlannerImpl::getPoseRelationToElevator(
    const std::string& elevatorId, mp::PoseToElevatorCalcFlag flag) {
    return call(&VelmarisAsyncClient::asyncGetPoseRelationToElevator, elevatorId, flag);
}

actions::MoveAction VelmarisMotionPlannerImpl::enterElevator(const std::string& elevatorId) {
    // Default EnterElevatorActionOptions, then the full form.
    return enterElevator(elevatorId, mp::EnterElevatorActionOptions());
}

actions::MoveAction VelmarisMotionPlannerImpl::leaveElevator(const std::string& elevatorId,
                                                             const core::Location& target) {
    // Default LeaveElevatorActionOptions, then the full form with the same target.
    return leaveElevator(elevatorId, target, mp::LeaveElevatorActionOptions());
}

actions::MoveAction VelmarisMotionPlannerImpl::enterElevator(
    const std::string& elevatorId, const mp::EnterElevatorActionOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncEnterElevator, elevatorId, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::leaveElevator(
    const std::string& elevatorId, const core::Location& target,
    const mp::LeaveElevatorActionOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncLeaveElevator, elevatorId, target, options));
}

actions::MoveAction VelmarisMotionPlannerImpl::moveToTag(
    const core::VisualTagPose& tag, const boost::optional<core::Pose>& targetPose) {
    // An empty targetPose is forwarded as empty, and the controller decides the final pose.
    return action(call(&VelmarisAsyncClient::asyncMoveToTag, tag, targetPose));
}

actions::MoveAction VelmarisMotionPlannerImpl::backUpAfterMoveToTag(
    const mp::BackFromTagOptions& options) {
    return action(call(&VelmarisAsyncClient::asyncBackUpAfterMoveToTag, options));
}

bool VelmarisMotionPlannerImpl::searchElevatorPath(const std::string& elevatorId, int timeout) {
    // The answer is only a bool, unlike searchPath, which returns the path itself.
    return call(&VelmarisAsyncClient::asyncSearchElevatorPath, elevatorId, timeout);
}

std::vector<core::Location> VelmarisMotionPlannerImpl::doMultTaskDispatch(
    boost::optional<core::Location>& startPoint, std::vector<core::Location> passPoints,
    boost::optional<core::Location>& endPoint) {
    // The pass points are handed over in the order given, and the returned locations are the
    // controller's answer.
    return call(&VelmarisAsyncClient::asyncDoMultTaskDispatch, startPoint, passPoints, endPoint);
}

bool VelmarisMotionPlannerImpl::checkOccupied(const core::Pose& pose,
                                              mp::CheckOccupiedKinds kinds) {
    return call(&VelmarisAsyncClient::asyncCheckOccupied, pose, kinds);
}

mp::Path VelmarisMotionPlannerImpl::getRobotTrack(int count) {
    // count is forwarded as is, and the track comes back unchanged.
    return call(&VelmarisAsyncClient::asyncGetRobotTrack, count);
}

}  // namespace vexa::robot_platforms::detail
