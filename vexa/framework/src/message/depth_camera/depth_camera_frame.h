// One depth image of a camera and the mounting and filter settings with which it is flattened
// into a laser-like scan (algorithm/scan_projection.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/pose.h"

namespace vexa::message::depth_camera {

struct DepthCameraFrame {
    float minDepth = 0.0f;  // smallest valid depth, metres
    float maxDepth = 0.0f;  // largest valid depth, metres
    // Vertical angle of the upper image edge to the optical axis (negative upwards) and of the
    // lower edge (positive downwards), radians.
    float minVerticalAngle = 0.0f;
    float maxVerticalAngle = 0.0f;
    // Bearings of the rightmost and the leftmost column, radians, positive to the left.
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    // Row by row, `width` per row, top row first; metres along the optical axis.
    std::vector<float> depths;
};

// Named like the configuration keys they are read from.
struct DepthCameraTransformParameters {
    // Whether the height-aware projection applies to this camera; the caller decides.
    bool enable_use_filter = false;
    // Runs the 3 by 3 despeckling filter before projecting.
    bool enable_use_morphology_filter = false;
    // Camera pose on the robot; z is the mounting height.
    core::Pose installation_pose;
    // Band of point heights above the floor that is kept, metres.
    float min_filter_height = 0.0f;
    float max_filter_height = 0.0f;
    // Reverses the sign of the vertical term in a point's height (cameras mounted upside down).
    bool inversion = false;
};

}  // namespace vexa::message::depth_camera
