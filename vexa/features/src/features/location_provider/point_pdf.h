// A point with an uncertainty radius, as carried by points maps and the auxiliary localisation:
// the point lies within circular_error_probability metres of its location.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/location.h"

namespace vexa::features::location_provider {

class PointPDF {
public:
    PointPDF() : id_(0), circular_error_probability_(0) {}

    std::uint32_t id() const { return id_; }
    std::uint32_t& id() { return id_; }
    const core::Location& location() const { return location_; }
    core::Location& location() { return location_; }
    float circular_error_probability() const { return circular_error_probability_; }
    float& circular_error_probability() { return circular_error_probability_; }
    const std::vector<std::string>& tags() const { return tags_; }
    std::vector<std::string>& tags() { return tags_; }

    bool operator==(const PointPDF& other) const {
        return id_ == other.id_ && location_ == other.location_ &&
               circular_error_probability_ == other.circular_error_probability_ &&
               tags_ == other.tags_;
    }

private:
    std::uint32_t id_;
    core::Location location_;
    float circular_error_probability_;
    std::vector<std::string> tags_;
};

}  // namespace vexa::features::location_provider
