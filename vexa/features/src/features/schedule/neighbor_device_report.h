// A neighbouring device's report for multi-robot scheduling: who, when, its status bits, size
// and motion.
#pragma once

#include <cstdint>

#include <boost/uuid/uuid.hpp>

#include "features/schedule/motion_status_report.h"

namespace vexa::features::schedule {

struct NeighborDeviceReport {
    boost::uuids::uuid device_id = boost::uuids::uuid();
    std::uint32_t timestamp = 0;
    std::uint32_t latency = 0;
    std::uint32_t status_flags = 0;  // passed through unchanged
    float robot_size = 0.0f;
    MotionStatusReport motion_status;
    std::uint64_t local_time = 0;
};

}  // namespace vexa::features::schedule
