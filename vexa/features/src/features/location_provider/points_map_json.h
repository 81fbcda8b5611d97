// JSON form of a points map: {"points": [point, ...]}. The timestamp is not written, but the
// reader takes "timestamp" (a JSON number) when present; the resolution is the default.
#pragma once

#include "features/location_provider/points_map.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// A missing or non-array "points" reads as a map without points.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::PointsMap);

}  // namespace vexa::system::serialization::json
