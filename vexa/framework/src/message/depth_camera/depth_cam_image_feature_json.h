// JSON form of a depth image snapshot: {"cameraDesp", "depthData": byte-vector string}.
#pragma once

#include "message/depth_camera/depth_cam_image_feature.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// A missing or non-string "depthData" throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::DepthCamImageFeature);

}  // namespace vexa::system::serialization::json
