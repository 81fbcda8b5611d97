// An orientation as Euler angles in radians, applied yaw about z, then pitch about y, then roll
// about x. Converts to and from a 3x3 rotation matrix; comparisons are exact.
#pragma once

#include "core/eigen_fwd.h"

namespace vexa::core {

class Rotation {
public:
    Rotation();
    Rotation(double yaw, double pitch, double roll);
    // The matrix is taken as it is: no orthonormalisation, no validation.
    explicit Rotation(const Eigen::Matrix3d& matrix);

    double yaw() const { return yaw_; }
    double& yaw() { return yaw_; }
    double pitch() const { return pitch_; }
    double& pitch() { return pitch_; }
    double roll() const { return roll_; }
    double& roll() { return roll_; }

    bool operator==(const Rotation& other) const;

    // R = Rz(yaw) * Ry(pitch) * Rx(roll).
    operator Eigen::Matrix3d() const;

private:
    double yaw_;
    double pitch_;
    double roll_;
};

}  // namespace vexa::core
