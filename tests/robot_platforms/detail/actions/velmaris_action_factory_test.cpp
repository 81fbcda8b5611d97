/*
 * Checks how VelmarisActionFactory turns a MoveActionInfo record into a MoveAction and back. The
 * tests call constructAction with records of varying name and type, then read back which
 * implementation the action holds through kind_of, along with its name, id and truth value. They
 * also check casts to the sweep and velocity-control action types. constructMoveActionInfo is
 * checked to give each name a fixed type, to ignore the type the record came with, and to give an
 * all-empty record for an action with no implementation or with id 0. A last test checks that an
 * action keeps its client alive.
 */
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "core/action_caster.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/detail/actions/velmaris_empty_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_sweep_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_velocity_control_move_action_impl.h"

namespace vexa::robot_platforms::detail {
namespace {

using objects::MoveActionInfo;

// The implementation kinds the factory can choose; kind_name turns each into a word, so a failed
// comparison reads as names rather than numbers.
enum class Kind { empty, move, sweep, velocityControl };

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::empty:
            return "empty";
        case Kind::move:
            return "move";
        case Kind::sweep:
            return "sweep";
        case Kind::velocityControl:
            return "velocity control";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// Classifies an action by casting its implementation. The sweep and velocity-control casts run
// before the plain move cast, so an implementation that also casts to VelmarisMoveActionImpl is
// reported by its specific kind. If none of the three matches, the EXPECT fails the current test
// unless the implementation is VelmarisEmptyActionImpl, and empty is returned either way.
Kind kind_of(const actions::MoveAction& action) {
    const auto& impl = action.getImpl();
    if (boost::dynamic_pointer_cast<VelmarisSweepActionImpl>(impl)) {
        return Kind::sweep;
    }
    if (boost::dynamic_pointer_cast<VelmarisVelocityControlMoveActionImpl>(impl)) {
        return Kind::velocityControl;
    }
    if (boost::dynamic_pointer_cast<VelmarisMoveActionImpl>(impl)) {
        return Kind::move;
    }
    EXPECT_TRUE(boost::dynamic_pointer_cast<VelmarisEmptyActionImpl>(impl)) << "no implementation";
    return Kind::empty;
}

// Builds a request record with only id, name and type set; the default id 7 lets the tests tell a
// kept id from the 0 of an empty action.
MoveActionInfo record(const std::string& name, std::int32_t type, std::uint32_t id = 7) {
    MoveActionInfo info;
    info.id = id;
    info.actionName = name;
    info.actionType = type;
    return info;
}

class VelmarisActionFactoryTest : public testing::Test {
protected:
    boost::shared_ptr<test::FakeAsyncClient> client_ = boost::make_shared<test::FakeAsyncClient>();
};

// A non-empty name decides alone: "SweepSpotAction" with type 6 gives a plain move, although type
// 6 with no name gives a sweep, and only "SweepAction" yields a sweep by name. With an empty name,
// types 1 to 15 each give a kind and a canonical name, while 0, 16 and -1 give the empty action.
TEST_F(VelmarisActionFactoryTest, SelectsTheImplementationByNameThenByType) {
    const struct {
        const char* name;
        std::int32_t type;
        Kind kind;
        const char* actionName;
    } rows[] = {
        {"SweepAction", 1, Kind::sweep, "SweepAction"},
        {"SweepSpotAction", 6, Kind::move, "SweepSpotAction"},
        {"SweepRegionAction", 10, Kind::move, "SweepRegionAction"},
        {"VelocityControlAction", 12, Kind::move, "VelocityControlAction"},
        {"SomethingNew", 0, Kind::move, "SomethingNew"},
        {"", 0, Kind::empty, ""},
        {"", 1, Kind::move, "MoveAction"},
        {"", 2, Kind::move, "RotateAction"},
        {"", 3, Kind::move, "BackHomeAction"},
        {"", 4, Kind::move, "SimplifyBackHomeAction"},
        {"", 5, Kind::sweep, "SweepAction"},
        {"", 6, Kind::sweep, "SweepSpotAction"},
        {"", 7, Kind::move, "KeypointsMoveAction"},
        {"", 8, Kind::move, "RecoverLocalizationAction"},
        {"", 9, Kind::sweep, "SweepFollowPathAction"},
        {"", 10, Kind::sweep, "SweepRegionAction"},
        {"", 11, Kind::move, "RecoverLocalizationActionByDock"},
        {"", 12, Kind::velocityControl, "VelocityControlAction"},
        {"", 13, Kind::move, "RedockingAction"},
        {"", 14, Kind::move, "EnterElevatorAction"},
        {"", 15, Kind::move, "LeaveElevatorAction"},
        {"", 16, Kind::empty, ""},
        {"", -1, Kind::empty, ""},
    };
    for (const auto& row : rows) {
        // Names the failing row in the message, since every row runs through the same
        // expectations.
        SCOPED_TRACE(std::string("\"") + row.name + "\", type " + std::to_string(row.type));
        const actions::MoveAction action =
            VelmarisActionFactory::constructAction(client_, record(row.name, row.type));
        EXPECT_EQ(kind_name(kind_of(action)), std::string(kind_name(row.kind)));
        EXPECT_EQ(action.getActionName(), row.actionName);
        // An empty action drops the record's id 7 and reports 0.
        EXPECT_EQ(action.getActionId(), row.kind == Kind::empty ? 0 : 7);
        // The action converts to false exactly when it holds the empty implementation.
        EXPECT_EQ(static_cast<bool>(action), row.kind != Kind::empty);
    }
}

// A cast to a specific action type succeeds only for the implementation chosen above. A sweep is
// made by name with type 0, and a velocity control by type 12 with no name. Type 12 under the name
// "VelocityControlAction" gives a plain move, so that cast fails.
TEST_F(VelmarisActionFactoryTest, CastsFindOnlyTheKindThatWasMade) {
    using core::detail::action_caster;
    const actions::MoveAction sweep =
        VelmarisActionFactory::constructAction(client_, record("SweepAction", 0));
    const actions::MoveAction spot =
        VelmarisActionFactory::constructAction(client_, record("SweepSpotAction", 6));
    const actions::MoveAction velocity =
        VelmarisActionFactory::constructAction(client_, record("", 12));

    EXPECT_TRUE(action_caster<actions::SweepMoveAction>::cast(sweep));
    EXPECT_FALSE(action_caster<actions::SweepMoveAction>::cast(spot));
    EXPECT_TRUE(action_caster<actions::VelocityControlMoveAction>::cast(velocity));
    EXPECT_FALSE(action_caster<actions::VelocityControlMoveAction>::cast(
        VelmarisActionFactory::constructAction(client_, record("VelocityControlAction", 12))));
}

// Each name maps back to its own type, and the 99 in the request is ignored; several names all map
// to 16. The id 42 is carried over and the timestamp stays 0.
TEST_F(VelmarisActionFactoryTest, RecordOfAnActionNamesTheTypesTheControllerTakesBack) {
    const struct {
        const char* name;
        std::int32_t type;
    } rows[] = {
        {"MoveAction", 1},
        {"RotateAction", 2},
        {"BackHomeAction", 3},
        {"SweepAction", 5},
        {"SweepSpotAction", 6},
        {"SweepFollowPathAction", 9},
        {"SweepRegionAction", 10},
        {"RecoverLocalizationActionByDock", 11},
        {"RedockingAction", 13},
        {"SimplifyBackHomeAction", 16},
        {"KeypointsMoveAction", 16},
        {"RecoverLocalizationAction", 16},
        {"VelocityControlAction", 16},
        {"EnterElevatorAction", 16},
        {"LeaveElevatorAction", 16},
    };
    for (const auto& row : rows) {
        const MoveActionInfo info = VelmarisActionFactory::constructMoveActionInfo(
            VelmarisActionFactory::constructAction(client_, record(row.name, 99, 42)));
        EXPECT_EQ(info.id, 42u) << row.name;
        EXPECT_EQ(info.actionName, row.name);
        EXPECT_EQ(info.actionType, row.type) << row.name;
        EXPECT_EQ(info.timestamp, 0u);
    }
}

// An action with id 0 records nothing, even when built from a name and type that otherwise make a
// move action.
TEST_F(VelmarisActionFactoryTest, RecordOfNoActionIsEmpty) {
    const actions::MoveAction noAction[] = {
        actions::MoveAction(),
        VelmarisActionFactory::constructAction(client_, record("", 0)),
        VelmarisActionFactory::constructAction(client_, record("MoveAction", 1, 0)),
    };
    for (const actions::MoveAction& action : noAction) {
        const MoveActionInfo info = VelmarisActionFactory::constructMoveActionInfo(action);
        EXPECT_EQ(info.id, 0u);
        EXPECT_EQ(info.actionName, "");
        EXPECT_EQ(info.actionType, 0);
    }
}

// The action shares ownership of the client, so dropping the fixture's pointer leaves the client
// alive while the action exists.
TEST_F(VelmarisActionFactoryTest, ActionKeepsItsClientAlive) {
    const boost::weak_ptr<test::FakeAsyncClient> watched = client_;
    const actions::MoveAction action =
        VelmarisActionFactory::constructAction(client_, record("MoveAction", 1));
    client_.reset();
    EXPECT_FALSE(watched.expired());
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
