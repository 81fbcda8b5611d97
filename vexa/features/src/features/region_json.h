// JSON form of a region: {"id", "label", "points" (the four corners as {"x", "y"}), "rad",
// "type", "number"}. The reader needs at least four corners and ignores any beyond them.
#pragma once

#include "features/region.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Fewer than four corners throw std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::Region);

}  // namespace vexa::system::serialization::json
