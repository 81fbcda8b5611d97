// Where the robot is and which way it faces: a Location plus a Rotation. Converts to and from a
// 4x4 homogeneous transform; orders by y, then x, so poses sort row by row on a map.
#pragma once

#include "core/eigen_fwd.h"
#include "core/location.h"
#include "core/rotation.h"

namespace vexa::core {

class Pose {
public:
    Pose();
    Pose(const Location& location, const Rotation& rotation);
    explicit Pose(const Location& location);
    explicit Pose(const Rotation& rotation);
    // Row 3 of the matrix is ignored.
    explicit Pose(const Eigen::Matrix4d& matrix);

    const Location& location() const { return location_; }
    Location& location() { return location_; }
    const Rotation& rotation() const { return rotation_; }
    Rotation& rotation() { return rotation_; }

    double x() const { return location_.x(); }
    double& x() { return location_.x(); }
    double y() const { return location_.y(); }
    double& y() { return location_.y(); }
    double z() const { return location_.z(); }
    double& z() { return location_.z(); }
    double yaw() const { return rotation_.yaw(); }
    double& yaw() { return rotation_.yaw(); }
    double pitch() const { return rotation_.pitch(); }
    double& pitch() { return rotation_.pitch(); }
    double roll() const { return rotation_.roll(); }
    double& roll() { return rotation_.roll(); }

    bool operator==(const Pose& other) const;
    // By y, then x; z and the rotation take no part.
    bool operator<(const Pose& other) const;

    operator Eigen::Matrix4d() const;

private:
    Location location_;
    Rotation rotation_;
};

}  // namespace vexa::core
