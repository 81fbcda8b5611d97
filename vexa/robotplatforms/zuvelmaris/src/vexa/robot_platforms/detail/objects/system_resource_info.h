// One power and temperature snapshot of the robot.
#pragma once

#include <cstdint>

namespace vexa::robot_platforms::detail::objects {

struct SystemResourceInfo {
    std::int32_t batteryPercentage = 0;
    // Whole degrees; the controller sends tenths.
    std::int32_t boardTemperature = 0;
    bool isCharging = false;
    bool dcInConnected = false;
    bool onDock = false;
};

}  // namespace vexa::robot_platforms::detail::objects
