// JSON form of a private configuration item: {"type": n, "id", "config": the document as is}.
#pragma once

#include "features/system_resource/velmaris_private_config.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::VelmarisPrivateConfig);

}  // namespace vexa::system::serialization::json
