// Action handles and the sweep planner forward to the implementation the platform supplies;
// these checks go through mocked implementations once per mechanism.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/action_caster.h"
#include "features/sweep_motion_planner/sweep_motion_planner.h"
#include "support/print_optional.h"

namespace vexa::actions {
namespace {

using features::location_provider::Map;
using features::location_provider::MapType;
using features::location_provider::RectangleF;
using features::motion_planner::Path;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Return;

// The common action operations, mocked once for every kind of action.
template <typename Base>
class MockActionOperations : public Base {
public:
    // Mocked once here, so each mock implementation below inherits the same set on top of its own
    // Base.
    MOCK_METHOD(core::ActionStatus, getStatus, (), (override));
    MOCK_METHOD(std::string, getStage, (), (override));
    MOCK_METHOD(float, getProgress, (), (override));
    MOCK_METHOD(void, cancel, (), (override));
    MOCK_METHOD(core::ActionStatus, waitUntilDone, (), (override));
    // isEmpty is the only const operation, so its mock carries const as well as override.
    MOCK_METHOD(bool, isEmpty, (), (const, override));
    MOCK_METHOD(std::int32_t, getActionId, (), (override));
    MOCK_METHOD(std::string, getActionName, (), (override));
    MOCK_METHOD(std::string, getReason, (), (override));
    MOCK_METHOD(Path, getRemainingPath, (), (override));
    MOCK_METHOD(Path, getRemainingMilestones, (), (override));
    MOCK_METHOD(int, getRunTime, (), (override));
};

// The move kind adds nothing to the common operations.
class MockMoveActionImpl : public MockActionOperations<detail::MoveActionImpl> {};

class MockSweepMoveActionImpl : public MockActionOperations<detail::SweepMoveActionImpl> {
public:
    // The sweep kind adds pause, resume and the sweep-map queries.
    MOCK_METHOD(void, pause, (), (override));
    MOCK_METHOD(void, resume, (), (override));
    MOCK_METHOD(std::vector<MapType>, getAvailableSweepMaps, (), (override));
    MOCK_METHOD(Map, getSweepMap, (MapType, RectangleF), (override));
    MOCK_METHOD(RectangleF, getSweepMapArea, (MapType), (override));
    MOCK_METHOD(int, getSweepTime, (), (override));
    MOCK_METHOD(float, getSweepArea, (), (override));
};

class MockVelocityControlMoveActionImpl
    : public MockActionOperations<detail::VelocityControlMoveActionImpl> {
public:
    MOCK_METHOD(void, setVelocity, (float, float, float), (override));
};

// One implementation backs the sweep handle and its MoveAction and core::Action views, so calls
// through any view reach the same mock.
TEST(ActionHandlesTest, ASweepActionAnswersThroughEveryBaseFromOneImplementation) {
    auto impl = boost::make_shared<MockSweepMoveActionImpl>();
    const Path remaining(std::vector<core::Location>{core::Location(1, 2, 0)});
    EXPECT_CALL(*impl, getRemainingPath()).WillOnce(Return(remaining));
    // Two calls are expected because getRunTime is read once through the MoveAction view and once
    // through the sweep handle.
    EXPECT_CALL(*impl, getRunTime()).Times(2).WillRepeatedly(Return(42));
    EXPECT_CALL(*impl, getActionId()).WillOnce(Return(7));
    EXPECT_CALL(*impl, getStage()).WillOnce(Return("edge cleaning"));
    EXPECT_CALL(*impl, getSweepArea()).WillOnce(Return(12.5f));
    EXPECT_CALL(*impl, pause());

    const SweepMoveAction sweep(impl);
    const MoveAction& move = sweep;
    const core::Action& action = sweep;
    // The returned path must share the implementation of the path the mock returned.
    EXPECT_EQ(move.getRemainingPath().getImpl(), remaining.getImpl());
    EXPECT_EQ(move.getRunTime(), 42);
    EXPECT_EQ(sweep.getRunTime(), 42);
    EXPECT_EQ(action.getActionId(), 7);
    EXPECT_EQ(sweep.getStage(), "edge cleaning");
    EXPECT_EQ(sweep.getSweepArea(), 12.5f);
    sweep.pause();
    // The base view hands back the very pointer the handle was built from.
    EXPECT_EQ(action.getImpl(), impl);
}

TEST(ActionHandlesTest, SweepMapQueriesPassTheirArgumentsUnchanged) {
    auto impl = boost::make_shared<MockSweepMoveActionImpl>();
    const RectangleF area(1.0f, 2.0f, 3.0f, 4.0f);
    const RectangleF known(-1.0f, -1.0f, 5.0f, 5.0f);
    EXPECT_CALL(*impl, getSweepMap(features::location_provider::MapTypePoints, _))
        .WillOnce([&](MapType, RectangleF received) {
            EXPECT_EQ(received.x(), area.x());
            EXPECT_EQ(received.height(), area.height());
            return Map();
        });
    EXPECT_CALL(*impl, getSweepMapArea(features::location_provider::MapTypeBitmap8Bit))
        .WillOnce(Return(known));
    EXPECT_CALL(*impl, getAvailableSweepMaps())
        .WillOnce(Return(std::vector<MapType>{features::location_provider::MapTypeBitmap8Bit}));

    const SweepMoveAction sweep(impl);
    // The mock returns a default Map, which must convert to false.
    EXPECT_FALSE(sweep.getSweepMap(features::location_provider::MapTypePoints, area));
    // The width of 5 comes straight from the rectangle the mock returned.
    EXPECT_EQ(sweep.getSweepMapArea(features::location_provider::MapTypeBitmap8Bit).width(), 5.0f);
    EXPECT_THAT(sweep.getAvailableSweepMaps(),
                ElementsAre(features::location_provider::MapTypeBitmap8Bit));
}

TEST(ActionHandlesTest, VelocityReachesTheImplementationInOrder) {
    auto impl = boost::make_shared<MockVelocityControlMoveActionImpl>();
    // Matched with the exact three floats in the order given, so swapped or altered arguments fail
    // the expectation.
    EXPECT_CALL(*impl, setVelocity(0.1f, 0.0f, -0.5f));
    const VelocityControlMoveAction control(impl);
    control.setVelocity(0.1f, 0.0f, -0.5f);
}

TEST(ActionHandlesTest, ExceptionsOfTheImplementationReachTheCaller) {
    auto impl = boost::make_shared<MockMoveActionImpl>();
    // The mock throws instead of returning; the handle must let the same exception type through.
    EXPECT_CALL(*impl, getRemainingMilestones()).WillOnce([]() -> Path {
        throw std::runtime_error("connection lost");
    });
    EXPECT_THROW(MoveAction(impl).getRemainingMilestones(), std::runtime_error);
}

// Each row gives an action built from one implementation kind and whether it should cast to a
// move, sweep or velocity handle; a cast that does not apply yields a handle with no
// implementation.
TEST(ActionHandlesTest, PlainActionsCastToTheKindTheirImplementationIs) {
    const struct {
        const char* name;
        core::Action action;
        bool move, sweep, velocity;
    } cases[] = {
        {"move", core::Action(boost::make_shared<MockMoveActionImpl>()), true, false, false},
        {"sweep", core::Action(boost::make_shared<MockSweepMoveActionImpl>()), true, true, false},
        {"velocity", core::Action(boost::make_shared<MockVelocityControlMoveActionImpl>()), true,
         false, true},
        {"empty", core::Action(), false, false, false},
    };
    // Sweep and velocity implementations also cast to MoveAction, while the empty action casts to
    // none; on a mismatch the row name is printed.
    for (const auto& c : cases) {
        using core::detail::action_caster;
        EXPECT_EQ(bool(action_caster<MoveAction>::cast(c.action).getImpl()), c.move) << c.name;
        EXPECT_EQ(bool(action_caster<SweepMoveAction>::cast(c.action).getImpl()), c.sweep)
            << c.name;
        EXPECT_EQ(bool(action_caster<VelocityControlMoveAction>::cast(c.action).getImpl()),
                  c.velocity)
            << c.name;
    }
}

// Mocks the planner's implementation so the planner handle's forwarding can be checked.
class MockSweepMotionPlannerImpl : public features::detail::SweepMotionPlannerImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(float, getSweepArea, (), (override));
    MOCK_METHOD(SweepMoveAction, startSweep, (), (override));
    MOCK_METHOD(SweepMoveAction, startRegionSweep, (const features::SweepMotionOptions&),
                (override));
};

TEST(SweepMotionPlannerTest, ForwardsToItsImplementation) {
    auto impl = boost::make_shared<MockSweepMotionPlannerImpl>();
    auto run = boost::make_shared<MockSweepMoveActionImpl>();
    features::SweepMotionOptions options;
    // Region ids are out of order on purpose: ElementsAre needs 5, 1, 3 in that order, so any
    // sorting on the way fails the match.
    options.region_ids = {5, 1, 3};
    options.spacing = 0.25f;
    // The ids and the spacing, compared as an optional holding 0.25, must both match for this
    // expectation to be used.
    EXPECT_CALL(*impl,
                startRegionSweep(AllOf(
                    Field(&features::SweepMotionOptions::region_ids, ElementsAre(5, 1, 3)),
                    Field(&features::SweepMotionOptions::spacing, boost::optional<float>(0.25f)))))
        .WillOnce(Return(SweepMoveAction(run)));
    // startSweep returns an empty handle, which the planner must pass on as empty.
    EXPECT_CALL(*impl, startSweep()).WillOnce(Return(SweepMoveAction()));
    EXPECT_CALL(*impl, getSweepArea()).WillOnce(Return(30.0f));

    const features::SweepMotionPlanner planner(impl);
    EXPECT_EQ(planner.startRegionSweep(options).getImpl(), run);
    EXPECT_FALSE(planner.startSweep().getImpl());
    EXPECT_EQ(planner.getSweepArea(), 30.0f);
    // The feature id, description and empty dependency list come from the planner itself, not from
    // the mock.
    EXPECT_EQ(planner.featureId(), "vexa.features.sweep_motion_planner");
    EXPECT_EQ(planner.description(), "Sweep Motion Planner plan motion of vacuum robots");
    EXPECT_TRUE(planner.dependencies().empty());
}

}  // namespace
}  // namespace vexa::actions
