// JSON form of turning in place: the time-out when set, both switches always (read as false
// unless they are booleans).
#pragma once

#include "features/motion_planner/rotate_action_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::RotateActionOptions);

}  // namespace vexa::system::serialization::json
