// JSON form of a rectangle area: {"id", "rect", "usage", "metadata"} plus the legacy "type" that
// older peers read (0 for maintenance areas, the area type for schedule areas that carry one).
// The reader also takes the legacy form with "area" and a numeric "type".
#pragma once

#include "features/artifact_provider/rectangle_area.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::artifact_provider::RectangleArea);

}  // namespace vexa::system::serialization::json
