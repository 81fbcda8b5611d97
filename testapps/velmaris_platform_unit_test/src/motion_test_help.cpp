/*
 * Holds the motion checks' failure text and the point one metre behind a pose.
 */
#include "motion_test_help.h"

#include <cmath>

const char* const kNoVelocityControlAction = " velocityControl gave no velocity-control action";

vexa::core::Location locationBehind(const vexa::core::Pose& pose) {
    const float yaw = static_cast<float>(pose.yaw());
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    // At yaw 0 the offset is (-1, 0); at yaw π/2 it is about (0, -1).
    const float offsetX = -1.0f * c - 0.0f * s;
    const float offsetY = -1.0f * s + 0.0f * c;
    return vexa::core::Location(pose.x() + offsetX, pose.y() + offsetY, pose.z());
}
