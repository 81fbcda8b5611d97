// JSON form of a door description: {"start", "end"} as vectors and the integer "type".
#pragma once

#include "core/door_desc.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DoorDesc);

}  // namespace vexa::system::serialization::json
