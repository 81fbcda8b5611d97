/*
 * Sends every robot operation to the controller as a named command with JSON arguments, over one
 * shared VelmarisTcpConnection. Each operation picks a command text and builds its args with the
 * helpers in the unnamed namespace: arg, integer, list_of and members, with put choosing how each
 * value is written. It then calls asyncRequest, which binds the completion to
 * response_handler_<T>, so the result type named at the call decides how the reply is decoded.
 * asyncConnect records the host under hostMutex_ before it connects and starts the connection, and
 * the destructor stops and joins that connection. A few operations have no command and answer at
 * once through refuse, with velmaris::unsupported_command.
 */
#include "vexa/robot_platforms/detail/velmaris_tcp_client.h"

#include <cstdint>
#include <type_traits>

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
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_info_json.h"
#include "vexa/robot_platforms/detail/objects/update_progress_json.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info_json.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/objects/user_defined_object_json.h"
#include "vexa/robot_platforms/tcp_handle/detail/response_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::tcp_handle::detail {

// These results travel as a bare integer.
template <>
struct is_integer_coded_result<features::system_resource::LidarAutoTweakRequestResult>
    : std::true_type {};
// An explicit specialization has to be declared before any use that would instantiate the primary
// template for that type. These markings therefore stay above the operations that request these
// result types.
template <>
struct is_integer_coded_result<features::system_resource::LidarAutoTweakStatus> : std::true_type {};
template <>
struct is_integer_coded_result<service::AuxiliaryMappingStatus> : std::true_type {};

}  // namespace vexa::robot_platforms::tcp_handle::detail

namespace vexa::robot_platforms::detail {
namespace {

namespace json = system::serialization::json;
using features::artifact_provider::ArtifactUsage;
using objects::MapPackage;

// "args" of the commands without arguments.
const Json::Value kNone;

// One argument by the request rules: numbers, truth values and texts as themselves (floats widened
// to double), every other type by its JSON form, named enumerations included. JSON values go in
// unchanged (put).
Json::Value arg(bool value) {
    // Exact overloads win over the template below only for these exact types. A long, short or
    // unsigned long argument is an exact match for the template instead, so it goes through
    // json::Serializer rather than being converted to int.
    return Json::Value(value);
}
Json::Value arg(int value) {
    return Json::Value(value);
}
Json::Value arg(unsigned int value) {
    return Json::Value(value);
}
Json::Value arg(float value) {
    return Json::Value(static_cast<double>(value));
}
Json::Value arg(double value) {
    return Json::Value(value);
}
Json::Value arg(const std::string& value) {
    return Json::Value(value);
}
// String literals such as "start" reach this overload rather than the template. The
// array-to-pointer step still ranks as an exact match, and on a tie a non-template beats a
// template.
Json::Value arg(const char* value) {
    return Json::Value(value);
}
// Everything the overloads above don't match exactly goes here: structs, vectors, maps, optionals
// and named enumerations. A std::vector passed straight to arg or members is therefore written by
// Serializer<std::vector<T>>, not element by element as in list_of.
template <class T>
Json::Value arg(const T& value) {
    return json::Serializer<T>::serialize(value);
}

// Plain enumerations, which have no JSON form of their own, travel as their number.
template <class E>
Json::Value integer(E value) {
    // The check runs at compile time, so passing a non-enumeration fails to build rather than
    // sending something. An enumerator whose value is 3 travels as the JSON number 3.
    static_assert(std::is_enum<E>::value, "only enumerations are sent as their number");
    return Json::Value(static_cast<int>(value));
}

// A list built element by element, in list order; an empty list is an empty array.
template <class T>
Json::Value list_of(const std::vector<T>& list) {
    // The array type is set up front so that an empty list goes out as [] rather than the null a
    // default Json::Value would be.
    Json::Value array(Json::arrayValue);
    for (const T& element : list) {
        // Elements go through arg one by one, so each follows the per-type rules. A
        // std::vector<unsigned int> sends plain numbers, while each inner list of a list of lists
        // goes through its own Serializer.
        array.append(arg(element));
    }
    return array;
}

// A set optional argument is its value's form marked "optional": true, unless that form is an
// array; an empty one leaves its member out (see put).
template <class T>
Json::Value optional_arg(const T& value) {
    // An object form gains the member, so a set pose goes out as its usual members plus
    // "optional": true. An array form goes out as it is.
    Json::Value form = arg(value);
    if (!form.isArray()) {
        form["optional"] = true;
    }
    return form;
}

// A Json::Value is written unchanged because this non-template beats the template below on a tie.
// Prebuilt args such as diagnosis args, configs, list_of results and string_map results are
// therefore never serialized a second time.
void put(Json::Value& object, const char* key, const Json::Value& value) {
    object[key] = value;
}
template <class T>
void put(Json::Value& object, const char* key, const T& value) {
    object[key] = arg(value);
}
// Partial ordering makes this overload more specialized than const T&, so every boost::optional
// lands here. An unset optional adds no member at all, not even a null.
template <class T>
void put(Json::Value& object, const char* key, const boost::optional<T>& value) {
    if (value) {
        object[key] = optional_arg(*value);
    }
}

// Ends the recursion. An odd count of arguments leaves a lone key that no overload accepts, so it
// does not compile.
void put_members(Json::Value&) {}
template <class Value, class... Rest>
void put_members(Json::Value& object, const char* key, const Value& value, const Rest&... rest) {
    // Members are written left to right, and a key given twice keeps the later value.
    put(object, key, value);
    put_members(object, rest...);
}

// An object from key, value pairs: members("id", id, "vx", vx).
template <class... Members>
Json::Value members(const Members&... keysAndValues) {
    // With the object type set first, even an object that gains no members (for example, only
    // unset optionals) goes out as {} rather than null.
    Json::Value object(Json::objectValue);
    put_members(object, keysAndValues...);
    return object;
}

// The wall commands serve virtual walls (usage 0); every other usage has the line commands.
const char* wall_or_line(ArtifactUsage usage, const char* wallCommand, const char* lineCommand) {
    // For example, asyncAddLine with usage 0 sends "addwall", and with any other usage it sends
    // "addline".
    return usage == 0 ? wallCommand : lineCommand;
}

// One member per entry; an empty map stays null.
Json::Value string_map(const std::map<std::string, std::string>& entries) {
    // The object is left untyped, so an empty map sends null, unlike list_of, which sends [].
    Json::Value object;
    for (const auto& [key, value] : entries) {
        object[key] = value;
    }
    return object;
}

// The controller keys regions by 32 bits; the ids travel cut to their low half.
Json::Value low_32_bits(const std::vector<unsigned long>& ids) {
    Json::Value array(Json::arrayValue);
    for (const unsigned long id : ids) {
        // The cast keeps the low 32 bits. The id 4294967301 (2^32 + 5) travels as 5, so two ids
        // that differ only above bit 31 reach the controller as the same id.
        array.append(Json::UInt(static_cast<std::uint32_t>(id)));
    }
    return array;
}

// Each pair becomes {"first": ..., "second": ...}, in list order, and an empty list sends [].
Json::Value pose_pairs(const std::vector<std::pair<core::Pose, core::Pose>>& pairs) {
    Json::Value array(Json::arrayValue);
    for (const auto& [first, second] : pairs) {
        array.append(members("first", first, "second", second));
    }
    return array;
}

// The resource holds one pose, sent as the map's pose and as the robot's.
Json::Value remote_path_search(const core::Location& begin, const core::Location& end,
                               const features::motion_planner::RemotePathFinderResource& resource) {
    return members("begin", begin, "end", end, "eyeshot_map", resource.eyeshot_map,
                   "eyeshot_map_pose", resource.eyeshot_map_pose, "robot_pose",
                   resource.eyeshot_map_pose, "map_is_update", resource.map_is_update);
}

// The yaw of options that hold one travels a second time beside them.
Json::Value move_to(const std::vector<core::Location>& points,
                    const features::motion_planner::MoveOptions& options) {
    // points and options each go through their Serializer as whole values.
    Json::Value args = members("points", points, "options", options);
    if (options.yaw) {
        // Assigned directly rather than through put, so this top-level yaw carries no "optional"
        // marker. When the yaw is unset, the member is absent.
        args["yaw"] = *options.yaw;
    }
    return args;
}

// Operations without a command on this transport answer at once rather than leave their caller
// waiting out its time-out.
template <class T>
void refuse(typename Callback<T>::type completion) {
    // The completion runs on the calling thread before this returns. It gets a value-initialized
    // T, which is 0 for int and false for bool, and nothing is sent.
    completion(velmaris::make_error_code(velmaris::unsupported_command), T());
}

}  // namespace

// The connection is shared-owned and created once per client. Every request from this client goes
// through it.
VelmarisTcpClient::VelmarisTcpClient() : connection_(boost::make_shared<VelmarisTcpConnection>()) {}

// stop is asked for first, and join then waits for the connection. Both happen before this object
// releases its share of connection_.
VelmarisTcpClient::~VelmarisTcpClient() {
    connection_->stop();
    connection_->join();
}

// A copy is returned under the lock, so a concurrent asyncConnect cannot change it mid-read. It is
// empty until the first asyncConnect, and it holds that host even if the connection then failed.
std::string VelmarisTcpClient::getHost() {
    boost::lock_guard<boost::mutex> lock(hostMutex_);
    return host_;
}

void VelmarisTcpClient::asyncConnect(
    const std::string& host, int port,
    boost::function<void(const boost::system::error_code&)> callback) {
    {
        boost::lock_guard<boost::mutex> lock(hostMutex_);
        host_ = host;
    }
    // The connection is told where to connect before start is called. The result reaches callback
    // through the connection.
    connection_->asyncConnect(host, port, callback);
    connection_->start();
}

void VelmarisTcpClient::close() {
    connection_->stop();
    connection_->stop();
}

template <class T>
void VelmarisTcpClient::asyncRequest(const std::string& command, const Json::Value& args,
                                     typename Callback<T>::type completion) {
    // The request is held by a shared pointer, so it stays alive for as long as the connection
    // keeps a copy after this returns.
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest(command));
    // For commands without arguments this is kNone, a null value.
    request->setArguments(args);
    // The connection calls the bound handler with three values, which response_handler_<T>::handle
    // receives after completion. The reply is decoded as T, and the result or error then goes to
    // completion.
    connection_->asyncRequest(
        request,
        boost::bind(&tcp_handle::detail::response_handler_<T>::handle, completion,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3));
}

// The operations, in the interface's order: each names its result type, its command and its
// arguments.

void VelmarisTcpClient::asyncGetStage(const unsigned int& id, Completion<std::string> done) {
    asyncRequest<std::string>("actionstage", members("id", id), done);
}

void VelmarisTcpClient::asyncGetMap(const MapType& type, const RectangleF& area,
                                    const MapKind& kind, Completion<Map> done) {
    // The args are the MapPackage object itself, not wrapped in a member, and type, area and kind
    // travel inside it.
    asyncRequest<Map>("getmapdata", arg(MapPackage(type, area, kind)), done);
}
void VelmarisTcpClient::asyncSetMap(const Map& map, const MapType& type, const MapKind& kind,
                                    bool partially, Completion<bool> done) {
    asyncRequest<bool>("setmapdata", arg(MapPackage(map, type, kind, partially)), done);
}
void VelmarisTcpClient::asyncSetMapAndPose(const Pose& pose, const Map& map, const MapType& type,
                                           const MapKind& kind, bool partially,
                                           Completion<bool> done) {
    // This is the one operation whose args are an array. The first element is the map package and
    // the second is the pose, so their order carries their meaning.
    Json::Value args(Json::arrayValue);
    args.append(arg(MapPackage(map, type, kind, partially)));
    args.append(arg(pose));
    asyncRequest<bool>("setmapandpose", args, done);
}
void VelmarisTcpClient::asyncGetKnownArea(const MapType& type, const MapKind& kind,
                                          Completion<RectangleF> done) {
    // Built without an area, since getknownarea returns the area.
    asyncRequest<RectangleF>("getknownarea", arg(MapPackage(type, kind)), done);
}
void VelmarisTcpClient::asyncClearMap(const MapKind& kind, Completion<bool> done) {
    // The args are the kind's bare number, not an object. A kind whose value is 2 sends args 2.
    asyncRequest<bool>("clearmap", integer(kind), done);
}
void VelmarisTcpClient::asyncGetMapKinds(Completion<std::vector<MapKind>> done) {
    asyncRequest<std::vector<MapKind>>("getmapkinds", kNone, done);
}
void VelmarisTcpClient::asyncGetLocation(Completion<Location> done) {
    asyncRequest<Location>("getlocation", kNone, done);
}
void VelmarisTcpClient::asyncGetPose(Completion<Pose> done) {
    asyncRequest<Pose>("getpose", kNone, done);
}
void VelmarisTcpClient::asyncSetPose(const Pose& pose, Completion<bool> done) {
    asyncRequest<bool>("setpose", arg(pose), done);
}
void VelmarisTcpClient::asyncGetMapLocalization(Completion<bool> done) {
    asyncRequest<bool>("getlocalization", kNone, done);
}
void VelmarisTcpClient::asyncSetMapLocalization(bool value, Completion<bool> done) {
    asyncRequest<bool>("setlocalization", members("value", value), done);
}
void VelmarisTcpClient::asyncGetMapUpdate(MapKind kind, Completion<bool> done) {
    // Here the kind is a member, {"kind": n}, unlike clearmap's bare number.
    asyncRequest<bool>("getupdate", members("kind", integer(kind)), done);
}
void VelmarisTcpClient::asyncSetMapUpdate(bool value, MapKind kind, Completion<bool> done) {
    asyncRequest<bool>("setupdate", members("value", value, "kind", integer(kind)), done);
}
void VelmarisTcpClient::asyncGetMapLoopClosure(Completion<bool> done) {
    asyncRequest<bool>("getloopclosure", kNone, done);
}
void VelmarisTcpClient::asyncSetMapLoopClosure(bool value, Completion<bool> done) {
    asyncRequest<bool>("setloopclosure", members("value", value), done);
}
void VelmarisTcpClient::asyncGetLocalizationQuality(Completion<int> done) {
    asyncRequest<int>("getlocalizationquality", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxLocation(Completion<PointPDF> done) {
    asyncRequest<PointPDF>("getauxlocation", kNone, done);
}
void VelmarisTcpClient::asyncGetHomePose(Completion<boost::optional<Pose>> done) {
    // The result type is optional, so the handler can report the case of no home pose as an empty
    // value.
    asyncRequest<boost::optional<Pose>>("gethomepose", kNone, done);
}
void VelmarisTcpClient::asyncSetHomePose(Pose pose, Completion<bool> done) {
    asyncRequest<bool>("sethomepose", arg(pose), done);
}
void VelmarisTcpClient::asyncGetHomeDocks(Completion<std::vector<PoseEntry>> done) {
    asyncRequest<std::vector<PoseEntry>>("gethomedocks", kNone, done);
}
void VelmarisTcpClient::asyncSetHomeDocks(const std::vector<PoseEntry>& docks,
                                          Completion<bool> done) {
    // The args are a bare array of docks, and an empty list sends [].
    asyncRequest<bool>("sethomedocks", list_of(docks), done);
}
void VelmarisTcpClient::asyncAddHomeDock(const PoseEntry& dock, Completion<PoseEntry> done) {
    asyncRequest<PoseEntry>("addhomedock", arg(dock), done);
}
void VelmarisTcpClient::asyncRegisterHomeDock(const Metadata& metadata,
                                              Completion<PoseEntry> done) {
    asyncRequest<PoseEntry>("registerhomedock", members("metadata", metadata), done);
}
void VelmarisTcpClient::asyncEditHomeDock(const PoseEntry& dock, Completion<bool> done) {
    asyncRequest<bool>("edithomedock", arg(dock), done);
}
void VelmarisTcpClient::asyncEraseHomeDock(const std::string& name, Completion<bool> done) {
    // The args are the bare name text.
    asyncRequest<bool>("erasehomedock", arg(name), done);
}
void VelmarisTcpClient::asyncClearHomeDocks(Completion<bool> done) {
    asyncRequest<bool>("clearhomedocks", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxLocalizationStatus(AuxLocalizationSource source,
                                                      Completion<AuxLocalizationStatus> done) {
    // The source is a plain enumeration and travels as its number.
    asyncRequest<AuxLocalizationStatus>("getauxlocalizationstatus",
                                        members("source", integer(source)), done);
}
void VelmarisTcpClient::asyncPublishAuxiliaryPose(const std::string& source, const Pose& pose,
                                                  Completion<Void> done) {
    // This source is free text, unlike the enumeration that asyncGetAuxLocalizationStatus takes.
    asyncRequest<Void>("publishauxiliarypose", members("source", source, "pose", pose), done);
}

void VelmarisTcpClient::asyncGetRemainingPath(const unsigned int& id, Completion<Path> done) {
    asyncRequest<Path>("getremainingpath", members("id", id), done);
}
void VelmarisTcpClient::asyncGetRemainingMilestones(const unsigned int& id, Completion<Path> done) {
    asyncRequest<Path>("getremainingmilestones", members("id", id), done);
}
void VelmarisTcpClient::asyncGetActionReason(const unsigned int& id, Completion<std::string> done) {
    asyncRequest<std::string>("getactionreason", members("id", id), done);
}
void VelmarisTcpClient::asyncGetRunTime(const unsigned int& id, Completion<int> done) {
    asyncRequest<int>("getruntime", members("id", id), done);
}
// The sweep action reads its sweep time through this call, keyed by its action id.
void VelmarisTcpClient::asyncGetSweepTimeById(const unsigned int& id, Completion<int> done) {
    asyncRequest<int>("getsweeptimebyid", members("id", id), done);
}
// The controller's float result is decoded as float, so the precision it came with is reduced.
void VelmarisTcpClient::asyncGetSweepAreaById(const unsigned int& id, Completion<float> done) {
    asyncRequest<float>("getsweepareabyid", members("id", id), done);
}

void VelmarisTcpClient::asyncSweepSpot(const Location& point, Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("sweepspot", members("point", point), done);
}
void VelmarisTcpClient::asyncMoveTo(const std::vector<Location>& points, const MoveOptions& options,
                                    Completion<MoveActionInfo> done) {
    // move_to builds the args, so a set yaw in options also travels at the top level.
    asyncRequest<MoveActionInfo>("moveto", move_to(points, options), done);
}
void VelmarisTcpClient::asyncMoveBy(const Direction& direction, const MoveOptions& options,
                                    Completion<MoveActionInfo> done) {
    // direction() has to yield an enumeration, or integer's static_assert stops the build. It
    // travels as that number.
    asyncRequest<MoveActionInfo>(
        "moveby", members("direction", integer(direction.direction()), "options", options), done);
}
void VelmarisTcpClient::asyncMoveByTheta(float theta, const MoveOptions& options,
                                         Completion<MoveActionInfo> done) {
    // Shares the "moveby" command with asyncMoveBy. The args carry "theta" where the other carries
    // "direction".
    asyncRequest<MoveActionInfo>("moveby", members("theta", theta, "options", options), done);
}
void VelmarisTcpClient::asyncRotateTo(const Rotation& rotation, const RotateActionOptions& options,
                                      Completion<MoveActionInfo> done) {
    // Only the rotation's yaw travels, under "angle". rotate below sends the same args under a
    // different command.
    asyncRequest<MoveActionInfo>("rotateto", members("angle", rotation.yaw(), "options", options),
                                 done);
}
void VelmarisTcpClient::asyncRotate(const Rotation& rotation, const RotateActionOptions& options,
                                    Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("rotate", members("angle", rotation.yaw(), "options", options),
                                 done);
}
void VelmarisTcpClient::asyncGetElevatorIDList(Completion<std::vector<std::string>> done) {
    asyncRequest<std::vector<std::string>>("getelevatoridlist", kNone, done);
}
void VelmarisTcpClient::asyncGetElevatorSchedulingPoses(const std::string& elevatorId,
                                                        ElevatorDoor door,
                                                        Completion<std::vector<Pose>> done) {
    // The door goes through arg, so it travels in its JSON form, not as a number from integer.
    asyncRequest<std::vector<Pose>>("getelevatorschedulingposes",
                                    members("elevatorID", elevatorId, "doorflag", door), done);
}
void VelmarisTcpClient::asyncGetPoseRelationToElevator(
    const std::string& elevatorId, PoseToElevatorCalcFlag flag,
    Completion<PositionalRelationToElevator> done) {
    asyncRequest<PositionalRelationToElevator>(
        "getposerelationtoelevator", members("elevatorID", elevatorId, "relationCalcFlag", flag),
        done);
}
void VelmarisTcpClient::asyncEnterElevator(const std::string& elevatorId,
                                           const EnterElevatorActionOptions& options,
                                           Completion<MoveActionInfo> done) {
    // The member order in the args does not matter, since the args are a JSON object keyed by
    // name.
    asyncRequest<MoveActionInfo>("enterelevator",
                                 members("options", options, "elevatorID", elevatorId), done);
}
void VelmarisTcpClient::asyncLeaveElevator(const std::string& elevatorId, const Location& target,
                                           const LeaveElevatorActionOptions& options,
                                           Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>(
        "leaveelevator", members("options", options, "elevatorID", elevatorId, "target", target),
        done);
}
void VelmarisTcpClient::asyncSearchElevatorPath(const std::string& elevatorId, int timeout,
                                                Completion<bool> done) {
    // The timeout is sent as the caller gives it, and no limit is applied here.
    asyncRequest<bool>("searchelevatorpath", members("elevatorID", elevatorId, "timeout", timeout),
                       done);
}
void VelmarisTcpClient::asyncCheckOccupied(const Pose& pose, CheckOccupiedKinds kinds,
                                           Completion<bool> done) {
    // The kinds go out as one number, whatever value the enumeration holds.
    asyncRequest<bool>("checkoccupied", members("pose", pose, "kinds", integer(kinds)), done);
}
void VelmarisTcpClient::asyncRecoverLocalization(const RectangleF& area,
                                                 const RecoverLocalizationOptions& options,
                                                 Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("recoverlocalization", members("area", area, "options", options),
                                 done);
}
void VelmarisTcpClient::asyncRecoverLocalizationByDock(Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("recoverlocalizationbydock", kNone, done);
}
void VelmarisTcpClient::asyncVelocityControl(VelocityControlFlag flag,
                                             Completion<MoveActionInfo> done) {
    // The args are the flag's bare JSON form, not an object.
    asyncRequest<MoveActionInfo>("velocitycontrol", arg(flag), done);
}
void VelmarisTcpClient::asyncCancel(const unsigned int& id, Completion<Void> done) {
    asyncRequest<Void>("cancelaction", members("id", id), done);
}
void VelmarisTcpClient::asyncGetStatus(const unsigned int& id, Completion<ActionStatus> done) {
    asyncRequest<ActionStatus>("actionstatus", members("id", id), done);
}
void VelmarisTcpClient::asyncGetCurrentAction(Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("getcurrentaction", kNone, done);
}
void VelmarisTcpClient::asyncSearchPath(const Location& target, int timeout,
                                        Completion<Path> done) {
    asyncRequest<Path>("searchpath", members("target", target, "timeout", timeout), done);
}
void VelmarisTcpClient::asyncSearchPathByRemote(const Location& begin, const Location& end,
                                                const RemotePathFinderResource& resource,
                                                Completion<RemotePathFinderResult> done) {
    // remote_path_search builds the args, and the map pose is sent twice there.
    asyncRequest<RemotePathFinderResult>("searchpathbyremote",
                                         remote_path_search(begin, end, resource), done);
}
void VelmarisTcpClient::asyncCancelRemotePathfinder(Completion<bool> done) {
    asyncRequest<bool>("cancelremotepathfinder", kNone, done);
}
void VelmarisTcpClient::asyncSetMovementEnable(bool value, Completion<bool> done) {
    asyncRequest<bool>("setmovementenable", members("value", value), done);
}
void VelmarisTcpClient::asyncGetMovementEnable(Completion<bool> done) {
    asyncRequest<bool>("getmovementenable", kNone, done);
}
void VelmarisTcpClient::asyncPause(const unsigned int& id, Completion<Void> done) {
    asyncRequest<Void>("pauseaction", members("id", id), done);
}
void VelmarisTcpClient::asyncResume(const unsigned int& id, Completion<Void> done) {
    asyncRequest<Void>("resumeaction", members("id", id), done);
}
// All three speeds go out as doubles, through the float overload of arg.
void VelmarisTcpClient::asyncSetVelocity(const unsigned int& id, float vx, float vy, float omega,
                                         Completion<Void> done) {
    asyncRequest<Void>("setvelocity", members("id", id, "vx", vx, "vy", vy, "omega", omega), done);
}
void VelmarisTcpClient::asyncEnumSupportedMotionStrategies(
    Completion<std::vector<std::string>> done) {
    asyncRequest<std::vector<std::string>>("enumsupportedmotionstrategies", kNone, done);
}
void VelmarisTcpClient::asyncMoveToTag(const VisualTagPose& tagPose,
                                       const boost::optional<Pose>& targetPoseToTag,
                                       Completion<MoveActionInfo> done) {
    // If targetPoseToTag is unset, the member is left out. If it is set and its form is an object,
    // that form gains "optional": true.
    asyncRequest<MoveActionInfo>(
        "movetotag", members("tagPose", tagPose, "targetPoseToTag", targetPoseToTag), done);
}
void VelmarisTcpClient::asyncBackUpAfterMoveToTag(const BackFromTagOptions& options,
                                                  Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("backupaftermovetotag", members("options", options), done);
}
void VelmarisTcpClient::asyncDoMultTaskDispatch(boost::optional<Location>& start,
                                                std::vector<Location> passPoints,
                                                boost::optional<Location>& end,
                                                Completion<std::vector<Location>> done) {
    // An unset start or end leaves out "startpoint" or "endpoint". passPoints goes through its
    // Serializer as one value, not through list_of.
    asyncRequest<std::vector<Location>>(
        "dotaskdispatch", members("startpoint", start, "passpoints", passPoints, "endpoint", end),
        done);
}
void VelmarisTcpClient::asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>& robots,
                                               Completion<Void> done) {
    // A bare array of robots, in list order.
    asyncRequest<Void>("setneighborrobots", list_of(robots), done);
}

void VelmarisTcpClient::asyncGetSystemResource(Completion<SystemResourceInfo> done) {
    asyncRequest<SystemResourceInfo>("getsystemresource", kNone, done);
}
void VelmarisTcpClient::asyncGetBatteryPercentage(Completion<int> done) {
    // This has no command on this transport. The answer is unsupported_command with 0, and the
    // same holds for the charging, DC and board temperature queries below with false or 0.
    refuse<int>(done);
}
void VelmarisTcpClient::asyncGetBatteryIsCharging(Completion<bool> done) {
    refuse<bool>(done);
}
void VelmarisTcpClient::asyncGetDCIsConnected(Completion<bool> done) {
    refuse<bool>(done);
}
void VelmarisTcpClient::asyncGetPowerStatus(Completion<PowerStatus> done) {
    asyncRequest<PowerStatus>("getpowerstatus", kNone, done);
}
void VelmarisTcpClient::asyncWakeUp(Completion<Void> done) {
    asyncRequest<Void>("wakeup", kNone, done);
}
void VelmarisTcpClient::asyncHibernate(Completion<Void> done) {
    asyncRequest<Void>("hibernate", kNone, done);
}
void VelmarisTcpClient::asyncGetBoardTemperature(Completion<int> done) {
    refuse<int>(done);
}
void VelmarisTcpClient::asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo> done) {
    asyncRequest<VelmarisTvqVersionInfo>("gettvqversion", kNone, done);
}
void VelmarisTcpClient::asyncGetLaserScan(Completion<LaserScan> done) {
    asyncRequest<LaserScan>("getlaserscan", kNone, done);
}
void VelmarisTcpClient::asyncGetDeviceInfo(Completion<DeviceInfo> done) {
    asyncRequest<DeviceInfo>("getdeviceinfo", kNone, done);
}
void VelmarisTcpClient::asyncGetImuThreshData(Completion<ImuTreshTestData> done) {
    asyncRequest<ImuTreshTestData>("getimuthreshtesth", kNone, done);
}
void VelmarisTcpClient::asyncGetImuRawADCData(Completion<IMURawADCData> done) {
    asyncRequest<IMURawADCData>("getimurawdata", kNone, done);
}
void VelmarisTcpClient::asyncRestartModule(RestartMode mode, Completion<bool> done) {
    // The mode is the bare args value in its JSON form.
    asyncRequest<bool>("restartmodule", arg(mode), done);
}
void VelmarisTcpClient::asyncStartCalibration(CalibrationType type, Completion<Void> done) {
    asyncRequest<Void>("startcalibration", arg(type), done);
}
void VelmarisTcpClient::asyncStopCalibration(Completion<Void> done) {
    // Command texts travel exactly as written here.
    asyncRequest<Void>("stopclabration", kNone, done);
}
void VelmarisTcpClient::asyncSetSystemParameter(const std::string& param, const std::string& value,
                                                Completion<bool> done) {
    asyncRequest<bool>("setsystemparameter", members("param", param, "value", value), done);
}
void VelmarisTcpClient::asyncGetSystemParameterVal(const std::string& param,
                                                   Completion<std::string> done) {
    asyncRequest<std::string>("getsystemparameter", members("param", param), done);
}
void VelmarisTcpClient::asyncGetRobotHealth(Completion<BaseHealthInfo> done) {
    asyncRequest<BaseHealthInfo>("getrobothealth", kNone, done);
}
void VelmarisTcpClient::asyncClearRobotHealth(int what, Completion<Void> done) {
    asyncRequest<Void>("clearrobothealth", arg(what), done);
}
void VelmarisTcpClient::asyncConfigurateNetwork(NetworkMode mode,
                                                const std::map<std::string, std::string>& options,
                                                Completion<bool> done) {
    // An empty options map sends "option": null, because string_map leaves an empty map null.
    asyncRequest<bool>("confignetwork",
                       members("networkmode", integer(mode), "option", string_map(options)), done);
}
void VelmarisTcpClient::asyncGetNetworkStatus(Completion<NetworkStatus> done) {
    asyncRequest<NetworkStatus>("getnetworkstatus", kNone, done);
}
void VelmarisTcpClient::asyncStartHeartBeat(int timeout, Completion<unsigned int> done) {
    // Four operations share the "heartbeat" command and differ by the "operation" text. start
    // returns the token that refresh and stop must carry back.
    asyncRequest<unsigned int>("heartbeat", members("operation", "start", "timeout", timeout),
                               done);
}
void VelmarisTcpClient::asyncRefreshHeartBeat(unsigned int token, Completion<Void> done) {
    asyncRequest<Void>("heartbeat", members("operation", "refresh", "token", token), done);
}
void VelmarisTcpClient::asyncStopHeartBeat(unsigned int token, Completion<Void> done) {
    asyncRequest<Void>("heartbeat", members("operation", "stop", "token", token), done);
}
void VelmarisTcpClient::asyncSyncTime(Completion<Json::Value> done) {
    // The synctime reply is passed on as a raw Json::Value, with no decoding.
    asyncRequest<Json::Value>("heartbeat", members("operation", "synctime"), done);
}
void VelmarisTcpClient::asyncGetBinaryConfig(Completion<std::string> done) {
    asyncRequest<std::string>("getbinaryconfig", kNone, done);
}
void VelmarisTcpClient::asyncGetRobotConfig(Completion<std::string> done) {
    asyncRequest<std::string>("getrobotconfig", kNone, done);
}
void VelmarisTcpClient::asyncUpdateBinaryConfig(const Json::Value& config, Completion<bool> done) {
    // The config goes in unchanged through the Json::Value overload of put.
    asyncRequest<bool>("updatebinaryconfig", members("config_to_update", config), done);
}
void VelmarisTcpClient::asyncUpdateRobotConfig(const Json::Value& config, Completion<bool> done) {
    // Same shape as updatebinaryconfig, but under the member "custom_config".
    asyncRequest<bool>("updaterobotconfig", members("custom_config", config), done);
}
void VelmarisTcpClient::asyncSetPrivateConfig(const VelmarisPrivateConfig& config,
                                              Completion<bool> done) {
    asyncRequest<bool>("setprivateconfig", arg(config), done);
}
void VelmarisTcpClient::asyncGetPrivateConfig(PrivateConfigType type,
                                              Completion<VelmarisPrivateConfig> done) {
    // The args are the type's bare number.
    asyncRequest<VelmarisPrivateConfig>("getprivateconfig", integer(type), done);
}
void VelmarisTcpClient::asyncGetRobotFeaturesInfo(Completion<std::string> done) {
    asyncRequest<std::string>("getrobotfeaturesinfo", kNone, done);
}
void VelmarisTcpClient::asyncSendInternalEvent(const InternalEventMessage& event,
                                               Completion<Void> done) {
    asyncRequest<Void>("sendinternalevent", arg(event), done);
}
void VelmarisTcpClient::asyncGetOperationAuditLogs(
    Completion<std::vector<OperationAuditLog>> done) {
    asyncRequest<std::vector<OperationAuditLog>>("getoperationauditlogs", kNone, done);
}
void VelmarisTcpClient::asyncSendAndRecvUserDefinedCBUSMessage(
    const RequestUserDefinedObject& message, Completion<ResponseUserDefinedObject> done) {
    asyncRequest<ResponseUserDefinedObject>("sendandrecvuserdefinedcbusmessage", arg(message),
                                            done);
}
void VelmarisTcpClient::asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>> done) {
    asyncRequest<boost::optional<Imu>>("getimuinrobotcoordinate", kNone, done);
}

void VelmarisTcpClient::asyncGetRectangleAreas(ArtifactUsage usage,
                                               Completion<std::vector<RectangleArea>> done) {
    // The usage goes through arg. Every rectangle-area command carries it, including usage 0,
    // unlike the wall and line commands.
    asyncRequest<std::vector<RectangleArea>>("getrectangleareas", members("usage", usage), done);
}
void VelmarisTcpClient::asyncAddRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                              Completion<bool> done) {
    asyncRequest<bool>("addrectanglearea", members("area", area, "usage", usage), done);
}
void VelmarisTcpClient::asyncEditRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                               Completion<bool> done) {
    asyncRequest<bool>("editrectanglearea", members("area", area, "usage", usage), done);
}
void VelmarisTcpClient::asyncAddRectangleAreas(ArtifactUsage usage,
                                               const std::vector<RectangleArea>& areas,
                                               Completion<bool> done) {
    // list_of gives a Json::Value, so put stores the array as it is.
    asyncRequest<bool>("addrectangleareas", members("areas", list_of(areas), "usage", usage), done);
}
void VelmarisTcpClient::asyncRemoveRectangleAreaByIds(ArtifactUsage usage,
                                                      const std::vector<unsigned int>& ids,
                                                      Completion<bool> done) {
    // Each id is written as an unsigned number, and an empty list sends "ids": [].
    asyncRequest<bool>("removerectangleareabyids", members("ids", list_of(ids), "usage", usage),
                       done);
}
void VelmarisTcpClient::asyncClearRectangleAreas(ArtifactUsage usage, Completion<bool> done) {
    asyncRequest<bool>("clearrectangleareas", members("usage", usage), done);
}
void VelmarisTcpClient::asyncGetLines(ArtifactUsage usage, Completion<std::vector<Line>> done) {
    // Usage 0 sends "getwalls" with null args, and any other usage sends "getlines" with {"usage":
    // n}.
    asyncRequest<std::vector<Line>>(wall_or_line(usage, "getwalls", "getlines"),
                                    usage == 0 ? kNone : members("usage", usage), done);
}
void VelmarisTcpClient::asyncAddLine(ArtifactUsage usage, const Line& line, Completion<bool> done) {
    // Both commands carry "usage", even when it is 0 and the wall command is chosen.
    asyncRequest<bool>(wall_or_line(usage, "addwall", "addline"),
                       members("line", line, "usage", usage), done);
}
void VelmarisTcpClient::asyncAddLines(ArtifactUsage usage, const std::vector<Line>& lines,
                                      Completion<bool> done) {
    // The lines go through their Serializer as one value rather than through list_of.
    asyncRequest<bool>(wall_or_line(usage, "addwalls", "addlines"),
                       members("lines", lines, "usage", usage), done);
}
void VelmarisTcpClient::asyncRemoveLineById(ArtifactUsage usage, unsigned int id,
                                            Completion<bool> done) {
    // For walls the command is "clearwallbyid", while for lines it is "removelinebyid", with the
    // same args.
    asyncRequest<bool>(wall_or_line(usage, "clearwallbyid", "removelinebyid"),
                       members("id", id, "usage", usage), done);
}
void VelmarisTcpClient::asyncClearLines(ArtifactUsage usage, Completion<bool> done) {
    // As with getlines, usage 0 sends "clearwalls" with null args.
    asyncRequest<bool>(wall_or_line(usage, "clearwalls", "clearlines"),
                       usage == 0 ? kNone : members("usage", usage), done);
}
void VelmarisTcpClient::asyncMoveLine(ArtifactUsage usage, const Line& line,
                                      Completion<bool> done) {
    // Moving has no wall variant, so every usage sends "moveline".
    asyncRequest<bool>("moveline", members("line", line, "usage", usage), done);
}
void VelmarisTcpClient::asyncMoveLines(ArtifactUsage usage, const std::vector<Line>& lines,
                                       Completion<bool> done) {
    asyncRequest<bool>("movelines", members("lines", lines, "usage", usage), done);
}
void VelmarisTcpClient::asyncGetMapDiscrepancyMonitorAreas(
    Completion<std::vector<RectangleF>> done) {
    asyncRequest<std::vector<RectangleF>>("getmapdiscrepancymonitorareas", kNone, done);
}
void VelmarisTcpClient::asyncAddMapDiscrepancyMonitorArea(const RectangleF& area,
                                                          Completion<bool> done) {
    asyncRequest<bool>("addmapdiscrepancymonitorarea", arg(area), done);
}
void VelmarisTcpClient::asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas,
                                                           Completion<bool> done) {
    // The areas are a bare array, and an empty list sends [].
    asyncRequest<bool>("addmapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisTcpClient::asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas,
                                                              Completion<bool> done) {
    asyncRequest<bool>("removemapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisTcpClient::asyncClearMapDiscrepancyMonitorAreas(Completion<bool> done) {
    asyncRequest<bool>("clearmapdiscrepancymonitorareas", kNone, done);
}

void VelmarisTcpClient::asyncGetPOIs(Completion<std::map<std::string, PoseEntry>> done) {
    asyncRequest<std::map<std::string, PoseEntry>>("getpois", kNone, done);
}
void VelmarisTcpClient::asyncSetPOIs(const std::map<std::string, PoseEntry>& pois,
                                     Completion<bool> done) {
    // The whole map goes through its Serializer as the args.
    asyncRequest<bool>("setpois", arg(pois), done);
}
void VelmarisTcpClient::asyncAddPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest<bool>("addpoi", arg(poi), done);
}
void VelmarisTcpClient::asyncAddPOI(const std::string& name, const Metadata& metadata,
                                    Completion<PoseEntry> done) {
    // This overload sends only a name and metadata under a different command, and it returns the
    // entry that was created.
    asyncRequest<PoseEntry>("addpoioncurrentpose", members("name", name, "metadata", metadata),
                            done);
}
void VelmarisTcpClient::asyncEditPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest<bool>("editpoi", arg(poi), done);
}
void VelmarisTcpClient::asyncQueryPOI(const std::string& name,
                                      Completion<std::pair<std::string, PoseEntry>> done) {
    // The args are the bare name, and the reply is decoded as a name and entry pair.
    asyncRequest<std::pair<std::string, PoseEntry>>("querypoi", arg(name), done);
}
void VelmarisTcpClient::asyncQueryClosestPOI(const Pose& pose,
                                             Completion<std::pair<std::string, PoseEntry>> done) {
    asyncRequest<std::pair<std::string, PoseEntry>>("queryclosestpoi", arg(pose), done);
}
void VelmarisTcpClient::asyncErasePOI(const std::string& name, Completion<bool> done) {
    asyncRequest<bool>("erasepoi", arg(name), done);
}
void VelmarisTcpClient::asyncClearPOIs(Completion<bool> done) {
    asyncRequest<bool>("clearpois", kNone, done);
}
void VelmarisTcpClient::asyncAdjustPOIs(Completion<bool> done) {
    asyncRequest<bool>("adjustpois", kNone, done);
}
void VelmarisTcpClient::asyncGetTagPose(Completion<boost::optional<VisualTagPose>> done) {
    asyncRequest<boost::optional<VisualTagPose>>("gettagpose", kNone, done);
}
void VelmarisTcpClient::asyncSearchAttainableTarget(const Location& start, const Location& end,
                                                    float distance, Completion<Location> done) {
    // The distance is widened to double like every float, and the member names travel as written.
    asyncRequest<Location>("serachattainabletarget",
                           members("start", start, "end", end, "serachdistance", distance), done);
}

void VelmarisTcpClient::asyncStartSweep(Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("startsweep", kNone, done);
}
void VelmarisTcpClient::asyncGoHome(const GoHomeOptions& options, Completion<MoveActionInfo> done) {
    // Both overloads send "backhome". This one passes the options' JSON form as the args, and the
    // one below sends null.
    asyncRequest<MoveActionInfo>("backhome", arg(options), done);
}
void VelmarisTcpClient::asyncGoHome(Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("backhome", kNone, done);
}

void VelmarisTcpClient::asyncGetSensors(Completion<std::vector<ImpactSensorInfo>> done) {
    asyncRequest<std::vector<ImpactSensorInfo>>("getsensors", kNone, done);
}
void VelmarisTcpClient::asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>> done) {
    asyncRequest<std::map<int, ImpactSensorValue>>("getsensorvalues", kNone, done);
}
void VelmarisTcpClient::asyncGetSensorValuesById(const std::vector<int>& ids,
                                                 Completion<std::vector<ImpactSensorValue>> done) {
    // The ids are wrapped in "sensors" as an array of numbers.
    asyncRequest<std::vector<ImpactSensorValue>>("getsensorvaluesbyid",
                                                 members("sensors", list_of(ids)), done);
}
void VelmarisTcpClient::asyncGetSensorValue(int id, Completion<ImpactSensorValue> done) {
    asyncRequest<ImpactSensorValue>("getsensorvalue", members("sensorId", id), done);
}

void VelmarisTcpClient::asyncGetUpdateInfo(Completion<UpdateInfo> done) {
    asyncRequest<UpdateInfo>("getfirmwareinfo", kNone, done);
}
void VelmarisTcpClient::asyncStartFirmwareUpdate(Completion<bool> done) {
    asyncRequest<bool>("startfirmwareupdate", kNone, done);
}
void VelmarisTcpClient::asyncGetFirmwareUpdateProgress(Completion<UpdateProgress> done) {
    asyncRequest<UpdateProgress>("getfirmwareprogress", kNone, done);
}
void VelmarisTcpClient::asyncDiagnosisRequest(const std::string& command, const Json::Value& args,
                                              Completion<Json::Value> done) {
    // The inner command and args are nested as members of the outer "diagnosis" command. The args
    // go in unchanged.
    asyncRequest<Json::Value>("diagnosis", members("command", command, "args", args), done);
}
void VelmarisTcpClient::asyncGetRobotTrack(int count, Completion<Path> done) {
    asyncRequest<Path>("getrobottrack", members("count", count), done);
}
void VelmarisTcpClient::asyncGetSweepArea(Completion<float> done) {
    asyncRequest<float>("getsweeparea", kNone, done);
}
void VelmarisTcpClient::asyncStartRegionSweep(const SweepMotionOptions& options,
                                              Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("startregionsweep", members("options", options), done);
}
void VelmarisTcpClient::asyncInsertRegions(const std::vector<Region>& regions,
                                           Completion<Void> done) {
    asyncRequest<Void>("insertregions", members("regions", list_of(regions)), done);
}
void VelmarisTcpClient::asyncRemoveRegions(const std::vector<unsigned long>& ids,
                                           Completion<Void> done) {
    // The ids are cut to 32 bits by low_32_bits, so 4294967301 is sent as 5.
    asyncRequest<Void>("removeregions", members("ids", low_32_bits(ids)), done);
}
void VelmarisTcpClient::asyncUpdateRegions(const std::vector<Region>& regions,
                                           Completion<Void> done) {
    asyncRequest<Void>("updateregions", members("regions", list_of(regions)), done);
}
void VelmarisTcpClient::asyncGetRegions(Completion<std::vector<Region>> done) {
    asyncRequest<std::vector<Region>>("getregions", kNone, done);
}
void VelmarisTcpClient::asyncGetSweepingRegions(Completion<std::vector<Region>> done) {
    asyncRequest<std::vector<Region>>("getsweepingregions", kNone, done);
}
void VelmarisTcpClient::asyncStartFollowPathSweep(const Path& path,
                                                  Completion<MoveActionInfo> done) {
    asyncRequest<MoveActionInfo>("startfollowpathsweep", members("path", path), done);
}
void VelmarisTcpClient::asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>& paths,
                                                   Completion<MoveActionInfo> done) {
    // Each path is an element of the outer array and is written by
    // Serializer<std::vector<Location>>.
    asyncRequest<MoveActionInfo>("startfollowpathssweep", members("paths", list_of(paths)), done);
}
void VelmarisTcpClient::asyncGetPaintedSweepPath(Completion<Path> done) {
    asyncRequest<Path>("getpaintedsweeppath", kNone, done);
}
void VelmarisTcpClient::asyncGetPaintedSweepPaths(Completion<std::vector<Path>> done) {
    asyncRequest<std::vector<Path>>("getpaintedsweeppaths", kNone, done);
}
void VelmarisTcpClient::asyncVoiceRespond(Completion<Void> done) {
    asyncRequest<Void>("voicerespond", kNone, done);
}
void VelmarisTcpClient::asyncGetStatistics(StatisticsOption option, Completion<Json::Value> done) {
    // The option is a plain enumeration and travels as its number inside the object.
    asyncRequest<Json::Value>("getstatistics", members("option", integer(option)), done);
}
void VelmarisTcpClient::asyncStartFirmwareUpgrade(const std::vector<unsigned char>& binary,
                                                  Completion<Void> done) {
    // The bytes go through Serializer<std::vector<unsigned char>> as one value, not through
    // list_of.
    asyncRequest<Void>("startfwupgrade", members("binary", binary), done);
}
void VelmarisTcpClient::asyncPublishSensorData(const std::string& topic,
                                               const std::string& dataType, const Json::Value& data,
                                               Completion<Void> done) {
    // The data is embedded unchanged. topic and dataType are plain texts.
    asyncRequest<Void>("publishsensordata",
                       members("topic", topic, "datatype", dataType, "data", data), done);
}

void VelmarisTcpClient::asyncGetDisabledSensorsMaskData(
    Completion<std::vector<DisabledSensorMaskData>> done) {
    asyncRequest<std::vector<DisabledSensorMaskData>>("getdisabledsensorsmaskdata", kNone, done);
}
void VelmarisTcpClient::asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>& data,
                                                    Completion<bool> done) {
    asyncRequest<bool>("setsensorsmaskctrldata", members("mask_ctrl_data", list_of(data)), done);
}
void VelmarisTcpClient::asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>> done) {
    asyncRequest<std::vector<SensorBriefInfo>>("getsensorsbriefinfo", kNone, done);
}
void VelmarisTcpClient::asyncShutdownOstrivan(const OstrivanShutdownParam& param,
                                              Completion<bool> done) {
    asyncRequest<bool>("shutdownostrivan", members("ostrivan_shutdown_param", param), done);
}
void VelmarisTcpClient::asyncCustomerLogRequest(const std::string& command, const Json::Value& args,
                                                Completion<Json::Value> done) {
    // Same shape as diagnosis: the inner command and args are nested under the outer
    // "customer_log" command.
    asyncRequest<Json::Value>("customer_log", members("command", command, "args", args), done);
}
void VelmarisTcpClient::asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult> done) {
    // The result is marked as integer-coded near the top of this file, so the reply is read as a
    // bare number.
    asyncRequest<LidarAutoTweakRequestResult>("beginlidarautotweak", kNone, done);
}
void VelmarisTcpClient::asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus> done) {
    // Also decoded as a bare integer, because of its marking above.
    asyncRequest<LidarAutoTweakStatus>("getlidarautotweakstatus", kNone, done);
}
void VelmarisTcpClient::asyncAcceptLidarTweakResult(Completion<bool> done) {
    asyncRequest<bool>("acceptlidartweakresult", kNone, done);
}
void VelmarisTcpClient::asyncResetLidarTweakResult(Completion<Void> done) {
    asyncRequest<Void>("resetlidartweakresult", kNone, done);
}
void VelmarisTcpClient::asyncCancelLidarTweak(Completion<Void> done) {
    asyncRequest<Void>("cancellidartweak", kNone, done);
}
void VelmarisTcpClient::asyncGetCameraImage(CameraType type,
                                            Completion<std::vector<unsigned char>> done) {
    // The camera type travels as a number, and the image comes back as raw bytes.
    asyncRequest<std::vector<unsigned char>>("getcameraimage",
                                             members("camera_type", integer(type)), done);
}
void VelmarisTcpClient::asyncGetDynamicObstacleDistance(Completion<float> done) {
    asyncRequest<float>("getdynamicobstacledistance", kNone, done);
}
void VelmarisTcpClient::asyncGetCorridorBoundaries(float minLength, float maxDistance,
                                                   Completion<std::vector<Line>> done) {
    asyncRequest<std::vector<Line>>("getcorridorboundaries",
                                    members("min_length", minLength, "max_distance", maxDistance),
                                    done);
}
void VelmarisTcpClient::asyncLidarExtrinsicCalibrationStart(Completion<Void> done) {
    asyncRequest<Void>("lidarextrinsiccalibrationstart", kNone, done);
}
void VelmarisTcpClient::asyncLidarExtrinsicCalibrationDone(
    Completion<LidarExtrinsicCalibrationData> done) {
    asyncRequest<LidarExtrinsicCalibrationData>("lidarextrinsiccalibrationdone", kNone, done);
}

void VelmarisTcpClient::asyncGetMappingStatus(Completion<AuxiliaryMappingStatus> done) {
    // Read back as a bare integer because of its marking, while asyncSetMappingStatus sends the
    // status as a number inside {"status": n}.
    asyncRequest<AuxiliaryMappingStatus>("getmappingstatus", kNone, done);
}
void VelmarisTcpClient::asyncSetMappingStatus(AuxiliaryMappingStatus status,
                                              Completion<bool> done) {
    asyncRequest<bool>("setmappingstatus", members("status", integer(status)), done);
}

void VelmarisTcpClient::asyncMakeObservation(const TimedPose& pose, Completion<Void> done) {
    asyncRequest<Void>("makeobservation", members("pose", pose), done);
}
void VelmarisTcpClient::asyncMakeKeyFrameObservation(const KeyFramePose& pose,
                                                     Completion<Void> done) {
    asyncRequest<Void>("makekeyframeobservation", members("pose", pose), done);
}
void VelmarisTcpClient::asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>& poses,
                                        Completion<bool> done) {
    // pose_pairs writes each pair as an object with "first" and "second".
    asyncRequest<bool>("updatepose", members("poses", pose_pairs(poses)), done);
}
void VelmarisTcpClient::asyncUpdateKeyFramePose(const std::vector<KeyFramePose>& poses,
                                                Completion<bool> done) {
    // Unlike asyncUpdatePose, the poses go through their Serializer directly.
    asyncRequest<bool>("updatekeyframepose", members("poses", poses), done);
}
void VelmarisTcpClient::asyncQueryLocalization(Completion<std::vector<WeightedPose>> done) {
    asyncRequest<std::vector<WeightedPose>>("querylocalization", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo> done) {
    asyncRequest<AuxiliaryLocationInfo>("getauxiliarylocationinfo", kNone, done);
}
void VelmarisTcpClient::asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>> done) {
    asyncRequest<std::vector<AuxiliaryEventInfo>>("getauxiliaryevents", kNone, done);
}

void VelmarisTcpClient::asyncUpdateRobotFloorStatus(const RobotFloorStatus& status,
                                                    Completion<bool> done) {
    asyncRequest<bool>("updaterobotfloorstatus", arg(status), done);
}
void VelmarisTcpClient::asyncGetRobotFloorStatus(
    Completion<boost::optional<RobotFloorStatus>> done) {
    // The result is optional, so an answer without a status can reach the caller as an empty
    // value.
    asyncRequest<boost::optional<RobotFloorStatus>>("getrobotfloorstatus", kNone, done);
}
void VelmarisTcpClient::asyncGetDepthCameraSnapshots(
    Completion<std::vector<DepthCamImageFeature>> done) {
    asyncRequest<std::vector<DepthCamImageFeature>>("getdepthcamerafeatures", kNone, done);
}
void VelmarisTcpClient::asyncGetDepthCameraInfos(
    Completion<std::map<std::string, DepthCameraInfo>> done) {
    asyncRequest<std::map<std::string, DepthCameraInfo>>("getdepthcamerainfos", kNone, done);
}
void VelmarisTcpClient::asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics& extrinsics,
                                                      Completion<bool> done) {
    asyncRequest<bool>("setdepthcameraextrinsics", arg(extrinsics), done);
}
void VelmarisTcpClient::asyncRecoverlocalizationbymanual(const RectangleF& area,
                                                         const RecoverLocalizationOptions& options,
                                                         Completion<Void> done) {
    // Completes with Void. Progress is read through asyncGetManualReLocalizationStatus and ended
    // through asyncCancelManualReLocalization.
    asyncRequest<Void>("recoverlocalizationbymanual", members("area", area, "options", options),
                       done);
}
void VelmarisTcpClient::asyncGetManualReLocalizationStatus(Completion<ActionStatus> done) {
    asyncRequest<ActionStatus>("getmanualrelocalizaitonstatus", kNone, done);
}
void VelmarisTcpClient::asyncCancelManualReLocalization(Completion<Void> done) {
    asyncRequest<Void>("abortmanualrelocalizaiton", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
