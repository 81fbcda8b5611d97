// A planar line segment with an id, as used for virtual walls and tracks. isLineSegmentCross
// treats touching (shared endpoints, an endpoint on the other segment, collinear overlap) as
// crossing.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace vexa::core {

class Line {
public:
    Line();
    Line(const Point& startP, const Point& endP);
    Line(const Point& startP, const Point& endP, std::int32_t id);

    const Point& startP() const { return startP_; }
    Point& startP() { return startP_; }
    const Point& endP() const { return endP_; }
    Point& endP() { return endP_; }
    std::int32_t id() const { return id_; }
    std::int32_t& id() { return id_; }

    bool isLineSegmentCross(const Line& other) const;

private:
    Point startP_;
    Point endP_;
    std::int32_t id_;
};

}  // namespace vexa::core
