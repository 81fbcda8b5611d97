// What the controller reports about each depth camera: identity, intrinsics, mounting extrinsics
// and depth stream format. Cameras are keyed by a text that identifies them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <Eigen/Core>
#include <Eigen/StdVector>

namespace vexa::message::depth_camera {

struct Intrinsics {
    float fx = 0.0f;  // focal lengths, pixels
    float fy = 0.0f;
    float cx = 0.0f;  // principal point, pixels
    float cy = 0.0f;
};

struct DepthCameraInfo {
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
    Intrinsics intrinsics;
    Eigen::Matrix4d extrinsics = Eigen::Matrix4d::Identity();
    std::int32_t depthFrameWidth = 0;
    std::int32_t depthFrameHeight = 0;
    std::int32_t depthFps = 0;
    float depthScale = 0.001f;  // metres per depth unit
};

typedef std::map<std::string, DepthCameraInfo> DepthCameraInfoMap;
typedef std::map<std::string, Eigen::Matrix4d, std::less<std::string>,
                 Eigen::aligned_allocator<std::pair<const std::string, Eigen::Matrix4d>>>
    DepthCameraExtrinsicsMap;

}  // namespace vexa::message::depth_camera
