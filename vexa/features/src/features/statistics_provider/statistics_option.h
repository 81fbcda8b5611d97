// Which running figure of the robot a statistics request asks for.
#pragma once

#include <cstdint>

namespace vexa::features::statistics_provider {

// 0 sweep time in milliseconds, 1 odometry, 2 system running time, 3 local time since the epoch;
// travels as its integer value.
enum StatisticsOption : std::int32_t {};

}  // namespace vexa::features::statistics_provider
