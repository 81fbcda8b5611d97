// The REST operations on running actions (by their id, always in the body) and the motion
// planner's queries: paths, elevators, occupancy, movement enable, regions and sweep paths.
#include <json/value.h>

#include "core/action_status_json.h"
#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/motion_planner_codes_json.h"
#include "features/motion_planner/path_json.h"
#include "features/region_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"
#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"

namespace vexa::robot_platforms::detail {

// Unlike the other id queries in this file, this resource sits under "sweep/" rather than
// "action/"; the id still travels as the body member "id".
void VelmarisHttpsClient::asyncGetStage(const unsigned int& id, Completion<std::string> done) {
    asyncRequest("GET", "sweep/stage", members("id", id), done);
}

void VelmarisHttpsClient::asyncGetRemainingPath(const unsigned int& id, Completion<Path> done) {
    asyncRequest("GET", "action/remainingpath", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetRemainingMilestones(const unsigned int& id,
                                                      Completion<Path> done) {
    asyncRequest("GET", "action/remainingmilestones", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetActionReason(const unsigned int& id,
                                               Completion<std::string> done) {
    asyncRequest("GET", "action/reason", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetRunTime(const unsigned int& id, Completion<int> done) {
    asyncRequest("GET", "action/runtime", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetSweepTimeById(const unsigned int& id, Completion<int> done) {
    asyncRequest("GET", "action/sweeptimebyid", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetSweepAreaById(const unsigned int& id, Completion<float> done) {
    asyncRequest("GET", "action/sweepareabyid", members("id", id), done);
}

void VelmarisHttpsClient::asyncGetElevatorIDList(Completion<std::vector<std::string>> done) {
    // Takes no arguments, so the request carries nothing besides the method and the resource.
    asyncRequest("GET", "motionplanner/elevatoridlist", kNone, done);
}
void VelmarisHttpsClient::asyncGetElevatorSchedulingPoses(const std::string& elevatorId,
                                                          ElevatorDoor door,
                                                          Completion<std::vector<Pose>> done) {
    // The door value is passed as-is to `members`, while `asyncCheckOccupied` converts its kinds
    // with `integer` first.
    asyncRequest("GET", "motionplanner/elevatorschedulingposes",
                 members("elevatorID", elevatorId, "doorflag", door), done);
}
void VelmarisHttpsClient::asyncGetPoseRelationToElevator(
    const std::string& elevatorId, PoseToElevatorCalcFlag flag,
    Completion<PositionalRelationToElevator> done) {
    asyncRequest("GET", "motionplanner/poserelationtoelevator",
                 members("elevatorID", elevatorId, "relationCalcFlag", flag), done);
}
void VelmarisHttpsClient::asyncSearchElevatorPath(const std::string& elevatorId, int timeout,
                                                  Completion<bool> done) {
    // A POST whose `timeout` travels in the body, next to the elevator id, rather than as a limit
    // on the request itself.
    asyncRequest("POST", "motionplanner/searchelevatorpath",
                 members("elevatorID", elevatorId, "timeout", timeout), done);
}
void VelmarisHttpsClient::asyncCheckOccupied(const Pose& pose, CheckOccupiedKinds kinds,
                                             Completion<bool> done) {
    asyncRequest("POST", "motionplanner/checkoccupied",
                 members("pose", pose, "kinds", integer(kinds)), done);
}
void VelmarisHttpsClient::asyncCancel(const unsigned int& id, Completion<Void> done) {
    // State changes on an action (cancel, pause, resume, velocity) use PUT; the queries use GET
    // with a body.
    asyncRequest("PUT", "action/cancellation", members("id", id), done);
}
void VelmarisHttpsClient::asyncGetStatus(const unsigned int& id, Completion<ActionStatus> done) {
    asyncRequest("GET", "action/status", members("id", id), done);
}
void VelmarisHttpsClient::asyncSearchPath(const Location& target, int timeout,
                                          Completion<Path> done) {
    // The colon is part of the resource text as given; it is not a placeholder filled in here.
    asyncRequest("POST", "motionplanner/:searchpath", members("target", target, "timeout", timeout),
                 done);
}
void VelmarisHttpsClient::asyncSearchPathByRemote(const Location& begin, const Location& end,
                                                  const RemotePathFinderResource& resource,
                                                  Completion<RemotePathFinderResult> done) {
    // The body comes from `remote_path_search`, which builds it from both locations and the
    // resource, and not from `members`.
    asyncRequest("GET", "motionplanner/pathbyremote", remote_path_search(begin, end, resource),
                 done);
}
void VelmarisHttpsClient::asyncCancelRemotePathfinder(Completion<bool> done) {
    asyncRequest("GET", "motionplanner/cancelremotepathfinder", kNone, done);
}
// The switch is the whole body, false as well as true.
void VelmarisHttpsClient::asyncSetMovementEnable(bool enable, Completion<bool> done) {
    // `arg` sends the bare boolean, not an object with a named member, even though this request
    // changes state over GET.
    asyncRequest("GET", "motionplanner/setmovementenable", arg(enable), done);
}
void VelmarisHttpsClient::asyncGetMovementEnable(Completion<bool> done) {
    asyncRequest("GET", "motionplanner/getmovementenable", kNone, done);
}
void VelmarisHttpsClient::asyncPause(const unsigned int& id, Completion<Void> done) {
    asyncRequest("PUT", "action/pause", members("id", id), done);
}
void VelmarisHttpsClient::asyncResume(const unsigned int& id, Completion<Void> done) {
    asyncRequest("PUT", "action/resumption", members("id", id), done);
}
void VelmarisHttpsClient::asyncSetVelocity(const unsigned int& id, float vx, float vy, float omega,
                                           Completion<Void> done) {
    // The id and the three velocity parts go as four members of one object.
    asyncRequest("PUT", "action/setvelocity", members("id", id, "vx", vx, "vy", vy, "omega", omega),
                 done);
}
void VelmarisHttpsClient::asyncEnumSupportedMotionStrategies(
    Completion<std::vector<std::string>> done) {
    asyncRequest("GET", "motionplanner/motionstrategies", kNone, done);
}
void VelmarisHttpsClient::asyncDoMultTaskDispatch(boost::optional<Location>& start,
                                                  std::vector<Location> passPoints,
                                                  boost::optional<Location>& end,
                                                  Completion<std::vector<Location>> done) {
    // The optional start and end are handed to `members` as they are, whether they hold a location
    // or not; the pass points go between them.
    asyncRequest("GET", "motionplanner/dispatchresult",
                 members("startpoint", start, "passpoints", passPoints, "endpoint", end), done);
}

void VelmarisHttpsClient::asyncGetRobotTrack(int count, Completion<Path> done) {
    // `count` is the only member; its value goes unchanged into the body.
    asyncRequest("GET", "action/robottrack", members("count", count), done);
}
void VelmarisHttpsClient::asyncGetSweepArea(Completion<float> done) {
    asyncRequest("GET", "motionplanner/getsweeparea", kNone, done);
}
void VelmarisHttpsClient::asyncInsertRegions(const std::vector<Region>& regions,
                                             Completion<Void> done) {
    // `list_of` turns the region vector into the value used for the "regions" member; update uses
    // the same form.
    asyncRequest("GET", "motionplanner/insertregions", members("regions", list_of(regions)), done);
}
void VelmarisHttpsClient::asyncRemoveRegions(const std::vector<unsigned long>& ids,
                                             Completion<Void> done) {
    // The `unsigned long` ids go through `low_32_bits` before they become the "ids" member.
    asyncRequest("GET", "motionplanner/removeregions", members("ids", low_32_bits(ids)), done);
}
void VelmarisHttpsClient::asyncUpdateRegions(const std::vector<Region>& regions,
                                             Completion<Void> done) {
    asyncRequest("GET", "motionplanner/updateregions", members("regions", list_of(regions)), done);
}
void VelmarisHttpsClient::asyncGetRegions(Completion<std::vector<Region>> done) {
    asyncRequest("GET", "motionplanner/getregions", kNone, done);
}
void VelmarisHttpsClient::asyncGetSweepingRegions(Completion<std::vector<Region>> done) {
    asyncRequest("GET", "motionplanner/getsweepingregions", kNone, done);
}
void VelmarisHttpsClient::asyncGetPaintedSweepPath(Completion<Path> done) {
    // This resource and the next have no module segment such as "motionplanner/" or "action/",
    // unlike every other resource in this file.
    asyncRequest("GET", "getpaintedsweeppath", kNone, done);
}
void VelmarisHttpsClient::asyncGetPaintedSweepPaths(Completion<std::vector<Path>> done) {
    // Returns every painted sweep path as a list, where the call above returns a single path.
    asyncRequest("GET", "getpaintedsweeppaths", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
