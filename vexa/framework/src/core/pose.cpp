/*
 * Implements Pose's constructors, its equality and ordering, and its conversion to a 4x4
 * homogeneous transform; the matrix constructor and the conversion operator use the same layout,
 * with the rotation in the upper-left block and the location in column 3.
 */
#include "core/pose.h"

#include <Eigen/Core>

namespace vexa::core {

Pose::Pose() {}

Pose::Pose(const Location& location, const Rotation& rotation)
    : location_(location), rotation_(rotation) {}

Pose::Pose(const Location& location) : location_(location) {}

Pose::Pose(const Rotation& rotation) : rotation_(rotation) {}

Pose::Pose(const Eigen::Matrix4d& m)
    : location_(m(0, 3), m(1, 3), m(2, 3)), rotation_(Eigen::Matrix3d(m.block<3, 3>(0, 0))) {}

bool Pose::operator==(const Pose& other) const {
    return location_ == other.location_ && rotation_ == other.rotation_;
}

bool Pose::operator<(const Pose& other) const {
    // For example, (5, 1) sorts before (0, 2) because y decides first; x only breaks ties in y.
    return y() < other.y() || (y() == other.y() && x() < other.x());
}

Pose::operator Eigen::Matrix4d() const {
    // Starting from the identity leaves the bottom row as 0 0 0 1.
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m.block<3, 3>(0, 0) = static_cast<Eigen::Matrix3d>(rotation_);
    m(0, 3) = x();
    m(1, 3) = y();
    m(2, 3) = z();
    return m;
}

}  // namespace vexa::core
