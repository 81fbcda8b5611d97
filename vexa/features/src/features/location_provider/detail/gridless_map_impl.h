// The shared part of the maps without a grid (rectangle-area and image-features maps): geometry
// that stays zero, cell data that stays empty, and a timestamp.
#pragma once

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "features/location_provider/map.h"

namespace vexa::features::location_provider::detail {

class GridlessMapImpl : public MapImpl {
public:
    RectangleF& getMapArea() override { return area_; }
    Eigen::Vector2f& getMapPosition() override { return position_; }
    Eigen::Vector2i& getMapDimension() override { return dimension_; }
    Eigen::Vector2f& getMapResolution() override { return resolution_; }
    std::uint64_t getMapTimestamp() override { return timestamp_; }
    std::vector<std::uint8_t>& getMapData() override { return data_; }

    void setMapTimestamp(std::uint64_t timestamp) { timestamp_ = timestamp; }

protected:
    explicit GridlessMapImpl(std::uint64_t timestamp)
        : timestamp_(timestamp),
          position_(Eigen::Vector2f::Zero()),
          dimension_(Eigen::Vector2i::Zero()),
          resolution_(Eigen::Vector2f::Zero()) {}

    // Part of clear(); callers may have written through the data reference.
    void clearData_() { data_.clear(); }

private:
    std::uint64_t timestamp_;
    Eigen::Vector2f position_;
    Eigen::Vector2i dimension_;
    Eigen::Vector2f resolution_;
    RectangleF area_;
    std::vector<std::uint8_t> data_;
};

}  // namespace vexa::features::location_provider::detail
