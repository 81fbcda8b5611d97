// Reports of an auxiliary localisation source: its health, the events it raises (with free-form
// JSON data) and the pose it located the robot at.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "core/pose_variants.h"

namespace vexa::service {

struct AuxiliaryHealthInfo {
    std::int32_t error_level = 0;
    std::string message;
};

struct AuxiliaryEventInfo {
    std::int32_t type = 0;
    Json::Value data;  // any JSON value; the source defines its shape per event type
};

struct AuxiliaryLocationInfo {
    core::TimedPose current_pose;
    float quality = 0.0f;
    bool has_event = false;
    std::int32_t pose_type = 0;
};

}  // namespace vexa::service
