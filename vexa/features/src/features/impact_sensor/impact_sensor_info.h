// Description of one of the robot's impact or proximity sensors (bumper, cliff, sonar, ...) and
// one reading of it.
#pragma once

#include <cstdint>

#include "core/pose.h"
#include "core/sensor_type.h"

namespace vexa::features::impact_sensor {

class ImpactSensorInfo {
public:
    ImpactSensorInfo()
        : id_(0), type_(0), coreSensorType_(core::SensorTypeBumper), refreshFreq_(0) {}

    // The key of the sensor's values.
    std::int32_t id() const { return id_; }
    std::int32_t& id() { return id_; }
    // Mounting pose on the robot.
    const core::Pose& pose() const { return pose_; }
    core::Pose& pose() { return pose_; }
    // The sensor type number as the robot reports it.
    std::int32_t type() const { return type_; }
    std::int32_t& type() { return type_; }
    core::SensorType coreSensorType() const { return coreSensorType_; }
    core::SensorType& coreSensorType() { return coreSensorType_; }
    float refreshFreq() const { return refreshFreq_; }
    float& refreshFreq() { return refreshFreq_; }

    bool operator==(const ImpactSensorInfo& other) const {
        return id_ == other.id_ && pose_ == other.pose_ && type_ == other.type_ &&
               coreSensorType_ == other.coreSensorType_ && refreshFreq_ == other.refreshFreq_;
    }

private:
    std::int32_t id_;
    core::Pose pose_;
    std::int32_t type_;
    core::SensorType coreSensorType_;
    float refreshFreq_;
};

class ImpactSensorValue {
public:
    ImpactSensorValue() : time_(0), value_(0) {}

    std::uint32_t time() const { return time_; }
    std::uint32_t& time() { return time_; }
    float value() const { return value_; }
    float& value() { return value_; }

    bool operator==(const ImpactSensorValue& other) const {
        return time_ == other.time_ && value_ == other.value_;
    }

private:
    std::uint32_t time_;
    float value_;
};

}  // namespace vexa::features::impact_sensor
