/*
 * Builds the JSON argument bodies that both transports send: an object for a move and for a remote
 * path search, and a two-element array for a map with a pose.
 */
#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"

#include <json/value.h>

#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/remote_path_finder.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {

Json::Value move_to(const std::vector<core::Location>& points,
                    const features::motion_planner::MoveOptions& options) {
    Json::Value args = members("points", points, "options", options);
    // Set only when the options carry a yaw; without one, the object holds just "points" and
    // "options".
    if (options.yaw) {
        // The controller's interface carries the yaw twice: inside "options" and beside them.
        args["yaw"] = *options.yaw;
    }
    return args;
}

Json::Value map_and_pose(const objects::MapPackage& package, const core::Pose& pose) {
    // The order of the append calls fixes the positions: the package at index 0, the pose at index
    // 1.
    Json::Value args(Json::arrayValue);
    args.append(arg(package));
    args.append(arg(pose));
    return args;
}

// The members are passed through unchanged, including map_is_update; only the pose is used twice.
Json::Value remote_path_search(const core::Location& begin, const core::Location& end,
                               const features::motion_planner::RemotePathFinderResource& resource) {
    // The request names the robot's pose beside the map's; the resource's one pose fills both.
    return members("begin", begin, "end", end, "eyeshot_map", resource.eyeshot_map,
                   "eyeshot_map_pose", resource.eyeshot_map_pose, "robot_pose",
                   resource.eyeshot_map_pose, "map_is_update", resource.map_is_update);
}

}  // namespace vexa::robot_platforms::detail
