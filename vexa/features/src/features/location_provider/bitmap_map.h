// The occupancy-grid map: one byte per cell, row after row, over a regular grid of square cells.
// Its stream form is Map's bitmap form; the cell bytes carry the controller's occupancy values.
#pragma once

#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <boost/shared_ptr.hpp>

#include "features/location_provider/map.h"

namespace vexa::features::location_provider {
namespace detail {

// The area is kept equal to (position, width * resolution, height * resolution) by everything
// that sets the geometry except setMapPosition, which moves the position only.
class BitmapMapImpl : public MapImpl {
public:
    static const MapType type_ = MapTypeBitmap8Bit;

    BitmapMapImpl();

    RectangleF& getMapArea() override { return area_; }
    Eigen::Vector2f& getMapPosition() override { return position_; }
    Eigen::Vector2i& getMapDimension() override { return dimension_; }
    Eigen::Vector2f& getMapResolution() override { return resolution_; }
    std::uint64_t getMapTimestamp() override { return timestamp_; }
    std::vector<std::uint8_t>& getMapData() override { return data_; }
    // Keeps position, resolution and the area's origin.
    void clear() override;
    MapType getMapType() override { return type_; }

    int getMapFormat() const { return 0; }
    // The data is stored as given; its length is not compared with width * height.
    void setMapData(float x, float y, int width, int height, float resolution,
                    const std::vector<std::uint8_t>& data, std::uint64_t timestamp);
    void setMapPosition(float x, float y);
    void setTimestamp(std::uint64_t timestamp);
    // Sets the geometry as setMapData does, then sizes the data to width * height: bytes already
    // there keep their index (they do not move to their new rows), added bytes are 0.
    void resize(const Eigen::Vector2f& position, const Eigen::Vector2i& dimension,
                float resolution);
    // Cells outside the grid, or beyond the data when it is shorter than the grid, are ignored
    // by the setter and read as 0.
    void setCellRaw(unsigned int row, unsigned int column, unsigned char value);
    unsigned char getCellRaw(unsigned int row, unsigned int column) const;

private:
    void setGeometry_(float x, float y, int width, int height, float resolution);
    // The byte index of a cell, or false when the cell is outside the grid or the data.
    bool cellIndex_(unsigned int row, unsigned int column, std::size_t& index) const;

    Eigen::Vector2f position_;
    Eigen::Vector2i dimension_;
    Eigen::Vector2f resolution_;
    RectangleF area_;
    std::uint64_t timestamp_;
    std::vector<std::uint8_t> data_;
};

}  // namespace detail

class BitmapMap : public Map {
public:
    typedef detail::BitmapMapImpl ImplType;

    BitmapMap();
    explicit BitmapMap(const boost::shared_ptr<detail::BitmapMapImpl>& impl);

    // A new map with every field zero or empty.
    static BitmapMap createMap();

    int getMapFormat() const;
    void clear();
    void setMapData(float x, float y, int width, int height, float resolution,
                    const std::vector<std::uint8_t>& data, std::uint64_t timestamp);
    void setMapPosition(float x, float y);
    void setTimestamp(std::uint64_t timestamp);
    void resize(const Eigen::Vector2f& position, const Eigen::Vector2i& dimension,
                float resolution);
    void setCellRaw(unsigned int row, unsigned int column, unsigned char value);
    unsigned char getCellRaw(unsigned int row, unsigned int column) const;
};

}  // namespace vexa::features::location_provider
