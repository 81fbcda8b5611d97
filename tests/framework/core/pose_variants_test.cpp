/*
 * Checks how the pose variants compare. Key frames compare by id alone. Timed and weighted poses
 * count their extra member for equality but not for ordering. The const pose accessor gives a
 * copy, while the non-const one gives the stored pose.
 */
#include <gtest/gtest.h>

#include "core/pose_variants.h"

namespace vexa::core {
namespace {

TEST(PoseVariantsTest, KeyFramesCompareByIdAlone) {
    const Pose p(Location(1, 2, 3));
    const Pose q(Location(-4, 5, 6), Rotation(1, 0, 0));
    // Different timestamps and poses do not matter when the ids match.
    EXPECT_TRUE(KeyFramePose(1, 100, p) == KeyFramePose(1, 200, q));
    EXPECT_TRUE(KeyFramePose(2, 0, p) > KeyFramePose(1, 500, q));
    EXPECT_TRUE(KeyFramePose(1, 500, q) < KeyFramePose(2, 0, p));
    // Ids are unsigned: the largest id sorts last.
    EXPECT_TRUE(KeyFramePose(0xFFFFFFFFFFFFFFFFull, p) > KeyFramePose(1, p));
}

TEST(PoseVariantsTest, TimestampMakesTimedPosesUnequalButNotOrdered) {
    const Pose p(Location(1, 2, 0));
    const TimedPose a(10, p), b(20, p);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    // a orders before a pose with a smaller timestamp, so the timestamp plays no part in the
    // ordering.
    EXPECT_TRUE(a < TimedPose(0, Pose(Location(0, 3, 0))));
}

TEST(PoseVariantsTest, WeightMakesWeightedPosesUnequalButNotOrdered) {
    const Pose p(Location(1, 2, 0));
    const WeightedPose a(0.5f, p), b(0.25f, p);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == WeightedPose(0.5f, p));
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(PoseVariantsTest, ConstPoseAccessorReturnsACopy) {
    KeyFramePose frame(7, Pose(Location(1, 1, 1)));
    const KeyFramePose& view = frame;
    Pose copy = view.pose();
    copy.x() = 99;
    EXPECT_EQ(frame.pose().x(), 1);
    frame.pose().x() = 42;
    EXPECT_EQ(view.pose().x(), 42);
    // The id-and-pose constructor leaves the timestamp at zero.
    EXPECT_EQ(frame.timestamp(), 0u);
}

}  // namespace
}  // namespace vexa::core
