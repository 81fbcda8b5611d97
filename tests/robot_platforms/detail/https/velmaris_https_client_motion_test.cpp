// The REST client's motion action operations against the simulated controller over loopback
// HTTPS: the request each one sends, the action record its reply becomes, and the arguments
// refused before anything is sent.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/location_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/sweep_motion_planner/sweep_motion_options_json.h"
#include "sim/rest_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

namespace mp = features::motion_planner;
using vexa::test::sim::Behaviour;

// Shared arguments for both the request-shape table and the refusal test. Several expected bodies
// in motion_shapes spell these numbers out literally, for example [1.25,-2.5], [3.0,4.0] and the
// yaw 1.5. A changed value here therefore means changing those strings too.
struct MotionSamples {
    MotionSamples() {
        // z is 0.0, but point pairs in MoveTo and the path sweeps carry only x and y, so z never
        // reaches a body.
        location = core::Location(1.25, -2.5, 0.0);
        other = core::Location(3.0, 4.0, 0.0);
        // The MoveToTag expectation reads this pose back as x 1.0, y 2.0, z 0.0, yaw 0.5, pitch
        // 0.0, roll 0.0. The first Rotation argument is the one that travels as yaw.
        pose = core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
        area = features::location_provider::RectangleF(0.0f, 0.5f, 2.0f, 3.0f);
        // Only this yaw sets moveOptions apart from plainMoveOptions. MoveTo then repeats it at
        // the top of the body as "yaw":1.5, while bodies built from plainMoveOptions carry no
        // top-level yaw.
        moveOptions.yaw = 1.5;
        // Reading plainMoveOptions here is sound even though it is declared later. Every member is
        // constructed before the constructor body runs. The refusal test copies this value and
        // changes only its flag, so the rest of it must stay acceptable.
        goHomeOptions = mp::GoHomeOptions(mp::GoHomeFlagNoDock, plainMoveOptions, true, 2);
        // The enter and leave timeouts differ, so a body built from the wrong options would not
        // match its form() text.
        enterOptions.timeout_in_ms = 5000;
        leaveOptions.timeout_in_ms = 6000;
        // Two ids give the tag pose a non-empty list to encode in both MoveToTag bodies.
        tagPose.tagIds = {7, 8};
    }

    core::Location location;
    core::Location other;
    core::Pose pose;
    core::VisualTagPose tagPose;
    features::location_provider::RectangleF area;
    mp::MoveOptions moveOptions;
    // Left at its defaults, so MoveTo bodies built from it have no top-level yaw.
    mp::MoveOptions plainMoveOptions;
    mp::RotateActionOptions rotateOptions;
    mp::EnterElevatorActionOptions enterOptions;
    mp::LeaveElevatorActionOptions leaveOptions;
    // Left at its defaults. The "RecoverLocalization with nothing set" entry expects such options
    // to travel as "options":null rather than as an object.
    mp::RecoverLocalizationOptions recoverOptions;
    mp::BackFromTagOptions backOptions;
    mp::GoHomeOptions goHomeOptions;
    features::SweepMotionOptions sweepOptions;
};

// Each entry names a case, gives a lambda making exactly one client call, the expected HTTP method
// and motionplanner resource, and the exact body text; an empty text stands for no body. The
// lambdas capture s by reference, so the samples must outlive every use of the returned table.
// Keys in the expected bodies appear in alphabetical order, and hand-written bodies end in "\n".
// New entries must follow both.
std::vector<HttpsShape> motion_shapes(const MotionSamples& s) {
    // These form() texts are computed once and passed by value into json_body, which fills the @
    // marks in order. No lambda depends on these locals after the return.
    const std::string location = form(s.location);
    const std::string plain = form(s.plainMoveOptions);
    const std::string rotate = form(s.rotateOptions);
    return {
        {"SweepSpot",
         [&s](HttpsClient& c, const Completed& done) { c.asyncSweepSpot(s.location, done); },
         "POST", "motionplanner/sweepspot", json_body("{\"point\":@}", {location})},
        // The yaw of the options travels a second time at the top.
        {"MoveTo with a yaw",
         [&s](HttpsClient& c, const Completed& done) {
             // Each Location becomes an [x,y] pair: (1.25,-2.5,0) gives [1.25,-2.5] and (3,4,0)
             // gives [3.0,4.0]. A whole value still prints one decimal.
             c.asyncMoveTo({s.location, s.other}, s.moveOptions, done);
         },
         "POST", "motionplanner/movetoaction",
         json_body("{\"options\":@,\"points\":[[1.25,-2.5],[3.0,4.0]],\"yaw\":1.5}",
                   {form(s.moveOptions)})},
        {"MoveTo rounds to centimetres",
         [&s](HttpsClient& c, const Completed& done) {
             // Coordinates round to two decimals. 1.2345 becomes 1.23, -0.006 becomes -0.01, and z
             // 5.0 is dropped.
             c.asyncMoveTo({core::Location(1.2345, -0.006, 5.0)}, s.plainMoveOptions, done);
         },
         "POST", "motionplanner/movetoaction",
         json_body("{\"options\":@,\"points\":[[1.23,-0.01]]}", {plain})},
        {"MoveTo without points",
         [&s](HttpsClient& c, const Completed& done) {
             // An empty list travels as "points":null, not []. StartFollowPathsSweep without
             // paths, by contrast, sends an empty array.
             c.asyncMoveTo({}, s.plainMoveOptions, done);
         },
         "POST", "motionplanner/movetoaction",
         json_body("{\"options\":@,\"points\":null}", {plain})},
        {"MoveBy",
         [&s](HttpsClient& c, const Completed& done) {
             // The direction travels as its number, 3, not as a name.
             c.asyncMoveBy(core::Direction(core::TURNLEFT), s.plainMoveOptions, done);
         },
         "PUT", "motionplanner/movebyaction",
         json_body("{\"direction\":3,\"options\":@}", {plain})},
        {"MoveByTheta",
         [&s](HttpsClient& c, const Completed& done) {
             // 0.25 is exact as a float, so the expected text can state it literally.
             c.asyncMoveByTheta(0.25f, s.plainMoveOptions, done);
         },
         "PUT", "motionplanner/movebyaction", json_body("{\"options\":@,\"theta\":0.25}", {plain})},
        // Only the yaw of the rotation travels.
        {"RotateTo",
         [&s](HttpsClient& c, const Completed& done) {
             // The pitch 0.1 and roll 0.2 are dropped, and only the 0.5 yaw goes as "angle".
             // RotateTo uses PUT on rotatetoaction, while Rotate below uses POST on rotateaction.
             c.asyncRotateTo(core::Rotation(0.5, 0.1, 0.2), s.rotateOptions, done);
         },
         "PUT", "motionplanner/rotatetoaction",
         json_body("{\"angle\":0.5,\"options\":@}", {rotate})},
        {"Rotate",
         [&s](HttpsClient& c, const Completed& done) {
             // The negative yaw keeps its sign: -0.75 is sent as "angle":-0.75.
             c.asyncRotate(core::Rotation(-0.75, 0.1, 0.2), s.rotateOptions, done);
         },
         "POST", "motionplanner/rotateaction",
         json_body("{\"angle\":-0.75,\"options\":@}", {rotate})},
        {"EnterElevator",
         [&s](HttpsClient& c, const Completed& done) {
             // The elevator id travels as the quoted string "elevatorID":"E1".
             c.asyncEnterElevator("E1", s.enterOptions, done);
         },
         "POST", "motionplanner/enterelevator",
         json_body("{\"elevatorID\":\"E1\",\"options\":@}", {form(s.enterOptions)})},
        {"LeaveElevator",
         [&s](HttpsClient& c, const Completed& done) {
             // The target location goes after the options under "target", in the same form as
             // other locations.
             c.asyncLeaveElevator("E1", s.location, s.leaveOptions, done);
         },
         "POST", "motionplanner/leaveelevator",
         json_body("{\"elevatorID\":\"E1\",\"options\":@,\"target\":@}",
                   {form(s.leaveOptions), location})},
        {"RecoverLocalization with nothing set",
         [&s](HttpsClient& c, const Completed& done) {
             // The area is encoded through form(), while the default recovery options become null.
             c.asyncRecoverLocalization(s.area, s.recoverOptions, done);
         },
         "POST", "motionplanner/localizationrecoveryaction",
         json_body("{\"area\":@,\"options\":null}", {form(s.area)})},
        {"RecoverLocalizationByDock",
         [](HttpsClient& c, const Completed& done) { c.asyncRecoverLocalizationByDock(done); },
         "POST", "motionplanner/localizationrecoverybydockaction", ""},
        {"VelocityControl",
         [](HttpsClient& c, const Completed& done) {
             // The flag is the whole body, a bare JSON string instead of an object. Flag 2 is
             // refused in the next test.
             c.asyncVelocityControl(mp::VelocityControlFlag(1), done);
         },
         "POST", "motionplanner/velocitycontrolaction", "\"not_monitored\"\n"},
        {"GetCurrentAction",
         [](HttpsClient& c, const Completed& done) { c.asyncGetCurrentAction(done); }, "GET",
         "motionplanner/currentaction", ""},
        {"MoveToTag without a target",
         [&s](HttpsClient& c, const Completed& done) {
             // With boost::none the targetPoseToTag key is left out entirely, not sent as null.
             c.asyncMoveToTag(s.tagPose, boost::none, done);
         },
         "POST", "motionplanner/movetotag", json_body("{\"tagPose\":@}", {form(s.tagPose)})},
        {"MoveToTag",
         [&s](HttpsClient& c, const Completed& done) { c.asyncMoveToTag(s.tagPose, s.pose, done); },
         "POST", "motionplanner/movetotag",
         json_body("{\"tagPose\":@,\"targetPoseToTag\":{\"optional\":true,\"pitch\":0.0,"
                   "\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.5,\"z\":0.0}}",
                   {form(s.tagPose)})},
        {"BackUpAfterMoveToTag",
         [&s](HttpsClient& c, const Completed& done) {
             // Default back-up options still travel as an object under "options".
             c.asyncBackUpAfterMoveToTag(s.backOptions, done);
         },
         "POST", "motionplanner/backupaftermovetotag",
         json_body("{\"options\":@}", {form(s.backOptions)})},
        {"StartSweep", [](HttpsClient& c, const Completed& done) { c.asyncStartSweep(done); },
         "POST", "motionplanner/sweepaction", ""},
        // The options are the body itself, not wrapped.
        {"GoHome with options",
         [&s](HttpsClient& c, const Completed& done) { c.asyncGoHome(s.goHomeOptions, done); },
         "PUT", "motionplanner/gohomeaction", form(s.goHomeOptions) + "\n"},
        {"GoHome", [](HttpsClient& c, const Completed& done) { c.asyncGoHome(done); }, "PUT",
         "motionplanner/gohomeaction", ""},
        {"StartRegionSweep",
         [&s](HttpsClient& c, const Completed& done) {
             // A GET that carries a JSON body; the method and body are checked together.
             c.asyncStartRegionSweep(s.sweepOptions, done);
         },
         "GET", "motionplanner/startregionsweep",
         json_body("{\"options\":@}", {form(s.sweepOptions)})},
        {"StartFollowPathSweep",
         [&s](HttpsClient& c, const Completed& done) {
             // A two-point path nests as "path":{"path_points":[...]}, each point again an [x,y]
             // pair.
             c.asyncStartFollowPathSweep(mp::Path(std::vector<core::Location>{s.location, s.other}),
                                         done);
         },
         "POST", "motionplanner/startfollowpathsweep",
         "{\"path\":{\"path_points\":[[1.25,-2.5],[3.0,4.0]]}}\n"},
        {"StartFollowPathsSweep",
         [&s](HttpsClient& c, const Completed& done) {
             // The empty second path becomes null inside the array, while the first keeps its two
             // pairs.
             c.asyncStartFollowPathsSweep({{s.location, s.other}, {}}, done);
         },
         "POST", "motionplanner/startfollowpathssweep",
         "{\"paths\":[[[1.25,-2.5],[3.0,4.0]],null]}\n"},
        {"StartFollowPathsSweep without paths",
         [](HttpsClient& c, const Completed& done) { c.asyncStartFollowPathsSweep({}, done); },
         "POST", "motionplanner/startfollowpathssweep", "{\"paths\":[]}\n"},
    };
}

// rest_, client_ and the request helpers all come from HttpsSimTest.
class VelmarisHttpsClientMotionTest : public HttpsSimTest {};

TEST_F(VelmarisHttpsClientMotionTest, EveryOperationSendsItsMethodResourceAndBody) {
    // The samples are a local that outlives the single expect_request_shapes call the lambdas are
    // used in.
    const MotionSamples samples;
    expect_request_shapes(rest_, *client_, motion_shapes(samples));
}

// Each entry must fail before any request reaches the simulator. The third text is "value" for the
// enum-like arguments and "path" for the path ones.
TEST_F(VelmarisHttpsClientMotionTest, RefusesValuesWithoutANameAndPathsWithoutPoints) {
    const MotionSamples s;
    // Copying the accepted goHomeOptions and changing only the flag makes the flag the sole
    // difference from the sent "GoHome with options" case.
    mp::GoHomeOptions badHome = s.goHomeOptions;
    badHome.flag = mp::GoHomeFlag(2);
    mp::EnterElevatorActionOptions badEnter;
    // Apart from the door flag, the options are default-constructed.
    badEnter.elevator_door_flag = mp::ElevatorDoor(2);
    mp::LeaveElevatorActionOptions badLeave;
    // A negative door value is refused too, not only one beyond the accepted range.
    badLeave.elevator_door_flag = mp::ElevatorDoor(-1);
    expect_refused_before_sending(
        rest_, *client_,
        {
            {"VelocityControl with flag 2",
             [](HttpsClient& c, const Completed& done) {
                 c.asyncVelocityControl(mp::VelocityControlFlag(2), done);
             },
             "value"},
            {"GoHome with flag 2",
             [&badHome](HttpsClient& c, const Completed& done) { c.asyncGoHome(badHome, done); },
             "value"},
            {"EnterElevator by door 2",
             [&badEnter](HttpsClient& c, const Completed& done) {
                 c.asyncEnterElevator("E1", badEnter, done);
             },
             "value"},
            {"LeaveElevator by door -1",
             [&badLeave, &s](HttpsClient& c, const Completed& done) {
                 c.asyncLeaveElevator("E1", s.location, badLeave, done);
             },
             "value"},
            {"StartFollowPathSweep along no path",
             [](HttpsClient& c, const Completed& done) {
                 // A Path made with no vector is refused.
                 c.asyncStartFollowPathSweep(mp::Path(), done);
             },
             "path"},
            {"StartFollowPathSweep along no points",
             [](HttpsClient& c, const Completed& done) {
                 // A Path made from an empty vector is also refused, while a two-point path is
                 // sent.
                 c.asyncStartFollowPathSweep(mp::Path(std::vector<core::Location>()), done);
             },
             "path"},
        });
}

// Scenarios run in order on one route. Each installs its own behaviour, limited by times(1) to the
// next request.
TEST_F(VelmarisHttpsClientMotionTest, RepliesBecomeTheActionRecordOrACode) {
    using detail::objects::MoveActionInfo;
    // Wrapping the call lets each scenario reissue the same GET and get a fresh HttpsOutcome.
    const auto currentAction = [this] {
        return call<MoveActionInfo>([this](auto done) { client_->asyncGetCurrentAction(done); });
    };
    // Behaviours are keyed by method plus the full target, including the /api/core prefix.
    const char* const route = "GET /api/core/motionplanner/currentaction";

    Json::Value record;
    // The timestamp is compared as unsigned, so the reply's integer must convert without loss.
    record["timestamp"] = 1700000000;
    record["id"] = 41;
    record["action_name"] = "MoveToAction";
    record["action_type"] = 1;
    // The record's fields map to timestamp, id, actionName and actionType of MoveActionInfo.
    rest_.setBehaviour(route, Behaviour::result(record).times(1));
    const HttpsOutcome<MoveActionInfo> started = currentAction();
    // A false code means success; only then is value meaningful.
    EXPECT_FALSE(started.code);
    EXPECT_EQ(1700000000u, started.value.timestamp);
    EXPECT_EQ(41u, started.value.id);
    EXPECT_EQ("MoveToAction", started.value.actionName);
    EXPECT_EQ(1, started.value.actionType);

    // An empty object is a record with nothing set, not a failure.
    rest_.setBehaviour(route, Behaviour::result(Json::Value(Json::objectValue)).times(1));
    // With an empty object every field keeps its zero or empty default.
    const HttpsOutcome<MoveActionInfo> empty = currentAction();
    EXPECT_FALSE(empty.code);
    EXPECT_EQ(0u, empty.value.id);
    EXPECT_EQ(0, empty.value.actionType);
    EXPECT_EQ(0u, empty.value.timestamp);
    EXPECT_EQ("", empty.value.actionName);

    // An HTTP 503 reply surfaces as http_internal_server_error, not as a code carrying 503.
    rest_.setBehaviour(route, Behaviour::httpStatus(503).times(1));
    EXPECT_EQ(velmaris::make_error_code(velmaris::http_internal_server_error),
              currentAction().code);
    // A JSON string where an object is expected is a parse failure, not an empty record.
    rest_.setBehaviour(route, Behaviour::result(Json::Value("not a record")).times(1));
    EXPECT_EQ(velmaris::make_error_code(velmaris::parse_invalid), currentAction().code);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
