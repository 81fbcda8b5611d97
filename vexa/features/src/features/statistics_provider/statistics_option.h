// The running figures the controller keeps, named by number when the statistics feature asks for
// one.
#pragma once

#include <cstdint>

namespace vexa::features::statistics_provider {

enum StatisticsOption : std::int32_t {
    StatisticsSweepTimeMs = 0,
    StatisticsOdometry = 1,
    StatisticsSystemRunningTime = 2,
    StatisticsLocalTimeSinceEpoch = 3,
};

}  // namespace vexa::features::statistics_provider
