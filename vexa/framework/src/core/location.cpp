/*
 * A location with exact member-wise equality and a three-dimensional Euclidean distance.
 */
#include "core/location.h"

#include <cmath>

namespace vexa::core {

Location::Location() : x_(0), y_(0), z_(0) {}

Location::Location(double x, double y, double z) : x_(x), y_(y), z_(z) {}

bool Location::operator==(const Location& other) const {
    // The comparison is exact, so values differing only by rounding, such as 0.1+0.2 and 0.3, are
    // unequal, and a NaN coordinate never compares equal.
    return x_ == other.x_ && y_ == other.y_ && z_ == other.z_;
}

double Location::distanceTo(const Location& other) const {
    const double dx = x_ - other.x_;
    const double dy = y_ - other.y_;
    const double dz = z_ - other.z_;
    // z takes part, so (0,0,0) to (3,4,0) is 5, and (0,0,0) to (0,0,2) is 2.
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace vexa::core
