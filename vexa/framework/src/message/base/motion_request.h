// A velocity command for the robot base.
#pragma once

#include <Eigen/Core>

namespace vexa::message::base {

struct MotionRequest {
    Eigen::Vector2f linearSpeed = Eigen::Vector2f::Zero();
    float angularSpeed = 0.0f;
};

}  // namespace vexa::message::base
