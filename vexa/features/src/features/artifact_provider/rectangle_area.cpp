/*
 * Builds, copies and compares rectangle areas. Every constructor and the assignment rebuild the
 * oriented rectangle from start, end and half width through its three-argument constructor, so the
 * cached bounds are recomputed rather than copied. Equality compares only those three values plus
 * id, usage and metadata.
 */
#include "features/artifact_provider/rectangle_area.h"

namespace vexa::features::artifact_provider {

// The rectangle is default-constructed; only id and usage get explicit values.
RectangleArea::RectangleArea() : id(0), usage(ArtifactUsageMaintenanceArea) {}

// The points are narrowed to float Eigen vectors through x() and y(); the id stays 0 until set by
// the caller.
RectangleArea::RectangleArea(ArtifactUsage usage, const core::Point& start, const core::Point& end,
                             float halfWidth)
    : id(0),
      rect(Eigen::Vector2f(start.x(), start.y()), Eigen::Vector2f(end.x(), end.y()), halfWidth),
      usage(usage) {}

RectangleArea::RectangleArea(ArtifactUsage usage, const OrientedRectangleF& rect, std::uint32_t id)
    : id(id), rect(rect.start(), rect.end(), rect.halfWidth()), usage(usage) {}

// The metadata is copied as a whole; the rectangle is rebuilt from its defining values.
RectangleArea::RectangleArea(const RectangleArea& other)
    : id(other.id),
      rect(other.rect.start(), other.rect.end(), other.rect.halfWidth()),
      usage(other.usage),
      metadata(other.metadata) {}

// Self-assignment works, because the new rectangle is built from the old values before it replaces
// them.
RectangleArea& RectangleArea::operator=(const RectangleArea& other) {
    id = other.id;
    rect = OrientedRectangleF(other.rect.start(), other.rect.end(), other.rect.halfWidth());
    usage = other.usage;
    metadata = other.metadata;
    return *this;
}

bool RectangleArea::operator==(const RectangleArea& other) const {
    // Half widths are compared with exact float equality, so two areas that differ in the last bit
    // compare unequal.
    return id == other.id && rect.start() == other.rect.start() && rect.end() == other.rect.end() &&
           rect.halfWidth() == other.rect.halfWidth() && usage == other.usage &&
           metadata == other.metadata;
}

}  // namespace vexa::features::artifact_provider
