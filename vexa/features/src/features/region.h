// A named area of the region operations: four corner points, a radius, a type and a number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <Eigen/Core>

namespace vexa::features {

// Each member has a const getter and a non-const getter that returns a reference; the JSON record
// reads straight into the region through these references.
class Region {
public:
    // Eigen vectors are not zeroed on construction, so the corners are filled explicitly to make a
    // default region compare equal to another default one.
    Region() : id_(0), points_(), rad_(0), type_(0), number_(0) {
        points_.fill(Eigen::Vector2f::Zero());
    }

    std::uint32_t id() const { return id_; }
    std::uint32_t& id() { return id_; }
    const std::string& label() const { return label_; }
    std::string& label() { return label_; }
    const std::array<Eigen::Vector2f, 4>& points() const { return points_; }
    std::array<Eigen::Vector2f, 4>& points() { return points_; }
    float rad() const { return rad_; }
    float& rad() { return rad_; }
    std::int32_t type() const { return type_; }
    std::int32_t& type() { return type_; }
    std::int32_t number() const { return number_; }
    std::int32_t& number() { return number_; }

    // Floats are compared exactly, so corners or radii that differ only by rounding make two
    // regions unequal.
    bool operator==(const Region& other) const {
        return id_ == other.id_ && label_ == other.label_ && points_ == other.points_ &&
               rad_ == other.rad_ && type_ == other.type_ && number_ == other.number_;
    }

private:
    std::uint32_t id_;
    std::string label_;
    // Always exactly four corners; the JSON reader fills all four or throws.
    std::array<Eigen::Vector2f, 4> points_;
    float rad_;
    std::int32_t type_;
    // Held signed, but the JSON form writes it unsigned.
    std::int32_t number_;
};

}  // namespace vexa::features
