/*
 * Tests that the motion planner turns each operation into one request on the asynchronous client
 * and hands back that request's answer. A table pairs each operation with the request text the
 * call log must record and the text its result must read as. SetUp programs the fake client with a
 * fixed answer and a log name for every client method it uses, and each check then takes the log.
 * Further tests check fixed readings of answers that lack the expected content, that the caller's
 * optional points survive dispatch, and that the short overloads reach the full forms through
 * virtual calls. Against the simulated controller, they check that motions run to completion and
 * that the strategy is kept.
 */
#include "vexa/robot_platforms/detail/features/velmaris_motion_planner_impl.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/location_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/path_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/call_log.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/sim_client.h"

namespace vexa::test {

// The remote planner's resource has no JSON form of its own.
template <>
struct ArgumentText<features::motion_planner::RemotePathFinderResource> {
    // Joins the map, its pose and the update flag in a fixed order, so two resources with equal
    // fields give equal text and the searchPathByRemote request can be compared as a string.
    static std::string of(const features::motion_planner::RemotePathFinderResource& resource) {
        return "resource(" + argument_text(resource.eyeshot_map) + ", " +
               argument_text(resource.eyeshot_map_pose) + ", " +
               argument_text(resource.map_is_update) + ")";
    }
};

}  // namespace vexa::test

namespace vexa::robot_platforms::detail {
namespace {

namespace mp = features::motion_planner;
using features::system_resource::PrivateConfigType;
using features::system_resource::VelmarisPrivateConfig;
using objects::MoveActionInfo;
using vexa::test::CallLog;
using vexa::test::FakeAsyncClient;

// What the test reads from an operation's result: the started action's id, or the value's text.
template <class Result>
std::string motion_result_text(const Result& result) {
    // Chosen at compile time, so the action branch is only built for types derived from
    // core::Action. Every other result goes through argument_text.
    if constexpr (std::is_base_of_v<core::Action, Result>) {
        // An empty handle reads as "no action" rather than an id, so a call that returns no action
        // cannot match a row expecting "action 7".
        return result.isEmpty() ? "no action" : "action " + std::to_string(result.getActionId());
    } else {
        return vexa::test::argument_text(result);
    }
}

// Arguments the table passes, each unlike its default.
struct MotionSamples {
    // Every field is set away from its default, so a row whose operation sent default options
    // instead of the caller's would log different text and fail.
    MotionSamples() {
        move.mode = mp::NavigationModeKeyPoints;
        move.flags = mp::MoveOptionFlagAppending;
        move.yaw = 1.25;
        rotate.timeout_in_ms = 500;
        rotate.wait_after_can_rotate = true;
        home = mp::GoHomeOptions(mp::GoHomeFlagNoDock, mp::MoveOptions(), true, 3);
        enter.elevator_door_flag = mp::ElevatorDoorRear;
        enter.use_conservative_mode = true;
        leave.if_need_reach_milestone = false;
        leave.timeout_in_ms = 9000;
        tag.tagIds = {4, 5};
        // The body runs after every default member initializer, so pose, though declared below,
        // already holds its value here; the same holds at the remote pose below.
        tag.pose = pose;
        back.backup_distance = 0.5f;
        remote.eyeshot_map_pose = pose;
        remote.map_is_update = true;
    }

    core::Location target{1.5, -2.0, 0.0};
    core::Location other{3.0, 4.0, 0.0};
    core::Pose pose{core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0)};
    core::Direction direction{core::BACKWARD};
    core::Rotation rotation{0.75, 0.0, 0.0};
    features::location_provider::RectangleF area{0.0f, 0.5f, 2.0f, 3.0f};
    mp::MoveOptions move;
    mp::RotateActionOptions rotate;
    mp::RecoverLocalizationOptions recover{15};
    mp::GoHomeOptions home;
    mp::EnterElevatorActionOptions enter;
    mp::LeaveElevatorActionOptions leave;
    core::VisualTagPose tag;
    mp::BackFromTagOptions back;
    mp::RemotePathFinderResource remote;
};

// The controller's answers, one per client operation.
const MoveActionInfo kMotionStarted{0, 7, "MoveAction", 1};
// Velocity control's own answer, read as "action 8". The second test shows that answering velocity
// control with kMotionStarted gives an empty handle instead.
const MoveActionInfo kVelocityStarted{0, 8, "", 12};
const mp::Path kMotionPath(std::vector<core::Location>{core::Location(0.5, 0.5, 0.0)});
const std::vector<std::string> kMotionStrategies{"default", "eco"};
const std::vector<std::string> kMotionElevatorIds{"e1", "e2"};
const std::vector<core::Location> kMotionDispatchOrder{core::Location(9.0, 9.0, 0.0)};

// One table row: a label for failure traces, the call to make, the exact log entry it must
// produce, and the text its result must read as.
struct MotionRow {
    const char* operation;
    // Calls one planner operation and turns its result into text with motion_result_text, so rows
    // with different result types share one type.
    std::function<std::string(VelmarisMotionPlannerImpl&)> run;  // the result's text
    std::string request;
    std::string result;
};

// The lambdas capture s by reference, so the samples must outlive the rows; the fixture's samples_
// does. Locals the lambdas need are captured by copy, as with two, since they die when this
// returns.
std::vector<MotionRow> motion_rows(const MotionSamples& s) {
    // Builds each expected request with CallLog::text, the same formatting the log applies to real
    // calls, so the two can be compared as strings.
    const auto text = [](auto&&... args) { return CallLog::text(args...); };
    const std::string action = "action 7";
    // moveTo(point) must send its single point as a one-element list, the same request shape as
    // moveTo(points).
    const std::vector<core::Location> one{s.target};
    const std::vector<core::Location> two{s.target, s.other};
    // moveToTag(tag, none) must pass on an empty optional pose rather than leave the argument out.
    const boost::optional<core::Pose> noPose;
    // Rows for the short overloads expect the default-constructed options in their request, while
    // the full forms expect the samples' options unchanged.
    return {
        {"goHome(options)", [&](auto& f) { return motion_result_text(f.goHome(s.home)); },
         text("asyncGoHome", s.home), action},
        {"goHome()", [&](auto& f) { return motion_result_text(f.goHome()); }, text("asyncGoHome"),
         action},
        {"moveTo(points)", [&, two](auto& f) { return motion_result_text(f.moveTo(two, s.move)); },
         text("asyncMoveTo", two, s.move), action},
        {"moveTo(point)", [&](auto& f) { return motion_result_text(f.moveTo(s.target, s.move)); },
         text("asyncMoveTo", one, s.move), action},
        {"moveBy(direction)", [&](auto& f) { return motion_result_text(f.moveBy(s.direction)); },
         text("asyncMoveBy", s.direction, mp::MoveOptions()), action},
        {"moveBy(direction, options)",
         [&](auto& f) { return motion_result_text(f.moveBy(s.direction, s.move)); },
         text("asyncMoveBy", s.direction, s.move), action},
        {"moveBy(theta)", [&](auto& f) { return motion_result_text(f.moveBy(0.5f, s.move)); },
         text("asyncMoveByTheta", 0.5f, s.move), action},
        {"rotateTo(rotation)", [&](auto& f) { return motion_result_text(f.rotateTo(s.rotation)); },
         text("asyncRotateTo", s.rotation, mp::RotateActionOptions()), action},
        {"rotateTo(rotation, options)",
         [&](auto& f) { return motion_result_text(f.rotateTo(s.rotation, s.rotate)); },
         text("asyncRotateTo", s.rotation, s.rotate), action},
        {"rotate(rotation)", [&](auto& f) { return motion_result_text(f.rotate(s.rotation)); },
         text("asyncRotate", s.rotation, mp::RotateActionOptions()), action},
        {"rotate(rotation, options)",
         [&](auto& f) { return motion_result_text(f.rotate(s.rotation, s.rotate)); },
         text("asyncRotate", s.rotation, s.rotate), action},
        {"recoverLocalization",
         [&](auto& f) { return motion_result_text(f.recoverLocalization(s.area, s.recover)); },
         text("asyncRecoverLocalization", s.area, s.recover), action},
        {"recoverLocalizationByDock",
         [](auto& f) { return motion_result_text(f.recoverLocalizationByDock()); },
         text("asyncRecoverLocalizationByDock"), action},
        {"velocityControl",
         [](auto& f) {
             // Answered with kVelocityStarted in SetUp, so the row expects id 8 rather than 7.
             return motion_result_text(f.velocityControl(mp::VelocityControlFlagNotMonitored));
         },
         text("asyncVelocityControl", mp::VelocityControlFlagNotMonitored), "action 8"},
        {"getCurrentAction", [](auto& f) { return motion_result_text(f.getCurrentAction()); },
         text("asyncGetCurrentAction"), action},
        {"searchPath", [&](auto& f) { return motion_result_text(f.searchPath(s.target, 5000)); },
         text("asyncSearchPath", s.target, 5000), motion_result_text(kMotionPath)},
        {"searchPathByRemote",
         [&](auto& f) {
             // The request text for the resource comes from the ArgumentText specialization at the
             // top of this file.
             return motion_result_text(f.searchPathByRemote(s.target, s.other, s.remote));
         },
         text("asyncSearchPathByRemote", s.target, s.other, s.remote),
         motion_result_text(
             mp::RemotePathFinderResult{kMotionPath, mp::RemotePathFinderResultTypeSuccess})},
        {"cancelRemotePathFinder",
         [](auto& f) { return motion_result_text(f.cancelRemotePathFinder()); },
         text("asyncCancelRemotePathfinder"), "false"},
        {"enumSupportedMotionStrategies",
         [](auto& f) { return motion_result_text(f.enumSupportedMotionStrategies()); },
         text("asyncEnumSupportedMotionStrategies"), "[\"default\", \"eco\"]"},
        {"setMotionStrategy",
         [](auto& f) { return motion_result_text(f.setMotionStrategy("eco")); },
         text("asyncSetPrivateConfig",
              VelmarisPrivateConfig{PrivateConfigType(2), "eco", Json::Value()}),
         "true"},
        {"getCurrentMotionStrategy",
         [](auto& f) { return motion_result_text(f.getCurrentMotionStrategy()); },
         text("asyncGetPrivateConfig", PrivateConfigType(2)), "\"eco\""},
        {"getElevatorIDList", [](auto& f) { return motion_result_text(f.getElevatorIDList()); },
         text("asyncGetElevatorIDList"), "[\"e1\", \"e2\"]"},
        {"getElevatorSchedulingPoses",
         [](auto& f) {
             // Captures nothing, and its expected poses are built from s.pose, which is the
             // fixture's samples_.pose that SetUp returns as the answer.
             return motion_result_text(f.getElevatorSchedulingPoses("e1", mp::ElevatorDoorRear));
         },
         text("asyncGetElevatorSchedulingPoses", std::string("e1"), mp::ElevatorDoorRear),
         motion_result_text(std::vector<core::Pose>{s.pose})},
        {"getPoseRelationToElevator",
         [](auto& f) {
             // The expected "2" is the text form of the
             // PositionalRelationToElevatorCloseToElevator answer that SetUp gives this request.
             return motion_result_text(
                 f.getPoseRelationToElevator("e2", mp::PoseToElevatorCalcFlagWithBlock));
         },
         text("asyncGetPoseRelationToElevator", std::string("e2"),
              mp::PoseToElevatorCalcFlagWithBlock),
         "2"},
        {"enterElevator(id)", [](auto& f) { return motion_result_text(f.enterElevator("e1")); },
         text("asyncEnterElevator", std::string("e1"), mp::EnterElevatorActionOptions()), action},
        {"leaveElevator(id, target)",
         [&](auto& f) { return motion_result_text(f.leaveElevator("e1", s.target)); },
         text("asyncLeaveElevator", std::string("e1"), s.target, mp::LeaveElevatorActionOptions()),
         action},
        {"enterElevator(id, options)",
         [&](auto& f) { return motion_result_text(f.enterElevator("e2", s.enter)); },
         text("asyncEnterElevator", std::string("e2"), s.enter), action},
        {"leaveElevator(id, target, options)",
         [&](auto& f) { return motion_result_text(f.leaveElevator("e2", s.other, s.leave)); },
         text("asyncLeaveElevator", std::string("e2"), s.other, s.leave), action},
        {"moveToTag(tag, pose)",
         [&](auto& f) { return motion_result_text(f.moveToTag(s.tag, s.pose)); },
         text("asyncMoveToTag", s.tag, boost::optional<core::Pose>(s.pose)), action},
        {"moveToTag(tag, none)",
         [&](auto& f) { return motion_result_text(f.moveToTag(s.tag, boost::none)); },
         text("asyncMoveToTag", s.tag, noPose), action},
        {"backUpAfterMoveToTag",
         [&](auto& f) { return motion_result_text(f.backUpAfterMoveToTag(s.back)); },
         text("asyncBackUpAfterMoveToTag", s.back), action},
        {"searchElevatorPath",
         [](auto& f) { return motion_result_text(f.searchElevatorPath("e1", 7000)); },
         text("asyncSearchElevatorPath", std::string("e1"), 7000), "true"},
        {"doMultTaskDispatch",
         [&](auto& f) {
             // Named variables are needed because the method takes the optional points as lvalues.
             boost::optional<core::Location> start = s.target;
             boost::optional<core::Location> end;
             // The braced {s.other} becomes a one-element vector of pass points.
             return motion_result_text(f.doMultTaskDispatch(start, {s.other}, end));
         },
         text("asyncDoMultTaskDispatch", boost::optional<core::Location>(s.target),
              std::vector<core::Location>{s.other}, boost::optional<core::Location>()),
         motion_result_text(kMotionDispatchOrder)},
        {"checkOccupied",
         [&](auto& f) {
             // The kinds value is passed through to the request unchanged.
             return motion_result_text(f.checkOccupied(s.pose, mp::CheckOccupiedKinds(3)));
         },
         text("asyncCheckOccupied", s.pose, mp::CheckOccupiedKinds(3)), "true"},
        {"getRobotTrack", [](auto& f) { return motion_result_text(f.getRobotTrack(20)); },
         text("asyncGetRobotTrack", 20), motion_result_text(kMotionPath)},
    };
}

// Each test gets a fresh fake client, a planner over it, the sample arguments and an empty call
// log.
class VelmarisMotionPlannerImplTest : public testing::Test {
protected:
    typedef VelmarisAsyncClient C;

    // For each client method the planner uses, registers the answer to return and the name under
    // which the call is logged.
    void SetUp() override {
        // asyncGoHome is overloaded, so each member pointer type selects one overload through
        // static_cast. Both overloads log as "asyncGoHome", and the rows tell them apart by
        // whether the options text appears.
        typedef void (C::*GoHomeWithOptions)(const mp::GoHomeOptions&,
                                             C::Completion<MoveActionInfo>);
        typedef void (C::*GoHomePlain)(C::Completion<MoveActionInfo>);
        log_.answer(*client_, static_cast<GoHomeWithOptions>(&C::asyncGoHome), "asyncGoHome",
                    kMotionStarted);
        log_.answer(*client_, static_cast<GoHomePlain>(&C::asyncGoHome), "asyncGoHome",
                    kMotionStarted);
        log_.answer(*client_, &C::asyncMoveTo, "asyncMoveTo", kMotionStarted);
        log_.answer(*client_, &C::asyncMoveBy, "asyncMoveBy", kMotionStarted);
        log_.answer(*client_, &C::asyncMoveByTheta, "asyncMoveByTheta", kMotionStarted);
        log_.answer(*client_, &C::asyncRotateTo, "asyncRotateTo", kMotionStarted);
        log_.answer(*client_, &C::asyncRotate, "asyncRotate", kMotionStarted);
        log_.answer(*client_, &C::asyncRecoverLocalization, "asyncRecoverLocalization",
                    kMotionStarted);
        log_.answer(*client_, &C::asyncRecoverLocalizationByDock, "asyncRecoverLocalizationByDock",
                    kMotionStarted);
        // The one operation given kVelocityStarted instead of kMotionStarted, matching the "action
        // 8" row.
        log_.answer(*client_, &C::asyncVelocityControl, "asyncVelocityControl", kVelocityStarted);
        log_.answer(*client_, &C::asyncGetCurrentAction, "asyncGetCurrentAction", kMotionStarted);
        log_.answer(*client_, &C::asyncSearchPath, "asyncSearchPath", kMotionPath);
        log_.answer(*client_, &C::asyncSearchPathByRemote, "asyncSearchPathByRemote",
                    mp::RemotePathFinderResult{kMotionPath, mp::RemotePathFinderResultTypeSuccess});
        // The answer false is returned as it came, which the row reads as "false".
        log_.answer(*client_, &C::asyncCancelRemotePathfinder, "asyncCancelRemotePathfinder",
                    false);
        log_.answer(*client_, &C::asyncEnumSupportedMotionStrategies,
                    "asyncEnumSupportedMotionStrategies", kMotionStrategies);
        log_.answer(*client_, &C::asyncSetPrivateConfig, "asyncSetPrivateConfig", true);
        // The strategy name sits in the string field and "ignored" in the JSON value. The row
        // expects "eco", so the reading comes from the string field alone.
        log_.answer(*client_, &C::asyncGetPrivateConfig, "asyncGetPrivateConfig",
                    VelmarisPrivateConfig{PrivateConfigType(2), "eco", Json::Value("ignored")});
        log_.answer(*client_, &C::asyncGetElevatorIDList, "asyncGetElevatorIDList",
                    kMotionElevatorIds);
        log_.answer(*client_, &C::asyncGetElevatorSchedulingPoses,
                    "asyncGetElevatorSchedulingPoses", std::vector<core::Pose>{samples_.pose});
        // An enum answer; the row reads it in its text form.
        log_.answer(*client_, &C::asyncGetPoseRelationToElevator, "asyncGetPoseRelationToElevator",
                    mp::PositionalRelationToElevatorCloseToElevator);
        log_.answer(*client_, &C::asyncEnterElevator, "asyncEnterElevator", kMotionStarted);
        log_.answer(*client_, &C::asyncLeaveElevator, "asyncLeaveElevator", kMotionStarted);
        log_.answer(*client_, &C::asyncMoveToTag, "asyncMoveToTag", kMotionStarted);
        log_.answer(*client_, &C::asyncBackUpAfterMoveToTag, "asyncBackUpAfterMoveToTag",
                    kMotionStarted);
        log_.answer(*client_, &C::asyncSearchElevatorPath, "asyncSearchElevatorPath", true);
        log_.answer(*client_, &C::asyncDoMultTaskDispatch, "asyncDoMultTaskDispatch",
                    kMotionDispatchOrder);
        log_.answer(*client_, &C::asyncCheckOccupied, "asyncCheckOccupied", true);
        log_.answer(*client_, &C::asyncGetRobotTrack, "asyncGetRobotTrack", kMotionPath);
    }

    // Declared before feature_ because the planner's initializer uses client_; members initialize
    // in declaration order, so swapping the two would pass a null client.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    boost::shared_ptr<VelmarisMotionPlannerImpl> feature_ =
        boost::make_shared<VelmarisMotionPlannerImpl>(client_);
    // SetUp also reads samples_.pose for the scheduling-poses answer, so it must match what
    // motion_rows(samples_) expects.
    MotionSamples samples_;
    // Collects one text entry per client call, and take() returns the entries made since the
    // previous take.
    CallLog log_;
};

// Each operation makes exactly one request with its arguments (or the default options of its
// full form) and returns the answer: the started action, or the value as it came.
TEST_F(VelmarisMotionPlannerImplTest, EachOperationMakesItsOneRequestAndReturnsTheAnswer) {
    // Runs each row against the same planner and log, so one row's calls must not leak into the
    // next.
    for (const MotionRow& row : motion_rows(samples_)) {
        // Labels any failure inside this iteration with the operation's name.
        SCOPED_TRACE(row.operation);
        EXPECT_EQ(row.run(*feature_), row.result);
        // Taking the log after every row clears it for the next one, and the single-element
        // comparison proves exactly one request was made.
        EXPECT_EQ(log_.take(), std::vector<std::string>{row.request});
    }
}

// The controller's answer decides: a strategy group without an id reads as "default"; a
// velocity-control start that the controller reports as another kind of action gives an empty
// handle, not an error.
TEST_F(VelmarisMotionPlannerImplTest, AnswersWithoutTheExpectedContentHaveFixedReadings) {
    // Registering again replaces SetUp's answer. With an empty id and "eco" only in the JSON
    // value, the reading falls back to "default", so the JSON is not consulted.
    log_.answer(*client_, &VelmarisAsyncClient::asyncGetPrivateConfig, "asyncGetPrivateConfig",
                VelmarisPrivateConfig{PrivateConfigType(2), "", Json::Value("eco")});
    EXPECT_EQ(feature_->getCurrentMotionStrategy(), "default");

    // The controller reports a move action where a velocity-control one is expected, and the
    // planner gives an empty handle rather than throwing.
    log_.answer(*client_, &VelmarisAsyncClient::asyncVelocityControl, "asyncVelocityControl",
                kMotionStarted);
    EXPECT_TRUE(feature_->velocityControl(mp::VelocityControlFlagNotMonitored).isEmpty());

    // The false answer from the controller becomes setMotionStrategy's result.
    log_.answer(*client_, &VelmarisAsyncClient::asyncSetPrivateConfig, "asyncSetPrivateConfig",
                false);
    EXPECT_FALSE(feature_->setMotionStrategy(""));
    // Discards the request from the call above, so the next take sees only the second call's
    // request.
    log_.take();
    // An empty strategy is still sent, as an empty id with a null JSON value.
    feature_->setMotionStrategy("");
    EXPECT_EQ(log_.take(), std::vector<std::string>{CallLog::text(
                               "asyncSetPrivateConfig",
                               VelmarisPrivateConfig{PrivateConfigType(2), "", Json::Value()})});
}

// The client receives the optional points by reference; what it does with them stays its own.
TEST_F(VelmarisMotionPlannerImplTest, DispatchLeavesTheCallersPointsAsTheyWere) {
    // The handler takes the optional points by reference and overwrites them, then completes with
    // no error and an empty order.
    client_->on(&VelmarisAsyncClient::asyncDoMultTaskDispatch,
                [](boost::optional<core::Location>& start, std::vector<core::Location> passPoints,
                   boost::optional<core::Location>& end,
                   FakeAsyncClient::Completion<std::vector<core::Location>> done) {
                    start = boost::none;
                    end = core::Location(7.0, 7.0, 0.0);
                    passPoints.clear();
                    done(boost::system::error_code(), {});
                });
    boost::optional<core::Location> start = samples_.target;
    boost::optional<core::Location> end;
    // The empty order comes from the handler's answer, passed back as it came.
    EXPECT_TRUE(feature_->doMultTaskDispatch(start, {samples_.other}, end).empty());
    // The caller's start still holds the target and its end is still empty, so the planner must
    // give the client copies rather than the caller's own objects.
    ASSERT_TRUE(start);
    EXPECT_EQ(start->x(), samples_.target.x());
    EXPECT_FALSE(end);
}

// A planner that overrides only the full forms: the short forms reach its overrides.
class MotionFullFormsPlanner : public VelmarisMotionPlannerImpl {
public:
    using VelmarisMotionPlannerImpl::VelmarisMotionPlannerImpl;

    // Records how many points arrived, so the short single-point moveTo shows up as "moveTo 1".
    actions::MoveAction moveTo(const std::vector<core::Location>& points,
                               const mp::MoveOptions&) override {
        reached.push_back("moveTo " + std::to_string(points.size()));
        // Returns an empty action without touching the client, which is why the test finds the log
        // empty.
        return actions::MoveAction();
    }
    actions::MoveAction moveBy(const core::Direction&, const mp::MoveOptions&) override {
        reached.push_back("moveBy");
        return actions::MoveAction();
    }
    actions::MoveAction rotateTo(const core::Rotation&, const mp::RotateActionOptions&) override {
        reached.push_back("rotateTo");
        return actions::MoveAction();
    }
    actions::MoveAction rotate(const core::Rotation&, const mp::RotateActionOptions&) override {
        reached.push_back("rotate");
        return actions::MoveAction();
    }
    actions::MoveAction enterElevator(const std::string&,
                                      const mp::EnterElevatorActionOptions&) override {
        reached.push_back("enterElevator");
        return actions::MoveAction();
    }
    actions::MoveAction leaveElevator(const std::string&, const core::Location&,
                                      const mp::LeaveElevatorActionOptions& options) override {
        // Records the milestone flag, so the default options that the short form passes show up in
        // the entry.
        reached.push_back(std::string("leaveElevator ") +
                          (options.if_need_reach_milestone ? "milestone" : "direct"));
        return actions::MoveAction();
    }
    // The short overloads are hidden by the overrides above; call them through the interface.
    using VelmarisMotionPlannerImpl::enterElevator;
    using VelmarisMotionPlannerImpl::leaveElevator;
    using VelmarisMotionPlannerImpl::moveBy;
    using VelmarisMotionPlannerImpl::moveTo;
    using VelmarisMotionPlannerImpl::rotate;
    using VelmarisMotionPlannerImpl::rotateTo;

    // The order of the calls that reached the overrides.
    std::vector<std::string> reached;
};

TEST_F(VelmarisMotionPlannerImplTest, ShortFormsCallTheFullFormsThroughTheVirtualTable) {
    // Shares the fixture's fake client, whose calls would show in log_.
    const auto planner = boost::make_shared<MotionFullFormsPlanner>(client_);
    // Calls made through the base reference dispatch virtually, so the overrides run only if the
    // short forms reach the full forms through virtual calls.
    features::detail::MotionPlannerImpl& base = *planner;
    base.moveTo(samples_.target, samples_.move);
    base.moveBy(samples_.direction);
    base.rotateTo(samples_.rotation);
    base.rotate(samples_.rotation);
    base.enterElevator("e1");
    base.leaveElevator("e1", samples_.target);
    // "leaveElevator milestone" shows that the short form passes default options whose milestone
    // flag is set.
    EXPECT_EQ(planner->reached,
              (std::vector<std::string>{"moveTo 1", "moveBy", "rotateTo", "rotate", "enterElevator",
                                        "leaveElevator milestone"}));
    // No client request was made, so the overrides replaced the full forms completely.
    EXPECT_TRUE(log_.take().empty());
}

// The planner over the line protocol, against the simulated controller on 127.0.0.1.
class VelmarisMotionPlannerImplSimTest : public robot_platforms::test::SimClientTest {
protected:
    // client_ comes from the base fixture, which is built before this member, so the planner
    // receives a ready client.
    VelmarisMotionPlannerImpl planner_{client_};
};

// Motions are followed to their end by polling: the controller reports the first running, and the
// robot ends where each motion leads.
TEST_F(VelmarisMotionPlannerImplSimTest, MotionsDrivenToCompletionLeaveTheRobotWhereTheyLead) {
    // Empty braces give default move options.
    const actions::MoveAction move = planner_.moveTo(core::Location(2.0, -1.0, 0.0), {});
    ASSERT_FALSE(move.isEmpty());
    // While the motion runs, the controller reports it as the current action.
    EXPECT_EQ(planner_.getCurrentAction().getActionId(), move.getActionId());
    // Returns only once polling sees the action finished.
    EXPECT_EQ(move.waitUntilDone(), core::ActionStatusFinished);
    EXPECT_EQ(sim_.state().pose(), (vexa::test::sim::SimPose{2.0, -1.0}));
    // Once the motion has finished, no current action is reported.
    EXPECT_TRUE(planner_.getCurrentAction().isEmpty());

    // Later actions need no extra polls before they are reported done.
    sim_.state().setActionPollsUntilDone(0);
    EXPECT_EQ(planner_.rotateTo(core::Rotation(0.5, 0.0, 0.0)).waitUntilDone(),
              core::ActionStatusFinished);
    EXPECT_EQ(sim_.state().pose(), (vexa::test::sim::SimPose{2.0, -1.0, 0.0, 0.5}));
    // goHome takes the robot to whatever home pose the simulated controller holds.
    sim_.state().setHomePose(vexa::test::sim::SimPose{-3.0, 1.0, 0.0, 1.5});
    EXPECT_EQ(planner_.goHome().waitUntilDone(), core::ActionStatusFinished);
    EXPECT_EQ(sim_.state().pose(), (vexa::test::sim::SimPose{-3.0, 1.0, 0.0, 1.5}));
    // goHome() without options sends one "backhome" request with no arguments.
    ASSERT_EQ(sim_.requests("backhome").size(), 1u);
    EXPECT_TRUE(sim_.requests("backhome")[0].args.isNull());
}

// The strategy is kept by the controller, so a second planner on the same controller reads it.
TEST_F(VelmarisMotionPlannerImplSimTest, MotionStrategyIsKeptByTheController) {
    // A controller that has never had a strategy set reads as "default".
    EXPECT_EQ(planner_.getCurrentMotionStrategy(), "default");
    EXPECT_TRUE(planner_.setMotionStrategy("conservative"));
    // A fresh planner on the same client reads the stored value, so the strategy is not cached in
    // the planner.
    EXPECT_EQ(VelmarisMotionPlannerImpl(client_).getCurrentMotionStrategy(), "conservative");
    // Setting an empty strategy succeeds and reads back as "default".
    EXPECT_TRUE(planner_.setMotionStrategy(""));
    EXPECT_EQ(planner_.getCurrentMotionStrategy(), "default");
}

TEST_F(VelmarisMotionPlannerImplSimTest, VelocityControlAndDispatchDecodeTheControllersAnswers) {
    const actions::VelocityControlMoveAction velocity =
        planner_.velocityControl(mp::VelocityControlFlagMonitoredByLocalizationQuality);
    ASSERT_FALSE(velocity.isEmpty());
    // The velocity-control action becomes the controller's current action.
    EXPECT_EQ(planner_.getCurrentAction().getActionId(), velocity.getActionId());

    // One empty optional serves as both start and end.
    boost::optional<core::Location> none;
    const std::vector<core::Location> order = planner_.doMultTaskDispatch(
        none, {core::Location(1.0, 1.0, 0.0), core::Location(2.0, 0.0, 0.0)}, none);
    ASSERT_EQ(order.size(), 2u);
    // The answer is decoded in the controller's order: the second point keeps x 2.0.
    EXPECT_EQ(order[1].x(), 2.0);
    // An absent start point is left out of the request entirely, not sent as null.
    EXPECT_FALSE(sim_.requests("dotaskdispatch").back().args.isMember("startpoint"));
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
