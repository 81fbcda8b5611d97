// JSON forms of a location ({"x", "y", "z"}) and of the point list of a path.
#pragma once

#include <vector>

#include "core/location.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Location);
// Path points: [[x, y], ...] rounded to two decimals, z dropped; an empty list writes null.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::core::Location>);

}  // namespace vexa::system::serialization::json
