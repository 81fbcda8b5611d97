// JSON forms of the depth-camera descriptions and of the camera-keyed maps the controller
// exchanges ({"payload": {camera: ...}}, {"payload": null} when empty).
#pragma once

#include "message/depth_camera/depth_camera_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::Intrinsics);
// Read from the default record: a missing "extrinsics" stays the identity, but a missing
// "depthScale" reads 0.
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::DepthCameraInfo);
// A "payload" that is neither object nor null throws the library's logic error.
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::DepthCameraInfoMap);
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::DepthCameraExtrinsicsMap);

}  // namespace vexa::system::serialization::json
