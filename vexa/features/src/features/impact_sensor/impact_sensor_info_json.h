// JSON forms of the impact-sensor types: the sensor description (with the old numeric "kind"
// beside "coreSensorType" for older peers), one reading, and the readings keyed by sensor id.
#pragma once

#include <map>

#include "features/impact_sensor/impact_sensor_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The reader takes the kind from "coreSensorType", else from the old "kind" number, else sonar
// for a non-zero "type" and bumper otherwise.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::impact_sensor::ImpactSensorInfo);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::impact_sensor::ImpactSensorValue);
// {"<sensor id>": value, ...}; an empty map writes null. The reader skips members whose names
// are not base-10 numbers, and reads anything but an object as an empty map.
VEXA_DECLARE_JSON_SERIALIZER(std::map<int, vexa::features::impact_sensor::ImpactSensorValue>);

}  // namespace vexa::system::serialization::json
