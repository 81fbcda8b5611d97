// Configuration forms of core value types: a pose {"x", "y", "z", "yaw", "pitch", "roll"} (metres
// and radians, each 0 when absent) and an axis-aligned float rectangle {"x", "y", "width",
// "height"} whose size is required.
#pragma once

#include <Eigen/Core>

#include "core/pose.h"
#include "core/rectangle.h"
#include "system/config/config_parser.h"

namespace vexa::system::config {

VEXA_DECLARE_CONFIG_PARSER(vexa::core::Pose);
// Without "width" or "height" the parse fails quietly and leaves the rectangle unchanged.
VEXA_DECLARE_CONFIG_PARSER(vexa::core::detail::_Rectangle<Eigen::Vector2f>);

}  // namespace vexa::system::config
