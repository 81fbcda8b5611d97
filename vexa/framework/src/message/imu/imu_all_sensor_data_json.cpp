/*
 * Writes and reads ImuAllSensorData as a JSON object of four members named as the struct fields,
 * each through the Eigen three-vector form from eigen_json.
 */
#include "message/imu/imu_all_sensor_data_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::imu::ImuAllSensorData, sample) {
    field("acc", sample.acc);
    field("gyro", sample.gyro);
    field("gyroIntegral", sample.gyroIntegral);
    field("compass", sample.compass);
}

}  // namespace vexa::system::serialization::json
