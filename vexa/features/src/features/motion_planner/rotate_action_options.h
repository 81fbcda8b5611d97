// Options of turning in place.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

namespace vexa::features::motion_planner {

struct RotateActionOptions {
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<std::int32_t> timeout_in_ms{false, 0};
    bool if_rotate_circumcircle_collide = false;
    bool wait_after_can_rotate = false;
};

}  // namespace vexa::features::motion_planner
