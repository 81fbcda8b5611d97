/*
 * Binds the camera description records and the two camera-keyed maps to JSON. Intrinsics nest
 * inside DepthCameraInfo as an object, and extrinsics go through the Eigen matrix form from
 * eigen_json. Each map is wrapped in a one-member object under "payload".
 */
#include "message/depth_camera/depth_camera_info_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::message::depth_camera::DepthCameraExtrinsicsMap;
using vexa::message::depth_camera::DepthCameraInfo;
using vexa::message::depth_camera::DepthCameraInfoMap;
using vexa::message::depth_camera::Intrinsics;

VEXA_JSON_RECORD(Intrinsics, intrinsics) {
    field("fx", intrinsics.fx);
    field("fy", intrinsics.fy);
    field("cx", intrinsics.cx);
    field("cy", intrinsics.cy);
}

VEXA_JSON_RECORD(DepthCameraInfo, info) {
    field("manufacturer", info.manufacturer);
    field("model", info.model);
    field("serialNumber", info.serialNumber);
    field("intrinsics", info.intrinsics);
    field("extrinsics", info.extrinsics);
    field("depthFrameWidth", info.depthFrameWidth);
    field("depthFrameHeight", info.depthFrameHeight);
    field("depthFps", info.depthFps);
    field("depthScale", info.depthScale);
}

// The camera maps travel under "payload", one member per camera (null for none).
VEXA_JSON_RECORD(DepthCameraInfoMap, cameras) {
    // The whole map is the member value, one entry per camera text. The extrinsics record below
    // differs only in the map's aligned allocator.
    field("payload", cameras);
}

VEXA_JSON_RECORD(DepthCameraExtrinsicsMap, cameras) {
    field("payload", cameras);
}

}  // namespace vexa::system::serialization::json
