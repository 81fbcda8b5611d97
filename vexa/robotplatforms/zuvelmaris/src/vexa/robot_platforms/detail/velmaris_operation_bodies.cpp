#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"

#include <json/value.h>

#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/motion_planner/move_options_json.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {

Json::Value move_to(const std::vector<core::Location>& points,
                    const features::motion_planner::MoveOptions& options) {
    Json::Value args = members("points", points, "options", options);
    if (options.yaw) {
        args["yaw"] = *options.yaw;
    }
    return args;
}

Json::Value map_and_pose(const objects::MapPackage& package, const core::Pose& pose) {
    Json::Value args(Json::arrayValue);
    args.append(arg(package));
    args.append(arg(pose));
    return args;
}

}  // namespace vexa::robot_platforms::detail
