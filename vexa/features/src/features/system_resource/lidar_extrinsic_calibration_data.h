// Movement pairs from which the lidar's mounting is calibrated: the lidar's own movement
// estimates and the base's, named after the keys the robot uses for them.
#pragma once

#include <vector>

#include "message/base/movement_estimation.h"

namespace vexa::features::system_resource {

struct LidarExtrinsicCalibrationData {
    std::vector<message::base::MovementEstimation> tlklkp;
    std::vector<message::base::MovementEstimation> tbkbkp;
};

}  // namespace vexa::features::system_resource
