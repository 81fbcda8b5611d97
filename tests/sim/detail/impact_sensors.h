// The simulated robot's impact sensors: a fixed ring of bumpers, a front sonar and a cliff
// sensor, with ids 0 to 5. Reads by id answer invalid arguments when no asked id is known.
#pragma once

#include <json/value.h>

#include "sim/detail/robot_data.h"

namespace vexa::test::sim::detail {

// The sensor descriptions, in id order.
Json::Value impact_sensors_json();
// Every sensor's reading, keyed by its id as text.
Json::Value impact_sensor_values_json(const RobotData& robot);
// One sensor's reading; invalid arguments for an unknown id.
Json::Value impact_sensor_value_json(const RobotData& robot, const Json::Value& id);
// The readings of the known ids in the order asked, unknown ids left out; invalid arguments when
// ids were asked and none is known. No ids asked: no readings.
Json::Value impact_sensor_values_by_id_json(const RobotData& robot, const Json::Value& ids);

}  // namespace vexa::test::sim::detail
