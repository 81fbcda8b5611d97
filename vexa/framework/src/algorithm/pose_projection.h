// A target location expressed relative to an origin: as a plain offset, or as seen from a robot
// standing at the origin and facing its heading (straight ahead is +x, to the left is +y). Pure
// computations: each overload writes only its last argument, and a Location result keeps its z.
#pragma once

#include <vector>

#include "core/eigen_fwd.h"
#include "core/location.h"
#include "core/pose.h"

namespace vexa::algorithm {

// target - origin in x and y.
void project(const core::Location& origin, const core::Location& target, core::Location& out);
// The same offset, each component computed in double and stored as float.
void project(const core::Location& origin, const core::Location& target, Eigen::Vector2f& out);
// The offset turned by -yaw, in single precision.
void project(const core::Location& origin, float yaw, const core::Location& target,
             Eigen::Vector2f& out);
// The heading form with the pose's location as origin and its yaw narrowed to float.
void project(const core::Pose& pose, const core::Location& target, Eigen::Vector2f& out);
void project(const core::Pose& pose, const core::Location& target, core::Location& out);
// One result per target, in order; `out` is resized to the number of targets.
void project(const core::Pose& pose, const std::vector<core::Location>& targets,
             std::vector<Eigen::Vector2f>& out);

}  // namespace vexa::algorithm
