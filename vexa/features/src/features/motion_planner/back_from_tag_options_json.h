// JSON form of backing away from a visual tag: the mode always, the rest when set.
#pragma once

#include "features/motion_planner/back_from_tag_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// "backup_distance" is read only from a number; "back_up_angle" whenever present.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::BackFromTagOptions);

}  // namespace vexa::system::serialization::json
