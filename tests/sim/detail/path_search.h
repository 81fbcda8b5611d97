// The simulated robot's path planner: a path from the robot to a target that crosses no virtual
// wall, found on a grid of 0.1 m cells when the straight way is walled off.
#pragma once

#include <vector>

#include "sim/robot_state.h"

namespace vexa::test::sim::detail {

// True when the segments a-b and c-d meet; touching counts as meeting.
bool segments_meet(const SimPose& a, const SimPose& b, const SimPose& c, const SimPose& d);

// The points from `from` to `to` (both included) along a way that crosses none of `walls`; no
// points when the walls close the target off. The grid spans the two ends and the walls with a
// margin of 1 m and has at most 400 cells a side, coarser cells for larger spans.
std::vector<SimPose> search_path(const SimPose& from, const SimPose& to,
                                 const std::vector<SimLine>& walls);

}  // namespace vexa::test::sim::detail
