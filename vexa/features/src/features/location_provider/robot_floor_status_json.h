// JSON form of the floor status: {"building", "floor"} and "elevatorIdRobotIn" only while the
// robot is in an elevator; a present member sets the elevator, even to the empty text.
#pragma once

#include "features/location_provider/robot_floor_status.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::RobotFloorStatus);

}  // namespace vexa::system::serialization::json
