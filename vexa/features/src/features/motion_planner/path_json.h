// JSON forms of paths and remote path-search results: the points under "path_points" as
// [[x, y], ...] (null for no points); a read always gives a Path that holds a list.
#pragma once

#include "features/motion_planner/path.h"
#include "features/motion_planner/remote_path_finder.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::Path);
// "result_type" by name ("RemotePathFinderResultTypeUnknown", "...Success", "...Fail",
// "...Cancled", spelled as the robot spells it); other values write the Unknown name and any
// other text, a missing member included, reads Unknown.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::motion_planner::RemotePathFinderResult);

}  // namespace vexa::system::serialization::json
