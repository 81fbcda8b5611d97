// The points map: points with uncertainty radii (beacons, landmarks). Through the common map
// accessors it presents a raster of its points, rebuilt lazily after any change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <boost/shared_ptr.hpp>

#include "features/location_provider/map.h"
#include "features/location_provider/point_pdf.h"

namespace vexa::features::location_provider {
namespace detail {

// The raster covers every point's disc plus one cell on each side; a cell whose centre lies
// within a point's radius holds 255, all others 0. Position, dimension and data rebuild it when
// stale; the area is that of the last rebuild. A raster above kMaxRasterBytes is refused: the
// rebuild throws std::length_error and leaves the map as it was.
class PointsMapImpl : public MapImpl {
public:
    static const MapType type_ = MapTypePoints;
    static constexpr std::size_t kMaxRasterBytes = 256u * 1024u * 1024u;

    explicit PointsMapImpl(std::uint64_t timestamp);

    RectangleF& getMapArea() override { return area_; }
    Eigen::Vector2f& getMapPosition() override;
    Eigen::Vector2i& getMapDimension() override;
    Eigen::Vector2f& getMapResolution() override { return resolution_; }
    std::uint64_t getMapTimestamp() override { return timestamp_; }
    std::vector<std::uint8_t>& getMapData() override;
    // Keeps the resolution and the area's origin.
    void clear() override;
    MapType getMapType() override { return type_; }

    void setMapTimestamp(std::uint64_t timestamp) { timestamp_ = timestamp; }
    std::size_t size() const { return points_.size(); }
    // Appends default points or truncates; the raster's state is left alone.
    void resize(std::size_t count) { points_.resize(count); }
    // Element access by a caller may change the point, so it marks the raster stale.
    PointPDF& point(std::size_t index);
    // Reading all points leaves the raster valid (the stream writer).
    const std::vector<PointPDF>& points() const { return points_; }
    // Appends one point, marking the raster stale (the stream reader).
    void addPoint(const PointPDF& point);

private:
    void ensureBitmap_();
    void updateBitmap_();

    std::vector<PointPDF> points_;
    bool bitmapValid_;
    Eigen::Vector2f position_;
    Eigen::Vector2i dimension_;
    Eigen::Vector2f resolution_;
    RectangleF area_;
    std::uint64_t timestamp_;
    std::vector<std::uint8_t> bitmap_;
};

}  // namespace detail

class PointsMap : public Map {
public:
    typedef detail::PointsMapImpl ImplType;

    PointsMap();
    explicit PointsMap(const boost::shared_ptr<detail::PointsMapImpl>& impl);

    // A new map with that timestamp, resolution 0.05 m and no points.
    static PointsMap createMap(std::uint64_t timestamp);

    // Timestamp, resolution, then per point id, x and y (as f32), radius and up to 255 tags of up
    // to 65535 bytes each. An empty handle gets a new points map; a map of another type makes the
    // read false and stays untouched; otherwise the map is cleared first.
    bool readFromStream(system::io::IStream& stream) override;
    // False for an empty handle, another type of map, a point with more than 255 tags or a tag
    // longer than 65535 bytes; what was written up to there stays in the stream.
    bool writeToStream(system::io::IStream& stream) const override;

    void clear();
    std::size_t size() const;
    void resize(std::size_t count);
    // Both forms mark the raster stale.
    PointPDF& operator[](std::size_t index);
    const PointPDF& operator[](std::size_t index) const;
};

}  // namespace vexa::features::location_provider
