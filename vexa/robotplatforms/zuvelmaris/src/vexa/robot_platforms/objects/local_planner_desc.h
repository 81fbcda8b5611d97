// The local planner's trajectories (the candidates' points in one list) and the one it chose.
#pragma once

#include <vector>

#include "core/location.h"

namespace vexa::robot_platforms::objects {

struct LocalPlannerDesc {
    std::vector<core::Location> trajectories;
    std::vector<core::Location> bestTrajectory;
};

}  // namespace vexa::robot_platforms::objects
