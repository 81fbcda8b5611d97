// How the robot returns home: onto its dock or only near it, with the move options of the way
// there and the settings sent only when set.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

#include "features/motion_planner/move_options.h"

namespace vexa::features::motion_planner {

enum GoHomeFlag : std::int32_t {
    GoHomeFlagDock = 0,
    GoHomeFlagNoDock = 1,
};

struct GoHomeOptions {
    GoHomeOptions() {}
    // stop_distance_if_no_dock stays unset.
    GoHomeOptions(GoHomeFlag goHomeFlag, MoveOptions moveOptions, bool backToLanding,
                  int chargingRetryCount)
        : flag(goHomeFlag),
          move_options(moveOptions),
          back_to_landing(backToLanding),
          charging_retry_count(chargingRetryCount) {}

    GoHomeFlag flag = GoHomeFlagDock;
    MoveOptions move_options;
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<bool> back_to_landing{false, false};
    boost::optional<std::int32_t> charging_retry_count{false, 0};
    boost::optional<float> stop_distance_if_no_dock{false, 0.0f};
};

}  // namespace vexa::features::motion_planner
