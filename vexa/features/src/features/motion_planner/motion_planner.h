// The motion-planner feature: moving to targets, by directions and rotations, home to the dock,
// into and out of elevators, to and away from visual tags, relocalising, velocity control, path
// search and motion strategies. Motion operations start an action on the robot and return its
// handle at once. The handle forwards every call unchanged to the implementation the platform
// supplies.
#pragma once

#include <string>
#include <vector>

#include <Eigen/Core>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/direction.h"
#include "core/feature.h"
#include "core/location.h"
#include "core/pose.h"
#include "core/pose_variants.h"
#include "core/rectangle.h"
#include "core/rotation.h"
#include "features/motion_planner/back_from_tag_options.h"
#include "features/motion_planner/elevator_options.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/motion_planner_codes.h"
#include "features/motion_planner/move_options.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/recover_localization_options.h"
#include "features/motion_planner/remote_path_finder.h"
#include "features/motion_planner/rotate_action_options.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl. The
// overloads without options are operations of their own, so that each platform decides what
// they mean.
class MotionPlannerImpl : public core::detail::FeatureImpl {
public:
    // This base supplies only the feature identity. Every motion operation below is pure virtual,
    // so a platform class must define them all before it can be instantiated.
    MotionPlannerImpl();
    ~MotionPlannerImpl() override;

    // Defined in motion_planner.cpp with fixed values. They are not final, so a platform class may
    // override them.
    std::string featureId() override;
    std::string description() override;
    std::vector<std::string> dependencies() override;

    // Because the platform follows this declaration order, inserting or reordering operations
    // shifts every later slot. Reordering is thus a change of the platform contract, not only of
    // this header.
    virtual actions::MoveAction goHome(const motion_planner::GoHomeOptions& options) = 0;
    virtual actions::MoveAction goHome() = 0;
    // Both moveTo slots take options. The boolean overloads of the handle are converted to options
    // before they reach here, so the platform never sees the boolean.
    virtual actions::MoveAction moveTo(const std::vector<core::Location>& points,
                                       const motion_planner::MoveOptions& options) = 0;
    virtual actions::MoveAction moveTo(const core::Location& target,
                                       const motion_planner::MoveOptions& options) = 0;
    // The direction-only moveBy keeps its own slot, separate from the overload with options.
    virtual actions::MoveAction moveBy(const core::Direction& direction) = 0;
    virtual actions::MoveAction moveBy(const core::Direction& direction,
                                       const motion_planner::MoveOptions& options) = 0;
    // Moves toward the heading theta.
    virtual actions::MoveAction moveBy(float theta, const motion_planner::MoveOptions& options) = 0;
    // To an absolute heading.
    virtual actions::MoveAction rotateTo(const core::Rotation& orientation) = 0;
    virtual actions::MoveAction rotateTo(const core::Rotation& orientation,
                                         const motion_planner::RotateActionOptions& options) = 0;
    // By a relative turn.
    virtual actions::MoveAction rotate(const core::Rotation& rotation) = 0;
    virtual actions::MoveAction rotate(const core::Rotation& rotation,
                                       const motion_planner::RotateActionOptions& options) = 0;
    virtual actions::MoveAction recoverLocalization(
        const core::detail::_Rectangle<Eigen::Vector2f>& area,
        const motion_planner::RecoverLocalizationOptions& options) = 0;
    virtual actions::MoveAction recoverLocalizationByDock() = 0;
    // The only slot returning VelocityControlMoveAction; the other motion slots return MoveAction.
    virtual actions::VelocityControlMoveAction velocityControl(
        motion_planner::VelocityControlFlag flag) = 0;
    virtual actions::MoveAction getCurrentAction() = 0;
    virtual motion_planner::Path searchPath(const core::Location& target, int timeout) = 0;
    // Together with cancelRemotePathFinder, these are the two slots the MotionPlanner handle has
    // no forwarder for.
    virtual motion_planner::RemotePathFinderResult searchPathByRemote(
        const core::Location& begin, const core::Location& end,
        const motion_planner::RemotePathFinderResource& resource) = 0;
    virtual bool cancelRemotePathFinder() = 0;
    // The three strategy slots work on strategy names as plain strings. setMotionStrategy reports
    // the platform's success as a bool.
    virtual std::vector<std::string> enumSupportedMotionStrategies() = 0;
    virtual bool setMotionStrategy(const std::string& name) = 0;
    virtual std::string getCurrentMotionStrategy() = 0;
    virtual std::vector<std::string> getElevatorIDList() = 0;
    virtual std::vector<core::Pose> getElevatorSchedulingPoses(
        const std::string& elevatorId, motion_planner::ElevatorDoor door) = 0;
    virtual motion_planner::PositionalRelationToElevator getPoseRelationToElevator(
        const std::string& elevatorId, motion_planner::PoseToElevatorCalcFlag flag) = 0;
    // The option-free enter and leave slots come before both option overloads, so the two
    // overloads of each name are not adjacent in slot order.
    virtual actions::MoveAction enterElevator(const std::string& elevatorId) = 0;
    virtual actions::MoveAction leaveElevator(const std::string& elevatorId,
                                              const core::Location& target) = 0;
    virtual actions::MoveAction enterElevator(
        const std::string& elevatorId,
        const motion_planner::EnterElevatorActionOptions& options) = 0;
    virtual actions::MoveAction leaveElevator(
        const std::string& elevatorId, const core::Location& target,
        const motion_planner::LeaveElevatorActionOptions& options) = 0;
    // targetPose is an optional pose passed by const reference, so boost::none is a valid
    // argument.
    virtual actions::MoveAction moveToTag(const core::VisualTagPose& tag,
                                          const boost::optional<core::Pose>& targetPose) = 0;
    virtual actions::MoveAction backUpAfterMoveToTag(
        const motion_planner::BackFromTagOptions& options) = 0;
    virtual bool searchElevatorPath(const std::string& elevatorId, int timeout) = 0;
    // The two optionals are mutable references, so an implementation may rewrite the caller's
    // start and end points. passPoints is a copy it may change freely.
    virtual std::vector<core::Location> doMultTaskDispatch(
        boost::optional<core::Location>& startPoint, std::vector<core::Location> passPoints,
        boost::optional<core::Location>& endPoint) = 0;
    virtual bool checkOccupied(const core::Pose& pose,
                               motion_planner::CheckOccupiedKinds kinds) = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation; exceptions of the
// implementation reach the caller unchanged. The remote path search is reached only through the
// implementation.
class MotionPlanner : public core::Feature {
public:
    // The type every forwarder in motion_planner.cpp asks requireImpl_ for.
    typedef detail::MotionPlannerImpl ImplType;

    // Passes no implementation to Feature; it only names the handle class.
    MotionPlanner();
    // explicit keeps a shared_ptr to an implementation from converting silently into a handle.
    explicit MotionPlanner(const boost::shared_ptr<detail::MotionPlannerImpl>& impl);
    // Declared here but defaulted in motion_planner.cpp, so a copy holds whatever the Feature base
    // copies.
    MotionPlanner(const MotionPlanner& other);
    MotionPlanner& operator=(const MotionPlanner& other);
    ~MotionPlanner();

    // Every operation is const: it changes nothing in the handle and only forwards to the
    // implementation.
    actions::MoveAction goHome(const motion_planner::GoHomeOptions& options) const;
    actions::MoveAction goHome() const;
    // Default move options, with only the appending flag when `appending` is set.
    actions::MoveAction moveTo(const std::vector<core::Location>& points, bool appending) const;
    // Single-target form with the same boolean-to-options mapping.
    actions::MoveAction moveTo(const core::Location& target, bool appending) const;
    actions::MoveAction moveTo(const std::vector<core::Location>& points,
                               const motion_planner::MoveOptions& options) const;
    actions::MoveAction moveTo(const core::Location& target,
                               const motion_planner::MoveOptions& options) const;
    actions::MoveAction moveBy(const core::Direction& direction) const;
    actions::MoveAction moveBy(const core::Direction& direction,
                               const motion_planner::MoveOptions& options) const;
    // Unlike the two overloads above, this one takes a heading angle rather than a
    // core::Direction.
    actions::MoveAction moveBy(float theta, const motion_planner::MoveOptions& options) const;
    actions::MoveAction rotateTo(const core::Rotation& orientation) const;
    actions::MoveAction rotateTo(const core::Rotation& orientation,
                                 const motion_planner::RotateActionOptions& options) const;
    actions::MoveAction rotate(const core::Rotation& rotation) const;
    actions::MoveAction rotate(const core::Rotation& rotation,
                               const motion_planner::RotateActionOptions& options) const;
    actions::MoveAction recoverLocalization(
        const core::detail::_Rectangle<Eigen::Vector2f>& area,
        const motion_planner::RecoverLocalizationOptions& options) const;
    actions::MoveAction recoverLocalizationByDock() const;
    // The one virtual operation of the feature handles.
    virtual actions::VelocityControlMoveAction velocityControl(
        motion_planner::VelocityControlFlag flag) const;
    actions::MoveAction getCurrentAction() const;
    std::vector<std::string> getElevatorIDList() const;
    // door is ElevatorDoorFront or ElevatorDoorRear; the poses come back as a vector, possibly of
    // any length the platform returns.
    std::vector<core::Pose> getElevatorSchedulingPoses(const std::string& elevatorId,
                                                       motion_planner::ElevatorDoor door) const;
    // The result is a PositionalRelationToElevator, whose values include
    // PositionalRelationToElevatorUnknown (0) besides the three positional cases.
    motion_planner::PositionalRelationToElevator getPoseRelationToElevator(
        const std::string& elevatorId, motion_planner::PoseToElevatorCalcFlag flag) const;
    actions::MoveAction enterElevator(const std::string& elevatorId) const;
    actions::MoveAction enterElevator(
        const std::string& elevatorId,
        const motion_planner::EnterElevatorActionOptions& options) const;
    actions::MoveAction leaveElevator(const std::string& elevatorId,
                                      const core::Location& target) const;
    actions::MoveAction leaveElevator(
        const std::string& elevatorId, const core::Location& target,
        const motion_planner::LeaveElevatorActionOptions& options) const;
    actions::MoveAction moveToTag(const core::VisualTagPose& tag,
                                  const boost::optional<core::Pose>& targetPose) const;
    actions::MoveAction backUpAfterMoveToTag(
        const motion_planner::BackFromTagOptions& options) const;
    // Returns a Path value rather than an action handle; timeout is a plain int passed through.
    motion_planner::Path searchPath(const core::Location& target, int timeout) const;
    std::vector<std::string> enumSupportedMotionStrategies() const;
    bool setMotionStrategy(const std::string& name) const;
    std::string getCurrentMotionStrategy() const;
    // Returns only a bool; no path is handed back to the caller.
    bool searchElevatorPath(const std::string& elevatorId, int timeout) const;
    std::vector<core::Location> doMultTaskDispatch(boost::optional<core::Location>& startPoint,
                                                   std::vector<core::Location> passPoints,
                                                   boost::optional<core::Location>& endPoint) const;
    // The pose and kinds go to the implementation unchanged, and its bool answer comes back as is.
    bool checkOccupied(const core::Pose& pose, motion_planner::CheckOccupiedKinds kinds) const;
};

}  // namespace vexa::features
