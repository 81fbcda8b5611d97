// The occupancy-grid layer: origin, size in cells, cell size and the cell bytes row after row.
// The setters also record the geometry as metadata texts, which is how it travels in a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "core/location.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class GridMapLayer : public MapLayer {
public:
    static const std::string Type;

    GridMapLayer();

    const core::Location& getOrigin() const { return origin_; }
    const Eigen::Vector2i& getDimension() const { return dimension_; }
    const Eigen::Vector2f& getResolution() const { return resolution_; }
    std::vector<std::uint8_t>& mapData() { return mapData_; }
    const std::vector<std::uint8_t>& mapData() const { return mapData_; }

    // "origin_x" and "origin_y" with 17 significant digits; z is kept but never recorded.
    void setOrigin(const core::Location& origin);
    // "dimension_width" and "dimension_height" in plain decimal.
    void setDimension(const Eigen::Vector2i& dimension);
    // "resolution_x" and "resolution_y" with 9 significant digits.
    void setResolution(const Eigen::Vector2f& resolution);

    void clear() override;

private:
    core::Location origin_;
    Eigen::Vector2i dimension_;
    Eigen::Vector2f resolution_;
    std::vector<std::uint8_t> mapData_;
};

}  // namespace vexa::robot_platforms::objects
