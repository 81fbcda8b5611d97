// Where a neighbouring robot is, as handed to the controller for multi-robot scheduling.
#pragma once

#include <cstdint>
#include <string>

#include "core/pose.h"

namespace vexa::message::schedule {

struct NeighborRobotInfo {
    std::string device_id;
    core::Pose pose;
    float robot_size = 0.0f;
    std::int64_t timestamp = 0;
};

}  // namespace vexa::message::schedule
