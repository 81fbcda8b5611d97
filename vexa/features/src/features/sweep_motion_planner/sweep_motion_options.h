// Which regions a sweep covers and, when set, the spacing of its lanes.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/optional/optional.hpp>

namespace vexa::features {

struct SweepMotionOptions {
    std::vector<std::uint32_t> region_ids;
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<float> spacing{false, 0.0f};
};

}  // namespace vexa::features
