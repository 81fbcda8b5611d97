// JSON forms of the inertial sample, the obstacle-sensor kind (a bare name string) and the
// action status ({"code": n}).
#pragma once

#include <json/value.h>

#include "core/action_status.h"
#include "core/imu.h"
#include "core/sensor_type.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The bitmap travels under the key "availibilityBitMap", spelled as the peers spell it. Without
// "euler_angle" the reader derives the angles from the quaternion.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Imu);
// "bumper", "cliff", "sonar", "depth_camera", "wall_sensor", "magnetic_tape_detector"; any other
// value is written "unknown", and any other name or a non-string reads as SensorTypeUnknown.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SensorType);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::ActionStatus);

}  // namespace vexa::system::serialization::json
