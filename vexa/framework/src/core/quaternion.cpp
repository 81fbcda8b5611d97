/*
 * Converts between yaw-pitch-roll angles and quaternions. The Rotation constructor builds the
 * quaternion from the sines and cosines of the half angles. convertToEulerAngle normalises the
 * quaternion and then recovers roll, pitch and yaw from it.
 */
#include "core/quaternion.h"

#include <cmath>

#include <Eigen/Core>

#include "core/rotation.h"

namespace vexa::core {

Quaternion::Quaternion() : x_(0), y_(0), z_(0), w_(0) {}

Quaternion::Quaternion(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}

Quaternion::Quaternion(const Rotation& rotation) {
    // Half angles are needed because a quaternion holds a rotation by theta as cos(theta/2) and
    // sin(theta/2); all angles zero give (0, 0, 0, 1).
    const double cy = std::cos(rotation.yaw() * 0.5), sy = std::sin(rotation.yaw() * 0.5);
    const double cp = std::cos(rotation.pitch() * 0.5), sp = std::sin(rotation.pitch() * 0.5);
    const double cr = std::cos(rotation.roll() * 0.5), sr = std::sin(rotation.roll() * 0.5);
    x_ = cy * cp * sr - sy * sp * cr;
    y_ = sy * cp * sr + cy * sp * cr;
    z_ = sy * cp * cr - cy * sp * sr;
    w_ = cy * cp * cr + sy * sp * sr;
}

Eigen::Vector3f Quaternion::convertToEulerAngle() const {
    // Normalising first gives a scaled quaternion the same angles; the zero quaternion, which is
    // the default, has no rotation to read and maps to zeros.
    const double n = std::sqrt(w_ * w_ + x_ * x_ + y_ * y_ + z_ * z_);
    if (n == 0) {
        return Eigen::Vector3f::Zero();
    }
    const double x = x_ / n, y = y_ / n, z = z_ / n, w = w_ / n;

    const double roll = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
    // asin is undefined past +-1, which rounding can reach near gimbal lock.
    const double v = 2 * (w * y - z * x);
    // For example, a v computed as 1.0000001 clamps to pi/2 instead of giving NaN.
    const double pitch = std::fabs(v) >= 1 ? (v > 0 ? M_PI / 2 : -M_PI / 2) : std::asin(v);
    const double yaw = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z));
    // The angles are narrowed to float and returned as roll, pitch, yaw, the reverse of the
    // yaw-first order of the constructor's input.
    return Eigen::Vector3f(static_cast<float>(roll), static_cast<float>(pitch),
                           static_cast<float>(yaw));
}

}  // namespace vexa::core
