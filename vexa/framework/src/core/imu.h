// One inertial measurement as the controller reports it. The availability bits are carried for
// the caller, not interpreted here.
#pragma once

#include <cstdint>

#include <Eigen/Core>

#include "core/quaternion.h"

namespace vexa::core {

// Each field has a const getter returning a copy and a non-const getter returning a reference; the
// JSON record binds to the reference getters to read and write fields.
class Imu {
public:
    // Unlike a bare Quaternion, the orientation of a fresh measurement is the identity.
    Imu();
    // The arguments follow the order in which the fields are declared.
    Imu(std::uint32_t timestamp, std::uint32_t availabilityBitmap, const Quaternion& quaternion,
        const Eigen::Vector3f& eulerAngle, const Eigen::Vector3f& acc, const Eigen::Vector3f& gyro,
        const Eigen::Vector3f& compass, const Eigen::Vector3f& rawAcc,
        const Eigen::Vector3f& rawGyro, const Eigen::Vector3f& rawCompass);

    std::uint32_t timestamp() const { return timestamp_; }
    std::uint32_t& timestamp() { return timestamp_; }
    std::uint32_t availabilityBitmap() const { return availabilityBitmap_; }
    std::uint32_t& availabilityBitmap() { return availabilityBitmap_; }
    // The const getters return copies, so a change has to go through the reference form, as in
    // imu.quaternion() = q.
    Quaternion quaternion() const { return quaternion_; }
    Quaternion& quaternion() { return quaternion_; }
    // The angles are not kept in step with the quaternion: setting one leaves the other as it was.
    Eigen::Vector3f eulerAngle() const { return eulerAngle_; }
    Eigen::Vector3f& eulerAngle() { return eulerAngle_; }
    Eigen::Vector3f acc() const { return acc_; }
    Eigen::Vector3f& acc() { return acc_; }
    Eigen::Vector3f gyro() const { return gyro_; }
    Eigen::Vector3f& gyro() { return gyro_; }
    Eigen::Vector3f compass() const { return compass_; }
    Eigen::Vector3f& compass() { return compass_; }
    // The raw vectors are stored apart from acc, gyro and compass, and no relation between the two
    // sets is enforced.
    Eigen::Vector3f rawAcc() const { return rawAcc_; }
    Eigen::Vector3f& rawAcc() { return rawAcc_; }
    Eigen::Vector3f rawGyro() const { return rawGyro_; }
    Eigen::Vector3f& rawGyro() { return rawGyro_; }
    Eigen::Vector3f rawCompass() const { return rawCompass_; }
    Eigen::Vector3f& rawCompass() { return rawCompass_; }

private:
    // Members are initialised in this declaration order, which both constructors' initialiser
    // lists follow.
    std::uint32_t timestamp_;
    std::uint32_t availabilityBitmap_;
    Quaternion quaternion_;
    Eigen::Vector3f eulerAngle_;
    Eigen::Vector3f acc_;
    Eigen::Vector3f gyro_;
    Eigen::Vector3f compass_;
    Eigen::Vector3f rawAcc_;
    Eigen::Vector3f rawGyro_;
    Eigen::Vector3f rawCompass_;
};

}  // namespace vexa::core
