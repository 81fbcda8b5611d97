/*
 * Implements the line-protocol client. Each operation, apart from the refused ones, names a
 * controller command, packs its arguments and hands both to asyncRequest. asyncRequest builds a
 * VelmarisTcpRequest, picks the reply handler from the completion's result type, and queues the
 * request on the shared VelmarisTcpConnection, attaching the calling thread's deadline when there
 * is one. The connection is made in the constructor, connected and started by asyncConnect,
 * stopped by close, and stopped and joined by the destructor. Operations with no command here
 * complete at once with unsupported_command through refuse, and the artifact line operations
 * switch to wall commands for usage 0.
 */
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"

#include <utility>

#include <json/value.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "core/action_status_json.h"
#include "core/direction.h"
#include "core/imu_json.h"
#include "core/line_json.h"
#include "core/location_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "core/sensor_records_json.h"
#include "features/artifact_provider/artifact_usage_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/internal_event_message_json.h"
#include "features/location_provider/aux_localization_status_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/location_provider/map_json.h"
#include "features/location_provider/point_pdf_json.h"
#include "features/location_provider/robot_floor_status_json.h"
#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/motion_planner_codes_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/path_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/region_json.h"
#include "features/sweep_motion_planner/sweep_motion_options_json.h"
#include "features/system_resource/base_health_info_json.h"
#include "features/system_resource/device_info_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "features/system_resource/lidar_extrinsic_calibration_data_json.h"
#include "features/system_resource/network_status_json.h"
#include "features/system_resource/operation_audit_log_json.h"
#include "features/system_resource/power_status_json.h"
#include "features/system_resource/system_resource_codes_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "message/depth_camera/depth_cam_image_feature_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "message/schedule/neighbor_robot_info_json.h"
#include "service/auxiliary_localization_info_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/caller_deadline.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_progress_json.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info_json.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"
#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"
#include "vexa/robot_platforms/tcp_handle/detail/response_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::artifact_provider::ArtifactUsage;
using objects::MapPackage;

// The wall commands serve virtual walls (usage 0); every other usage has the line commands.
const char* wall_or_line(ArtifactUsage usage, const char* wallCommand, const char* lineCommand) {
    // Decides by value alone: wall_or_line(0, "addwall", "addline") gives "addwall", and any
    // non-zero usage, say 3, gives "addline".
    return usage == 0 ? wallCommand : lineCommand;
}

// Operations without a command on this transport answer at once rather than leave their caller
// waiting out its time-out.
template <class Done>
void refuse(const Done& completion) {
    // The completion runs on the caller's thread before the async method returns, with the
    // unsupported_command error and a value-initialised result, such as 0 for Completion<int> or
    // false for Completion<bool>. No request is built or sent.
    completion(velmaris::make_error_code(velmaris::unsupported_command),
               typename completion_result<Done>::type());
}

}  // namespace

// The connection exists from construction, before any host is known, so asyncRequest can hand
// requests to it before asyncConnect runs.
VelmarisTcpClient::VelmarisTcpClient() : connection_(boost::make_shared<VelmarisTcpConnection>()) {}

// The connection is stopped and then joined as the client goes. Copies of connection_ taken by
// asyncRequest can keep the connection object itself alive past this point.
VelmarisTcpClient::~VelmarisTcpClient() {
    connection_->stop();
    connection_->join();
}

// host_ is read and written only under hostMutex_, so a call racing asyncConnect returns either
// the old host or the new one, whole.
std::string VelmarisTcpClient::getHost() {
    boost::lock_guard<boost::mutex> lock(hostMutex_);
    return host_;
}

// The host is recorded before the attempt and kept if the attempt fails, so getHost answers the
// last host asked for, not the last one reached. The port is not kept here.
void VelmarisTcpClient::asyncConnect(
    const std::string& host, int port,
    boost::function<void(const boost::system::error_code&)> callback) {
    {
        boost::lock_guard<boost::mutex> lock(hostMutex_);
        host_ = host;
    }
    // The connect is handed to the connection before start(), so the connection already holds it
    // when its worker begins; `callback` receives the outcome.
    connection_->asyncConnect(host, port, callback);
    connection_->start();
}

// close only stops the connection; the destructor is what joins it.
void VelmarisTcpClient::close() {
    // Stopped twice, as this client has always closed: the second stop finds the socket closed.
    connection_->stop();
    connection_->stop();
}

// Shared by every command. Done is a completion of some T, and T alone selects
// response_handler_<T>, so the way a reply is parsed follows the method's declared completion
// type: Completion<Pose> for getpose, for example, or Completion<bool> for setpose.
template <class Done>
void VelmarisTcpClient::asyncRequest(const std::string& command, const Json::Value& args,
                                     const Done& completion) {
    using T = typename completion_result<Done>::type;
    // A new request is made for each call. It is owned through a shared pointer, so the connection
    // can keep it after this method returns.
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest(command));
    request->setArguments(args);
    // The reply can arrive, and its completion release this client, before the call returns: the
    // connection stays alive through the call, and nothing of the client is touched after it.
    const boost::shared_ptr<VelmarisTcpConnection> connection = connection_;
    // The completion is copied into the bound handler, and the three arguments the connection
    // gives the reply callback are forwarded to handle in order.
    VelmarisTcpConnection::ReplyCallback done =
        boost::bind(&tcp_handle::detail::response_handler_<T>::handle, completion,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3);
    // An awaited call's request lives no longer than its caller waits.
    const boost::optional<system::util::CallerDeadline::Clock::time_point> deadline =
        system::util::CallerDeadline::current();
    // current() is empty when the calling thread has no deadline set. In that case the overload
    // without a deadline is used, and the request carries no time limit from here.
    if (deadline) {
        connection->asyncRequest(request, *deadline, std::move(done));
    } else {
        connection->asyncRequest(request, std::move(done));
    }
}

// The operations, in the interface's order: each names its command and its arguments; the
// completion's type selects the reply handler.

void VelmarisTcpClient::asyncGetStage(const unsigned int& id, Completion<std::string> done) {
    // members pairs each key with the value that follows it, for example members("value", true,
    // "kind", 2) for two keys. The action queries send only the id, under "id".
    asyncRequest("actionstage", members("id", id), done);
}

void VelmarisTcpClient::asyncGetMap(const MapType& type, const RectangleF& area,
                                    const MapKind& kind, Completion<Map> done) {
    // The map requests wrap their inputs in a MapPackage. getmapdata sends type, area and kind;
    // setmapdata sends the map, type, kind and the partial flag.
    asyncRequest("getmapdata", arg(MapPackage(type, area, kind)), done);
}
void VelmarisTcpClient::asyncSetMap(const Map& map, const MapType& type, const MapKind& kind,
                                    bool partially, Completion<bool> done) {
    asyncRequest("setmapdata", arg(MapPackage(map, type, kind, partially)), done);
}
void VelmarisTcpClient::asyncSetMapAndPose(const Pose& pose, const Map& map, const MapType& type,
                                           const MapKind& kind, bool partially,
                                           Completion<bool> done) {
    // map_and_pose combines the same package setmapdata sends with the pose, so map and pose
    // travel in one request.
    asyncRequest("setmapandpose", map_and_pose(MapPackage(map, type, kind, partially), pose), done);
}
void VelmarisTcpClient::asyncGetKnownArea(const MapType& type, const MapKind& kind,
                                          Completion<RectangleF> done) {
    // This package has no area, unlike the one getmapdata sends.
    asyncRequest("getknownarea", arg(MapPackage(type, kind)), done);
}
void VelmarisTcpClient::asyncClearMap(const MapKind& kind, Completion<bool> done) {
    // The kind, as an integer, is the whole argument here, not wrapped under a key the way
    // getupdate and setupdate wrap "kind".
    asyncRequest("clearmap", integer(kind), done);
}
void VelmarisTcpClient::asyncGetMapKinds(Completion<std::vector<MapKind>> done) {
    // kNone marks a command sent without arguments, as used by each argument-free query below.
    asyncRequest("getmapkinds", kNone, done);
}
void VelmarisTcpClient::asyncGetLocation(Completion<Location> done) {
    asyncRequest("getlocation", kNone, done);
}
void VelmarisTcpClient::asyncGetPose(Completion<Pose> done) {
    asyncRequest("getpose", kNone, done);
}
void VelmarisTcpClient::asyncSetPose(const Pose& pose, Completion<bool> done) {
    asyncRequest("setpose", arg(pose), done);
}
void VelmarisTcpClient::asyncGetMapLocalization(Completion<bool> done) {
    asyncRequest("getlocalization", kNone, done);
}
void VelmarisTcpClient::asyncSetMapLocalization(bool value, Completion<bool> done) {
    asyncRequest("setlocalization", members("value", value), done);
}
void VelmarisTcpClient::asyncGetMapUpdate(MapKind kind, Completion<bool> done) {
    asyncRequest("getupdate", members("kind", integer(kind)), done);
}
void VelmarisTcpClient::asyncSetMapUpdate(bool value, MapKind kind, Completion<bool> done) {
    asyncRequest("setupdate", members("value", value, "kind", integer(kind)), done);
}
void VelmarisTcpClient::asyncGetMapLoopClosure(Completion<bool> done) {
    asyncRequest("getloopclosure", kNone, done);
}
void VelmarisTcpClient::asyncSetMapLoopClosure(bool value, Completion<bool> done) {
    asyncRequest("setloopclosure", members("value", value), done);
}
void VelmarisTcpClient::asyncGetLocalizationQuality(Completion<int> done) {
    asyncRequest("getlocalizationquality", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxLocation(Completion<PointPDF> done) {
    asyncRequest("getauxlocation", kNone, done);
}
void VelmarisTcpClient::asyncGetHomePose(Completion<boost::optional<Pose>> done) {
    // The reply may hold no pose, so the completion carries an optional.
    asyncRequest("gethomepose", kNone, done);
}
void VelmarisTcpClient::asyncSetHomePose(Pose pose, Completion<bool> done) {
    asyncRequest("sethomepose", arg(pose), done);
}
void VelmarisTcpClient::asyncGetHomeDocks(Completion<std::vector<PoseEntry>> done) {
    asyncRequest("gethomedocks", kNone, done);
}
void VelmarisTcpClient::asyncSetHomeDocks(const std::vector<PoseEntry>& docks,
                                          Completion<bool> done) {
    // The dock list is the whole argument, not placed under a key.
    asyncRequest("sethomedocks", list_of(docks), done);
}
void VelmarisTcpClient::asyncAddHomeDock(const PoseEntry& dock, Completion<PoseEntry> done) {
    asyncRequest("addhomedock", arg(dock), done);
}
void VelmarisTcpClient::asyncRegisterHomeDock(const Metadata& metadata,
                                              Completion<PoseEntry> done) {
    // Only the metadata is sent, and the reply parses as the new PoseEntry.
    asyncRequest("registerhomedock", members("metadata", metadata), done);
}
void VelmarisTcpClient::asyncEditHomeDock(const PoseEntry& dock, Completion<bool> done) {
    asyncRequest("edithomedock", arg(dock), done);
}
void VelmarisTcpClient::asyncEraseHomeDock(const std::string& name, Completion<bool> done) {
    // The name is the whole argument.
    asyncRequest("erasehomedock", arg(name), done);
}
void VelmarisTcpClient::asyncClearHomeDocks(Completion<bool> done) {
    asyncRequest("clearhomedocks", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxLocalizationStatus(AuxLocalizationSource source,
                                                      Completion<AuxLocalizationStatus> done) {
    asyncRequest("getauxlocalizationstatus", members("source", integer(source)), done);
}
void VelmarisTcpClient::asyncPublishAuxiliaryPose(const std::string& source, const Pose& pose,
                                                  Completion<Void> done) {
    asyncRequest("publishauxiliarypose", members("source", source, "pose", pose), done);
}

// These six queries each name one action by its id and differ only in the command and the reply
// type, ranging from a Path to a float area.
void VelmarisTcpClient::asyncGetRemainingPath(const unsigned int& id, Completion<Path> done) {
    asyncRequest("getremainingpath", members("id", id), done);
}
void VelmarisTcpClient::asyncGetRemainingMilestones(const unsigned int& id, Completion<Path> done) {
    asyncRequest("getremainingmilestones", members("id", id), done);
}
void VelmarisTcpClient::asyncGetActionReason(const unsigned int& id, Completion<std::string> done) {
    asyncRequest("getactionreason", members("id", id), done);
}
void VelmarisTcpClient::asyncGetRunTime(const unsigned int& id, Completion<int> done) {
    asyncRequest("getruntime", members("id", id), done);
}
void VelmarisTcpClient::asyncGetSweepTimeById(const unsigned int& id, Completion<int> done) {
    asyncRequest("getsweeptimebyid", members("id", id), done);
}
void VelmarisTcpClient::asyncGetSweepAreaById(const unsigned int& id, Completion<float> done) {
    asyncRequest("getsweepareabyid", members("id", id), done);
}

// Each motion command below is answered with a MoveActionInfo.
void VelmarisTcpClient::asyncSweepSpot(const Location& point, Completion<MoveActionInfo> done) {
    asyncRequest("sweepspot", members("point", point), done);
}
void VelmarisTcpClient::asyncMoveTo(const std::vector<Location>& points, const MoveOptions& options,
                                    Completion<MoveActionInfo> done) {
    // move_to packs the point list and the options into one argument value.
    asyncRequest("moveto", move_to(points, options), done);
}
void VelmarisTcpClient::asyncMoveBy(const Direction& direction, const MoveOptions& options,
                                    Completion<MoveActionInfo> done) {
    // Shares "moveby" with asyncMoveByTheta. This overload sends the direction as an integer under
    // "direction", the other sends a float under "theta", and both include the options.
    asyncRequest("moveby", members("direction", integer(direction.direction()), "options", options),
                 done);
}
void VelmarisTcpClient::asyncMoveByTheta(float theta, const MoveOptions& options,
                                         Completion<MoveActionInfo> done) {
    asyncRequest("moveby", members("theta", theta, "options", options), done);
}
void VelmarisTcpClient::asyncRotateTo(const Rotation& rotation, const RotateActionOptions& options,
                                      Completion<MoveActionInfo> done) {
    // rotateto and rotate send the same arguments, the yaw under "angle" plus the options; only
    // the command differs.
    asyncRequest("rotateto", members("angle", rotation.yaw(), "options", options), done);
}
void VelmarisTcpClient::asyncRotate(const Rotation& rotation, const RotateActionOptions& options,
                                    Completion<MoveActionInfo> done) {
    asyncRequest("rotate", members("angle", rotation.yaw(), "options", options), done);
}
void VelmarisTcpClient::asyncGetElevatorIDList(Completion<std::vector<std::string>> done) {
    asyncRequest("getelevatoridlist", kNone, done);
}
void VelmarisTcpClient::asyncGetElevatorSchedulingPoses(const std::string& elevatorId,
                                                        ElevatorDoor door,
                                                        Completion<std::vector<Pose>> done) {
    // The elevator commands key the elevator as "elevatorID", written exactly this way.
    asyncRequest("getelevatorschedulingposes", members("elevatorID", elevatorId, "doorflag", door),
                 done);
}
void VelmarisTcpClient::asyncGetPoseRelationToElevator(
    const std::string& elevatorId, PoseToElevatorCalcFlag flag,
    Completion<PositionalRelationToElevator> done) {
    asyncRequest("getposerelationtoelevator",
                 members("elevatorID", elevatorId, "relationCalcFlag", flag), done);
}
void VelmarisTcpClient::asyncEnterElevator(const std::string& elevatorId,
                                           const EnterElevatorActionOptions& options,
                                           Completion<MoveActionInfo> done) {
    asyncRequest("enterelevator", members("options", options, "elevatorID", elevatorId), done);
}
void VelmarisTcpClient::asyncLeaveElevator(const std::string& elevatorId, const Location& target,
                                           const LeaveElevatorActionOptions& options,
                                           Completion<MoveActionInfo> done) {
    asyncRequest("leaveelevator",
                 members("options", options, "elevatorID", elevatorId, "target", target), done);
}
void VelmarisTcpClient::asyncSearchElevatorPath(const std::string& elevatorId, int timeout,
                                                Completion<bool> done) {
    // `timeout` is a controller argument carried in the request. It is separate from any caller
    // deadline that asyncRequest attaches.
    asyncRequest("searchelevatorpath", members("elevatorID", elevatorId, "timeout", timeout), done);
}
void VelmarisTcpClient::asyncCheckOccupied(const Pose& pose, CheckOccupiedKinds kinds,
                                           Completion<bool> done) {
    asyncRequest("checkoccupied", members("pose", pose, "kinds", integer(kinds)), done);
}
void VelmarisTcpClient::asyncRecoverLocalization(const RectangleF& area,
                                                 const RecoverLocalizationOptions& options,
                                                 Completion<MoveActionInfo> done) {
    // Answers an action. The manual variant near the end of this file differs: its completion
    // carries no value.
    asyncRequest("recoverlocalization", members("area", area, "options", options), done);
}
void VelmarisTcpClient::asyncRecoverLocalizationByDock(Completion<MoveActionInfo> done) {
    asyncRequest("recoverlocalizationbydock", kNone, done);
}
void VelmarisTcpClient::asyncVelocityControl(VelocityControlFlag flag,
                                             Completion<MoveActionInfo> done) {
    // The flag is the whole argument.
    asyncRequest("velocitycontrol", arg(flag), done);
}
void VelmarisTcpClient::asyncCancel(const unsigned int& id, Completion<Void> done) {
    // cancelaction, pauseaction and resumeaction each send only the id and answer no value.
    asyncRequest("cancelaction", members("id", id), done);
}
void VelmarisTcpClient::asyncGetStatus(const unsigned int& id, Completion<ActionStatus> done) {
    asyncRequest("actionstatus", members("id", id), done);
}
void VelmarisTcpClient::asyncGetCurrentAction(Completion<MoveActionInfo> done) {
    asyncRequest("getcurrentaction", kNone, done);
}
void VelmarisTcpClient::asyncSearchPath(const Location& target, int timeout,
                                        Completion<Path> done) {
    // As in searchelevatorpath, `timeout` goes to the controller inside the request.
    asyncRequest("searchpath", members("target", target, "timeout", timeout), done);
}
void VelmarisTcpClient::asyncSearchPathByRemote(const Location& begin, const Location& end,
                                                const RemotePathFinderResource& resource,
                                                Completion<RemotePathFinderResult> done) {
    // remote_path_search packs both ends and the resource into one argument value.
    asyncRequest("searchpathbyremote", remote_path_search(begin, end, resource), done);
}
void VelmarisTcpClient::asyncCancelRemotePathfinder(Completion<bool> done) {
    asyncRequest("cancelremotepathfinder", kNone, done);
}
void VelmarisTcpClient::asyncSetMovementEnable(bool value, Completion<bool> done) {
    asyncRequest("setmovementenable", members("value", value), done);
}
void VelmarisTcpClient::asyncGetMovementEnable(Completion<bool> done) {
    asyncRequest("getmovementenable", kNone, done);
}
void VelmarisTcpClient::asyncPause(const unsigned int& id, Completion<Void> done) {
    asyncRequest("pauseaction", members("id", id), done);
}
void VelmarisTcpClient::asyncResume(const unsigned int& id, Completion<Void> done) {
    asyncRequest("resumeaction", members("id", id), done);
}
void VelmarisTcpClient::asyncSetVelocity(const unsigned int& id, float vx, float vy, float omega,
                                         Completion<Void> done) {
    // The three velocity components go as named floats next to the action id.
    asyncRequest("setvelocity", members("id", id, "vx", vx, "vy", vy, "omega", omega), done);
}
void VelmarisTcpClient::asyncEnumSupportedMotionStrategies(
    Completion<std::vector<std::string>> done) {
    asyncRequest("enumsupportedmotionstrategies", kNone, done);
}
void VelmarisTcpClient::asyncMoveToTag(const VisualTagPose& tagPose,
                                       const boost::optional<Pose>& targetPoseToTag,
                                       Completion<MoveActionInfo> done) {
    // Both keys are given. How an empty targetPoseToTag is written depends on the JSON form of the
    // optional.
    asyncRequest("movetotag", members("tagPose", tagPose, "targetPoseToTag", targetPoseToTag),
                 done);
}
void VelmarisTcpClient::asyncBackUpAfterMoveToTag(const BackFromTagOptions& options,
                                                  Completion<MoveActionInfo> done) {
    asyncRequest("backupaftermovetotag", members("options", options), done);
}
void VelmarisTcpClient::asyncDoMultTaskDispatch(boost::optional<Location>& start,
                                                std::vector<Location> passPoints,
                                                boost::optional<Location>& end,
                                                Completion<std::vector<Location>> done) {
    // Sends the optional start and end points with the pass points, and the reply parses as a list
    // of locations.
    asyncRequest("dotaskdispatch",
                 members("startpoint", start, "passpoints", passPoints, "endpoint", end), done);
}
void VelmarisTcpClient::asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>& robots,
                                               Completion<Void> done) {
    // The robot list is the whole argument; VelmarisCorePlatformImpl awaits this request for 5 s.
    asyncRequest("setneighborrobots", list_of(robots), done);
}

void VelmarisTcpClient::asyncGetSystemResource(Completion<SystemResourceInfo> done) {
    asyncRequest("getsystemresource", kNone, done);
}
void VelmarisTcpClient::asyncGetBatteryPercentage(Completion<int> done) {
    // Battery percentage, charging, DC connection and board temperature are refused here and never
    // sent. Power status, below, has its own command.
    refuse(done);
}
void VelmarisTcpClient::asyncGetBatteryIsCharging(Completion<bool> done) {
    refuse(done);
}
void VelmarisTcpClient::asyncGetDCIsConnected(Completion<bool> done) {
    refuse(done);
}
void VelmarisTcpClient::asyncGetPowerStatus(Completion<PowerStatus> done) {
    asyncRequest("getpowerstatus", kNone, done);
}
void VelmarisTcpClient::asyncWakeUp(Completion<Void> done) {
    asyncRequest("wakeup", kNone, done);
}
void VelmarisTcpClient::asyncHibernate(Completion<Void> done) {
    asyncRequest("hibernate", kNone, done);
}
void VelmarisTcpClient::asyncGetBoardTemperature(Completion<int> done) {
    refuse(done);
}
void VelmarisTcpClient::asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo> done) {
    // The reply parses as VelmarisTvqVersionInfo, whose timestamp travels as a 32-bit number.
    asyncRequest("gettvqversion", kNone, done);
}
void VelmarisTcpClient::asyncGetLaserScan(Completion<LaserScan> done) {
    asyncRequest("getlaserscan", kNone, done);
}
void VelmarisTcpClient::asyncGetDeviceInfo(Completion<DeviceInfo> done) {
    asyncRequest("getdeviceinfo", kNone, done);
}
void VelmarisTcpClient::asyncGetImuThreshData(Completion<ImuTreshTestData> done) {
    asyncRequest("getimuthreshtesth", kNone, done);
}
void VelmarisTcpClient::asyncGetImuRawADCData(Completion<IMURawADCData> done) {
    asyncRequest("getimurawdata", kNone, done);
}
void VelmarisTcpClient::asyncRestartModule(RestartMode mode, Completion<bool> done) {
    // The restart mode and the calibration type go as whole arguments through arg, not through
    // integer().
    asyncRequest("restartmodule", arg(mode), done);
}
void VelmarisTcpClient::asyncStartCalibration(CalibrationType type, Completion<Void> done) {
    asyncRequest("startcalibration", arg(type), done);
}
void VelmarisTcpClient::asyncStopCalibration(Completion<Void> done) {
    asyncRequest("stopclabration", kNone, done);
}
void VelmarisTcpClient::asyncSetSystemParameter(const std::string& param, const std::string& value,
                                                Completion<bool> done) {
    asyncRequest("setsystemparameter", members("param", param, "value", value), done);
}
void VelmarisTcpClient::asyncGetSystemParameterVal(const std::string& param,
                                                   Completion<std::string> done) {
    asyncRequest("getsystemparameter", members("param", param), done);
}
void VelmarisTcpClient::asyncGetRobotHealth(Completion<BaseHealthInfo> done) {
    asyncRequest("getrobothealth", kNone, done);
}
void VelmarisTcpClient::asyncClearRobotHealth(int what, Completion<Void> done) {
    asyncRequest("clearrobothealth", arg(what), done);
}
void VelmarisTcpClient::asyncConfigurateNetwork(NetworkMode mode,
                                                const std::map<std::string, std::string>& options,
                                                Completion<bool> done) {
    asyncRequest("confignetwork",
                 members("networkmode", integer(mode), "option", string_map(options)), done);
}
void VelmarisTcpClient::asyncGetNetworkStatus(Completion<NetworkStatus> done) {
    asyncRequest("getnetworkstatus", kNone, done);
}
void VelmarisTcpClient::asyncStartHeartBeat(int timeout, Completion<unsigned int> done) {
    // Four operations share the "heartbeat" command and differ by "operation". start sends a
    // timeout and answers a token; refresh and stop send that token back; synctime sends nothing
    // more and answers raw JSON.
    asyncRequest("heartbeat", members("operation", "start", "timeout", timeout), done);
}
void VelmarisTcpClient::asyncRefreshHeartBeat(unsigned int token, Completion<Void> done) {
    asyncRequest("heartbeat", members("operation", "refresh", "token", token), done);
}
void VelmarisTcpClient::asyncStopHeartBeat(unsigned int token, Completion<Void> done) {
    asyncRequest("heartbeat", members("operation", "stop", "token", token), done);
}
void VelmarisTcpClient::asyncSyncTime(Completion<Json::Value> done) {
    asyncRequest("heartbeat", members("operation", "synctime"), done);
}
void VelmarisTcpClient::asyncGetBinaryConfig(Completion<std::string> done) {
    asyncRequest("getbinaryconfig", kNone, done);
}
void VelmarisTcpClient::asyncGetRobotConfig(Completion<std::string> done) {
    asyncRequest("getrobotconfig", kNone, done);
}
void VelmarisTcpClient::asyncUpdateBinaryConfig(const Json::Value& config, Completion<bool> done) {
    // The two config updates use different keys: "config_to_update" here and "custom_config" for
    // the robot config.
    asyncRequest("updatebinaryconfig", members("config_to_update", config), done);
}
void VelmarisTcpClient::asyncUpdateRobotConfig(const Json::Value& config, Completion<bool> done) {
    asyncRequest("updaterobotconfig", members("custom_config", config), done);
}
void VelmarisTcpClient::asyncSetPrivateConfig(const VelmarisPrivateConfig& config,
                                              Completion<bool> done) {
    asyncRequest("setprivateconfig", arg(config), done);
}
void VelmarisTcpClient::asyncGetPrivateConfig(PrivateConfigType type,
                                              Completion<VelmarisPrivateConfig> done) {
    // The type, as an integer, is the whole argument.
    asyncRequest("getprivateconfig", integer(type), done);
}
void VelmarisTcpClient::asyncGetRobotFeaturesInfo(Completion<std::string> done) {
    asyncRequest("getrobotfeaturesinfo", kNone, done);
}
void VelmarisTcpClient::asyncSendInternalEvent(const InternalEventMessage& event,
                                               Completion<Void> done) {
    asyncRequest("sendinternalevent", arg(event), done);
}
void VelmarisTcpClient::asyncGetOperationAuditLogs(
    Completion<std::vector<OperationAuditLog>> done) {
    asyncRequest("getoperationauditlogs", kNone, done);
}
void VelmarisTcpClient::asyncSendAndRecvUserDefinedCBUSMessage(
    const RequestUserDefinedObject& message, Completion<ResponseUserDefinedObject> done) {
    // The user-defined message goes as the whole argument, and the reply parses as
    // ResponseUserDefinedObject.
    asyncRequest("sendandrecvuserdefinedcbusmessage", arg(message), done);
}
void VelmarisTcpClient::asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>> done) {
    asyncRequest("getimuinrobotcoordinate", kNone, done);
}

void VelmarisTcpClient::asyncGetRectangleAreas(ArtifactUsage usage,
                                               Completion<std::vector<RectangleArea>> done) {
    // Every rectangle-area command sends "usage" and has no wall variant, unlike the line commands
    // below.
    asyncRequest("getrectangleareas", members("usage", usage), done);
}
void VelmarisTcpClient::asyncAddRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                              Completion<bool> done) {
    asyncRequest("addrectanglearea", members("area", area, "usage", usage), done);
}
void VelmarisTcpClient::asyncEditRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                               Completion<bool> done) {
    asyncRequest("editrectanglearea", members("area", area, "usage", usage), done);
}
void VelmarisTcpClient::asyncAddRectangleAreas(ArtifactUsage usage,
                                               const std::vector<RectangleArea>& areas,
                                               Completion<bool> done) {
    asyncRequest("addrectangleareas", members("areas", list_of(areas), "usage", usage), done);
}
void VelmarisTcpClient::asyncRemoveRectangleAreaByIds(ArtifactUsage usage,
                                                      const std::vector<unsigned int>& ids,
                                                      Completion<bool> done) {
    asyncRequest("removerectangleareabyids", members("ids", list_of(ids), "usage", usage), done);
}
void VelmarisTcpClient::asyncClearRectangleAreas(ArtifactUsage usage, Completion<bool> done) {
    asyncRequest("clearrectangleareas", members("usage", usage), done);
}
void VelmarisTcpClient::asyncGetLines(ArtifactUsage usage, Completion<std::vector<Line>> done) {
    // The arguments also differ between walls and lines. Usage 0 sends "getwalls" with no
    // arguments, while usage 1 sends "getlines" with "usage" set to 1.
    asyncRequest(wall_or_line(usage, "getwalls", "getlines"),
                 usage == 0 ? kNone : members("usage", usage), done);
}
void VelmarisTcpClient::asyncAddLine(ArtifactUsage usage, const Line& line, Completion<bool> done) {
    // Here both variants carry "usage", including 0 for walls.
    asyncRequest(wall_or_line(usage, "addwall", "addline"), members("line", line, "usage", usage),
                 done);
}
void VelmarisTcpClient::asyncAddLines(ArtifactUsage usage, const std::vector<Line>& lines,
                                      Completion<bool> done) {
    asyncRequest(wall_or_line(usage, "addwalls", "addlines"),
                 members("lines", lines, "usage", usage), done);
}
void VelmarisTcpClient::asyncRemoveLineById(ArtifactUsage usage, unsigned int id,
                                            Completion<bool> done) {
    // Removing by id becomes "clearwallbyid" for walls and "removelinebyid" for other usages.
    asyncRequest(wall_or_line(usage, "clearwallbyid", "removelinebyid"),
                 members("id", id, "usage", usage), done);
}
void VelmarisTcpClient::asyncClearLines(ArtifactUsage usage, Completion<bool> done) {
    // Like asyncGetLines: no arguments for walls, the usage for lines.
    asyncRequest(wall_or_line(usage, "clearwalls", "clearlines"),
                 usage == 0 ? kNone : members("usage", usage), done);
}
void VelmarisTcpClient::asyncMoveLine(ArtifactUsage usage, const Line& line,
                                      Completion<bool> done) {
    // moveline and movelines have no wall command; usage 0 goes under "usage" like any other
    // value.
    asyncRequest("moveline", members("line", line, "usage", usage), done);
}
void VelmarisTcpClient::asyncMoveLines(ArtifactUsage usage, const std::vector<Line>& lines,
                                       Completion<bool> done) {
    asyncRequest("movelines", members("lines", lines, "usage", usage), done);
}
void VelmarisTcpClient::asyncGetMapDiscrepancyMonitorAreas(
    Completion<std::vector<RectangleF>> done) {
    // The monitor-area commands take no usage. A single area goes through arg and a list through
    // list_of.
    asyncRequest("getmapdiscrepancymonitorareas", kNone, done);
}
void VelmarisTcpClient::asyncAddMapDiscrepancyMonitorArea(const RectangleF& area,
                                                          Completion<bool> done) {
    asyncRequest("addmapdiscrepancymonitorarea", arg(area), done);
}
void VelmarisTcpClient::asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas,
                                                           Completion<bool> done) {
    asyncRequest("addmapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisTcpClient::asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas,
                                                              Completion<bool> done) {
    asyncRequest("removemapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisTcpClient::asyncClearMapDiscrepancyMonitorAreas(Completion<bool> done) {
    asyncRequest("clearmapdiscrepancymonitorareas", kNone, done);
}

void VelmarisTcpClient::asyncGetPOIs(Completion<std::map<std::string, PoseEntry>> done) {
    asyncRequest("getpois", kNone, done);
}
void VelmarisTcpClient::asyncSetPOIs(const std::map<std::string, PoseEntry>& pois,
                                     Completion<bool> done) {
    // The whole name-to-entry map is the argument.
    asyncRequest("setpois", arg(pois), done);
}
void VelmarisTcpClient::asyncAddPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest("addpoi", arg(poi), done);
}
void VelmarisTcpClient::asyncAddPOI(const std::string& name, const Metadata& metadata,
                                    Completion<PoseEntry> done) {
    // This overload sends a name and metadata to "addpoioncurrentpose" and answers the stored
    // entry. The overload above sends a full entry and answers bool.
    asyncRequest("addpoioncurrentpose", members("name", name, "metadata", metadata), done);
}
void VelmarisTcpClient::asyncEditPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest("editpoi", arg(poi), done);
}
void VelmarisTcpClient::asyncQueryPOI(const std::string& name,
                                      Completion<std::pair<std::string, PoseEntry>> done) {
    // Both POI queries answer a name-and-entry pair: querypoi sends a name, queryclosestpoi sends
    // a pose.
    asyncRequest("querypoi", arg(name), done);
}
void VelmarisTcpClient::asyncQueryClosestPOI(const Pose& pose,
                                             Completion<std::pair<std::string, PoseEntry>> done) {
    asyncRequest("queryclosestpoi", arg(pose), done);
}
void VelmarisTcpClient::asyncErasePOI(const std::string& name, Completion<bool> done) {
    asyncRequest("erasepoi", arg(name), done);
}
void VelmarisTcpClient::asyncClearPOIs(Completion<bool> done) {
    asyncRequest("clearpois", kNone, done);
}
void VelmarisTcpClient::asyncAdjustPOIs(Completion<bool> done) {
    asyncRequest("adjustpois", kNone, done);
}
void VelmarisTcpClient::asyncGetTagPose(Completion<boost::optional<VisualTagPose>> done) {
    asyncRequest("gettagpose", kNone, done);
}
void VelmarisTcpClient::asyncSearchAttainableTarget(const Location& start, const Location& end,
                                                    float distance, Completion<Location> done) {
    // "serach" is the controller's spelling, in the command and in the key.
    asyncRequest("serachattainabletarget",
                 members("start", start, "end", end, "serachdistance", distance), done);
}

void VelmarisTcpClient::asyncStartSweep(Completion<MoveActionInfo> done) {
    asyncRequest("startsweep", kNone, done);
}
void VelmarisTcpClient::asyncGoHome(const GoHomeOptions& options, Completion<MoveActionInfo> done) {
    // Both go-home overloads send "backhome". This one sends the options as the whole argument;
    // the other sends no arguments.
    asyncRequest("backhome", arg(options), done);
}
void VelmarisTcpClient::asyncGoHome(Completion<MoveActionInfo> done) {
    asyncRequest("backhome", kNone, done);
}

void VelmarisTcpClient::asyncGetSensors(Completion<std::vector<ImpactSensorInfo>> done) {
    asyncRequest("getsensors", kNone, done);
}
void VelmarisTcpClient::asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>> done) {
    asyncRequest("getsensorvalues", kNone, done);
}
void VelmarisTcpClient::asyncGetSensorValuesById(const std::vector<int>& ids,
                                                 Completion<std::vector<ImpactSensorValue>> done) {
    // The id list goes under "sensors", while the single-value query keys its id as "sensorId".
    asyncRequest("getsensorvaluesbyid", members("sensors", list_of(ids)), done);
}
void VelmarisTcpClient::asyncGetSensorValue(int id, Completion<ImpactSensorValue> done) {
    asyncRequest("getsensorvalue", members("sensorId", id), done);
}

void VelmarisTcpClient::asyncGetUpdateInfo(Completion<UpdateInfo> done) {
    // The reply parses as UpdateInfo through the four keys of its JSON form; the progress reply
    // below parses as UpdateProgress.
    asyncRequest("getfirmwareinfo", kNone, done);
}
void VelmarisTcpClient::asyncStartFirmwareUpdate(Completion<bool> done) {
    asyncRequest("startfirmwareupdate", kNone, done);
}
void VelmarisTcpClient::asyncGetFirmwareUpdateProgress(Completion<UpdateProgress> done) {
    asyncRequest("getfirmwareprogress", kNone, done);
}
void VelmarisTcpClient::asyncDiagnosisRequest(const std::string& command, const Json::Value& args,
                                              Completion<Json::Value> done) {
    // A pass-through: the command and its JSON arguments are sent as given, and the reply comes
    // back as raw JSON. customer_log below has the same shape.
    asyncRequest("diagnosis", members("command", command, "args", args), done);
}
void VelmarisTcpClient::asyncGetRobotTrack(int count, Completion<Path> done) {
    asyncRequest("getrobottrack", members("count", count), done);
}
void VelmarisTcpClient::asyncGetSweepArea(Completion<float> done) {
    asyncRequest("getsweeparea", kNone, done);
}
void VelmarisTcpClient::asyncStartRegionSweep(const SweepMotionOptions& options,
                                              Completion<MoveActionInfo> done) {
    asyncRequest("startregionsweep", members("options", options), done);
}
void VelmarisTcpClient::asyncInsertRegions(const std::vector<Region>& regions,
                                           Completion<Void> done) {
    asyncRequest("insertregions", members("regions", list_of(regions)), done);
}
void VelmarisTcpClient::asyncRemoveRegions(const std::vector<unsigned long>& ids,
                                           Completion<Void> done) {
    // The region ids are unsigned long and pass through low_32_bits before they are sent under
    // "ids".
    asyncRequest("removeregions", members("ids", low_32_bits(ids)), done);
}
void VelmarisTcpClient::asyncUpdateRegions(const std::vector<Region>& regions,
                                           Completion<Void> done) {
    asyncRequest("updateregions", members("regions", list_of(regions)), done);
}
void VelmarisTcpClient::asyncGetRegions(Completion<std::vector<Region>> done) {
    asyncRequest("getregions", kNone, done);
}
void VelmarisTcpClient::asyncGetSweepingRegions(Completion<std::vector<Region>> done) {
    asyncRequest("getsweepingregions", kNone, done);
}
void VelmarisTcpClient::asyncStartFollowPathSweep(const Path& path,
                                                  Completion<MoveActionInfo> done) {
    asyncRequest("startfollowpathsweep", members("path", path), done);
}
void VelmarisTcpClient::asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>& paths,
                                                   Completion<MoveActionInfo> done) {
    asyncRequest("startfollowpathssweep", members("paths", list_of(paths)), done);
}
void VelmarisTcpClient::asyncGetPaintedSweepPath(Completion<Path> done) {
    asyncRequest("getpaintedsweeppath", kNone, done);
}
void VelmarisTcpClient::asyncGetPaintedSweepPaths(Completion<std::vector<Path>> done) {
    asyncRequest("getpaintedsweeppaths", kNone, done);
}
void VelmarisTcpClient::asyncVoiceRespond(Completion<Void> done) {
    asyncRequest("voicerespond", kNone, done);
}
void VelmarisTcpClient::asyncGetStatistics(StatisticsOption option, Completion<Json::Value> done) {
    // The option is sent as an integer, and the statistics come back as raw JSON.
    asyncRequest("getstatistics", members("option", integer(option)), done);
}
void VelmarisTcpClient::asyncStartFirmwareUpgrade(const std::vector<unsigned char>& binary,
                                                  Completion<Void> done) {
    // The firmware image bytes go under "binary" inside the request itself.
    asyncRequest("startfwupgrade", members("binary", binary), done);
}
void VelmarisTcpClient::asyncPublishSensorData(const std::string& topic,
                                               const std::string& dataType, const Json::Value& data,
                                               Completion<Void> done) {
    asyncRequest("publishsensordata", members("topic", topic, "datatype", dataType, "data", data),
                 done);
}

void VelmarisTcpClient::asyncGetDisabledSensorsMaskData(
    Completion<std::vector<DisabledSensorMaskData>> done) {
    asyncRequest("getdisabledsensorsmaskdata", kNone, done);
}
void VelmarisTcpClient::asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>& data,
                                                    Completion<bool> done) {
    // The mask list goes under "mask_ctrl_data".
    asyncRequest("setsensorsmaskctrldata", members("mask_ctrl_data", list_of(data)), done);
}
void VelmarisTcpClient::asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>> done) {
    asyncRequest("getsensorsbriefinfo", kNone, done);
}
void VelmarisTcpClient::asyncShutdownOstrivan(const OstrivanShutdownParam& param,
                                              Completion<bool> done) {
    asyncRequest("shutdownostrivan", members("ostrivan_shutdown_param", param), done);
}
void VelmarisTcpClient::asyncCustomerLogRequest(const std::string& command, const Json::Value& args,
                                                Completion<Json::Value> done) {
    asyncRequest("customer_log", members("command", command, "args", args), done);
}
void VelmarisTcpClient::asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult> done) {
    asyncRequest("beginlidarautotweak", kNone, done);
}
void VelmarisTcpClient::asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus> done) {
    asyncRequest("getlidarautotweakstatus", kNone, done);
}
void VelmarisTcpClient::asyncAcceptLidarTweakResult(Completion<bool> done) {
    asyncRequest("acceptlidartweakresult", kNone, done);
}
void VelmarisTcpClient::asyncResetLidarTweakResult(Completion<Void> done) {
    asyncRequest("resetlidartweakresult", kNone, done);
}
void VelmarisTcpClient::asyncCancelLidarTweak(Completion<Void> done) {
    asyncRequest("cancellidartweak", kNone, done);
}
void VelmarisTcpClient::asyncGetCameraImage(CameraType type,
                                            Completion<std::vector<unsigned char>> done) {
    // The camera type is sent as an integer, and the image comes back as bytes.
    asyncRequest("getcameraimage", members("camera_type", integer(type)), done);
}
void VelmarisTcpClient::asyncGetDynamicObstacleDistance(Completion<float> done) {
    asyncRequest("getdynamicobstacledistance", kNone, done);
}
void VelmarisTcpClient::asyncGetCorridorBoundaries(float minLength, float maxDistance,
                                                   Completion<std::vector<Line>> done) {
    // Both bounds go as floats under snake_case keys.
    asyncRequest("getcorridorboundaries",
                 members("min_length", minLength, "max_distance", maxDistance), done);
}
void VelmarisTcpClient::asyncLidarExtrinsicCalibrationStart(Completion<Void> done) {
    asyncRequest("lidarextrinsiccalibrationstart", kNone, done);
}
void VelmarisTcpClient::asyncLidarExtrinsicCalibrationDone(
    Completion<LidarExtrinsicCalibrationData> done) {
    asyncRequest("lidarextrinsiccalibrationdone", kNone, done);
}

void VelmarisTcpClient::asyncGetMappingStatus(Completion<AuxiliaryMappingStatus> done) {
    asyncRequest("getmappingstatus", kNone, done);
}
void VelmarisTcpClient::asyncSetMappingStatus(AuxiliaryMappingStatus status,
                                              Completion<bool> done) {
    // The status is sent as an integer, and the getter's reply parses back into
    // AuxiliaryMappingStatus.
    asyncRequest("setmappingstatus", members("status", integer(status)), done);
}

void VelmarisTcpClient::asyncMakeObservation(const TimedPose& pose, Completion<Void> done) {
    asyncRequest("makeobservation", members("pose", pose), done);
}
void VelmarisTcpClient::asyncMakeKeyFrameObservation(const KeyFramePose& pose,
                                                     Completion<Void> done) {
    asyncRequest("makekeyframeobservation", members("pose", pose), done);
}
void VelmarisTcpClient::asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>& poses,
                                        Completion<bool> done) {
    // pairs_of packs the pose pairs; the key-frame update below sends its poses without a helper.
    asyncRequest("updatepose", members("poses", pairs_of(poses)), done);
}
void VelmarisTcpClient::asyncUpdateKeyFramePose(const std::vector<KeyFramePose>& poses,
                                                Completion<bool> done) {
    asyncRequest("updatekeyframepose", members("poses", poses), done);
}
void VelmarisTcpClient::asyncQueryLocalization(Completion<std::vector<WeightedPose>> done) {
    asyncRequest("querylocalization", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo> done) {
    asyncRequest("getauxiliarylocationinfo", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>> done) {
    asyncRequest("getauxiliaryevents", kNone, done);
}

void VelmarisTcpClient::asyncUpdateRobotFloorStatus(const RobotFloorStatus& status,
                                                    Completion<bool> done) {
    // The floor status is the whole argument. Its getter may answer nothing, so that completion
    // carries an optional.
    asyncRequest("updaterobotfloorstatus", arg(status), done);
}
void VelmarisTcpClient::asyncGetRobotFloorStatus(
    Completion<boost::optional<RobotFloorStatus>> done) {
    asyncRequest("getrobotfloorstatus", kNone, done);
}
void VelmarisTcpClient::asyncGetDepthCameraSnapshots(
    Completion<std::vector<DepthCamImageFeature>> done) {
    asyncRequest("getdepthcamerafeatures", kNone, done);
}
void VelmarisTcpClient::asyncGetDepthCameraInfos(
    Completion<std::map<std::string, DepthCameraInfo>> done) {
    asyncRequest("getdepthcamerainfos", kNone, done);
}
void VelmarisTcpClient::asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics& extrinsics,
                                                      Completion<bool> done) {
    asyncRequest("setdepthcameraextrinsics", arg(extrinsics), done);
}
void VelmarisTcpClient::asyncRecoverlocalizationbymanual(const RectangleF& area,
                                                         const RecoverLocalizationOptions& options,
                                                         Completion<Void> done) {
    // Answers no value. VelmarisPlatformCalls uses this request, the status query and the cancel
    // below for manual relocalisation.
    asyncRequest("recoverlocalizationbymanual", members("area", area, "options", options), done);
}
void VelmarisTcpClient::asyncGetManualReLocalizationStatus(Completion<ActionStatus> done) {
    asyncRequest("getmanualrelocalizaitonstatus", kNone, done);
}
void VelmarisTcpClient::asyncCancelManualReLocalization(Completion<Void> done) {
    asyncRequest("abortmanualrelocalizaiton", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
