// JSON forms of the move options. Flags travel as an array of names in bit order ("appending",
// "milestone", "no_smooth", "key_points", "precise", "with_yaw", "return_unreachable_directly",
// "key_points_with_oa", "fail_retry_count", "find_path_ignoring_dynamic_obstacles").
#pragma once

#include "features/motion_planner/move_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Bits without a name are not written. The reader takes the known names from an array and
// skips everything else; a value that is not an array gives no flags.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::MoveOptionFlag);
// "flags" and "mode" always, the optional settings when set. Reading keeps the defaults of
// absent members, takes each optional setting only from a value of its kind, and turns mode 0
// with the key-points flag into mode 1 (2 with key_points_with_oa as well).
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::MoveOptions);

}  // namespace vexa::system::serialization::json
