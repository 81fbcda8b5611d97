// The wall-list helpers that the conformance suite and the exerciser share: the ordering by id
// and the two comparisons, each over a table of lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "artifacts_test_help.h"
#include "core/line.h"
#include "core/point.h"

namespace vexa::test {
namespace {

using core::Line;
using core::Point;

// Builds a wall whose id defaults to 0, so cases that omit ids compare walls with equal ids and
// only the points can differ.
Line wall(float x1, float y1, float x2, float y2, std::int32_t id = 0) {
    return Line(Point(x1, y1), Point(x2, y2), id);
}

// Three walls with ids 1, 2 and 3; kA and kB share the start point (0, 0), so matching cannot rely
// on start points alone.
const Line kA = wall(0, 0, 10, 10, 1);
const Line kB = wall(0, 0, -10, 10, 2);
const Line kC = wall(10, 10, -10, 10, 3);

struct WallsEqualCase {
    const char* what;
    std::vector<Line> first;
    std::vector<Line> second;
    bool ignoreId;
    bool equal;
};

TEST(ArtifactsTestHelpTest, WallsEqualMatchesEachWallOnceInAnyOrder) {
    // The float just above 10, one unit in the last place away, shows that coordinates must be
    // exactly equal; a NaN coordinate never equals itself, so such a wall finds no match.
    const float next = std::nextafter(10.0f, 11.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<WallsEqualCase> cases = {
        {"two empty lists", {}, {}, true, true},
        {"different lengths", {kA}, {kA, kB}, true, false},
        {"same walls, other order", {kA, kB, kC}, {kC, kA, kB}, false, true},
        {"a match is used once", {kA, kA}, {kA, kB}, true, false},
        {"repeated walls match repeated walls", {kA, kA, kB}, {kA, kB, kA}, false, true},
        {"ids ignored", {wall(0, 0, 10, 10, 5)}, {wall(0, 0, 10, 10, 9)}, true, true},
        {"ids compared", {wall(0, 0, 10, 10, 5)}, {wall(0, 0, 10, 10, 9)}, false, false},
        {"reversed segment, ids ignored", {wall(0, 0, 10, 10)}, {wall(10, 10, 0, 0)}, true, false},
        {"reversed segment, ids compared", {kA}, {wall(10, 10, 0, 0, 1)}, false, false},
        {"last bit of a coordinate", {wall(0, 0, 10, 10)}, {wall(0, 0, next, 10)}, true, false},
        {"a NaN coordinate never matches",
         {wall(0, 0, nan, 10)},
         {wall(0, 0, nan, 10)},
         true,
         false},
        {"start x differs", {wall(0, 0, 1, 1)}, {wall(0.5f, 0, 1, 1)}, true, false},
        {"start y differs", {wall(0, 0, 1, 1)}, {wall(0, 0.5f, 1, 1)}, true, false},
        {"end y differs", {wall(0, 0, 1, 1)}, {wall(0, 0, 1, 0.5f)}, true, false},
    };
    // The "reversed segment" rows show that start and end are compared in order: a wall drawn
    // backwards is a different wall even when ids are ignored.
    for (const WallsEqualCase& c : cases) {
        EXPECT_EQ(wallsEqual(c.first, c.second, c.ignoreId), c.equal) << c.what;
    }
    // Ids are ignored unless asked for; the caller's lists stay as they were.
    std::vector<Line> first{kA, kB};
    // The same two segments as kA and kB, swapped and with other ids (7 and 8): this passes with
    // the default argument, so ids are ignored by default; the checks after it show that matching
    // neither removes nor reorders entries.
    std::vector<Line> second{wall(0, 0, -10, 10, 7), wall(0, 0, 10, 10, 8)};
    EXPECT_TRUE(wallsEqual(first, second));
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].id(), 7);
}

TEST(ArtifactsTestHelpTest, SortByIdPutsTheHighestUnsignedIdFirst) {
    struct Case {
        std::int32_t first;
        std::int32_t second;
        bool before;
    };
    // Ids are compared as unsigned, so -1 becomes 0xFFFFFFFF and sorts before 7. Equal ids give
    // false both ways, which keeps the order strict, as std::sort requires.
    const Case cases[] = {
        {7, 3, true}, {3, 7, false}, {5, 5, false}, {-1, 7, true}, {7, -1, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortById(wall(0, 0, 1, 1, c.first), wall(0, 0, 1, 1, c.second)), c.before)
            << c.first << " before " << c.second;
    }
    std::vector<Line> walls{wall(0, 0, 1, 1, 3), wall(0, 0, 1, 1, 7), wall(0, 0, 1, 1, 5)};
    // Sorting ids 3, 7 and 5 gives 7, 5, 3, highest first.
    std::sort(walls.begin(), walls.end(), sortById);
    std::vector<std::int32_t> ids;
    for (const Line& line : walls) {
        ids.push_back(line.id());
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{7, 5, 3}));
}

TEST(ArtifactsTestHelpTest, IsVirtualWallExistLooksAtTheIdOnly) {
    struct Case {
        const char* what;
        std::vector<Line> walls;
        Line wall;
        bool exists;
    };
    // Only the id decides: a wall with id 1 at other points counts as present, and kA's own points
    // with id 4 do not.
    const std::vector<Case> cases = {
        {"empty list", {}, kA, false},
        {"same wall", {kB, kA}, kA, true},
        {"same id, other points", {wall(5, 5, 6, 6, 1)}, kA, true},
        {"same points, other id", {wall(0, 0, 10, 10, 4)}, kA, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isVirtualWallExist(c.walls, c.wall), c.exists) << c.what;
    }
}

}  // namespace
}  // namespace vexa::test
