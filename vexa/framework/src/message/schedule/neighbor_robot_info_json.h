// JSON form of a neighbouring robot's position; the 64-bit timestamp travels as decimal text.
#pragma once

#include "message/schedule/neighbor_robot_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::schedule::NeighborRobotInfo);

}  // namespace vexa::system::serialization::json
