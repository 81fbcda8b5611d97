// Conformance cases of the virtual walls (read, add one, add a list, remove by id, remove all)
// and of the segment-crossing test of core::Line. The cases that add walls compare what they
// read back without ids, since the controller numbers the walls it is given.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "artifacts_test_help.h"
#include "core/line.h"
#include "core/point.h"
#include "test_utils.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

using vexa::core::Line;
using vexa::core::Point;
using vexa::robot_platforms::VelmarisCorePlatform;

// Nothing restores the walls a case changes, so each case sees the walls earlier cases left;
// clearById_4_1 and 4_2 read them rather than assume them.
class VelmarisTestArtifactsTest : public testing::Test {
protected:
    void SetUp() override { connectPlatform(platform); }
    void TearDown() override {}

    VelmarisCorePlatform platform;
};

namespace {

// Both directions of the crossing test; the second runs only when the first held.
void artifacts_expect_cross(const Line& line1, const Line& line2, bool crossing) {
    if (crossing) {
        ASSERT_TRUE(line1.isLineSegmentCross(line2));
        ASSERT_TRUE(line2.isLineSegmentCross(line1));
    } else {
        ASSERT_FALSE(line1.isLineSegmentCross(line2));
        ASSERT_FALSE(line2.isLineSegmentCross(line1));
    }
}

}  // namespace

TEST_F(VelmarisTestArtifactsTest, isLineSegmentCross_1) {
    // The crossing diagonals of the unit square meet at (0.5, 0.5).
    artifacts_expect_cross(Line(Point(0, 0), Point(1, 1)), Line(Point(1, 0), Point(0, 1)), true);
}

TEST_F(VelmarisTestArtifactsTest, isLineSegmentCross_2) {
    // Parallel horizontal segments one apart never meet.
    artifacts_expect_cross(Line(Point(0, 0), Point(1, 0)), Line(Point(0, 1), Point(1, 1)), false);
}

TEST_F(VelmarisTestArtifactsTest, isLineSegmentCross_3) {
    // These segments lie on the same line but apart, with a gap from (1, 1) to (2, 2), so they do
    // not cross.
    artifacts_expect_cross(Line(Point(0, 0), Point(1, 1)), Line(Point(2, 2), Point(3, 3)), false);
}

TEST_F(VelmarisTestArtifactsTest, isLineSegmentCross_4) {
    // Segments that only touch at the shared end (1, 1) count as crossing.
    artifacts_expect_cross(Line(Point(0, 0), Point(1, 1)), Line(Point(1, 1), Point(0, 1)), true);
}

TEST_F(VelmarisTestArtifactsTest, isLineSegmentCross_5) {
    // Collinear segments that overlap from (1, 1) to (2, 2) count as crossing.
    artifacts_expect_cross(Line(Point(0, 0), Point(2, 2)), Line(Point(1, 1), Point(3, 3)), true);
}

TEST_F(VelmarisTestArtifactsTest, getWalls_1_1) {
    // This checks only that the read does not throw; the walls themselves are not checked.
    ASSERT_NO_THROW(platform.getWalls());
}

TEST_F(VelmarisTestArtifactsTest, clearwalls_5_1) {
    ASSERT_NO_THROW(platform.clearWalls());
    ASSERT_TRUE(platform.getWalls().empty());
}

TEST_F(VelmarisTestArtifactsTest, addWall_2_1) {
    // Clearing first makes the expected read-back exactly the one wall added.
    ASSERT_TRUE(platform.clearWalls());
    const Line wall1(Point(0, 0), Point(10, 10));
    ASSERT_TRUE(platform.addWall(wall1));
    std::vector<Line> values;
    ASSERT_NO_THROW(values = platform.getWalls());
    const std::vector<Line> tmp{wall1};
    ASSERT_TRUE(wallsEqual(values, tmp));
}

TEST_F(VelmarisTestArtifactsTest, testaddWalls_3_1) {
    std::vector<Line> srcWalls;
    ASSERT_NO_THROW(srcWalls = platform.getWalls());
    // Adding an empty list must succeed and leave the walls as they were read before, compared
    // with the third argument false.
    const std::vector<Line> walls;
    ASSERT_TRUE(platform.addWalls(walls));
    std::vector<Line> currentWalls;
    ASSERT_NO_THROW(currentWalls = platform.getWalls());
    ASSERT_TRUE(wallsEqual(currentWalls, srcWalls, false));
}

TEST_F(VelmarisTestArtifactsTest, addWalls_3_2) {
    ASSERT_TRUE(platform.clearWalls());
    const Line wall1(Point(0, 0), Point(-10, 10));
    const Line wall2(Point(10, 10), Point(-10, 10));
    const std::vector<Line> walls{wall1, wall2};
    ASSERT_TRUE(platform.addWalls(walls));
    std::vector<Line> currentWalls;
    ASSERT_NO_THROW(currentWalls = platform.getWalls());
    ASSERT_TRUE(wallsEqual(currentWalls, walls));
}

TEST_F(VelmarisTestArtifactsTest, clearById_4_1) {
    std::vector<Line> serverWalls;
    ASSERT_NO_THROW(serverWalls = platform.getWalls());
    std::uint32_t id = 1;
    if (!serverWalls.empty()) {
        // The id to remove is one more than that of the first wall after sortById, or 1 with no
        // walls; the case expects the call to succeed and the walls to stay as read.
        std::sort(serverWalls.begin(), serverWalls.end(), sortById);
        id = static_cast<std::uint32_t>(serverWalls[0].id()) + 1;
    }
    ASSERT_TRUE(platform.clearWallById(id));
    std::vector<Line> currentWalls;
    ASSERT_NO_THROW(currentWalls = platform.getWalls());
    ASSERT_TRUE(wallsEqual(currentWalls, serverWalls, false));
}

TEST_F(VelmarisTestArtifactsTest, clearById_4_2) {
    std::vector<Line> serverWalls;
    ASSERT_NO_THROW(serverWalls = platform.getWalls());
    if (serverWalls.empty()) {
        const Line wall(Point(0, 0), Point(10, 10));
        ASSERT_TRUE(platform.addWall(wall));
    }
    // The walls are read again so that serverWalls[0] carries the id the controller gave a wall
    // this case may just have added.
    ASSERT_NO_THROW(serverWalls = platform.getWalls());
    ASSERT_FALSE(serverWalls.empty()) << "the controller reports no virtual wall to remove";
    ASSERT_TRUE(platform.clearWallById(serverWalls[0].id()));
    // The read-back waits one second after the removal before checking that the removed wall is
    // gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::vector<Line> walls;
    ASSERT_NO_THROW(walls = platform.getWalls());
    ASSERT_FALSE(isVirtualWallExist(walls, serverWalls[0]));
}
