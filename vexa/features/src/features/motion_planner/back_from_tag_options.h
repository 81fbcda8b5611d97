// How the robot backs away from a visual tag it moved to.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

#include "core/pose_variants.h"

namespace vexa::features::motion_planner {

struct BackFromTagOptions {
    std::int32_t backup_mode = 0;
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<float> backup_distance{false, 0.0f};
    boost::optional<float> back_up_angle{false, 0.0f};
    boost::optional<core::VisualTagPose> visual_tag_pose;
};

}  // namespace vexa::features::motion_planner
