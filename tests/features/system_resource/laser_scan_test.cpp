/*
 * Checks LaserScan as a shared handle. Copies see every later change made through any of them,
 * setLaserPoints replaces the whole point list together with its timestamp, and a
 * default-constructed handle has no scan behind it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "features/system_resource/laser_scan.h"

namespace vexa::features::system_resource {
namespace {

using core::LaserPoint;

// The copy is taken before the edits below. It still sees the new points, pose and timestamp,
// because both handles reach one scan through getImpl().
TEST(LaserScanTest, CopiesShareOneScan) {
    LaserScan scan(std::vector<LaserPoint>{{1.0f, 0.1f, true}});
    const LaserScan copy(scan);
    EXPECT_FALSE(copy.getHasPose());
    // A scan built from points alone starts with timestamp 0.
    EXPECT_EQ(scan.getImpl()->getTimestamp(), 0u);

    scan.setLaserPoints({{2.0f, 0.2f, true}, {3.0f, 0.3f, false}}, 42);
    scan.setHasPose(true);
    scan.setLaserPointsPose(core::Pose(core::Location(1, 2, 0)));

    ASSERT_EQ(copy.getLaserPoints().size(), 2u);
    EXPECT_EQ(copy.getLaserPoints()[1].distance(), 3.0f);
    EXPECT_TRUE(copy.getHasPose());
    EXPECT_EQ(copy.getLaserPointsPose().y(), 2.0);
    EXPECT_EQ(copy.getImpl()->getTimestamp(), 42u);
}

TEST(LaserScanTest, SettingPointsLeavesExactlyTheNewOnesAndTheirTimestamp) {
    const std::vector<LaserPoint> five(5, LaserPoint(1.0f, 0.0f, true));
    const struct {
        const char* name;
        std::vector<LaserPoint> points;
    } cases[] = {
        {"shorter list", {{7.0f, 0.5f, false}, {8.0f, 0.25f, true}}},
        {"empty list", {}},
        {"longer list", std::vector<LaserPoint>(9, LaserPoint(2.0f, 1.0f, true))},
    };
    // Each case starts again from five points, so a shorter, empty or longer replacement must
    // leave no old entries behind.
    for (const auto& c : cases) {
        LaserScan scan(five);
        scan.setLaserPoints(c.points, 99);
        ASSERT_EQ(scan.getLaserPoints().size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(scan.getLaserPoints()[i].distance(), c.points[i].distance()) << c.name;
            EXPECT_EQ(scan.getLaserPoints()[i].valid(), c.points[i].valid()) << c.name;
        }
        EXPECT_EQ(scan.getImpl()->getTimestamp(), 99u) << c.name;
    }
}

TEST(LaserScanTest, ADefaultHandleHoldsNoScan) {
    EXPECT_FALSE(LaserScan().getImpl());
}

}  // namespace
}  // namespace vexa::features::system_resource
