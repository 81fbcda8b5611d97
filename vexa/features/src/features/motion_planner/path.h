// A planned, remaining or milestone path as a handle: copies share one point list, so shortening
// it through one copy shortens it for all. A default Path holds no list and reads as empty.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/location.h"
#include "system/object_handle.h"

namespace vexa::features::motion_planner {
namespace detail {

class PathImpl {
public:
    PathImpl();
    explicit PathImpl(const std::vector<core::Location>& points);
    PathImpl(const PathImpl& other);
    PathImpl(PathImpl&& other);
    PathImpl& operator=(const PathImpl& other);
    // Exchanges the two lists.
    PathImpl& operator=(PathImpl&& other);

    const std::vector<core::Location>& getPoints() const { return points_; }
    // Keeps the first `count` points; nothing happens when there are not more.
    void truncate(unsigned count);

private:
    std::vector<core::Location> points_;
};

}  // namespace detail

class Path : public system::ObjectHandle<Path, detail::PathImpl> {
public:
    Path();
    explicit Path(const boost::shared_ptr<detail::PathImpl>& impl);
    explicit Path(const std::vector<core::Location>& points);
    // Copies the points too: the caller's list is left as it was.
    explicit Path(std::vector<core::Location>&& points);
    Path(const Path& other);
    Path& operator=(const Path& other);
    ~Path();

    const std::vector<core::Location>& getPoints() const;
    // True when the handle holds a path, which may have no points.
    explicit operator bool() const { return static_cast<bool>(getImpl()); }
    // Shortens the shared list to its first `count` points and returns a Path sharing it.
    Path truncate(unsigned count) const;
};

}  // namespace vexa::features::motion_planner
