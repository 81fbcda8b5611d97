/*
 * An IMU sample is written as a JSON record through the accessor references, and read back with
 * one fallback: when the sender left out the Euler angles, they are derived from the quaternion.
 */
#include "core/imu_json.h"

#include "core/quaternion_json.h"
#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// This record form binds accessor references instead of public members, and the serializer's two
// methods are written out below it.
VEXA_JSON_RECORD_FIELDS(vexa::core::Imu, imu) {
    field("timestamp", imu.timestamp());
    // The key keeps the peers' spelling; "correcting" it would break exchange with them.
    field("availibilityBitMap", imu.availabilityBitmap());
    field("quaternion", imu.quaternion());
    field("euler_angle", imu.eulerAngle());
    field("acc", imu.acc());
    field("gyro", imu.gyro());
    field("compass", imu.compass());
    field("raw_acc", imu.rawAcc());
    field("raw_gyro", imu.rawGyro());
    field("raw_compass", imu.rawCompass());
}

Json::Value Serializer<vexa::core::Imu>::serialize(const vexa::core::Imu& value) {
    return write_json_record(value);
}

vexa::core::Imu Serializer<vexa::core::Imu>::deserialize(const Json::Value& value) {
    vexa::core::Imu imu = read_json_record<vexa::core::Imu>(value);
    // Older peers send only the quaternion.
    if (!value.isMember("euler_angle")) {
        imu.eulerAngle() = imu.quaternion().convertToEulerAngle();
    }
    return imu;
}

}  // namespace vexa::system::serialization::json
