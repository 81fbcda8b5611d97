/*
 * pose_projection_turn turns the float offset with a sine and cosine passed in, so the
 * single-target, pose and batch overloads all share one rotation.
 */
#include "algorithm/pose_projection.h"

#include <cmath>

#include <Eigen/Core>

namespace vexa::algorithm {

namespace {

// The turn by -yaw, given sin(-yaw) and cos(yaw), in single precision.
void pose_projection_turn(float s, float c, const core::Location& origin,
                          const core::Location& target, Eigen::Vector2f& out) {
    Eigen::Vector2f offset;
    project(origin, target, offset);
    const float dx = offset[0];
    const float dy = offset[1];
    // Example: yaw π/2 gives s = −1 and c = 0, so an offset (0, 1) along the heading becomes (0·0
    // − (−1)·1, 0·1 + (−1)·0) = (1, 0), straight ahead.
    out[0] = c * dx - s * dy;
    out[1] = c * dy + s * dx;
}

}  // namespace

void project(const core::Location& origin, const core::Location& target, core::Location& out) {
    out.x() = target.x() - origin.x();
    out.y() = target.y() - origin.y();
}

void project(const core::Location& origin, const core::Location& target, Eigen::Vector2f& out) {
    out[0] = static_cast<float>(target.x() - origin.x());
    out[1] = static_cast<float>(target.y() - origin.y());
}

void project(const core::Location& origin, float yaw, const core::Location& target,
             Eigen::Vector2f& out) {
    pose_projection_turn(std::sin(-yaw), std::cos(yaw), origin, target, out);
}

void project(const core::Pose& pose, const core::Location& target, Eigen::Vector2f& out) {
    project(pose.location(), static_cast<float>(pose.yaw()), target, out);
}

void project(const core::Pose& pose, const core::Location& target, core::Location& out) {
    Eigen::Vector2f turned;
    project(pose, target, turned);
    // Only x and y are written, so out keeps the z it had on entry.
    out.x() = turned[0];
    out.y() = turned[1];
}

void project(const core::Pose& pose, const std::vector<core::Location>& targets,
             std::vector<Eigen::Vector2f>& out) {
    // The batch computes the narrowed yaw's sine and cosine once and reuses them for every target.
    const float yaw = static_cast<float>(pose.yaw());
    const float s = std::sin(-yaw);
    const float c = std::cos(yaw);
    out.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        pose_projection_turn(s, c, pose.location(), targets[i], out[i]);
    }
}

}  // namespace vexa::algorithm
