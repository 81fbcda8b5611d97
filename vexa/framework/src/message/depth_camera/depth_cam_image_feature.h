// One depth image snapshot as the controller returns it: which camera, and the raw depth bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::message::depth_camera {

struct DepthCamImageFeature {
    std::string cameraDesp;  // describes the camera
    std::vector<std::uint8_t> depthData;
};

}  // namespace vexa::message::depth_camera
