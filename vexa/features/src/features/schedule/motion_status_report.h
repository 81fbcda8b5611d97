// A robot's motion as reported for multi-robot scheduling: where it is, how fast it moves and
// the path ahead of it.
#pragma once

#include <vector>

#include <Eigen/Core>

namespace vexa::features::schedule {

struct MotionStatusReport {
    float x = 0.0f;
    float y = 0.0f;
    float yaw = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float omega = 0.0f;
    std::vector<Eigen::Vector2f> path_points;
};

}  // namespace vexa::features::schedule
