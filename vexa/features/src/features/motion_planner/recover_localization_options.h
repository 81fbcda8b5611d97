// How the robot may move while it relocalises, for how long, and an optional observation to
// start from. Only the set settings are sent.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

#include "features/system_resource/laser_scan.h"

namespace vexa::features::motion_planner {

enum RecoverLocalizationMovement : std::int32_t {
    RecoverLocalizationMovementUnknown = 0,
    RecoverLocalizationMovementNoMove = 1,
    RecoverLocalizationMovementRotateOnly = 2,
    RecoverLocalizationMovementAny = 3,
};

struct RecoverLocalizationOptions {
    explicit RecoverLocalizationOptions(boost::optional<int> maxRecoverTime = boost::none)
        : max_recover_time(maxRecoverTime) {}

    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<std::int32_t> max_recover_time{false, 0};
    boost::optional<RecoverLocalizationMovement> recover_movement_type{
        false, RecoverLocalizationMovementUnknown};
    boost::optional<system_resource::LaserScan> observation;
};

}  // namespace vexa::features::motion_planner
