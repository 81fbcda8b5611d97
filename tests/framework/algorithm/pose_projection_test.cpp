/*
 * Checks the project overloads that express a target location relative to an origin. The plain
 * form subtracts the origin, the heading and pose forms also turn the offset by minus the heading,
 * and the list form applies the pose form to each target in order. The tolerance allows for float
 * rounding of the turned offsets.
 */
#include "algorithm/pose_projection.h"

#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Core>

namespace vexa::algorithm {
namespace {

using core::Location;
using core::Pose;
using core::Rotation;

constexpr double kProjectionTolerance = 1e-4;
// These are the float values nearest pi/2 and pi, written out so that a heading stored as float is
// exactly these.
constexpr float kProjectionHalfPi = 1.5707963705062866f;
constexpr float kProjectionPi = 3.1415927410125732f;

TEST(PoseProjectionTest, PlainOffsetIsTargetMinusOriginAndKeepsTheResultsZ) {
    Location out(0, 0, 7);
    // (4, 6) minus (1, 2) gives (3, 4), and the Location form leaves out's z of 7 untouched.
    project(Location(1, 2, 0), Location(4, 6, 0), out);
    EXPECT_EQ(Location(3, 4, 7), out);

    Eigen::Vector2f v;
    project(Location(1, 2, 0), Location(2, 1, 0), v);
    EXPECT_FLOAT_EQ(1.0f, v.x());
    EXPECT_FLOAT_EQ(-1.0f, v.y());
}

// Origin (1, 1) turned by a heading: ahead lands on +x, to the left on +y.
TEST(PoseProjectionTest, HeadingAndPoseFormsTurnTheOffsetByMinusTheHeading) {
    struct Row {
        float yaw;
        Location target;
        double x;
        double y;
    };
    // From origin (1, 1), p is one step along +y and q one step along +x. At yaw pi/2 the +y
    // offset turns by -pi/2 to (1, 0), and at yaw pi both offsets flip sign.
    const Location p(1, 2, 0);
    const Location q(2, 1, 0);
    const std::vector<Row> rows = {
        {0, p, 0, 1},
        {0, q, 1, 0},
        {kProjectionHalfPi, p, 1, 0},
        {kProjectionHalfPi, q, 0, -1},
        {-kProjectionHalfPi, p, -1, 0},
        {-kProjectionHalfPi, q, 0, 1},
        {kProjectionPi, p, 0, -1},
        {kProjectionPi, q, -1, 0},
    };
    const Location origin(1, 1, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "yaw " << row.yaw << " target " << row.target.x() << "," << row.target.y());
        Eigen::Vector2f byYaw;
        project(origin, row.yaw, row.target, byYaw);
        EXPECT_NEAR(row.x, byYaw.x(), kProjectionTolerance);
        EXPECT_NEAR(row.y, byYaw.y(), kProjectionTolerance);

        const Pose pose(origin, Rotation(row.yaw, 0, 0));
        Eigen::Vector2f byPose;
        project(pose, row.target, byPose);
        // The pose form must agree exactly with the heading form. The Location form copies those
        // floats and keeps out's z of 5.
        EXPECT_EQ(byYaw, byPose);

        Location asLocation(0, 0, 5);
        project(pose, row.target, asLocation);
        EXPECT_EQ(static_cast<double>(byYaw.x()), asLocation.x());
        EXPECT_EQ(static_cast<double>(byYaw.y()), asLocation.y());
        EXPECT_EQ(5, asLocation.z());
    }
}

TEST(PoseProjectionTest, ListFormGivesTheSingleResultsInOrder) {
    const Pose pose(Location(1, 1, 0), Rotation(kProjectionPi, 0, 0));
    std::vector<Eigen::Vector2f> out(3);
    // An empty target list empties out, even though out held three entries.
    project(pose, std::vector<Location>(), out);
    EXPECT_TRUE(out.empty());

    const std::vector<Location> targets = {Location(0, 1, 0), Location(1, 2, 0),
                                           Location(5, -3, 0)};
    project(pose, targets, out);
    ASSERT_EQ(targets.size(), out.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Eigen::Vector2f single;
        project(pose, targets[i], single);
        EXPECT_EQ(single, out[i]);
    }
    // Target (0, 1) lies one step along -x from the origin; turned by -pi it becomes (1, 0).
    EXPECT_NEAR(1, out[0].x(), kProjectionTolerance);
    EXPECT_NEAR(0, out[0].y(), kProjectionTolerance);
}

}  // namespace
}  // namespace vexa::algorithm
