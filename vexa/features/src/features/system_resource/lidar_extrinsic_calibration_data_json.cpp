/*
 * Writes and reads both movement lists by key, each element going through the MovementEstimation
 * serializer included here.
 */
#include "features/system_resource/lidar_extrinsic_calibration_data_json.h"

#include "message/base/movement_estimation_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::system_resource::LidarExtrinsicCalibrationData, data) {
    field("tlklkp", data.tlklkp);
    field("tbkbkp", data.tbkbkp);
}

}  // namespace vexa::system::serialization::json
