// JSON form of the velocity-control flag: a strict name ("monitored_by_localization_quality",
// "not_monitored"); any other value, name or JSON kind throws std::invalid_argument "value".
#pragma once

#include "features/motion_planner/motion_planner_codes.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::VelocityControlFlag);

}  // namespace vexa::system::serialization::json
