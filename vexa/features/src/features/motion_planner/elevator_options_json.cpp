/*
 * Gives the elevator enums their JSON names and maps the enter and leave options onto JSON
 * records. The name tables feed the enum registrations. The two records then reuse those enum
 * serializers for their door and yaw members. The nested move options go through the move-option
 * serializer included here. Both records are declared as keeping defaults, so whatever the JSON
 * omits stays as the structs initialise it.
 */
#include "features/motion_planner/elevator_options_json.h"

#include "features/motion_planner/move_options_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

constexpr JsonEnumName<ElevatorDoor> kDoorNames[] = {
    {ElevatorDoorFront, "front_door"},
    {ElevatorDoorRear, "rear_door"},
};

constexpr JsonEnumName<ElevatorStoppingYaw> kStoppingYawNames[] = {
    {ElevatorStoppingYawFaceToFrontDoor, "face_to_front_door"},
    {ElevatorStoppingYawFaceToRearDoor, "face_to_rear_door"},
};

// PositionalRelationToElevatorUnknown has no entry here. The lenient registration below names it
// instead of this table.
constexpr JsonEnumName<PositionalRelationToElevator> kRelationNames[] = {
    {PositionalRelationToElevatorInElevator, "in_elevator"},
    {PositionalRelationToElevatorCloseToElevator, "close_to_elevator"},
    {PositionalRelationToElevatorOutOfElevator, "out_of_elevator"},
};

constexpr JsonEnumName<PoseToElevatorCalcFlag> kCalcFlagNames[] = {
    {PoseToElevatorCalcFlagWithPoint, "calc_pose_relation_with_point"},
    {PoseToElevatorCalcFlagWithBlock, "calc_pose_relation_with_block"},
};

}  // namespace

// Both option records below use these door names, so changing a name changes the JSON of entering
// and of leaving alike.
VEXA_JSON_ENUM_NAMES(ElevatorDoor, kDoorNames, JsonStrictNames("value"));
VEXA_JSON_ENUM_NAMES(ElevatorStoppingYaw, kStoppingYawNames, JsonStrictNames("value"));
VEXA_JSON_ENUM_NAMES(
    PositionalRelationToElevator, kRelationNames,
    JsonLenientNames(PositionalRelationToElevatorUnknown, "unknown").textOnly("value"));
VEXA_JSON_ENUM_NAMES(PoseToElevatorCalcFlag, kCalcFlagNames, JsonStrictNames("value"));

// With the keeping-defaults record, an empty object gives the front door, the face-to-front-door
// yaw, the flags the struct starts with (MoveOptionFlagNone) and every optional unset.
VEXA_JSON_RECORD_KEEPING_DEFAULTS(EnterElevatorActionOptions, options) {
    // A timeout given as the string "500" leaves timeout_in_ms unset instead of failing the whole
    // record.
    field("timeout_in_ms", options.timeout_in_ms, JsonIfInt32Form());
    field("use_conservative_mode", options.use_conservative_mode, JsonIfBoolForm());
    field("elevator_door_flag", options.elevator_door_flag);
    field("elevator_stopping_yaw", options.elevator_stopping_yaw);
    field("flags", options.flags);
}

VEXA_JSON_RECORD_KEEPING_DEFAULTS(LeaveElevatorActionOptions, options) {
    field("timeout_in_ms", options.timeout_in_ms, JsonIfInt32Form());
    field("arrive_door_timeout_in_ms", options.arrive_door_timeout_in_ms, JsonIfInt32Form());
    field("search_path_timeout_in_ms", options.search_path_timeout_in_ms, JsonIfInt32Form());
    field("on_elevator_door_timeout_in_ms", options.on_elevator_door_timeout_in_ms,
          JsonIfInt32Form());
    field("elevator_door_flag", options.elevator_door_flag);
    // The fallback true matches the member's own default, so a missing value and a non-boolean
    // value both end as true.
    field("if_need_reach_milestone", options.if_need_reach_milestone, JsonBoolOrForm<true>());
    // Read through the move-options serializer, so its rules apply inside this nested member.
    field("move_options", options.move_options);
}

}  // namespace vexa::system::serialization::json
