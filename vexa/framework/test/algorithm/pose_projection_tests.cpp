// Projection of a target location into the frame of an origin: plain offsets, and offsets seen
// from an origin turned by a heading, given as a yaw or as a pose.
#include <gtest/gtest.h>
#include <Eigen/Core>

#include "algorithm/pose_projection.h"
#include "core/location.h"
#include "core/pose.h"
#include "core/rotation.h"

namespace vexa::algorithm::test {
namespace {

using vexa::core::Location;

const float kCoordinateThreshold = 0.0001f;

// Headings in single precision, as a controller reports them.
const float kPoseProjectionHalfPi = 1.5707963705062866f;
const float kPoseProjectionPi = 3.1415927410125732f;

// Checks both coordinates of `result` against the expected values, as written.
#define POSE_PROJECTION_ASSERT(expectedX, expectedY)          \
    ASSERT_NEAR(expectedX, result.x(), kCoordinateThreshold); \
    ASSERT_NEAR(expectedY, result.y(), kCoordinateThreshold)

}  // namespace

TEST(PoseProjection, relativeLocation) {
    const Location o(0, 0, 0);
    const Location p(1, 2, 0);
    const Location q(2, 1, 0);
    Location result;
    project(o, p, result);
    POSE_PROJECTION_ASSERT(1, 2);
    project(p, q, result);
    POSE_PROJECTION_ASSERT(1, -1);
}

TEST(PoseProjection, relativeLocationV2f) {
    const Location o(0, 0, 0);
    const Location p(1, 2, 0);
    const Location q(2, 1, 0);
    Eigen::Vector2f result;
    project(o, p, result);
    POSE_PROJECTION_ASSERT(1, 2);
    project(p, q, result);
    POSE_PROJECTION_ASSERT(1, -1);
}

// Seen from (1, 1) facing each heading: a target straight ahead lies on +x, one to the left on +y.
TEST(PoseProjection, relativeLocationWithYaw) {
    const Location h(1, 1, 0);
    const Location p(1, 2, 0);
    const Location q(2, 1, 0);
    Eigen::Vector2f result;
    project(h, 0.0f, p, result);
    POSE_PROJECTION_ASSERT(0, 1);
    project(h, 0.0f, q, result);
    POSE_PROJECTION_ASSERT(1, 0);
    project(h, kPoseProjectionHalfPi, p, result);
    POSE_PROJECTION_ASSERT(1, 0);
    project(h, kPoseProjectionHalfPi, q, result);
    POSE_PROJECTION_ASSERT(0, -1);
    project(h, -kPoseProjectionHalfPi, p, result);
    POSE_PROJECTION_ASSERT(-1, 0);
    project(h, -kPoseProjectionHalfPi, q, result);
    POSE_PROJECTION_ASSERT(0, 1);
    project(h, kPoseProjectionPi, p, result);
    POSE_PROJECTION_ASSERT(0, -1);
    project(h, kPoseProjectionPi, q, result);
    POSE_PROJECTION_ASSERT(-1, 0);
}

// The same views with the origin and heading given as a pose.
TEST(PoseProjection, relativeLocationWithPose) {
    using vexa::core::Pose;
    using vexa::core::Rotation;
    const Location h(1, 1, 0);
    const Location p(1, 2, 0);
    const Location q(2, 1, 0);
    Eigen::Vector2f result;
    project(Pose(h, Rotation(0.0f, 0, 0)), p, result);
    POSE_PROJECTION_ASSERT(0, 1);
    project(Pose(h, Rotation(0.0f, 0, 0)), q, result);
    POSE_PROJECTION_ASSERT(1, 0);
    project(Pose(h, Rotation(kPoseProjectionHalfPi, 0, 0)), p, result);
    POSE_PROJECTION_ASSERT(1, 0);
    project(Pose(h, Rotation(kPoseProjectionHalfPi, 0, 0)), q, result);
    POSE_PROJECTION_ASSERT(0, -1);
    project(Pose(h, Rotation(-kPoseProjectionHalfPi, 0, 0)), p, result);
    POSE_PROJECTION_ASSERT(-1, 0);
    project(Pose(h, Rotation(-kPoseProjectionHalfPi, 0, 0)), q, result);
    POSE_PROJECTION_ASSERT(0, 1);
    project(Pose(h, Rotation(kPoseProjectionPi, 0, 0)), p, result);
    POSE_PROJECTION_ASSERT(0, -1);
    project(Pose(h, Rotation(kPoseProjectionPi, 0, 0)), q, result);
    POSE_PROJECTION_ASSERT(-1, 0);
}

}  // namespace vexa::algorithm::test
