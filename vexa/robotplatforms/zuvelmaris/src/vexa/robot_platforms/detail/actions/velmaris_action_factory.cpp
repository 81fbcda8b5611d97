/*
 * Maps the controller's action records to action implementations and back. constructAction chooses
 * a kind from the record's name or, when there is no name, from its type used as an index into
 * kActionTypes. make_action then turns the kind into the matching implementation.
 * constructMoveActionInfo looks the handle's name up in kTypesByName to find the type the
 * controller accepts.
 */
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"

#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/detail/actions/velmaris_empty_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_sweep_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_velocity_control_move_action_impl.h"

namespace vexa::robot_platforms::detail {
namespace {

// The implementation families; several controller types share one family.
enum class ActionKind { empty, move, sweep, velocityControl };

struct ActionType {
    ActionKind kind;
    const char* name;
};

// Indexed by the record's action type.
const ActionType kActionTypes[] = {
    {ActionKind::empty, ""},
    {ActionKind::move, "MoveAction"},
    {ActionKind::move, "RotateAction"},
    {ActionKind::move, "BackHomeAction"},
    {ActionKind::move, "SimplifyBackHomeAction"},
    {ActionKind::sweep, "SweepAction"},
    {ActionKind::sweep, "SweepSpotAction"},
    {ActionKind::move, "KeypointsMoveAction"},
    {ActionKind::move, "RecoverLocalizationAction"},
    {ActionKind::sweep, "SweepFollowPathAction"},
    {ActionKind::sweep, "SweepRegionAction"},
    {ActionKind::move, "RecoverLocalizationActionByDock"},
    {ActionKind::velocityControl, "VelocityControlAction"},
    {ActionKind::move, "RedockingAction"},
    {ActionKind::move, "EnterElevatorAction"},
    {ActionKind::move, "LeaveElevatorAction"},
};
// Keeps the bounds check in constructAction valid, since that check relies on the table covering
// types 0 to 15.
static_assert(sizeof(kActionTypes) / sizeof(kActionTypes[0]) == 16, "one row per action type");

const char* const kSweepActionName = "SweepAction";

// The names the controller takes back as types; the others travel as 16, which it does not know.
struct NamedType {
    const char* name;
    std::int32_t type;
};
// Not every row of kActionTypes appears here: names such as KeypointsMoveAction or
// VelocityControlAction are written back as 16.
const NamedType kTypesByName[] = {
    {"MoveAction", 1},         {"RotateAction", 2},
    {"BackHomeAction", 3},     {"SweepAction", 5},
    {"SweepSpotAction", 6},    {"SweepFollowPathAction", 9},
    {"SweepRegionAction", 10}, {"RecoverLocalizationActionByDock", 11},
    {"RedockingAction", 13},
};
constexpr std::int32_t kUnknownActionType = 16;

boost::shared_ptr<actions::detail::MoveActionImpl> make_action(
    ActionKind kind, const boost::shared_ptr<VelmarisAsyncClient>& client, std::uint32_t id,
    const std::string& name) {
    switch (kind) {
        case ActionKind::move:
            return boost::make_shared<VelmarisMoveActionImpl>(client, id, name);
        case ActionKind::sweep:
            return boost::make_shared<VelmarisSweepActionImpl>(client, id, name);
        case ActionKind::velocityControl:
            return boost::make_shared<VelmarisVelocityControlMoveActionImpl>(client, id, name);
        case ActionKind::empty:
            break;
    }
    // The empty kind, and any value the switch does not name, falls through to the empty action,
    // which gets no id or name.
    return boost::make_shared<VelmarisEmptyActionImpl>(client);
}

}  // namespace

actions::MoveAction VelmarisActionFactory::constructAction(
    boost::shared_ptr<VelmarisAsyncClient> client, const objects::MoveActionInfo& info) {
    // A name wins over the type. Only "SweepAction" makes a sweep by name, so a record named
    // "SweepRegionAction" becomes a plain move action.
    if (info.actionName == kSweepActionName) {
        return actions::MoveAction(
            make_action(ActionKind::sweep, client, info.id, info.actionName));
    }
    if (!info.actionName.empty()) {
        return actions::MoveAction(make_action(ActionKind::move, client, info.id, info.actionName));
    }
    // Read as unsigned, so negative types fall past the table with the large ones.
    const std::uint32_t type = static_cast<std::uint32_t>(info.actionType);
    // Example: type -1 becomes 4294967295 and type 16 is one past the end; both give the empty
    // action.
    if (type >= sizeof(kActionTypes) / sizeof(kActionTypes[0])) {
        // The record's id is dropped here, so the result is empty and reports id 0.
        return actions::MoveAction(make_action(ActionKind::empty, client, 0, ""));
    }
    // The row supplies the name as well. For example, type 9 yields a sweep action named
    // SweepFollowPathAction, and type 0 yields the empty kind.
    const ActionType& selected = kActionTypes[type];
    return actions::MoveAction(make_action(selected.kind, client, info.id, selected.name));
}

objects::MoveActionInfo VelmarisActionFactory::constructMoveActionInfo(actions::MoveAction action) {
    objects::MoveActionInfo info;
    if (!action) {
        return info;
    }
    // The signed id is stored back as unsigned, undoing the cast in getActionId.
    info.id = static_cast<std::uint32_t>(action.getActionId());
    info.actionName = action.getActionName();
    // This default covers names not in kTypesByName, including an empty name from a non-empty
    // handle.
    info.actionType = kUnknownActionType;
    // The scan does not stop at a match; the names are distinct, so at most one row applies.
    for (const NamedType& named : kTypesByName) {
        if (info.actionName == named.name) {
            info.actionType = named.type;
        }
    }
    return info;
}

}  // namespace vexa::robot_platforms::detail
