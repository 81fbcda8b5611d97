// The motion-planner handle forwards to the implementation the platform supplies; these checks go
// through a mocked implementation once per mechanism, not once per operation.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "features/motion_planner/motion_planner.h"
#include "support/print_optional.h"

namespace vexa::core {

// gMock prints the arguments of unexpected calls; found by argument-dependent lookup.
void PrintTo(const Location& location, std::ostream* out) {
    *out << "(" << location.x() << ", " << location.y() << ")";
}

}  // namespace vexa::core

namespace vexa::features {
namespace {

using actions::MoveAction;
using actions::VelocityControlMoveAction;
using core::Location;
using core::Pose;
using namespace motion_planner;
using ::testing::_;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Return;
using ::testing::Truly;
using Area = core::detail::_Rectangle<Eigen::Vector2f>;
using Locations = std::vector<Location>;
using OptionalLocation = boost::optional<Location>;

// gMock versions of the implementation's virtual operations, each overload declared separately so
// a test can tell which one the handle reached; a call without an action returns a
// default-constructed value.
class MockMotionPlannerImpl : public features::detail::MotionPlannerImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(MoveAction, goHome, (const GoHomeOptions&), (override));
    MOCK_METHOD(MoveAction, goHome, (), (override));
    MOCK_METHOD(MoveAction, moveTo, (const Locations&, const MoveOptions&), (override));
    MOCK_METHOD(MoveAction, moveTo, (const Location&, const MoveOptions&), (override));
    MOCK_METHOD(MoveAction, moveBy, (const core::Direction&), (override));
    MOCK_METHOD(MoveAction, moveBy, (const core::Direction&, const MoveOptions&), (override));
    MOCK_METHOD(MoveAction, moveBy, (float, const MoveOptions&), (override));
    MOCK_METHOD(MoveAction, rotateTo, (const core::Rotation&), (override));
    MOCK_METHOD(MoveAction, rotateTo, (const core::Rotation&, const RotateActionOptions&),
                (override));
    MOCK_METHOD(MoveAction, rotate, (const core::Rotation&), (override));
    MOCK_METHOD(MoveAction, rotate, (const core::Rotation&, const RotateActionOptions&),
                (override));
    MOCK_METHOD(MoveAction, recoverLocalization, (const Area&, const RecoverLocalizationOptions&),
                (override));
    MOCK_METHOD(MoveAction, recoverLocalizationByDock, (), (override));
    MOCK_METHOD(VelocityControlMoveAction, velocityControl, (VelocityControlFlag), (override));
    MOCK_METHOD(MoveAction, getCurrentAction, (), (override));
    MOCK_METHOD(Path, searchPath, (const Location&, int), (override));
    MOCK_METHOD(RemotePathFinderResult, searchPathByRemote,
                (const Location&, const Location&, const RemotePathFinderResource&), (override));
    MOCK_METHOD(bool, cancelRemotePathFinder, (), (override));
    MOCK_METHOD(std::vector<std::string>, enumSupportedMotionStrategies, (), (override));
    MOCK_METHOD(bool, setMotionStrategy, (const std::string&), (override));
    MOCK_METHOD(std::string, getCurrentMotionStrategy, (), (override));
    MOCK_METHOD(std::vector<std::string>, getElevatorIDList, (), (override));
    MOCK_METHOD(std::vector<Pose>, getElevatorSchedulingPoses, (const std::string&, ElevatorDoor),
                (override));
    MOCK_METHOD(PositionalRelationToElevator, getPoseRelationToElevator,
                (const std::string&, PoseToElevatorCalcFlag), (override));
    MOCK_METHOD(MoveAction, enterElevator, (const std::string&), (override));
    MOCK_METHOD(MoveAction, leaveElevator, (const std::string&, const Location&), (override));
    MOCK_METHOD(MoveAction, enterElevator, (const std::string&, const EnterElevatorActionOptions&),
                (override));
    MOCK_METHOD(MoveAction, leaveElevator,
                (const std::string&, const Location&, const LeaveElevatorActionOptions&),
                (override));
    MOCK_METHOD(MoveAction, moveToTag, (const core::VisualTagPose&, const boost::optional<Pose>&),
                (override));
    MOCK_METHOD(MoveAction, backUpAfterMoveToTag, (const BackFromTagOptions&), (override));
    MOCK_METHOD(bool, searchElevatorPath, (const std::string&, int), (override));
    // Both optional end points are non-const references while the pass points are taken by value,
    // which the dispatch test depends on.
    MOCK_METHOD(Locations, doMultTaskDispatch, (OptionalLocation&, Locations, OptionalLocation&),
                (override));
    MOCK_METHOD(bool, checkOccupied, (const Pose&, CheckOccupiedKinds), (override));
};

// Gives fixed answers to the action queries it overrides; the tests only compare its pointer with
// what the handle returns, never these answers.
class StubMoveActionImpl : public actions::detail::MoveActionImpl {
public:
    core::ActionStatus getStatus() override { return core::ActionStatusRunning; }
    std::string getStage() override { return ""; }
    float getProgress() override { return 0; }
    void cancel() override {}
    core::ActionStatus waitUntilDone() override { return core::ActionStatusFinished; }
    bool isEmpty() const override { return false; }
    std::int32_t getActionId() override { return 1; }
    std::string getActionName() override { return "MoveAction"; }
    std::string getReason() override { return ""; }
    Path getRemainingPath() override { return Path(); }
    Path getRemainingMilestones() override { return Path(); }
    int getRunTime() override { return 0; }
};

// Legacy callers only ask for appending; everything else stays at the defaults.
auto legacy_options(MoveOptionFlag flags) {
    // Matches only options in the default mode with exactly the given flags and none of the four
    // optional settings, so a forwarded speed, retry count, yaw or precision would fail the match.
    return Truly([flags](const MoveOptions& options) {
        return options.mode == NavigationModeDefault && options.flags == flags &&
               !options.speed_ratio && !options.fail_retry_count && !options.yaw &&
               !options.acceptable_precision;
    });
}

TEST(MotionPlannerTest, IdentifiesItself) {
    const MotionPlanner planner(boost::make_shared<MockMotionPlannerImpl>());
    EXPECT_EQ(planner.featureId(), "vexa.features.motion_planner");
    EXPECT_EQ(planner.description(), "Motion planner plan motion of robots");
    EXPECT_TRUE(planner.dependencies().empty());
}

// The legacy boolean becomes MoveOptionFlagAppending when true and no flags when false, for both
// the list and the single-target forms; each of the four expectations must be met once, in any
// order.
TEST(MotionPlannerTest, LegacyMoveToAsksOnlyForAppending) {
    auto impl = boost::make_shared<MockMotionPlannerImpl>();
    const Locations points = {Location(1, 2, 0), Location(3, 4, 0)};
    const Location target(5, 6, 0);
    EXPECT_CALL(*impl, moveTo(points, legacy_options(MoveOptionFlagAppending)));
    EXPECT_CALL(*impl, moveTo(points, legacy_options(MoveOptionFlagNone)));
    EXPECT_CALL(*impl, moveTo(target, legacy_options(MoveOptionFlagAppending)));
    EXPECT_CALL(*impl, moveTo(target, legacy_options(MoveOptionFlagNone)));

    const MotionPlanner planner(impl);
    planner.moveTo(points, true);
    planner.moveTo(points, false);
    planner.moveTo(target, true);
    planner.moveTo(target, false);
}

// Each option-less call must reach the implementation's option-less overload; had the handle
// filled in default options and called the other overload, these expectations would go unmet.
TEST(MotionPlannerTest, OverloadsWithoutOptionsReachTheirOwnOperations) {
    auto impl = boost::make_shared<MockMotionPlannerImpl>();
    const core::Rotation quarter(1.5, 0, 0);
    const Location exit(1, 1, 0);
    EXPECT_CALL(*impl, goHome());
    // Direction and Rotation are matched through their accessors, the rotations by yaw alone.
    EXPECT_CALL(*impl, moveBy(Truly([](const core::Direction& direction) {
        return direction.direction() == core::TURNLEFT;
    })));
    EXPECT_CALL(*impl, rotateTo(Truly([](const core::Rotation& r) { return r.yaw() == 1.5; })));
    EXPECT_CALL(*impl, rotate(Truly([](const core::Rotation& r) { return r.yaw() == 1.5; })));
    EXPECT_CALL(*impl, enterElevator("E1"));
    EXPECT_CALL(*impl, leaveElevator("E1", exit));

    const MotionPlanner planner(impl);
    planner.goHome();
    planner.moveBy(core::Direction(core::TURNLEFT));
    planner.rotateTo(quarter);
    planner.rotate(quarter);
    planner.enterElevator("E1");
    planner.leaveElevator("E1", exit);
}

// Values must arrive intact and results come back as produced: the action and path are compared by
// implementation pointer, so the handle may not rebuild them.
TEST(MotionPlannerTest, ArgumentsAndResultsPassUnchanged) {
    auto impl = boost::make_shared<MockMotionPlannerImpl>();
    auto action = boost::make_shared<StubMoveActionImpl>();
    const Path path(Locations{Location(1, 1, 0)});
    MoveOptions options;
    options.speed_ratio = 0.5;
    RecoverLocalizationOptions recover(3000);
    // The matcher below expects the first constructor value back from x() and the fourth from
    // height().
    const Area area(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_CALL(*impl, moveBy(0.75f, Field(&MoveOptions::speed_ratio, 0.5)))
        .WillOnce(Return(MoveAction(action)));
    // No action is given, so this call returns the mock's default MoveAction, which the test
    // ignores.
    EXPECT_CALL(*impl, recoverLocalization(
                           Truly([](const Area& a) { return a.x() == 1.0f && a.height() == 4.0f; }),
                           Field(&RecoverLocalizationOptions::max_recover_time, 3000)));
    EXPECT_CALL(*impl, searchPath(Location(7, 8, 0), 500)).WillOnce(Return(path));
    EXPECT_CALL(*impl, getElevatorSchedulingPoses("E2", ElevatorDoorRear))
        .WillOnce(Return(std::vector<Pose>{Pose(Location(9, 9, 0))}));
    EXPECT_CALL(*impl, getPoseRelationToElevator("E2", PoseToElevatorCalcFlagWithBlock))
        .WillOnce(Return(PositionalRelationToElevatorCloseToElevator));
    // A raw value 6 with no enumerator name must pass through unchanged.
    EXPECT_CALL(*impl, checkOccupied(Pose(Location(1, 0, 0)), static_cast<CheckOccupiedKinds>(6)))
        .WillOnce(Return(true));
    EXPECT_CALL(*impl, setMotionStrategy("careful")).WillOnce(Return(false));

    const MotionPlanner planner(impl);
    EXPECT_EQ(planner.moveBy(0.75f, options).getImpl(), action);
    planner.recoverLocalization(area, recover);
    EXPECT_EQ(planner.searchPath(Location(7, 8, 0), 500).getImpl(), path.getImpl());
    EXPECT_THAT(planner.getElevatorSchedulingPoses("E2", ElevatorDoorRear),
                ElementsAre(Pose(Location(9, 9, 0))));
    EXPECT_EQ(planner.getPoseRelationToElevator("E2", PoseToElevatorCalcFlagWithBlock),
              PositionalRelationToElevatorCloseToElevator);
    EXPECT_TRUE(planner.checkOccupied(Pose(Location(1, 0, 0)), static_cast<CheckOccupiedKinds>(6)));
    EXPECT_FALSE(planner.setMotionStrategy("careful"));
}

// Start and end are passed by reference, so the implementation works on the caller's own objects
// and its assignment to end reaches the caller; the pass points are a copy, so clearing them
// inside leaves pass with both points.
TEST(MotionPlannerTest, TaskDispatchSeesTheCallersEndPointsAndItsOwnPassPoints) {
    auto impl = boost::make_shared<MockMotionPlannerImpl>();
    OptionalLocation start(Location(0, 0, 0));
    OptionalLocation end;
    Locations pass = {Location(1, 1, 0), Location(2, 2, 0)};
    EXPECT_CALL(*impl, doMultTaskDispatch(_, ElementsAre(Location(1, 1, 0), Location(2, 2, 0)), _))
        .WillOnce([&](OptionalLocation& s, Locations passPoints, OptionalLocation& e) {
            // Comparing addresses shows the references are the caller's start and end, not copies.
            EXPECT_EQ(&s, &start);
            EXPECT_EQ(&e, &end);
            passPoints.clear();
            e = Location(3, 3, 0);
            return Locations{Location(2, 2, 0), Location(1, 1, 0)};
        });

    // The returned order comes back as produced, here the two pass points reversed.
    const Locations order = MotionPlanner(impl).doMultTaskDispatch(start, pass, end);
    EXPECT_THAT(order, ElementsAre(Location(2, 2, 0), Location(1, 1, 0)));
    EXPECT_EQ(pass.size(), 2u);
    EXPECT_EQ(end, Location(3, 3, 0));
}

// Copies hold the same implementation pointer, so replacing the original with a default handle
// leaves the copy working.
TEST(MotionPlannerTest, CopiesShareTheImplementationAndFailuresPassThrough) {
    auto impl = boost::make_shared<MockMotionPlannerImpl>();
    EXPECT_CALL(*impl, getCurrentMotionStrategy()).WillOnce(Return("default"));
    EXPECT_CALL(*impl, velocityControl(VelocityControlFlagNotMonitored))
        .WillOnce([]() -> VelocityControlMoveAction { throw std::runtime_error("timeout"); });

    MotionPlanner first(impl);
    const MotionPlanner copy(first);
    // Shared ownership keeps the implementation alive after first lets go of it.
    first = MotionPlanner();
    EXPECT_EQ(copy.getImpl(), impl);
    EXPECT_EQ(copy.getCurrentMotionStrategy(), "default");
    // An exception thrown by the implementation reaches the caller with its type intact.
    EXPECT_THROW(copy.velocityControl(VelocityControlFlagNotMonitored), std::runtime_error);
}

}  // namespace
}  // namespace vexa::features
