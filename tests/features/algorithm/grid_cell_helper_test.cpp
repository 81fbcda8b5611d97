/*
 * Tests GridCellHelper's mapping of boxes, segments, circles and capsules to grid cells, and the
 * geometry of its box, circle and capsule types, mostly as tables of inputs and expected results.
 * Each grid is built with the cell size first and its origin at (0, 0). Cell runs come back as
 * RangeOnY {y, xBegin, xEnd}, where xEnd is one past the last column. The
 * calcCenterOfCellCollidedCells variants keep only cells whose centres fall inside the shape, and
 * calcCollidedCells keeps every cell the shape touches.
 */
#include "algorithm/grid_cell_helper.h"

#include <cmath>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::algorithm {

// Found by argument-dependent lookup when a run list differs.
void PrintTo(const GridCellHelper::RangeOnY& range, std::ostream* out) {
    *out << "{" << range.y << ", " << range.xBegin << ", " << range.xEnd << "}";
}

namespace {

using Vector = Eigen::Vector2f;
using Range = GridCellHelper::RangeOnY;
using Ranges = std::vector<Range>;
using AABB2D = GridCellHelper::AABB2D;
using OBB2D = GridCellHelper::OBB2D;
using Circle = GridCellHelper::BoundingCircle;
using Capsule = GridCellHelper::OrientedCircleEndsBoundingArea;
using OrientedRectangleF = core::detail::_OrientedRectangle<Eigen::Vector2f>;

constexpr float kPi = 3.14159265f;

// Holds the four index outputs so that one comparison can check them, with the values printed on
// failure.
struct IndexRange {
    int minCol, minRow, maxCol, maxRow;
    bool operator==(const IndexRange& o) const {
        return minCol == o.minCol && minRow == o.minRow && maxCol == o.maxCol && maxRow == o.maxRow;
    }
};

TEST(GridCellHelperTest, PotentialIndexRangeOfBoxes) {
    // Indices are floor(coordinate / 0.05). In the first row, 0.12 gives column 2, 0.07 gives row
    // 1, 0.31 gives column 6 and 0.2 gives row 4. Rows three and six show that maxima are clamped
    // to 99 but minima are not.
    const GridCellHelper grid(0.05f, 0, 0, 100, 100);
    struct Row {
        AABB2D box;
        IndexRange expected;
    };
    // The default AABB's max lies just below zero, so its floor is -1 and the empty box yields max
    // < min.
    const Row rows[] = {
        {AABB2D(Vector(0.12f, 0.07f), Vector(0.31f, 0.2f)), {2, 1, 6, 4}},
        {AABB2D(Vector(-1, -1), Vector(0.01f, 0.01f)), {0, 0, 0, 0}},
        {AABB2D(Vector(4.9f, 0), Vector(6, 0.04f)), {98, 0, 99, 0}},
        // A maximum on a cell boundary reaches the cell beyond it.
        {AABB2D(Vector(0.01f, 0.01f), Vector(0.1f, 0.02f)), {0, 0, 2, 0}},
        {AABB2D(), {0, 0, -1, -1}},
        // Wholly outside: an empty range the callers recognise.
        {AABB2D(Vector(6, 6), Vector(7, 7)), {120, 120, 99, 99}},
    };
    for (const Row& row : rows) {
        IndexRange got{};
        grid.calcPotentialCellIndexRange(row.box, got.minCol, got.minRow, got.maxCol, got.maxRow);
        EXPECT_TRUE(got == row.expected)
            << got.minCol << " " << got.minRow << " " << got.maxCol << " " << got.maxRow;
    }
}

TEST(GridCellHelperTest, SegmentCellsRunRowByRowWhicheverEndComesFirst) {
    const GridCellHelper grid(0.05f, 0, 0, 100, 100);
    struct Row {
        Vector p1;
        Vector p2;
        Ranges expected;
    };
    // A single point yields {0, 0, 1}. 0.26 falls in column 5, so that run ends at 6. The diagonal
    // covers both columns at each row crossing, and reversing its ends gives the same runs.
    const Row rows[] = {
        {Vector(0.01f, 0.01f), Vector(0.01f, 0.01f), {{0, 0, 1}}},
        {Vector(0.26f, 0.01f), Vector(0.01f, 0.01f), {{0, 0, 6}}},
        {Vector(0.01f, 0.01f), Vector(0.11f, 0.11f), {{0, 0, 2}, {1, 1, 3}, {2, 2, 3}}},
        {Vector(0.11f, 0.11f), Vector(0.01f, 0.01f), {{0, 0, 2}, {1, 1, 3}, {2, 2, 3}}},
        {Vector(0.01f, 0.01f), Vector(0.01f, 0.14f), {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
    };
    // Starting with a stray entry checks that each call replaces the output rather than appending
    // to it.
    Ranges out = {{9, 9, 9}};
    for (const Row& row : rows) {
        grid.calcLineCollidedCells(row.p1, row.p2, out);
        EXPECT_EQ(out, row.expected);
    }
}

TEST(GridCellHelperTest, CircleCellsByBoxAndByCentre) {
    const GridCellHelper grid(0.5f, 0, 0, 10, 10);
    // On 0.5 cells the circle spans x 1.0 to 1.5 and y 0 to 0.5, so its right and top edges sit
    // exactly on the boundaries of column 3 and row 1.
    const Circle circle(Vector(1.25f, 0.25f), 0.25f);
    Ranges out;
    // Cells touched on the circle's right and upper edges count; the one touched at x = 1.0 on
    // its left lies outside the potential range.
    grid.calcCollidedCells(circle, out);
    EXPECT_EQ(out, (Ranges{{0, 2, 4}, {1, 2, 3}}));
    // Only cell (2, 0) has its centre, (1.25, 0.25), inside the circle.
    grid.calcCenterOfCellCollidedCells(circle, out);
    EXPECT_EQ(out, (Ranges{{0, 2, 3}}));

    // Reusing `out` checks that a shape wholly outside the grid clears earlier results.
    const Circle outside(Vector(-3, -3), 0.5f);
    grid.calcCollidedCells(outside, out);
    EXPECT_TRUE(out.empty());
    grid.calcCenterOfCellCollidedCells(outside, out);
    EXPECT_TRUE(out.empty());
}

TEST(GridCellHelperTest, CapsuleCellsAndADegenerateCapsuleIsACircle) {
    const GridCellHelper grid(1, 0, 0, 10, 10);
    const Capsule capsule(Vector(2.5f, 2.5f), Vector(6.5f, 2.5f), 1);
    Ranges out;
    // Containment is closed. On row 2, the centres at 1.5 and 7.5 lie exactly 1 from the end
    // points, giving columns 1 to 7. Rows 1 and 3 lie 1 from the axis, so only centres from 2.5 to
    // 6.5 stay.
    grid.calcCenterOfCellCollidedCells(capsule, out);
    EXPECT_EQ(out, (Ranges{{1, 2, 7}, {2, 1, 8}, {3, 2, 7}}));

    // With equal end points the band is empty, and the bounding box is the circle's own box.
    const Capsule dot(Vector(2.5f, 2.5f), Vector(2.5f, 2.5f), 1);
    EXPECT_TRUE(dot.band.localAABB.isEmpty());
    EXPECT_EQ(dot.aabb.min, Vector(1.5f, 1.5f));
    EXPECT_EQ(dot.aabb.max, Vector(3.5f, 3.5f));
    const Circle circle(Vector(2.5f, 2.5f), 1);
    Ranges circleCells;
    grid.calcCenterOfCellCollidedCells(dot, out);
    grid.calcCenterOfCellCollidedCells(circle, circleCells);
    EXPECT_EQ(out, circleCells);
    // (3.4, 2.5) lies 0.9 from the centre, while (3.3, 3.3) lies about 1.13 away.
    EXPECT_TRUE(dot.contains(Vector(3.4f, 2.5f)));
    EXPECT_FALSE(dot.contains(Vector(3.3f, 3.3f)));
}

// Compares a rectangle's start, end and half width with the expected ones, within float tolerance.
void expect_piece(const OrientedRectangleF& piece, Vector start, Vector end, float halfWidth) {
    EXPECT_NEAR(piece.start().x(), start.x(), 1e-5);
    EXPECT_NEAR(piece.start().y(), start.y(), 1e-5);
    EXPECT_NEAR(piece.end().x(), end.x(), 1e-5);
    EXPECT_NEAR(piece.end().y(), end.y(), 1e-5);
    EXPECT_NEAR(piece.halfWidth(), halfWidth, 1e-6);
}

TEST(GridCellHelperTest, DividingABoxGoesTopToBottomAndRightToLeft) {
    const GridCellHelper grid(1, 0, 0, 10, 10);
    OBB2D box;
    // An axis-aligned box, 3 wide and 2 tall, from local (0, 0) to (3, 2).
    box.reset(GridCellHelper::CoordinateFrame(), 0, 0, 3, 2);

    std::vector<OBB2D> pieces;
    // This splits the box into 2 rows by 3 columns. Pieces are ordered top row first and each row
    // right to left, so piece 0 is centred at (2.5, 1.5). Every 1 x 1 piece is turned by pi.
    grid.divideOBB2DIntoSubsets(box, 2, 3, pieces);
    ASSERT_EQ(pieces.size(), 6u);
    const float centreX[] = {2.5f, 1.5f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        const Vector centre = pieces[i].getCenterPoint();
        EXPECT_NEAR(centre.x(), centreX[i % 3], 1e-5) << i;
        EXPECT_NEAR(centre.y(), i < 3 ? 1.5f : 0.5f, 1e-5) << i;
        EXPECT_NEAR(pieces[i].localAABB.max.x(), 0.5f, 1e-6);
        EXPECT_NEAR(pieces[i].localAABB.max.y(), 0.5f, 1e-6);
        EXPECT_NEAR(std::fabs(pieces[i].frame.angle), kPi, 1e-5);
    }

    std::vector<OrientedRectangleF> rectangles;
    // One row of three 1 x 2 pieces gives rectangles running leftward along y = 1, each with half
    // width 1.
    grid.divideOBB2DIntoSubsets(box, 1, 3, rectangles);
    ASSERT_EQ(rectangles.size(), 3u);
    expect_piece(rectangles[0], Vector(3, 1), Vector(2, 1), 1);
    expect_piece(rectangles[2], Vector(1, 1), Vector(0, 1), 1);

    // Two rows of one 3 x 1 piece give rectangles running downward with half width 1.5, and the
    // boxes are turned by -pi/2.
    grid.divideOBB2DIntoSubsets(box, 2, 1, rectangles);
    ASSERT_EQ(rectangles.size(), 2u);
    expect_piece(rectangles[0], Vector(1.5f, 2), Vector(1.5f, 1), 1.5f);
    expect_piece(rectangles[1], Vector(1.5f, 1), Vector(1.5f, 0), 1.5f);
    grid.divideOBB2DIntoSubsets(box, 2, 1, pieces);
    EXPECT_NEAR(pieces[0].frame.angle, -kPi / 2, 1e-5);

    // Nothing to divide: the box itself, as a rectangle through its horizontal mid line.
    for (const int count : {1, 0, -1}) {
        // Row counts of 1, 0 and -1 each yield the undivided box.
        grid.divideOBB2DIntoSubsets(box, count, count == 1 ? 1 : 3, pieces);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].worldAABB.max, box.worldAABB.max);
        grid.divideOBB2DIntoSubsets(box, count, count == 1 ? 1 : 3, rectangles);
        ASSERT_EQ(rectangles.size(), 1u);
        expect_piece(rectangles[0], Vector(3, 1), Vector(0, 1), 1);
    }
    // An empty box yields no pieces at all.
    grid.divideOBB2DIntoSubsets(OBB2D(), 2, 2, pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(GridCellHelperTest, BoxMergeAndIntersection) {
    const AABB2D box(Vector(0, 0), Vector(2, 1));
    AABB2D merged;
    // A default AABB is empty, so merging into it takes the other box as it is, and merging an
    // empty box changes nothing.
    merged.mergesWith(box);
    EXPECT_EQ(merged.min, box.min);
    EXPECT_EQ(merged.max, box.max);
    merged.mergesWith(AABB2D());
    EXPECT_EQ(merged.max, box.max);
    merged.mergesWith(AABB2D(Vector(-1, 0.5f), Vector(0.5f, 3)));
    EXPECT_EQ(merged.min, Vector(-1, 0));
    EXPECT_EQ(merged.max, Vector(2, 3));

    AABB2D clipped = box;
    // The overlap is (1, 0) to (2, 0.5). Below, with no overlap, both corners become zero and the
    // box reports itself empty.
    clipped.intersectionOf(core::detail::_Rectangle<Eigen::Vector2f>(1, -1, 5, 1.5f));
    EXPECT_EQ(clipped.min, Vector(1, 0));
    EXPECT_EQ(clipped.max, Vector(2, 0.5f));
    AABB2D disjoint = box;
    disjoint.intersectionOf(core::detail::_Rectangle<Eigen::Vector2f>(5, 5, 1, 1));
    EXPECT_EQ(disjoint.min, Vector(0, 0));
    EXPECT_EQ(disjoint.max, Vector(0, 0));
    EXPECT_TRUE(disjoint.isEmpty());
    EXPECT_FALSE(disjoint.collidesWith(box));
    // This is the value that makes the empty box's maximum index -1 in the first test.
    EXPECT_FLOAT_EQ(AABB2D().max.x(), -1.1920929e-7f);
}

TEST(GridCellHelperTest, RotatedBoxAgainstAxisAlignedBoxesAndPoints) {
    // A unit square turned by 45 degrees about the origin: a diamond reaching +-0.707.
    OBB2D diamond;
    diamond.reset(GridCellHelper::CoordinateFrame(0, 0, kPi / 4), -0.5f, -0.5f, 0.5f, 0.5f);
    const Vector nearCorner(0.5f, 0.5f);  // inside the world box, outside the diamond's edge
    // The diamond's edge in this quadrant is x + y = 0.707. The corner (0.45, 0.45) sums to 0.9
    // and lies beyond it, while (0.3, 0.3) sums to 0.6 and lies inside.
    EXPECT_FALSE(diamond.collidesWith(AABB2D(Vector(0.45f, 0.45f), nearCorner)));
    EXPECT_TRUE(diamond.collidesWith(AABB2D(Vector(0.3f, 0.3f), nearCorner)));
    EXPECT_FALSE(diamond.collidesWith(AABB2D(Vector(1, 1), Vector(2, 2))));

    // localContains tests the point against the unturned square, whose corner (0.5, 0.5) lies on
    // its closed boundary, while contains tests it against the diamond.
    EXPECT_TRUE(diamond.localContains(nearCorner));
    EXPECT_FALSE(diamond.contains(nearCorner));
    EXPECT_TRUE(diamond.contains(Vector(0.6f, 0)));

    OBB2D square;
    square.reset(GridCellHelper::CoordinateFrame(), -0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(diamond.collidesWith(square));
    OBB2D far;
    far.reset(GridCellHelper::CoordinateFrame(1.1f, 1.1f, 0), -0.5f, -0.5f, 0.5f, 0.5f);
    // World boxes overlap, but the diamond's edge separates them.
    EXPECT_TRUE(diamond.worldAABB.collidesWith(far.worldAABB));
    // The nearest corner of `far`, (0.6, 0.6), sums to 1.2, which lies beyond the 0.707 edge.
    EXPECT_FALSE(diamond.collidesWith(far));

    OBB2D small;
    small.reset(GridCellHelper::CoordinateFrame(0, 0, 0.3f), -0.1f, -0.1f, 0.1f, 0.1f);
    EXPECT_TRUE(diamond.contains(small));
    EXPECT_FALSE(small.contains(diamond));
    // The unit square's inscribed radius is 0.5, so a circle of 0.4 fits and one of 0.6 does not.
    EXPECT_TRUE(diamond.contains(Circle(Vector(0, 0), 0.4f)));
    EXPECT_FALSE(diamond.contains(Circle(Vector(0, 0), 0.6f)));
}

TEST(GridCellHelperTest, CircleAgainstBoxes) {
    const Circle circle(Vector(0, 0), 1);
    struct Row {
        AABB2D box;
        bool collides;
    };
    const Row rows[] = {
        {AABB2D(Vector(0.5f, 0.5f), Vector(2, 2)), true},   // corner inside the circle
        {AABB2D(Vector(0.8f, 0.8f), Vector(2, 2)), false},  // corner outside, bounds overlap
        {AABB2D(Vector(1, -5), Vector(2, 5)), true},        // touching the side
        {AABB2D(Vector(1.01f, -5), Vector(2, 5)), false},  {AABB2D(), false},
    };
    // The reverse test, box against circle, runs for every row except the empty box.
    for (const Row& row : rows) {
        EXPECT_EQ(circle.collidesWith(row.box), row.collides)
            << row.box.min.transpose() << " " << row.box.max.transpose();
        if (!row.box.isEmpty()) {
            EXPECT_EQ(row.box.collidesWith(circle), row.collides);
        }
    }
    // Containment is closed, so a circle touching all four sides still counts as contained.
    EXPECT_TRUE(AABB2D(Vector(-1, -1), Vector(1, 1)).contains(circle));
    EXPECT_FALSE(AABB2D(Vector(-1, -1), Vector(0.9f, 1)).contains(circle));
}

}  // namespace
}  // namespace vexa::algorithm
