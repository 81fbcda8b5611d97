// One private configuration item of the robot: its group, id and the configuration document.
#pragma once

#include <string>

#include <json/value.h>

#include "features/system_resource/system_resource_codes.h"

namespace vexa::features::system_resource {

struct VelmarisPrivateConfig {
    PrivateConfigType type = PrivateConfigType();
    std::string id;
    Json::Value config;
};

}  // namespace vexa::features::system_resource
