/*
 * Implements the points map. PointsMapImpl holds the points and derives a byte raster from them on
 * demand, and PointsMap is the handle that reads and writes the binary stream form and forwards
 * element access to the implementation. Changes made through point or addPoint clear bitmapValid_.
 * The position, dimension and data getters call ensureBitmap_, which rebuilds through
 * updateBitmap_ only when the raster is stale. The stream reader and writer check counts against
 * the 16- and 32-bit fields and turn any exception into false.
 */
#include "features/location_provider/points_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>

#include "system/io/binary_stream_operators.h"
#include "system/io/bounded_read.h"

namespace vexa::features::location_provider {

namespace {

// The resolution for both axes of a new map, in metres per cell; 0.05 gives 20 cells per metre.
constexpr float kDefaultResolution = 0.05f;
// The stream form counts tags and tag bytes in 16 bits, and peers accept at most 255 tags.
constexpr std::size_t kMaxTagsPerPoint = 255;
constexpr std::size_t kMaxTagBytes = 65535;

}  // namespace

namespace detail {

// The raster starts stale and empty, with zero size at the origin, so the first geometry query
// attempts a rebuild.
PointsMapImpl::PointsMapImpl(std::uint64_t timestamp)
    : bitmapValid_(false),
      position_(Eigen::Vector2f::Zero()),
      dimension_(Eigen::Vector2i::Zero()),
      resolution_(kDefaultResolution, kDefaultResolution),
      timestamp_(timestamp) {}

// Returns a reference, so a caller's write holds only until a rebuild replaces the value.
Eigen::Vector2f& PointsMapImpl::getMapPosition() {
    ensureBitmap_();
    return position_;
}

Eigen::Vector2i& PointsMapImpl::getMapDimension() {
    ensureBitmap_();
    return dimension_;
}

std::vector<std::uint8_t>& PointsMapImpl::getMapData() {
    ensureBitmap_();
    return bitmap_;
}

// Leaves bitmapValid_ false. With no points, the next rebuild returns at once, so the getters
// report zero dimension and an empty data vector.
void PointsMapImpl::clear() {
    points_.clear();
    bitmap_.clear();
    dimension_ = Eigen::Vector2i::Zero();
    area_.width() = 0;
    area_.height() = 0;
    timestamp_ = 0;
    bitmapValid_ = false;
}

// There is no bounds check, so the index must be below size().
PointPDF& PointsMapImpl::point(std::size_t index) {
    bitmapValid_ = false;
    return points_[index];
}

void PointsMapImpl::addPoint(const PointPDF& point) {
    bitmapValid_ = false;
    points_.push_back(point);
}

void PointsMapImpl::ensureBitmap_() {
    if (!bitmapValid_) {
        updateBitmap_();
    }
}

// With no points, this returns without touching the raster or setting bitmapValid_, so every later
// query retries the rebuild.
void PointsMapImpl::updateBitmap_() {
    if (points_.empty()) {
        return;
    }
    // The box starts at +inf and -inf so the first point's disc sets it. The loop then widens it
    // to cover every disc, each centre plus or minus its radius.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const PointPDF& point : points_) {
        const double r = point.circular_error_probability();
        minX = std::min(minX, point.location().x() - r);
        maxX = std::max(maxX, point.location().x() + r);
        minY = std::min(minY, point.location().y() - r);
        maxY = std::max(maxY, point.location().y() + r);
    }
    const double rx = resolution_.x();
    const double ry = resolution_.y();
    // Adds one cell of margin on each side. For example, points at x 0 and 1 with radius 0.1 and
    // rx 0.05 give minX -0.1, maxX 1.1, originX -0.15 and extentX 1.3.
    const double originX = minX - rx;
    const double originY = minY - ry;
    const double extentX = maxX + rx - originX;
    const double extentY = maxY + ry - originY;
    // Adding half a cell before truncating rounds to the nearest count; in the example, extentX
    // 1.3 gives trunc(26.5) = 26 columns.
    const double columns = std::trunc((extentX + rx / 2) / rx);
    const double rows = std::trunc((extentY + ry / 2) / ry);
    // Points and resolution may come from a stream: a fine resolution over far-apart points, or
    // values that are not finite, must not turn into an unbounded allocation or a bad cast.
    const double limit = static_cast<double>(kMaxRasterBytes);
    // Each axis is bounded before the cast to int, and the 256 MiB limit fits in int. The negated
    // form also rejects NaN, which fails every comparison.
    if (!(columns >= 0 && rows >= 0 && columns <= limit && rows <= limit &&
          columns * rows <= limit)) {
        throw std::length_error("points map raster exceeds 256 MiB");
    }
    const int width = static_cast<int>(columns);
    const int height = static_cast<int>(rows);

    // A throw above leaves every member unchanged, so the old raster stays; from here on, the
    // members are overwritten.
    area_ = RectangleF(static_cast<float>(originX), static_cast<float>(originY),
                       static_cast<float>(extentX), static_cast<float>(extentY));
    position_ = Eigen::Vector2f(area_.x(), area_.y());
    dimension_ = Eigen::Vector2i(width, height);
    // assign zero-fills the whole grid, which clears cells that belonged to points that have since
    // moved.
    bitmap_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);

    for (const PointPDF& point : points_) {
        const double r = point.circular_error_probability();
        const double x = point.location().x();
        const double y = point.location().y();
        // Bounds stay in double until they are known to lie inside the grid.
        const double c0 = std::max(0.0, std::trunc((x - r - originX) / rx));
        const double c1 = std::min(width - 1.0, std::trunc((x + r - originX) / rx));
        const double r0 = std::max(0.0, std::trunc((y - r - originY) / ry));
        const double r1 = std::min(height - 1.0, std::trunc((y + r - originY) / ry));
        // Skips a disc whose clamped span is under two cells in either direction, including a disc
        // lying wholly outside the grid.
        if (!(c0 < c1 && r0 < r1)) {
            continue;
        }
        for (int row = static_cast<int>(r0); row < static_cast<int>(r1); ++row) {
            for (int column = static_cast<int>(c0); column < static_cast<int>(c1); ++column) {
                // Tests the cell's centre against the radius, not its corners.
                const core::Location centre(originX + column * rx + rx / 2,
                                            originY + row * ry + ry / 2, 0);
                if (point.location().distanceTo(centre) <= r) {
                    // The grid is row-major, so cell (row, column) sits at row * width + column;
                    // where discs overlap, the cell is simply set to 255 again.
                    bitmap_[static_cast<std::size_t>(row) * width + column] = 255;
                }
            }
        }
    }
    bitmapValid_ = true;
}

}  // namespace detail

PointsMap::PointsMap() {
    nameHandleClass_(this);
}

PointsMap::PointsMap(const boost::shared_ptr<detail::PointsMapImpl>& impl) : Map(impl) {
    nameHandleClass_(this);
}

PointsMap PointsMap::createMap(std::uint64_t timestamp) {
    return PointsMap(boost::make_shared<detail::PointsMapImpl>(timestamp));
}

bool PointsMap::readFromStream(system::io::IStream& stream) {
    const boost::shared_ptr<detail::PointsMapImpl> impl =
        implForStreamRead_<detail::PointsMapImpl>();
    // A null implementation fails the read before anything is consumed from the stream.
    if (!impl) {
        return false;
    }
    try {
        std::uint64_t timestamp = 0;
        float resolution = 0;
        std::uint32_t count = 0;
        stream >> timestamp >> resolution >> count;
        impl->setMapTimestamp(timestamp);
        // The single resolution value on the wire is applied to both axes.
        impl->getMapResolution() = Eigen::Vector2f(resolution, resolution);
        // Points are appended as they arrive, so a count the stream cannot hold ends in a short
        // read instead of a huge allocation.
        for (std::uint32_t i = 0; i < count; ++i) {
            PointPDF point;
            float x = 0;
            float y = 0;
            std::uint16_t tagCount = 0;
            stream >> point.id() >> x >> y >> point.circular_error_probability() >> tagCount;
            // x and y arrive as f32, and the point is placed at height 0.
            point.location() = core::Location(x, y, 0);
            for (std::uint16_t t = 0; t < tagCount; ++t) {
                std::uint16_t length = 0;
                stream >> length;
                std::string tag;
                system::io::detail::read_counted_bytes(stream, tag, length, true);
                point.tags().push_back(std::move(tag));
            }
            // addPoint marks the raster stale, so the next geometry query rebuilds it from the
            // points read.
            impl->addPoint(point);
        }
        return true;
    } catch (...) {
        // Any failure, a short read included, returns false and leaves the timestamp and the
        // points read so far in the map.
        return false;
    }
}

bool PointsMap::writeToStream(system::io::IStream& stream) const {
    const boost::shared_ptr<detail::PointsMapImpl> impl =
        boost::dynamic_pointer_cast<detail::PointsMapImpl>(getImpl());
    if (!impl) {
        return false;
    }
    const std::vector<PointPDF>& points = impl->points();
    // Checked before anything is written, so an oversized count leaves the stream untouched.
    if (points.size() > UINT32_MAX) {
        return false;
    }
    try {
        // Only the x resolution is written, and the reader applies it to both axes.
        stream << impl->getMapTimestamp() << impl->getMapResolution().x()
               << static_cast<std::uint32_t>(points.size());
        for (const PointPDF& point : points) {
            if (point.tags().size() > kMaxTagsPerPoint) {
                return false;
            }
            stream << point.id() << static_cast<float>(point.location().x())
                   << static_cast<float>(point.location().y()) << point.circular_error_probability()
                   << static_cast<std::uint16_t>(point.tags().size());
            for (const std::string& tag : point.tags()) {
                if (tag.size() > kMaxTagBytes) {
                    return false;
                }
                stream << static_cast<std::uint16_t>(tag.size());
                // An empty tag is written as its zero length prefix alone.
                if (!tag.empty()) {
                    stream.exactWrite(tag.data(), tag.size());
                }
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

void PointsMap::clear() {
    requireImpl_<detail::PointsMapImpl>()->clear();
}

std::size_t PointsMap::size() const {
    return requireImpl_<detail::PointsMapImpl>()->size();
}

void PointsMap::resize(std::size_t count) {
    requireImpl_<detail::PointsMapImpl>()->resize(count);
}

PointPDF& PointsMap::operator[](std::size_t index) {
    return requireImpl_<detail::PointsMapImpl>()->point(index);
}

const PointPDF& PointsMap::operator[](std::size_t index) const {
    return requireImpl_<detail::PointsMapImpl>()->point(index);
}

}  // namespace vexa::features::location_provider
