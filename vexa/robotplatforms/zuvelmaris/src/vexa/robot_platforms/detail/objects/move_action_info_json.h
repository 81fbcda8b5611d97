// JSON form of MoveActionInfo: {"timestamp", "id", "action_name", "action_type"}.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/move_action_info.h"

namespace vexa::system::serialization::json {

// The timestamp is a plain unsigned 32-bit number, not the decimal text of other 64-bit values;
// a larger or negative number fails to read.
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::MoveActionInfo);

}  // namespace vexa::system::serialization::json
