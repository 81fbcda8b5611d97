// JSON form of a bitmap map: {"real_x", "real_y", "dimension_x", "dimension_y", "resolution",
// "map_data" (the cells as a byte-vector string), "timestamp"}. Only the low 32 bits of the
// timestamp travel, as a JSON number. An empty handle writes null.
#pragma once

#include "features/location_provider/bitmap_map.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The reader throws std::invalid_argument when "map_data" is missing; the cell count is not
// compared with the dimension.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::BitmapMap);

}  // namespace vexa::system::serialization::json
