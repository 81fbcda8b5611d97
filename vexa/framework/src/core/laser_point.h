// One laser range reading: distance (metres) at an angle (radians), with a validity flag.
#pragma once

namespace vexa::core {

class LaserPoint {
public:
    // A reading nobody filled in is not a measurement, so it starts invalid.
    LaserPoint() : distance_(0), angle_(0), valid_(false) {}
    LaserPoint(float distance, float angle, bool valid)
        : distance_(distance), angle_(angle), valid_(valid) {}

    float distance() const { return distance_; }
    float& distance() { return distance_; }
    float angle() const { return angle_; }
    float& angle() { return angle_; }
    bool valid() const { return valid_; }
    bool& valid() { return valid_; }

private:
    float distance_;
    float angle_;
    bool valid_;
};

}  // namespace vexa::core
