// The line-protocol client against the simulated controller: the request every operation sends
// (command and arguments, for all 189 commands), the operations without a command, connect and
// close, and the client's own lifetime.
#include "vexa/robot_platforms/detail/velmaris_tcp_client.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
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
#include "support/json_values.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/sim_connection.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/await_for.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace json = system::serialization::json;
using robot_platforms::test::await;
using robot_platforms::test::connect;
using robot_platforms::test::kReplyWait;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;
using vexa::test::sim::RecordedRequest;
// Client names the asynchronous interface. The awaited tests bind operations through it rather
// than through the concrete VelmarisTcpClient.
typedef VelmarisAsyncClient Client;

// The error codes the completions of the request-shape table received, one slot per row.
struct Outcomes {
    // There is one empty slot per table row; a slot that holds a code marks its row as completed.
    explicit Outcomes(std::size_t rows) : codes(rows) {}

    // Returns false if not every row completed within bound. The predicate form checks before it
    // waits, so completions that have already arrived return at once.
    bool waitForAll(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, bound, [this] { return completed == codes.size(); });
    }

    std::mutex mutex;
    std::condition_variable changed;
    // The optional tells "not completed yet" apart from a completion with a success code, because
    // a default error_code also means success.
    std::vector<boost::optional<boost::system::error_code>> codes;
    // The count of filled slots; it equals codes.size() once every row has answered.
    std::size_t completed = 0;
};

// Where the completion made next reports: the test sets it before calling each row's operation.
std::shared_ptr<Outcomes> g_outcomes;
// The table test advances g_row before calling each row's operation, and each Ignore reads it when
// it is constructed.
std::size_t g_row = 0;

// A completion for any operation: keeps only the error code, in the slot that was current when
// it was made (none outside the table).
struct Ignore {
    // Both globals are copied when Ignore is constructed inside a row's call. A completion that
    // runs later still reports to its own row even after g_row has moved on or g_outcomes has been
    // reset.
    Ignore() : outcomes(g_outcomes), row(g_row) {}

    template <class... Values>
    void operator()(const boost::system::error_code& error, const Values&...) const {
        // Completions made while g_outcomes is empty, as in any call outside the table loop,
        // record nothing.
        if (!outcomes) {
            return;
        }
        std::lock_guard<std::mutex> lock(outcomes->mutex);
        // Only the first completion for a slot counts, so a repeated completion neither overwrites
        // the code nor pushes completed past the number of rows.
        if (!outcomes->codes[row]) {
            outcomes->codes[row] = error;
            ++outcomes->completed;
        }
        // Every completion wakes waitForAll, which then checks the count again under the same
        // mutex.
        outcomes->changed.notify_all();
    }

    std::shared_ptr<Outcomes> outcomes;
    std::size_t row;
};

// Arguments are compared as compact JSON text. The expected strings list keys alphabetically, for
// example omega, vx, vy, matching the order this text gives.
std::string compact(const Json::Value& value) {
    return system::util::to_compact_json_text(value);
}

template <class T>
std::string form(const T& value) {
    // A value's expected form comes from its own serializer, so rows with nested arguments follow
    // that serializer instead of spelling out its layout.
    return compact(json::Serializer<T>::serialize(value));
}

// The expected arguments: JSON text in which each @ stands for the next of `forms`.
std::string expected_args(const std::string& pattern, const std::vector<std::string>& forms = {}) {
    // Each @ is replaced in order. For example, "{\"pose\":@,\"source\":\"uwb\"}" with {pose} puts
    // the pose's compact form into the first and only slot.
    return vexa::test::compact_with_forms(pattern, forms);
}

// Argument values the table sends; the nested forms are their own JSON forms.
struct Samples {
    // The row lambdas capture Samples by reference, so a Samples must outlive the vector that
    // request_shapes builds from it.
    Samples() {
        location = core::Location(1.25, -2.5, 0.0);
        other = core::Location(3.0, 4.0, 0.0);
        pose = core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
        entry.name() = "dock";
        metadata.set("color", "blue");
        line = core::Line(core::Point(0.0f, 0.0f), core::Point(1.0f, 1.0f), 7);
        area = features::location_provider::RectangleF(0.0f, 0.5f, 2.0f, 3.0f);
        moveOptions.yaw = 1.5;
        // The path goes through the sample location and then the other location, so its form
        // differs from an empty path.
        path = features::motion_planner::Path(std::vector<core::Location>{location, other});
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
    // This one is left default-constructed, unlike moveOptions, which has a yaw. The "MoveTo
    // without yaw or points" row shows no top-level yaw is sent for it.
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
    // The dispatch rows show what happens to these optionals: an empty one is left out of the
    // arguments, while a set one is sent as an object with "optional":true.
    boost::optional<core::Location> noLocation;
    // 5.0 and 6.0 are chosen to differ from the sample locations, so the start and end fields can
    // be told apart from the pass points.
    boost::optional<core::Location> someLocation = core::Location(5.0, 6.0, 0.0);
};

// A row of the request table. operation labels failures; call runs the operation on a connected
// client; command and args are what the simulator must record; answer is the code its completion
// must get.
struct Shape {
    const char* operation;
    std::function<void(VelmarisTcpClient&)> call;
    const char* command;
    std::string args;
    // What the controller answers: success, unless the row names something it does not hold.
    boost::system::error_code answer = {};
};

// Every operation that sends a command, in the order of the interface, with the command and the
// arguments the controller must receive.
std::vector<Shape> request_shapes(Samples& s) {
    using features::artifact_provider::ArtifactUsage;
    namespace lp = features::location_provider;
    namespace mp = features::motion_planner;
    namespace sr = features::system_resource;
    // These forms are computed once and reused by every row that sends the same value.
    const std::string pose = form(s.pose);
    const std::string entry = form(s.entry);
    const std::string location = form(s.location);
    const std::string area = form(s.area);
    const std::string line = form(s.line);
    // ArtifactUsage(2) is sent by name, and the rows show the other names: 0 is virtual_wall, 1
    // virtual_track, 4 forbidden_area and 10 restricted_area.
    const std::string usage2 = "\"schedule_area\"";
    // Action ids the controller never gave and a point of interest it does not hold.
    const boost::system::error_code unknown =
        velmaris::make_error_code(velmaris::invalid_arguments);
    // The rows are compared with the recorded requests by position, so the order of the rows is
    // the order the requests must reach the simulator.
    return {
        {"GetStage", [](VelmarisTcpClient& c) { c.asyncGetStage(9u, Ignore()); }, "actionstage",
         expected_args("{\"id\":9}"), unknown},
        {"GetMap",
         [&s](VelmarisTcpClient& c) {
             c.asyncGetMap(lp::MapTypeBitmap8Bit, s.area, lp::MapKind(10), Ignore());
         },
         "getmapdata", form(objects::MapPackage(lp::MapTypeBitmap8Bit, s.area, lp::MapKind(10)))},
        {"SetMap",
         [&s](VelmarisTcpClient& c) {
             // Setting a map sends the map itself inside the same MapPackage form that getmapdata
             // uses, plus the final flag.
             c.asyncSetMap(s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), true, Ignore());
         },
         "setmapdata",
         form(objects::MapPackage(s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), true))},
        {"SetMapAndPose",
         [&s](VelmarisTcpClient& c) {
             // The expected array puts the map package first and the pose second, the reverse of
             // their order in the call.
             c.asyncSetMapAndPose(s.pose, s.map, lp::MapTypeBitmap8Bit, lp::MapKind(0), false,
                                  Ignore());
         },
         "setmapandpose",
         expected_args("[@,@]", {form(objects::MapPackage(s.map, lp::MapTypeBitmap8Bit,
                                                          lp::MapKind(0), false)),
                                 pose})},
        {"GetKnownArea",
         [](VelmarisTcpClient& c) {
             c.asyncGetKnownArea(lp::MapTypeBitmap8Bit, lp::MapKind(0), Ignore());
         },
         "getknownarea", form(objects::MapPackage(lp::MapTypeBitmap8Bit, lp::MapKind(0)))},
        {"ClearMap", [](VelmarisTcpClient& c) { c.asyncClearMap(lp::MapKind(10), Ignore()); },
         "clearmap", expected_args("10")},
        {"GetMapKinds", [](VelmarisTcpClient& c) { c.asyncGetMapKinds(Ignore()); }, "getmapkinds",
         "null"},
        {"GetLocation", [](VelmarisTcpClient& c) { c.asyncGetLocation(Ignore()); }, "getlocation",
         "null"},
        {"GetPose", [](VelmarisTcpClient& c) { c.asyncGetPose(Ignore()); }, "getpose", "null"},
        {"SetPose", [&s](VelmarisTcpClient& c) { c.asyncSetPose(s.pose, Ignore()); }, "setpose",
         pose},
        {"GetMapLocalization", [](VelmarisTcpClient& c) { c.asyncGetMapLocalization(Ignore()); },
         "getlocalization", "null"},
        {"SetMapLocalization",
         [](VelmarisTcpClient& c) { c.asyncSetMapLocalization(true, Ignore()); }, "setlocalization",
         expected_args("{\"value\":true}")},
        {"GetMapUpdate",
         [](VelmarisTcpClient& c) { c.asyncGetMapUpdate(lp::MapKind(10), Ignore()); }, "getupdate",
         expected_args("{\"kind\":10}")},
        {"SetMapUpdate",
         [](VelmarisTcpClient& c) { c.asyncSetMapUpdate(false, lp::MapKind(0), Ignore()); },
         "setupdate", expected_args("{\"kind\":0,\"value\":false}")},
        {"GetMapLoopClosure", [](VelmarisTcpClient& c) { c.asyncGetMapLoopClosure(Ignore()); },
         "getloopclosure", "null"},
        {"SetMapLoopClosure",
         [](VelmarisTcpClient& c) { c.asyncSetMapLoopClosure(true, Ignore()); }, "setloopclosure",
         expected_args("{\"value\":true}")},
        {"GetLocalizationQuality",
         [](VelmarisTcpClient& c) { c.asyncGetLocalizationQuality(Ignore()); },
         "getlocalizationquality", "null"},
        {"GetAuxLocation", [](VelmarisTcpClient& c) { c.asyncGetAuxLocation(Ignore()); },
         "getauxlocation", "null"},
        {"GetHomePose", [](VelmarisTcpClient& c) { c.asyncGetHomePose(Ignore()); }, "gethomepose",
         "null"},
        {"SetHomePose", [&s](VelmarisTcpClient& c) { c.asyncSetHomePose(s.pose, Ignore()); },
         "sethomepose", pose},
        {"GetHomeDocks", [](VelmarisTcpClient& c) { c.asyncGetHomeDocks(Ignore()); },
         "gethomedocks", "null"},
        {"SetHomeDocks",
         [&s](VelmarisTcpClient& c) {
             // The two entries are the same one, and both are sent; nothing removes duplicates.
             c.asyncSetHomeDocks({s.entry, s.entry}, Ignore());
         },
         "sethomedocks", expected_args("[@,@]", {entry, entry})},
        {"AddHomeDock", [&s](VelmarisTcpClient& c) { c.asyncAddHomeDock(s.entry, Ignore()); },
         "addhomedock", entry},
        {"RegisterHomeDock",
         [&s](VelmarisTcpClient& c) { c.asyncRegisterHomeDock(s.metadata, Ignore()); },
         "registerhomedock", expected_args("{\"metadata\":@}", {form(s.metadata)})},
        {"EditHomeDock", [&s](VelmarisTcpClient& c) { c.asyncEditHomeDock(s.entry, Ignore()); },
         "edithomedock", entry},
        {"EraseHomeDock", [](VelmarisTcpClient& c) { c.asyncEraseHomeDock("dock 2", Ignore()); },
         "erasehomedock", expected_args("\"dock 2\"")},
        {"ClearHomeDocks", [](VelmarisTcpClient& c) { c.asyncClearHomeDocks(Ignore()); },
         "clearhomedocks", "null"},
        {"GetAuxLocalizationStatus",
         [](VelmarisTcpClient& c) {
             c.asyncGetAuxLocalizationStatus(lp::AuxLocalizationSource(3), Ignore());
         },
         "getauxlocalizationstatus", expected_args("{\"source\":3}")},
        {"PublishAuxiliaryPose",
         [&s](VelmarisTcpClient& c) { c.asyncPublishAuxiliaryPose("uwb", s.pose, Ignore()); },
         "publishauxiliarypose", expected_args("{\"pose\":@,\"source\":\"uwb\"}", {pose})},
        {"GetRemainingPath", [](VelmarisTcpClient& c) { c.asyncGetRemainingPath(4u, Ignore()); },
         "getremainingpath", expected_args("{\"id\":4}"), unknown},
        {"GetRemainingMilestones",
         [](VelmarisTcpClient& c) { c.asyncGetRemainingMilestones(4u, Ignore()); },
         "getremainingmilestones", expected_args("{\"id\":4}"), unknown},
        {"GetActionReason",
         [](VelmarisTcpClient& c) { c.asyncGetActionReason(4294967295u, Ignore()); },
         "getactionreason", expected_args("{\"id\":4294967295}"), unknown},
        {"GetRunTime", [](VelmarisTcpClient& c) { c.asyncGetRunTime(4u, Ignore()); }, "getruntime",
         expected_args("{\"id\":4}"), unknown},
        {"GetSweepTimeById", [](VelmarisTcpClient& c) { c.asyncGetSweepTimeById(4u, Ignore()); },
         "getsweeptimebyid", expected_args("{\"id\":4}"), unknown},
        {"GetSweepAreaById", [](VelmarisTcpClient& c) { c.asyncGetSweepAreaById(4u, Ignore()); },
         "getsweepareabyid", expected_args("{\"id\":4}"), unknown},
        {"SweepSpot", [&s](VelmarisTcpClient& c) { c.asyncSweepSpot(s.location, Ignore()); },
         "sweepspot", expected_args("{\"point\":@}", {location})},
        {"MoveTo with a yaw",
         [&s](VelmarisTcpClient& c) {
             // The yaw shows up twice: inside the options form and again as the top-level
             // "yaw":1.5. The points go as [x,y] pairs with z dropped, so Location(1.25,-2.5,0)
             // becomes [1.25,-2.5].
             c.asyncMoveTo({s.location, s.other}, s.moveOptions, Ignore());
         },
         "moveto",
         expected_args("{\"options\":@,\"points\":[[1.25,-2.5],[3.0,4.0]],\"yaw\":1.5}",
                       {form(s.moveOptions)})},
        {"MoveTo without yaw or points",
         [&s](VelmarisTcpClient& c) { c.asyncMoveTo({}, s.plainMoveOptions, Ignore()); }, "moveto",
         expected_args("{\"options\":@,\"points\":null}", {form(s.plainMoveOptions)})},
        {"MoveBy",
         [&s](VelmarisTcpClient& c) {
             // The direction is sent as a number: TURNLEFT goes as 3.
             c.asyncMoveBy(core::Direction(core::TURNLEFT), s.plainMoveOptions, Ignore());
         },
         "moveby", expected_args("{\"direction\":3,\"options\":@}", {form(s.plainMoveOptions)})},
        {"MoveByTheta",
         [&s](VelmarisTcpClient& c) { c.asyncMoveByTheta(0.25f, s.plainMoveOptions, Ignore()); },
         "moveby", expected_args("{\"options\":@,\"theta\":0.25}", {form(s.plainMoveOptions)})},
        {"RotateTo",
         [&s](VelmarisTcpClient& c) {
             // Only the first component of the rotation is sent, as angle 0.75; the 0.1 and 0.2
             // never reach the controller.
             c.asyncRotateTo(core::Rotation(0.75, 0.1, 0.2), s.rotateOptions, Ignore());
         },
         "rotateto", expected_args("{\"angle\":0.75,\"options\":@}", {form(s.rotateOptions)})},
        {"Rotate",
         [&s](VelmarisTcpClient& c) {
             c.asyncRotate(core::Rotation(-0.75, 0.0, 0.0), s.rotateOptions, Ignore());
         },
         "rotate", expected_args("{\"angle\":-0.75,\"options\":@}", {form(s.rotateOptions)})},
        {"GetElevatorIDList", [](VelmarisTcpClient& c) { c.asyncGetElevatorIDList(Ignore()); },
         "getelevatoridlist", "null"},
        {"GetElevatorSchedulingPoses",
         [](VelmarisTcpClient& c) {
             c.asyncGetElevatorSchedulingPoses("E1", mp::ElevatorDoor(1), Ignore());
         },
         "getelevatorschedulingposes",
         expected_args("{\"doorflag\":@,\"elevatorID\":\"E1\"}", {form(mp::ElevatorDoor(1))})},
        {"GetPoseRelationToElevator",
         [](VelmarisTcpClient& c) {
             c.asyncGetPoseRelationToElevator("E1", mp::PoseToElevatorCalcFlag(0), Ignore());
         },
         "getposerelationtoelevator",
         expected_args("{\"elevatorID\":\"E1\",\"relationCalcFlag\":@}",
                       {form(mp::PoseToElevatorCalcFlag(0))})},
        {"EnterElevator",
         [&s](VelmarisTcpClient& c) { c.asyncEnterElevator("E1", s.enterOptions, Ignore()); },
         "enterelevator",
         expected_args("{\"elevatorID\":\"E1\",\"options\":@}", {form(s.enterOptions)})},
        {"LeaveElevator",
         [&s](VelmarisTcpClient& c) {
             // The target goes in the location's own form, next to the elevator id and the
             // options.
             c.asyncLeaveElevator("E1", s.location, s.leaveOptions, Ignore());
         },
         "leaveelevator",
         expected_args("{\"elevatorID\":\"E1\",\"options\":@,\"target\":@}",
                       {form(s.leaveOptions), location})},
        {"SearchElevatorPath",
         [](VelmarisTcpClient& c) { c.asyncSearchElevatorPath("E1", 3000, Ignore()); },
         "searchelevatorpath", expected_args("{\"elevatorID\":\"E1\",\"timeout\":3000}")},
        {"CheckOccupied",
         [&s](VelmarisTcpClient& c) {
             // The kinds value 6 is sent as the plain number given, with no change.
             c.asyncCheckOccupied(s.pose, mp::CheckOccupiedKinds(6), Ignore());
         },
         "checkoccupied", expected_args("{\"kinds\":6,\"pose\":@}", {pose})},
        {"RecoverLocalization",
         [&s](VelmarisTcpClient& c) {
             // The area is sent in the rectangle's own form, the same one the monitor-area rows
             // use.
             c.asyncRecoverLocalization(s.area, s.recoverOptions, Ignore());
         },
         "recoverlocalization",
         expected_args("{\"area\":@,\"options\":@}", {area, form(s.recoverOptions)})},
        {"RecoverLocalizationByDock",
         [](VelmarisTcpClient& c) { c.asyncRecoverLocalizationByDock(Ignore()); },
         "recoverlocalizationbydock", "null"},
        {"VelocityControl",
         [](VelmarisTcpClient& c) { c.asyncVelocityControl(mp::VelocityControlFlag(1), Ignore()); },
         "velocitycontrol", form(mp::VelocityControlFlag(1))},
        // Action 11 is the velocity control just above: the eleventh action the rows start (a move
        // through no points starts none).
        {"Cancel", [](VelmarisTcpClient& c) { c.asyncCancel(11u, Ignore()); }, "cancelaction",
         expected_args("{\"id\":11}")},
        {"GetStatus", [](VelmarisTcpClient& c) { c.asyncGetStatus(11u, Ignore()); }, "actionstatus",
         expected_args("{\"id\":11}")},
        {"GetCurrentAction", [](VelmarisTcpClient& c) { c.asyncGetCurrentAction(Ignore()); },
         "getcurrentaction", "null"},
        {"SearchPath", [&s](VelmarisTcpClient& c) { c.asyncSearchPath(s.location, 500, Ignore()); },
         "searchpath", expected_args("{\"target\":@,\"timeout\":500}", {location})},
        {"SearchPathByRemote",
         [&s](VelmarisTcpClient& c) {
             // begin uses the sample location and end uses the other one. robot_pose is expected
             // to carry the same form as eyeshot_map_pose, and a default resource sends
             // map_is_update false.
             c.asyncSearchPathByRemote(s.location, s.other, s.remote, Ignore());
         },
         "searchpathbyremote",
         expected_args("{\"begin\":@,\"end\":@,\"eyeshot_map\":@,\"eyeshot_map_pose\":@,"
                       "\"map_is_update\":false,\"robot_pose\":@}",
                       {location, form(s.other), form(s.remote.eyeshot_map),
                        form(s.remote.eyeshot_map_pose), form(s.remote.eyeshot_map_pose)})},
        {"CancelRemotePathfinder",
         [](VelmarisTcpClient& c) { c.asyncCancelRemotePathfinder(Ignore()); },
         "cancelremotepathfinder", "null"},
        {"SetMovementEnable",
         [](VelmarisTcpClient& c) { c.asyncSetMovementEnable(false, Ignore()); },
         "setmovementenable", expected_args("{\"value\":false}")},
        {"GetMovementEnable", [](VelmarisTcpClient& c) { c.asyncGetMovementEnable(Ignore()); },
         "getmovementenable", "null"},
        {"Pause", [](VelmarisTcpClient& c) { c.asyncPause(11u, Ignore()); }, "pauseaction",
         expected_args("{\"id\":11}")},
        {"Resume", [](VelmarisTcpClient& c) { c.asyncResume(11u, Ignore()); }, "resumeaction",
         expected_args("{\"id\":11}")},
        {"SetVelocity",
         [](VelmarisTcpClient& c) { c.asyncSetVelocity(3u, 0.5f, 0.0f, 0.25f, Ignore()); },
         "setvelocity", expected_args("{\"id\":3,\"omega\":0.25,\"vx\":0.5,\"vy\":0.0}")},
        {"EnumSupportedMotionStrategies",
         [](VelmarisTcpClient& c) { c.asyncEnumSupportedMotionStrategies(Ignore()); },
         "enumsupportedmotionstrategies", "null"},
        {"MoveToTag without a target",
         [&s](VelmarisTcpClient& c) { c.asyncMoveToTag(s.tagPose, boost::none, Ignore()); },
         "movetotag", expected_args("{\"tagPose\":@}", {form(s.tagPose)})},
        {"MoveToTag with a target",
         [&s](VelmarisTcpClient& c) { c.asyncMoveToTag(s.tagPose, s.pose, Ignore()); }, "movetotag",
         expected_args("{\"tagPose\":@,\"targetPoseToTag\":{\"optional\":true,\"pitch\":0.0,"
                       "\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.5,\"z\":0.0}}",
                       {form(s.tagPose)})},
        {"BackUpAfterMoveToTag",
         [&s](VelmarisTcpClient& c) { c.asyncBackUpAfterMoveToTag(s.backOptions, Ignore()); },
         "backupaftermovetotag", expected_args("{\"options\":@}", {form(s.backOptions)})},
        {"DoMultTaskDispatch with nothing",
         [&s](VelmarisTcpClient& c) {
             // With both optionals empty and no pass points, only "passpoints":null is sent;
             // startpoint and endpoint are left out.
             c.asyncDoMultTaskDispatch(s.noLocation, {}, s.noLocation, Ignore());
         },
         "dotaskdispatch", expected_args("{\"passpoints\":null}")},
        {"DoMultTaskDispatch with both ends",
         [&s](VelmarisTcpClient& c) {
             // The set optionals carry "optional":true along with x, y and z, while the pass
             // points shrink to [x,y] pairs.
             c.asyncDoMultTaskDispatch(s.someLocation, {s.location}, s.someLocation, Ignore());
         },
         "dotaskdispatch",
         expected_args("{\"endpoint\":{\"optional\":true,\"x\":5.0,\"y\":6.0,\"z\":0.0},"
                       "\"passpoints\":[[1.25,-2.5]],"
                       "\"startpoint\":{\"optional\":true,\"x\":5.0,\"y\":6.0,\"z\":0.0}}")},
        {"SetNeighborRobots with none",
         [](VelmarisTcpClient& c) { c.asyncSetNeighborRobots({}, Ignore()); }, "setneighborrobots",
         "[]"},
        {"SetNeighborRobots",
         [&s](VelmarisTcpClient& c) { c.asyncSetNeighborRobots({s.neighbor}, Ignore()); },
         "setneighborrobots", expected_args("[@]", {form(s.neighbor)})},
        {"GetSystemResource", [](VelmarisTcpClient& c) { c.asyncGetSystemResource(Ignore()); },
         "getsystemresource", "null"},
        {"GetPowerStatus", [](VelmarisTcpClient& c) { c.asyncGetPowerStatus(Ignore()); },
         "getpowerstatus", "null"},
        {"WakeUp", [](VelmarisTcpClient& c) { c.asyncWakeUp(Ignore()); }, "wakeup", "null"},
        {"Hibernate", [](VelmarisTcpClient& c) { c.asyncHibernate(Ignore()); }, "hibernate",
         "null"},
        {"GetTVQVersion", [](VelmarisTcpClient& c) { c.asyncGetTVQVersion(Ignore()); },
         "gettvqversion", "null"},
        {"GetLaserScan", [](VelmarisTcpClient& c) { c.asyncGetLaserScan(Ignore()); },
         "getlaserscan", "null"},
        {"GetDeviceInfo", [](VelmarisTcpClient& c) { c.asyncGetDeviceInfo(Ignore()); },
         "getdeviceinfo", "null"},
        {"GetImuThreshData", [](VelmarisTcpClient& c) { c.asyncGetImuThreshData(Ignore()); },
         "getimuthreshtesth", "null"},
        {"GetImuRawADCData", [](VelmarisTcpClient& c) { c.asyncGetImuRawADCData(Ignore()); },
         "getimurawdata", "null"},
        {"RestartModule",
         [](VelmarisTcpClient& c) { c.asyncRestartModule(sr::RestartMode(2), Ignore()); },
         "restartmodule", expected_args("{\"restartMode\":2}")},
        {"StartCalibration",
         [](VelmarisTcpClient& c) { c.asyncStartCalibration(sr::CalibrationType(1), Ignore()); },
         "startcalibration", expected_args("{\"calibration_type\":1}")},
        {"StopCalibration", [](VelmarisTcpClient& c) { c.asyncStopCalibration(Ignore()); },
         "stopclabration", "null"},
        {"SetSystemParameter",
         [](VelmarisTcpClient& c) { c.asyncSetSystemParameter("speed", "fast", Ignore()); },
         "setsystemparameter", expected_args("{\"param\":\"speed\",\"value\":\"fast\"}")},
        {"GetSystemParameterVal",
         [](VelmarisTcpClient& c) { c.asyncGetSystemParameterVal("speed", Ignore()); },
         "getsystemparameter", expected_args("{\"param\":\"speed\"}")},
        {"GetRobotHealth", [](VelmarisTcpClient& c) { c.asyncGetRobotHealth(Ignore()); },
         "getrobothealth", "null"},
        {"ClearRobotHealth", [](VelmarisTcpClient& c) { c.asyncClearRobotHealth(-3, Ignore()); },
         "clearrobothealth", expected_args("-3")},
        {"ConfigurateNetwork without options",
         [](VelmarisTcpClient& c) { c.asyncConfigurateNetwork(sr::NetworkMode(1), {}, Ignore()); },
         "confignetwork", expected_args("{\"networkmode\":1,\"option\":null}")},
        {"ConfigurateNetwork",
         [](VelmarisTcpClient& c) {
             // The single pair {"ssid","lab"} becomes the object {"ssid":"lab"} under "option".
             c.asyncConfigurateNetwork(sr::NetworkMode(2), {{"ssid", "lab"}}, Ignore());
         },
         "confignetwork", expected_args("{\"networkmode\":2,\"option\":{\"ssid\":\"lab\"}}")},
        {"GetNetworkStatus", [](VelmarisTcpClient& c) { c.asyncGetNetworkStatus(Ignore()); },
         "getnetworkstatus", "null"},
        {"StartHeartBeat", [](VelmarisTcpClient& c) { c.asyncStartHeartBeat(5000, Ignore()); },
         "heartbeat", expected_args("{\"operation\":\"start\",\"timeout\":5000}")},
        {"RefreshHeartBeat", [](VelmarisTcpClient& c) { c.asyncRefreshHeartBeat(77u, Ignore()); },
         "heartbeat", expected_args("{\"operation\":\"refresh\",\"token\":77}")},
        {"StopHeartBeat", [](VelmarisTcpClient& c) { c.asyncStopHeartBeat(77u, Ignore()); },
         "heartbeat", expected_args("{\"operation\":\"stop\",\"token\":77}")},
        {"SyncTime", [](VelmarisTcpClient& c) { c.asyncSyncTime(Ignore()); }, "heartbeat",
         expected_args("{\"operation\":\"synctime\"}")},
        {"GetBinaryConfig", [](VelmarisTcpClient& c) { c.asyncGetBinaryConfig(Ignore()); },
         "getbinaryconfig", "null"},
        {"GetRobotConfig", [](VelmarisTcpClient& c) { c.asyncGetRobotConfig(Ignore()); },
         "getrobotconfig", "null"},
        {"UpdateBinaryConfig",
         [](VelmarisTcpClient& c) { c.asyncUpdateBinaryConfig(Json::Value("blob"), Ignore()); },
         "updatebinaryconfig", expected_args("{\"config_to_update\":\"blob\"}")},
        {"UpdateRobotConfig",
         [](VelmarisTcpClient& c) {
             // An empty JSON array is passed through unchanged inside "custom_config".
             c.asyncUpdateRobotConfig(Json::Value(Json::arrayValue), Ignore());
         },
         "updaterobotconfig", expected_args("{\"custom_config\":[]}")},
        {"SetPrivateConfig",
         [&s](VelmarisTcpClient& c) { c.asyncSetPrivateConfig(s.privateConfig, Ignore()); },
         "setprivateconfig", form(s.privateConfig)},
        {"GetPrivateConfig",
         [](VelmarisTcpClient& c) { c.asyncGetPrivateConfig(sr::PrivateConfigType(2), Ignore()); },
         "getprivateconfig", expected_args("2")},
        {"GetRobotFeaturesInfo",
         [](VelmarisTcpClient& c) { c.asyncGetRobotFeaturesInfo(Ignore()); },
         "getrobotfeaturesinfo", "null"},
        {"SendInternalEvent",
         [&s](VelmarisTcpClient& c) { c.asyncSendInternalEvent(s.event, Ignore()); },
         "sendinternalevent", form(s.event)},
        {"GetOperationAuditLogs",
         [](VelmarisTcpClient& c) { c.asyncGetOperationAuditLogs(Ignore()); },
         "getoperationauditlogs", "null"},
        {"SendAndRecvUserDefinedCBUSMessage",
         [&s](VelmarisTcpClient& c) {
             c.asyncSendAndRecvUserDefinedCBUSMessage(s.userMessage, Ignore());
         },
         "sendandrecvuserdefinedcbusmessage", form(s.userMessage)},
        {"GetImuInRobotCoordinate",
         [](VelmarisTcpClient& c) { c.asyncGetImuInRobotCoordinate(Ignore()); },
         "getimuinrobotcoordinate", "null"},
        {"GetRectangleAreas",
         [](VelmarisTcpClient& c) { c.asyncGetRectangleAreas(ArtifactUsage(2), Ignore()); },
         "getrectangleareas", expected_args("{\"usage\":" + usage2 + "}")},
        {"AddRectangleArea",
         [&s](VelmarisTcpClient& c) {
             c.asyncAddRectangleArea(ArtifactUsage(2), s.rectangleArea, Ignore());
         },
         "addrectanglearea",
         expected_args("{\"area\":@,\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"EditRectangleArea",
         [&s](VelmarisTcpClient& c) {
             c.asyncEditRectangleArea(ArtifactUsage(2), s.rectangleArea, Ignore());
         },
         "editrectanglearea",
         expected_args("{\"area\":@,\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"AddRectangleAreas",
         [&s](VelmarisTcpClient& c) {
             c.asyncAddRectangleAreas(ArtifactUsage(2), {s.rectangleArea}, Ignore());
         },
         "addrectangleareas",
         expected_args("{\"areas\":[@],\"usage\":" + usage2 + "}", {form(s.rectangleArea)})},
        {"RemoveRectangleAreaByIds",
         [](VelmarisTcpClient& c) {
             // The ids go as an array next to the usage name.
             c.asyncRemoveRectangleAreaByIds(ArtifactUsage(2), {3u, 4u}, Ignore());
         },
         "removerectangleareabyids", expected_args("{\"ids\":[3,4],\"usage\":" + usage2 + "}")},
        {"ClearRectangleAreas",
         [](VelmarisTcpClient& c) { c.asyncClearRectangleAreas(ArtifactUsage(2), Ignore()); },
         "clearrectangleareas", expected_args("{\"usage\":" + usage2 + "}")},
        {"GetLines of walls",
         [](VelmarisTcpClient& c) { c.asyncGetLines(ArtifactUsage(0), Ignore()); }, "getwalls",
         "null"},
        {"GetLines", [](VelmarisTcpClient& c) { c.asyncGetLines(ArtifactUsage(10), Ignore()); },
         "getlines", expected_args("{\"usage\":\"restricted_area\"}")},
        {"AddLine as wall",
         [&s](VelmarisTcpClient& c) { c.asyncAddLine(ArtifactUsage(0), s.line, Ignore()); },
         "addwall", expected_args("{\"line\":@,\"usage\":\"virtual_wall\"}", {line})},
        {"AddLine",
         [&s](VelmarisTcpClient& c) { c.asyncAddLine(ArtifactUsage(1), s.line, Ignore()); },
         "addline", expected_args("{\"line\":@,\"usage\":\"virtual_track\"}", {line})},
        {"AddLines as walls",
         [&s](VelmarisTcpClient& c) { c.asyncAddLines(ArtifactUsage(0), {s.line}, Ignore()); },
         "addwalls",
         expected_args("{\"lines\":@,\"usage\":\"virtual_wall\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"AddLines",
         [&s](VelmarisTcpClient& c) { c.asyncAddLines(ArtifactUsage(1), {s.line}, Ignore()); },
         "addlines",
         expected_args("{\"lines\":@,\"usage\":\"virtual_track\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"RemoveLineById as wall",
         [](VelmarisTcpClient& c) { c.asyncRemoveLineById(ArtifactUsage(0), 9u, Ignore()); },
         "clearwallbyid", expected_args("{\"id\":9,\"usage\":\"virtual_wall\"}")},
        {"RemoveLineById",
         [](VelmarisTcpClient& c) { c.asyncRemoveLineById(ArtifactUsage(1), 9u, Ignore()); },
         "removelinebyid", expected_args("{\"id\":9,\"usage\":\"virtual_track\"}")},
        {"ClearLines of walls",
         [](VelmarisTcpClient& c) { c.asyncClearLines(ArtifactUsage(0), Ignore()); }, "clearwalls",
         "null"},
        {"ClearLines", [](VelmarisTcpClient& c) { c.asyncClearLines(ArtifactUsage(4), Ignore()); },
         "clearlines", expected_args("{\"usage\":\"forbidden_area\"}")},
        {"MoveLine",
         [&s](VelmarisTcpClient& c) { c.asyncMoveLine(ArtifactUsage(0), s.line, Ignore()); },
         "moveline", expected_args("{\"line\":@,\"usage\":\"virtual_wall\"}", {line})},
        {"MoveLines",
         [&s](VelmarisTcpClient& c) { c.asyncMoveLines(ArtifactUsage(1), {s.line}, Ignore()); },
         "movelines",
         expected_args("{\"lines\":@,\"usage\":\"virtual_track\"}",
                       {form(std::vector<core::Line>{s.line})})},
        {"GetMapDiscrepancyMonitorAreas",
         [](VelmarisTcpClient& c) { c.asyncGetMapDiscrepancyMonitorAreas(Ignore()); },
         "getmapdiscrepancymonitorareas", "null"},
        {"AddMapDiscrepancyMonitorArea",
         [&s](VelmarisTcpClient& c) { c.asyncAddMapDiscrepancyMonitorArea(s.area, Ignore()); },
         "addmapdiscrepancymonitorarea", area},
        {"AddMapDiscrepancyMonitorAreas",
         [&s](VelmarisTcpClient& c) {
             c.asyncAddMapDiscrepancyMonitorAreas({s.area, s.area}, Ignore());
         },
         "addmapdiscrepancymonitorareas", expected_args("[@,@]", {area, area})},
        {"RemoveMapDiscrepancyMonitorAreas",
         [&s](VelmarisTcpClient& c) {
             c.asyncRemoveMapDiscrepancyMonitorAreas({s.area}, Ignore());
         },
         "removemapdiscrepancymonitorareas", expected_args("[@]", {area})},
        {"ClearMapDiscrepancyMonitorAreas",
         [](VelmarisTcpClient& c) { c.asyncClearMapDiscrepancyMonitorAreas(Ignore()); },
         "clearmapdiscrepancymonitorareas", "null"},
        {"GetPOIs", [](VelmarisTcpClient& c) { c.asyncGetPOIs(Ignore()); }, "getpois", "null"},
        {"SetPOIs",
         [&s](VelmarisTcpClient& c) {
             c.asyncSetPOIs({{"p1", s.entry}}, Ignore());
         },
         "setpois", expected_args("{\"payload\":{\"p1\":@}}", {entry})},
        {"AddPOI", [&s](VelmarisTcpClient& c) { c.asyncAddPOI(s.entry, Ignore()); }, "addpoi",
         entry},
        {"AddPOI on the current pose",
         [&s](VelmarisTcpClient& c) { c.asyncAddPOI(std::string("here"), s.metadata, Ignore()); },
         "addpoioncurrentpose",
         expected_args("{\"metadata\":@,\"name\":\"here\"}", {form(s.metadata)})},
        {"EditPOI", [&s](VelmarisTcpClient& c) { c.asyncEditPOI(s.entry, Ignore()); }, "editpoi",
         entry},
        {"QueryPOI", [](VelmarisTcpClient& c) { c.asyncQueryPOI("", Ignore()); }, "querypoi",
         "\"\"", unknown},
        {"QueryClosestPOI",
         [&s](VelmarisTcpClient& c) { c.asyncQueryClosestPOI(s.pose, Ignore()); },
         "queryclosestpoi", pose},
        {"ErasePOI", [](VelmarisTcpClient& c) { c.asyncErasePOI("p1", Ignore()); }, "erasepoi",
         "\"p1\""},
        {"ClearPOIs", [](VelmarisTcpClient& c) { c.asyncClearPOIs(Ignore()); }, "clearpois",
         "null"},
        {"AdjustPOIs", [](VelmarisTcpClient& c) { c.asyncAdjustPOIs(Ignore()); }, "adjustpois",
         "null"},
        {"GetTagPose", [](VelmarisTcpClient& c) { c.asyncGetTagPose(Ignore()); }, "gettagpose",
         "null"},
        {"SearchAttainableTarget",
         [&s](VelmarisTcpClient& c) {
             // The float 0.1f is widened before it is written, so it shows as 0.10000000149011612.
             // end comes before start only because the keys are sorted.
             c.asyncSearchAttainableTarget(s.location, s.other, 0.1f, Ignore());
         },
         "serachattainabletarget",
         expected_args("{\"end\":@,\"serachdistance\":0.10000000149011612,\"start\":@}",
                       {form(s.other), location})},
        {"StartSweep", [](VelmarisTcpClient& c) { c.asyncStartSweep(Ignore()); }, "startsweep",
         "null"},
        {"GoHome with options",
         [&s](VelmarisTcpClient& c) { c.asyncGoHome(s.goHomeOptions, Ignore()); }, "backhome",
         form(s.goHomeOptions)},
        {"GoHome", [](VelmarisTcpClient& c) { c.asyncGoHome(Ignore()); }, "backhome", "null"},
        {"GetSensors", [](VelmarisTcpClient& c) { c.asyncGetSensors(Ignore()); }, "getsensors",
         "null"},
        {"GetSensorValues", [](VelmarisTcpClient& c) { c.asyncGetSensorValues(Ignore()); },
         "getsensorvalues", "null"},
        {"GetSensorValuesById with none",
         [](VelmarisTcpClient& c) { c.asyncGetSensorValuesById({}, Ignore()); },
         "getsensorvaluesbyid", expected_args("{\"sensors\":[]}")},
        {"GetSensorValuesById",
         [](VelmarisTcpClient& c) {
             // Sensor ids are sent exactly as given, including the negative one.
             c.asyncGetSensorValuesById({2, -1}, Ignore());
         },
         "getsensorvaluesbyid", expected_args("{\"sensors\":[2,-1]}")},
        {"GetSensorValue", [](VelmarisTcpClient& c) { c.asyncGetSensorValue(5, Ignore()); },
         "getsensorvalue", expected_args("{\"sensorId\":5}")},
        {"GetUpdateInfo", [](VelmarisTcpClient& c) { c.asyncGetUpdateInfo(Ignore()); },
         "getfirmwareinfo", "null"},
        {"StartFirmwareUpdate", [](VelmarisTcpClient& c) { c.asyncStartFirmwareUpdate(Ignore()); },
         "startfirmwareupdate", "null"},
        {"GetFirmwareUpdateProgress",
         [](VelmarisTcpClient& c) { c.asyncGetFirmwareUpdateProgress(Ignore()); },
         "getfirmwareprogress", "null"},
        {"DiagnosisRequest",
         [](VelmarisTcpClient& c) {
             c.asyncDiagnosisRequest("subscribe", Json::Value(), Ignore());
         },
         "diagnosis", expected_args("{\"args\":null,\"command\":\"subscribe\"}")},
        {"GetRobotTrack", [](VelmarisTcpClient& c) { c.asyncGetRobotTrack(20, Ignore()); },
         "getrobottrack", expected_args("{\"count\":20}")},
        {"GetSweepArea", [](VelmarisTcpClient& c) { c.asyncGetSweepArea(Ignore()); },
         "getsweeparea", "null"},
        {"StartRegionSweep",
         [&s](VelmarisTcpClient& c) { c.asyncStartRegionSweep(s.sweepOptions, Ignore()); },
         "startregionsweep", expected_args("{\"options\":@}", {form(s.sweepOptions)})},
        {"InsertRegions with none",
         [](VelmarisTcpClient& c) { c.asyncInsertRegions({}, Ignore()); }, "insertregions",
         expected_args("{\"regions\":[]}")},
        {"InsertRegions",
         [&s](VelmarisTcpClient& c) { c.asyncInsertRegions({s.region}, Ignore()); },
         "insertregions", expected_args("{\"regions\":[@]}", {form(s.region)})},
        {"RemoveRegions",
         [](VelmarisTcpClient& c) {
             // The first id needs more than 32 bits: (1<<32)+5 = 4294967301, and it arrives as 5.
             // Region ids are therefore sent as their low 32 bits.
             c.asyncRemoveRegions({(1ul << 32) + 5, 7ul}, Ignore());
         },
         "removeregions", expected_args("{\"ids\":[5,7]}")},
        {"UpdateRegions",
         [&s](VelmarisTcpClient& c) { c.asyncUpdateRegions({s.region}, Ignore()); },
         "updateregions", expected_args("{\"regions\":[@]}", {form(s.region)})},
        {"GetRegions", [](VelmarisTcpClient& c) { c.asyncGetRegions(Ignore()); }, "getregions",
         "null"},
        {"GetSweepingRegions", [](VelmarisTcpClient& c) { c.asyncGetSweepingRegions(Ignore()); },
         "getsweepingregions", "null"},
        {"StartFollowPathSweep",
         [&s](VelmarisTcpClient& c) { c.asyncStartFollowPathSweep(s.path, Ignore()); },
         "startfollowpathsweep", expected_args("{\"path\":@}", {form(s.path)})},
        {"StartFollowPathsSweep with none",
         [](VelmarisTcpClient& c) { c.asyncStartFollowPathsSweep({}, Ignore()); },
         "startfollowpathssweep", expected_args("{\"paths\":[]}")},
        {"StartFollowPathsSweep",
         [&s](VelmarisTcpClient& c) {
             // A path with one location becomes a list of [x,y] pairs, and the empty path in the
             // second slot is sent as null rather than [].
             c.asyncStartFollowPathsSweep({{s.location}, {}}, Ignore());
         },
         "startfollowpathssweep", expected_args("{\"paths\":[[[1.25,-2.5]],null]}")},
        {"GetPaintedSweepPath", [](VelmarisTcpClient& c) { c.asyncGetPaintedSweepPath(Ignore()); },
         "getpaintedsweeppath", "null"},
        {"GetPaintedSweepPaths",
         [](VelmarisTcpClient& c) { c.asyncGetPaintedSweepPaths(Ignore()); },
         "getpaintedsweeppaths", "null"},
        {"VoiceRespond", [](VelmarisTcpClient& c) { c.asyncVoiceRespond(Ignore()); },
         "voicerespond", "null"},
        {"GetStatistics",
         [](VelmarisTcpClient& c) {
             c.asyncGetStatistics(features::statistics_provider::StatisticsOption(1), Ignore());
         },
         "getstatistics", expected_args("{\"option\":1}")},
        {"StartFirmwareUpgrade",
         [](VelmarisTcpClient& c) {
             // The bytes are sent in the serializer's form for a vector of uint8_t under "binary",
             // not as separate numbers written here.
             c.asyncStartFirmwareUpgrade({1, 2, 2, 2}, Ignore());
         },
         "startfwupgrade",
         expected_args("{\"binary\":@}", {form(std::vector<std::uint8_t>{1, 2, 2, 2})})},
        {"PublishSensorData",
         [](VelmarisTcpClient& c) {
             // The data value 3 and the topic text, slashes included, are passed through
             // unchanged.
             c.asyncPublishSensorData("sensors/obstacle_map", "map", Json::Value(3), Ignore());
         },
         "publishsensordata",
         expected_args("{\"data\":3,\"datatype\":\"map\",\"topic\":\"sensors/obstacle_map\"}")},
        {"GetDisabledSensorsMaskData",
         [](VelmarisTcpClient& c) { c.asyncGetDisabledSensorsMaskData(Ignore()); },
         "getdisabledsensorsmaskdata", "null"},
        {"SetSensorsMaskCtrlData",
         [&s](VelmarisTcpClient& c) { c.asyncSetSensorsMaskCtrlData({s.mask}, Ignore()); },
         "setsensorsmaskctrldata", expected_args("{\"mask_ctrl_data\":[@]}", {form(s.mask)})},
        {"GetSensorsBriefInfo", [](VelmarisTcpClient& c) { c.asyncGetSensorsBriefInfo(Ignore()); },
         "getsensorsbriefinfo", "null"},
        {"ShutdownOstrivan",
         [&s](VelmarisTcpClient& c) { c.asyncShutdownOstrivan(s.shutdown, Ignore()); },
         "shutdownostrivan", expected_args("{\"ostrivan_shutdown_param\":@}", {form(s.shutdown)})},
        {"CustomerLogRequest",
         [](VelmarisTcpClient& c) {
             c.asyncCustomerLogRequest("list", Json::Value(true), Ignore());
         },
         "customer_log", expected_args("{\"args\":true,\"command\":\"list\"}")},
        {"BeginLidarAutoTweak", [](VelmarisTcpClient& c) { c.asyncBeginLidarAutoTweak(Ignore()); },
         "beginlidarautotweak", "null"},
        {"GetLidarAutoTweakStatus",
         [](VelmarisTcpClient& c) { c.asyncGetLidarAutoTweakStatus(Ignore()); },
         "getlidarautotweakstatus", "null"},
        {"AcceptLidarTweakResult",
         [](VelmarisTcpClient& c) { c.asyncAcceptLidarTweakResult(Ignore()); },
         "acceptlidartweakresult", "null"},
        {"ResetLidarTweakResult",
         [](VelmarisTcpClient& c) { c.asyncResetLidarTweakResult(Ignore()); },
         "resetlidartweakresult", "null"},
        {"CancelLidarTweak", [](VelmarisTcpClient& c) { c.asyncCancelLidarTweak(Ignore()); },
         "cancellidartweak", "null"},
        {"GetCameraImage",
         [](VelmarisTcpClient& c) { c.asyncGetCameraImage(sr::CameraType(1), Ignore()); },
         "getcameraimage", expected_args("{\"camera_type\":1}")},
        {"GetDynamicObstacleDistance",
         [](VelmarisTcpClient& c) { c.asyncGetDynamicObstacleDistance(Ignore()); },
         "getdynamicobstacledistance", "null"},
        {"GetCorridorBoundaries",
         [](VelmarisTcpClient& c) { c.asyncGetCorridorBoundaries(0.5f, 2.0f, Ignore()); },
         "getcorridorboundaries", expected_args("{\"max_distance\":2.0,\"min_length\":0.5}")},
        {"LidarExtrinsicCalibrationStart",
         [](VelmarisTcpClient& c) { c.asyncLidarExtrinsicCalibrationStart(Ignore()); },
         "lidarextrinsiccalibrationstart", "null"},
        {"LidarExtrinsicCalibrationDone",
         [](VelmarisTcpClient& c) { c.asyncLidarExtrinsicCalibrationDone(Ignore()); },
         "lidarextrinsiccalibrationdone", "null"},
        {"GetMappingStatus", [](VelmarisTcpClient& c) { c.asyncGetMappingStatus(Ignore()); },
         "getmappingstatus", "null"},
        {"SetMappingStatus",
         [](VelmarisTcpClient& c) {
             c.asyncSetMappingStatus(service::AuxiliaryMappingStatus(2), Ignore());
         },
         "setmappingstatus", expected_args("{\"status\":2}")},
        {"MakeObservation",
         [&s](VelmarisTcpClient& c) { c.asyncMakeObservation(s.timedPose, Ignore()); },
         "makeobservation", expected_args("{\"pose\":@}", {form(s.timedPose)})},
        {"MakeKeyFrameObservation",
         [&s](VelmarisTcpClient& c) { c.asyncMakeKeyFrameObservation(s.keyFramePose, Ignore()); },
         "makekeyframeobservation", expected_args("{\"pose\":@}", {form(s.keyFramePose)})},
        {"UpdatePose",
         [&s](VelmarisTcpClient& c) {
             // Each pair of poses becomes an object with first and second; the default Pose is
             // sent in its own serialized form.
             c.asyncUpdatePose({{s.pose, core::Pose()}}, Ignore());
         },
         "updatepose",
         expected_args("{\"poses\":[{\"first\":@,\"second\":@}]}", {pose, form(core::Pose())})},
        {"UpdateKeyFramePose",
         [&s](VelmarisTcpClient& c) { c.asyncUpdateKeyFramePose({s.keyFramePose}, Ignore()); },
         "updatekeyframepose",
         expected_args("{\"poses\":@}", {form(std::vector<core::KeyFramePose>{s.keyFramePose})})},
        {"QueryLocalization", [](VelmarisTcpClient& c) { c.asyncQueryLocalization(Ignore()); },
         "querylocalization", "null"},
        {"GetAuxiliaryLocationInfo",
         [](VelmarisTcpClient& c) { c.asyncGetAuxiliaryLocationInfo(Ignore()); },
         "getauxiliarylocationinfo", "null"},
        {"GetAuxiliaryEvents", [](VelmarisTcpClient& c) { c.asyncGetAuxiliaryEvents(Ignore()); },
         "getauxiliaryevents", "null"},
        {"UpdateRobotFloorStatus",
         [&s](VelmarisTcpClient& c) { c.asyncUpdateRobotFloorStatus(s.floorStatus, Ignore()); },
         "updaterobotfloorstatus", form(s.floorStatus)},
        {"GetRobotFloorStatus", [](VelmarisTcpClient& c) { c.asyncGetRobotFloorStatus(Ignore()); },
         "getrobotfloorstatus", "null"},
        {"GetDepthCameraSnapshots",
         [](VelmarisTcpClient& c) { c.asyncGetDepthCameraSnapshots(Ignore()); },
         "getdepthcamerafeatures", "null"},
        {"GetDepthCameraInfos", [](VelmarisTcpClient& c) { c.asyncGetDepthCameraInfos(Ignore()); },
         "getdepthcamerainfos", "null"},
        {"SetDepthCameraExtrinsics",
         [&s](VelmarisTcpClient& c) { c.asyncSetDepthCameraExtrinsics(s.extrinsics, Ignore()); },
         "setdepthcameraextrinsics", form(s.extrinsics)},
        {"Recoverlocalizationbymanual",
         [&s](VelmarisTcpClient& c) {
             c.asyncRecoverlocalizationbymanual(s.area, s.recoverOptions, Ignore());
         },
         "recoverlocalizationbymanual",
         expected_args("{\"area\":@,\"options\":@}", {area, form(s.recoverOptions)})},
        {"GetManualReLocalizationStatus",
         [](VelmarisTcpClient& c) { c.asyncGetManualReLocalizationStatus(Ignore()); },
         "getmanualrelocalizaitonstatus", "null"},
        {"CancelManualReLocalization",
         [](VelmarisTcpClient& c) { c.asyncCancelManualReLocalization(Ignore()); },
         "abortmanualrelocalizaiton", "null"},
    };
}

// The fixture provides the simulated controller sim_ and its port_.
class VelmarisTcpClientTest : public robot_platforms::test::SimTest {};

// Every row's command is collected, including repeats such as moveto, heartbeat and backhome, and
// compared with the simulator's command list. An empty text means no difference was found.
TEST_F(VelmarisTcpClientTest, RequestShapeTableCoversEveryListedCommand) {
    Samples samples;
    std::vector<std::string> commands;
    for (const Shape& shape : request_shapes(samples)) {
        commands.push_back(shape.command);
    }
    EXPECT_EQ(vexa::test::sim::differences_from_commands(commands), "");
}

TEST_F(VelmarisTcpClientTest, EveryOperationSendsItsCommandAndArguments) {
    Samples samples;
    const std::vector<Shape> shapes = request_shapes(samples);
    // The client is connected to the simulator first. await gives the connect's error code, and
    // false means success.
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    const auto outcomes = std::make_shared<Outcomes>(shapes.size());
    // The global must be set before the loop, so that each Ignore built during a row's call finds
    // these outcomes.
    g_outcomes = outcomes;
    // The loop uses g_row itself, so the Ignore constructed inside shapes[g_row].call records that
    // row's index.
    for (g_row = 0; g_row < shapes.size(); ++g_row) {
        // The operations are issued back to back without waiting for replies, so the simulator
        // must record them in the order they were issued for the position comparison below to
        // hold.
        shapes[g_row].call(client);
    }
    // The reset takes effect only after every call has been made. Each Ignore already made holds
    // its own pointer to outcomes, so replies that arrive later are still recorded.
    g_outcomes.reset();
    // Every request must have reached the simulator before the recorded list is copied and
    // compared.
    ASSERT_TRUE(sim_.waitForRequests(shapes.size(), kReplyWait));
    const std::vector<RecordedRequest> requests = sim_.requests();
    ASSERT_EQ(requests.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(requests[i].command, shapes[i].command) << shapes[i].operation;
        // The recorded arguments are turned into compact text the same way as the expected ones,
        // so key order and spacing match.
        EXPECT_EQ(compact(requests[i].args), shapes[i].args) << shapes[i].operation;
        EXPECT_TRUE(requests[i].canonical) << shapes[i].operation;
    }
    // The controller's answer to each command decodes into the operation's result type: a reply
    // shape the kit cannot read would end as parse_invalid.
    ASSERT_TRUE(outcomes->waitForAll(kReplyWait));
    // Every slot is filled at this point. The lock makes these reads use the same mutex that the
    // completions wrote under.
    std::lock_guard<std::mutex> lock(outcomes->mutex);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // Rows without an answer expect success. Rows marked unknown expect invalid_arguments, for
        // example the GetStage id 9 that the controller never gave out.
        EXPECT_EQ(*outcomes->codes[i], shapes[i].answer) << shapes[i].operation;
    }
}

// Without a command on this transport, the caller learns it at once instead of at its time-out.
TEST_F(VelmarisTcpClientTest, OperationsWithoutACommandCompleteAtOnceAsUnsupported) {
    // This client is never connected. The test shows that these operations finish without a
    // connection and without sending anything.
    VelmarisTcpClient client;
    const std::vector<std::function<void(Client&)>> calls = {
        [](Client& c) {
            // The limit given is 30000, but the one-second check below shows that the completion
            // arrives at once rather than at that limit.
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
        EXPECT_THROW(call(client), UnsupportedCommandException);
        // Each call must come back within one second, far below its limit, or the unsupported
        // result did not arrive at once.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    // None of these operations reached the simulator.
    EXPECT_EQ(sim_.requestCount(), 0u);
}

TEST_F(VelmarisTcpClientTest, AnArtifactUsageWithoutANameThrowsBeforeAnythingIsSent) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    // The flag is shared so that a completion running after this scope ends could still be
    // detected.
    const auto called = std::make_shared<std::atomic<bool>>(false);
    // The generic second parameter lets one completion fit operations with different result types.
    const auto never = [called](const boost::system::error_code&, const auto&) { *called = true; };
    using features::artifact_provider::ArtifactUsage;
    // ArtifactUsage(11) has no name, so the call throws synchronously, before anything is queued
    // or its completion runs.
    EXPECT_THROW(client.asyncGetLines(ArtifactUsage(11), never), std::invalid_argument);
    EXPECT_THROW(client.asyncAddLine(ArtifactUsage(11), core::Line(), never),
                 std::invalid_argument);
    EXPECT_THROW(client.asyncClearRectangleAreas(ArtifactUsage(11), never), std::invalid_argument);
    // Clearing virtual walls names no usage, so nothing can throw there.
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    // Usage 0 takes the wall commands, which send null instead of a usage name.
    client.asyncClearLines(ArtifactUsage(0), [promise](const boost::system::error_code& e, bool) {
        promise->set_value(e);
    });
    std::future<boost::system::error_code> cleared = promise->get_future();
    // The clear must succeed, which also shows that the connection survived the three throwing
    // calls.
    EXPECT_FALSE(await(cleared));
    // Only the clearwalls request reached the simulator, so none of the throwing calls sent
    // anything.
    ASSERT_EQ(sim_.requestCount(), 1u);
    EXPECT_EQ(sim_.requests()[0].command, "clearwalls");
    EXPECT_FALSE(*called);
}

TEST_F(VelmarisTcpClientTest, AwaitedGetPoseReturnsTheControllersPose) {
    // The pose is given as x, y, an unused third component and yaw, which the checks below read
    // back as 1.5, -0.5 and 0.25.
    sim_.state().setPose({1.5, -0.5, 0.0, 0.25});
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    // The host stays empty until a connect has been made.
    EXPECT_EQ(client->getHost(), "");
    // Connecting is awaited with a Void result. A failure would be thrown through
    // VelmarisErrorHandler rather than returned.
    system::util::awaitFor<system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port_,
                          boost::placeholders::_1));
    EXPECT_EQ(client->getHost(), "127.0.0.1");
    // The same await works for any operation through the Client interface once the operation is
    // bound to its single completion argument.
    const core::Pose pose = system::util::awaitFor<core::Pose, VelmarisErrorHandler>(
        5000, boost::bind(&Client::asyncGetPose, client, boost::placeholders::_1));
    EXPECT_EQ(pose.x(), 1.5);
    EXPECT_EQ(pose.y(), -0.5);
    EXPECT_EQ(pose.yaw(), 0.25);
}

// An awaited call's time-out travels with its request: a request still queued behind a write that
// the controller does not take when its caller gives up is never written.
TEST_F(VelmarisTcpClientTest, ARequestStillQueuedWhenItsCallerGivesUpIsNeverWritten) {
    // The first getlocation stalls the simulator's reading, and resumeReading below lets it read
    // again.
    sim_.setBehaviour("getlocation", Behaviour::stall().times(1));
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    std::future<boost::system::error_code> connected = connect(*client, port_);
    ASSERT_FALSE(await(connected));
    // The completion ignores the result; this request is there only to make the stall happen.
    client->asyncGetLocation([](const boost::system::error_code&, const core::Location&) {});
    // The test waits until the stalled request has arrived, so the large write is the next thing
    // on the connection.
    ASSERT_TRUE(sim_.waitForRequests(1, kReplyWait));
    // Far more than both sockets hold: it begins, and everything after it waits in the client.
    client->asyncSetSystemParameter("large", std::string(16u << 20, 'v'),
                                    [](const boost::system::error_code&, bool) {});
    // The limit of 100 is too short for a getpose queued behind the large write to ever be
    // written.
    const auto awaitPose = [&] {
        system::util::awaitFor<core::Pose, VelmarisErrorHandler>(
            100, boost::bind(&Client::asyncGetPose, client, boost::placeholders::_1));
    };
    // The caller gives up, and the timeout is reported as ConnectionTimeOutException.
    EXPECT_THROW(awaitPose(), ConnectionTimeOutException);

    // Once reading resumes, the large write can finish and the queue behind it moves on.
    sim_.resumeReading();
    const auto awaitMapKinds = [&] {
        system::util::awaitFor<std::vector<Client::MapKind>, VelmarisErrorHandler>(
            10000, boost::bind(&Client::asyncGetMapKinds, client, boost::placeholders::_1));
    };
    // The map-kinds call is awaited after the resume; its success shows the connection is still
    // usable and its request passed the dropped one.
    EXPECT_NO_THROW(awaitMapKinds());
    // The abandoned getpose was taken out of the queue and never written.
    EXPECT_TRUE(sim_.requests("getpose").empty());
    // The large request was still written, exactly once, even though its completion ignores the
    // result.
    EXPECT_EQ(sim_.requests("setsystemparameter").size(), 1u);
}

// Only an unsigned 32-bit integer names a request: a fractional id is dropped as illegal instead
// of being cut to the id of the request it seems to answer, which ends as its caller decides (here,
// at the close).
TEST_F(VelmarisTcpClientTest, AReplyWhoseIdIsNoIntegerAnswersNoRequest) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    // Issues a getpose and returns a future of the error code its completion receives.
    const auto pose = [&client] {
        const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
        client.asyncGetPose([promise](const boost::system::error_code& e, const core::Pose&) {
            promise->set_value(e);
        });
        return promise->get_future();
    };
    std::future<boost::system::error_code> first = pose();
    ASSERT_FALSE(await(first));
    // The test takes the next id as the last recorded id plus one, so request ids must go up by
    // one per request. If the first getpose got id 12, the raw replies below carry 12+1 with ".5"
    // and 14 with ".0001".
    std::uint32_t nextId = sim_.requests().back().requestId + 1;

    std::vector<std::future<boost::system::error_code>> unanswered;
    for (const char* fraction : {".5", ".0001"}) {
        // The raw reply puts the fraction straight after the integer id, making a non-integer id,
        // and ends the reply with "\r\n\r\n".
        sim_.setBehaviour("getpose", Behaviour::raw("{\"request_id\":" + std::to_string(nextId) +
                                                    fraction + ",\"result\":{\"x\":1}}\r\n\r\n"));
        unanswered.push_back(pose());
        ++nextId;
        // The controller picks its behaviour when a request arrives.
        ASSERT_TRUE(sim_.waitForRequests(1 + unanswered.size(), kReplyWait));
    }
    // Normal behaviour is restored so the later getpose gets a proper reply.
    sim_.setBehaviour("getpose", Behaviour::normal());
    // Replies are handled in order: once a later one is through, the dropped ones were seen.
    std::future<boost::system::error_code> later = pose();
    // The later reply must be handled and succeed, which shows the dropped replies did not block
    // the connection.
    ASSERT_FALSE(await(later));
    for (std::future<boost::system::error_code>& future : unanswered) {
        // A zero wait shows the two requests are still pending: neither was answered by the
        // fractional reply meant for it.
        EXPECT_EQ(future.wait_for(milliseconds(0)), std::future_status::timeout);
    }
    // close is what ends the pending requests here.
    client.close();
    for (std::future<boost::system::error_code>& future : unanswered) {
        // Each pending request ends with operation_aborted.
        EXPECT_EQ(await(future), boost::asio::error::operation_aborted);
    }
}

TEST_F(VelmarisTcpClientTest, ASecondConnectFailsAtOnceAndStillReplacesTheHost) {
    VelmarisTcpClient client;
    std::future<boost::system::error_code> first = connect(client, port_);
    ASSERT_FALSE(await(first));
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    // The second connect, to "localhost", is made while the first connection is still open.
    client.asyncConnect("localhost", port_,
                        [promise](const boost::system::error_code& e) { promise->set_value(e); });
    std::future<boost::system::error_code> second = promise->get_future();
    // A zero wait shows the completion ran before asyncConnect returned.
    ASSERT_EQ(second.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(second.get(), velmaris::make_error_code(velmaris::already_connected));
    // Even though the connect failed, the host is replaced with the new one.
    EXPECT_EQ(client.getHost(), "localhost");
}

TEST_F(VelmarisTcpClientTest, CloseAbortsWhatIsPendingAndClosingTwiceDoesNoHarm) {
    // The simulator never answers getpose, so the request stays pending until close.
    sim_.setBehaviour("getpose", Behaviour::silence());
    VelmarisTcpClient client;
    std::future<boost::system::error_code> connected = connect(client, port_);
    ASSERT_FALSE(await(connected));
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    client.asyncGetPose([promise](const boost::system::error_code& e, const core::Pose&) {
        promise->set_value(e);
    });
    // The request must reach the simulator before close, so the close aborts something that is
    // really in flight.
    ASSERT_TRUE(sim_.waitForRequests(1, kReplyWait));
    client.close();
    // A second close on a closed client has no effect; nothing here fails.
    client.close();
    std::future<boost::system::error_code> aborted = promise->get_future();
    // The pending request ends with operation_aborted.
    EXPECT_EQ(await(aborted), boost::asio::error::operation_aborted);
    // The simulator sees the connection closed, so close shuts the socket and does not only fail
    // the pending requests.
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kReplyWait));
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
