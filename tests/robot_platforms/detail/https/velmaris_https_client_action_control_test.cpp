// The REST client's operations on running actions and the motion planner's queries against the
// simulated controller over loopback HTTPS: the request of every operation, the replies whose
// decoding depends on the result type, and the arguments refused before anything is sent.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/region_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::VelmarisHttpsClient;
using system::util::Callback;
using vexa::test::sim::Behaviour;
namespace mp = features::motion_planner;
// Short name used as the client parameter type of the row lambdas below.
typedef VelmarisHttpsClient Client;

// Runs each test against the simulated controller that HttpsSimTest provides through rest_ and
// client_.
class HttpsActionControlTest : public HttpsSimTest {};

// Action ids the controller never gave.
const boost::system::error_code kUnknownAction(400, velmaris::error_category());

// Each row gives an operation, the call that starts it, and the method, path and body the
// controller must receive; where a trailing code is given, the completion is expected to carry it.
TEST_F(HttpsActionControlTest, EveryOperationSendsItsRequest) {
    // The forms of these samples are embedded in the expected bodies, so the rows follow whatever
    // text the pose and location writers produce.
    const core::Pose pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
    const core::Location location(1.25, -2.5, 0.0);
    const core::Location other(3.0, 4.0, 0.0);
    mp::RemotePathFinderResource remote;
    remote.eyeshot_map_pose = pose;
    // eyeshot_map is left unset and is expected as null in the body.
    remote.map_is_update = true;
    features::Region region;
    region.id() = 3;
    region.label() = "hall";
    // Taken once and reused by every row that sends the region or the pose.
    const std::string regionForm = form(region);
    const std::string poseForm = form(pose);
    // The start has three decimals and a z, to show that the start point is written unrounded and
    // with its z, unlike the pass points.
    boost::optional<core::Location> start = core::Location(1.234, 2.0, 3.0);
    // An empty optional adds no key: the DoMultTaskDispatch bodies hold no end point at all.
    boost::optional<core::Location> noEnd;

    // Ids are sent as {"id":N}, and the largest 32-bit id 4294967295 is written in full. In
    // SetVelocity, vx 0.5 and vy -0.25 are exact in binary and written plainly, while omega 0.1f
    // takes its expected text from json_real_text, since as a double it is not 0.1.
    expect_request_shapes(
        rest_, *client_,
        {
            {"GetStage", [](Client& c, const Completed& d) { c.asyncGetStage(9u, d); }, "GET",
             "/api/core/sweep/stage", "{\"id\":9}\n", kUnknownAction},
            {"GetRemainingPath",
             [](Client& c, const Completed& d) { c.asyncGetRemainingPath(4u, d); }, "GET",
             "/api/core/action/remainingpath", "{\"id\":4}\n", kUnknownAction},
            {"GetRemainingMilestones",
             [](Client& c, const Completed& d) { c.asyncGetRemainingMilestones(4u, d); }, "GET",
             "/api/core/action/remainingmilestones", "{\"id\":4}\n", kUnknownAction},
            {"GetActionReason",
             [](Client& c, const Completed& d) { c.asyncGetActionReason(4294967295u, d); }, "GET",
             "/api/core/action/reason", "{\"id\":4294967295}\n", kUnknownAction},
            {"GetRunTime", [](Client& c, const Completed& d) { c.asyncGetRunTime(4u, d); }, "GET",
             "/api/core/action/runtime", "{\"id\":4}\n", kUnknownAction},
            {"GetSweepTimeById",
             [](Client& c, const Completed& d) { c.asyncGetSweepTimeById(4u, d); }, "GET",
             "/api/core/action/sweeptimebyid", "{\"id\":4}\n", kUnknownAction},
            {"GetSweepAreaById",
             [](Client& c, const Completed& d) { c.asyncGetSweepAreaById(4u, d); }, "GET",
             "/api/core/action/sweepareabyid", "{\"id\":4}\n", kUnknownAction},
            {"GetElevatorIDList",
             [](Client& c, const Completed& d) { c.asyncGetElevatorIDList(d); }, "GET",
             "/api/core/motionplanner/elevatoridlist", ""},
            {"GetElevatorSchedulingPoses",
             [](Client& c, const Completed& d) {
                 // ElevatorDoorRear is sent by its name "rear_door", not as a number.
                 c.asyncGetElevatorSchedulingPoses("E1", mp::ElevatorDoorRear, d);
             },
             "GET", "/api/core/motionplanner/elevatorschedulingposes",
             "{\"doorflag\":\"rear_door\",\"elevatorID\":\"E1\"}\n"},
            {"GetPoseRelationToElevator",
             [](Client& c, const Completed& d) {
                 // The calculation flag is likewise sent by its name.
                 c.asyncGetPoseRelationToElevator("E1", mp::PoseToElevatorCalcFlagWithBlock, d);
             },
             "GET", "/api/core/motionplanner/poserelationtoelevator",
             "{\"elevatorID\":\"E1\",\"relationCalcFlag\":\"calc_pose_relation_with_block\"}\n"},
            {"SearchElevatorPath",
             [](Client& c, const Completed& d) { c.asyncSearchElevatorPath("E1", 3000, d); },
             "POST", "/api/core/motionplanner/searchelevatorpath",
             "{\"elevatorID\":\"E1\",\"timeout\":3000}\n"},
            {"CheckOccupied",
             [&](Client& c, const Completed& d) {
                 // The kinds value is sent as the plain number 6.
                 c.asyncCheckOccupied(pose, mp::CheckOccupiedKinds(6), d);
             },
             "POST", "/api/core/motionplanner/checkoccupied",
             json_body("{\"kinds\":6,\"pose\":@}", {poseForm})},
            {"Cancel", [](Client& c, const Completed& d) { c.asyncCancel(12u, d); }, "PUT",
             "/api/core/action/cancellation", "{\"id\":12}\n", kUnknownAction},
            {"GetStatus", [](Client& c, const Completed& d) { c.asyncGetStatus(12u, d); }, "GET",
             "/api/core/action/status", "{\"id\":12}\n", kUnknownAction},
            {"SearchPath",
             [&](Client& c, const Completed& d) { c.asyncSearchPath(location, 500, d); }, "POST",
             "/api/core/motionplanner/:searchpath",
             json_body("{\"target\":@,\"timeout\":500}", {form(location)})},
            {"SearchPathByRemote",
             [&](Client& c, const Completed& d) {
                 // The expected body takes begin and end from the two locations and carries the
                 // same pose text under both eyeshot_map_pose and robot_pose.
                 c.asyncSearchPathByRemote(location, other, remote, d);
             },
             "GET", "/api/core/motionplanner/pathbyremote",
             json_body("{\"begin\":@,\"end\":@,\"eyeshot_map\":null,\"eyeshot_map_pose\":@,"
                       "\"map_is_update\":true,\"robot_pose\":@}",
                       {form(location), form(other), poseForm, poseForm})},
            {"CancelRemotePathfinder",
             [](Client& c, const Completed& d) { c.asyncCancelRemotePathfinder(d); }, "GET",
             "/api/core/motionplanner/cancelremotepathfinder", ""},
            {"SetMovementEnable false",
             [](Client& c, const Completed& d) { c.asyncSetMovementEnable(false, d); }, "GET",
             "/api/core/motionplanner/setmovementenable", "false\n"},
            {"SetMovementEnable true",
             [](Client& c, const Completed& d) { c.asyncSetMovementEnable(true, d); }, "GET",
             "/api/core/motionplanner/setmovementenable", "true\n"},
            {"GetMovementEnable",
             [](Client& c, const Completed& d) { c.asyncGetMovementEnable(d); }, "GET",
             "/api/core/motionplanner/getmovementenable", ""},
            {"Pause", [](Client& c, const Completed& d) { c.asyncPause(12u, d); }, "PUT",
             "/api/core/action/pause", "{\"id\":12}\n", kUnknownAction},
            {"Resume", [](Client& c, const Completed& d) { c.asyncResume(12u, d); }, "PUT",
             "/api/core/action/resumption", "{\"id\":12}\n", kUnknownAction},
            {"SetVelocity",
             [](Client& c, const Completed& d) { c.asyncSetVelocity(12u, 0.5f, -0.25f, 0.1f, d); },
             "PUT", "/api/core/action/setvelocity",
             json_body("{\"id\":12,\"omega\":@,\"vx\":0.5,\"vy\":-0.25}",
                       {system::util::json_real_text(0.1f)}),
             kUnknownAction},
            {"EnumSupportedMotionStrategies",
             [](Client& c, const Completed& d) { c.asyncEnumSupportedMotionStrategies(d); }, "GET",
             "/api/core/motionplanner/motionstrategies", ""},
            {"DoMultTaskDispatch with a start and one pass point",
             [&](Client& c, const Completed& d) {
                 // The start point is written as an object with an "optional" flag and its full x,
                 // y and z, while the pass point's 1.234 becomes 1.23 and 5.678 becomes 5.68. In
                 // the next row an empty pass-point list writes null and no start key appears.
                 c.asyncDoMultTaskDispatch(start, {core::Location(1.234, 5.678, 9.0)}, noEnd, d);
             },
             "GET", "/api/core/motionplanner/dispatchresult",
             // Rounded to 0.01 and written as the nearest double, without z.
             json_body("{\"passpoints\":[[1.23,@]],\"startpoint\":{\"optional\":true,"
                       "\"x\":1.234,\"y\":2.0,\"z\":3.0}}",
                       {system::util::json_real_text(5.68)})},
            {"DoMultTaskDispatch with nothing set",
             [&](Client& c, const Completed& d) { c.asyncDoMultTaskDispatch(noEnd, {}, noEnd, d); },
             "GET", "/api/core/motionplanner/dispatchresult", "{\"passpoints\":null}\n"},
            {"GetRobotTrack", [](Client& c, const Completed& d) { c.asyncGetRobotTrack(7, d); },
             "GET", "/api/core/action/robottrack", "{\"count\":7}\n"},
            {"GetSweepArea", [](Client& c, const Completed& d) { c.asyncGetSweepArea(d); }, "GET",
             "/api/core/motionplanner/getsweeparea", ""},
            {"InsertRegions",
             [&](Client& c, const Completed& d) { c.asyncInsertRegions({region}, d); }, "GET",
             "/api/core/motionplanner/insertregions", json_body("{\"regions\":[@]}", {regionForm})},
            {"InsertRegions with none",
             [](Client& c, const Completed& d) { c.asyncInsertRegions({}, d); }, "GET",
             "/api/core/motionplanner/insertregions", "{\"regions\":[]}\n"},
            {"RemoveRegions",
             [](Client& c, const Completed& d) {
                 // The second id is 2^32 + 5 and is sent as 5, because only its low 32 bits reach
                 // the body. Unlike the empty pass-point list, an empty id list writes [].
                 c.asyncRemoveRegions({3ul, (1ul << 32) + 5ul}, d);
             },
             "GET", "/api/core/motionplanner/removeregions", "{\"ids\":[3,5]}\n"},
            {"RemoveRegions with none",
             [](Client& c, const Completed& d) { c.asyncRemoveRegions({}, d); }, "GET",
             "/api/core/motionplanner/removeregions", "{\"ids\":[]}\n"},
            {"UpdateRegions",
             [&](Client& c, const Completed& d) { c.asyncUpdateRegions({region}, d); }, "GET",
             "/api/core/motionplanner/updateregions", json_body("{\"regions\":[@]}", {regionForm})},
            {"GetRegions", [](Client& c, const Completed& d) { c.asyncGetRegions(d); }, "GET",
             "/api/core/motionplanner/getregions", ""},
            {"GetSweepingRegions",
             [](Client& c, const Completed& d) { c.asyncGetSweepingRegions(d); }, "GET",
             "/api/core/motionplanner/getsweepingregions", ""},
            {"GetPaintedSweepPath",
             [](Client& c, const Completed& d) { c.asyncGetPaintedSweepPath(d); }, "GET",
             "/api/core/getpaintedsweeppath", ""},
            {"GetPaintedSweepPaths",
             [](Client& c, const Completed& d) { c.asyncGetPaintedSweepPaths(d); }, "GET",
             "/api/core/getpaintedsweeppaths", ""},
        });

    // The optional arguments are only read.
    ASSERT_TRUE(start);
    // The calls read the optionals without altering them.
    EXPECT_DOUBLE_EQ(start->x(), 1.234);
    EXPECT_FALSE(noEnd);
}

// A 404 means "nothing there" for a value and "no" cannot say it; a body that is no JSON is
// malformed whatever the status said.
TEST_F(HttpsActionControlTest, RepliesDecodeByTheResultType) {
    // For a status, a 404 reads as "nothing there": no error and ActionStatus(0).
    rest_.setBehaviour("GET /api/core/action/status", Behaviour::httpStatus(404));
    const auto status = call<core::ActionStatus>(
        [&](Callback<core::ActionStatus>::type done) { client_->asyncGetStatus(1u, done); });
    EXPECT_FALSE(status.code);
    EXPECT_EQ(status.value, core::ActionStatus(0));

    // For a yes-or-no answer, the 404 comes back as code 404 in the velmaris category, with false.
    rest_.setBehaviour("POST /api/core/motionplanner/checkoccupied", Behaviour::httpStatus(404));
    const auto occupied = call<bool>([&](Callback<bool>::type done) {
        client_->asyncCheckOccupied(core::Pose(), mp::CheckOccupiedKinds(1), done);
    });
    EXPECT_EQ(occupied.code, boost::system::error_code(404, velmaris::error_category()));
    EXPECT_FALSE(occupied.value);

    // A 200 with an empty body fails as parse_invalid and leaves the string empty.
    rest_.setBehaviour("GET /api/core/action/reason", Behaviour::raw("HTTP/1.1 200 OK\r\n"
                                                                     "Content-Length: 0\r\n\r\n"));
    const auto reason = call<std::string>(
        [&](Callback<std::string>::type done) { client_->asyncGetActionReason(1u, done); });
    EXPECT_EQ(reason.code, velmaris::make_error_code(velmaris::parse_invalid));
    EXPECT_EQ(reason.value, "");

    // An action control reports what the controller said, a missing action included.
    rest_.setBehaviour("PUT /api/core/action/pause", Behaviour::httpStatus(404));
    const auto paused = call<system::util::Void>(
        [&](Callback<system::util::Void>::type done) { client_->asyncPause(1u, done); });
    EXPECT_EQ(paused.code, boost::system::error_code(404, velmaris::error_category()));
    // The 503 is reported as code 500, not 503.
    rest_.setBehaviour("PUT /api/core/action/resumption", Behaviour::httpStatus(503));
    const auto resumed = call<system::util::Void>(
        [&](Callback<system::util::Void>::type done) { client_->asyncResume(1u, done); });
    EXPECT_EQ(resumed.code, boost::system::error_code(500, velmaris::error_category()));

    // The handler replies with one [x, y] pair under path_points, which decodes as a path of one
    // point.
    rest_.setBehaviour("GET /api/core/getpaintedsweeppath", Behaviour::httpStatus(200, [] {
                           Json::Value path;
                           path["path_points"][0][0] = 1.5;
                           path["path_points"][0][1] = -2.0;
                           return path;
                       }()));
    const auto painted = call<mp::Path>(
        [&](Callback<mp::Path>::type done) { client_->asyncGetPaintedSweepPath(done); });
    EXPECT_FALSE(painted.code);
    ASSERT_EQ(painted.value.getPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(painted.value.getPoints()[0].x(), 1.5);
}

// An enumeration without a name cannot be written: the call throws, sends nothing and never
// completes.
TEST_F(HttpsActionControlTest, UnnamedElevatorEnumerationsAreRefusedBeforeSending) {
    // Each row's call must throw before any request reaches the controller, and its completion
    // must never run.
    expect_refused_before_sending(
        rest_, *client_,
        {
            {"GetElevatorSchedulingPoses with door 2",
             [](Client& c, const Completed& d) {
                 // Door 2 has no name to write, unlike ElevatorDoorRear above.
                 c.asyncGetElevatorSchedulingPoses("E1", mp::ElevatorDoor(2), d);
             },
             "value"},
            {"GetPoseRelationToElevator with flag -1",
             [](Client& c, const Completed& d) {
                 // Flag -1 has no name either.
                 c.asyncGetPoseRelationToElevator("E1", mp::PoseToElevatorCalcFlag(-1), d);
             },
             "value"},
        });
}

}  // namespace
}  // namespace vexa::robot_platforms::test
