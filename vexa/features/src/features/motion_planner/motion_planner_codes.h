// Motion-planner codes that travel as names or as plain numbers: whether velocity control is
// watched by localisation quality, and what an occupancy check tests (numbers the robot defines).
#pragma once

#include <cstdint>

namespace vexa::features::motion_planner {

enum VelocityControlFlag : std::int32_t {
    VelocityControlFlagMonitoredByLocalizationQuality = 0,
    VelocityControlFlagNotMonitored = 1,
};

enum CheckOccupiedKinds : std::int32_t {};

}  // namespace vexa::features::motion_planner
