// JSON forms of elevator rides. Door, stopping yaw and calculation flag are strict names: any
// other value, name or JSON kind throws std::invalid_argument "value". The relation is lenient
// about names ("in_elevator", "close_to_elevator", "out_of_elevator"; others are "unknown" and
// read 0) but still throws for a value that is not a string.
#pragma once

#include "features/motion_planner/elevator_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// "front_door", "rear_door".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::ElevatorDoor);
// "face_to_front_door", "face_to_rear_door".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::ElevatorStoppingYaw);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::PositionalRelationToElevator);
// "calc_pose_relation_with_point", "calc_pose_relation_with_block".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::PoseToElevatorCalcFlag);
// Absent members keep their defaults; optional settings are read only from values of their
// kind, and "if_need_reach_milestone" stays true unless it is a boolean.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::EnterElevatorActionOptions);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::LeaveElevatorActionOptions);

}  // namespace vexa::system::serialization::json
