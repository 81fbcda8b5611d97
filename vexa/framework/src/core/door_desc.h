// A door given as a segment from start to end with the controller's door type code.
// Plain aggregate; it travels only in its JSON form.
#pragma once

#include <cstdint>

#include <Eigen/Core>

namespace vexa::core {

struct DoorDesc {
    Eigen::Vector2f start = Eigen::Vector2f::Zero();
    Eigen::Vector2f end = Eigen::Vector2f::Zero();
    std::int32_t type = 0;
};

}  // namespace vexa::core
