// JSON form of the lidar calibration movements: {"tlklkp": [...], "tbkbkp": [...]}, both always
// written.
#pragma once

#include "features/system_resource/lidar_extrinsic_calibration_data.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::LidarExtrinsicCalibrationData);

}  // namespace vexa::system::serialization::json
