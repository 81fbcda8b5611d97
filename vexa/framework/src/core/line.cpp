/*
 * Planar segments with an id, tested for intersection in two steps. A bounding-box test rejects
 * first, then two straddle tests built on 2D cross products decide.
 */
#include "core/line.h"

#include <algorithm>

namespace vexa::core {
namespace {

// This is the z part of the 2D cross product: positive when b lies counter-clockwise of a, zero
// when they are parallel.
float cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

}  // namespace

Line::Line() : id_(0) {}

Line::Line(const Point& startP, const Point& endP) : startP_(startP), endP_(endP), id_(0) {}

Line::Line(const Point& startP, const Point& endP, std::int32_t id)
    : startP_(startP), endP_(endP), id_(id) {}

// Worked case: p from (0,0) to (2,2) and q from (0,2) to (2,0). The boxes overlap. With d=(2,2),
// the cross products give 4 and -4, whose product -16 passes. With e=(2,-2), they give -4 and 4,
// product -16 <= 0, so the result is true.
bool Line::isLineSegmentCross(const Line& other) const {
    const Point& p1 = startP_;
    const Point& p2 = endP_;
    const Point& q1 = other.startP_;
    const Point& q2 = other.endP_;

    // The box test is what keeps collinear but disjoint segments apart: both straddle products
    // are zero for them.
    if (std::max(p2.x(), p1.x()) < std::min(q2.x(), q1.x()) ||
        std::max(p2.y(), p1.y()) < std::min(q2.y(), q1.y()) ||
        std::max(q2.x(), q1.x()) < std::min(p2.x(), p1.x()) ||
        std::max(q2.y(), q1.y()) < std::min(p2.y(), p1.y())) {
        return false;
    }

    const float dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    // A positive product means both endpoints of q lie strictly on one side of p's line; a zero,
    // an endpoint on the line, moves on to the next test.
    if (cross(dx, dy, q1.x() - p1.x(), q1.y() - p1.y()) *
            cross(dx, dy, q2.x() - p1.x(), q2.y() - p1.y()) >
        0) {
        return false;
    }
    const float ex = q2.x() - q1.x(), ey = q2.y() - q1.y();
    // Using <= 0 rather than < 0 is what makes touching count as crossing.
    return cross(ex, ey, p1.x() - q1.x(), p1.y() - q1.y()) *
               cross(ex, ey, p2.x() - q1.x(), p2.y() - q1.y()) <=
           0;
}

}  // namespace vexa::core
