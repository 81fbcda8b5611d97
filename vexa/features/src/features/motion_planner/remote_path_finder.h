// Path search done by a remote planner: what the robot hands it (the local map around the robot,
// where that map lies, whether it changed) and what it answers.
#pragma once

#include <cstdint>

#include "core/pose.h"
#include "features/location_provider/bitmap_map.h"
#include "features/motion_planner/path.h"

namespace vexa::features::motion_planner {

// Spelled as the robot spells them.
enum RemotePathFinderResultType : std::int32_t {
    RemotePathFinderResultTypeUnknown = 0,
    RemotePathFinderResultTypeSuccess = 1,
    RemotePathFinderResultTypeFail = 2,
    RemotePathFinderResultTypeCancled = 3,
};

struct RemotePathFinderResource {
    location_provider::BitmapMap eyeshot_map;
    core::Pose eyeshot_map_pose;
    bool map_is_update = false;
};

struct RemotePathFinderResult {
    Path path;
    RemotePathFinderResultType result_type = RemotePathFinderResultTypeUnknown;
};

}  // namespace vexa::features::motion_planner
