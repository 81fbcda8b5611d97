// JSON form of a pose: one flat object {"x", "y", "z", "yaw", "pitch", "roll"}.
#pragma once

#include "core/pose.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Pose);

}  // namespace vexa::system::serialization::json
