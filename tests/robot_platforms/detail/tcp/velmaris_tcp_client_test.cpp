// The line-protocol client against the simulated controller: the request every operation sends
// (command and arguments, for all 189 commands), the operations without a command, connect and
// close, and the client's own lifetime.
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "core/line_json.h"
#include "core/location_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "core/sensor_records_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "features/internal_event_message_json.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/location_provider/map_json.h"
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
#include "features/system_resource/velmaris_private_config_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "message/schedule/neighbor_robot_info_json.h"
#include "sim/commands.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/sim_connection.h"
#include "support/robot_platforms/tcp_request_shapes.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::await;
using robot_platforms::test::Completed;
using robot_platforms::test::connect;
using robot_platforms::test::expect_request_shapes;
using robot_platforms::test::expected_args;
using robot_platforms::test::form;
using robot_platforms::test::kReplyWait;
using robot_platforms::test::TcpClient;
using robot_platforms::test::TcpShape;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;
// The asynchronous interface that VelmarisTcpClient is used through. The tests bind its members to
// call the client as that interface.
typedef VelmarisAsyncClient Client;

// Argument values the table sends; the nested forms are their own JSON forms.
struct Samples {
    // Only the members set here differ from their defaults; every other sample is
    // default-constructed, and the table sends it as such.
    Samples() {
        // This location is the one that appears in expected texts as the point [1.25,-2.5].
        location = core::Location(1.25, -2.5, 0.0);
        other = core::Location(3.0, 4.0, 0.0);
        // A pose at (1, 2, 0) with 0.5 as its first rotation component. The MoveToTag row expects
        // it as yaw 0.5, with pitch and roll 0.
        pose = core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
        entry.name() = "dock";
        metadata.set("color", "blue");
        line = core::Line(core::Point(0.0f, 0.0f), core::Point(1.0f, 1.0f), 7);
        area = features::location_provider::RectangleF(0.0f, 0.5f, 2.0f, 3.0f);
        // A yaw in moveOptions makes moveto carry a top-level "yaw" beside the options.
        // plainMoveOptions has none, and no "yaw" key appears with it.
        moveOptions.yaw = 1.5;
        path = features::motion_planner::Path(std::vector<core::Location>{location, other});
        // A 2 by 2 bitmap with four cells, stored into the generic map member, so SetMap and
        // SetMapAndPose send a real map body.
        features::location_provider::BitmapMap bitmap =
            features::location_provider::BitmapMap::createMap();
        bitmap.setMapData(0.5f, -1.0f, 2, 2, 0.05f, {0, 100, 255, 0}, 42);
        map = bitmap;
    }

    core::Location location;
    core::Location other;
    core::Pose pose;
    core::PoseEntry entry;
    core::Metadata metadata;
    core::Line line;
    core::VisualTagPose tagPose;
    core::TimedPose timedPose;
    core::KeyFramePose keyFramePose;
    core::SensorMaskCtrlData mask;
    core::OstrivanShutdownParam shutdown;
    features::location_provider::RectangleF area;
    features::location_provider::Map map;
    features::motion_planner::MoveOptions moveOptions;
    features::motion_planner::MoveOptions plainMoveOptions;
    features::motion_planner::RotateActionOptions rotateOptions;
    features::motion_planner::EnterElevatorActionOptions enterOptions;
    features::motion_planner::LeaveElevatorActionOptions leaveOptions;
    features::motion_planner::RecoverLocalizationOptions recoverOptions;
    features::motion_planner::BackFromTagOptions backOptions;
    features::motion_planner::GoHomeOptions goHomeOptions;
    features::motion_planner::RemotePathFinderResource remote;
    features::motion_planner::Path path;
    features::SweepMotionOptions sweepOptions;
    features::Region region;
    features::InternalEventMessage event;
    features::artifact_provider::RectangleArea rectangleArea;
    features::location_provider::RobotFloorStatus floorStatus;
    features::system_resource::VelmarisPrivateConfig privateConfig;
    message::schedule::NeighborRobotInfo neighbor;
    message::depth_camera::DepthCameraExtrinsicsMap extrinsics;
    robot_platforms::objects::RequestUserDefinedObject userMessage;
    // An absent and a present optional location, for DoMultTaskDispatch without and with its end
    // points.
    boost::optional<core::Location> noLocation;
    boost::optional<core::Location> someLocation = core::Location(5.0, 6.0, 0.0);
};

// Every operation that sends a command, in the order of the interface, with the command and the
// arguments the controller must receive.
std::vector<TcpShape> request_shapes(Samples& s) {
    using features::artifact_provider::ArtifactUsage;
    namespace lp = features::location_provider;
    namespace mp = features::motion_planner;
    namespace sr = features::system_resource;
    // Forms used by several rows are rendered once. form gives a value's JSON text, and the rows
    // compare those texts with what the controller receives.
    const std::string pose = form(s.pose);
    const std::string entry = form(s.entry);
    const std::string location = form(s.location);
    const std::string area = form(s.area);
    const std::string line = form(s.line);
    // ArtifactUsage 2 goes out by name, as this quoted string, under "usage".
    const std::string usage2 = "\"schedule_area\"";
    // Action ids the controller never gave and a point of interest it does not hold.
    const boost::system::error_code unknown =
        velmaris::make_error_code(velmaris::invalid_arguments);
    // Each row names the operation, calls it with the completion, and gives the command and
    // argument text the controller must receive, plus the error the reply must carry where one is
    // expected. Expected object texts list their keys in sorted order, as a JsonCpp object keeps
    // them. The rows run in this order, so the action ids that earlier rows start decide which ids
    // later rows can use.
    return {
        {"GetStage", [](TcpClient& c, const Completed& done) { c.asyncGetStage(9u, done); },
         "actionstage", expected_args("{\"id\":9}"), unknown},
        {"GetMap",
         [&s](TcpClient& c, const Completed& done) {
             // GetMap sends the query form of MapPackage: type, kind and the area, without a map.
             c.asyncGetMap(lp::MapTypeBitmap8Bit, s.area, lp::MapKind(10), done);
         },
         "getmapdata", form(objects::MapPackage(lp::MapTypeBitmap8Bit, s.area, lp::MapKind(10)))},
        {"SetMap",
         [&s](TcpClient& c, const Completed& done) {
             // SetMap sends the whole package as its JSON form, with the map body and partially
             // flag included.
             c.asyncSetMap(s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), true, done);
         },
         "setmapdata",
         form(objects::MapPackage(s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), true))},
        {"SetMapAndPose",
         [&s](TcpClient& c, const Completed& done) {
             // The pose is passed first but goes out second: the argument is a two-element array
             // holding the package and then the pose.
             c.asyncSetMapAndPose(s.pose, s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), false,
                                  done);
         },
         "setmapandpose",
         expected_args("[@,@]", {form(objects::MapPackage(s.map, lp::MapTypeBitmap8Bit,
                                                          lp::MapKind(0), false)),
                                 pose})},
        {"GetKnownArea",
         [](TcpClient& c, const Completed& done) {
             // Without an area, the query package carries only type, kind and partially.
             c.asyncGetKnownArea(lp::MapTypeBitmap8Bit, lp::MapKind(0), done);
         },
         "getknownarea", form(objects::MapPackage(lp::MapTypeBitmap8Bit, lp::MapKind(0)))},
        {"ClearMap",
         [](TcpClient& c, const Completed& done) { c.asyncClearMap(lp::MapKind(10), done); },
         "clearmap", expected_args("10")},
        {"GetMapKinds", [](TcpClient& c, const Completed& done) { c.asyncGetMapKinds(done); },
         "getmapkinds", "null"},
        {"GetLocation", [](TcpClient& c, const Completed& done) { c.asyncGetLocation(done); },
         "getlocation", "null"},
        {"GetPose", [](TcpClient& c, const Completed& done) { c.asyncGetPose(done); }, "getpose",
         "null"},
        {"SetPose", [&s](TcpClient& c, const Completed& done) { c.asyncSetPose(s.pose, done); },
         "setpose", pose},
        {"GetMapLocalization",
         [](TcpClient& c, const Completed& done) { c.asyncGetMapLocalization(done); },
         "getlocalization", "null"},
        {"SetMapLocalization",
         [](TcpClient& c, const Completed& done) { c.asyncSetMapLocalization(true, done); },
         "setlocalization", expected_args("{\"value\":true}")},
        {"GetMapUpdate",
         [](TcpClient& c, const Completed& done) { c.asyncGetMapUpdate(lp::MapKind(10), done); },
         "getupdate", expected_args("{\"kind\":10}")},
        {"SetMapUpdate",
         [](TcpClient& c, const Completed& done) {
             // The value comes first in the call, but keys are sorted, so "kind" leads the text.
             c.asyncSetMapUpdate(false, lp::MapKind(0), done);
         },
         "setupdate", expected_args("{\"kind\":0,\"value\":false}")},
        {"GetMapLoopClosure",
         [](TcpClient& c, const Completed& done) { c.asyncGetMapLoopClosure(done); },
         "getloopclosure", "null"},
        {"SetMapLoopClosure",
         [](TcpClient& c, const Completed& done) { c.asyncSetMapLoopClosure(true, done); },
         "setloopclosure", expected_args("{\"value\":true}")},
        {"GetLocalizationQuality",
         [](TcpClient& c, const Completed& done) { c.asyncGetLocalizationQuality(done); },
         "getlocalizationquality", "null"},
        {"GetAuxLocation", [](TcpClient& c, const Completed& done) { c.asyncGetAuxLocation(done); },
         "getauxlocation", "null"},
        {"GetHomePose", [](TcpClient& c, const Completed& done) { c.asyncGetHomePose(done); },
         "gethomepose", "null"},
        {"SetHomePose",
         [&s](TcpClient& c, const Completed& done) { c.asyncSetHomePose(s.pose, done); },
         "sethomepose", pose},
        {"GetHomeDocks", [](TcpClient& c, const Completed& done) { c.asyncGetHomeDocks(done); },
         "gethomedocks", "null"},
        {"SetHomeDocks",
         [&s](TcpClient& c, const Completed& done) {
             // A list of entries goes out as a bare array of their forms, one @ for each entry.
             c.asyncSetHomeDocks({s.entry, s.entry}, done);
         },
         "sethomedocks", expected_args("[@,@]", {entry, entry})},
        {"AddHomeDock",
         [&s](TcpClient& c, const Completed& done) { c.asyncAddHomeDock(s.entry, done); },
         "addhomedock", entry},
        {"RegisterHomeDock",
         [&s](TcpClient& c, const Completed& done) { c.asyncRegisterHomeDock(s.metadata, done); },
         "registerhomedock", expected_args("{\"metadata\":@}", {form(s.metadata)})},
        {"EditHomeDock",
         [&s](TcpClient& c, const Completed& done) { c.asyncEditHomeDock(s.entry, done); },
         "edithomedock", entry},
        {"EraseHomeDock",
         [](TcpClient& c, const Completed& done) { c.asyncEraseHomeDock("dock 2", done); },
         "erasehomedock", expected_args("\"dock 2\"")},
        {"ClearHomeDocks", [](TcpClient& c, const Completed& done) { c.asyncClearHomeDocks(done); },
         "clearhomedocks", "null"},
        {"GetAuxLocalizationStatus",
         [](TcpClient& c, const Completed& done) {
             // AuxLocalizationSource goes out as its plain number under "source".
             c.asyncGetAuxLocalizationStatus(lp::AuxLocalizationSource(3), done);
         },
         "getauxlocalizationstatus", expected_args("{\"source\":3}")},
        {"PublishAuxiliaryPose",
         [&s](TcpClient& c, const Completed& done) {
             // The source name travels as a string beside the pose form; "pose" sorts before
             // "source".
             c.asyncPublishAuxiliaryPose("uwb", s.pose, done);
         },
         "publishauxiliarypose", expected_args("{\"pose\":@,\"source\":\"uwb\"}", {pose})},
        {"GetRemainingPath",
         [](TcpClient& c, const Completed& done) { c.asyncGetRemainingPath(4u, done); },
         "getremainingpath", expected_args("{\"id\":4}"), unknown},
        {"GetRemainingMilestones",
         [](TcpClient& c, const Completed& done) { c.asyncGetRemainingMilestones(4u, done); },
         "getremainingmilestones", expected_args("{\"id\":4}"), unknown},
        {"GetActionReason",
         [](TcpClient& c, const Completed& done) { c.asyncGetActionReason(4294967295u, done); },
         "getactionreason", expected_args("{\"id\":4294967295}"), unknown},
        {"GetRunTime", [](TcpClient& c, const Completed& done) { c.asyncGetRunTime(4u, done); },
         "getruntime", expected_args("{\"id\":4}"), unknown},
        {"GetSweepTimeById",
         [](TcpClient& c, const Completed& done) { c.asyncGetSweepTimeById(4u, done); },
         "getsweeptimebyid", expected_args("{\"id\":4}"), unknown},
        {"GetSweepAreaById",
         [](TcpClient& c, const Completed& done) { c.asyncGetSweepAreaById(4u, done); },
         "getsweepareabyid", expected_args("{\"id\":4}"), unknown},
        {"SweepSpot",
         [&s](TcpClient& c, const Completed& done) { c.asyncSweepSpot(s.location, done); },
         "sweepspot", expected_args("{\"point\":@}", {location})},
        {"MoveTo with a yaw",
         [&s](TcpClient& c, const Completed& done) {
             // Points go out as [x, y] pairs without z, so (1.25, -2.5, 0) becomes [1.25,-2.5] and
             // (3, 4, 0) becomes [3.0,4.0]. The 1.5 yaw set in moveOptions also appears at the top
             // level.
             c.asyncMoveTo({s.location, s.other}, s.moveOptions, done);
         },
         "moveto",
         expected_args("{\"options\":@,\"points\":[[1.25,-2.5],[3.0,4.0]],\"yaw\":1.5}",
                       {form(s.moveOptions)})},
        {"MoveTo without yaw or points",
         [&s](TcpClient& c, const Completed& done) { c.asyncMoveTo({}, s.plainMoveOptions, done); },
         "moveto", expected_args("{\"options\":@,\"points\":null}", {form(s.plainMoveOptions)})},
        {"MoveBy",
         [&s](TcpClient& c, const Completed& done) {
             // TURNLEFT goes out as 3 under "direction". MoveByTheta below shares the moveby
             // command but sends "theta" instead.
             c.asyncMoveBy(core::Direction(core::TURNLEFT), s.plainMoveOptions, done);
         },
         "moveby", expected_args("{\"direction\":3,\"options\":@}", {form(s.plainMoveOptions)})},
        {"MoveByTheta",
         [&s](TcpClient& c, const Completed& done) {
             // 0.25 is exact in a float, so it reaches the text without the widening digits seen
             // in SearchAttainableTarget.
             c.asyncMoveByTheta(0.25f, s.plainMoveOptions, done);
         },
         "moveby", expected_args("{\"options\":@,\"theta\":0.25}", {form(s.plainMoveOptions)})},
        {"RotateTo",
         [&s](TcpClient& c, const Completed& done) {
             // Only the first rotation component travels, as "angle"; the 0.1 and 0.2 of this
             // rotation are not sent.
             c.asyncRotateTo(core::Rotation(0.75, 0.1, 0.2), s.rotateOptions, done);
         },
         "rotateto", expected_args("{\"angle\":0.75,\"options\":@}", {form(s.rotateOptions)})},
        {"Rotate",
         [&s](TcpClient& c, const Completed& done) {
             // Rotate shares RotateTo's argument shape, and a negative angle goes out as it is.
             c.asyncRotate(core::Rotation(-0.75, 0.0, 0.0), s.rotateOptions, done);
         },
         "rotate", expected_args("{\"angle\":-0.75,\"options\":@}", {form(s.rotateOptions)})},
        {"GetElevatorIDList",
         [](TcpClient& c, const Completed& done) { c.asyncGetElevatorIDList(done); },
         "getelevatoridlist", "null"},
        {"GetElevatorSchedulingPoses",
         [](TcpClient& c, const Completed& done) {
             // The door flag is an enum value rendered through its own form under "doorflag".
             c.asyncGetElevatorSchedulingPoses("E1", mp::ElevatorDoor(1), done);
         },
         "getelevatorschedulingposes",
         expected_args("{\"doorflag\":@,\"elevatorID\":\"E1\"}", {form(mp::ElevatorDoor(1))})},
        {"GetPoseRelationToElevator",
         [](TcpClient& c, const Completed& done) {
             // A zero calculation flag is still sent through its form under "relationCalcFlag",
             // not left out.
             c.asyncGetPoseRelationToElevator("E1", mp::PoseToElevatorCalcFlag(0), done);
         },
         "getposerelationtoelevator",
         expected_args("{\"elevatorID\":\"E1\",\"relationCalcFlag\":@}",
                       {form(mp::PoseToElevatorCalcFlag(0))})},
        {"EnterElevator",
         [&s](TcpClient& c, const Completed& done) {
             // Entering sends the elevator id and options; leaving, in the next row, adds the
             // target location.
             c.asyncEnterElevator("E1", s.enterOptions, done);
         },
         "enterelevator",
         expected_args("{\"elevatorID\":\"E1\",\"options\":@}", {form(s.enterOptions)})},
        {"LeaveElevator",
         [&s](TcpClient& c, const Completed& done) {
             // The target location goes out whole through its form, not as an [x, y] pair like
             // moveto's points.
             c.asyncLeaveElevator("E1", s.location, s.leaveOptions, done);
         },
         "leaveelevator",
         expected_args("{\"elevatorID\":\"E1\",\"options\":@,\"target\":@}",
                       {form(s.leaveOptions), location})},
        {"SearchElevatorPath",
         [](TcpClient& c, const Completed& done) { c.asyncSearchElevatorPath("E1", 3000, done); },
         "searchelevatorpath", expected_args("{\"elevatorID\":\"E1\",\"timeout\":3000}")},
        {"CheckOccupied",
         [&s](TcpClient& c, const Completed& done) {
             // CheckOccupiedKinds 6 goes out as the plain number under "kinds".
             c.asyncCheckOccupied(s.pose, mp::CheckOccupiedKinds(6), done);
         },
         "checkoccupied", expected_args("{\"kinds\":6,\"pose\":@}", {pose})},
        {"RecoverLocalization",
         [&s](TcpClient& c, const Completed& done) {
             // The area goes out through the rectangle's own form, beside the recovery options.
             c.asyncRecoverLocalization(s.area, s.recoverOptions, done);
         },
         "recoverlocalization",
         expected_args("{\"area\":@,\"options\":@}", {area, form(s.recoverOptions)})},
        {"RecoverLocalizationByDock",
         [](TcpClient& c, const Completed& done) { c.asyncRecoverLocalizationByDock(done); },
         "recoverlocalizationbydock", "null"},
        {"VelocityControl",
         [](TcpClient& c, const Completed& done) {
             // The flag is the whole argument, in its own form, with no enclosing object.
             c.asyncVelocityControl(mp::VelocityControlFlag(1), done);
         },
         "velocitycontrol", form(mp::VelocityControlFlag(1))},
        // Action 11 is the velocity control just above: the eleventh action the rows start (a move
        // through no points starts none).
        {"Cancel", [](TcpClient& c, const Completed& done) { c.asyncCancel(11u, done); },
         "cancelaction", expected_args("{\"id\":11}")},
        {"GetStatus", [](TcpClient& c, const Completed& done) { c.asyncGetStatus(11u, done); },
         "actionstatus", expected_args("{\"id\":11}")},
        {"GetCurrentAction",
         [](TcpClient& c, const Completed& done) { c.asyncGetCurrentAction(done); },
         "getcurrentaction", "null"},
        {"SearchPath",
         [&s](TcpClient& c, const Completed& done) { c.asyncSearchPath(s.location, 500, done); },
         "searchpath", expected_args("{\"target\":@,\"timeout\":500}", {location})},
        {"SearchPathByRemote",
         [&s](TcpClient& c, const Completed& done) {
             // Begin, end and the remote resource's fields are flattened into one object, with
             // "map_is_update" false for the default resource.
             c.asyncSearchPathByRemote(s.location, s.other, s.remote, done);
         },
         "searchpathbyremote",
         expected_args("{\"begin\":@,\"end\":@,\"eyeshot_map\":@,\"eyeshot_map_pose\":@,"
                       "\"map_is_update\":false,\"robot_pose\":@}",
                       {location, form(s.other), form(s.remote.eyeshot_map),
                        form(s.remote.eyeshot_map_pose), form(s.remote.eyeshot_map_pose)})},
        {"CancelRemotePathfinder",
         [](TcpClient& c, const Completed& done) { c.asyncCancelRemotePathfinder(done); },
         "cancelremotepathfinder", "null"},
        {"SetMovementEnable",
         [](TcpClient& c, const Completed& done) { c.asyncSetMovementEnable(false, done); },
         "setmovementenable", expected_args("{\"value\":false}")},
        {"GetMovementEnable",
         [](TcpClient& c, const Completed& done) { c.asyncGetMovementEnable(done); },
         "getmovementenable", "null"},
        {"Pause", [](TcpClient& c, const Completed& done) { c.asyncPause(11u, done); },
         "pauseaction", expected_args("{\"id\":11}")},
        {"Resume", [](TcpClient& c, const Completed& done) { c.asyncResume(11u, done); },
         "resumeaction", expected_args("{\"id\":11}")},
        {"SetVelocity",
         [](TcpClient& c, const Completed& done) {
             // The action id and the three velocities go out under id, vx, vy and omega: here 3,
             // 0.5, 0.0 and 0.25.
             c.asyncSetVelocity(3u, 0.5f, 0.0f, 0.25f, done);
         },
         "setvelocity", expected_args("{\"id\":3,\"omega\":0.25,\"vx\":0.5,\"vy\":0.0}")},
        {"EnumSupportedMotionStrategies",
         [](TcpClient& c, const Completed& done) { c.asyncEnumSupportedMotionStrategies(done); },
         "enumsupportedmotionstrategies", "null"},
        {"MoveToTag without a target",
         [&s](TcpClient& c, const Completed& done) {
             // Without a target, only the tag pose is sent, and no "targetPoseToTag" key appears.
             c.asyncMoveToTag(s.tagPose, boost::none, done);
         },
         "movetotag", expected_args("{\"tagPose\":@}", {form(s.tagPose)})},
        {"MoveToTag with a target",
         [&s](TcpClient& c, const Completed& done) { c.asyncMoveToTag(s.tagPose, s.pose, done); },
         "movetotag",
         expected_args("{\"tagPose\":@,\"targetPoseToTag\":{\"optional\":true,\"pitch\":0.0,"
                       "\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.5,\"z\":0.0}}",
                       {form(s.tagPose)})},
        {"BackUpAfterMoveToTag",
         [&s](TcpClient& c, const Completed& done) {
             // The back-up options nest under "options".
             c.asyncBackUpAfterMoveToTag(s.backOptions, done);
         },
         "backupaftermovetotag", expected_args("{\"options\":@}", {form(s.backOptions)})},
        {"DoMultTaskDispatch with nothing",
         [&s](TcpClient& c, const Completed& done) {
             // Absent optional ends are left out of the object entirely, and an empty pass-point
             // list goes out as null rather than [].
             c.asyncDoMultTaskDispatch(s.noLocation, {}, s.noLocation, done);
         },
         "dotaskdispatch", expected_args("{\"passpoints\":null}")},
        {"DoMultTaskDispatch with both ends",
         [&s](TcpClient& c, const Completed& done) {
             // A present optional location is written as an object with "optional": true beside x,
             // y and z, while pass points remain [x, y] pairs.
             c.asyncDoMultTaskDispatch(s.someLocation, {s.location}, s.someLocation, done);
         },
         "dotaskdispatch",
         expected_args("{\"endpoint\":{\"optional\":true,\"x\":5.0,\"y\":6.0,\"z\":0.0},"
                       "\"passpoints\":[[1.25,-2.5]],"
                       "\"startpoint\":{\"optional\":true,\"x\":5.0,\"y\":6.0,\"z\":0.0}}")},
        {"SetNeighborRobots with none",
         [](TcpClient& c, const Completed& done) { c.asyncSetNeighborRobots({}, done); },
         "setneighborrobots", "[]"},
        {"SetNeighborRobots",
         [&s](TcpClient& c, const Completed& done) {
             // One neighbour gives a one-element array. An empty neighbour list gave "[]" in the
             // row before, not null.
             c.asyncSetNeighborRobots({s.neighbor}, done);
         },
         "setneighborrobots", expected_args("[@]", {form(s.neighbor)})},
        {"GetSystemResource",
         [](TcpClient& c, const Completed& done) { c.asyncGetSystemResource(done); },
         "getsystemresource", "null"},
        {"GetPowerStatus", [](TcpClient& c, const Completed& done) { c.asyncGetPowerStatus(done); },
         "getpowerstatus", "null"},
        {"WakeUp", [](TcpClient& c, const Completed& done) { c.asyncWakeUp(done); }, "wakeup",
         "null"},
        {"Hibernate", [](TcpClient& c, const Completed& done) { c.asyncHibernate(done); },
         "hibernate", "null"},
        {"GetTVQVersion", [](TcpClient& c, const Completed& done) { c.asyncGetTVQVersion(done); },
         "gettvqversion", "null"},
        {"GetLaserScan", [](TcpClient& c, const Completed& done) { c.asyncGetLaserScan(done); },
         "getlaserscan", "null"},
        {"GetDeviceInfo", [](TcpClient& c, const Completed& done) { c.asyncGetDeviceInfo(done); },
         "getdeviceinfo", "null"},
        {"GetImuThreshData",
         [](TcpClient& c, const Completed& done) { c.asyncGetImuThreshData(done); },
         "getimuthreshtesth", "null"},
        {"GetImuRawADCData",
         [](TcpClient& c, const Completed& done) { c.asyncGetImuRawADCData(done); },
         "getimurawdata", "null"},
        {"RestartModule",
         [](TcpClient& c, const Completed& done) {
             // RestartMode 2 goes out as its number under "restartMode".
             c.asyncRestartModule(sr::RestartMode(2), done);
         },
         "restartmodule", expected_args("{\"restartMode\":2}")},
        {"StartCalibration",
         [](TcpClient& c, const Completed& done) {
             // CalibrationType 1 goes out as its number under "calibration_type".
             c.asyncStartCalibration(sr::CalibrationType(1), done);
         },
         "startcalibration", expected_args("{\"calibration_type\":1}")},
        {"StopCalibration",
         [](TcpClient& c, const Completed& done) { c.asyncStopCalibration(done); },
         "stopclabration", "null"},
        {"SetSystemParameter",
         [](TcpClient& c, const Completed& done) {
             // This same command carries the 16 MiB value in the queued-request test below.
             c.asyncSetSystemParameter("speed", "fast", done);
         },
         "setsystemparameter", expected_args("{\"param\":\"speed\",\"value\":\"fast\"}")},
        {"GetSystemParameterVal",
         [](TcpClient& c, const Completed& done) { c.asyncGetSystemParameterVal("speed", done); },
         "getsystemparameter", expected_args("{\"param\":\"speed\"}")},
        {"GetRobotHealth", [](TcpClient& c, const Completed& done) { c.asyncGetRobotHealth(done); },
         "getrobothealth", "null"},
        {"ClearRobotHealth",
         [](TcpClient& c, const Completed& done) { c.asyncClearRobotHealth(-3, done); },
         "clearrobothealth", expected_args("-3")},
        {"ConfigurateNetwork without options",
         [](TcpClient& c, const Completed& done) {
             // An empty option map goes out as null; the next row shows a filled map as an object.
             c.asyncConfigurateNetwork(sr::NetworkMode(1), {}, done);
         },
         "confignetwork", expected_args("{\"networkmode\":1,\"option\":null}")},
        {"ConfigurateNetwork",
         [](TcpClient& c, const Completed& done) {
             // Each option pair becomes a string member of "option".
             c.asyncConfigurateNetwork(sr::NetworkMode(2), {{"ssid", "lab"}}, done);
         },
         "confignetwork", expected_args("{\"networkmode\":2,\"option\":{\"ssid\":\"lab\"}}")},
        {"GetNetworkStatus",
         [](TcpClient& c, const Completed& done) { c.asyncGetNetworkStatus(done); },
         "getnetworkstatus", "null"},
        {"StartHeartBeat",
         [](TcpClient& c, const Completed& done) { c.asyncStartHeartBeat(5000, done); },
         "heartbeat", expected_args("{\"operation\":\"start\",\"timeout\":5000}")},
        {"RefreshHeartBeat",
         [](TcpClient& c, const Completed& done) { c.asyncRefreshHeartBeat(77u, done); },
         "heartbeat", expected_args("{\"operation\":\"refresh\",\"token\":77}")},
        {"StopHeartBeat",
         [](TcpClient& c, const Completed& done) { c.asyncStopHeartBeat(77u, done); }, "heartbeat",
         expected_args("{\"operation\":\"stop\",\"token\":77}")},
        {"SyncTime", [](TcpClient& c, const Completed& done) { c.asyncSyncTime(done); },
         "heartbeat", expected_args("{\"operation\":\"synctime\"}")},
        {"GetBinaryConfig",
         [](TcpClient& c, const Completed& done) { c.asyncGetBinaryConfig(done); },
         "getbinaryconfig", "null"},
        {"GetRobotConfig", [](TcpClient& c, const Completed& done) { c.asyncGetRobotConfig(done); },
         "getrobotconfig", "null"},
        {"UpdateBinaryConfig",
         [](TcpClient& c, const Completed& done) {
             // The configuration value is wrapped unchanged under "config_to_update", while the
             // robot configuration in the next row goes under "custom_config".
             c.asyncUpdateBinaryConfig(Json::Value("blob"), done);
         },
         "updatebinaryconfig", expected_args("{\"config_to_update\":\"blob\"}")},
        {"UpdateRobotConfig",
         [](TcpClient& c, const Completed& done) {
             // An empty JSON array stays [] inside its wrapper.
             c.asyncUpdateRobotConfig(Json::Value(Json::arrayValue), done);
         },
         "updaterobotconfig", expected_args("{\"custom_config\":[]}")},
        {"SetPrivateConfig",
         [&s](TcpClient& c, const Completed& done) {
             // The private configuration is the whole argument, in its own form.
             c.asyncSetPrivateConfig(s.privateConfig, done);
         },
         "setprivateconfig", form(s.privateConfig)},
        {"GetPrivateConfig",
         [](TcpClient& c, const Completed& done) {
             // The configuration type goes out as a bare number, with no enclosing object.
             c.asyncGetPrivateConfig(sr::PrivateConfigType(2), done);
         },
         "getprivateconfig", expected_args("2")},
        {"GetRobotFeaturesInfo",
         [](TcpClient& c, const Completed& done) { c.asyncGetRobotFeaturesInfo(done); },
         "getrobotfeaturesinfo", "null"},
        {"SendInternalEvent",
         [&s](TcpClient& c, const Completed& done) { c.asyncSendInternalEvent(s.event, done); },
         "sendinternalevent", form(s.event)},
        {"GetOperationAuditLogs",
         [](TcpClient& c, const Completed& done) { c.asyncGetOperationAuditLogs(done); },
         "getoperationauditlogs", "null"},
        {"SendAndRecvUserDefinedCBUSMessage",
         [&s](TcpClient& c, const Completed& done) {
             // The user-defined message is the whole argument, in its own form.
             c.asyncSendAndRecvUserDefinedCBUSMessage(s.userMessage, done);
         },
         "sendandrecvuserdefinedcbusmessage", form(s.userMessage)},
        {"GetImuInRobotCoordinate",
         [](TcpClient& c, const Completed& done) { c.asyncGetImuInRobotCoordinate(done); },
         "getimuinrobotcoordinate", "null"},
        {"GetRectangleAreas",
         [](TcpClient& c, const Completed& done) {
             // Usage 2 is sent by its name, the quoted usage2 text, not by its number.
             c.asyncGetRectangleAreas(ArtifactUsage(2), done);
         },
         "getrectangleareas", expected_args("{\"usage\":" + usage2 + "}")},
        {"AddRectangleArea",
         [&s](TcpClient& c, const Completed& done) {
             // Adding sends the area form beside the usage name.
             c.asyncAddRectangleArea(ArtifactUsage(2), s.rectangleArea, done);
         },
         "addrectanglearea",
         expected_args("{\"area\":@,\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"EditRectangleArea",
         [&s](TcpClient& c, const Completed& done) {
             // Editing sends exactly what adding sends; only the command tells them apart.
             c.asyncEditRectangleArea(ArtifactUsage(2), s.rectangleArea, done);
         },
         "editrectanglearea",
         expected_args("{\"area\":@,\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"AddRectangleAreas",
         [&s](TcpClient& c, const Completed& done) {
             // The plural command nests the areas as an array under "areas".
             c.asyncAddRectangleAreas(ArtifactUsage(2), {s.rectangleArea}, done);
         },
         "addrectangleareas",
         expected_args("{\"areas\":[@],\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"RemoveRectangleAreaByIds",
         [](TcpClient& c, const Completed& done) {
             // Area ids go out as a plain array of numbers.
             c.asyncRemoveRectangleAreaByIds(ArtifactUsage(2), {3u, 4u}, done);
         },
         "removerectangleareabyids", expected_args("{\"ids\":[3,4],\"usage\":" + usage2 + "}")},
        {"ClearRectangleAreas",
         [](TcpClient& c, const Completed& done) {
             c.asyncClearRectangleAreas(ArtifactUsage(2), done);
         },
         "clearrectangleareas", expected_args("{\"usage\":" + usage2 + "}")},
        {"GetLines of walls",
         [](TcpClient& c, const Completed& done) { c.asyncGetLines(ArtifactUsage(0), done); },
         "getwalls", "null"},
        {"GetLines",
         [](TcpClient& c, const Completed& done) { c.asyncGetLines(ArtifactUsage(10), done); },
         "getlines", expected_args("{\"usage\":\"restricted_area\"}")},
        {"AddLine as wall",
         [&s](TcpClient& c, const Completed& done) {
             // Usage 0 picks the wall commands: addwall here, where usage 1 in the next row uses
             // addline. Both still name the usage in the argument.
             c.asyncAddLine(ArtifactUsage(0), s.line, done);
         },
         "addwall", expected_args("{\"line\":@,\"usage\":\"virtual_wall\"}", {line})},
        {"AddLine",
         [&s](TcpClient& c, const Completed& done) {
             // Usage 1 is sent as "virtual_track" through the general line commands.
             c.asyncAddLine(ArtifactUsage(1), s.line, done);
         },
         "addline", expected_args("{\"line\":@,\"usage\":\"virtual_track\"}", {line})},
        {"AddLines as walls",
         [&s](TcpClient& c, const Completed& done) {
             // A line list is sent as the form of the whole vector, not as separate @ entries.
             c.asyncAddLines(ArtifactUsage(0), {s.line}, done);
         },
         "addwalls",
         expected_args("{\"lines\":@,\"usage\":\"virtual_wall\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"AddLines",
         [&s](TcpClient& c, const Completed& done) {
             // Usage 1 takes the general addlines command with the same argument shape as
             // addwalls.
             c.asyncAddLines(ArtifactUsage(1), {s.line}, done);
         },
         "addlines",
         expected_args("{\"lines\":@,\"usage\":\"virtual_track\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"RemoveLineById as wall",
         [](TcpClient& c, const Completed& done) {
             // Removing a wall by id uses clearwallbyid, while usage 1 uses removelinebyid; both
             // carry the id and the usage name.
             c.asyncRemoveLineById(ArtifactUsage(0), 9u, done);
         },
         "clearwallbyid", expected_args("{\"id\":9,\"usage\":\"virtual_wall\"}")},
        {"RemoveLineById",
         [](TcpClient& c, const Completed& done) {
             // Usage 1 removes its line by id through the general command.
             c.asyncRemoveLineById(ArtifactUsage(1), 9u, done);
         },
         "removelinebyid", expected_args("{\"id\":9,\"usage\":\"virtual_track\"}")},
        {"ClearLines of walls",
         [](TcpClient& c, const Completed& done) { c.asyncClearLines(ArtifactUsage(0), done); },
         "clearwalls", "null"},
        {"ClearLines",
         [](TcpClient& c, const Completed& done) { c.asyncClearLines(ArtifactUsage(4), done); },
         "clearlines", expected_args("{\"usage\":\"forbidden_area\"}")},
        {"MoveLine",
         [&s](TcpClient& c, const Completed& done) {
             // MoveLine keeps the moveline command even for usage 0, while getting, adding,
             // removing and clearing with usage 0 switch to wall commands.
             c.asyncMoveLine(ArtifactUsage(0), s.line, done);
         },
         "moveline", expected_args("{\"line\":@,\"usage\":\"virtual_wall\"}", {line})},
        {"MoveLines",
         [&s](TcpClient& c, const Completed& done) {
             // Moving several lines sends the vector's form under "lines".
             c.asyncMoveLines(ArtifactUsage(1), {s.line}, done);
         },
         "movelines",
         expected_args("{\"lines\":@,\"usage\":\"virtual_track\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"GetMapDiscrepancyMonitorAreas",
         [](TcpClient& c, const Completed& done) { c.asyncGetMapDiscrepancyMonitorAreas(done); },
         "getmapdiscrepancymonitorareas", "null"},
        {"AddMapDiscrepancyMonitorArea",
         [&s](TcpClient& c, const Completed& done) {
             // A single area is the whole argument; the plural rows below send bare arrays of
             // areas.
             c.asyncAddMapDiscrepancyMonitorArea(s.area, done);
         },
         "addmapdiscrepancymonitorarea", area},
        {"AddMapDiscrepancyMonitorAreas",
         [&s](TcpClient& c, const Completed& done) {
             // Two areas give a two-element array, with no enclosing object.
             c.asyncAddMapDiscrepancyMonitorAreas({s.area, s.area}, done);
         },
         "addmapdiscrepancymonitorareas", expected_args("[@,@]", {area, area})},
        {"RemoveMapDiscrepancyMonitorAreas",
         [&s](TcpClient& c, const Completed& done) {
             // Removing takes the same bare array of area forms.
             c.asyncRemoveMapDiscrepancyMonitorAreas({s.area}, done);
         },
         "removemapdiscrepancymonitorareas", expected_args("[@]", {area})},
        {"ClearMapDiscrepancyMonitorAreas",
         [](TcpClient& c, const Completed& done) { c.asyncClearMapDiscrepancyMonitorAreas(done); },
         "clearmapdiscrepancymonitorareas", "null"},
        {"GetPOIs", [](TcpClient& c, const Completed& done) { c.asyncGetPOIs(done); }, "getpois",
         "null"},
        {"SetPOIs",
         [&s](TcpClient& c, const Completed& done) {
             // The POI map goes out under "payload" as an object keyed by name, each value an
             // entry form.
             c.asyncSetPOIs({{"p1", s.entry}}, done);
         },
         "setpois", expected_args("{\"payload\":{\"p1\":@}}", {entry})},
        {"AddPOI", [&s](TcpClient& c, const Completed& done) { c.asyncAddPOI(s.entry, done); },
         "addpoi", entry},
        {"AddPOI on the current pose",
         [&s](TcpClient& c, const Completed& done) {
             // Naming a POI with metadata, instead of passing an entry, selects
             // addpoioncurrentpose.
             c.asyncAddPOI(std::string("here"), s.metadata, done);
         },
         "addpoioncurrentpose",
         expected_args("{\"metadata\":@,\"name\":\"here\"}", {form(s.metadata)})},
        {"EditPOI", [&s](TcpClient& c, const Completed& done) { c.asyncEditPOI(s.entry, done); },
         "editpoi", entry},
        {"QueryPOI", [](TcpClient& c, const Completed& done) { c.asyncQueryPOI("", done); },
         "querypoi", "\"\"", unknown},
        {"QueryClosestPOI",
         [&s](TcpClient& c, const Completed& done) { c.asyncQueryClosestPOI(s.pose, done); },
         "queryclosestpoi", pose},
        {"ErasePOI", [](TcpClient& c, const Completed& done) { c.asyncErasePOI("p1", done); },
         "erasepoi", "\"p1\""},
        {"ClearPOIs", [](TcpClient& c, const Completed& done) { c.asyncClearPOIs(done); },
         "clearpois", "null"},
        {"AdjustPOIs", [](TcpClient& c, const Completed& done) { c.asyncAdjustPOIs(done); },
         "adjustpois", "null"},
        {"GetTagPose", [](TcpClient& c, const Completed& done) { c.asyncGetTagPose(done); },
         "gettagpose", "null"},
        {"SearchAttainableTarget",
         [&s](TcpClient& c, const Completed& done) {
             // The float 0.1 is widened to double when written, so the text carries
             // 0.10000000149011612. In key order "end" precedes "start", so the second location's
             // form comes first.
             c.asyncSearchAttainableTarget(s.location, s.other, 0.1f, done);
         },
         "serachattainabletarget",
         expected_args("{\"end\":@,\"serachdistance\":0.10000000149011612,\"start\":@}",
                       {form(s.other), location})},
        {"StartSweep", [](TcpClient& c, const Completed& done) { c.asyncStartSweep(done); },
         "startsweep", "null"},
        {"GoHome with options",
         [&s](TcpClient& c, const Completed& done) { c.asyncGoHome(s.goHomeOptions, done); },
         "backhome", form(s.goHomeOptions)},
        {"GoHome", [](TcpClient& c, const Completed& done) { c.asyncGoHome(done); }, "backhome",
         "null"},
        {"GetSensors", [](TcpClient& c, const Completed& done) { c.asyncGetSensors(done); },
         "getsensors", "null"},
        {"GetSensorValues",
         [](TcpClient& c, const Completed& done) { c.asyncGetSensorValues(done); },
         "getsensorvalues", "null"},
        {"GetSensorValuesById with none",
         [](TcpClient& c, const Completed& done) { c.asyncGetSensorValuesById({}, done); },
         "getsensorvaluesbyid", expected_args("{\"sensors\":[]}")},
        {"GetSensorValuesById",
         [](TcpClient& c, const Completed& done) {
             // Sensor ids are signed: -1 goes out as -1.
             c.asyncGetSensorValuesById({2, -1}, done);
         },
         "getsensorvaluesbyid", expected_args("{\"sensors\":[2,-1]}")},
        {"GetSensorValue",
         [](TcpClient& c, const Completed& done) { c.asyncGetSensorValue(5, done); },
         "getsensorvalue", expected_args("{\"sensorId\":5}")},
        {"GetUpdateInfo", [](TcpClient& c, const Completed& done) { c.asyncGetUpdateInfo(done); },
         "getfirmwareinfo", "null"},
        {"StartFirmwareUpdate",
         [](TcpClient& c, const Completed& done) { c.asyncStartFirmwareUpdate(done); },
         "startfirmwareupdate", "null"},
        {"GetFirmwareUpdateProgress",
         [](TcpClient& c, const Completed& done) { c.asyncGetFirmwareUpdateProgress(done); },
         "getfirmwareprogress", "null"},
        {"DiagnosisRequest",
         [](TcpClient& c, const Completed& done) {
             // A default Json::Value goes out as null under "args".
             c.asyncDiagnosisRequest("subscribe", Json::Value(), done);
         },
         "diagnosis", expected_args("{\"args\":null,\"command\":\"subscribe\"}")},
        {"GetRobotTrack",
         [](TcpClient& c, const Completed& done) { c.asyncGetRobotTrack(20, done); },
         "getrobottrack", expected_args("{\"count\":20}")},
        {"GetSweepArea", [](TcpClient& c, const Completed& done) { c.asyncGetSweepArea(done); },
         "getsweeparea", "null"},
        {"StartRegionSweep",
         [&s](TcpClient& c, const Completed& done) {
             // The sweep options nest under "options".
             c.asyncStartRegionSweep(s.sweepOptions, done);
         },
         "startregionsweep", expected_args("{\"options\":@}", {form(s.sweepOptions)})},
        {"InsertRegions with none",
         [](TcpClient& c, const Completed& done) { c.asyncInsertRegions({}, done); },
         "insertregions", expected_args("{\"regions\":[]}")},
        {"InsertRegions",
         [&s](TcpClient& c, const Completed& done) { c.asyncInsertRegions({s.region}, done); },
         "insertregions", expected_args("{\"regions\":[@]}", {form(s.region)})},
        {"RemoveRegions",
         [](TcpClient& c, const Completed& done) {
             // Region ids travel as their low 32 bits: (1 << 32) + 5, that is 4294967301, goes out
             // as 5.
             c.asyncRemoveRegions({(1ul << 32) + 5, 7ul}, done);
         },
         "removeregions", expected_args("{\"ids\":[5,7]}")},
        {"UpdateRegions",
         [&s](TcpClient& c, const Completed& done) { c.asyncUpdateRegions({s.region}, done); },
         "updateregions", expected_args("{\"regions\":[@]}", {form(s.region)})},
        {"GetRegions", [](TcpClient& c, const Completed& done) { c.asyncGetRegions(done); },
         "getregions", "null"},
        {"GetSweepingRegions",
         [](TcpClient& c, const Completed& done) { c.asyncGetSweepingRegions(done); },
         "getsweepingregions", "null"},
        {"StartFollowPathSweep",
         [&s](TcpClient& c, const Completed& done) { c.asyncStartFollowPathSweep(s.path, done); },
         "startfollowpathsweep", expected_args("{\"path\":@}", {form(s.path)})},
        {"StartFollowPathsSweep with none",
         [](TcpClient& c, const Completed& done) { c.asyncStartFollowPathsSweep({}, done); },
         "startfollowpathssweep", expected_args("{\"paths\":[]}")},
        {"StartFollowPathsSweep",
         [&s](TcpClient& c, const Completed& done) {
             // A path with one point becomes [[1.25,-2.5]], while an empty path becomes null, just
             // as moveto's empty point list did.
             c.asyncStartFollowPathsSweep({{s.location}, {}}, done);
         },
         "startfollowpathssweep", expected_args("{\"paths\":[[[1.25,-2.5]],null]}")},
        {"GetPaintedSweepPath",
         [](TcpClient& c, const Completed& done) { c.asyncGetPaintedSweepPath(done); },
         "getpaintedsweeppath", "null"},
        {"GetPaintedSweepPaths",
         [](TcpClient& c, const Completed& done) { c.asyncGetPaintedSweepPaths(done); },
         "getpaintedsweeppaths", "null"},
        {"VoiceRespond", [](TcpClient& c, const Completed& done) { c.asyncVoiceRespond(done); },
         "voicerespond", "null"},
        {"GetStatistics",
         [](TcpClient& c, const Completed& done) {
             // StatisticsOption 1 goes out as its number under "option".
             c.asyncGetStatistics(features::statistics_provider::StatisticsOption(1), done);
         },
         "getstatistics", expected_args("{\"option\":1}")},
        {"StartFirmwareUpgrade",
         [](TcpClient& c, const Completed& done) {
             // The byte vector goes out through its own form under "binary".
             c.asyncStartFirmwareUpgrade({1, 2, 2, 2}, done);
         },
         "startfwupgrade",
         expected_args("{\"binary\":@}", {form(std::vector<std::uint8_t>{1, 2, 2, 2})})},
        {"PublishSensorData",
         [](TcpClient& c, const Completed& done) {
             // Topic, data type and data travel side by side, and the data value 3 is sent as
             // given.
             c.asyncPublishSensorData("sensors/obstacle_map", "map", Json::Value(3), done);
         },
         "publishsensordata",
         expected_args("{\"data\":3,\"datatype\":\"map\",\"topic\":\"sensors/obstacle_map\"}")},
        {"GetDisabledSensorsMaskData",
         [](TcpClient& c, const Completed& done) { c.asyncGetDisabledSensorsMaskData(done); },
         "getdisabledsensorsmaskdata", "null"},
        {"SetSensorsMaskCtrlData",
         [&s](TcpClient& c, const Completed& done) {
             // The mask list nests under "mask_ctrl_data" as an array of mask forms.
             c.asyncSetSensorsMaskCtrlData({s.mask}, done);
         },
         "setsensorsmaskctrldata", expected_args("{\"mask_ctrl_data\":[@]}", {form(s.mask)})},
        {"GetSensorsBriefInfo",
         [](TcpClient& c, const Completed& done) { c.asyncGetSensorsBriefInfo(done); },
         "getsensorsbriefinfo", "null"},
        {"ShutdownOstrivan",
         [&s](TcpClient& c, const Completed& done) { c.asyncShutdownOstrivan(s.shutdown, done); },
         "shutdownostrivan", expected_args("{\"ostrivan_shutdown_param\":@}", {form(s.shutdown)})},
        {"CustomerLogRequest",
         [](TcpClient& c, const Completed& done) {
             // The same command-and-args object as DiagnosisRequest, here with args true.
             c.asyncCustomerLogRequest("list", Json::Value(true), done);
         },
         "customer_log", expected_args("{\"args\":true,\"command\":\"list\"}")},
        {"BeginLidarAutoTweak",
         [](TcpClient& c, const Completed& done) { c.asyncBeginLidarAutoTweak(done); },
         "beginlidarautotweak", "null"},
        {"GetLidarAutoTweakStatus",
         [](TcpClient& c, const Completed& done) { c.asyncGetLidarAutoTweakStatus(done); },
         "getlidarautotweakstatus", "null"},
        {"AcceptLidarTweakResult",
         [](TcpClient& c, const Completed& done) { c.asyncAcceptLidarTweakResult(done); },
         "acceptlidartweakresult", "null"},
        {"ResetLidarTweakResult",
         [](TcpClient& c, const Completed& done) { c.asyncResetLidarTweakResult(done); },
         "resetlidartweakresult", "null"},
        {"CancelLidarTweak",
         [](TcpClient& c, const Completed& done) { c.asyncCancelLidarTweak(done); },
         "cancellidartweak", "null"},
        {"GetCameraImage",
         [](TcpClient& c, const Completed& done) {
             // CameraType 1 goes out as its number under "camera_type".
             c.asyncGetCameraImage(sr::CameraType(1), done);
         },
         "getcameraimage", expected_args("{\"camera_type\":1}")},
        {"GetDynamicObstacleDistance",
         [](TcpClient& c, const Completed& done) { c.asyncGetDynamicObstacleDistance(done); },
         "getdynamicobstacledistance", "null"},
        {"GetCorridorBoundaries",
         [](TcpClient& c, const Completed& done) {
             // The first argument goes out as min_length and the second as max_distance: 0.5 and
             // 2.0 here.
             c.asyncGetCorridorBoundaries(0.5f, 2.0f, done);
         },
         "getcorridorboundaries", expected_args("{\"max_distance\":2.0,\"min_length\":0.5}")},
        {"LidarExtrinsicCalibrationStart",
         [](TcpClient& c, const Completed& done) { c.asyncLidarExtrinsicCalibrationStart(done); },
         "lidarextrinsiccalibrationstart", "null"},
        {"LidarExtrinsicCalibrationDone",
         [](TcpClient& c, const Completed& done) { c.asyncLidarExtrinsicCalibrationDone(done); },
         "lidarextrinsiccalibrationdone", "null"},
        {"GetMappingStatus",
         [](TcpClient& c, const Completed& done) { c.asyncGetMappingStatus(done); },
         "getmappingstatus", "null"},
        {"SetMappingStatus",
         [](TcpClient& c, const Completed& done) {
             // AuxiliaryMappingStatus 2 goes out as its number under "status".
             c.asyncSetMappingStatus(service::AuxiliaryMappingStatus(2), done);
         },
         "setmappingstatus", expected_args("{\"status\":2}")},
        {"MakeObservation",
         [&s](TcpClient& c, const Completed& done) { c.asyncMakeObservation(s.timedPose, done); },
         "makeobservation", expected_args("{\"pose\":@}", {form(s.timedPose)})},
        {"MakeKeyFrameObservation",
         [&s](TcpClient& c, const Completed& done) {
             // The key-frame pose nests under "pose", like the timed pose in the row before.
             c.asyncMakeKeyFrameObservation(s.keyFramePose, done);
         },
         "makekeyframeobservation", expected_args("{\"pose\":@}", {form(s.keyFramePose)})},
        {"UpdatePose",
         [&s](TcpClient& c, const Completed& done) {
             // Each pose pair becomes an object with "first" and "second"; the second here is a
             // default Pose.
             c.asyncUpdatePose({{s.pose, core::Pose()}}, done);
         },
         "updatepose",
         expected_args("{\"poses\":[{\"first\":@,\"second\":@}]}", {pose, form(core::Pose())})},
        {"UpdateKeyFramePose",
         [&s](TcpClient& c, const Completed& done) {
             // The key-frame list goes out as the form of the whole vector under "poses".
             c.asyncUpdateKeyFramePose({s.keyFramePose}, done);
         },
         "updatekeyframepose",
         expected_args("{\"poses\":@}", {form(std::vector<core::KeyFramePose>{s.keyFramePose})})},
        {"QueryLocalization",
         [](TcpClient& c, const Completed& done) { c.asyncQueryLocalization(done); },
         "querylocalization", "null"},
        {"GetAuxiliaryLocationInfo",
         [](TcpClient& c, const Completed& done) { c.asyncGetAuxiliaryLocationInfo(done); },
         "getauxiliarylocationinfo", "null"},
        {"GetAuxiliaryEvents",
         [](TcpClient& c, const Completed& done) { c.asyncGetAuxiliaryEvents(done); },
         "getauxiliaryevents", "null"},
        {"UpdateRobotFloorStatus",
         [&s](TcpClient& c, const Completed& done) {
             // The floor status is the whole argument, in its own form.
             c.asyncUpdateRobotFloorStatus(s.floorStatus, done);
         },
         "updaterobotfloorstatus", form(s.floorStatus)},
        {"GetRobotFloorStatus",
         [](TcpClient& c, const Completed& done) { c.asyncGetRobotFloorStatus(done); },
         "getrobotfloorstatus", "null"},
        {"GetDepthCameraSnapshots",
         [](TcpClient& c, const Completed& done) { c.asyncGetDepthCameraSnapshots(done); },
         "getdepthcamerafeatures", "null"},
        {"GetDepthCameraInfos",
         [](TcpClient& c, const Completed& done) { c.asyncGetDepthCameraInfos(done); },
         "getdepthcamerainfos", "null"},
        {"SetDepthCameraExtrinsics",
         [&s](TcpClient& c, const Completed& done) {
             // The extrinsics map is the whole argument, in its own form.
             c.asyncSetDepthCameraExtrinsics(s.extrinsics, done);
         },
         "setdepthcameraextrinsics", form(s.extrinsics)},
        {"Recoverlocalizationbymanual",
         [&s](TcpClient& c, const Completed& done) {
             // Manual recovery sends the same area-and-options object as RecoverLocalization.
             c.asyncRecoverlocalizationbymanual(s.area, s.recoverOptions, done);
         },
         "recoverlocalizationbymanual",
         expected_args("{\"area\":@,\"options\":@}", {area, form(s.recoverOptions)})},
        {"GetManualReLocalizationStatus",
         [](TcpClient& c, const Completed& done) { c.asyncGetManualReLocalizationStatus(done); },
         "getmanualrelocalizaitonstatus", "null"},
        {"CancelManualReLocalization",
         [](TcpClient& c, const Completed& done) { c.asyncCancelManualReLocalization(done); },
         "abortmanualrelocalizaiton", "null"},
    };
}

// Uses the shared simulator fixture, which gives each test the simulated controller sim_ and its
// port_.
class VelmarisTcpClientTest : public robot_platforms::test::SimTest {};

// The table must hold each command the simulator knows, and its rows may name no command the
// simulator lacks. Commands that several rows share, such as moveto, heartbeat and backhome,
// appear more than once in the list.
TEST_F(VelmarisTcpClientTest, RequestShapeTableCoversEveryListedCommand) {
    // The rows capture these samples by reference, so the samples must outlive every use of the
    // rows.
    Samples samples;
    std::vector<std::string> commands;
    for (const TcpShape& shape : request_shapes(samples)) {
        commands.push_back(shape.command);
    }
    // An empty report means the two command lists agree; any other text is printed as the failure.
    EXPECT_EQ(vexa::test::sim::differences_from_commands(commands), "");
}

// All rows run over one connected client in table order. The action ids in the Cancel, GetStatus,
// Pause and Resume rows rely on that order.
TEST_F(VelmarisTcpClientTest, EveryOperationSendsItsCommandAndArguments) {
    Samples samples;
    VelmarisTcpClient client;
    // A false error code from the connect future means the client is connected.
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    expect_request_shapes(sim_, client, request_shapes(samples));
}

// Without a command on this transport, the caller learns it at once instead of at its time-out.
TEST_F(VelmarisTcpClientTest, OperationsWithoutACommandCompleteAtOnceAsUnsupported) {
    // The client is never connected. Each operation must fail before touching a socket, and the
    // simulator must see no request.
    VelmarisTcpClient client;
    const std::vector<std::function<void(Client&)>> calls = {
        [](Client& c) {
            // The 30000 ms bound lies far above the one-second limit checked in the loop, so only
            // a failure reported at once can pass.
            system::util::awaitFor<int, VelmarisErrorHandler>(
                30000,
                boost::bind(&Client::asyncGetBatteryPercentage, &c, boost::placeholders::_1));
        },
        [](Client& c) {
            system::util::awaitFor<bool, VelmarisErrorHandler>(
                30000,
                boost::bind(&Client::asyncGetBatteryIsCharging, &c, boost::placeholders::_1));
        },
        [](Client& c) {
            system::util::awaitFor<bool, VelmarisErrorHandler>(
                30000, boost::bind(&Client::asyncGetDCIsConnected, &c, boost::placeholders::_1));
        },
        [](Client& c) {
            system::util::awaitFor<int, VelmarisErrorHandler>(
                30000, boost::bind(&Client::asyncGetBoardTemperature, &c, boost::placeholders::_1));
        },
    };
    for (const auto& call : calls) {
        const auto started = std::chrono::steady_clock::now();
        // Each call must throw UnsupportedCommandException from inside the blocking await.
        EXPECT_THROW(call(client), UnsupportedCommandException);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    // requestCount counts what reached the simulator, so zero shows that nothing was sent.
    EXPECT_EQ(sim_.requestCount(), 0u);
}

// Usage 11 has no name, so the calls that must name their usage throw std::invalid_argument before
// queueing anything, and their completions never run.
TEST_F(VelmarisTcpClientTest, AnArtifactUsageWithoutANameThrowsBeforeAnythingIsSent) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    const auto called = std::make_shared<std::atomic<bool>>(false);
    // A generic lambda, so one handler fits completions with different result types; it only
    // records that it ran.
    const auto never = [called](const boost::system::error_code&, const auto&) { *called = true; };
    using features::artifact_provider::ArtifactUsage;
    EXPECT_THROW(client.asyncGetLines(ArtifactUsage(11), never), std::invalid_argument);
    EXPECT_THROW(client.asyncAddLine(ArtifactUsage(11), core::Line(), never),
                 std::invalid_argument);
    EXPECT_THROW(client.asyncClearRectangleAreas(ArtifactUsage(11), never), std::invalid_argument);
    // Clearing virtual walls names no usage, so nothing can throw there.
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    client.asyncClearLines(ArtifactUsage(0), [promise](const boost::system::error_code& e, bool) {
        promise->set_value(e);
    });
    std::future<boost::system::error_code> cleared = promise->get_future();
    EXPECT_FALSE(await(cleared));
    // Only the clearwalls request arrives; the three refused calls sent nothing.
    ASSERT_EQ(sim_.requestCount(), 1u);
    EXPECT_EQ(sim_.requests()[0].command, "clearwalls");
    EXPECT_FALSE(*called);
}

// The pose set in the simulator is read back through a blocking awaited call, as x 1.5, y -0.5 and
// yaw 0.25.
TEST_F(VelmarisTcpClientTest, AwaitedGetPoseReturnsTheControllersPose) {
    sim_.state().setPose({1.5, -0.5, 0.0, 0.25});
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    // Before any connect the host is empty; after asyncConnect completes it holds the address
    // given.
    EXPECT_EQ(client->getHost(), "");
    // boost::bind keeps a copy of the shared_ptr, so the client stays alive while awaitFor waits.
    system::util::awaitFor<system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port_,
                          boost::placeholders::_1));
    EXPECT_EQ(client->getHost(), "127.0.0.1");
    const core::Pose pose = system::util::awaitFor<core::Pose, VelmarisErrorHandler>(
        5000, boost::bind(&Client::asyncGetPose, client, boost::placeholders::_1));
    EXPECT_EQ(pose.x(), 1.5);
    EXPECT_EQ(pose.y(), -0.5);
    EXPECT_EQ(pose.yaw(), 0.25);
}

// An awaited call's time-out travels with its request: a request still queued behind a write that
// the controller does not take when its caller gives up is never written. Once the controller
// reads again, the 16 MiB frame is written, read and parsed before the next call is answered,
// which takes long under a sanitizer on a loaded machine: that call waits the normal time-out.
TEST_F(VelmarisTcpClientTest, ARequestStillQueuedWhenItsCallerGivesUpIsNeverWritten) {
    // The first getlocation makes the simulator stop reading until resumeReading, so later writes
    // back up in the sockets.
    sim_.setBehaviour("getlocation", Behaviour::stall().times(1));
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    std::future<boost::system::error_code> connected = connect(*client, port_);
    ASSERT_FALSE(await(connected));
    // The getlocation completion is ignored; the request only has to reach the simulator and stall
    // it.
    client->asyncGetLocation([](const boost::system::error_code&, const core::Location&) {});
    ASSERT_TRUE(sim_.waitForRequests(1, kReplyWait));
    // Far more than both sockets hold: it begins, and everything after it waits in the client.
    client->asyncSetSystemParameter("large", std::string(16u << 20, 'v'),
                                    [](const boost::system::error_code&, bool) {});
    // With a 100 ms bound, getpose is still queued behind the large write when its caller gives up
    // with ConnectionTimeOutException.
    const auto awaitPose = [&] {
        system::util::awaitFor<core::Pose, VelmarisErrorHandler>(
            100, boost::bind(&Client::asyncGetPose, client, boost::placeholders::_1));
    };
    EXPECT_THROW(awaitPose(), ConnectionTimeOutException);

    // Once the simulator reads again, the large frame drains and the queued requests can move.
    sim_.resumeReading();
    const auto awaitMapKinds = [&] {
        system::util::awaitFor<std::vector<Client::MapKind>, VelmarisErrorHandler>(
            static_cast<int>(VelmarisTcpConnection::kDefaultRequestTimeoutMs),
            boost::bind(&Client::asyncGetMapKinds, client, boost::placeholders::_1));
    };
    EXPECT_NO_THROW(awaitMapKinds());
    // The abandoned getpose never reached the simulator, and the large request arrived exactly
    // once.
    EXPECT_TRUE(sim_.requests("getpose").empty());
    EXPECT_EQ(sim_.requests("setsystemparameter").size(), 1u);
}

// Only an unsigned 32-bit integer names a request: a fractional id is dropped as illegal instead
// of being cut to the id of the request it seems to answer, which ends as its caller decides (here,
// at the close).
TEST_F(VelmarisTcpClientTest, AReplyWhoseIdIsNoIntegerAnswersNoRequest) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    // Issues a getpose and returns a future that receives only the completion's error code.
    const auto pose = [&client] {
        const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
        client.asyncGetPose([promise](const boost::system::error_code& e, const core::Pose&) {
            promise->set_value(e);
        });
        return promise->get_future();
    };
    std::future<boost::system::error_code> first = pose();
    ASSERT_FALSE(await(first));
    // The next getpose is expected to carry the last seen request id plus one.
    std::uint32_t nextId = sim_.requests().back().requestId + 1;

    std::vector<std::future<boost::system::error_code>> unanswered;
    for (const char* fraction : {".5", ".0001"}) {
        // The raw reply carries the id with ".5" or ".0001" appended (for an id of 12, 12.5 or
        // 12.0001) and ends with two CRLF pairs.
        sim_.setBehaviour("getpose", Behaviour::raw("{\"request_id\":" + std::to_string(nextId) +
                                                    fraction + ",\"result\":{\"x\":1}}\r\n\r\n"));
        unanswered.push_back(pose());
        ++nextId;
        // The controller picks its behaviour when a request arrives.
        ASSERT_TRUE(sim_.waitForRequests(1 + unanswered.size(), kReplyWait));
    }
    // Back to normal replies for the getpose that follows.
    sim_.setBehaviour("getpose", Behaviour::normal());
    // Replies are handled in order: once a later one is through, the dropped ones were seen.
    std::future<boost::system::error_code> later = pose();
    ASSERT_FALSE(await(later));
    for (std::future<boost::system::error_code>& future : unanswered) {
        // A zero wait shows the futures are still unset, so neither fractional reply completed its
        // request.
        EXPECT_EQ(future.wait_for(milliseconds(0)), std::future_status::timeout);
    }
    // Closing ends the two requests that no reply answered, each with operation_aborted.
    client.close();
    for (std::future<boost::system::error_code>& future : unanswered) {
        EXPECT_EQ(await(future), boost::asio::error::operation_aborted);
    }
}

TEST_F(VelmarisTcpClientTest, ASecondConnectFailsAtOnceAndStillReplacesTheHost) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> first = connect(client, port_);
    ASSERT_FALSE(await(first));
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    // A connect on a connected client completes before the call returns, so the zero wait finds
    // the future ready.
    client.asyncConnect("localhost", port_,
                        [promise](const boost::system::error_code& e) { promise->set_value(e); });
    std::future<boost::system::error_code> second = promise->get_future();
    ASSERT_EQ(second.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(second.get(), velmaris::make_error_code(velmaris::already_connected));
    // The host is replaced even though this connect failed.
    EXPECT_EQ(client.getHost(), "localhost");
}

TEST_F(VelmarisTcpClientTest, CloseAbortsWhatIsPendingAndClosingTwiceDoesNoHarm) {
    // The simulator never answers getpose, so the request stays pending until the close.
    sim_.setBehaviour("getpose", Behaviour::silence());
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    client.asyncGetPose([promise](const boost::system::error_code& e, const core::Pose&) {
        promise->set_value(e);
    });
    ASSERT_TRUE(sim_.waitForRequests(1, kReplyWait));
    client.close();
    // A second close on a client that is already closed must neither throw nor change the outcome.
    client.close();
    std::future<boost::system::error_code> aborted = promise->get_future();
    EXPECT_EQ(await(aborted), boost::asio::error::operation_aborted);
    // The simulator must see its side of the connection closed.
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kReplyWait));
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
