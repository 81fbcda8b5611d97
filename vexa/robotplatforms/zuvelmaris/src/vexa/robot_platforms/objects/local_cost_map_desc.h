// The local planner's cost map around the robot: the sparse byte grid, its pose and the cell
// rectangle that holds valid costs.
#pragma once

#include <Eigen/Core>

#include "core/pose.h"
#include "core/rectangle.h"
#include "vexa/robot_platforms/objects/sparse_grid_map_2d.h"

namespace vexa::robot_platforms::objects {

struct LocalCostMapDesc {
    SparseGridMap2D<unsigned char, 32> costmap;
    core::Pose pose;
    core::detail::_Rectangle<Eigen::Vector2i> validBoundary;
};

}  // namespace vexa::robot_platforms::objects
