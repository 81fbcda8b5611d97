// JSON forms of the geometry value types: locations, points, quaternions, poses, rectangles,
// lines (packed 20-byte records inside a byte-vector string) and the home and door descriptions.
#pragma once

#include <vector>

#include <json/value.h>
#include <Eigen/Core>

#include "core/door_desc.h"
#include "core/home_desc.h"
#include "core/line.h"
#include "core/location.h"
#include "core/point.h"
#include "core/pose.h"
#include "core/quaternion.h"
#include "core/rectangle.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Location);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Point);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Quaternion);
// One flat object: x, y, z, yaw, pitch, roll.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Pose);

// The readers also take the corner form {"min_x", "min_y", "max_x", "max_y"}, chosen when "x"
// is missing, null or an empty array or object.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_Rectangle<Eigen::Vector2f>);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_Rectangle<Eigen::Vector2i>);
// Written flat ("sx", "sy", "ex", "ey", "halfwidth"); read from {"start", "end", "half_width"}
// when both "start" and "end" are present. The bounding rectangle is left zero: call reset().
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>);

// A bare byte-vector string of one Line record; the reader wants exactly 20 bytes.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Line);
// Writes a bare byte-vector string of the records, but reads the enclosing object's "lines"
// member: callers store the written text under "lines" and hand the reader the whole object.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::core::Line>);
// Path points: [[x, y], ...] rounded to two decimals, z dropped; an empty list writes null.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::core::Location>);

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::HomeDesc);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DoorDesc);

}  // namespace vexa::system::serialization::json
