/*
 * Converts inertial samples, sensor kinds and action statuses between framework types and JSON. An
 * inertial sample becomes an object holding its timestamp and bitmap as unsigned numbers, its
 * quaternion through the geometry form and seven 3-float vectors through
 * Serializer<Eigen::Vector3f>; the reader reverses each step. Sensor kinds map to names by their
 * position in kSensorTypeNames, and an action status travels as its integer under "code".
 */
#include "system/serialization/json_sensor_serializer.h"

#include <iterator>

#include "system/serialization/json_geometry_serializer.h"
#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {

namespace {

// Indexed by the SensorType value.
const char* const kSensorTypeNames[] = {"bumper",       "cliff",       "sonar",
                                        "depth_camera", "wall_sensor", "magnetic_tape_detector"};
// Six, the bound for both the writer's index check and the reader's search.
constexpr int kSensorTypeCount = static_cast<int>(std::size(kSensorTypeNames));
const char* const kUnknownSensorTypeName = "unknown";

}  // namespace

Json::Value Serializer<vexa::core::Imu>::serialize(const vexa::core::Imu& value) {
    using Vector = Serializer<Eigen::Vector3f>;
    Json::Value result;
    result["timestamp"] = static_cast<Json::UInt>(value.timestamp());
    result["availibilityBitMap"] = static_cast<Json::UInt>(value.availabilityBitmap());
    result["quaternion"] = Serializer<vexa::core::Quaternion>::serialize(value.quaternion());
    result["euler_angle"] = Vector::serialize(value.eulerAngle());
    result["acc"] = Vector::serialize(value.acc());
    result["gyro"] = Vector::serialize(value.gyro());
    result["compass"] = Vector::serialize(value.compass());
    result["raw_acc"] = Vector::serialize(value.rawAcc());
    result["raw_gyro"] = Vector::serialize(value.rawGyro());
    result["raw_compass"] = Vector::serialize(value.rawCompass());
    return result;
}

vexa::core::Imu Serializer<vexa::core::Imu>::deserialize(const Json::Value& value) {
    using Vector = Serializer<Eigen::Vector3f>;
    vexa::core::Imu imu;
    // A missing member reads as null and so as 0.
    imu.timestamp() = value["timestamp"].asUInt();
    imu.availabilityBitmap() = value["availibilityBitMap"].asUInt();
    imu.quaternion() = Serializer<vexa::core::Quaternion>::deserialize(value["quaternion"]);
    // Needs the quaternion assigned on the line before, since the fallback derives the angles from
    // it; a present but null "euler_angle" still counts as a member and reads as zeros.
    imu.eulerAngle() = value.isMember("euler_angle") ? Vector::deserialize(value["euler_angle"])
                                                     : imu.quaternion().convertToEulerAngle();
    // Missing vectors read as all zeros.
    imu.acc() = Vector::deserialize(value["acc"]);
    imu.gyro() = Vector::deserialize(value["gyro"]);
    imu.compass() = Vector::deserialize(value["compass"]);
    imu.rawAcc() = Vector::deserialize(value["raw_acc"]);
    imu.rawGyro() = Vector::deserialize(value["raw_gyro"]);
    imu.rawCompass() = Vector::deserialize(value["raw_compass"]);
    return imu;
}

Json::Value Serializer<vexa::core::SensorType>::serialize(const vexa::core::SensorType& value) {
    const int index = static_cast<int>(value);
    // A negative value, or one of 6 or more, is written "unknown".
    return Json::Value(index >= 0 && index < kSensorTypeCount ? kSensorTypeNames[index]
                                                              : kUnknownSensorTypeName);
}

vexa::core::SensorType Serializer<vexa::core::SensorType>::deserialize(const Json::Value& value) {
    if (!value.isString()) {
        return vexa::core::SensorTypeUnknown;
    }
    const std::string name = value.asString();
    // Exact, case-sensitive match, so "Sonar" reads as unknown; the position found is cast back
    // because the table is indexed by the enum value.
    for (int index = 0; index < kSensorTypeCount; ++index) {
        if (name == kSensorTypeNames[index]) {
            return static_cast<vexa::core::SensorType>(index);
        }
    }
    return vexa::core::SensorTypeUnknown;
}

Json::Value Serializer<vexa::core::ActionStatus>::serialize(const vexa::core::ActionStatus& value) {
    Json::Value result;
    result["code"] = static_cast<int>(value);
    return result;
}

vexa::core::ActionStatus Serializer<vexa::core::ActionStatus>::deserialize(
    const Json::Value& value) {
    // A missing "code" reads as 0; the integer is cast as is.
    return static_cast<vexa::core::ActionStatus>(value["code"].asInt());
}

}  // namespace vexa::system::serialization::json
