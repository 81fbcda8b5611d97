// Request bodies that both transports build alike from several arguments, kept here so that the
// line-protocol commands and the REST operations cannot drift apart. Include it from the source
// file that builds requests.
#pragma once

#include <vector>

#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::robot_platforms::detail {

namespace objects {
class MapPackage;
}

// {"points", "options"}, and the yaw of options that hold one a second time beside them as "yaw".
Json::Value move_to(const std::vector<core::Location>& points,
                    const features::motion_planner::MoveOptions& options);

// [package, pose]: the map with the pose the robot takes on it, the package first.
Json::Value map_and_pose(const objects::MapPackage& package, const core::Pose& pose);

// The remote path search: {"begin", "end", "eyeshot_map", "eyeshot_map_pose", "map_is_update",
// "robot_pose"}; the resource holds one pose, sent as the map's pose and as the robot's.
Json::Value remote_path_search(const core::Location& begin, const core::Location& end,
                               const features::motion_planner::RemotePathFinderResource& resource);

}  // namespace vexa::robot_platforms::detail
