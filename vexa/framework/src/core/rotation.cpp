/*
 * Converts between yaw-pitch-roll angles and the matrix Rz(yaw)*Ry(pitch)*Rx(roll). The matrix
 * constructor reads the angles back from the entries that the conversion operator fills.
 */
#include "core/rotation.h"

#include <cmath>

#include <Eigen/Core>

namespace vexa::core {

Rotation::Rotation() : yaw_(0), pitch_(0), roll_(0) {}

Rotation::Rotation(double yaw, double pitch, double roll) : yaw_(yaw), pitch_(pitch), roll_(roll) {}

Rotation::Rotation(const Eigen::Matrix3d& m) {
    // From the operator's expansion, m(0,0) is cos(yaw)cos(pitch) and m(1,0) is
    // sin(yaw)cos(pitch). The identity matrix gives a yaw of 0.
    yaw_ = std::atan2(m(1, 0), m(0, 0));
    const double cy = std::cos(yaw_);
    const double sy = std::sin(yaw_);
    // With yaw taken from that column, m(0,0)*cy + m(1,0)*sy equals |cos(pitch)|, which is never
    // negative, so pitch lands in [-pi/2, pi/2].
    pitch_ = std::atan2(-m(2, 0), m(0, 0) * cy + m(1, 0) * sy);
    // Undoes the yaw on the second and third columns, leaving sin(roll) and cos(roll) scaled
    // alike.
    roll_ = std::atan2(m(0, 2) * sy - m(1, 2) * cy, m(1, 1) * cy - m(0, 1) * sy);
}

bool Rotation::operator==(const Rotation& other) const {
    return yaw_ == other.yaw_ && pitch_ == other.pitch_ && roll_ == other.roll_;
}

Rotation::operator Eigen::Matrix3d() const {
    const double cy = std::cos(yaw_), sy = std::sin(yaw_);
    const double cp = std::cos(pitch_), sp = std::sin(pitch_);
    const double cr = std::cos(roll_), sr = std::sin(roll_);
    Eigen::Matrix3d m;
    m << cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr,  //
        sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr,   //
        -sp, cp * sr, cp * cr;
    return m;
}

}  // namespace vexa::core
