// Configuration form of a pose: {"x", "y", "z", "yaw", "pitch", "roll"} in metres and radians,
// each 0 when absent, without units.
#pragma once

#include "core/pose.h"
#include "system/config/config_parser.h"

namespace vexa::system::config {

VEXA_DECLARE_CONFIG_PARSER(vexa::core::Pose);

}  // namespace vexa::system::config
