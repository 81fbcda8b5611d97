// JSON forms of relocalisation. The movement is a lenient name ("NoMove", "RotateOnly", "Any";
// anything else is written "Unknown" and any other text or JSON kind reads Unknown).
#pragma once

#include "features/motion_planner/recover_localization_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::RecoverLocalizationMovement);
// Only set members are written, so options with none set are written as null. A present
// "recover_movement_type" is always taken; "max_recover_time" only from a number.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::RecoverLocalizationOptions);

}  // namespace vexa::system::serialization::json
