/*
 * Two constructors for an inertial measurement. The default one zeroes every field except the
 * orientation. The full one copies each argument into its field.
 */
#include "core/imu.h"

namespace vexa::core {

// The four quaternion values give the identity orientation the header promises; every vector
// starts at zero.
Imu::Imu()
    : timestamp_(0),
      availabilityBitmap_(0),
      quaternion_(0, 0, 0, 1),
      eulerAngle_(Eigen::Vector3f::Zero()),
      acc_(Eigen::Vector3f::Zero()),
      gyro_(Eigen::Vector3f::Zero()),
      compass_(Eigen::Vector3f::Zero()),
      rawAcc_(Eigen::Vector3f::Zero()),
      rawGyro_(Eigen::Vector3f::Zero()),
      rawCompass_(Eigen::Vector3f::Zero()) {}

// Nothing is checked: the bitmap is stored as given, and the quaternion is not normalised.
Imu::Imu(std::uint32_t timestamp, std::uint32_t availabilityBitmap, const Quaternion& quaternion,
         const Eigen::Vector3f& eulerAngle, const Eigen::Vector3f& acc, const Eigen::Vector3f& gyro,
         const Eigen::Vector3f& compass, const Eigen::Vector3f& rawAcc,
         const Eigen::Vector3f& rawGyro, const Eigen::Vector3f& rawCompass)
    : timestamp_(timestamp),
      availabilityBitmap_(availabilityBitmap),
      quaternion_(quaternion),
      eulerAngle_(eulerAngle),
      acc_(acc),
      gyro_(gyro),
      compass_(compass),
      rawAcc_(rawAcc),
      rawGyro_(rawGyro),
      rawCompass_(rawCompass) {}

}  // namespace vexa::core
