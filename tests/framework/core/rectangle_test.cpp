/*
 * Tests the rectangle helpers. An oriented rectangle holds a segment and a half width. Its
 * axis-aligned box (x, y, width, height) is recomputed only by reset or the constructor, and it is
 * checked against hand-worked bands. The empty test of a plain rectangle is checked around float
 * epsilon.
 */
#include <gtest/gtest.h>

#include "core/rectangle.h"

namespace vexa::core::detail {
namespace {

TEST(RectangleTest, OrientedRectangleResetDerivesTheBoundingBox) {
    struct Case {
        const char* name;
        Eigen::Vector2f start, end;
        float halfWidth;
        float x, y, width, height;
    };
    // The horizontal segment from (0,0) to (2,0), widened by 1 on each side, spans x 0..2 and y
    // -1..1, so x is 0, y -1, width 2 and height 2. The ends are not extended along the segment. A
    // zero-length segment still widens along y, giving width 0 and height 2.
    const Case cases[] = {
        {"horizontal band", {0, 0}, {2, 0}, 1, 0, -1, 2, 2},
        {"degenerate segment", {1, 1}, {1, 1}, 1, 1, 0, 0, 2},
        {"vertical band", {0, 0}, {0, 3}, 0.5f, -0.5f, 0, 1, 3},
        {"zero half width", {1, 2}, {3, 5}, 0, 1, 2, 2, 3},
    };
    for (const Case& c : cases) {
        _OrientedRectangle<Eigen::Vector2f> rect;
        rect.start() = c.start;
        rect.end() = c.end;
        rect.halfWidth() = c.halfWidth;
        rect.reset();
        EXPECT_NEAR(rect.x(), c.x, 1e-6) << c.name;
        EXPECT_NEAR(rect.y(), c.y, 1e-6) << c.name;
        EXPECT_NEAR(rect.width(), c.width, 1e-6) << c.name;
        EXPECT_NEAR(rect.height(), c.height, 1e-6) << c.name;
    }
}

TEST(RectangleTest, BoundsStayUntilReset) {
    _OrientedRectangle<Eigen::Vector2f> rect;
    rect.end() = Eigen::Vector2f(2, 0);
    rect.halfWidth() = 1;
    // Setting the segment and half width alone leaves the box at its zero default.
    EXPECT_EQ(rect.width(), 0);
    EXPECT_EQ(rect.height(), 0);
    rect.reset();
    EXPECT_FLOAT_EQ(rect.width(), 2);
}

TEST(RectangleTest, DiagonalBandBoundsAllFourCorners) {
    // The constructor derives the box without an explicit reset.
    const _OrientedRectangle<Eigen::Vector2f> rect(Eigen::Vector2f(0, 0), Eigen::Vector2f(2, 2),
                                                   std::sqrt(2.0f));
    // Corners (-1, 1), (1, -1), (1, 3), (3, 1).
    EXPECT_NEAR(rect.x(), -1, 1e-5);
    EXPECT_NEAR(rect.y(), -1, 1e-5);
    EXPECT_NEAR(rect.width(), 4, 1e-5);
    EXPECT_NEAR(rect.height(), 4, 1e-5);
}

// Empty means no extent in either direction, up to the single-precision epsilon.
TEST(RectangleTest, EmptyWhenWidthAndHeightAreBothAtMostEpsilon) {
    // Negative sizes also count as empty. One side above epsilon, such as 2.4e-07, is enough to
    // make the rectangle non-empty.
    const struct {
        float width, height;
        bool empty;
    } rows[] = {
        {0, 0, true},         {1.1920929e-07f, 1.1920929e-07f, true},
        {-1, 0, true},        {0, 0.5f, false},
        {2.4e-07f, 0, false}, {5, 5, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(_Rectangle<Eigen::Vector2f>(3, 4, row.width, row.height).empty(), row.empty)
            << row.width << " x " << row.height;
    }
}

}  // namespace
}  // namespace vexa::core::detail
