#include "message/depth_camera/depth_camera_info_json.h"

#include "system/serialization/json_record.h"
#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {

using vexa::message::depth_camera::DepthCameraExtrinsicsMap;
using vexa::message::depth_camera::DepthCameraInfo;
using vexa::message::depth_camera::DepthCameraInfoMap;
using vexa::message::depth_camera::Intrinsics;

namespace {

template <typename Map>
Json::Value write_camera_map(const Map& cameras) {
    Json::Value result;
    Json::Value& payload = result["payload"];  // stays null for no cameras
    for (const auto& [camera, value] : cameras) {
        payload[camera] = Serializer<typename Map::mapped_type>::serialize(value);
    }
    return result;
}

template <typename Map>
Map read_camera_map(const Json::Value& json) {
    const Json::Value& payload = json["payload"];
    Map cameras;
    if (payload.isNull()) {
        return cameras;
    }
    for (const std::string& camera : payload.getMemberNames()) {
        cameras.emplace(camera,
                        Serializer<typename Map::mapped_type>::deserialize(payload[camera]));
    }
    return cameras;
}

}  // namespace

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

Json::Value Serializer<DepthCameraInfoMap>::serialize(const DepthCameraInfoMap& value) {
    return write_camera_map(value);
}

DepthCameraInfoMap Serializer<DepthCameraInfoMap>::deserialize(const Json::Value& value) {
    return read_camera_map<DepthCameraInfoMap>(value);
}

Json::Value Serializer<DepthCameraExtrinsicsMap>::serialize(const DepthCameraExtrinsicsMap& value) {
    return write_camera_map(value);
}

DepthCameraExtrinsicsMap Serializer<DepthCameraExtrinsicsMap>::deserialize(
    const Json::Value& value) {
    return read_camera_map<DepthCameraExtrinsicsMap>(value);
}

}  // namespace vexa::system::serialization::json
