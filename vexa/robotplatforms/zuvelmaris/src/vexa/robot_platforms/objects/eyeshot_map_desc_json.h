// JSON form of EyeshotMapDesc: {"eyeshot_map", "map_pose", "map_robot_pose"}. Controllers name
// the pose by either key, so the writer writes it under both and the reader takes "map_pose",
// else "map_robot_pose", else keeps the zero pose.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/objects/eyeshot_map_desc.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::EyeshotMapDesc);

}  // namespace vexa::system::serialization::json
