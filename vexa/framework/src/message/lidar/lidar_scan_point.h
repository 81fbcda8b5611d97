// One lidar reading. The label is in-process only: no serialized form carries it.
#pragma once

#include <string>

namespace vexa::message::lidar {

struct LidarScanPoint {
    float distance = 0.0f;
    float angle = 0.0f;
    bool valid = false;
    std::string label;
};

}  // namespace vexa::message::lidar
