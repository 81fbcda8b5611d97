// JSON form of LocalCostMapDesc: {"costmap", "pose", "valid_boundary"}.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/objects/local_cost_map_desc.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::LocalCostMapDesc);

}  // namespace vexa::system::serialization::json
