// Reports of an auxiliary localisation source: its health, the events it raises (with free-form
// JSON data) and the pose it located the robot at.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "core/pose_variants.h"

namespace vexa::service {

// The mapping state of the auxiliary localisation source; the controller defines the values and
// the kit passes them through.
enum AuxiliaryMappingStatus : std::int32_t {};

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
