// JSON form of a point: {"x", "y"}, floats widened to reals.
#pragma once

#include "core/point.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Point);

}  // namespace vexa::system::serialization::json
