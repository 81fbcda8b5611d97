// JSON form of an artifact usage: its name as a JSON string ("virtual_wall", ...). Both
// directions throw std::invalid_argument "value" for a usage without a name.
#pragma once

#include "features/artifact_provider/artifact_usage.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::artifact_provider::ArtifactUsage);

}  // namespace vexa::system::serialization::json
