// How far the robot base moved between two estimates: position and heading differences.
#pragma once

#include <Eigen/Core>

namespace vexa::message::base {

struct MovementEstimation {
    Eigen::Vector2f positionDifference = Eigen::Vector2f::Zero();
    float angularDifference = 0.0f;
};

}  // namespace vexa::message::base
