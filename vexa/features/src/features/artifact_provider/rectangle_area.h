// A rectangle area drawn on the robot's map: an oriented band with an id, a purpose and free
// metadata. Copies recompute the cached bounding rectangle from start, end and half width.
#pragma once

#include <cstdint>

#include <Eigen/Core>

#include "core/metadata.h"
#include "core/point.h"
#include "core/rectangle.h"
#include "features/artifact_provider/artifact_usage.h"

namespace vexa::features::artifact_provider {

typedef core::detail::_OrientedRectangle<Eigen::Vector2f> OrientedRectangleF;

class RectangleArea {
public:
    // A maintenance area (usage 3, not 0) with id 0, an all-zero rectangle and no metadata.
    RectangleArea();
    RectangleArea(ArtifactUsage usage, const core::Point& start, const core::Point& end,
                  float halfWidth);
    RectangleArea(ArtifactUsage usage, const OrientedRectangleF& rect, std::uint32_t id);
    RectangleArea(const RectangleArea& other);
    RectangleArea& operator=(const RectangleArea& other);

    // Compares id, start, end, half width, usage and metadata; the cached bounds follow them.
    bool operator==(const RectangleArea& other) const;

    std::uint32_t id;
    OrientedRectangleF rect;
    ArtifactUsage usage;
    core::Metadata metadata;
};

}  // namespace vexa::features::artifact_provider
