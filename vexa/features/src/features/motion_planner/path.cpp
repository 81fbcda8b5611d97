/*
 * Implements the Path handle and the point list behind it. PathImpl owns the vector, and Path
 * wraps a shared pointer to one. Copies of a Path therefore reach the same PathImpl, and truncate
 * changes what each copy sees. A Path without a PathImpl answers with an empty list and ignores
 * truncate.
 */
#include "features/motion_planner/path.h"

#include <utility>

#include <boost/make_shared.hpp>

namespace vexa::features::motion_planner {
namespace detail {

PathImpl::PathImpl() {}

PathImpl::PathImpl(const std::vector<core::Location>& points) : points_(points) {}

PathImpl::PathImpl(const PathImpl& other) = default;

PathImpl::PathImpl(PathImpl&& other) = default;

PathImpl& PathImpl::operator=(const PathImpl& other) = default;

// Swapping leaves `other` holding this object's old points rather than an empty list.
PathImpl& PathImpl::operator=(PathImpl&& other) {
    points_.swap(other.points_);
    return *this;
}

// Example: with 5 points, count 3 keeps points 0 to 2, count 0 empties the list, and count 5 or
// more changes nothing.
void PathImpl::truncate(unsigned count) {
    if (count < points_.size()) {
        points_.erase(points_.begin() + count, points_.end());
    }
}

}  // namespace detail

Path::Path() {}

Path::Path(const boost::shared_ptr<detail::PathImpl>& impl) : ObjectHandle(impl) {}

Path::Path(const std::vector<core::Location>& points)
    : ObjectHandle(boost::make_shared<detail::PathImpl>(points)) {}

Path::Path(std::vector<core::Location>&& points)
    : Path(static_cast<const std::vector<core::Location>&>(points)) {}

Path::Path(const Path& other) = default;

Path& Path::operator=(const Path& other) = default;

Path::~Path() {}

const std::vector<core::Location>& Path::getPoints() const {
    // Function-local static, so a reference can be returned when no PathImpl is held; it stays
    // empty for the life of the program.
    static const std::vector<core::Location> kNoPoints;
    return getImpl() ? getImpl()->getPoints() : kNoPoints;
}

Path Path::truncate(unsigned count) const {
    if (getImpl()) {
        getImpl()->truncate(count);
    }
    // Returns a copy of this handle, not a new list.
    return *this;
}

}  // namespace vexa::features::motion_planner
