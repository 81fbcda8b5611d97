// JSON form of the obstacle-sensor kind: its name as a bare string.
#pragma once

#include "core/sensor_type.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// "bumper", "cliff", "sonar", "depth_camera", "wall_sensor", "magnetic_tape_detector"; any other
// value is written "unknown", and any other name or a non-string reads as SensorTypeUnknown.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SensorType);

}  // namespace vexa::system::serialization::json
