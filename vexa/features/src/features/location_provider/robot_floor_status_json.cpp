/*
 * Defines the JSON record of the robot's floor status, taking each of its three members from the
 * accessor of the same name.
 */
#include "features/location_provider/robot_floor_status_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::location_provider::RobotFloorStatus, status) {
    field("building", status.building());
    field("floor", status.floor());
    field("elevatorIdRobotIn", status.elevatorIdRobotIn());
}

}  // namespace vexa::system::serialization::json
