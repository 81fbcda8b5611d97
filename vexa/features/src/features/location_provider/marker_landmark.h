// One marker landmark decoded from the feature bytes of a marker image-features map (feature type
// 2): two identifying numbers, the marker's position and orientation, a label and a pose that the
// decoder leaves for the caller to fill.
#pragma once

#include <cstdint>
#include <string>

#include "core/location.h"
#include "core/pose.h"
#include "core/quaternion.h"

namespace vexa::features::location_provider::detail {

struct MarkerLandmark {
    std::uint64_t key = 0;
    std::uint32_t code = 0;
    core::Location position;
    core::Quaternion orientation;
    std::string label;
    core::Pose pose;
};

}  // namespace vexa::features::location_provider::detail
