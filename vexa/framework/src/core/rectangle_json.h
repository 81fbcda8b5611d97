// JSON forms of the axis-aligned rectangles ({"x", "y", "width", "height"}) and of the oriented
// rectangle (flat {"sx", "sy", "ex", "ey", "halfwidth"}).
#pragma once

#include "core/rectangle.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The readers also take the corner form {"min_x", "min_y", "max_x", "max_y"}, chosen when "x"
// is missing, null or an empty array or object.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_Rectangle<Eigen::Vector2f>);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_Rectangle<Eigen::Vector2i>);
// Written flat; read from {"start", "end", "half_width"} when both "start" and "end" are
// present. The bounding rectangle is left zero: call reset().
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>);

}  // namespace vexa::system::serialization::json
