// The motion action operations of the REST client: each starts an action on the controller (or
// asks for the running one) and completes with the action's record. Each one names its method,
// its path under "/api/core/" and its body, built by the argument rules both transports share.
#include <stdexcept>

#include <json/value.h>

#include "core/direction.h"
#include "core/location_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/motion_planner_codes_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/sweep_motion_planner/sweep_motion_options_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"
#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"

namespace vexa::robot_platforms::detail {

void VelmarisHttpsClient::asyncSweepSpot(const Location& point, Completion<MoveActionInfo> done) {
    // The point is wrapped under "point"; no options are sent.
    asyncRequest("POST", "motionplanner/sweepspot", members("point", point), done);
}
void VelmarisHttpsClient::asyncMoveTo(const std::vector<Location>& points,
                                      const MoveOptions& options, Completion<MoveActionInfo> done) {
    // move_to builds the body from the points and options.
    asyncRequest("POST", "motionplanner/movetoaction", move_to(points, options), done);
}
void VelmarisHttpsClient::asyncMoveBy(const Direction& direction, const MoveOptions& options,
                                      Completion<MoveActionInfo> done) {
    // Shares its path with asyncMoveByTheta; the body carries "direction" here and "theta" there.
    asyncRequest("PUT", "motionplanner/movebyaction",
                 members("direction", integer(direction.direction()), "options", options), done);
}
void VelmarisHttpsClient::asyncMoveByTheta(float theta, const MoveOptions& options,
                                           Completion<MoveActionInfo> done) {
    asyncRequest("PUT", "motionplanner/movebyaction", members("theta", theta, "options", options),
                 done);
}
void VelmarisHttpsClient::asyncRotateTo(const Rotation& rotation,
                                        const RotateActionOptions& options,
                                        Completion<MoveActionInfo> done) {
    // Only the rotation's yaw is sent, as "angle"; this PUT and the POST below differ in path and
    // method.
    asyncRequest("PUT", "motionplanner/rotatetoaction",
                 members("angle", rotation.yaw(), "options", options), done);
}
void VelmarisHttpsClient::asyncRotate(const Rotation& rotation, const RotateActionOptions& options,
                                      Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/rotateaction",
                 members("angle", rotation.yaw(), "options", options), done);
}
void VelmarisHttpsClient::asyncEnterElevator(const std::string& elevatorId,
                                             const EnterElevatorActionOptions& options,
                                             Completion<MoveActionInfo> done) {
    // The key is spelled "elevatorID" with capitals; asyncLeaveElevator uses the same key.
    asyncRequest("POST", "motionplanner/enterelevator",
                 members("elevatorID", elevatorId, "options", options), done);
}
void VelmarisHttpsClient::asyncLeaveElevator(const std::string& elevatorId, const Location& target,
                                             const LeaveElevatorActionOptions& options,
                                             Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/leaveelevator",
                 members("elevatorID", elevatorId, "target", target, "options", options), done);
}
void VelmarisHttpsClient::asyncRecoverLocalization(const RectangleF& area,
                                                   const RecoverLocalizationOptions& options,
                                                   Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/localizationrecoveryaction",
                 members("area", area, "options", options), done);
}
void VelmarisHttpsClient::asyncRecoverLocalizationByDock(Completion<MoveActionInfo> done) {
    // No body: the action needs no argument from the caller.
    asyncRequest("POST", "motionplanner/localizationrecoverybydockaction", kNone, done);
}
// The body is the flag's name alone, a JSON string.
void VelmarisHttpsClient::asyncVelocityControl(VelocityControlFlag flag,
                                               Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/velocitycontrolaction", arg(flag), done);
}
void VelmarisHttpsClient::asyncGetCurrentAction(Completion<MoveActionInfo> done) {
    // Asks for the running action; it starts nothing.
    asyncRequest("GET", "motionplanner/currentaction", kNone, done);
}
void VelmarisHttpsClient::asyncMoveToTag(const VisualTagPose& tagPose,
                                         const boost::optional<Pose>& targetPoseToTag,
                                         Completion<MoveActionInfo> done) {
    // targetPoseToTag is optional and is passed to members as it stands.
    asyncRequest("POST", "motionplanner/movetotag",
                 members("tagPose", tagPose, "targetPoseToTag", targetPoseToTag), done);
}
void VelmarisHttpsClient::asyncBackUpAfterMoveToTag(const BackFromTagOptions& options,
                                                    Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/backupaftermovetotag", members("options", options), done);
}

// Starts a sweep with no body and no options.
void VelmarisHttpsClient::asyncStartSweep(Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/sweepaction", kNone, done);
}
// The options themselves are the body, not wrapped.
void VelmarisHttpsClient::asyncGoHome(const GoHomeOptions& options,
                                      Completion<MoveActionInfo> done) {
    asyncRequest("PUT", "motionplanner/gohomeaction", arg(options), done);
}
void VelmarisHttpsClient::asyncGoHome(Completion<MoveActionInfo> done) {
    // Same path and method as the overload above, but with no body at all.
    asyncRequest("PUT", "motionplanner/gohomeaction", kNone, done);
}

// A GET that carries its options as a body, as the controller reads them.
void VelmarisHttpsClient::asyncStartRegionSweep(const SweepMotionOptions& options,
                                                Completion<MoveActionInfo> done) {
    asyncRequest("GET", "motionplanner/startregionsweep", members("options", options), done);
}
// A path without points asks for a sweep along nothing: refused before anything is sent.
void VelmarisHttpsClient::asyncStartFollowPathSweep(const Path& path,
                                                    Completion<MoveActionInfo> done) {
    // Worked case: a Path with zero points throws invalid_argument("path") here, and done is never
    // called.
    if (path.getPoints().empty()) {
        throw std::invalid_argument("path");
    }
    // The path's own serialized form is wrapped under "path".
    asyncRequest("POST", "motionplanner/startfollowpathsweep",
                 members("path", Serializer<Path>::serialize(path)), done);
}
// Always an array, also without paths; an empty inner list is a null element.
void VelmarisHttpsClient::asyncStartFollowPathsSweep(
    const std::vector<std::vector<Location>>& paths, Completion<MoveActionInfo> done) {
    asyncRequest("POST", "motionplanner/startfollowpathssweep", members("paths", list_of(paths)),
                 done);
}

}  // namespace vexa::robot_platforms::detail
