// JSON forms of going home. The flag is a strict name ("dock", "no_dock"): any other value,
// name or JSON kind throws std::invalid_argument "value".
#pragma once

#include "features/motion_planner/go_home_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::GoHomeFlag);
// Absent members keep their defaults; optional settings are read only from values of their kind.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::GoHomeOptions);

}  // namespace vexa::system::serialization::json
