// Stand-ins for the REST operations whose request lines are still to be written: each throws
// UnsupportedCommandException, so that the client links and its core can be tested meanwhile.
// This file goes as the operation sources arrive.
#include "vexa/robot_platforms/detail/velmaris_https_client.h"

#include <json/value.h>
#include <boost/optional/optional.hpp>
#include "core/action_status.h"
#include "core/direction.h"
#include "core/imu.h"
#include "core/line.h"
#include "core/location.h"
#include "core/metadata.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "core/pose_variants.h"
#include "core/rotation.h"
#include "core/sensor_records.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/artifact_provider/rectangle_area.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/internal_event_message.h"
#include "features/location_provider/aux_localization_status.h"
#include "features/location_provider/map.h"
#include "features/location_provider/point_pdf.h"
#include "features/location_provider/robot_floor_status.h"
#include "features/motion_planner/back_from_tag_options.h"
#include "features/motion_planner/elevator_options.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/motion_planner_codes.h"
#include "features/motion_planner/move_options.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/recover_localization_options.h"
#include "features/motion_planner/remote_path_finder.h"
#include "features/motion_planner/rotate_action_options.h"
#include "features/region.h"
#include "features/statistics_provider/statistics_option.h"
#include "features/sweep_motion_planner/sweep_motion_options.h"
#include "features/system_resource/base_health_info.h"
#include "features/system_resource/device_info.h"
#include "features/system_resource/laser_scan.h"
#include "features/system_resource/lidar_extrinsic_calibration_data.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/operation_audit_log.h"
#include "features/system_resource/power_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "features/system_resource/velmaris_private_config.h"
#include "message/depth_camera/depth_cam_image_feature.h"
#include "message/depth_camera/depth_camera_info.h"
#include "message/schedule/neighbor_robot_info.h"
#include "service/auxiliary_localization_info.h"
#include "service/auxiliary_mapping_status.h"
#include "vexa/robot_platforms/detail/objects/move_action_info.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info.h"
#include "vexa/robot_platforms/detail/objects/update_info.h"
#include "vexa/robot_platforms/detail/objects/update_progress.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"
#include "vexa/robot_platforms/objects/user_defined_object.h"

#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {

// Throws at once, so no map request goes out and the Completion<Map> is destroyed without ever
// being called.
void VelmarisHttpsClient::asyncGetMap(const MapType&, const RectangleF&, const MapKind&,
                                      Completion<Map>) {
    // The message is empty, unlike "unsupported command", the text the error table gives when the
    // controller reports unsupported_command; what() cannot be used to tell the two apart.
    throw UnsupportedCommandException("");
}

// Neither the map nor the bool is read, so an empty map throws in the same way.
void VelmarisHttpsClient::asyncSetMap(const Map&, const MapType&, const MapKind&, bool,
                                      Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Nothing is set, not even partly: the pose and the map fail together before any request.
void VelmarisHttpsClient::asyncSetMapAndPose(const Pose&, const Map&, const MapType&,
                                             const MapKind&, bool, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// awaitCall takes its result type from this last parameter, Completion<RectangleF>, but gets the
// exception instead of an area.
void VelmarisHttpsClient::asyncGetKnownArea(const MapType&, const MapKind&,
                                            Completion<RectangleF>) {
    throw UnsupportedCommandException("");
}

// The map kind is never checked; every kind throws.
void VelmarisHttpsClient::asyncClearMap(const MapKind&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The exception arises on the calling thread, inside the call, not through the completion.
void VelmarisHttpsClient::asyncGetMapKinds(Completion<std::vector<MapKind>>) {
    throw UnsupportedCommandException("");
}

// The throw bypasses VelmarisErrorHandler::handle, since no error code is ever produced.
void VelmarisHttpsClient::asyncGetLocation(Completion<Location>) {
    throw UnsupportedCommandException("");
}

// No pose is queried; there is no Pose result, not even a default one.
void VelmarisHttpsClient::asyncGetPose(Completion<Pose>) {
    throw UnsupportedCommandException("");
}

// The pose is not sent, so the robot's pose is unchanged after the throw.
void VelmarisHttpsClient::asyncSetPose(const Pose&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Reading the flag throws, so a read-then-set sequence fails at its first step.
void VelmarisHttpsClient::asyncGetMapLocalization(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The bool is ignored: true and false both throw.
void VelmarisHttpsClient::asyncSetMapLocalization(bool, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// MapKind arrives by value here, not by const reference as in asyncClearMap; the copy is made and
// dropped.
void VelmarisHttpsClient::asyncGetMapUpdate(MapKind, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Neither the flag nor the kind is read.
void VelmarisHttpsClient::asyncSetMapUpdate(bool, MapKind, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No bool is delivered; a caller cannot read false from this call.
void VelmarisHttpsClient::asyncGetMapLoopClosure(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Setting the flag throws just as reading it does.
void VelmarisHttpsClient::asyncSetMapLoopClosure(bool, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No int is delivered, not even 0, so a quality threshold check never runs.
void VelmarisHttpsClient::asyncGetLocalizationQuality(Completion<int>) {
    throw UnsupportedCommandException("");
}

// No PointPDF is produced.
void VelmarisHttpsClient::asyncGetAuxLocation(Completion<PointPDF>) {
    throw UnsupportedCommandException("");
}

// The throw comes before any empty or filled optional could be given, so "no home pose" is never
// reported as an empty result.
void VelmarisHttpsClient::asyncGetHomePose(Completion<boost::optional<Pose>>) {
    throw UnsupportedCommandException("");
}

// The Pose is copied in by value and then discarded.
void VelmarisHttpsClient::asyncSetHomePose(Pose, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The home docks cannot be listed through this client.
void VelmarisHttpsClient::asyncGetHomeDocks(Completion<std::vector<PoseEntry>>) {
    throw UnsupportedCommandException("");
}

// An empty vector throws the same as a full one.
void VelmarisHttpsClient::asyncSetHomeDocks(const std::vector<PoseEntry>&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No PoseEntry comes back for the added dock.
void VelmarisHttpsClient::asyncAddHomeDock(const PoseEntry&, Completion<PoseEntry>) {
    throw UnsupportedCommandException("");
}

// The metadata is not read and no PoseEntry results.
void VelmarisHttpsClient::asyncRegisterHomeDock(const Metadata&, Completion<PoseEntry>) {
    throw UnsupportedCommandException("");
}

// The entry is not looked up, so an unknown dock also throws this exception and no other.
void VelmarisHttpsClient::asyncEditHomeDock(const PoseEntry&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// An empty name throws the same as any other.
void VelmarisHttpsClient::asyncEraseHomeDock(const std::string&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No docks are cleared.
void VelmarisHttpsClient::asyncClearHomeDocks(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The source is not read; every source throws.
void VelmarisHttpsClient::asyncGetAuxLocalizationStatus(AuxLocalizationSource,
                                                        Completion<AuxLocalizationStatus>) {
    throw UnsupportedCommandException("");
}

// Even with Completion<Void>, which carries no result value, the call throws rather than
// completing.
void VelmarisHttpsClient::asyncPublishAuxiliaryPose(const std::string&, const Pose&,
                                                    Completion<Void>) {
    throw UnsupportedCommandException("");
}

// No sweep action starts, and no MoveActionInfo is produced for the caller to follow.
void VelmarisHttpsClient::asyncSweepSpot(const Location&, Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// An empty list of locations throws the same as a full one, and the options are not read.
void VelmarisHttpsClient::asyncMoveTo(const std::vector<Location>&, const MoveOptions&,
                                      Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The direction and options are not read; no motion starts.
void VelmarisHttpsClient::asyncMoveBy(const Direction&, const MoveOptions&,
                                      Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The float is not read, so any value, NaN included, gives the same throw.
void VelmarisHttpsClient::asyncMoveByTheta(float, const MoveOptions&, Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// Both rotation calls, absolute and relative, throw alike.
void VelmarisHttpsClient::asyncRotateTo(const Rotation&, const RotateActionOptions&,
                                        Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// No rotation action is created.
void VelmarisHttpsClient::asyncRotate(const Rotation&, const RotateActionOptions&,
                                      Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The elevator name is not read, and the options are not read.
void VelmarisHttpsClient::asyncEnterElevator(const std::string&, const EnterElevatorActionOptions&,
                                             Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// Neither the name, the location nor the options affect the outcome.
void VelmarisHttpsClient::asyncLeaveElevator(const std::string&, const Location&,
                                             const LeaveElevatorActionOptions&,
                                             Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The rectangle is not read, and no recovery action starts.
void VelmarisHttpsClient::asyncRecoverLocalization(const RectangleF&,
                                                   const RecoverLocalizationOptions&,
                                                   Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// Recovery by dock throws just as recovery by area does.
void VelmarisHttpsClient::asyncRecoverLocalizationByDock(Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The flag is ignored, and no velocity-control action is opened.
void VelmarisHttpsClient::asyncVelocityControl(VelocityControlFlag, Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// A caller that polls the current action through this client gets this exception on each poll.
void VelmarisHttpsClient::asyncGetCurrentAction(Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The tag pose and the optional pose are both unread.
void VelmarisHttpsClient::asyncMoveToTag(const VisualTagPose&, const boost::optional<Pose>&,
                                         Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// No backing-up action starts.
void VelmarisHttpsClient::asyncBackUpAfterMoveToTag(const BackFromTagOptions&,
                                                    Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The throw comes before any empty or filled optional Imu.
void VelmarisHttpsClient::asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>>) {
    throw UnsupportedCommandException("");
}

// Any ArtifactUsage value throws; no areas are listed.
void VelmarisHttpsClient::asyncGetRectangleAreas(ArtifactUsage,
                                                 Completion<std::vector<RectangleArea>>) {
    throw UnsupportedCommandException("");
}

// The area is not added, and no bool result comes back.
void VelmarisHttpsClient::asyncAddRectangleArea(ArtifactUsage, const RectangleArea&,
                                                Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Editing throws just as adding does.
void VelmarisHttpsClient::asyncEditRectangleArea(ArtifactUsage, const RectangleArea&,
                                                 Completion<bool>) {
    throw UnsupportedCommandException("");
}

// An empty vector throws just as a full one does.
void VelmarisHttpsClient::asyncAddRectangleAreas(ArtifactUsage, const std::vector<RectangleArea>&,
                                                 Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No areas of any usage are cleared.
void VelmarisHttpsClient::asyncClearRectangleAreas(ArtifactUsage, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No lines are listed, for any usage.
void VelmarisHttpsClient::asyncGetLines(ArtifactUsage, Completion<std::vector<Line>>) {
    throw UnsupportedCommandException("");
}

// The line is not added.
void VelmarisHttpsClient::asyncAddLine(ArtifactUsage, const Line&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The id is not read, so 0 or an unknown id throws the same.
void VelmarisHttpsClient::asyncRemoveLineById(ArtifactUsage, unsigned int, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No lines are cleared.
void VelmarisHttpsClient::asyncClearLines(ArtifactUsage, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Moving one line and moving several both throw.
void VelmarisHttpsClient::asyncMoveLine(ArtifactUsage, const Line&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The vector is not read.
void VelmarisHttpsClient::asyncMoveLines(ArtifactUsage, const std::vector<Line>&,
                                         Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No monitor areas are listed.
void VelmarisHttpsClient::asyncGetMapDiscrepancyMonitorAreas(Completion<std::vector<RectangleF>>) {
    throw UnsupportedCommandException("");
}

// The rectangle is not added.
void VelmarisHttpsClient::asyncAddMapDiscrepancyMonitorArea(const RectangleF&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The whole batch fails as one throw; none of it is added.
void VelmarisHttpsClient::asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                                             Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No areas are removed, even ones that exist.
void VelmarisHttpsClient::asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                                                Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Nothing is cleared.
void VelmarisHttpsClient::asyncClearMapDiscrepancyMonitorAreas(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No POI map is returned, not even an empty one.
void VelmarisHttpsClient::asyncGetPOIs(Completion<std::map<std::string, PoseEntry>>) {
    throw UnsupportedCommandException("");
}

// The given map is not read; an empty map throws too.
void VelmarisHttpsClient::asyncSetPOIs(const std::map<std::string, PoseEntry>&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// Both asyncAddPOI overloads throw, whichever one overload resolution picks.
void VelmarisHttpsClient::asyncAddPOI(const PoseEntry&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The name and metadata are not read, and no PoseEntry results.
void VelmarisHttpsClient::asyncAddPOI(const std::string&, const Metadata&, Completion<PoseEntry>) {
    throw UnsupportedCommandException("");
}

// The entry is not looked up.
void VelmarisHttpsClient::asyncEditPOI(const PoseEntry&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No pair is returned for any name, the empty one included.
void VelmarisHttpsClient::asyncQueryPOI(const std::string&,
                                        Completion<std::pair<std::string, PoseEntry>>) {
    throw UnsupportedCommandException("");
}

// The pose is not read, and no closest POI is searched for.
void VelmarisHttpsClient::asyncQueryClosestPOI(const Pose&,
                                               Completion<std::pair<std::string, PoseEntry>>) {
    throw UnsupportedCommandException("");
}

// The name is not read.
void VelmarisHttpsClient::asyncErasePOI(const std::string&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No POIs are cleared.
void VelmarisHttpsClient::asyncClearPOIs(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// No POIs are adjusted.
void VelmarisHttpsClient::asyncAdjustPOIs(Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The throw comes before any empty optional tag pose.
void VelmarisHttpsClient::asyncGetTagPose(Completion<boost::optional<VisualTagPose>>) {
    throw UnsupportedCommandException("");
}

// Neither location nor the float is read, and no target is searched for.
void VelmarisHttpsClient::asyncSearchAttainableTarget(const Location&, const Location&, float,
                                                      Completion<Location>) {
    throw UnsupportedCommandException("");
}

// No sweep starts.
void VelmarisHttpsClient::asyncStartSweep(Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// Both asyncGoHome overloads, with and without options, throw.
void VelmarisHttpsClient::asyncGoHome(const GoHomeOptions&, Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The overload without options throws too, without reading anything.
void VelmarisHttpsClient::asyncGoHome(Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The sweep options are not read.
void VelmarisHttpsClient::asyncStartRegionSweep(const SweepMotionOptions&,
                                                Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The path is not read; an empty path throws too.
void VelmarisHttpsClient::asyncStartFollowPathSweep(const Path&, Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// Empty inner or outer vectors throw the same.
void VelmarisHttpsClient::asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>&,
                                                     Completion<MoveActionInfo>) {
    throw UnsupportedCommandException("");
}

// The floor status is not sent.
void VelmarisHttpsClient::asyncUpdateRobotFloorStatus(const RobotFloorStatus&, Completion<bool>) {
    throw UnsupportedCommandException("");
}

// The throw comes before any empty optional, so "no status" is never reported as an empty result.
void VelmarisHttpsClient::asyncGetRobotFloorStatus(Completion<boost::optional<RobotFloorStatus>>) {
    throw UnsupportedCommandException("");
}

}  // namespace vexa::robot_platforms::detail
