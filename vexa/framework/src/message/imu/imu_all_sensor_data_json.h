// JSON form of a raw IMU sample: four {"x", "y", "z"} vectors.
#pragma once

#include "message/imu/imu_all_sensor_data.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::imu::ImuAllSensorData);

}  // namespace vexa::system::serialization::json
