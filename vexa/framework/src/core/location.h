// A point in the robot's map frame, in metres. Plain copyable value; comparisons are exact.
#pragma once

namespace vexa::core {

class Location {
public:
    Location();
    Location(double x, double y, double z = 0.0);

    double x() const { return x_; }
    double& x() { return x_; }
    double y() const { return y_; }
    double& y() { return y_; }
    double z() const { return z_; }
    double& z() { return z_; }

    bool operator==(const Location& other) const;

    // Three-dimensional Euclidean distance.
    double distanceTo(const Location& other) const;

private:
    double x_;
    double y_;
    double z_;
};

}  // namespace vexa::core
