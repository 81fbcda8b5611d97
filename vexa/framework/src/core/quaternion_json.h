// JSON form of a quaternion: {"x", "y", "z", "w"}; a missing member reads 0, so a missing
// quaternion is all zeros, not the identity.
#pragma once

#include "core/quaternion.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Quaternion);

}  // namespace vexa::system::serialization::json
