// A rotation quaternion (x, y, z vector part, w scalar part). The default is all zeros, not the
// identity, because that is what an unset quaternion on the wire reads as.
#pragma once

#include "core/eigen_fwd.h"

namespace vexa::core {

class Rotation;

class Quaternion {
public:
    Quaternion();
    Quaternion(double x, double y, double z, double w);
    explicit Quaternion(const Rotation& rotation);

    double x() const { return x_; }
    double& x() { return x_; }
    double y() const { return y_; }
    double& y() { return y_; }
    double z() const { return z_; }
    double& z() { return z_; }
    double w() const { return w_; }
    double& w() { return w_; }

    // (roll, pitch, yaw) in radians of the normalised quaternion; the zero quaternion gives zeros.
    Eigen::Vector3f convertToEulerAngle() const;

private:
    double x_;
    double y_;
    double z_;
    double w_;
};

}  // namespace vexa::core
