// JSON form of a map of any representation: the typed map's form plus "type" (the MapType). The
// reader picks the form by "type": 1 points, 2 image features, 3 rectangle areas, anything else
// (or no "type") a bitmap. An empty handle writes null.
#pragma once

#include "features/location_provider/map.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::Map);

}  // namespace vexa::system::serialization::json
