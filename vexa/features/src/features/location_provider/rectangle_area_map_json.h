// JSON form of a rectangle-area map: {"timestamp" (decimal text), "id", "areas" (the rectangle
// area forms, [] for none)}.
#pragma once

#include "features/location_provider/rectangle_area_map.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Elements of "areas" that do not read as rectangle areas are skipped; the others are kept.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::RectangleAreaMap);

}  // namespace vexa::system::serialization::json
