// Flattening a depth frame into a laser-like scan for obstacle avoidance, and moving such a scan
// from the camera's frame into the robot's. Pure computations: no state, no logging, no failures.
// Each function resizes `points` itself; earlier contents are overwritten.
#pragma once

#include <vector>

#include "core/pose.h"
#include "message/depth_camera/depth_camera_frame.h"
#include "message/depth_camera/flatten_depth_camera_scan_point.h"

namespace vexa::algorithm {

// One point per image column with the column's nearest valid return; the camera's mounting is
// not taken into account. Columns without a return keep distance 0 and an evenly spaced bearing
// from maxAngle (column 0) to minAngle (last column).
void project(const message::depth_camera::DepthCameraFrame& frame,
             std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points);

// One point per column from the camera's mounting height and pitch: returns outside the height
// band are dropped, and each kept point carries its height and blind distance.
void project(const message::depth_camera::DepthCameraFrame& frame,
             const message::depth_camera::DepthCameraTransformParameters& parameters,
             std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points);

// The same physics for a strongly pitched camera, binned into whole degrees of bearing and
// trimmed to the bins the camera sees (one bin past the rightmost column). A pitch or vertical
// field of view beyond a quarter turn leaves `points` untouched.
void projectWithPitch(const message::depth_camera::DepthCameraFrame& frame,
                      const message::depth_camera::DepthCameraTransformParameters& parameters,
                      std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points);

// Rotates and shifts the points by the camera's installation pose (x, y and yaw) and corrects
// their blind distances by the camera's offset along its axis.
void transformScanDataByDevicePose(
    std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points, core::Pose pose);

}  // namespace vexa::algorithm
