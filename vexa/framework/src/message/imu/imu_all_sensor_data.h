// Raw vectors of every inertial sensor of one IMU sample.
#pragma once

#include <Eigen/Core>

namespace vexa::message::imu {

struct ImuAllSensorData {
    Eigen::Vector3f acc = Eigen::Vector3f::Zero();
    Eigen::Vector3f gyro = Eigen::Vector3f::Zero();
    Eigen::Vector3f gyroIntegral = Eigen::Vector3f::Zero();
    Eigen::Vector3f compass = Eigen::Vector3f::Zero();
};

}  // namespace vexa::message::imu
