// What the controller's diagnosis reports carry: scan points seen by the lidar and the depth
// cameras with the pose they were seen from, one sensor's state, internal system events and the
// places where the map and the surroundings disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "core/pose.h"
#include "core/rectangle.h"

namespace vexa::core {

struct DiagnosisInfoScanData {
    float dist = 0.0f;
    float angle = 0.0f;
};

struct DiagnosisInfoDepthCamScanData {
    float dist = 0.0f;
    float angle = 0.0f;
    float height = 0.0f;
    float safe_distance = 0.0f;
};

struct DiagnosisInfoLidarScan {
    std::vector<DiagnosisInfoScanData> scan;
    Pose pose;
};

struct DiagnosisInfoDepthCameraScan {
    std::vector<DiagnosisInfoDepthCamScanData> scan;
    Pose pose;
};

struct DiagnosisInfoSensor {
    std::uint32_t sensor_id = 0;
    std::string sensor_type;  // free text naming the kind of sensor
    Pose pose;
    float dist = 0.0f;
    bool valid = false;
};

// The controller's internal system events; the kit names none of them and passes the numbers on.
enum InternalSystemEvent : std::int32_t {};

struct DiagnosisInfoInternalSystemEvent {
    InternalSystemEvent internalSystemEvent = InternalSystemEvent();
};

struct DiagnosisInfoMapDiscrepancy {
    std::vector<Eigen::Vector2i> indexes;  // grid cells
    std::vector<detail::_Rectangle<Eigen::Vector2f>> areas;
    std::string task;
};

}  // namespace vexa::core
