/*
 * Checks Line's segment crossing test, including cases where segments only touch or where a
 * segment is a single point, and checks the line's default id.
 */
#include <gtest/gtest.h>

#include "core/line.h"

namespace vexa::core {
namespace {

// Uses the two-point constructor, so the id keeps its default of 0.
Line segment(float x1, float y1, float x2, float y2) {
    return Line(Point(x1, y1), Point(x2, y2));
}

TEST(LineTest, SegmentCrossingCountsTouching) {
    struct Case {
        const char* name;
        Line a;
        Line b;
        bool cross;
    };
    // Touching counts as crossing: shared endpoints, an endpoint lying on the other segment and
    // collinear overlap all give true. A collinear segment that only shares the same line, with no
    // common point, gives false.
    const Case cases[] = {
        {"proper crossing", segment(0, 0, 2, 2), segment(0, 2, 2, 0), true},
        {"shared endpoint", segment(0, 0, 1, 1), segment(1, 1, 2, 0), true},
        {"endpoint on the other segment", segment(0, 0, 2, 0), segment(1, 0, 1, 5), true},
        {"collinear, disjoint boxes", segment(0, 0, 1, 0), segment(2, 0, 3, 0), false},
        {"collinear overlap", segment(0, 0, 2, 0), segment(1, 0, 3, 0), true},
        {"parallel", segment(0, 0, 1, 0), segment(0, 1, 1, 1), false},
        {"boxes overlap, no crossing", segment(0, 0, 2, 2), segment(2, 0, 1.5f, 0.5f), false},
        {"collinear, touching ends", segment(0, 0, 1, 1), segment(1, 1, 3, 3), true},
        {"point on the segment", segment(1, 1, 1, 1), segment(0, 0, 2, 2), true},
        {"point beside the segment", segment(1, 0, 1, 0), segment(0, 0, 2, 2), false},
        {"point on the line, outside the segment", segment(3, 3, 3, 3), segment(0, 0, 2, 2), false},
    };
    // Each case is checked in both orders, so the result must be the same whichever segment calls
    // isLineSegmentCross.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isLineSegmentCross(c.b), c.cross) << c.name;
        EXPECT_EQ(c.b.isLineSegmentCross(c.a), c.cross) << c.name << " (swapped)";
    }
}

TEST(LineTest, DefaultIdIsZero) {
    EXPECT_EQ(Line().id(), 0);
    EXPECT_EQ(segment(0, 0, 1, 1).id(), 0);
    // An id given to the constructor, including a negative one, is kept as it is.
    EXPECT_EQ(Line(Point(), Point(), -1).id(), -1);
}

}  // namespace
}  // namespace vexa::core
