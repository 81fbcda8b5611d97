#include "features/motion_planner/elevator_options_json.h"

#include <stdexcept>

#include "features/motion_planner/detail/motion_json_forms.h"
#include "features/motion_planner/move_options_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

const JsonEnumName<ElevatorDoor> kDoorNames[] = {
    {ElevatorDoorFront, "front_door"},
    {ElevatorDoorRear, "rear_door"},
};

const JsonEnumName<ElevatorStoppingYaw> kStoppingYawNames[] = {
    {ElevatorStoppingYawFaceToFrontDoor, "face_to_front_door"},
    {ElevatorStoppingYawFaceToRearDoor, "face_to_rear_door"},
};

const JsonEnumName<PositionalRelationToElevator> kRelationNames[] = {
    {PositionalRelationToElevatorInElevator, "in_elevator"},
    {PositionalRelationToElevatorCloseToElevator, "close_to_elevator"},
    {PositionalRelationToElevatorOutOfElevator, "out_of_elevator"},
};

const JsonEnumName<PoseToElevatorCalcFlag> kCalcFlagNames[] = {
    {PoseToElevatorCalcFlagWithPoint, "calc_pose_relation_with_point"},
    {PoseToElevatorCalcFlagWithBlock, "calc_pose_relation_with_block"},
};

}  // namespace

Json::Value Serializer<ElevatorDoor>::serialize(const ElevatorDoor& value) {
    return write_strict_name(kDoorNames, value);
}

ElevatorDoor Serializer<ElevatorDoor>::deserialize(const Json::Value& value) {
    return read_strict_name(kDoorNames, value);
}

Json::Value Serializer<ElevatorStoppingYaw>::serialize(const ElevatorStoppingYaw& value) {
    return write_strict_name(kStoppingYawNames, value);
}

ElevatorStoppingYaw Serializer<ElevatorStoppingYaw>::deserialize(const Json::Value& value) {
    return read_strict_name(kStoppingYawNames, value);
}

Json::Value Serializer<PositionalRelationToElevator>::serialize(
    const PositionalRelationToElevator& value) {
    return write_lenient_name(kRelationNames, value, "unknown");
}

PositionalRelationToElevator Serializer<PositionalRelationToElevator>::deserialize(
    const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("value");
    }
    return read_lenient_name(kRelationNames, value, PositionalRelationToElevatorUnknown);
}

Json::Value Serializer<PoseToElevatorCalcFlag>::serialize(const PoseToElevatorCalcFlag& value) {
    return write_strict_name(kCalcFlagNames, value);
}

PoseToElevatorCalcFlag Serializer<PoseToElevatorCalcFlag>::deserialize(const Json::Value& value) {
    return read_strict_name(kCalcFlagNames, value);
}

VEXA_JSON_RECORD_KEEPING_DEFAULTS(EnterElevatorActionOptions, options) {
    field("timeout_in_ms", options.timeout_in_ms, detail::JsonIfInt32Form());
    field("use_conservative_mode", options.use_conservative_mode, detail::JsonIfBoolForm());
    field("elevator_door_flag", options.elevator_door_flag, JsonSerializerForm<ElevatorDoor>());
    field("elevator_stopping_yaw", options.elevator_stopping_yaw,
          JsonSerializerForm<ElevatorStoppingYaw>());
    field("flags", options.flags, JsonSerializerForm<MoveOptionFlag>());
}

VEXA_JSON_RECORD_KEEPING_DEFAULTS(LeaveElevatorActionOptions, options) {
    field("timeout_in_ms", options.timeout_in_ms, detail::JsonIfInt32Form());
    field("arrive_door_timeout_in_ms", options.arrive_door_timeout_in_ms,
          detail::JsonIfInt32Form());
    field("search_path_timeout_in_ms", options.search_path_timeout_in_ms,
          detail::JsonIfInt32Form());
    field("on_elevator_door_timeout_in_ms", options.on_elevator_door_timeout_in_ms,
          detail::JsonIfInt32Form());
    field("elevator_door_flag", options.elevator_door_flag, JsonSerializerForm<ElevatorDoor>());
    field("if_need_reach_milestone", options.if_need_reach_milestone,
          detail::JsonBoolOrForm<true>());
    field("move_options", options.move_options);
}

}  // namespace vexa::system::serialization::json
