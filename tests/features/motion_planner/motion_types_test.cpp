/*
 * Checks the plain option and path types without JSON: flag tests on MoveOptions, which members
 * each constructor sets, and how Path copies share one point list, so truncating through any copy
 * is seen through every other.
 */
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "features/motion_planner/elevator_options.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/move_options.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/recover_localization_options.h"
#include "features/sweep_motion_planner/sweep_motion_options.h"
#include "support/print_optional.h"

namespace vexa::features::motion_planner {
namespace {

using core::Location;

// Builds flag combinations that have no enumerator of their own.
MoveOptionFlag flags_of(int bits) {
    return static_cast<MoveOptionFlag>(bits);
}

// hasFlag asks whether every bit of its argument is set: 0x1|0x2 fails with appending alone and
// holds once milestone is added; adding precise then gives 0x13.
TEST(MotionOptionsTest, FlagsAreTestedBitByBit) {
    MoveOptions options(NavigationModeDefault, MoveOptionFlagAppending);
    EXPECT_TRUE(MoveOptions().hasFlag(MoveOptionFlagNone));
    EXPECT_TRUE(options.hasFlag(MoveOptionFlagAppending));
    EXPECT_FALSE(options.hasFlag(flags_of(0x1 | 0x2)));
    options.addFlag(MoveOptionFlagMilestone);
    EXPECT_TRUE(options.hasFlag(flags_of(0x1 | 0x2)));
    options.addFlag(MoveOptionFlagPrecise);
    EXPECT_EQ(options.flags, 0x13);
    EXPECT_FALSE(options.speed_ratio || options.fail_retry_count || options.yaw ||
                 options.acceptable_precision);
}

// GoHomeOptions keeps the move options it is given, speed ratio included, and leaves
// stop_distance_if_no_dock unset.
TEST(MotionOptionsTest, ConstructorsSetOnlyWhatTheyName) {
    MoveOptions moveOptions;
    moveOptions.speed_ratio = 0.5;
    const GoHomeOptions home(GoHomeFlagNoDock, moveOptions, true, 3);
    EXPECT_EQ(home.flag, GoHomeFlagNoDock);
    EXPECT_EQ(home.move_options.speed_ratio, 0.5);
    EXPECT_EQ(home.back_to_landing, true);
    EXPECT_EQ(home.charging_retry_count, 3);
    EXPECT_FALSE(home.stop_distance_if_no_dock);

    const LeaveElevatorActionOptions leave;
    EXPECT_TRUE(leave.if_need_reach_milestone);
    EXPECT_EQ(leave.elevator_door_flag, ElevatorDoorFront);
    EXPECT_FALSE(leave.timeout_in_ms || leave.arrive_door_timeout_in_ms ||
                 leave.search_path_timeout_in_ms || leave.on_elevator_door_timeout_in_ms);

    const RecoverLocalizationOptions unlimited(boost::none);
    EXPECT_FALSE(unlimited.max_recover_time || unlimited.recover_movement_type ||
                 unlimited.observation);
    const RecoverLocalizationOptions limited(5000);
    EXPECT_EQ(limited.max_recover_time, 5000);
    EXPECT_FALSE(limited.recover_movement_type || limited.observation);

    const SweepMotionOptions sweep;
    EXPECT_TRUE(sweep.region_ids.empty());
    EXPECT_FALSE(sweep.spacing);
}

// Point i is (i, -i, 0), so index 1 is (1, -1, 0).
std::vector<Location> five_points() {
    std::vector<Location> points;
    for (int i = 0; i < 5; ++i) {
        points.emplace_back(i, -i, 0);
    }
    return points;
}

// truncate keeps the first count points, all five when count is 7, and though called on a const
// copy it shortens the list seen by every view.
TEST(PathTest, TruncateIsSeenThroughEveryCopy) {
    const struct {
        unsigned count;
        std::size_t left;
    } cases[] = {{2, 2}, {5, 5}, {7, 5}, {0, 0}};
    for (const auto& c : cases) {
        const Path path(five_points());
        const Path copy(path);
        Path assigned;
        assigned = path;
        const Path returned = copy.truncate(c.count);
        const Path* const views[] = {&path, &copy, &assigned, &returned};
        for (const Path* view : views) {
            ASSERT_EQ(view->getPoints().size(), c.left) << c.count;
        }
        EXPECT_EQ(returned.getImpl(), path.getImpl());
        if (c.left > 1) {
            EXPECT_EQ(path.getPoints()[1], Location(1, -1, 0));
        }
    }
}

// The Path copies even a moved-from vector, so the source keeps five points; a default Path has no
// implementation, nor does its truncate result.
TEST(PathTest, BuildingFromAListCopiesIt) {
    std::vector<Location> points = five_points();
    const Path moved(std::move(points));
    EXPECT_EQ(points.size(), 5u);
    points.clear();
    EXPECT_EQ(moved.getPoints().size(), 5u);

    const Path empty;
    EXPECT_TRUE(empty.getPoints().empty());
    EXPECT_FALSE(empty.truncate(1).getImpl());
}

// Move assignment swaps the two point lists rather than emptying the source.
TEST(PathTest, MoveAssignmentOfTheImplementationExchangesTheLists) {
    detail::PathImpl five(five_points());
    detail::PathImpl two(std::vector<Location>{Location(9, 9, 0), Location(8, 8, 0)});
    five = std::move(two);
    EXPECT_EQ(five.getPoints().size(), 2u);
    EXPECT_EQ(two.getPoints().size(), 5u);
}

}  // namespace
}  // namespace vexa::features::motion_planner
