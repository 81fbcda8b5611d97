// JSON form of a home description: {"pose", "length", "name"}.
#pragma once

#include "core/home_desc.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::HomeDesc);

}  // namespace vexa::system::serialization::json
