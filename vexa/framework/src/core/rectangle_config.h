// Configuration form of the axis-aligned float rectangle: {"x", "y", "width", "height"}; x and y
// are 0 when absent, the size is required.
#pragma once

#include <Eigen/Core>

#include "core/rectangle.h"
#include "system/config/config_parser.h"

namespace vexa::system::config {

// Without "width" or "height" the parse fails quietly and leaves the rectangle unchanged.
VEXA_DECLARE_CONFIG_PARSER(vexa::core::detail::_Rectangle<Eigen::Vector2f>);

}  // namespace vexa::system::config
