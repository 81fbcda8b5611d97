// The motion-planner feature over the asynchronous client: each motion is one request whose
// answer becomes the action to follow; path searches, elevator queries and the motion strategy
// are one awaited request each.
#pragma once

#include <string>
#include <vector>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "features/motion_planner/motion_planner.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::robot_platforms::detail {

// The overloads without options send default options through the overload that takes them, so a
// derived class that overrides the full form serves both. Velocity control gives an empty handle
// when the controller started an action of another kind.
class VelmarisMotionPlannerImpl : public VelmarisFeatureImpl<features::detail::MotionPlannerImpl> {
public:
    explicit VelmarisMotionPlannerImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    actions::MoveAction goHome(const features::motion_planner::GoHomeOptions& options) override;
    // The controller's own way home, which is not goHome(GoHomeOptions()).
    actions::MoveAction goHome() override;
    actions::MoveAction moveTo(const std::vector<core::Location>& points,
                               const features::motion_planner::MoveOptions& options) override;
    actions::MoveAction moveTo(const core::Location& target,
                               const features::motion_planner::MoveOptions& options) override;
    actions::MoveAction moveBy(const core::Direction& direction) override;
    actions::MoveAction moveBy(const core::Direction& direction,
                               const features::motion_planner::MoveOptions& options) override;
    actions::MoveAction moveBy(float theta,
                               const features::motion_planner::MoveOptions& options) override;
    actions::MoveAction rotateTo(const core::Rotation& orientation) override;
    actions::MoveAction rotateTo(
        const core::Rotation& orientation,
        const features::motion_planner::RotateActionOptions& options) override;
    actions::MoveAction rotate(const core::Rotation& rotation) override;
    actions::MoveAction rotate(
        const core::Rotation& rotation,
        const features::motion_planner::RotateActionOptions& options) override;
    actions::MoveAction recoverLocalization(
        const core::detail::_Rectangle<Eigen::Vector2f>& area,
        const features::motion_planner::RecoverLocalizationOptions& options) override;
    actions::MoveAction recoverLocalizationByDock() override;
    actions::VelocityControlMoveAction velocityControl(
        features::motion_planner::VelocityControlFlag flag) override;
    actions::MoveAction getCurrentAction() override;
    features::motion_planner::Path searchPath(const core::Location& target, int timeout) override;
    features::motion_planner::RemotePathFinderResult searchPathByRemote(
        const core::Location& begin, const core::Location& end,
        const features::motion_planner::RemotePathFinderResource& resource) override;
    bool cancelRemotePathFinder() override;
    std::vector<std::string> enumSupportedMotionStrategies() override;
    // The strategy is kept by name in the controller's private configuration.
    bool setMotionStrategy(const std::string& name) override;
    // "default" while the controller names no strategy.
    std::string getCurrentMotionStrategy() override;
    std::vector<std::string> getElevatorIDList() override;
    std::vector<core::Pose> getElevatorSchedulingPoses(
        const std::string& elevatorId, features::motion_planner::ElevatorDoor door) override;
    features::motion_planner::PositionalRelationToElevator getPoseRelationToElevator(
        const std::string& elevatorId,
        features::motion_planner::PoseToElevatorCalcFlag flag) override;
    actions::MoveAction enterElevator(const std::string& elevatorId) override;
    actions::MoveAction leaveElevator(const std::string& elevatorId,
                                      const core::Location& target) override;
    actions::MoveAction enterElevator(
        const std::string& elevatorId,
        const features::motion_planner::EnterElevatorActionOptions& options) override;
    actions::MoveAction leaveElevator(
        const std::string& elevatorId, const core::Location& target,
        const features::motion_planner::LeaveElevatorActionOptions& options) override;
    actions::MoveAction moveToTag(const core::VisualTagPose& tag,
                                  const boost::optional<core::Pose>& targetPose) override;
    actions::MoveAction backUpAfterMoveToTag(
        const features::motion_planner::BackFromTagOptions& options) override;
    bool searchElevatorPath(const std::string& elevatorId, int timeout) override;
    // Sends copies of the points: the caller's optional points are never written.
    std::vector<core::Location> doMultTaskDispatch(
        boost::optional<core::Location>& startPoint, std::vector<core::Location> passPoints,
        boost::optional<core::Location>& endPoint) override;
    bool checkOccupied(const core::Pose& pose,
                       features::motion_planner::CheckOccupiedKinds kinds) override;

    // The track the robot has driven, as the controller keeps it; reached only through this
    // class.
    virtual features::motion_planner::Path getRobotTrack(int count);
};

}  // namespace vexa::robot_platforms::detail
